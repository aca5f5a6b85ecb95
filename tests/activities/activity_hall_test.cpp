// The activity hall: the week and day keys of the game clock, the menu rebuilt from the
// date, the seven milestone ladders, the member ladder and the daily member welfare,
// played through the real game screen under a scripted game clock.
#include <gtest/gtest.h>

#include <source_location>

#include "activities/activity_hall.hpp"
#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "tests/startup/startup_test_support.hpp"
#include "ui/panel_kit.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;
using std::chrono::hours;
using std::chrono::minutes;

// The result is a local time with no zone conversion, so the expected keys don't depend on the
// machine's time zone. A call with only a date means 10:00 that day; tests of a day or week edge
// pass the hour and minute themselves.
cal::GameTime At(int y, unsigned m, unsigned d, int h = 10, int min = 0) {
    return std::chrono::local_days{std::chrono::year{y} / m / d} + hours(h) + minutes(min);
}

TEST(HallKeys, WeeksBeginOnMondayOfTheGameClock) {
    // The week number is the day number divided by seven and rounded down. 1 January 2024 is day
    // 738885, which is 105555 times 7, so the week turns exactly on that Monday. The Sunday before
    // is day 738884 and still falls in week 105554.
    EXPECT_EQ(activities::WeekSuffix(At(2024, 1, 1, 0)), "_105555");
    EXPECT_EQ(activities::WeekSuffix(At(2023, 12, 31, 23, 59)), "_105554")
        << "Sunday 23:59 is still the week before";
    EXPECT_EQ(activities::WeekSuffix(At(2024, 1, 7, 23, 59)), "_105555");
    EXPECT_EQ(activities::WeekSuffix(At(2024, 1, 8, 0)), "_105556");
    const int64_t day = cal::DayNumber(At(2024, 1, 1, 0));
    EXPECT_EQ(day, 105555 * 7);
    // The daily key joins the name and the day number, and the time of day plays no part. The key
    // at 23:59 is the same as the key at 00:00 that day, and one minute later the number is one
    // higher.
    EXPECT_EQ(activities::DailyKey("白金会员", At(2024, 1, 1, 23, 59)),
              "白金会员_" + std::to_string(day));
    EXPECT_EQ(activities::DailyKey("白金会员", At(2024, 1, 2, 0)),
              "白金会员_" + std::to_string(day + 1));
    // KeyName undoes the suffix: it gives back the name in front of the underscore, so the same
    // name comes out whatever the week.
    EXPECT_EQ(activities::KeyName("战力达成10w_105555"), "战力达成10w");
}

TEST(HallKeys, TheNoticesFifthPartIsReadOnlyWhenPresent) {
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {
        {"a￥b￥c￥d￥105 155", 0},
        {"a￥b￥c￥d￥105", 1},
        {"a￥b￥c￥d￥x￥155", 2},
        {"a￥b￥c￥155", 2},
        {"", 2},
        {"￥￥￥￥155", 0},
    };
    // The text is split at each ￥ and the fifth part decides. 155 in it gives 0, even with 105
    // beside it; 105 alone gives 1; anything else, or fewer than five parts, gives 2. Empty parts
    // count too, which is why four separators followed by 155 still reach the fifth part.
    for (const Case& c : cases) EXPECT_EQ(activities::CheckNN(c.text), c.expected) << c.text;
}

TEST(HallMenu, TheMenuFollowsTheDate) {
    // The rows show two windows, the 1st to the 7th and the 21st to the 27th. Inside them entry 0
    // has a text and code 2. On the day after, the 8th or 28th, the text remains but the code
    // drops to 0. On the 13th, outside both, the text is empty.
    struct Case {
        cal::GameTime day;
        bool text0;
        int32_t code0;
        int32_t code14;
        const char* text14Tail;
        int32_t mday;
    } cases[] = {
        {At(2024, 3, 4), true, 2, 0, "】</size></color>", 1},           // Monday the 4th
        {At(2024, 3, 8), true, 0, 0, "】</size></color>", 1},           // Friday: text, hidden
        {At(2024, 3, 13), false, 0, 2, "  【领取奖励时间】", 5},        // Wednesday: mday kept
        {At(2024, 3, 23), true, 2, 2, "  【世界BOSS正在入侵中】", 21},  // Saturday
        {At(2024, 3, 28), true, 0, 0, "】</size></color>", 21},         // Thursday the 28th
    };
    for (const Case& c : cases) {
        // The third argument is the start day known so far. In a window row it is replaced by 1 or
        // 21; on the 13th no window applies, so the 5 passed in comes back unchanged.
        const activities::Menu m = activities::BuildMenu(c.day, true, 5, "", "");
        SCOPED_TRACE(cal::DateText(c.day));
        EXPECT_EQ(!m.texts[0].empty(), c.text0);
        EXPECT_EQ(m.codes[0], c.code0);
        EXPECT_EQ(m.codes[14], c.code14);
        EXPECT_TRUE(m.texts[14].ends_with(c.text14Tail)) << m.texts[14];
        EXPECT_EQ(m.mday, c.mday);
        EXPECT_EQ(m.codes[5], 0) << "no holiday";
        for (int k : {11, 15, 19, 20, 24}) EXPECT_EQ(m.codes[k], 2) << k;
        // These entries may hold other codes, so the check rules out only 2, the value the date,
        // holiday and standing entries above take when they are on.
        for (int k : {1, 2, 3, 4, 6, 7, 9, 10, 13, 16, 17, 18, 21, 22, 23, 25, 30})
            EXPECT_NE(m.codes[k], 2) << k;
    }
    // The start day passed in is 1, but the 25th lies in the second window, so the texts must name
    // the 21st to the 27th. A stale start day therefore cannot leak into the dates shown.
    const activities::Menu m = activities::BuildMenu(At(2024, 3, 25), true, 1, "元旦", "【3倍】");
    EXPECT_EQ(m.texts[0], "月末大礼包<color=red><size=28>【3月21日-3月27日】</size></color>");
    EXPECT_EQ(m.texts[7], "喜迎财神<color=red><size=28>【元宝】【3月21日-3月27日】</size></color>");
    // The holiday label is put at the end exactly as passed in. This one has no closing tags, so
    // the text has none either; a label meant for display has to bring them along.
    EXPECT_EQ(m.texts[5], "签到多倍<color=red><size=28>【3倍】");
    EXPECT_EQ(m.codes[5], 2);
    EXPECT_EQ(m.texts[23], "冠名福利<color=red><size=28>【每周重置】</size></color>");
    EXPECT_EQ(m.texts[24], "3<color=red><size=28>【每周重置】</size></color>");
    const activities::Menu noRole = activities::BuildMenu(At(2024, 3, 25), false, 1, "元旦", "");
    // The arrays count from 0 while the menu buttons count from 1, so index 16 - 1 is the entry of
    // button 16.
    EXPECT_EQ(noRole.codes[16 - 1], 0) << "without a role only the date codes are set";
    EXPECT_EQ(noRole.codes[24], 2);
}

// One row per ladder: its size, the ends of its thresholds and the rewards at both ends.
TEST(HallLadders, TheSevenLadders) {
    // lastReward is the first reward of the last tier, while lastRewardCount is how many different
    // rewards that tier holds. The prefix of panel 3 is empty because its labels, such as 击杀小怪20w,
    // already carry the whole phrase.
    struct Row {
        int32_t panel;
        const char* prefix;
        std::size_t tiers;
        const char* firstLabel;
        double lastThreshold;
        std::pair<std::string, int32_t> firstReward, lastReward;
        std::size_t lastRewardCount;
    } rows[] = {
        {2, "战力达成", 8, "10w", 12800000, {"防爆符", 50}, {"刻铭符", 1000}, 5},
        {3, "", 9, "击杀小怪20w", 35, {"龙鳞", 20}, {"龙鳞", 960}, 7},
        {11, "消费达成", 10, "10w", 88880000, {"发光的石头", 1}, {"发光的石头", 7}, 7},
        {18, "无尽层数达到", 9, "500", 6900, {"青龙宝珠", 100}, {"青龙宝珠", 600}, 4},
        {19, "通天达成", 100, "100", 2130000, {"蛋炒饭", 3}, {"蛋炒饭", 9}, 4},
        {20, "VIP等级达到", 10, "3", 13, {"心法直升卷", 5}, {"心法直升卷", 32}, 1},
        {21, "神装分数达到 ", 37, "8", 440, {"玄星石", 100}, {"玄星石", 720}, 3},
    };
    ASSERT_EQ(activities::Ladders().size(), 7u);
    for (const Row& r : rows) {
        const activities::Ladder* l = activities::LadderOf(r.panel);
        // LadderOf gives a null pointer for a panel without a ladder, so this has to stop the test
        // before the pointer is used. The tier count is asserted for the same reason, since
        // front() and back() need a list that isn't empty.
        ASSERT_NE(l, nullptr) << r.panel;
        SCOPED_TRACE(r.panel);
        EXPECT_EQ(l->prefix, r.prefix);
        ASSERT_EQ(l->tiers.size(), r.tiers);
        EXPECT_EQ(l->tiers.front().label, r.firstLabel);
        EXPECT_EQ(l->tiers.back().threshold, r.lastThreshold);
        EXPECT_EQ(l->tiers.front().rewards.front(), r.firstReward);
        EXPECT_EQ(l->tiers.back().rewards.front(), r.lastReward);
        EXPECT_EQ(l->tiers.back().rewards.size(), r.lastRewardCount);
    }
    // Inner rows of the runs and bands.
    const auto& tower = activities::LadderOf(19)->tiers;
    // Indexes count from 0, so tower[7] is the 8th tier and tower[48] the 49th. The points lie
    // inside the ladder because a slip in one run of tiers could leave both ends, checked above,
    // unchanged.
    EXPECT_EQ(tower[7].threshold, 8000);
    EXPECT_EQ(tower[8].rewards[1], (std::pair<std::string, int32_t>{"龙鳞", 280}));
    EXPECT_EQ(tower[48].rewards[0].second, 9) << "from the 49th tier on, the seventh run";
    EXPECT_EQ(tower[24].threshold, 360000);
    EXPECT_EQ(tower[49].threshold, 630000);
    const auto& gear = activities::LadderOf(21)->tiers;
    EXPECT_EQ(gear[26].threshold, 240);
    EXPECT_EQ(gear[26].rewards[1], (std::pair<std::string, int32_t>{"极冰石胆", 124}));
    const auto& spend = activities::LadderOf(11)->tiers;
    EXPECT_EQ(spend[3].rewards.size(), 7u);
    EXPECT_EQ(spend[3].rewards[3], (std::pair<std::string, int32_t>{"青龙宝珠", 50}));
    EXPECT_EQ(spend[8].rewards[1], (std::pair<std::string, int32_t>{"八级原石", 3}));
    const auto& dungeons = activities::LadderOf(3)->tiers;
    EXPECT_EQ(dungeons[8].dungeons.size(), 4u);
}

TEST(HallLadders, MeasuresAndRefusals) {
    // Only slots 0 and 1 add to the score of 96. The first name fits more than one entry of the
    // name list but is scored once, and slot 9 adds nothing. The same 96 comes back at the end as
    // the progress towards the 130 of gear tier 17.
    core::Player p;
    p.equipmentlist[0].nickName = "神罚永恒之戒";
    p.equipmentlist[1].nickName = "星光项链";
    p.equipmentlist[9].nickName = "浮舟坐骑";  // not one of the eight gear slots
    EXPECT_EQ(activities::GodGearScore(p), 96) << "the earlier name of the list wins";
    const activities::Ladder& power = *activities::LadderOf(2);
    // The label 10w stands for a threshold of 100000, and reaching it exactly is enough: 99999 is
    // refused and 100000 passes. An empty refusal text is what marks a tier as claimable.
    p.ce = 99999;
    EXPECT_EQ(activities::Refusal(p, power, power.tiers[0]), "战力不足，无法领取");
    p.ce = 100000;
    EXPECT_EQ(activities::Refusal(p, power, power.tiers[0]), "");
    const activities::Ladder& d = *activities::LadderOf(3);
    p.Killcount(199999);
    EXPECT_EQ(activities::Refusal(p, d, d.tiers[0]), "已击杀199999/200000");
    p.Killcount(200000);
    EXPECT_EQ(activities::Refusal(p, d, d.tiers[0]), "");
    // push_back stores a copy, so the same variable can be changed and pushed again for the second
    // dungeon without touching the first record.
    core::LogCopy c;
    c.id = "5070063";
    c.addcount = 35;
    p.logCopy.push_back(c);
    c.id = "5070062";
    c.addcount = 34;
    p.logCopy.push_back(c);
    // Each dungeon must reach 35 runs by itself; extra runs in one don't help another. The message
    // lists all of them, the finished one included, and the dungeon without a record reads as 0.
    // Note that the higher id, 5070063, belongs to the level 70 dungeon and 5070062 to the level
    // 80 one.
    EXPECT_EQ(
        activities::Refusal(p, d, d.tiers[3]),
        "指定副本需要通关35次才可以领取\n当前已经完成：\n70副本35/35\n80副本34/35\n90副本0/35");
    const activities::Ladder& gear = *activities::LadderOf(21);
    EXPECT_EQ(activities::Refusal(p, gear, gear.tiers[17]), "神装分数不足\n当前进度为96/130");
}

TEST(HallMember, TheLadderClimbsOneStepADayAndTheLastThreeDaysLater) {
    // A successful climb raises xo.vip by one and adds the date, without leading zeros and closed
    // by a plus, to artAttribute. Later calls depend on both, so the calls below must keep their
    // order. A missed day, such as 4 March, costs nothing.
    core::Player p;
    EXPECT_EQ(activities::Climb(p, At(2024, 3, 1)), "恭喜你成为白金会员");
    EXPECT_EQ(p.xo.vip, 1);
    EXPECT_EQ(p.artAttribute, "2024-3-1+");
    // The limit goes by calendar date, not by 24 hours. A second try at 23:00 is refused and
    // changes nothing, while the next date is open again.
    EXPECT_EQ(activities::Climb(p, At(2024, 3, 1, 23)),
              "今天已经领取过了\n2024年3月2日可领取下一档会员");
    EXPECT_EQ(p.xo.vip, 1);
    EXPECT_EQ(activities::Climb(p, At(2024, 3, 2)), "恭喜你成为铂金会员");
    EXPECT_EQ(activities::Climb(p, At(2024, 3, 3)), "恭喜你成为王者会员");
    EXPECT_EQ(activities::Climb(p, At(2024, 3, 5)), "恭喜你成为荣耀会员");
    EXPECT_EQ(p.artAttribute, "2024-3-1+2024-3-2+2024-3-3+2024-3-5+");
    EXPECT_EQ(activities::Climb(p, At(2024, 3, 5, 12)),
              "已经领取过了\n2024年3月8日可领取下一档会员");
    // The last step needs three dates after the fourth claim: 5 March plus 3 is 8 March. One
    // minute before that date it is refused, with a different text from the one given on the day
    // of the claim itself, and at 00:00 it is granted.
    EXPECT_EQ(activities::Climb(p, At(2024, 3, 7, 23, 59)), "冠名大佬免费领取日期为2024年3月8日后");
    EXPECT_EQ(p.xo.vip, 4);
    EXPECT_EQ(activities::Climb(p, At(2024, 3, 8, 0)), "恭喜你成为冠名大佬");
    EXPECT_EQ(p.xo.vip, 5);
    EXPECT_EQ(activities::Climb(p, At(2024, 3, 9)), "你已领取完所有的福利");
    EXPECT_EQ(activities::GradeText(5).rfind("当前会员等级为冠名大佬：", 0), 0u);
    // A grade outside the known ones gives only the fixed opening words with nothing after them.
    EXPECT_EQ(activities::GradeText(9), "当前会员等级为");
}

// --- Through the game screen ---------------------------------------------------------

class HallTest : public GameScreenTest {
protected:
    // Changes made through edit go into the save before the game loads it; changes made to Role()
    // after this call touch only the running role. Call it before OpenHall. A failed assertion in
    // here returns from this helper alone, so the calling test would carry on.
    void OpenRole(const std::function<void(core::Player&)>& edit = {}) {
        // Online: the hall's time check finds the server (the offline test says not).
        game->cloud->GoSeverEquipStrongFn = [this](engine::Node&) { ++timeChecks; };
        core::Player p = StoredRole(300);
        p.log.signlist = {"2024-01-01 08:00"};
        if (edit) edit(p);
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
    }
    // Needs a role that is allowed in, since it asserts that the main page is showing. Tests that
    // expect a refusal press the two buttons themselves instead.
    void OpenHall() {
        Press("DownFunction/Role");
        Press("UpFunction/FunctionBar_Role/Button (7)");
        // The hall's page is selected once more a moment after the press.
        driver->Seconds(0.1);
        ASSERT_TRUE(Active("Role/Activity/Main"));
    }
    // A name the bag doesn't hold counts as 0, so tests can ask about a reward that was never
    // granted.
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
    // The whole key is compared, so the caller has to add the week or day suffix; the bare name
    // would not match.
    bool HasKey(const std::string& key) {
        return std::find(Role().active.begin(), Role().active.end(), key) != Role().active.end();
    }
    const std::string hall = "Role/Activity/";
    int timeChecks = 0;
};

TEST_F(HallTest, TheHallOpensFromLevelTenAndChecksItIsOnline) {
    struct Case {
        const char* label;
        float level;
        bool opens;
    };
    const Case cases[] = {
        {"level 1 is refused", 1, false},
        {"level 9 is refused", 9, false},
        {"level 10 opens", 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        OpenRole([&c](core::Player& p) { p.level = c.level; });
        // Opening the role may already have caused a time check, so the counter is cleared here
        // and counts only what the presses below cause.
        timeChecks = 0;
        Press("DownFunction/Role");
        Press("UpFunction/FunctionBar_Role/Button (7)");
        EXPECT_EQ(Active(hall + "Main"), c.opens);
        // Both sides are booleans: the level dialog must appear when the hall is refused and must
        // be absent when it opens.
        EXPECT_EQ(Dialog() == "10级开放活动", !c.opens) << Dialog();
        EXPECT_EQ(timeChecks > 0, c.opens) << "the time check runs when the hall shows";
    }
}

TEST_F(HallTest, OfflineTheHallClosesBeforeAnyClaim) {
    OpenRole();
    // The time request fails as the cloud service's does without a connection.
    game->cloud->GoSeverEquipStrongFn = [this](engine::Node& gt) {
        gt.SetActive(false);
        services::Services().hub().ShowTip("需要联网才参与活动");
    };
    Press("DownFunction/Role");
    Press("UpFunction/FunctionBar_Role/Button (7)");
    EXPECT_FALSE(Active("Role/Activity")) << "the hall is hidden";
    EXPECT_EQ(Dialog(), "需要联网才参与活动");
    EXPECT_TRUE(Role().active.empty());
}

TEST_F(HallTest, TheMenuShowsTheDaysEntriesAndAClaimBeforeAnySwitchRecordKeepsItsWeek) {
    gameNow = At(2024, 3, 13);  // a Wednesday
    OpenRole();
    Role().vip = 5;
    ASSERT_EQ(services::Services().cloud().kn(), nullptr) << "no switch record was read";
    OpenHall();
    // The 13th lies outside both month windows, so button 1 is hidden, while button 15 shows
    // because its entry is on for a Wednesday.
    for (int b : {12, 15, 16, 20, 21, 24})
        EXPECT_TRUE(Active(hall + "Main/NormalLevelItem" + std::to_string(b))) << b;
    for (int b : {1, 2, 3, 6, 8, 10, 11, 17, 18, 19, 25, 30})
        EXPECT_FALSE(Active(hall + "Main/NormalLevelItem" + std::to_string(b))) << b;
    EXPECT_EQ(Text(hall + "Main/NormalLevelItem24/Text"),
              "冠名福利<color=red><size=28>【每周重置】</size></color>");

    Press(hall + "Main/NormalLevelItem20");
    EXPECT_FALSE(Active(hall + "Main"));
    ASSERT_TRUE(Active(hall + "Node/Panle_20"));
    EXPECT_EQ(Text(hall + "Node/Panle_20/Node1/Text"), "VIP等级达到3");
    EXPECT_TRUE(Active(hall + "Node/Panle_20/Node2"));
    EXPECT_EQ(Text(hall + "Node/Panle_20/Node3/Text"), "VIP等级达到6")
        << "listed though out of reach";
    const int32_t purchases = Role().shtc;
    // This ladder hides the claimed button and moves nothing up, so Node2 still stands for tier 5
    // on the next press. Tier 3 pays 5 scrolls and tier 5 pays 8, which makes 13.
    Press(hall + "Node/Panle_20/Node1");
    const std::string week = activities::WeekSuffix(gameNow);
    EXPECT_TRUE(HasKey("VIP等级达到3" + week));
    EXPECT_EQ(Count("心法直升卷"), 5);
    EXPECT_TRUE(services::Services().bag().GetBagItem("心法直升卷")->lockItem);
    EXPECT_EQ(Role().shtc, purchases + 1);
    EXPECT_FALSE(Active(hall + "Node/Panle_20/Node1")) << "the claimed tier's button hides";
    Press(hall + "Node/Panle_20/Node2");
    EXPECT_TRUE(HasKey("VIP等级达到5" + week));
    EXPECT_EQ(Count("心法直升卷"), 13);

    // Back in the menu and into the ladder again: only the unclaimed tiers are listed.
    Press(hall + "Node/Back");
    Press(hall + "Main/NormalLevelItem20");
    // The list is built anew when the panel opens. Tiers 3 and 5 are claimed, so tier 6 takes the
    // first button, and a role of VIP 5 is refused there.
    EXPECT_EQ(Text(hall + "Node/Panle_20/Node1/Text"), "VIP等级达到6");
    Press(hall + "Node/Panle_20/Node1");
    EXPECT_NE(Dialog().find("VIP等级不足，无法领取\n当前VIP等级：5"), std::string::npos)
        << Dialog();

    // Next Monday 00:00 the week is new and both tiers can be claimed again.
    gameNow = At(2024, 3, 18, 0);
    Press(hall + "Node/Back");
    Press(hall + "Main/NormalLevelItem20");
    EXPECT_EQ(Text(hall + "Node/Panle_20/Node1/Text"), "VIP等级达到3");
}

TEST_F(HallTest, TheGodGearLadderRebuildsAfterEachClaim) {
    OpenRole();
    // The two pieces score 18 + 15 = 33, which reaches the tiers up to 32 but not the one at 40.
    Role().equipmentlist[0].nickName = "仙帝之戒";  // 18
    Role().equipmentlist[1].nickName = "仙王项链";  // 15
    OpenHall();
    Press(hall + "Main/NormalLevelItem21");
    EXPECT_EQ(Text(hall + "Node/Panle_21/Node1/Text"), "神装分数达到 8");
    EXPECT_EQ(Text(hall + "Node/Panle_21/Node10/Text"), "神装分数达到 56");
    Press(hall + "Node/Panle_21/Node1");
    EXPECT_EQ(Count("玄星石"), 100);
    // Unlike the VIP ladder, this one fills its ten buttons again after a claim. The tests can
    // therefore keep pressing Node1, and each press takes the next tier.
    EXPECT_EQ(Text(hall + "Node/Panle_21/Node1/Text"), "神装分数达到 12")
        << "the next tier moves in";
    EXPECT_EQ(Text(hall + "Node/Panle_21/Node10/Text"), "神装分数达到 64");
    Press(hall + "Node/Panle_21/Node1");
    Press(hall + "Node/Panle_21/Node1");
    Press(hall + "Node/Panle_21/Node1");
    Press(hall + "Node/Panle_21/Node1");
    EXPECT_EQ(Count("玄星石"), 100 + 100 + 150 + 150 + 200) << "8, 12, 16, 20, 24 of a score of 33";
    Press(hall + "Node/Panle_21/Node1");
    Press(hall + "Node/Panle_21/Node1");
    EXPECT_EQ(Count("玄星石"), 700 + 200 + 250) << "28 and 32";
    Press(hall + "Node/Panle_21/Node1");
    EXPECT_EQ(Dialog(), "神装分数不足\n当前进度为33/40");
}

TEST_F(HallTest, TheDailyWelfareShiftsUnclaimedTiersUpAndReturnsNextDay) {
    gameNow = At(2024, 3, 13);
    OpenRole([this](core::Player& p) {
        // The keys use gameNow, so the clock must be set before the role is opened. With two of
        // the five grades claimed, the other three fill buttons 1 to 3 in their order and button 4
        // stays hidden.
        p.active = {activities::DailyKey("白金会员", gameNow),
                    activities::DailyKey("王者会员", gameNow)};
        p.xo.gmc = 0;
    });
    OpenHall();
    Press(hall + "Main/NormalLevelItem24");
    EXPECT_EQ(Text(hall + "Node/Panle_24/Node1/Text"), "铂金会员<color=red>[未领取]</color>");
    EXPECT_EQ(Text(hall + "Node/Panle_24/Node2/Text"), "荣耀会员<color=red>[未领取]</color>");
    EXPECT_EQ(Text(hall + "Node/Panle_24/Node3/Text"), "冠名大佬<color=red>[未领取]</color>");
    EXPECT_FALSE(Active(hall + "Node/Panle_24/Node4"));
    // Button 1 now stands for the second grade, so the key written must be the one of 铂金会员 and not
    // of the grade that normally comes first.
    Press(hall + "Node/Panle_24/Node1");
    EXPECT_TRUE(HasKey(activities::DailyKey("铂金会员", gameNow)));
    EXPECT_EQ(Role().xo.gmc, 1);
    EXPECT_EQ(Role().xo.szsp, 20000);
    EXPECT_EQ(Role().xo.gmtime, "2024/03/13");
    EXPECT_FALSE(Active(hall + "Node/Panle_24/Node1"));
    gameNow = At(2024, 3, 14, 0);
    // The panel was opened the day before and is not reopened before this press. All five grades
    // are listed for the new day further down, so the press uses up none of the new day's claims.
    Press(hall + "Node/Panle_24/Node2");
    EXPECT_EQ(Role().xo.gmtime, "2024/03/13") << "only the first claim ever dates it";

    Press(hall + "Node/Back");
    Press(hall + "Main/NormalLevelItem24");
    EXPECT_EQ(Text(hall + "Node/Panle_24/Node1/Text"), "白金会员<color=red>[未领取]</color>");
    EXPECT_TRUE(Active(hall + "Node/Panle_24/Node5"));
}

TEST_F(HallTest, AClaimTheBagRefusesStaysOpenAndCountsNothing) {
    gameNow = At(2024, 3, 13);
    OpenRole();
    Role().vip = 5;
    // A bag with every place taken by stacks none of the rewards can join.
    std::vector<core::Item>& stacks = *services::Services().bag().itemList();
    stacks.clear();
    // Each filler has its own id and name, so none can merge with another or with a reward. With
    // the limit set to 500 as well, there is no free place left.
    for (int k = 0; k < 500; ++k) {
        core::Item filler;
        filler.id = "F" + std::to_string(k);
        filler.nickName = "纪念品" + std::to_string(k);
        filler.count = 1;
        stacks.push_back(filler);
    }
    Role().log.maxItemBagCount = 500;
    const int32_t purchases = Role().shtc;
    OpenHall();
    Press(hall + "Main/NormalLevelItem24");
    Press(hall + "Node/Panle_24/Node1");
    EXPECT_FALSE(HasKey(activities::DailyKey("白金会员", gameNow)))
        << "the day's bundle stays open";
    EXPECT_EQ(Role().xo.gmc, 0);
    EXPECT_EQ(Role().xo.szsp, 0);
    EXPECT_TRUE(Active(hall + "Node/Panle_24/Node1"));
    // The bundle needs two new places and the bag has none. The claim is refused as a whole: no
    // key, no counter and no item, and the button stays for another try.
    EXPECT_NE(BigLog().find("背包已满，领取还需要2个空间"), std::string::npos) << BigLog();
    EXPECT_EQ(BigLog().find("大礼包成功"), std::string::npos) << "nothing told as claimed";

    Press(hall + "Node/Back");
    Press(hall + "Main/NormalLevelItem20");
    Press(hall + "Node/Panle_20/Node1");
    EXPECT_FALSE(HasKey("VIP等级达到3" + activities::WeekSuffix(gameNow)));
    EXPECT_EQ(Role().shtc, purchases) << "no purchase counted for a refused tier";

    // With two places free the same bundle is granted and counted.
    stacks.erase(stacks.begin(), stacks.begin() + 2);
    Press(hall + "Node/Back");
    Press(hall + "Main/NormalLevelItem24");
    Press(hall + "Node/Panle_24/Node1");
    EXPECT_TRUE(HasKey(activities::DailyKey("白金会员", gameNow)));
    EXPECT_EQ(Role().xo.gmc, 1);
    EXPECT_EQ(Role().xo.szsp, 20000);
    EXPECT_EQ(Count("圣装碎片"), 20000);
}

TEST_F(HallTest, TheSwitchOffClosesTheHallAndNoClaimIsWrittenWithoutItsWeek) {
    // The hook returns the address of this record, so the record must live as long as the hook can
    // be called. It is set before the role opens, so the switch is already off while the game
    // starts.
    core::YCNotice off;
    off.openActive = false;
    game->cloud->knFn = [&off] { return &off; };
    OpenRole();
    Role().vip = 5;
    Press("DownFunction/Role");
    Press("UpFunction/FunctionBar_Role/Button (7)");
    EXPECT_EQ(Dialog(), "活动正在维护中，请关注Q群公告");
    EXPECT_FALSE(Active("Role/Activity")) << "the hall closes";
    // A panel reached anyway knows no week: its claim is refused and writes nothing.
    ui::kit::Show("Role/Activity", true);
    services::Services().Live<activities::Hall>()->OpenPanel(20);
    // The maintenance text is already on screen from the first refusal. Without closing it, the
    // check below would pass on the old dialog even if the claim said nothing.
    Dismiss();
    Press(hall + "Node/Panle_20/Node1");
    EXPECT_EQ(Dialog(), "活动正在维护中，请关注Q群公告");
    EXPECT_TRUE(Role().active.empty());
    EXPECT_EQ(Count("心法直升卷"), 0);
}

TEST_F(HallTest, TheMonthGiftPaysTodaysDayOfTheWindow) {
    gameNow = At(2024, 3, 3);
    OpenRole();
    Role().level = 500;
    OpenHall();
    ASSERT_TRUE(Active(hall + "Main/NormalLevelItem1"));
    Press(hall + "Main/NormalLevelItem1");
    // Button k stands for day k of the window. On the 3rd the days before are expired, the 3rd can
    // be claimed and the days after are still waiting.
    EXPECT_EQ(Text(hall + "Node/Panle_1/Node1/Text"), "3月1日<color=orange>(已过期)</color>");
    EXPECT_EQ(Text(hall + "Node/Panle_1/Node3/Text"), "3月3日<color=green>(可领取)</color>");
    EXPECT_EQ(Text(hall + "Node/Panle_1/Node7/Text"), "3月7日<color=purple>(未领取)</color>");
    Press(hall + "Node/Panle_1/Node4");
    EXPECT_EQ(Dialog(), "还没到时间呢");
    Press(hall + "Node/Panle_1/Node2");
    EXPECT_EQ(Dialog(), "已经过期了");
    Press(hall + "Node/Panle_1/Node3");
    // The key carries the day of the window as well as the week, here 月初大礼包3_105563, so each day
    // of the gift is recorded by itself. The three refused presses add no key, which the size
    // check at the end confirms.
    EXPECT_TRUE(HasKey("月初大礼包3" + activities::WeekSuffix(gameNow)));
    Press(hall + "Node/Panle_1/Node3");
    EXPECT_EQ(Dialog(), "已经领取过了");
    EXPECT_EQ(Role().active.size(), 1u);
}

TEST_F(HallTest, TheMemberLadderPanelClimbs) {
    gameNow = At(2024, 3, 5);
    // Both fields are cleared in the save because the climb reads them together: no grade and no
    // earlier date means the first step is open at once.
    OpenRole([](core::Player& p) {
        p.xo.vip = 0;
        p.artAttribute.clear();
    });
    OpenHall();
    Press(hall + "Main/NormalLevelItem16");
    Press(hall + "Node/Panle_16/Cureent");
    EXPECT_EQ(Dialog(), "当前会员等级为你当前还没有会员，通过拯救萌新可免费获取");
    Dismiss();
    Press(hall + "Node/Panle_16/Node13");
    EXPECT_EQ(Dialog(), "恭喜你成为白金会员");
    EXPECT_EQ(Role().artAttribute, "2024-3-5+");
    // StoredNow reads the save rather than the running role, so this proves the climb was written
    // out. It is asserted first because the next line uses the result.
    ASSERT_TRUE(StoredNow());
    EXPECT_EQ(StoredNow()->xo.vip, 1) << "saved locally";
}

}  // namespace
}  // namespace startuptest
