// The timed expeditions' rules: the stored times in their fixed form (and the old forms
// still read), the typed hours, the draws of a span, the loot table and the bonus.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/services/random.hpp"
#include "modes/expeditions.hpp"

namespace {

namespace ex = modes::expedition;
using namespace std::chrono;

// The calendar fields go straight into a local time with no zone conversion, so the expected
// values do not depend on the machine's time zone.
ex::Time At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return local_days{year{y} / mo / d} + hours{h} + minutes{mi} + seconds{s};
}

TEST(Expeditions, TimesAreStoredInOneFormAndTheOldFormsStillRead) {
    const ex::Time t = At(2024, 3, 5, 9, 7, 3);
    EXPECT_EQ(ex::WriteTime(t), "2024-03-05 09:07:03");
    EXPECT_EQ(ex::ReadTime(ex::WriteTime(t)), t);
    const struct {
        const char* text;
        ex::Time when;
    } old[] = {
        {"2024/3/5 9:07:03", At(2024, 3, 5, 9, 7, 3)},
        {"2024/03/05 21:07", At(2024, 3, 5, 21, 7, 0)},
        {"3/5/2024 9:07:03 PM", At(2024, 3, 5, 21, 7, 3)},
        {"3/5/2024 12:30:00 AM", At(2024, 3, 5, 0, 30, 0)},
        {"3/5/2024 12:30:00 PM", At(2024, 3, 5, 12, 30, 0)},
        {"2024-03-05 09:07", At(2024, 3, 5, 9, 7, 0)},
    };
    // In the twelve-hour form 12:30 AM is hour 0 and 12:30 PM stays hour 12; a text without
    // seconds reads as second 0.
    for (const auto& c : old) EXPECT_EQ(ex::ReadTime(c.text), c.when) << c.text;
    // A refusal is an empty optional. The date's order decides about the marker: month first needs
    // AM or PM, year first must not have it, and hour 13 does not fit a twelve-hour clock.
    for (const char* bad : {"", "yesterday", "2024/13/5 9:07:03", "3/5/2024 13:00:00 PM",
                            "2024/3/5 9:07:03 PM", "3/5/2024 9:07:03"})
        EXPECT_FALSE(ex::ReadTime(bad).has_value()) << bad;
}

TEST(Expeditions, TypedHoursMustBeANumberFromHalfAnHourToADay) {
    EXPECT_EQ(ex::ReadHours("0.5"), 0.5f);
    EXPECT_EQ(ex::ReadHours("24"), 24.f);
    // "2h" is refused because the whole text must be a number, not just its start.
    for (const char* bad : {"0.49", "24.1", "", "abc", "2h", "-1"})
        EXPECT_FALSE(ex::ReadHours(bad).has_value()) << bad;
}

TEST(Expeditions, OneDrawEveryFiveSecondsUpToADay) {
    EXPECT_EQ(ex::DrawsOf(1800), 360);
    EXPECT_EQ(ex::DrawsOf(86400), 17280);
    // Three days would be 51840 draws; the count stops at the 17280 of one day.
    EXPECT_EQ(ex::DrawsOf(3 * 86400), 17280);
    EXPECT_EQ(ex::DrawsOf(600), 120);
    // 604.9 / 5 is 120.98: a draw not yet complete is dropped, not rounded up.
    EXPECT_EQ(ex::DrawsOf(604.9), 120);
    EXPECT_EQ(ex::DrawsOf(0), 0);
}

TEST(Expeditions, TheLootTableReadsItsRanges) {
    // The pairs sit on both sides of range ends: 1201249 is still 七级原石, while 1201250 already
    // falls back to 碎石头, the result for numbers in no other range.
    const struct {
        int32_t r;
        const char* item;
    } cases[] = {
        {0, "碎石头"},         {25000, "碎石头"},     {25001, "六级原石"},   {27499, "六级原石"},
        {1200001, "七级原石"}, {1201249, "七级原石"}, {1201250, "碎石头"},   {2500001, "五级原石"},
        {3603749, "五级原石"}, {3840001, "龙血石"},   {4805999, "强化石"},   {6000001, "重铸石"},
        {6518999, "绿松石"},   {7400001, "空冥石"},   {8880001, "极冰石胆"}, {8882999, "极冰石胆"},
        {9513999, "小魔石"},   {9984598, "龙鳞"},     {9984599, "碎石头"},   {10799999, "碎石头"}};
    for (const auto& c : cases) EXPECT_EQ(ex::LootOf(c.r), c.item) << c.r;
}

TEST(Expeditions, TheTallyGroupsDrawsInOrderOfFirstAppearance) {
    engine::ScriptedRandom dice;
    dice.Ints({8880001, 0, 8882000});
    // 600 seconds make 120 draws; three are scripted above, so k from 3 to 119 supplies the other
    // 117.
    for (int k = 3; k < 120; ++k) dice.Int(6500001);
    const auto loot = ex::Tally(600, dice);
    ASSERT_EQ(loot.size(), 3u);
    EXPECT_EQ(loot[0].name, "极冰石胆");
    EXPECT_EQ(loot[0].count, 2);
    EXPECT_EQ(loot[1].name, "碎石头");
    EXPECT_EQ(loot[1].count, 1);
    EXPECT_EQ(loot[2].name, "绿松石");
    EXPECT_EQ(loot[2].count, 117);
}

TEST(Expeditions, LongExpeditionsShortOfGallstonesGetABonus) {
    // In these cases the bonus tops the gallstones up to 6 at 20 hours, 4 at 12 and 2 at 6, but
    // pays nothing once half of that is held: 72000 with 2 gives 4, with 3 gives 0.
    const struct {
        double seconds;
        int32_t gallstones, bonus;
    } cases[] = {{72000, 0, 6}, {72000, 2, 4}, {72000, 3, 0}, {43200, 1, 3}, {43200, 2, 0},
                 {21600, 0, 2}, {21600, 1, 0}, {21000, 0, 0}, {200000, 0, 6}};
    for (const auto& c : cases)
        EXPECT_EQ(ex::Bonus(c.seconds, c.gallstones), c.bonus) << c.seconds << " " << c.gallstones;
}

TEST(Expeditions, TheRunningLabelShowsTheSpanLeft) {
    EXPECT_EQ(ex::SpanText(-seconds(5400)), "-01:30:00");
    EXPECT_EQ(ex::SpanText(seconds(59)), "00:00:59");
    // 90061 seconds are 86400 + 3600 + 60 + 1; the day part and its dot appear only when a whole
    // day is left.
    EXPECT_EQ(ex::SpanText(-seconds(90061)), "-1.01:01:01");
}

}  // namespace
