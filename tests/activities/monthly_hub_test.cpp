// The monthly hub through the game screen under a scripted game clock: its opening
// window, the once-a-month packs (a second confirm buys nothing) and the guild-activity
// tiers of the day and of the month.
#include <gtest/gtest.h>

#include <source_location>

#include "activities/monthly_hub.hpp"
#include "engine/widgets.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;

// Builds a wall-clock time for the scripted game clock, at 10:00 unless an hour is given. The
// window checks depend on the exact hour and minute, so those tests pass both.
cal::GameTime At(int y, unsigned m, unsigned d, int h = 10, int min = 0) {
    return std::chrono::local_days{std::chrono::year{y} / m / d} + std::chrono::hours(h) +
           std::chrono::minutes(min);
}

// The closing moment is midnight at the start of the last day: a leap February still ends on the
// 27th at 0:00, where the text reads zero. From March 28 10:30 to March 29 0:00 is 13 hours 30
// minutes, and from March 1 0:00 it is 28 days.
TEST(MonthlyHubWindow, TheHubRunsToThe29thOrThe27thOfFebruary) {
    EXPECT_EQ(activities::RemainingText(At(2024, 2, 27, 0)),
              "返回上一级  <size=30><color=orange>   活动时间剩余0天0小时0分</color></size>");
    EXPECT_LT(activities::End(At(2024, 2, 27, 0, 1)), At(2024, 2, 27, 0, 1));
    EXPECT_EQ(activities::RemainingText(At(2024, 3, 28, 10, 30)),
              "返回上一级  <size=30><color=orange>   活动时间剩余0天13小时30分</color></size>");
    EXPECT_EQ(activities::RemainingText(At(2024, 3, 1, 0)),
              "返回上一级  <size=30><color=orange>   活动时间剩余28天0小时0分</color></size>");
}

class MonthlyHubTest : public GameScreenTest {
protected:
    // Writes the save before opening the screen, because the role is loaded from it. The sign-in
    // count is set afterwards on the live role; seven is enough for the monthly guild tiers, while
    // the last test lowers it to six and is refused.
    void OpenHub(float level) {
        core::Player p = StoredRole(level);
        p.log.signlist = {"2024-01-01 08:00"};
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        Role().log.signCount = 7;
        services::Services().panels().Open("NewActive", {});
    }
    // Presses the dialog's confirm button, named Return. A failed ASSERT here leaves this helper
    // only, and the calling test carries on with its own checks.
    void Confirm(engine::Node* dialog) {
        engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
        ASSERT_NE(ret, nullptr);
        ASSERT_TRUE(ret->GetComponent<engine::Button>()->Press());
    }
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
};

TEST_F(MonthlyHubTest, AfterTheMonthsEndTheHubStaysClosed) {
    // The clock must be past the end before the hub is opened, since the window is checked on
    // opening. February 28 is one day after the last day of that month.
    gameNow = At(2024, 2, 28);
    OpenHub(120);
    EXPECT_FALSE(Active("Activity"));
    EXPECT_EQ(Dialog(), "活动已经结束，每个月的1号重置并开启此活动\n");
}

TEST_F(MonthlyHubTest, APackIsBoughtOnceEvenWhenTwoOffersAreConfirmed) {
    OpenHub(89);
    ASSERT_TRUE(Active("Activity/Main"));
    // Level 89 may open the pack page and even reach the confirm dialog. The level is checked only
    // on confirming, so the refusal must leave the purchase count YB1 at 0.
    Press("Activity/Main/NormalLevelItem4");
    ASSERT_TRUE(Active("Activity/Node/Panle_4"));
    Role().yB(50000000);
    Press("Activity/Node/Panle_4/Node1");
    Confirm(hub().go.get());
    EXPECT_EQ(Dialog(), "90级以上才可以参与此活动");
    EXPECT_EQ(Role().mo.YB1, 0);

    Role().level = 90;
    Dismiss();
    Press("Activity/Node/Panle_4/Node1");
    EXPECT_NE(Dialog().find("是否购买 福利礼包1 （2000万元宝）"), std::string::npos);
    // The confirm fires twice before its dialog is gone.
    engine::Node* ret = hub().go->Find("Return");
    ASSERT_NE(ret, nullptr);
    const auto confirm =
        ret->GetComponent<engine::Button>()->onClick;  // a copy outlives the dialog
    confirm.Invoke();
    EXPECT_EQ(Role().mo.YB1, 1);
    // The pack costs 2000万, that is 20000000, so 50000000 falls to 30000000. The refused attempt
    // at level 89 took nothing.
    EXPECT_EQ(Role().yB(), 30000000);
    EXPECT_EQ(Count("蛋炒饭"), 50);
    EXPECT_EQ(Count("龙纹黑金"), 2);
    EXPECT_EQ(Dialog(),
              "消耗2000."
              "0万元宝购买成功获得食物包（蛋炒饭、牛排、咖喱饭、青椒肉丝、鱼香肉丝）50、神器碎片20"
              "、神级精华2、黑金2");
    // The limit has to be checked inside the confirm handler, not just when the offer is shown.
    // This second call comes from an offer made while YB1 was still 0, and it must leave the
    // ingots and the items alone.
    confirm.Invoke();
    EXPECT_EQ(Dialog(), "限购中，可购买次数已经用完");
    EXPECT_EQ(Role().yB(), 30000000) << "the second confirm bought nothing";
    EXPECT_EQ(Count("蛋炒饭"), 50);
    Dismiss();
    Press("Activity/Node/Panle_4/Node1");
    EXPECT_EQ(Dialog(), "限购中，可购买次数已经用完");
}

TEST_F(MonthlyHubTest, TheGuildActivityTiersOfTheDayAndTheMonth) {
    OpenHub(200);
    // 250 is enough for the first daily tier. Claiming it sets the power back to 1, so the second
    // tier then reads 1/200 instead of using what was left of the 250.
    Role().mo.GWL1 = 250;
    Press("Activity/Main/NormalLevelItem5");
    ASSERT_TRUE(Active("Activity/Node/Panle_5"));
    Dismiss();
    Press("Activity/Node/Panle_5/Node1");
    EXPECT_EQ(Count("蛋炒饭"), 100);
    EXPECT_EQ(Count("咖喱饭"), 100);
    EXPECT_EQ(Role().mo.GWL1, 1);
    Press("Activity/Node/Panle_5/Node2");
    EXPECT_EQ(Dialog(), "不满足领取条件1/200") << "the power starts again from 1";
    Press("Activity/Node/Panle_5/Return");
    ASSERT_TRUE(Active("Activity/Main"));

    Press("Activity/Main/NormalLevelItem6");
    // The monthly tier needs more than its threshold: exactly 233 is still refused, with the text
    // 233/233. Unlike the daily tiers, a claim is remembered in GActive as "+233", which is what
    // refuses the second press.
    Role().mo.AGWL1 = 233;
    Press("Activity/Node/Panle_6/Node1");
    EXPECT_EQ(Dialog(), "不满足领取条件233/233");
    Role().mo.AGWL1 = 9000;
    Press("Activity/Node/Panle_6/Node1");
    EXPECT_EQ(Count("蛋炒饭"), 100 + 288);
    EXPECT_EQ(Role().mo.GActive, "+233");
    Press("Activity/Node/Panle_6/Node1");
    EXPECT_EQ(Dialog(), "已经领取过了");
    Press("Activity/Node/Panle_6/Node8");
    EXPECT_EQ(Dialog(), "活动已经过期");
    EXPECT_EQ(Role().mo.GActive, "+233") << "the last tier is never recorded";

    // The power is still 9000 here, so only the sign-in count of six can cause this refusal. The
    // message therefore carries no power figures.
    Role().log.signCount = 6;
    Press("Activity/Node/Panle_6/Node2");
    EXPECT_EQ(Dialog(), "不满足领取条件");
}

}  // namespace
}  // namespace startuptest
