// The secret-realm tower on the game screen, reached as a player reaches it: the realm's
// secret-realm tab with its combat-power gate, the level list, a live fight of blows
// 0.1 s apart that goes on to the next level and ends there with the monster's
// complaint, two starts of a level paying once, first and repeat clears with the mark
// saved with the reward, and the sweep paid once a game day by its button and the
// sign-in together.
#include <gtest/gtest.h>

#include <algorithm>
#include <source_location>
#include <string>
#include <vector>

#include "core/save/save_strings.hpp"
#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/widgets.hpp"
#include "modes/secret_realm_tower.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;

class SecretRealmPanelTest : public GameScreenTest {
protected:
    SecretRealmPanelTest() { framesAfterPress = 1; }
    // A soared role of level 420 whose sword gives it far more than the tower's 1e28
    // combat power, with `edit` applied, on the game screen.
    void OpenRole(const std::function<void(core::Player&)>& edit = {}) {
        core::Player p = StoredRole(420);
        p.log.signlist = {"2024-01-01 08:00"};
        p.log.exittime = cal::MinuteText(gameNow);
        p.mo.soarState = 1;
        core::Equipment& sword = p.equipmentlist[2];
        sword.attack2 = 1e30f;
        sword.defence2 = 1e27f;
        sword.maxHp2 = 1e33f;
        if (edit) edit(p);
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    modes::SecretRealmTower& Tower() {
        auto* t = driver->Resolve("Fight")->GetComponent<modes::SecretRealmTower>();
        EXPECT_NE(t, nullptr);
        return *t;
    }
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
    std::vector<core::Equipment> PiecesNamed(const std::string& name) {
        std::vector<core::Equipment> found;
        for (const core::Equipment& e : *services::Services().bag().equipmentList())
            if (e.nickName == name) found.push_back(e);
        return found;
    }
    void OpenTower() {
        Press("UpFunction/FunctionBar_Fight/Button (2)");
        ASSERT_TRUE(Active("Fight/XianJieMiJingPanel"));
    }
    static std::size_t Occurrences(const std::string& text, const std::string& part) {
        std::size_t n = 0;
        for (std::size_t at = text.find(part); at != std::string::npos;
             at = text.find(part, at + 1))
            ++n;
        return n;
    }
};

TEST_F(SecretRealmPanelTest, TheTabNeedsItsCombatPowerAndListsTheFirstLevel) {
    OpenRole([](core::Player& p) {
        p.equipmentlist[2].attack2 = 100;
        p.equipmentlist[2].defence2 = 0;
        p.equipmentlist[2].maxHp2 = 0;
    });
    Press("UpFunction/FunctionBar_Fight/Button (2)");
    EXPECT_EQ(Dialog(), "战力达到1穰可进入仙界秘境");
    EXPECT_FALSE(Active("Fight/XianJieMiJingPanel"));
    Dismiss();
    Role().ce2 = 2e28;
    OpenTower();
    EXPECT_EQ(Text("Fight/XianJieMiJingPanel/NormalLevelItem0/Text"), "关卡1    正在挑战中");
    EXPECT_EQ(Text("Fight/XianJieMiJingPanel/NormalLevelItem0/Text (1)"), "掉落：仙1阶长剑");
    EXPECT_FALSE(Active("Fight/XianJieMiJingPanel/NormalLevelItem1"));
    EXPECT_FALSE(Active("Fight/XianJieMiJingPanel/PrevPage"));
    EXPECT_FALSE(Active("Fight/XianJieMiJingPanel/NextPage"));
    EXPECT_EQ(Text("Fight/XianJieMiJingPanel/PageText"), "第 1 页");
    Press("Fight/XianJieMiJingPanel/Return");
    EXPECT_FALSE(Active("Fight/XianJieMiJingPanel"));
}

TEST_F(SecretRealmPanelTest, TwentyFiveClearedLevelsShowTheNewestTenAndThePagesTurnAlone) {
    OpenRole([](core::Player& p) { p.log3.maxClearedXianJieLevel = 25; });
    OpenTower();
    EXPECT_EQ(Text("Fight/XianJieMiJingPanel/NormalLevelItem0/Text"), "关卡17    已击杀");
    EXPECT_EQ(Text("Fight/XianJieMiJingPanel/NormalLevelItem9/Text"), "关卡26    正在挑战中");
    EXPECT_EQ(Text("Fight/XianJieMiJingPanel/NormalLevelItem9/Text (1)"),
              "掉落：圣装碎片x52万圣器碎片x52万");
    ASSERT_TRUE(Active("Fight/XianJieMiJingPanel/NextPage"));
    Press("Fight/XianJieMiJingPanel/NextPage");
    Press("Fight/XianJieMiJingPanel/NextPage");
    EXPECT_EQ(Text("Fight/XianJieMiJingPanel/PageText"), "第 3 页");
    EXPECT_FALSE(Active("Fight/XianJieMiJingPanel/NextPage"));
    EXPECT_TRUE(Active("Fight/XianJieMiJingPanel/PrevPage"));
    // The list ignores the page.
    EXPECT_EQ(Text("Fight/XianJieMiJingPanel/NormalLevelItem0/Text"), "关卡17    已击杀");
}

// A fight of many blows: level 1's monster takes about 28 of the role's blows, level 2's
// more than the 100 turns allow.
TEST_F(SecretRealmPanelTest, ALiveFightGoesOnToTheNextLevelAndTwoStartsPayOnce) {
    OpenRole([](core::Player& p) { p.equipmentlist[2].attack2 = 3e25f; });
    OpenTower();
    ASSERT_GT(Role().attack4, 4.2e25) << "level 1 falls in some 30 blows";
    ASSERT_LT(Role().attack4, 7e25) << "level 2 outlasts the 100 turns";
    modes::SecretRealmTower& tower = Tower();
    // Two starts of the level, as two quick presses of its button give: the second stops
    // the first before its own first blow.
    tower.StartFight(1);
    driver->Frames(20);
    EXPECT_TRUE(Active("Fight/BGGClick"));
    // A blow each 0.1 s: a third of a second is two or three turns.
    EXPECT_GE(tower.roundNum, 2);
    EXPECT_LE(tower.roundNum, 4);
    tower.StartFight(1);
    EXPECT_EQ(tower.roundNum, 1);
    EXPECT_EQ(Occurrences(Text("Fight/BGGClick/FightLog/Viewport/Content"), "]你使出"), 1u);
    driver->Seconds(9);
    ASSERT_TRUE(tower.IsLevelCleared(1));
    EXPECT_EQ(PiecesNamed("仙1阶长剑").size(), 1u) << "one win, one piece";
    EXPECT_EQ(tower.cleared().clearedLevels, std::vector<int32_t>{1});
    EXPECT_NE(BigLog().find("恭喜你通关了仙界秘境第1层获得了"), std::string::npos);
    // The next level starts by itself a second after the win, and no blow of level 1
    // is in its log.
    EXPECT_EQ(tower.currentLevel, 2);
    const std::string view = Text("Fight/BGGClick/FightLog/Viewport/Content");
    EXPECT_NE(view.find("你遇到了Lv.2 仙界怪物2"), std::string::npos) << view;
    EXPECT_EQ(view.find("仙界怪物1"), std::string::npos);
    EXPECT_NE(Text("Fight/BGGClick/Battle/Enemy/Name").find("仙界怪物2"), std::string::npos);
    // 100 turns of two blows, 0.1 s apart: the monster tires of it.
    driver->Seconds(25);
    EXPECT_TRUE(tower.end);
    EXPECT_EQ(Dialog(), "战斗失败仙界怪物2\n请提升实力后再次挑战！");
    ASSERT_GE(tower.log.size(), 2u);
    EXPECT_EQ(tower.log[tower.log.size() - 2], "<color=red>仙界怪物2</color>说:跟你打太无聊啦");
    EXPECT_EQ(tower.log.size(), 1u + 200u + 2u);
    EXPECT_FALSE(tower.IsLevelCleared(2));
    EXPECT_EQ(Count("圣装碎片"), 0);
    Dismiss();
    // The way back stops everything and shows the list with level 2 open.
    Press("Fight/BGGClick/Return");
    EXPECT_FALSE(Active("Fight/BGGClick"));
    EXPECT_EQ(Text("Fight/XianJieMiJingPanel/NormalLevelItem1/Text"), "关卡2    正在挑战中");
    EXPECT_EQ(Text("Fight/XianJieMiJingPanel/NormalLevelItem0/Text"), "关卡1    已击杀");
}

TEST_F(SecretRealmPanelTest, FirstAndRepeatClearsAndTheMarkSavedWithTheReward) {
    OpenRole();
    OpenTower();
    Press("Fight/XianJieMiJingPanel/NormalLevelItem0");
    // The role's first blow wins at once; the save of the reward already carries the mark.
    modes::SecretRealmTower& tower = Tower();
    ASSERT_TRUE(tower.IsLevelCleared(1));
    ASSERT_TRUE(services::Services().localSave().ReadGame(true).ok);
    const core::LoadedSave saved = core::ReadSaveStrings(core::SaveStrings{
        services::Services().localSave().player, services::Services().localSave().equipment,
        services::Services().localSave().bag});
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.player->log3.maxClearedXianJieLevel, 1);
    ASSERT_EQ(saved.equipmentList.size(), 1u);
    EXPECT_EQ(saved.equipmentList[0].nickName, "仙1阶长剑");
    EXPECT_EQ(saved.equipmentList[0].madein, "仙界秘境1层掉落");
    EXPECT_FLOAT_EQ(saved.equipmentList[0].strongPoint, 1.8e16f);
    // Stopped before the next level begins.
    Press("Fight/BGGClick/Return");
    driver->Seconds(2);
    EXPECT_FALSE(tower.IsLevelCleared(2));
    EXPECT_EQ(tower.currentLevel, 1);

    // Level 2 next: its fragments, then the chain is stopped again.
    Press("Fight/XianJieMiJingPanel/NormalLevelItem1");
    EXPECT_EQ(Count("圣装碎片"), 40000);
    EXPECT_EQ(Count("圣器碎片"), 40000);
    Press("Fight/BGGClick/Return");
    // A repeat clear of level 2 pays nothing.
    Press("Fight/XianJieMiJingPanel/NormalLevelItem1");
    EXPECT_EQ(Count("圣装碎片"), 40000);
    EXPECT_NE(BigLog().rfind("挑战成功"), std::string::npos);
    Press("Fight/BGGClick/Return");

    // A repeat of level 1 with its piece in the bag pays nothing more.
    Press("Fight/XianJieMiJingPanel/NormalLevelItem0");
    EXPECT_EQ(PiecesNamed("仙1阶长剑").size(), 1u);
    Press("Fight/BGGClick/Return");
    // Worn, it is not made again either.
    std::vector<core::Equipment>& bag = *services::Services().bag().equipmentList();
    auto piece = std::find_if(bag.begin(), bag.end(),
                              [](const core::Equipment& e) { return e.nickName == "仙1阶长剑"; });
    ASSERT_NE(piece, bag.end());
    core::Equipment worn = *piece;
    worn.use = true;
    bag.erase(piece);
    Role().equipmentlist[0] = worn;
    Press("Fight/XianJieMiJingPanel/NormalLevelItem0");
    EXPECT_TRUE(PiecesNamed("仙1阶长剑").empty());
    Press("Fight/BGGClick/Return");
    // Neither worn nor held: made again as the extra reward.
    Role().equipmentlist[0] = core::Equipment();
    Press("Fight/XianJieMiJingPanel/NormalLevelItem0");
    const std::vector<core::Equipment> again = PiecesNamed("仙1阶长剑");
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].madein, "仙界秘境1层掉落-额外奖励");
    EXPECT_NE(BigLog().find("额外奖励：恭喜你获得了<color=red>仙1阶长剑</color>"),
              std::string::npos);
}

TEST_F(SecretRealmPanelTest, TheQueryShowsBothSidesAndClosesOnAPress) {
    OpenRole([](core::Player& p) { p.equipmentlist[2].attack2 = 3e25f; });
    OpenTower();
    Press("Fight/XianJieMiJingPanel/NormalLevelItem0");
    Press("Fight/BGGClick/Query");
    ASSERT_TRUE(Active("Fight/ShowMonster"));
    const std::string card = Text("Fight/ShowMonster/QueryDrop/Text");
    EXPECT_EQ(
        card.rfind("怪物属性：\n名称：仙界怪物1 (Lv.1)\n攻击：3.7穰 (10^28)\n防御：37.0秭 (10^25)",
                   0),
        0u)
        << card;
    EXPECT_NE(card.find("\n\n玩家属性：\n名称："), std::string::npos);
    Press("Fight/ShowMonster");
    EXPECT_FALSE(Active("Fight/ShowMonster"));
}

// The sweep pays once a game day: the button and the sign-in share the day.
TEST_F(SecretRealmPanelTest, TheSweepPaysOnceAGameDay) {
    OpenRole([](core::Player& p) { p.log3.maxClearedXianJieLevel = 25; });
    OpenTower();
    Press("Fight/XianJieMiJingPanel/OneKey");
    EXPECT_EQ(Count("圣装碎片"), 2000000);
    EXPECT_EQ(Count("圣器碎片"), 2000000);
    EXPECT_NE(BigLog().find("扫荡仙界秘境第25层获得了<color=#FF6103>圣器碎片</color>*2000000"),
              std::string::npos);
    // Twice the same day: refused and told.
    Press("Fight/XianJieMiJingPanel/OneKey");
    EXPECT_EQ(Dialog(), "每天只能扫荡一次\n3665版本开始，签到会自动扫荡");
    EXPECT_EQ(Count("圣装碎片"), 2000000);
    Dismiss();
    // The sign-in of the same day sweeps no more.
    services::Services().modes().ClearSoar();
    Dismiss();  // the realm's own sweep is refused: the role has not soared today
    EXPECT_EQ(Count("圣装碎片"), 2000000);
    // The next day's sign-in sweeps once, and the button then refuses.
    gameNow += std::chrono::hours(24);
    Press("Fight/XianJieMiJingPanel/Return");
    std::string error;
    ASSERT_TRUE(PressPastMessages("Top/SettingPanel", &error)) << error;
    ASSERT_TRUE(PressPastMessages("TopPanel/SettingPanel/Sign", &error)) << error;
    ASSERT_TRUE(driver->Settle(20, &error)) << error;
    EXPECT_EQ(Count("圣装碎片"), 4000000);
    EXPECT_EQ(Role().log3.b1, cal::SlashDateText(gameNow));
    while (!Dismiss().empty()) {
    }
    OpenTower();
    Press("Fight/XianJieMiJingPanel/OneKey");
    EXPECT_EQ(Dialog(), "每天只能扫荡一次\n3665版本开始，签到会自动扫荡");
    EXPECT_EQ(Count("圣装碎片"), 4000000);
}

}  // namespace
}  // namespace startuptest
