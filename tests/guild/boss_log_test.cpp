// The numbers the shared bosses' fight screens show: whole, cut toward zero, and "0" for
// what is not a number at all.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "guild/boss_log.hpp"

namespace {

TEST(WholeText, CutsTowardZeroAndShowsNoNumberAsZero) {
    struct Row {
        const char* why;
        double value;
        const char* text;
    };
    const Row rows[] = {
        {"a fraction is cut", 12.9, "12"},
        {"a negative fraction is cut toward zero", -3.7, "-3"},
        {"just under one", 0.9999, "0"},
        {"gold past 32 bits", 1e12, "1000000000000"},
        {"not a number", std::nan(""), "0"},
        {"infinite", std::numeric_limits<double>::infinity(), "0"},
    };
    for (const Row& row : rows) EXPECT_EQ(guild::WholeText(row.value), row.text) << row.why;
}

}  // namespace
