/*
 * Converts between text and numbers under strict rules: a parse takes the whole trimmed text or
 * fails, and it writes its result only on success, so a caller's default survives a failure.
 * ParseInt32 and FirstNumber both pass through ParseInt64 and share its overflow check. FloatText
 * goes the other way and rearranges the digits of std::to_chars into its own layout.
 */
#include "core/progression/number_text.hpp"

#include "core/text/text.hpp"
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace core {

namespace progression {

using core::Trim;

bool ParseInt64(std::string_view text, int64_t& out) {
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Also catches a lone sign, which leaves nothing once it is removed.
    if (text.empty()) return false;
    // Accumulate toward the negative side so that the lowest value still fits.
    int64_t value = 0;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const int digit = c - '0';
        // Tests for overflow before it can happen. At -922337203685477580 a next digit of 8 is
        // accepted and gives the lowest value, while 9 moves the limit to -922337203685477579 and
        // is refused.
        if (value < (kMin + digit) / 10) return false;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so 9223372036854775808 without a minus is
        // refused instead of overflowing in the negation.
        if (value == kMin) return false;
        value = -value;
    }
    out = value;
    return true;
}

bool ParseInt32(std::string_view text, int32_t& out) {
    int64_t wide = 0;
    if (!ParseInt64(text, wide)) return false;
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(wide);
    return true;
}

bool ParseFloat(std::string_view text, float& out) {
    text = Trim(text);
    // std::from_chars does not accept a leading plus, so it is removed here.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    float value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing characters, as in "1.5x".
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool FirstNumber(std::string_view text, int64_t& out) {
    std::size_t start = 0;
    while (start < text.size() && !(text[start] >= '0' && text[start] <= '9')) ++start;
    if (start == text.size()) return false;
    std::size_t end = start;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Only the digits are passed on, so a sign before them is ignored: "a-12b34" gives 12.
    return ParseInt64(text.substr(start, end - start), out);
}

std::string FloatText(float value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Negative zero also compares equal to 0 and loses its sign.
    if (value == 0) return "0";
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);
    // text is "[-]d[.ddd]e[+-]xx": split into sign, digits and decimal exponent.
    const std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    const int exponent = std::stoi(text.substr(e + 1));
    std::string sign;
    if (mantissa.front() == '-') {
        sign = "-";
        mantissa.erase(0, 1);
    }
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }
    if (exponent >= 7 || exponent < -5) {
        std::string out = sign + digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        const int magnitude = exponent < 0 ? -exponent : exponent;
        out += exponent < 0 ? "E-" : "E+";
        if (magnitude < 10) out += "0";
        return out + std::to_string(magnitude);
    }
    // 0.00012 has digits "12" and exponent -4, so three zeros go in after the point.
    if (exponent < 0)
        return sign + "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    // Restores trailing zeros that the shortest form leaves out: 30 arrives as digit "3" with
    // exponent 1 and needs one zero. 12.5 arrives as "125" and is split after two digits below.
    if (digits.size() <= whole) return sign + digits + std::string(whole - digits.size(), '0');
    return sign + digits.substr(0, whole) + "." + digits.substr(whole);
}

}  // namespace progression

}  // namespace core
