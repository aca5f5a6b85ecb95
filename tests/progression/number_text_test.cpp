// The number readers and the default float text the progression rules use for table
// keys, table cells, names and tips.
#include "core/progression/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "data/progression/attribute_tables.hpp"

namespace {

// One sign and the spaces around the number are accepted; a space inside, a decimal point, or a
// sign without digits refuses the whole text. The value is compared only for rows that parse, so
// what the output holds after a failure is left open.
TEST(NumberText, ParseInt32) {
    struct Row {
        const char* text;
        bool ok;
        int32_t value;
    };
    // The rows sit on both sides of the int32 limits: 2147483647 parses and 2147483648 fails
    // instead of wrapping. The minimum is written as -2147483647 - 1 because 2147483648 does not
    // fit an int literal.
    const Row rows[] = {
        {"3", true, 3},
        {" 12 ", true, 12},
        {"-7", true, -7},
        {"+5", true, 5},
        {"", false, 0},
        {"-", false, 0},
        {"1.5", false, 0},
        {"七", false, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1},
        {"99999999999", false, 0},
        {"1 2", false, 0},
    };
    for (const Row& row : rows) {
        int32_t value = 0;
        EXPECT_EQ(core::progression::ParseInt32(row.text, value), row.ok)
            << "\"" << row.text << "\"";
        if (row.ok) {
            EXPECT_EQ(value, row.value) << row.text;
        }
    }
    int64_t wide = 0;
    EXPECT_TRUE(core::progression::ParseInt64("-9223372036854775808", wide));
    EXPECT_EQ(wide, std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(core::progression::ParseInt64("9223372036854775808", wide));
}

// The first run of digits counts and later ones are ignored: "天2级戒指7" gives 2, neither 7 nor 27. A
// run that overflows 64 bits is a failure, not a shortened number.
TEST(NumberText, FirstNumber) {
    int64_t n = 0;
    ASSERT_TRUE(core::progression::FirstNumber("天2级戒指7", n));
    EXPECT_EQ(n, 2);
    ASSERT_TRUE(core::progression::FirstNumber("仙123阶", n));
    EXPECT_EQ(n, 123);
    EXPECT_FALSE(core::progression::FirstNumber("无数字", n));
    EXPECT_FALSE(core::progression::FirstNumber("x99999999999999999999", n))
        << "too long for 64 bits";
}

// Line breaks around a cell must not spoil the number, while trailing text must. Columns count
// from 0, so in "3^从八品^0.075^4000" column 2 is 0.075 and column 4 is past the end. The last check
// asks for a column that exists but holds no number, which fails as well.
TEST(NumberText, ParseFloatAndRowColumn) {
    float f = 0;
    ASSERT_TRUE(core::progression::ParseFloat("\n0.065\r", f));
    EXPECT_EQ(f, 0.065f);
    EXPECT_FALSE(core::progression::ParseFloat("", f));
    EXPECT_FALSE(core::progression::ParseFloat("1.5x", f));
    ASSERT_TRUE(data::progression::RowColumn("3^从八品^0.075^4000", '^', 2, f));
    EXPECT_EQ(f, 0.075f);
    EXPECT_TRUE(data::progression::RowColumn("3^从八品^0.075^4000", '^', 3, f));
    EXPECT_EQ(f, 4000.0f);
    EXPECT_FALSE(data::progression::RowColumn("3^从八品^0.075^4000", '^', 4, f));
    EXPECT_FALSE(data::progression::RowColumn("3^从八品", '^', 1, f));
}

TEST(NumberText, FloatText) {
    struct Row {
        float value;
        const char* text;
    };
    // The rows mark where plain digits give way to an exponent: 1234567 stays plain and 1e7
    // becomes "1E+07"; 0.0001 stays plain and 1e-6 becomes "1E-06". The exponent has a sign and at
    // least two digits.
    const Row rows[] = {
        {0, "0"},        {30, "30"},          {750, "750"},         {6.5f, "6.5"},
        {-2.5f, "-2.5"}, {0.5f, "0.5"},       {1234567, "1234567"}, {0.0001f, "0.0001"},
        {1e7f, "1E+07"}, {1.5e7f, "1.5E+07"}, {1e-6f, "1E-06"},     {0.1f, "0.1"},
        {1.01f, "1.01"}, {3e38f, "3E+38"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(core::progression::FloatText(row.value), row.text) << row.text;
    EXPECT_EQ(core::progression::FloatText(std::nanf("")), "NaN");
    EXPECT_EQ(core::progression::FloatText(-INFINITY), "-Infinity");
}

TEST(SectTable, RowsBySect) {
    // Rows end with '#', and row 0 is the heading, so sect n is read from row n + 1. Sect 1
    // therefore gets the row starting "1,星宿", with 24 in column 10.
    const std::string table =
        "head#\n0,少林,a,b,0,0,0,0,0,0,20,11,55,15,3.5,0.085,0.05#\n1,星宿,a,b,0,0,0,0,0,0,24,14,"
        "66,11,3,0.06,0.05#"
        "\n2#\n3#\n4#\n5,丐帮,a,b,0,0,0,0,0,0,21,12,60,12,3.5,0.065,0.05";
    data::progression::SectRow row;
    std::string error;
    ASSERT_TRUE(data::progression::ParseSectRow(table, 1, row, error)) << error;
    EXPECT_EQ(row.attack, 24.0f);
    EXPECT_EQ(row.critRisistance, 0.05f);
    for (int art : {5, -100, 7}) {
        ASSERT_TRUE(data::progression::ParseSectRow(table, art, row, error)) << art << error;
        EXPECT_EQ(row.hp, 60.0f) << "sect " << art << " reads row 6";
    }
    // Sect 2 is row 3, which holds only its number, so the error names column 10, the attack cell,
    // as missing.
    EXPECT_FALSE(data::progression::ParseSectRow(table, 2, row, error));
    EXPECT_EQ(error, "Config/PlayerArt row 3: 1 columns, column 10 is missing");
}

}  // namespace
