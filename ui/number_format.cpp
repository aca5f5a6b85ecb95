#include "ui/number_format.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

std::string Format(double value, int decimals, int significant) {
    if (decimals < 0) decimals = 0;
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    // digits: the significant digits; point: how many of them stand before the point.
    std::string digits;
    int point = 1;
    if (magnitude == 0) {
        digits = "0";
    } else {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*e", significant - 1, magnitude);
        const char* p = buf;
        for (; *p && *p != 'e'; ++p) {
            if (*p >= '0' && *p <= '9') digits.push_back(*p);
        }
        point = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
    }

    // Round to `decimals` places, halves away from zero.
    const int keep = point + decimals;
    if (keep < 0) {
        digits = "0";
        point = 1;
    } else if (keep < static_cast<int>(digits.size())) {
        const bool up = digits[static_cast<size_t>(keep)] >= '5';
        digits.resize(static_cast<size_t>(keep));
        if (up) {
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
        if (digits.empty()) {
            digits = "0";
            point = 1;
        }
    }

    std::string whole;
    if (point <= 0) {
        whole = "0";
    } else {
        for (int i = 0; i < point; ++i)
            whole.push_back(i < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(i)]
                                                                : '0');
        const size_t nonZero = whole.find_first_not_of('0');
        whole = nonZero == std::string::npos ? "0" : whole.substr(nonZero);
    }
    std::string fraction;
    for (int i = 0; i < decimals; ++i) {
        const int at = point + i;
        fraction.push_back(at >= 0 && at < static_cast<int>(digits.size())
                               ? digits[static_cast<size_t>(at)]
                               : '0');
    }

    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += whole;
    if (decimals > 0) out += "." + fraction;
    return out;
}

}  // namespace

std::string FormatFixed(double value, int decimals) { return Format(value, decimals, 15); }

std::string FormatFixedFloat(float value, int decimals) { return Format(value, decimals, 7); }
