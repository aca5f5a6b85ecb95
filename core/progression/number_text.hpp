// Reading numbers out of names and table cells the way the game always has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

namespace progression {

// A whole number as the game's integer parse reads it: optional white space, an
// optional sign, decimal digits, optional white space. False when the text is anything
// else or the value does not fit.
bool ParseInt32(std::string_view text, int32_t& out);
bool ParseInt64(std::string_view text, int64_t& out);

// A table cell read as a single-precision number (white space around it allowed, an
// exponent allowed). False when the cell is empty or not a number.
bool ParseFloat(std::string_view text, float& out);

// The first run of ASCII digits in a text as a number; false when the text has no digit
// or the run does not fit a 64-bit integer.
bool FirstNumber(std::string_view text, int64_t& out);

// A float in its default text form: the shortest digits that read back to the same
// float, in fixed notation ("30", "0.5", "1234567") or, for decimal exponents from 7
// up and below -5, as "1.5E+07" / "1E-06". NaN and the infinities as "NaN", "Infinity"
// and "-Infinity".
std::string FloatText(float value);

// The coloured VIP label of a level, shared by the role and the partner: green "V" up
// to 3, yellow "v" at 4, magenta "v" from 5 to 8, orange "V" from 9 to 12, and the red
// "神壕" at 13.
std::string VipLabel(int32_t vip);

}  // namespace progression

}  // namespace core
