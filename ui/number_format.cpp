#include "ui/number_format.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The longest significant-digit run: 15 digits and one more from a carry.
constexpr int kMaxDigits = 16;

using U128 = unsigned __int128;

constexpr std::array<std::uint64_t, 20> kPow10 = [] {
    std::array<std::uint64_t, 20> t{};
    std::uint64_t v = 1;
    for (auto& x : t) {
        x = v;
        v *= 10;
    }
    return t;
}();

U128 Pow10(int n) {  // n from 0 to 38
    return n < 20 ? U128{kPow10[static_cast<std::size_t>(n)]}
                  : U128{kPow10[19]} * kPow10[static_cast<std::size_t>(n - 19)];
}

// The first `significant` digits of a positive finite value, rounded half to even on its
// exact binary value, and its decimal exponent: what "%.*e" prints, done in integers.
// False when the value lies outside the range the integers cover (then the caller asks
// the general formatter).
bool ExactDigits(double magnitude, int significant, std::uint64_t& digits, int& exponent) {
    // magnitude = mantissa x 2^shift exactly, mantissa below 2^53 (and from 2^52 up
    // for every normal value).
    std::uint64_t raw;
    std::memcpy(&raw, &magnitude, sizeof raw);
    const int biased = static_cast<int>(raw >> 52);
    if (biased == 0) return false;  // subnormal
    const std::uint64_t mantissa =
        (raw & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = biased - 1075;
    const int binary = shift + 53;  // 2^(binary-1) <= magnitude < 2^binary
    if (binary < -60 || binary > 120) return false;
    // 10^e <= magnitude < 10^(e+1) for e = guess or guess + 1; 78913 / 2^18 is log10(2)
    // to well past the precision these exponents need.
    const int guess = ((binary - 1) * 78913) >> 18;
    const std::uint64_t low = kPow10[static_cast<std::size_t>(significant - 1)];
    const std::uint64_t high = kPow10[static_cast<std::size_t>(significant)];
    for (int e = guess; e <= guess + 1; ++e) {
        // The value in units of its last kept digit: whole part and the rest's place
        // against a half unit.
        const int scale = significant - 1 - e;  // value x 10^scale has `significant` digits
        U128 whole = 0;
        int versusHalf = 0;  // rest below, at or above half a unit: -1, 0, 1
        if (scale >= 0) {
            if (scale > 22 || shift >= 0 || -shift > 126) return false;
            const U128 scaled = U128{mantissa} * Pow10(scale);  // below 2^127
            const int bits = -shift;
            whole = scaled >> bits;
            const U128 rest = scaled - (whole << bits);
            const U128 half = U128{1} << (bits - 1);
            versusHalf = rest < half ? -1 : rest == half ? 0 : 1;
        } else {
            const int drop = -scale;
            if (drop > 38) return false;
            if (shift >= 0) {
                if (shift > 74) return false;
                const U128 value = U128{mantissa} << shift;
                const U128 unit = Pow10(drop);
                whole = value / unit;
                const U128 rest = value - whole * unit;
                versusHalf = rest * 2 < unit ? -1 : rest * 2 == unit ? 0 : 1;
            } else {
                if (-shift > 60 || drop > 19) return false;
                const U128 unit = U128{kPow10[static_cast<std::size_t>(drop)]} << -shift;
                whole = U128{mantissa} / unit;
                const U128 rest = U128{mantissa} - whole * unit;
                versusHalf = rest * 2 < unit ? -1 : rest * 2 == unit ? 0 : 1;
            }
        }
        if (whole >= high) continue;    // the guess was one decade low
        if (whole < low) return false;  // cannot happen for a finite non-zero value
        auto n = static_cast<std::uint64_t>(whole);
        if (versusHalf > 0 || (versusHalf == 0 && (n & 1) != 0)) ++n;
        exponent = e;
        if (n == high) {  // 9.99..95 and up carry into the next decade
            n = low;
            ++exponent;
        }
        digits = n;
        return true;
    }
    return false;
}

void Append(std::string& out, double value, int decimals, int significant) {
    if (decimals < 0) decimals = 0;
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    // digits[0, count): the significant digits; point: how many of them stand before
    // the point. The value rounded to `significant` digits, half to even on its exact
    // binary value, as "%.*e" prints it.
    char digits[kMaxDigits + 1];
    int count = 1;
    int point = 1;
    digits[0] = '0';
    std::uint64_t exact = 0;
    int exponent = 0;
    if (magnitude == 0) {
        // "0"
    } else if (ExactDigits(magnitude, significant, exact, exponent)) {
        count = static_cast<int>(std::to_chars(digits, digits + kMaxDigits, exact).ptr - digits);
        point = exponent + 1;
    } else {
        char buf[48];
        const auto written = std::to_chars(buf, buf + sizeof buf, magnitude,
                                           std::chars_format::scientific, significant - 1);
        const char* p = buf;
        count = 0;
        for (; p < written.ptr && *p != 'e'; ++p) {
            if (*p != '.') digits[count++] = *p;
        }
        // "e+NN" or "e-NNN"
        const bool below = p + 1 < written.ptr && p[1] == '-';
        for (const char* q = p + 2; q < written.ptr; ++q) exponent = exponent * 10 + (*q - '0');
        point = (below ? -exponent : exponent) + 1;
    }

    // Round to `decimals` places, halves away from zero.
    const int keep = point + decimals;
    if (keep < 0) {
        count = 1;
        digits[0] = '0';
        point = 1;
    } else if (keep < count) {
        const bool up = digits[keep] >= '5';
        count = keep;
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (digits[i] == '9') {
                    digits[i] = '0';
                } else {
                    ++digits[i];
                    break;
                }
            }
            if (i < 0) {
                std::memmove(digits + 1, digits, static_cast<std::size_t>(count));
                digits[0] = '1';
                ++count;
                ++point;
            }
        }
        if (count == 0) {
            count = 1;
            digits[0] = '0';
            point = 1;
        }
    }

    // Every digit left is shown, so the text is zero when they all are.
    bool zero = true;
    for (int i = 0; i < count; ++i) zero = zero && digits[i] == '0';
    // The whole part without leading zeros (the first digit is one unless the text is
    // zero), padded with zeros past the digits.
    const bool sign = negative && !zero;
    const int wholeDigits = point <= 0 || digits[0] == '0' ? 1 : point;
    const std::size_t length = (sign ? 1u : 0u) + static_cast<std::size_t>(wholeDigits) +
                               (decimals > 0 ? 1u + static_cast<std::size_t>(decimals) : 0u);
    const std::size_t at = out.size();
    out.resize(at + length);
    char* o = out.data() + at;
    if (sign) *o++ = '-';
    if (wholeDigits == 1 && (point <= 0 || digits[0] == '0')) {
        *o++ = '0';
    } else {
        for (int i = 0; i < point; ++i) *o++ = i < count ? digits[i] : '0';
    }
    if (decimals > 0) {
        *o++ = '.';
        for (int i = 0; i < decimals; ++i) {
            const int d = point + i;
            *o++ = d >= 0 && d < count ? digits[d] : '0';
        }
    }
}

}  // namespace

void AppendFixed(std::string& out, double value, int decimals) { Append(out, value, decimals, 15); }

void AppendFixedFloat(std::string& out, float value, int decimals) {
    Append(out, value, decimals, 7);
}

std::string FormatFixed(double value, int decimals) {
    std::string out;
    Append(out, value, decimals, 15);
    return out;
}

std::string FormatFixedFloat(float value, int decimals) {
    std::string out;
    Append(out, value, decimals, 7);
    return out;
}
