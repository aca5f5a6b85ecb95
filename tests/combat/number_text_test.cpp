// The fight's number texts against the formatter they replaced: the old one (printf's
// "%.*e", then digit strings) is kept here, in the test alone, as the reference for
// every text the fight and the interface show.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "combat/stage_fight.hpp"
#include "ui/number_format.hpp"
#include "ui/ui_manager.hpp"

namespace {

// ---- the reference, as it was -------------------------------------------------------

std::string OldFormat(double value, int decimals, int significant) {
    // A negative count of places means none; without the clamp `keep` below would cut into the
    // whole digits.
    if (decimals < 0) decimals = 0;
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    // The sign is taken with signbit because -0.0 < 0 is false; whether it is shown is decided at
    // the end, once the rounded digits are known.
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    // digits: the significant digits; point: how many of them stand before the point.
    std::string digits;
    int point = 1;
    if (magnitude == 0) {
        digits = "0";
    } else {
        char buf[64];
        // The value is first rounded to its significant digits, and the decimals are cut from that
        // text. With 15 digits 2.675 reads 2.67500000000000 and gives 2.68 at two places, though
        // the stored double lies just under the half.
        std::snprintf(buf, sizeof buf, "%.*e", significant - 1, magnitude);
        const char* p = buf;
        for (; *p && *p != 'e'; ++p) {
            if (*p >= '0' && *p <= '9') digits.push_back(*p);
        }
        // The exponent plus one is the number of digits before the point: 1234.5 prints as
        // 1.2345e+03 with trailing zeros, so `point` is 4. It is zero or negative for values below
        // 0.1 and zero for 0.1 to 1.
        point = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    }

    // Round to `decimals` places, halves away from zero.
    const int keep = point + decimals;
    // `keep` counts the digits that stay. Below zero, even the first digit lies more than one
    // place past the last one shown: 0.001 at one place has point -2 and keep -1, and becomes 0.
    if (keep < 0) {
        digits = "0";
        point = 1;
    } else if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
            // The carry runs left through the nines. 99.95 at one place keeps 999, which turns
            // into 000, gets a 1 in front and moves the point from 2 to 3, giving 100.0. With keep
            // 0 the loop does not run and the 1 alone remains: 0.05 becomes 0.1.
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[static_cast<size_t>(i)] == '9') {
                    digits[static_cast<size_t>(i)] = '0';
                } else {
                    ++digits[static_cast<size_t>(i)];
                    break;
                }
            }
            if (i < 0) {
                digits.insert(digits.begin(), '1');
                ++point;
            }
        }
        // Nothing is left when keep is 0 and the first digit is below 5, as for 0.04 at one place;
        // the text is then a plain zero.
        if (digits.empty()) {
            digits = "0";
            point = 1;
        }
    }

    std::string whole;
    if (point <= 0) {
        whole = "0";
    } else {
        // Places past the significant digits are filled with zeros, so 123456789012345678 is
        // written as 123456789012346000.
        for (int i = 0; i < point; ++i)
            whole.push_back(i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)]
                                                                : '0');
        // A whole part of nothing but zeros has no first nonzero digit, and substr would throw on
        // npos; it becomes a single 0.
        const size_t nonZero = whole.find_first_not_of('0');
        whole = nonZero == std::string::npos ? "0" : whole.substr(nonZero);
    }
    std::string fraction;
    for (int i = 0; i < decimals; ++i) {
        // With a negative point the first places lie before the digits and are zeros: 0.012 has
        // point -1, so at three places the indexes are -1, 0 and 1 and the fraction is 012.
        const int at = point + i;
        fraction.push_back(at >= 0 && at < static_cast<int>(digits.size())
                               ? digits[static_cast<size_t>(at)]
                               : '0');
    }

    // The sign is dropped when every digit shown is zero: -0.04 at one place is 0.0, while -0.5 at
    // none is rounded up to -1.
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += whole;
    if (decimals > 0) out += "." + fraction;
    return out;
}

std::string OldFixed(double value, int decimals) { return OldFormat(value, decimals, 15); }
// Seven digits for a float against fifteen for a double: 16777216 comes out as 16777220 here and
// unchanged from OldFixed.
std::string OldFixedFloat(float value, int decimals) { return OldFormat(value, decimals, 7); }

std::string OldConvertNum(float num) {
    const double d = num;
    // The largest unit is tried first and the comparison is strict, so exactly 1e8 stays
    // 10000.00万. Negative numbers and NaN pass none of the tests and reach the plain form at the
    // end.
    if (num > 1e24f) return OldFixed(d * 1e-24, 1) + "秭";
    if (num > 1e20f) return OldFixed(d * 1e-20, 1) + "垓";
    if (num > 1e16f) return OldFixed(d * 1e-16, 2) + "京";
    if (num > 1e12f) return OldFixed(d * 1e-12, 2) + "兆";
    if (num > 1e8f) return OldFixed(d * 1e-8, 2) + "亿";
    if (num > 1e4f) return OldFixed(d * 1e-4, 2) + "万";
    // Without a unit the number has seven digits, not the fifteen that the scaled values above
    // get.
    return OldFixedFloat(num, 0);
}

std::string OldConvertNum2(double number) {
    if (number < 10000) return OldFixed(number, 0);
    std::size_t k = 0;
    // The bound on k keeps the index within the units, so past the last one the number in front
    // just grows; infinity stops here too, after 18 divisions. 123455000 is divided twice to
    // 1.23455 and shown as 1.2 with unit 2. NaN skips the loop and takes unit 0.
    while (number >= 10000 && k < 18) {
        number /= 10000;
        ++k;
    }
    return OldFixed(number, 1) + ui::UIManager::ChineseUnits[k];
}

// ---- the cases ----------------------------------------------------------------------

float Up(float v, int steps = 1) {
    // Both arguments are floats, so a step is one representable float; around 10000 that is about
    // 0.001.
    for (int i = 0; i < steps; ++i) v = std::nextafter(v, INFINITY);
    return v;
}
float Down(float v, int steps = 1) {
    for (int i = 0; i < steps; ++i) v = std::nextafter(v, -INFINITY);
    return v;
}

// Every threshold of the units with its float neighbours, halves, the largest and
// smallest floats, the specials.
std::vector<float> EdgeFloats() {
    std::vector<float> v = {0.0f,
                            -0.0f,
                            0.5f,
                            1.5f,
                            2.5f,
                            -0.5f,
                            -2.5f,
                            0.49999997f,
                            9999.0f,
                            9999.4f,
                            9999.5f,
                            9999.9f,
                            1234567.5f,
                            8388607.5f,
                            16777216.0f,
                            16777218.0f,
                            99999996.0f,
                            1e15f,
                            FLT_MAX,
                            -FLT_MAX,
                            FLT_MIN,
                            -FLT_MIN,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::quiet_NaN(),
                            -std::numeric_limits<float>::quiet_NaN(),
                            INFINITY,
                            -INFINITY};
    for (float t : {1e4f, 1e8f, 1e12f, 1e16f, 1e20f, 1e24f, 1e28f, 1e32f, 1e36f}) {
        // The factors aim at the places where rounding decides: 10000 x 0.99995 is 9999.5, which
        // rounds up to the threshold itself, and 1.005 sits at a half of the second decimal.
        for (float x : {t, Up(t), Down(t), Up(t, 7), Down(t, 7), t * 0.99995f, t * 9.9995f,
                        t * 9.99995f, t * 1.005f, t * 1.0049999f}) {
            v.push_back(x);
            v.push_back(-x);
        }
    }
    return v;
}

std::vector<double> EdgeDoubles() {
    std::vector<double> v = {0.0,
                             -0.0,
                             0.05,
                             0.04,
                             1.25,
                             -1.25,
                             2.675,
                             0.1 + 0.2,
                             999.95,
                             99999.95,
                             9999.5,
                             9007199254740991.0,
                             9007199254740993.0,
                             123456789012345678.0,
                             1e15,
                             1e15 - 0.5,
                             999999999999999.5,
                             1e22,
                             1e23,
                             1e-5,
                             1e-9,
                             5e-324,
                             DBL_MIN,
                             DBL_MAX,
                             -DBL_MAX,
                             FLT_MAX,
                             std::numeric_limits<double>::quiet_NaN(),
                             INFINITY,
                             -INFINITY};
    // Steps of 1e4 meet each unit boundary of ConvertNum2 and run on past 1e72, where its 18
    // divisions are used up and more than four whole digits remain.
    for (double t = 1e4; t < 1e80; t *= 1e4) {
        for (double x : {t, std::nextafter(t, 0.0), std::nextafter(t, INFINITY), t * 0.99995,
                         t * 1.00005, t * 9.99995}) {
            v.push_back(x);
            v.push_back(-x);
        }
    }
    return v;
}

TEST(NumberTextTable, DamageNumbersMatchTheOldTexts) {
    // Texts are compared, not numbers, so NaN, which equals nothing, and the sign of zero are
    // covered like any other case.
    for (float x : EdgeFloats()) EXPECT_EQ(combat::ConvertNum(x), OldConvertNum(x)) << x;
    // Appending keeps what the line held.
    std::string line = "[3]造成";
    combat::AppendConvertNum(line, 2.5e8f);
    EXPECT_EQ(line, "[3]造成2.50亿");
}

TEST(NumberTextTable, FixedTextsMatchTheOldTexts) {
    // Starting at -1 covers the clamp to no decimals. The float loop runs both forms because they
    // differ: 9999.4f at four places is 9999.4000 with seven digits and 9999.4004 with fifteen.
    for (int decimals = -1; decimals <= 4; ++decimals) {
        for (float x : EdgeFloats()) {
            EXPECT_EQ(ui::FormatFixedFloat(x, decimals), OldFixedFloat(x, decimals)) << x;
            EXPECT_EQ(ui::FormatFixed(x, decimals), OldFixed(x, decimals)) << x;
        }
        for (double x : EdgeDoubles())
            EXPECT_EQ(ui::FormatFixed(x, decimals), OldFixed(x, decimals)) << x;
    }
    for (double x : EdgeDoubles()) EXPECT_EQ(ui::UIManager::ConvertNum2(x), OldConvertNum2(x)) << x;
}

// The form written into a buffer (the fight log's rewards): the same text, or no fit.
TEST(NumberTextTable, WrittenRewardTextsMatchTheOldTexts) {
    for (double x : EdgeDoubles()) {
        char buf[400];  // past the longest: a double's whole digits and a unit
        const std::size_t n = ui::UIManager::WriteConvertNum2(buf, sizeof buf, x);
        // Fatal, because `n` is used as a length next and the no-fit mark is not one.
        ASSERT_NE(n, ui::kDoesNotFit) << x;
        EXPECT_EQ(std::string(buf, n), OldConvertNum2(x)) << x;
        const std::string text = OldConvertNum2(x);
        // One byte less than the text must be refused and not cut short. The text has at least one
        // character, so the subtraction cannot wrap.
        EXPECT_EQ(ui::UIManager::WriteConvertNum2(buf, text.size() - 1, x), ui::kDoesNotFit) << x;
    }
}

// Beyond the edges: many values of every size and of random bits.
TEST(NumberTextTable, RandomValuesMatchTheOldTexts) {
    std::mt19937_64 bits(20240601);
    std::uniform_real_distribution<double> exponent(-12.0, 40.0);
    std::uniform_real_distribution<double> unit(1.0, 10.0);
    int mismatches = 0;
    // Ten mismatches end the loop, so a broken formatter does not bury the report under thousands
    // of lines.
    for (int i = 0; i < 60000 && mismatches < 10; ++i) {
        const double scaled = (i % 2 ? -1.0 : 1.0) * unit(bits) * std::pow(10.0, exponent(bits));
        // One 64-bit draw serves three uses: all its bits as a double, bits 17 to 48 as a float,
        // and its remainder by 5 as the places, 0 to 4. Random bits also reach infinities, NaN and
        // subnormals, which the scaled values miss.
        const std::uint64_t raw = bits();
        double anyDouble;
        std::memcpy(&anyDouble, &raw, sizeof anyDouble);
        const auto raw32 = static_cast<std::uint32_t>(raw >> 17);
        float anyFloat;
        std::memcpy(&anyFloat, &raw32, sizeof anyFloat);
        const int decimals = static_cast<int>(raw % 5);
        const auto f = static_cast<float>(scaled);
        // The failure is not fatal, so the other forms of the same value are still compared. The
        // decimals it prints have no part in the ConvertNum checks.
        const auto check = [&](const std::string& now, const std::string& before, double x) {
            if (now == before) return;
            ++mismatches;
            ADD_FAILURE() << "value " << x << " decimals " << decimals << ": " << now << " vs "
                          << before;
        };
        check(ui::FormatFixed(scaled, decimals), OldFixed(scaled, decimals), scaled);
        check(ui::FormatFixed(anyDouble, decimals), OldFixed(anyDouble, decimals), anyDouble);
        check(ui::FormatFixedFloat(f, decimals), OldFixedFloat(f, decimals), f);
        check(ui::FormatFixedFloat(anyFloat, decimals), OldFixedFloat(anyFloat, decimals),
              anyFloat);
        check(combat::ConvertNum(f), OldConvertNum(f), f);
        check(combat::ConvertNum(anyFloat), OldConvertNum(anyFloat), anyFloat);
    }
    EXPECT_EQ(mismatches, 0);
}

}  // namespace
