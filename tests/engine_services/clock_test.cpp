/*
 * Checks the conversion between local date text and Unix milliseconds, and the two clocks built
 * around it. The parser takes a zone offset in seconds and either returns a time or fills an error
 * text; the formatter is its inverse down to whole seconds. ManualClock is then driven through
 * both, while SystemClock is merely held to loose bounds.
 */
#include "engine/services/clock.hpp"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(LocalDateTime, ParsesWithTheZoneOffset) {
    struct Case {
        const char* text;
        // Seconds east of UTC, subtracted from the local time: 12:00:00 at 28800 is 04:00:00 UTC,
        // and 00:00:00 at -18000 is 05:00:00 UTC.
        int offset;
        std::int64_t seconds;
    };
    const Case cases[] = {
        {"1970-01-01 00:00:00", 0, 0},
        {"1970-01-01 08:00:00", 8 * 3600, 0},  // the game's UTC+8 epoch
        {"2024-03-05 12:00:00", 8 * 3600, 1709611200},
        {"2000-02-29 23:59:59", 0, 951868799},  // leap day of a century leap year
        {"1969-12-31 23:00:00", 0, -3600},
        {"1970-01-01 00:00:00", -5 * 3600, 5 * 3600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        std::optional<std::int64_t> ms = ParseLocalDateTime(c.text, c.offset, &error);
        ASSERT_TRUE(ms.has_value()) << error;
        EXPECT_EQ(*ms, c.seconds * 1000);
        // Formatting with the same offset has to give back the exact input text.
        EXPECT_EQ(FormatLocalDateTime(*ms, c.offset), c.text);
    }
}

TEST(LocalDateTime, RefusesTextsThatAreNotADate) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // The first four break the fixed layout, the rest fit it but hold a value out of range. 1900
    // is divisible by 100 but not by 400, so it has no 29 February, unlike 2000 above.
    const Case cases[] = {
        {"2024-3-5 12:00:00", "expected the form yyyy-MM-dd HH:mm:ss"},
        {"2024-03-05T12:00:00", "expected the form yyyy-MM-dd HH:mm:ss"},
        {"2024-03-05 12:00", "expected the form yyyy-MM-dd HH:mm:ss"},
        {"2024-03-05 1a:00:00", "expected the form yyyy-MM-dd HH:mm:ss"},
        {"2023-02-29 00:00:00", "day out of range for the month"},
        {"1900-02-29 00:00:00", "day out of range for the month"},
        {"2024-04-31 00:00:00", "day out of range for the month"},
        {"2024-13-01 00:00:00", "month out of range"},
        {"2024-00-01 00:00:00", "month out of range"},
        {"2024-01-01 24:00:00", "hour out of range"},
        {"2024-01-01 00:60:00", "minute out of range"},
        {"2024-01-01 00:00:60", "second out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(ParseLocalDateTime(c.text, 0, &error).has_value());
        EXPECT_EQ(error, std::string("date \"") + c.text + "\": " + c.reason);
    }
}

TEST(ManualClock, StartsFromLocalTextAndMovesOnlyWhenTold) {
    std::string error;
    std::optional<ManualClock> clock =
        ManualClock::FromLocalText("2024-03-05 23:59:59", 28800, &error);
    ASSERT_TRUE(clock.has_value()) << error;
    EXPECT_EQ(clock->UtcOffsetSeconds(), 28800);
    const std::int64_t start = clock->NowUnixMillis();
    EXPECT_EQ(clock->NowUnixMillis(), start);
    clock->Advance(1500);
    EXPECT_EQ(clock->NowUnixMillis(), start + 1500);
    // 1500 ms after 23:59:59 is half a second past midnight; the text drops the fraction and the
    // date rolls over.
    EXPECT_EQ(FormatLocalDateTime(clock->NowUnixMillis(), 28800), "2024-03-06 00:00:00");
    clock->Set(0);
    EXPECT_EQ(clock->NowUnixMillis(), 0);
    // The offset given at construction still applies: 08:00:10 at 28800 is ten seconds after the
    // epoch.
    EXPECT_TRUE(clock->SetLocalText("1970-01-01 08:00:10"));
    EXPECT_EQ(clock->NowUnixMillis(), 10000);
    // A refused text must leave the clock where it was.
    EXPECT_FALSE(clock->SetLocalText("yesterday", &error));
    EXPECT_EQ(clock->NowUnixMillis(), 10000);

    EXPECT_FALSE(ManualClock::FromLocalText("2024-02-30 00:00:00", 0).has_value());
}

TEST(LocalDateTime, FormatsTimesBefore1970WithinTheSecond) {
    // -1 ms is 23:59:59.999 on the last day of 1969, not 00:00:00.
    EXPECT_EQ(FormatLocalDateTime(-1, 0), "1969-12-31 23:59:59");
}

TEST(SystemClock, ReadsThePresent) {
    SystemClock clock;
    // After 2020-01-01 and offsets within a day: a sanity bound, not a time test.
    EXPECT_GT(clock.NowUnixMillis(), 1577836800000LL);
    // The absolute value covers zones on both sides of UTC.
    EXPECT_LE(std::abs(clock.UtcOffsetSeconds()), 14 * 3600);
}

}  // namespace
}  // namespace engine
