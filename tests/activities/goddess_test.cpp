// The seven-day streak rule: the last seven sign-ins, day after day, with no claimed
// day among them but the last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "activities/goddess.hpp"

namespace {

// Puts the creation stamp in front of the dates, so seven dates make a list of eight entries. That
// matters because a list of seven or fewer is never walked. The argument is taken by value, so the
// shared week stays as it is for the next case.
std::vector<std::string> Days(std::vector<std::string> days) {
    days.insert(days.begin(), "2024-03-01 08:00");  // the creation stamp
    return days;
}

TEST(GoddessStreak, TheLastSevenSignInsDayAfterDay) {
    struct Case {
        const char* label;
        std::vector<std::string> signlist;
        std::vector<std::string> active;
        int days;
        const char* key;
    };
    const std::vector<std::string> week = {"2024-03-08", "2024-03-09", "2024-03-10", "2024-03-11",
                                           "2024-03-12", "2024-03-13", "2024-03-14"};
    // The count runs back from the newest entry and stops at the first break. With 03-10 claimed,
    // the 11th to the 14th remain, which gives 4; with the unreadable entry in place of the 11th,
    // the 12th to the 14th give 3. February 2024 has a 29th, so 02-26 to 03-03 is seven days.
    const Case cases[] = {
        {"seven entries or fewer walk nothing", {"2024-03-01 08:00", "2024-03-08"}, {}, 0, ""},
        {"seven consecutive days, none claimed", Days(week), {}, 7, "2024-03-14 00:00签到神装"},
        {"a gap of two days resets the count",
         Days({"2024-03-07", "2024-03-08", "2024-03-09", "2024-03-11", "2024-03-12", "2024-03-13",
               "2024-03-14"}),
         {},
         4,
         "2024-03-14 00:00签到神装"},
        {"a claimed day inside starts the count again after it",
         Days(week),
         {"2024-03-10 00:00签到神装"},
         4,
         "2024-03-14 00:00签到神装"},
        {"the claimed last day still counts seven",
         Days(week),
         {"2024-03-14 00:00签到神装"},
         7,
         "2024-03-14 00:00签到神装"},
        {"across a month's end",
         Days({"2024-02-26", "2024-02-27", "2024-02-28", "2024-02-29", "2024-03-01", "2024-03-02",
               "2024-03-03"}),
         {},
         7,
         "2024-03-03 00:00签到神装"},
        {"an unreadable entry breaks the streak",
         Days({"2024-03-08", "2024-03-09", "2024-03-10", "坏", "2024-03-12", "2024-03-13",
               "2024-03-14"}),
         {},
         3,
         "2024-03-14 00:00签到神装"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const activities::Streak s = activities::StreakOf(c.signlist, c.active);
        EXPECT_EQ(s.days, c.days);
        EXPECT_EQ(s.key, c.key);
        // Counts the whole sign-in list, creation stamp included: 8 entries for a list of seven
        // dates, and 2 for the short one, whose days stay 0.
        EXPECT_EQ(s.entries, c.signlist.size());
    }
}

}  // namespace
