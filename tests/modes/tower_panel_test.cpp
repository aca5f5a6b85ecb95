// The tower of heaven on the game screen, pressed as a player presses it: the level gate
// of the fight tab, an attempt's climb, the refusal without attempts, the top floor, and
// the quick sweep: stopped by its control it saves once, and its fights start no climb
// of their own beside the batches.
#include <gtest/gtest.h>

#include <source_location>
#include <string>

#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/widgets.hpp"
#include "modes/out_field.hpp"
#include "modes/tower_rules.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;

// Counts the save requests the panel makes and lets them through.
class CountingSaves : public services::SaveTrigger {
public:
    void SaveGame(bool cloud) override {
        ++saves;
        inner->SaveGame(cloud);
    }
    bool save() override { return inner->save(); }
    void SetSave(bool on) override { inner->SetSave(on); }
    int saves = 0;
    std::shared_ptr<services::SaveTrigger> inner;
};

// Counted from here on; the game screen's own start-up saves are over by then.
std::shared_ptr<CountingSaves> CountSaves(engine::Driver& driver) {
    driver.Seconds(5);
    auto counting = std::make_shared<CountingSaves>();
    counting->inner = services::Services().Install(counting);
    return counting;
}

class TowerPanelTest : public GameScreenTest {
protected:
    TowerPanelTest() { framesAfterPress = 1; }
    // A role of `level` whose sword makes it `strength` times the tower's first floors.
    void OpenRole(float level, float strength,
                  const std::function<void(core::Player&)>& edit = {}) {
        core::Player p = StoredRole(level);
        p.log.signlist = {"2024-01-01 08:00"};
        p.log.exittime = cal::MinuteText(gameNow);
        core::Equipment& sword = p.equipmentlist[2];
        sword.attack2 = 1e9f * strength;
        sword.defence2 = 1e7f * strength;
        sword.maxHp2 = 1e12f * strength;
        if (edit) edit(p);
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    modes::OutField& Panel() {
        engine::Node* n = driver->Resolve("Fight/OutField");
        return *n->GetComponent<modes::OutField>();
    }
};

TEST_F(TowerPanelTest, TheFightTabOpensTheTowerFromLevel180) {
    OpenRole(150, 1);
    Press("UpFunction/FunctionBar_Fight/Button (6)");
    EXPECT_EQ(Dialog(), "180级[炼虚期]才能进入外域");
    EXPECT_FALSE(Active("Fight/OutField"));
    Dismiss();
    Role().level = 180;
    Press("UpFunction/FunctionBar_Fight/Button (6)");
    ASSERT_TRUE(Active("Fight/OutField"));
    EXPECT_FALSE(Active("Fight/OutField/BGClick"));
    EXPECT_FALSE(Active("Fight/OutField/StopQuick"));
    ASSERT_NE(driver->Resolve("Fight/OutField")->GetComponent<modes::OutField>(), nullptr);
    EXPECT_GE(Panel().namelist.size(), 100u);
    Press("Fight/OutField/Return");
    EXPECT_FALSE(Active("Fight/OutField"));
}

TEST_F(TowerPanelTest, AnAttemptClimbsFloorAfterFloorUntilALoss) {
    OpenRole(200, 1);
    Press("UpFunction/FunctionBar_Fight/Button (6)");
    Press("Fight/OutField/Challenge");
    EXPECT_EQ(Dialog(), "今日挑战次数剩余9次\n签到后可重置");
    EXPECT_EQ(Role().skycount, 9);
    // The first fight is settled before its playback: floor 1 won, floor 22 next.
    EXPECT_EQ(Role().sky, 22);
    EXPECT_EQ(Role().sky4, 1);
    ASSERT_TRUE(Active("Fight/OutField/BGClick"));
    Dismiss();
    // The climb goes on by itself until a floor outlasts the thirty turns.
    for (int k = 0; k < 60 * 60 && Panel().playing(); ++k) driver->Frames(10);
    EXPECT_FALSE(Panel().playing());
    EXPECT_GT(Role().sky, 22);
    EXPECT_EQ((Role().sky - 1) % 21, 0) << "every win below floor 1000 steps 21";
    EXPECT_GE(Role().sky4, 3);
    const std::string log = Text("Fight/OutField/BGClick/FightLog/Viewport/Content");
    EXPECT_NE(log.find("说:跟你打太无聊啦"), std::string::npos) << log;
    EXPECT_EQ(Role().skycount, 9) << "one attempt for the whole climb";
    // The monster card of the floor that stopped the climb.
    Press("Fight/OutField/BGClick/Query");
    EXPECT_TRUE(Active("DragPanel2/QueryDrop"));
    EXPECT_NE(Text("DragPanel2/QueryDrop/Text").find("怪物等级： " + std::to_string(Role().sky)),
              std::string::npos);
    Press("DragPanel2/QueryDrop/Close");
    Press("Fight/OutField/BGClick/Return2");
    EXPECT_FALSE(Active("Fight/OutField/BGClick"));
}

TEST_F(TowerPanelTest, NoAttemptLeftAndTheTopFloor) {
    OpenRole(200, 1, [](core::Player& p) { p.skycount = 0; });
    Press("UpFunction/FunctionBar_Fight/Button (6)");
    Press("Fight/OutField/Challenge");
    EXPECT_EQ(Dialog(), "今日挑战次数已经用完\n签到后可重置");
    EXPECT_EQ(Role().sky, 1);
    Dismiss();
    Press("Fight/OutField/AutoQuick");
    Press("Dialog/Return");
    EXPECT_EQ(Dialog(), "今日挑战次数已经用完\n签到后可重置");
    EXPECT_FALSE(Active("Fight/OutField/StopQuick"));
    Dismiss();

    Role().skycount = 5;
    Role().sky = modes::kTowerTop;
    Press("Fight/OutField/Challenge");
    EXPECT_EQ(Dialog(), "恭喜你！通天塔已经通关");
    EXPECT_EQ(Role().skycount, 0);
    EXPECT_EQ(Role().sky, modes::kTowerTop);
    EXPECT_FALSE(Active("Fight/OutField/BGClick"));
}

TEST_F(TowerPanelTest, AStoppedSweepSavesOnceAndItsFightsStartNoClimb) {
    // Strong enough to win every floor of the first batches at once.
    OpenRole(200, 1e6f);
    const std::shared_ptr<CountingSaves> counting = CountSaves(*driver);
    Press("UpFunction/FunctionBar_Fight/Button (6)");
    Press("Fight/OutField/AutoQuick");
    EXPECT_NE(Dialog().find("此功能用于战力大幅提升之后"), std::string::npos);
    Press("Dialog/Return");
    EXPECT_EQ(Role().skycount, 9);
    ASSERT_TRUE(Active("Fight/OutField/StopQuick"));
    driver->Seconds(0.5);
    // Two batches of five wins at a third of the step (21 / 3 = 7).
    EXPECT_EQ(Role().sky, 1 + 10 * 7);
    EXPECT_EQ(Role().sky4, 2);
    EXPECT_EQ(counting->saves, 0);
    Press("Fight/OutField/StopQuick");
    EXPECT_EQ(counting->saves, 1);
    EXPECT_TRUE(Panel().stop);
    EXPECT_FALSE(Active("Fight/OutField/StopQuick"));
    // Nothing climbs on after the stop: no batch and no fight of its own.
    const int64_t floor = Role().sky;
    driver->Seconds(3);
    EXPECT_EQ(Role().sky, floor);
    EXPECT_EQ(counting->saves, 1);
    EXPECT_FALSE(Panel().playing());
    EXPECT_FALSE(Active("Fight/OutField/BGClick"));
    // Closing the panel after the stop saves nothing more of the sweep.
    Press("Fight/OutField/Return");
    EXPECT_EQ(counting->saves, 1);
}

TEST_F(TowerPanelTest, ASweepBatchWithALossStopsAndKeepsItsWins) {
    OpenRole(200, 1);
    const std::shared_ptr<CountingSaves> counting = CountSaves(*driver);
    Press("UpFunction/FunctionBar_Fight/Button (6)");
    Role().sky = 99;  // wins 99, then 106 outlasts the role four times
    Press("Fight/OutField/AutoQuick");
    Press("Dialog/Return");
    driver->Seconds(0.5);
    EXPECT_TRUE(Panel().stop);
    EXPECT_EQ(Panel().limi, 1);
    EXPECT_EQ(Role().sky, 99 + 7) << "the win keeps its step";
    EXPECT_EQ(Role().sky4, 1) << "one batch";
    EXPECT_EQ(Dialog(), "不满足扫荡条件\n需要秒杀怪物或者80%战胜前边50层");
    EXPECT_EQ(counting->saves, 1);
    EXPECT_FALSE(Active("Fight/OutField/StopQuick"));
}

}  // namespace
}  // namespace startuptest
