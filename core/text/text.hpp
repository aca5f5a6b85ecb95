// The text helpers every layer shares: cutting at a separator, trimming white space,
// reading whole numbers and writing UTF-8. Views point into the text they were cut from.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace core {

// The white space of the C locale: space, tab, line feed, carriage return, form feed and
// vertical tab.
constexpr std::string_view kWhiteSpace = " \t\n\r\f\v";

// Cuts at every separator, keeping empty pieces: "a,,b," gives "a", "", "b", "", and an
// empty text one empty piece. An empty separator gives the text whole.
std::vector<std::string_view> Split(std::string_view text, char separator);
std::vector<std::string_view> Split(std::string_view text, std::string_view separator);
// The same pieces as strings of their own.
std::vector<std::string> SplitCopies(std::string_view text, char separator);
std::vector<std::string> SplitCopies(std::string_view text, std::string_view separator);

// The text without the white space (kWhiteSpace) at either end.
std::string_view Trim(std::string_view text);

// A whole number written as an optional "-" and decimal digits, nothing before or after
// (no white space, no "+"); none when the text is anything else or out of the type's
// range.
template <std::integral T>
std::optional<T> ParseWhole(std::string_view text) {
    T value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Appends the UTF-8 form of a code point (one to four bytes).
void AppendUtf8(std::string& out, char32_t codePoint);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF, no cut sequence), checked many bytes at a time.
bool IsWellFormedUtf8(std::string_view bytes);

// The offset of the first byte from `from` on that a JSON text cannot carry as it is (a
// quote, a backslash, a control character below 0x20) or, with hash, a "#"; the size
// when there is none. Bytes from 0x80 on pass: this is for text already known to be
// well-formed UTF-8, where they only ever stand in whole sequences.
std::size_t FindJsonSpecial(std::string_view text, std::size_t from, bool hash = false);

}  // namespace core
