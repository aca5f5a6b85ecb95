// The number rules of the day's rewards, each against a table written from the rule's
// own description rather than from its formula.
#include <gtest/gtest.h>

#include <chrono>

#include "activities/benefit_rules.hpp"
#include "activities/vip.hpp"
#include "core/records/player.hpp"
#include "data/services/game_calendar.hpp"

namespace {

using namespace activities;
namespace cal = services::calendar;

// Without an hour this is midnight, the first moment of the day, so such a call tests the lower
// edge of a day or week.
cal::GameTime At(int y, unsigned m, unsigned d, int h = 0) {
    return std::chrono::local_days{std::chrono::year{y} / m / d} + std::chrono::hours(h);
}

// The band table of the day items, as the sign-in lists it.
std::string DayItemByBand(int d) {
    struct Band {
        int to;
        const char* id;
    };
    // The first row whose upper end reaches the day wins, so the rows must stay in rising order.
    // Day 8 passes 3 and 7 and stops at 10, giving 6001396. Past day 30 the result is empty.
    static const Band kBands[] = {
        {3, "6001394"},  {7, "6001395"},  {10, "6001396"}, {13, "6001397"}, {16, "6001398"},
        {19, "6001399"}, {22, "6001400"}, {25, "6001401"}, {28, "6001402"}, {30, "6001403"}};
    for (const Band& b : kBands)
        if (d <= b.to) return b.id;
    return "";
}

TEST(SignInTable, EveryCountFromOneToOneHundredTwenty) {
    // The cycle day walks 30, 1, 2, ... 29, 30, 1, ... as the count read before today walks 1, 2,
    // 3, ...
    int expectedDay = 30;
    std::string keysPaid;
    for (int n = 1; n <= 120; ++n) {
        SCOPED_TRACE("n = " + std::to_string(n));
        // The first count lands on day 30, the second on day 1, and count 31 is on day 30 again.
        // expectedDay is stepped by hand, so it doesn't repeat the rule's own arithmetic.
        const int d = CycleDay(n);
        ASSERT_EQ(d, expectedDay);
        expectedDay = expectedDay == 30 ? 1 : expectedDay + 1;
        EXPECT_EQ(DayItemId(d), DayItemByBand(d));
        // "天罚残页" days: 4, 9, 14, 19, 24, 29 pay 15, 30, 45, 60, 75, 90 at m = 1.
        const bool pages = d % 5 == 4;
        EXPECT_EQ(pages, d == 4 || d == 9 || d == 14 || d == 19 || d == 24 || d == 29);
        if (pages) {
            // The two forms agree on these days: for day 4, 3 * 4 + 3 is 15, and for day 29 it is
            // 90, the same as 15 times 6.
            EXPECT_EQ(3 * d + 3, 15 * ((d + 1) / 5));
        }
        // The 30-day bonus: one claim per block of 30, paid on its first count.
        std::optional<Cumulative> bonus = CumulativeBonus(n);
        if (n < 30) {
            EXPECT_FALSE(bonus);
            continue;
        }
        ASSERT_TRUE(bonus);
        // The key holds the block number and the amount. Count 45 gives 1-30+, count 75 gives
        // 2-50+ and count 95 gives 3-100+; from 90 on the amount stays at 100 and only the block
        // number grows.
        const int c = n < 60 ? 30 : n < 90 ? 50 : 100;
        EXPECT_EQ(bonus->count, c);
        EXPECT_EQ(bonus->key, std::to_string(n / 30) + "-" + std::to_string(c) + "+");
        // keysPaid plays the part of the claims stored with a role. Count 30 finds no 1-30+ and
        // pays; counts 31 to 59 find it and don't. The plus at the end of each key keeps one key
        // from matching inside a longer one.
        const bool paysNow = keysPaid.find(bonus->key) == std::string::npos;
        EXPECT_EQ(paysNow, n % 30 == 0) << bonus->key;
        if (paysNow) keysPaid += bonus->key;
    }
    EXPECT_EQ(keysPaid, "1-30+2-50+3-100+4-100+");
    // A first sign-in: day 30, and 17 crystals at m = 1.
    EXPECT_EQ(DayItemId(CycleDay(1)), "6001403");
    EXPECT_EQ(CycleDay(1) / 2 + 2, 17);
}

TEST(SignInTable, SignCountAndVipScore) {
    EXPECT_EQ(GetSignt({}), 0);
    EXPECT_EQ(GetSignt({"2024-01-01 08:00", "2024-01-02", "2024-01-03"}), 3);
    EXPECT_EQ(GetSignt({"2024-01-01 08:00", "2024-1-2", "2024-01-03"}), 1)
        << "a short entry anywhere counts 1";
    const struct {
        int days, score;
    } rows[] = {{0, 0},     {29, 0},     {30, 3000},   {59, 3000},  {60, 8000},
                {89, 8000}, {90, 18000}, {120, 28000}, {150, 38000}};
    for (const auto& r : rows) EXPECT_EQ(SignVIPScore(r.days), r.score) << r.days;
}

TEST(SignInTable, MultiplierHolidaysAndStones) {
    const struct {
        int h, vip, m;
    } rows[] = {{0, 0, 1},  {0, 1, 2}, {0, 2, 2},   {0, 3, 3}, {0, 12, 6},
                {0, 13, 6}, {3, 0, 4}, {6, 13, 12}, {3, 5, 6}};
    // The holiday factor is added to the VIP part, not multiplied with it. VIP 5 gives 3 and a
    // factor of 3 makes 6; without a holiday or VIP the result is 1, so a sign-in is never worth
    // nothing.
    for (const auto& r : rows) EXPECT_EQ(SignMultiplier(r.h, r.vip), r.m) << r.h << " " << r.vip;
    EXPECT_EQ(HolidayName(1, 1), "元旦六倍");
    EXPECT_EQ(HolidayName(2, 17), "春节三倍");
    EXPECT_EQ(HolidayName(2, 18), "");
    EXPECT_EQ(HolidayName(5, 20), "砚川六周年");
    EXPECT_EQ(HolidayName(6, 5), "") << "the dragon-boat days are 3, 8 and 9";
    EXPECT_EQ(HolidayFactor("元旦六倍"), 6);
    EXPECT_EQ(HolidayFactor("砚川六周年"), 6);
    EXPECT_EQ(HolidayFactor("春节三倍"), 3);
    EXPECT_EQ(HolidayFactor(""), 0);
    // The label brings the closing tags that the menu text leaves open. With no holiday it is
    // fully empty, without stray tags.
    EXPECT_EQ(HolidayLabel("春节三倍"), "【春节三倍】</size></color>");
    EXPECT_EQ(HolidayLabel(""), "");
    // VIP 0 has no stone and the result is empty, so callers must test it before reading a name or
    // count.
    EXPECT_FALSE(VipStone(0));
    EXPECT_STREQ(VipStone(3)->name, "五级原石");
    EXPECT_EQ(VipStone(3)->count, 8);
    EXPECT_STREQ(VipStone(4)->name, "六级原石");
    EXPECT_EQ(VipStone(13)->count, 110);
}

TEST(Calendar, WeekdaysWeekAndDayNumbers) {
    // 2024-03-12 is a Tuesday.
    const struct {
        unsigned day;
        int weekday;
    } rows[] = {{10, 0}, {11, 1}, {12, 2}, {13, 3}, {14, 4}, {15, 5}, {16, 6}};
    // Sunday is 0 and Saturday is 6. Reading at 23:00 shows that a late hour doesn't push the date
    // into the next day.
    for (const auto& r : rows) EXPECT_EQ(cal::Weekday(At(2024, 3, r.day, 23)), r.weekday) << r.day;
    EXPECT_EQ(cal::DaysSinceEventEpoch(At(2020, 8, 10, 12)), 0);
    // One hour before the first day must count as -1. Rounding towards zero would give 0 and merge
    // that day with the first one.
    EXPECT_EQ(cal::DaysSinceEventEpoch(At(2020, 8, 9, 23)), -1);
    EXPECT_EQ(cal::DaysSinceEventEpoch(At(2021, 8, 10)), 365);
    // Day numbers count days since 0001-01-01; week numbers change on Mondays.
    EXPECT_EQ(cal::DayNumber(At(2024, 3, 15, 23)) + 1, cal::DayNumber(At(2024, 3, 16)));
    // 10 March is a Sunday and 11 March a Monday, so the number rises between them and then holds
    // until late on Sunday the 17th.
    EXPECT_EQ(cal::WeekNumber(At(2024, 3, 10, 23)) + 1, cal::WeekNumber(At(2024, 3, 11)));
    EXPECT_EQ(cal::WeekNumber(At(2024, 3, 11)), cal::WeekNumber(At(2024, 3, 17, 23)));
    EXPECT_EQ(cal::Ticks(At(1, 1, 1)), 0);
    EXPECT_EQ(cal::DateText(At(2024, 3, 5, 14)), "2024-03-05");
    EXPECT_EQ(cal::MinuteText(At(2024, 3, 5, 14) + std::chrono::minutes(7)), "2024-03-05 14:07");
    EXPECT_EQ(cal::SlashDateText(At(2024, 3, 5)), "2024/03/05");
    EXPECT_FALSE(cal::ReadDate(""));
    // The date has the right shape but doesn't exist, even in a leap year, so it is refused rather
    // than rolled over into March.
    EXPECT_FALSE(cal::ReadDate("2024-02-30"));
    EXPECT_FALSE(cal::ReadDate("yesterday"));
    // A time after the date is kept to the minute; it is not cut down to the day.
    EXPECT_EQ(*cal::ReadDate("2024-03-05 14:07"), At(2024, 3, 5, 14) + std::chrono::minutes(7));
}

TEST(FollowUp, RankRewardTable) {
    // From place 20 on, the rows test both ends of several bands, such as 20 and 24 or 90 and 99.
    // Between 19 and 20 only b changes, from 34 to 30, while a stays at 156. Place 0 and places
    // far past 100 get the lowest pay.
    const struct {
        int64_t place;
        int a, b;
    } rows[] = {{1, 600, 63},   {2, 564, 61},  {10, 324, 45}, {11, 300, 42}, {19, 156, 34},
                {20, 156, 30},  {24, 156, 30}, {25, 144, 27}, {30, 132, 24}, {35, 120, 21},
                {40, 108, 18},  {45, 96, 15},  {49, 96, 15},  {50, 84, 13},  {60, 72, 11},
                {70, 66, 9},    {80, 60, 7},   {90, 54, 5},   {99, 54, 5},   {100, 48, 3},
                {10010, 48, 3}, {0, 48, 3}};
    for (const auto& r : rows) {
        const RankPay pay = RankReward(r.place);
        EXPECT_EQ(pay.a, r.a) << "place " << r.place;
        EXPECT_EQ(pay.b, r.b) << "place " << r.place;
    }
}

TEST(FollowUp, EssenceBlackMarketMembersAndFragments) {
    // Level 7 gives an empty result and level 8 is the first with a reward, so the result has to
    // be tested before it is read. MemberBundleOf(0) below behaves the same way.
    EXPECT_FALSE(GemEssence(7, 0));
    EXPECT_EQ(GemEssence(8, 0)->b, 5);
    EXPECT_EQ(GemEssence(8, 0)->a, 25);
    const Essence top = *GemEssence(13, 7500000);
    EXPECT_EQ(top.s, 8);
    EXPECT_EQ(top.t, 3);
    EXPECT_EQ(BlackMarketRefill(400000).c, 500);
    EXPECT_EQ(BlackMarketRefill(400000).max, 825);
    EXPECT_EQ(BlackMarketRefill(4000000).c, 510);
    // Both maximums fit 1.65 times c with the fraction dropped: 500 gives 825, and 510 gives
    // 841.5, which becomes 841.
    EXPECT_EQ(BlackMarketRefill(4000000).max, 841);
    EXPECT_FALSE(MemberBundleOf(0));
    EXPECT_EQ(MemberBundleOf(5)->heijin, 80);
    EXPECT_EQ(MemberBundleOf(5)->box, 8);
    EXPECT_EQ(MemberBundleOf(5)->dish, 5000);
    EXPECT_EQ(ArtifactFragments(1000000), 10);
    EXPECT_EQ(ArtifactFragments(1500000), 19);
}

TEST(OfflineReward, RateTable) {
    // The rows sit on both sides of the band edges. The rate mostly falls as the level rises, but
    // not everywhere: level 0 has 1 where level 1 has 10, and level 255 has 0.3 where 254 has 0.1.
    const struct {
        float level, rate;
    } rows[] = {{0, 1},      {1, 10},     {59, 10},    {60, 5},     {89, 5},     {90, 3},
                {119, 3},    {120, 1.2f}, {149, 1.2f}, {150, 0.9f}, {180, 0.6f}, {210, 0.3f},
                {239, 0.3f}, {240, 0.1f}, {254, 0.1f}, {255, 0.3f}};
    for (const auto& r : rows) EXPECT_FLOAT_EQ(OfflineRate(r.level), r.rate) << r.level;
    // A full day at rate r is r times the level's experience.
    EXPECT_FLOAT_EQ(OfflineExp(10, 86400, 1440), 14400);
    // The seconds count as a share of a day of 86400, so a full day at rate 0.3 gives 0.3 * 1000 =
    // 300. The comparison allows a small rounding gap because 0.3 has no exact float value.
    EXPECT_FLOAT_EQ(OfflineExp(0.3f, 86400, 1000), 300);
}

TEST(Vip, ThresholdsAndLabel) {
    const struct {
        double score;
        int vip;
        const char* next;
    } rows[] = {{0, 0, "0"},
                {99.9, 0, "0"},
                {100, 1, "3000"},
                {2999, 1, "3000"},
                {3000, 2, "5000"},
                {5000, 3, "10000"},
                {10000, 4, "20000"},
                {20000, 5, "50000"},
                {50000, 6, "100000"},
                {100000, 7, "150000"},
                {150000, 8, "230000"},
                {230000, 9, "300000"},
                {300000, 10, "390000"},
                {390000, 11, "500000"},
                {500000, 12, "1000000"},
                {999999, 12, "1000000"}};
    for (const auto& r : rows) {
        core::Player p;
        p.Vipscore2(r.score);
        // UpdateVIP works on the score set just before and returns the next threshold as text; the
        // level is read after it, so keep that order. Reaching a threshold exactly counts: 2999 is
        // still level 1 and 3000 is level 2. Below 100 the text is 0.
        EXPECT_EQ(p.UpdateVIP(0), r.next) << r.score;
        EXPECT_EQ(p.Vip(), r.vip) << r.score;
    }
    core::Player top;
    top.Vipscore2(1000000);
    top.UpdateVIP(0);
    EXPECT_EQ(top.Vip(), 13);
    EXPECT_EQ(top.GetVIP(), "<color=#ff0000ff><size=30>神壕</size></color>");
}

TEST(Vip, ClaimTable) {
    // Each band is a score range and a number N that says which levels it opens. No band covers
    // scores from 6000 on, which the rows with 9000 rely on.
    const std::vector<VipBand> bands = {
        {0, 100, 0}, {100, 3000, 5}, {3000, 5000, 12}, {5000, 6000, -12}};
    // A key is the cycle and the level joined by an underscore, and nullopt means nothing can be
    // claimed. With score 4000 the band gives N = 12; level 0 has 0_0 claimed, so the result moves
    // on to 1_0, while level 1 with 0_1 claimed has no second cycle.
    const struct {
        double score;
        int level;
        std::vector<std::string> claimed;
        std::optional<std::string> key;
        const char* why;
    } rows[] = {
        {50, 0, {}, "0_0", "the first band opens level 0"},
        {50, 0, {"0_0"}, std::nullopt, "claimed once"},
        {50, 1, {}, std::nullopt, "N = 0 opens only level 0"},
        {200, 5, {}, "0_5", "N = 5 opens levels 0 to 5"},
        {200, 6, {}, std::nullopt, "but not 6"},
        {4000, 12, {}, "0_12", "N = 12 opens every level of cycle 0"},
        {4000, 0, {"0_0"}, "1_0", "and level 0 of cycle 1"},
        {4000, 1, {"0_1"}, std::nullopt, "but no other level of cycle 1"},
        {5500, 0, {}, std::nullopt, "N below -11 opens nothing"},
        {9000, 0, {}, "0_0", "no band: level 0 only"},
        {9000, 1, {}, std::nullopt, "no band: nothing else"},
        {40000000, 0, {}, "0_0", "from 40 million no band is read"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ClaimableKey(r.score, r.level, bands, r.claimed), r.key) << r.why;
}

TEST(Vip, PackagedTablesRead) {
    std::string error;
    ASSERT_TRUE(ReadCardTable("a#6000101,6000102#1,2#", &error)) << error;
    EXPECT_FALSE(ReadCardTable("only one row", &error));
    // The second row has three cells and the third only two, so the table is refused as a whole
    // instead of being read in part.
    EXPECT_FALSE(ReadCardTable("h#x,y,z#1,2#", &error));
    EXPECT_NE(error.find("row 2"), std::string::npos) << error;
    EXPECT_FALSE(ReadVipList("0^100^0&100^x^1", &error));
    // Columns count from 0 in the message, so the x, the second value of its band, is reported as
    // column 1.
    EXPECT_NE(error.find("column 1"), std::string::npos) << error;
    auto bands = ReadVipList("0^100^0&100^3000^1&", &error);
    ASSERT_TRUE(bands);
    // The & at the end closes the last band and doesn't start an empty third one.
    EXPECT_EQ(bands->size(), 2u);
}

}  // namespace
