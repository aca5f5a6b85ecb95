// Fixed-point number texts ("F0", "F1", "F4") as the game has always shown them: the
// value is first taken to 15 significant digits (7 for a 32-bit float), then rounded at
// the last decimal with halves going away from zero, so 1.25 shows as "1.3" and 2.5 as
// "3". A result that rounds to zero has no minus sign. NaN shows "NaN", the infinities
// "Infinity" and "-Infinity".
//
// The Append forms write onto the end of a text, for lines built in one buffer (the
// fight log writes a number into every line); the Write forms into `room` bytes at
// `out`, giving the length written, or kDoesNotFit (and what they wrote is to be
// ignored) when the text is longer.
#pragma once

#include <cstddef>
#include <string>

namespace core {

std::string FormatFixed(double value, int decimals);
std::string FormatFixedFloat(float value, int decimals);
void AppendFixed(std::string& out, double value, int decimals);
void AppendFixedFloat(std::string& out, float value, int decimals);

inline constexpr std::size_t kDoesNotFit = static_cast<std::size_t>(-1);
std::size_t WriteFixed(char* out, std::size_t room, double value, int decimals);
std::size_t WriteFixedFloat(char* out, std::size_t room, float value, int decimals);

// A number with the largest myriad unit it passes: the magnitude (compared in single
// precision) above 1e24 "秭", 1e20 "垓", 1e16 "京", 1e12 "兆", 1e8 "亿", or above
// `wanFrom` "万", scaled in double precision and written with `decimals`; smaller values
// whole. A negative value gets "-" in front.
std::string MyriadText(double num, float wanFrom, int decimals);

}  // namespace core
