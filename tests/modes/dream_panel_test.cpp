// The dream realm on the game screen: a realm shown as the outer-domain hub's door shows
// it, its button pressed as a player presses it: the climb floor after floor with its
// rewards, the fight screen's close, the daily sweep with its yield and dragon ball, the
// second sweep refused, the one-key sweep and its food-stack refusal.
#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/widgets.hpp"
#include "modes/dream_land.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;

class DreamPanelTest : public GameScreenTest {
protected:
    DreamPanelTest() { framesAfterPress = 1; }
    void OpenRole(float strength, const std::function<void(core::Player&)>& edit = {}) {
        core::Player p = StoredRole(420);
        p.log.signlist = {"2024-01-01 08:00"};
        p.log.exittime = cal::MinuteText(gameNow);
        core::Equipment& sword = p.equipmentlist[2];
        sword.attack2 = 1e9f * strength;
        sword.defence2 = 1e9f * strength;
        sword.maxHp2 = 1e12f * strength;
        if (edit) edit(p);
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
    // The hub's dream door of `kind`: the realm's card on the hub's fight page.
    modes::DreamLand& Door(const std::string& kind) {
        engine::Node* n = driver->Resolve("Fight/CityPanel/DreamLand");
        driver->Resolve("Fight/CityPanel")->SetActive(true);
        n->SetActive(true);
        driver->Frames(1);
        auto* land = n->GetComponent<modes::DreamLand>();
        land->UpdateUI(kind, false);
        driver->Frames(1);
        return *land;
    }
    modes::PetFight& Fight() {
        return *driver->Resolve("Fight/CityPanel/DreamLand")->GetComponent<modes::PetFight>();
    }
};

TEST_F(DreamPanelTest, ARealmClimbsFloorAfterFloorAndPays) {
    OpenRole(1);
    Door("DreamExp");
    ASSERT_TRUE(Active("Fight/CityPanel/DreamLand/DreamExp"));
    EXPECT_FALSE(Active("Fight/CityPanel/DreamLand/DreamGold"));
    EXPECT_EQ(Text("Fight/CityPanel/DreamLand/DreamExp/MapLv"), "经验幻境第1层");
    EXPECT_EQ(Text("Fight/CityPanel/DreamLand/DreamExp/Key/Text"), "战斗");
    EXPECT_NE(Role().log.hjSize5, 10000) << "the ball order is shuffled on the first show";
    Press("Fight/CityPanel/DreamLand/DreamExp/Key");
    ASSERT_TRUE(Active("PetLog"));
    // The first win is settled at once: floor 1 steps 5, the floors passed count as cleared.
    EXPECT_EQ(Role().log.curexpHJ, 6);
    EXPECT_EQ(Role().log.maxexpHJ, 5);
    EXPECT_EQ(Count("青椒肉丝"), 10);
    EXPECT_NE(BigLog().find("成功挑战<color=blue>经验幻境6层</color>获得经验+"), std::string::npos)
        << BigLog();
    // Auto-fight climbs on after each playback until the screen is closed.
    for (int k = 0; k < 60 * 20 && Role().log.curexpHJ < 16; ++k) driver->Frames(1);
    EXPECT_GE(Role().log.curexpHJ, 16);
    const std::string log = Text("PetLog/FightLog/Viewport/Content");
    EXPECT_EQ(log.find("你遇到了"), std::string::npos) << "line 0 is never shown";
    Press("PetLog/Attribute");
    EXPECT_NE(Text("PetLog/QueryDrop/Text").find("在幻境无法使用任何技能"), std::string::npos);
    Press("PetLog/QueryDrop/Close");
    Press("PetLog/Return");
    EXPECT_FALSE(Active("PetLog"));
    EXPECT_FALSE(Fight().autoFight);
    const int32_t floor = Role().log.curexpHJ;
    driver->Seconds(2);
    EXPECT_EQ(Role().log.curexpHJ, floor) << "nothing climbs after the close";
    EXPECT_EQ(Text("Fight/CityPanel/DreamLand/DreamExp/MapLv"),
              "经验幻境第" + std::to_string(floor) + "层");
}

TEST_F(DreamPanelTest, TheDailySweepPaysOnceAndMovesTheFloorAbove) {
    OpenRole(1, [](core::Player& p) {
        // After the daily reset with 57 floors cleared.
        p.log.maxzbHJ = 57;
        p.log.curzbHJ = 0;
        p.log.hjSize5 = 31524;
        p.log.lzIndex = 250;
        p.mo.HJcount = 70;
    });
    Door("DreamEquip");
    EXPECT_EQ(Text("Fight/CityPanel/DreamLand/DreamEquip/Key/Text"), "扫荡");
    Press("Fight/CityPanel/DreamLand/DreamEquip/Key");
    EXPECT_FALSE(Active("PetLog")) << "a sweep fights nothing";
    EXPECT_EQ(Role().mo.HJcount, 69);
    EXPECT_EQ(Role().log.curzbHJ, 58);
    const bool fragments = Count("神器の碎片") > 0;
    if (!fragments) {
        EXPECT_EQ(Count("玄星石"), 5 * 57);
        EXPECT_EQ(Count("极冰石胆"), 57);
    }
    // 250 + 57 crosses 300: the ball of digit position 3 of 31524.
    EXPECT_EQ(Count("二星龙珠"), 1);
    EXPECT_EQ(Role().log.lzIndex, 307);
    EXPECT_NE(Dialog().find("扫荡装备幻境1-57层获得"), std::string::npos) << Dialog();
    Dismiss();
    EXPECT_EQ(Text("Fight/CityPanel/DreamLand/DreamEquip/Key/Text"), "战斗");
    EXPECT_EQ(Text("Fight/CityPanel/DreamLand/DreamEquip/MapLv"), "装备幻境第58层");
    // The one-key sweep sweeps the others too (nothing left to sweep in any) and saves.
    Press("Fight/CityPanel/DreamLand/OneKey");
    EXPECT_EQ(Role().mo.HJcount, 64);
    EXPECT_EQ(Role().log.curzbHJ, 58);
    EXPECT_EQ(Dialog(), "扫荡完毕\n点击历练可查看扫荡日志");
    EXPECT_FALSE(Active("Fight/CityPanel/DreamLand/DreamEquip"));
}

TEST_F(DreamPanelTest, TooMuchFoodRefusesTheOneKeySweepAndAFightAboveLevel400) {
    OpenRole(1);
    core::Item food = *services::Services().catalogue().GetItem("青椒肉丝", 0);
    ASSERT_TRUE(services::Services().bag().AddItem(&food, true, 1, 1));
    services::Services().bag().GetBagItem("青椒肉丝")->count = 1e13f;  // past 9.9e12
    Door("DreamVip");
    Press("Fight/CityPanel/DreamLand/OneKey");
    EXPECT_NE(Dialog().find("数量超过9.9E+12，不能继续扫荡"), std::string::npos) << Dialog();
    EXPECT_EQ(Role().mo.HJcount, 70);
    Dismiss();
    Press("Fight/CityPanel/DreamLand/DreamVip/Key");
    EXPECT_NE(Dialog().find("数量超过9.9E+12，不能继续战斗"), std::string::npos) << Dialog();
    EXPECT_FALSE(Active("PetLog"));
    EXPECT_EQ(Role().log.curvipHJ, 1);
    Dismiss();
    // A role of level 400 or below fights whatever its stack.
    Role().level = 400;
    driver->Seconds(0.3);  // the realm's button rests 0.2 s after a press
    Press("Fight/CityPanel/DreamLand/DreamVip/Key");
    EXPECT_TRUE(Active("PetLog"));
}

}  // namespace
}  // namespace startuptest
