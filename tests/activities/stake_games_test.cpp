// The stake games of the activity hall through the game screen, with the payout factor
// drawn from a scripted random source: payouts at both ends of the roll, the refusals,
// and the end of the ingot ladder.
#include <gtest/gtest.h>

#include <source_location>

#include "activities/activity_hall.hpp"
#include "activities/stake_games.hpp"
#include "engine/services/random.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

// Checks the ladder functions alone, then plays both stake games through the opened hall. OpenHall
// stores a role, opens the screen, swaps in the scripted random source and opens a panel by its
// door; a test then sets the balances, queues the payout factor before pressing Luck and lets the
// clock run. The percent field of the role's activity record is the stake number, counted from 1:
// a paid play raises it by one, and at 10 both games refuse.
TEST(StakeLadders, StakesLimitsAndTheNineDigitText) {
    EXPECT_EQ(activities::IngotStake(1), 18888);
    EXPECT_EQ(activities::IngotStake(9), 128888888);
    EXPECT_EQ(activities::IngotStake(10), 2100000000);
    EXPECT_EQ(activities::GoldStake(4), 2.7e13f);
    EXPECT_EQ(activities::GoldStake(10), 2.1e18f);
    EXPECT_EQ(activities::FactorLimit(1, false), 1.61f);
    EXPECT_EQ(activities::FactorLimit(10, false), 1.11f);
    EXPECT_EQ(activities::FactorLimit(10, true), 1.0f);
    EXPECT_EQ(activities::PayoutText(19832), "000019832");
    EXPECT_EQ(activities::PayoutText(123456789), "123456789");
}

class StakeTest : public GameScreenTest {
protected:
    engine::ScriptedRandom scripted;
    // The menu never shows the stake games' entries; their doors open the panels.
    void OpenHall(int32_t door, const std::function<void(core::Player&)>& edit = {}) {
        core::Player p = StoredRole(300);
        p.log.signlist = {"2024-01-01 08:00"};
        // The edit goes in before the save is written, so the changed role reaches the screen
        // through the load.
        if (edit) edit(p);
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        // The rolling digits draw every frame; only the payout factor is scripted.
        scripted.SetFailureHandler([](const std::string&) {});
        rt->services().random = &scripted;
        Press("DownFunction/Role");
        Press("UpFunction/FunctionBar_Role/Button (7)");
        // The hall's page is selected once more a moment after the press.
        driver->Seconds(0.1);
        services::Services().Live<activities::Hall>()->OpenPanel(door);
    }
    const std::string ingot = "Role/Activity/Node/Panle_8/";
    const std::string gold = "Role/Activity/Node/Panle_17/";
};

TEST_F(StakeTest, TheIngotGamePaysAtBothEndsOfTheRollAndRevealsNineDigits) {
    // The payout is the stake times the roll with the fraction dropped: 18888 * 1.05 = 19832.4
    // gives 19832, and 18888 * 1.61 = 30409.68 gives 30409, not 30410.
    struct Case {
        float roll;
        int64_t payout;
    } cases[] = {{1.05f, 19832}, {1.61f, 30409}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.roll);
        OpenHall(8, [](core::Player& p) { p.activity.godreachPercent = 1; });
        Role().yB(18888);
        Role().MB = 0;
        EXPECT_EQ(Text(ingot + "Text"), "投入<color=red>18888</color>元宝");
        scripted.Float(c.roll);
        Dismiss();
        Press(ingot + "Luck");
        driver->Seconds(7);
        EXPECT_EQ(Role().yB(), 18888 + (c.payout - 18888)) << "only the net gain is booked";
        EXPECT_EQ(Role().MB, -static_cast<float>(c.payout - 18888)) << "a win counts as spending";
        EXPECT_EQ(Role().activity.godreachPercent, 2);
        EXPECT_EQ(Role().activity.godreachCount, 1);
        const std::string digits = activities::PayoutText(c.payout);
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(Text(ingot + "NumList/Text" + std::to_string(k)), digits.substr(k, 1)) << k;
        EXPECT_NE(Dialog().find("</color>元宝变成了<color=#00ff00>" + std::to_string(c.payout)),
                  std::string::npos)
            << Dialog();
        EXPECT_EQ(Text(ingot + "Text"), "投入188888元宝");
        // gtest sets the fixture up once per test, so the second roll gets its fresh screen by
        // hand; ending on SetUp leaves a screen for gtest's own final TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(StakeTest, TooFewIngotsAndTheEndOfTheLadderRefuseThePlay) {
    OpenHall(8, [](core::Player& p) { p.activity.godreachPercent = 2; });
    // One ingot short of the second stake, 188888.
    Role().yB(188887);
    Dismiss();
    Press(ingot + "Luck");
    EXPECT_EQ(Dialog(), "元宝不足，当前元宝为：188887");
    EXPECT_EQ(Role().activity.godreachPercent, 2);
    EXPECT_EQ(Role().activity.godreachCount, 0);
    EXPECT_TRUE(driver->IsActive(ingot + "Luck").value_or(false));

    // Beyond the ninth stake the game refuses however many ingots the role holds.
    Role().activity.godreachPercent = 10;
    // 3e9 is above even the 2100000000 that IngotStake gives for 10, so the refusal cannot come
    // from a lack of ingots.
    Role().yB(3e9f);
    Dismiss();
    Press(ingot + "Luck");
    EXPECT_EQ(Dialog(), "已经达到上限");
    driver->Seconds(7);
    EXPECT_EQ(Role().yB(), 3e9f);
    EXPECT_EQ(Role().activity.godreachPercent, 10);
    // Other draws, such as those of the rolling digits, are allowed here; a payout roll would show
    // up as the Float kind.
    for (const engine::ScriptedRandom::Call& call : scripted.Calls())
        EXPECT_NE(call.kind, engine::ScriptedRandom::Kind::Float) << "no roll was drawn";
}

TEST_F(StakeTest, TheGoldGameBooksTheGainBeforeItsRollAndEndsAfterNineStakes) {
    OpenHall(17, [](core::Player& p) { p.activity.luckPercent = 1; });
    Role().Gold(1e12f);
    Role().speGold = 2;
    scripted.Float(1.61f);
    Press(gold + "Luck");
    // Read with no time passed since the press, so the gain of 6.1e11 is already in; doubled by
    // the factor of 2 it would have made 2.22e12.
    EXPECT_FLOAT_EQ(Role().Gold(), 1e12f * 1.61f) << "the gold factor is divided out";
    EXPECT_EQ(Role().activity.luckPercent, 2);
    driver->Seconds(2);
    EXPECT_NE(Dialog().find("财神感觉到了你的虔诚"), std::string::npos);

    Role().activity.luckPercent = 10;
    Role().Gold(1e13f);
    Press(gold + "Luck");
    EXPECT_EQ(Text(gold + "NumText"), "<color=#00ff00><size=30>已获得所有奖励</size></color>");
    // 1e13 is far below the 2.1e18 of GoldStake(10), so the dialog asks for more gold while the
    // panel reports the end; rfind from position 0 tests the start of the text.
    EXPECT_EQ(Dialog().rfind("金币不足，需要", 0), 0u) << Dialog();
    EXPECT_EQ(Role().activity.luckPercent, 10);
}

}  // namespace
}  // namespace startuptest
