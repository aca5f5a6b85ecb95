// The immortal realm on the game screen, pressed as a player presses it: the gate and
// its refusal, a soaring level won and its first-clear stone, the dungeon's chain of
// floors and a second chain replacing the first, and the daily sweep paid once per game
// day by the sign-in.
#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <vector>

#include "activities/daily_sign_in.hpp"
#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/widgets.hpp"
#include "modes/xianjie_sc.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;

std::chrono::local_seconds Day(int y, unsigned m, unsigned d) {
    return std::chrono::local_days{std::chrono::year{y} / m / d} + std::chrono::hours(10);
}

core::Skill Named(const char* name) {
    core::Skill s;
    s.nickName = name;
    return s;
}

class RealmPanelTest : public GameScreenTest {
protected:
    RealmPanelTest() { framesAfterPress = 1; }
    // A role of level `level` that wears a sword strong enough for the dungeon (combat
    // power above 1e15) and fights the realm with five different spells (the skill page
    // allows no two alike), with `edit` applied, on the game screen.
    void OpenRole(float level, const std::function<void(core::Player&)>& edit = {}) {
        core::Player p = StoredRole(level);
        p.log.signlist = {"2024-01-01 08:00"};
        p.log.exittime = cal::MinuteText(gameNow);
        core::Equipment& sword = p.equipmentlist[2];
        sword.attack2 = 5e14f;
        sword.defence2 = 2e14f;
        sword.maxHp2 = 1e16f;
        p.mo.alreadySkill = {Named("仙法·真天罚"), Named("仙法·治疗术"), Named("仙法·咸鱼跃击"),
                             Named("仙法·浮舟一掷"), Named("仙法·越战越勇")};
        p.mo.skillList = p.mo.alreadySkill;
        if (edit) edit(p);
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    bool Pressable(const std::string& path) {
        engine::Node* n = driver->Resolve(path);
        auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
        return b && b->interactable;
    }
    // Runs frames until the log panel's return button is pressable again.
    void PlayBack(const std::string& panel) {
        for (int k = 0; k < 60 * 60 && !Pressable("Fight/" + panel + "/Return"); ++k)
            driver->Frames(1);
        ASSERT_TRUE(Pressable("Fight/" + panel + "/Return"));
    }
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
};

TEST_F(RealmPanelTest, TheGateRefusesBelowLevel350AndTakesTheRoleIn) {
    OpenRole(300);
    ASSERT_TRUE(Active("Fight/BigLog/Soar")) << "the gate shows from level 255";
    Press("Fight/BigLog/Soar");
    EXPECT_EQ(Dialog(), "350级才可进入仙界之门");
    EXPECT_EQ(Role().mo.soarState, 0);
    Dismiss();

    Role().level = 420;
    Press("Fight/BigLog/Soar");
    EXPECT_NE(Dialog().find("进入仙界之后将开启新的关卡"), std::string::npos) << Dialog();
    Press("Dialog/Return");
    EXPECT_EQ(Role().mo.soarState, 1);
    EXPECT_EQ(Role().xo.xjC, 1);
    EXPECT_NE(BigLog().find("进入了仙界"), std::string::npos);
    EXPECT_FALSE(Active("Fight/BigLog/Soar"));
    EXPECT_TRUE(Active("Fight/BigLog/SoarOut"));
    // In the realm the stage kinds lead to realm content.
    Press("UpFunction/FunctionBar_Fight/Button");
    EXPECT_TRUE(Active("Fight/SoarPanel"));
    EXPECT_FALSE(Active("Fight/NormalLevel"));
    // Leaving the realm brings the ordinary stages back.
    Press("Fight/SoarPanel/Return");
    Press("Fight/BigLog/SoarOut");
    EXPECT_EQ(Role().mo.soarState, 0);
    Press("UpFunction/FunctionBar_Fight/Button");
    EXPECT_TRUE(Active("Fight/NormalLevel"));
    EXPECT_FALSE(Active("Fight/SoarPanel"));
}

TEST_F(RealmPanelTest, ASoaringLevelWonPaysItsStoneOnce) {
    OpenRole(420, [](core::Player& p) {
        p.mo.soarState = 1;
        p.lingshi = 100;
    });
    Press("UpFunction/FunctionBar_Fight/Button");
    ASSERT_TRUE(Active("Fight/SoarPanel"));
    EXPECT_EQ(Text("Fight/SoarPanel/NormalLevelItem0/Text"), "云岚山魈");
    EXPECT_EQ(Text("Fight/SoarPanel/NormalLevelItem0/Text (1)"), "怪物等级：351");
    EXPECT_FALSE(Active("Fight/SoarPanel/NormalLevelItem1"));
    // The attribute look-up before any fight.
    Press("Fight/SoarPanel/NormalLevelItem0");
    ASSERT_TRUE(Active("Fight/SoarFightLog"));
    EXPECT_FALSE(Pressable("Fight/SoarFightLog/Return")) << "not while the lines play";
    // Everything is settled before the first line shows.
    EXPECT_EQ(Role().mo.normalLV, std::vector<int32_t>{351});
    EXPECT_EQ(Role().LingShi(), 101);
    PlayBack("SoarFightLog");
    const std::string log = Text("Fight/SoarFightLog/FightLog/Viewport/Content");
    EXPECT_NE(log.find("[0]你使出<color=red><size=30>仙法·真天罚"), std::string::npos) << log;
    EXPECT_NE(log.find("你赢了这场战斗\n获得一块<color=#ee0099>灵石</color>"), std::string::npos)
        << log;
    EXPECT_NE(Text("Fight/SoarFightLog/Battle/Enemy/Name").find("Lv.351 云岚山魈"),
              std::string::npos);
    Press("Fight/SoarFightLog/MonAtt");
    EXPECT_TRUE(Active("SoarMonAtt"));
    EXPECT_NE(Text("SoarMonAtt/Text").find("Lv.351 云岚山魈\n怪物攻击："), std::string::npos);
    // The values after the fight: the last blow went past the monster's hit points, and
    // a dead monster shows 0.
    EXPECT_NE(Text("SoarMonAtt/Text").find("\n怪物生命：0/"), std::string::npos)
        << Text("SoarMonAtt/Text");
    Press("SoarMonAtt");
    EXPECT_FALSE(Active("SoarMonAtt"));
    Press("Fight/SoarFightLog/Return");
    // The playback rebuilt the list: the next level is open too.
    EXPECT_TRUE(Active("Fight/SoarPanel/NormalLevelItem1"));
    EXPECT_EQ(Text("Fight/SoarPanel/NormalLevelItem1/Text (1)"), "怪物等级：352");
    // The same level again pays no stone and shows no stone line.
    Press("Fight/SoarPanel/NormalLevelItem0");
    PlayBack("SoarFightLog");
    EXPECT_EQ(Role().LingShi(), 101);
    EXPECT_EQ(Role().mo.normalLV.size(), 1u);
    const std::string again = Text("Fight/SoarFightLog/FightLog/Viewport/Content");
    EXPECT_EQ(again.find("获得一块"), std::string::npos);
    Press("Fight/SoarFightLog/Return");
    // A BOSS: three stones.
    Press("Fight/SoarPanel/Return");
    Press("UpFunction/FunctionBar_Fight/Button (3)");
    ASSERT_TRUE(Active("Fight/SoarPanel"));
    EXPECT_EQ(Text("Fight/SoarPanel/NormalLevelItem0/Text (1)"), "怪物等级：355");
    Press("Fight/SoarPanel/NormalLevelItem0");
    PlayBack("SoarFightLog");
    EXPECT_EQ(Role().mo.boss, std::vector<int32_t>{355});
    EXPECT_EQ(Role().LingShi(), 104);
    // The panel's one-key button only explains.
    Press("Fight/SoarFightLog/Return");
    Press("Fight/SoarPanel/OneKey");
    EXPECT_EQ(Dialog(), "每天只能扫荡一次\n3665版本开始，签到会自动扫荡");
}

TEST_F(RealmPanelTest, TheDungeonNeedsItsCombatPower) {
    OpenRole(420, [](core::Player& p) {
        p.mo.soarState = 1;
        p.equipmentlist[2].attack2 = 100;
        p.equipmentlist[2].defence2 = 0;
        p.equipmentlist[2].maxHp2 = 0;
    });
    Press("UpFunction/FunctionBar_Fight/Button (1)");
    EXPECT_EQ(Dialog(), "战力达到1000兆可挑战仙界副本");
    EXPECT_FALSE(Active("Fight/XianJieFubenPanel"));
    Dismiss();
    Press("UpFunction/FunctionBar_Fight/Button (2)");
    EXPECT_EQ(Dialog(), "战力达到1穰可进入仙界秘境");
}

TEST_F(RealmPanelTest, TheDungeonChainsFloorsAndASecondChainStopsTheFirst) {
    OpenRole(420, [](core::Player& p) {
        p.mo.soarState = 1;
        p.mo.soarCount = 130;
    });
    ASSERT_GE(Role().ce2, 1e15);
    Press("UpFunction/FunctionBar_Fight/Button (1)");
    ASSERT_TRUE(Active("Fight/XianJieFubenPanel"));
    EXPECT_EQ(Text("Fight/XianJieFubenPanel/NormalLevelItem0/Text"), "乱云涧 Lv.0");
    const float stones = static_cast<float>(Role().LingShi());
    Press("Fight/XianJieFubenPanel/NormalLevelItem0");
    EXPECT_EQ(Role().mo.soarCount, 100) << "a dungeon fight lowers the turn limit for good";
    EXPECT_EQ(Role().mo.copy1, std::vector<int32_t>{1});
    EXPECT_NE(BigLog().find("首次通关 乱云涧 第1层，获得"), std::string::npos);
    EXPECT_EQ(Count("神级宝石精华"), 50);
    // The chain fights the next floors by itself.
    driver->Seconds(30);
    const std::size_t cleared = Role().mo.copy1.size();
    ASSERT_GE(cleared, 3u);
    for (std::size_t k = 0; k < cleared; ++k)
        EXPECT_EQ(Role().mo.copy1[k], static_cast<int32_t>(k + 1));
    EXPECT_EQ(static_cast<float>(Role().LingShi()), stones + static_cast<float>(cleared));
    auto* sc = driver->Resolve("Fight")->GetComponent<modes::XianjieSc>();
    ASSERT_NE(sc, nullptr);
    EXPECT_TRUE(sc->chainRunning());
    // The log panel is closed and a second location pressed: the first chain stops.
    Press("Fight/XianjieFightLog/Return");
    EXPECT_EQ(Text("Fight/XianJieFubenPanel/NormalLevelItem0/Text"),
              "乱云涧 Lv." + std::to_string(Role().mo.copy1.size()));
    Press("Fight/XianJieFubenPanel/NormalLevelItem1");
    const std::size_t stopped = Role().mo.copy1.size();
    driver->Seconds(30);
    EXPECT_EQ(Role().mo.copy1.size(), stopped) << "the first chain goes on no more";
    EXPECT_GE(Role().mo.copy2.size(), 3u);
    EXPECT_EQ(sc->state, 2);
    const std::string log = Text("Fight/XianjieFightLog/FightLog/Viewport/Content");
    EXPECT_EQ(log.find("乱云"), std::string::npos) << "no line of the first chain in the log";
    EXPECT_NE(Text("Fight/XianjieFightLog/Battle/Enemy/Name").find("[仙界]"), std::string::npos);
    // Each fight of the chain is computed whole: the monster of the newest is dead, at 0.
    Press("Fight/XianjieFightLog/MonAtt");
    ASSERT_TRUE(Active("SoarMonAtt"));
    EXPECT_NE(Text("SoarMonAtt/Text").find("\n怪物生命：0/"), std::string::npos)
        << Text("SoarMonAtt/Text");
}

// The sign-in runs the sweep once a game day: three days pay three times, a second
// sign-in on a day pays nothing, and the panel's button never sweeps.
TEST_F(RealmPanelTest, TheDailySweepOncePerGameDay) {
    OpenRole(420, [](core::Player& p) {
        p.lingshi = 0;
        p.mo.normalLV.assign(10, 351);
        p.mo.boss = {355, 365};
        p.mo.copy1 = {1, 2, 3};
        p.mo.clear = false;  // today's sweep is done
        p.xo.logl = true;
    });
    services::Services().modes().ClearSoar();
    EXPECT_EQ(Dialog(), "每天只能扫荡一次\n3665版本开始，签到会自动扫荡");
    EXPECT_EQ(Role().LingShi(), 0);
    Dismiss();
    int32_t stones = 0;
    for (const auto& d : {Day(2024, 3, 20), Day(2024, 3, 21), Day(2024, 3, 22)}) {
        gameNow = d;
        const int32_t before = Role().LingShi();
        std::string error;
        ASSERT_TRUE(PressPastMessages("Top/SettingPanel", &error)) << error;
        ASSERT_TRUE(PressPastMessages("TopPanel/SettingPanel/Sign", &error)) << error;
        ASSERT_TRUE(driver->Settle(20, &error)) << error;
        EXPECT_FALSE(Role().mo.clear);
        // 10 + 3 x 2 + 2 x 3 stones, and 20 x 3 essences.
        EXPECT_EQ(Role().LingShi() - before, 22) << cal::DateText(d);
        stones += 22;
        EXPECT_NE(BigLog().find("扫荡仙界关卡完毕，获得灵石*10"), std::string::npos);
        EXPECT_NE(BigLog().find("扫荡乱云涧完毕，获得灵石*6，"), std::string::npos);
        // The same day again: no sign-in, no sweep.
        ASSERT_TRUE(PressPastMessages("Top/SettingPanel", &error)) << error;
        ASSERT_TRUE(PressPastMessages("TopPanel/SettingPanel/Sign", &error)) << error;
        driver->Seconds(5);
        EXPECT_EQ(Role().LingShi() - before, 22);
    }
    EXPECT_EQ(Role().mo.allLS, stones);
    EXPECT_EQ(Count("神级宝石精华"), 180);
}

}  // namespace
}  // namespace startuptest
