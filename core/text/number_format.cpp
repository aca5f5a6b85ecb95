#include "core/text/number_format.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/text/digits.hpp"

namespace core {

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

// Where a text is written: onto the end of a string, or into a buffer of fixed room.
// Reserve gives the place of n more bytes, or null when they do not fit.
struct StringSink {
    std::string& text;
    char* Reserve(std::size_t n) {
        const std::size_t at = text.size();
        text.resize(at + n);
        return text.data() + at;
    }
};
struct BufferSink {
    char* at;
    std::size_t room;
    char* Reserve(std::size_t n) {
        if (n > room) {
            room = 0;
            at = nullptr;
            return nullptr;
        }
        char* p = at;
        at += n;
        room -= n;
        return p;
    }
};

int DigitCount(std::uint64_t v) {
    int digits = 1;
    while (digits < 20 && v >= kPow10[static_cast<std::size_t>(digits)]) ++digits;
    return digits;
}

// v of `digits` digits (DigitCount) written at o: the end of what was written.
char* WriteWhole(char* o, std::uint64_t v, int digits) {
    char* end = o + digits;
    WriteDigitsBefore(end, v);
    return end;
}

template <class Sink>
void Put(Sink& out, const char* text, std::size_t n) {
    if (char* o = out.Reserve(n)) std::memcpy(o, text, n);
}

constexpr std::array<double, 16> kPow10Double = [] {
    std::array<double, 16> t{};
    double v = 1;
    for (auto& x : t) {
        x = v;
        v *= 10;
    }
    return t;
}();

constexpr std::array<double, 16> kMarginScale = [] {
    std::array<double, 16> t{};
    double v = 10;
    for (auto& x : t) {
        x = v;
        v /= 10;
    }
    return t;
}();

// The usual number, whose value lies clearly off the half between two results of its
// rounding: rounding it first to `significant` digits, as below, cannot move it across
// that half, so it is rounded once, in doubles. y, the magnitude in units of the last
// decimal, is off by at most a few of its last bits; the first rounding moves it by at
// most 5 x y x 10^-significant; whatever comes nearer the half than twice that takes
// the exact way. False when the number is not one of these.
template <class Sink>
bool AppendRoundedFar(Sink& out, bool negative, double magnitude, int decimals, int significant) {
    if (decimals < 0 || decimals > 15 || !(magnitude > 0)) return false;
    const double y = magnitude * kPow10Double[static_cast<std::size_t>(decimals)];
    if (!(y < 1e15)) return false;
    // y is positive and below 2^63 here: dropping the fraction is its floor.
    const double whole = static_cast<double>(static_cast<std::uint64_t>(y));
    const double rest = y - whole;
    // 10 y / 10^significant, by a multiplication (the bound has room to spare for the
    // last bit a product rounds differently).
    const double margin = y * kMarginScale[static_cast<std::size_t>(significant)];
    if (!(std::fabs(rest - 0.5) > margin)) return false;
    const std::uint64_t units = static_cast<std::uint64_t>(whole) + (rest > 0.5 ? 1 : 0);
    const std::uint64_t unit = kPow10[static_cast<std::size_t>(decimals)];
    const std::uint64_t head = units / unit;
    const bool sign = negative && units != 0;
    const int digits = DigitCount(head);
    // Written in place: a sink without the room has already marked itself so.
    char* o = out.Reserve((sign ? 1u : 0u) + static_cast<std::size_t>(digits) +
                          (decimals > 0 ? 1u + static_cast<std::size_t>(decimals) : 0u));
    if (!o) return true;
    if (sign) *o++ = '-';
    o = WriteWhole(o, head, digits);
    if (decimals > 0) {
        *o++ = '.';
        std::uint64_t part = units % unit;
        int i = decimals;
        for (; i >= 2; i -= 2) {
            const auto pair = static_cast<std::size_t>(part % 100) * 2;
            part /= 100;
            o[i - 1] = kDigitPairs[pair + 1];
            o[i - 2] = kDigitPairs[pair];
        }
        if (i == 1) o[0] = static_cast<char>('0' + part % 10);
    }
    return true;
}

template <class Sink>
void Append(Sink& out, double value, int decimals, int significant) {
    if (decimals < 0) decimals = 0;
    if (std::isnan(value)) {
        Put(out, "NaN", 3);
        return;
    }
    if (std::isinf(value)) {
        const std::string_view text = value < 0 ? "-Infinity" : "Infinity";
        Put(out, text.data(), text.size());
        return;
    }
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (AppendRoundedFar(out, negative, magnitude, decimals, significant)) return;

    // digits[0, count): the significant digits; point: how many of them stand before
    // the point. The value rounded to `significant` digits, half to even on its exact
    // binary value, as "%.*e" prints it.
    char digits[kMaxDigits + 1];
    int count = 1;
    int point = 1;
    digits[0] = '0';
    std::uint64_t exact = 0;
    int exponent = 0;
    bool rounded = false;  // already rounded to `decimals` places
    if (magnitude == 0) {
        // "0"
    } else if (ExactDigits(magnitude, significant, exact, exponent)) {
        // The rounding below done on the integer: only the digits kept are written.
        point = exponent + 1;
        const int keep = point + decimals;
        if (keep < 0) {
            point = 1;  // "0"
        } else if (keep < significant) {
            const std::uint64_t head =
                exact / kPow10[static_cast<std::size_t>(significant - keep - 1)];
            const std::uint64_t kept = head / 10 + (head % 10 >= 5 ? 1 : 0);
            if (kept == 0) {
                point = 1;  // "0"
            } else {
                if (kept == kPow10[static_cast<std::size_t>(keep)]) ++point;  // a carry
                count =
                    static_cast<int>(std::to_chars(digits, digits + kMaxDigits, kept).ptr - digits);
            }
        } else {
            count =
                static_cast<int>(std::to_chars(digits, digits + kMaxDigits, exact).ptr - digits);
        }
        rounded = true;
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
    if (rounded) {
        // done above
    } else if (keep < 0) {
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

    // The digits are "0" or begin with a non-zero digit: the text is zero when the first
    // one is.
    const bool zero = digits[0] == '0';
    const bool sign = negative && !zero;
    // The whole part without leading zeros, padded with zeros past the digits.
    const bool wholeZero = point <= 0 || zero;
    const int wholeDigits = wholeZero ? 1 : point;
    const std::size_t length = (sign ? 1u : 0u) + static_cast<std::size_t>(wholeDigits) +
                               (decimals > 0 ? 1u + static_cast<std::size_t>(decimals) : 0u);
    char* o = out.Reserve(length);
    if (!o) return;
    if (sign) *o++ = '-';
    auto copy = [&o](const char* from, int n) {
        std::memcpy(o, from, static_cast<std::size_t>(n));
        o += n;
    };
    auto zeros = [&o](int n) {
        std::memset(o, '0', static_cast<std::size_t>(n));
        o += n;
    };
    if (wholeZero) {
        *o++ = '0';
    } else {
        const int shown = std::min(point, count);
        copy(digits, shown);
        zeros(point - shown);
    }
    if (decimals > 0) {
        // Decimal i shows digit point + i: zeros before the digits and after them.
        *o++ = '.';
        const int before = std::min(decimals, std::max(0, -point));
        zeros(before);
        const int from = point + before;
        const int shown = std::max(0, std::min(decimals - before, count - from));
        if (shown > 0) copy(digits + from, shown);
        zeros(decimals - before - shown);
    }
}

}  // namespace

void AppendFixed(std::string& out, double value, int decimals) {
    StringSink sink{out};
    Append(sink, value, decimals, 15);
}

void AppendFixedFloat(std::string& out, float value, int decimals) {
    StringSink sink{out};
    Append(sink, value, decimals, 7);
}

std::size_t WriteFixed(char* out, std::size_t room, double value, int decimals) {
    BufferSink sink{out, room};
    Append(sink, value, decimals, 15);
    return sink.at ? static_cast<std::size_t>(sink.at - out) : kDoesNotFit;
}

std::size_t WriteFixedFloat(char* out, std::size_t room, float value, int decimals) {
    BufferSink sink{out, room};
    Append(sink, value, decimals, 7);
    return sink.at ? static_cast<std::size_t>(sink.at - out) : kDoesNotFit;
}

std::string FormatFixed(double value, int decimals) {
    std::string out;
    AppendFixed(out, value, decimals);
    return out;
}

std::string FormatFixedFloat(float value, int decimals) {
    std::string out;
    AppendFixedFloat(out, value, decimals);
    return out;
}

std::string MyriadText(double num, float wanFrom, int decimals) {
    static constexpr struct {
        float above;
        double scale;
        const char* name;
    } kUnits[] = {{1e24f, 1e-24, "秭"},
                  {1e20f, 1e-20, "垓"},
                  {1e16f, 1e-16, "京"},
                  {1e12f, 1e-12, "兆"},
                  {1e8f, 1e-8, "亿"}};
    const double v = std::fabs(num);
    const float f = static_cast<float>(v);
    const std::string sign = num < 0 ? "-" : "";
    for (const auto& u : kUnits) {
        if (f > u.above) return sign + FormatFixed(v * u.scale, decimals) + u.name;
    }
    if (f > wanFrom) return sign + FormatFixed(v * 1e-4, decimals) + "万";
    return sign + FormatFixed(v, 0);
}

}  // namespace core
