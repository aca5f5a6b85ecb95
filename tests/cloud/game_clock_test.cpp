// The game clock's guard and its texts.
#include "cloud/login/game_clock.hpp"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono;

// The value carries no time zone, so every expected time here is written as the game's wall clock
// shows it. Arguments left out mean midnight.
cloud::GameTime At(int y, unsigned mo, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return local_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} + seconds{s};
}

// 2026-01-01 00:00:00 UTC: 08:00 on the game's UTC+8 wall clock.
constexpr int32_t kStamp = 1767225600;

TEST(GameClock, StartsAtTheCalendarsFirstDayAndReadsStampsAsUtcPlus8) {
    cloud::GameClock c;
    EXPECT_EQ(c.nowtime, At(1, 1, 1));
    c.GetTime(kStamp, false);
    EXPECT_EQ(c.nowtime, At(2026, 1, 1, 8));
    EXPECT_EQ(c.ttttttime, kStamp);
}

// The 5-second guard: a burst of replies moves the clock once.
TEST(GameClock, RepeatGuardTakesAStampOnlyFiveSecondsAfterTheLastValue) {
    // `moves` says whether both `nowtime` and `ttttttime` take `next` or both keep the first
    // stamp.
    struct Row {
        const char* name;
        int32_t next;
        bool moves;
    };
    // The bound is inclusive: a difference of 4 is refused and 5 is taken. The difference is
    // signed, so a stamp 60 s earlier is refused although it is more than 5 s away.
    const Row rows[] = {
        {"3 s later", kStamp + 3, false}, {"4 s later", kStamp + 4, false},
        {"5 s later", kStamp + 5, true},  {"an hour later", kStamp + 3600, true},
        {"earlier", kStamp - 60, false},  {"the same", kStamp, false},
    };
    for (const Row& r : rows) {
        // A new clock for each row, or a stamp taken in one row would become the value the next
        // row is measured from.
        cloud::GameClock c;
        c.GetTime(kStamp, false);
        // The action is None for taken and refused stamps alike, so only the two fields below show
        // which happened.
        EXPECT_EQ(c.GetTime(r.next, false), cloud::GameClock::Action::None) << r.name;
        EXPECT_EQ(c.nowtime,
                  r.moves ? cloud::FromServerSeconds(r.next) : cloud::FromServerSeconds(kStamp))
            << r.name;
        EXPECT_EQ(c.ttttttime, r.moves ? r.next : kStamp) << r.name;
    }
}

TEST(GameClock, RefusedStampAsksForASaveOnlyWhenTold) {
    cloud::GameClock c;
    c.GetTime(kStamp, false);
    EXPECT_EQ(c.GetTime(kStamp + 1, true), cloud::GameClock::Action::Save);
    EXPECT_EQ(c.GetTime(kStamp + 1, false), cloud::GameClock::Action::None);
}

TEST(GameClock, ZeroCountsAndEveryTenthFetches) {
    cloud::GameClock c;
    int fetches = 0;
    // Twenty calls rather than ten, to show that the counting goes on after a fetch: the 11th to
    // 19th zeros return no Fetch and the 20th does.
    for (int i = 1; i <= 20; ++i) {
        const bool fetched = c.GetTime(0, false) == cloud::GameClock::Action::Fetch;
        fetches += fetched;
        EXPECT_EQ(fetched, i == 10 || i == 20) << "call " << i;
    }
    EXPECT_EQ(fetches, 2);
    // The server time 0 is a count, never a time stamp.
    EXPECT_EQ(c.nowtime, At(1, 1, 1));
}

TEST(GameClock, TwoFetchesAtOnceAndOneOnlyOpensTheGuard) {
    cloud::GameClock c;
    c.GetTime(kStamp, false);
    EXPECT_EQ(c.GetTime(2, false), cloud::GameClock::Action::Fetch);
    EXPECT_EQ(c.nowtime, cloud::FromServerSeconds(kStamp));

    cloud::GameClock d;
    d.GetTime(kStamp, false);
    EXPECT_EQ(d.GetTime(1, false), cloud::GameClock::Action::None);
    EXPECT_EQ(d.nowtime, cloud::FromServerSeconds(kStamp));
    // The small code replaced the guard's last value: a stamp 1 s later passes.
    d.GetTime(kStamp + 1, false);
    // Measured from kStamp the difference would be 1 and the stamp refused; measured from the code
    // 1 it is kStamp, far above 5.
    EXPECT_EQ(d.nowtime, cloud::FromServerSeconds(kStamp + 1));
}

TEST(GameClock, OtherSmallValuesSetTheClockLikeAStamp) {
    cloud::GameClock c;
    c.GetTime(50, false);
    // 50 s after the epoch is 00:00:50 UTC, which is 08:00:50 at UTC+8.
    EXPECT_EQ(c.nowtime, At(1970, 1, 1, 8, 0, 50));
    EXPECT_EQ(c.ttttttime, 50);
    // A reply without a time carries 0 (PCode) or 1 (GTime): neither moves the clock.
    cloud::GameClock d;
    d.GetTime(1, false);
    EXPECT_EQ(d.nowtime, At(1, 1, 1));
}

TEST(GameClock, ExtremeValuesNeitherOverflowTheGuardNorTheClock) {
    cloud::GameClock c;
    c.GetTime(INT32_MIN, false);  // sets the guard to the lowest value
    // From INT32_MIN to INT32_MAX is 4294967295 s. In 32 bits that wraps to -1, which would look
    // like an earlier stamp and be refused.
    c.GetTime(INT32_MAX, false);
    EXPECT_EQ(c.nowtime, cloud::FromServerSeconds(INT32_MAX));
    // INT32_MAX is 03:14:07 UTC on that day, eight hours behind the text.
    EXPECT_EQ(cloud::FormatDashParts(c.nowtime), "2038-1-19-11-14-7");
}

TEST(GameClock, ParseTimeSetsTheClockWithoutTouchingTheGuard) {
    cloud::GameClock c;
    c.GetTime(kStamp, false);
    // A day back, which GetTime would refuse as earlier; ParseTime takes it.
    c.ParseTime(kStamp - 86400);
    EXPECT_EQ(c.nowtime, At(2025, 12, 31, 8));
    EXPECT_EQ(c.ttt, kStamp);
    EXPECT_EQ(c.ttttttime, kStamp);
}

TEST(GameClockTexts, PatternsPadOnlyWhereTheyShouldAndReadBack) {
    // Month, day, minute and second have one digit, so a missing or unwanted zero shows in each
    // text; the hour 14 tells nothing about padding hours.
    const cloud::GameTime t = At(2024, 3, 5, 14, 3, 9);
    EXPECT_EQ(cloud::FormatTimer(t), "2024/3/5");
    EXPECT_EQ(cloud::FormatSlashDateTime(t), "2024/03/05/14:03:09");
    EXPECT_EQ(cloud::FormatSlashDate(t), "2024/03/05");
    EXPECT_EQ(cloud::FormatDashParts(t), "2024-3-5-14-3-9");
    EXPECT_EQ(cloud::FormatDefaultDateTime(t), "2024/3/5 14:03:09");
    EXPECT_EQ(cloud::FormatMinuteText(t), "2024-03-05 14:03");
    EXPECT_EQ(cloud::ParseDashParts("2024-3-5-14-3-9"), t);
    EXPECT_EQ(cloud::ParseDashParts(cloud::FormatDashParts(At(1, 1, 1))), At(1, 1, 1));
    // Seconds are optional in this form and count as 0 when absent.
    EXPECT_EQ(cloud::ParseMinuteText("2024-03-05 14:03"), At(2024, 3, 5, 14, 3));
    EXPECT_EQ(cloud::ParseMinuteText("2024-03-05 14:03:09"), t);
}

TEST(GameClockTexts, BadDashTextsAreRefusedWithTheReason) {
    struct Row {
        const char* text;
        const char* reason;
    };
    // Parts are numbered from 1. An empty text fails on its first part, not on the count, and
    // numbers that parse must still form a real date and an hour below 24.
    const Row rows[] = {
        {"2024-3-5-14-3", "expected six numbers"},
        {"2024-3-5-14-3-9-1", "expected six numbers"},
        {"2024-x-5-14-3-9", "part 2 is not a whole number"},
        {"2024-2-30-0-0-0", "not a real date"},
        {"2024-3-5-24-0-0", "not a real date"},
        {"", "part 1 is not a whole number"},
    };
    for (const Row& r : rows) {
        std::string error;
        EXPECT_FALSE(cloud::ParseDashParts(r.text, &error)) << r.text;
        EXPECT_NE(error.find(r.reason), std::string::npos) << r.text << ": " << error;
    }
    // Unlike the dash form, this one insists on padded months and days, and refuses trailing
    // characters that are not seconds.
    EXPECT_FALSE(cloud::ParseMinuteText("2024-3-5 14:03"));
    EXPECT_FALSE(cloud::ParseMinuteText("1970-01-01 08:00x"));
}

}  // namespace
