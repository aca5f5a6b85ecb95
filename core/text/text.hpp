// The text helpers every layer shares: cutting at a separator, trimming white space,
// reading whole numbers, writing UTF-8 and the short JSON escapes. Views point into the
// text they were cut from.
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

// The short JSON escapes, both ways. The letter written after "\" for a byte that has a
// two-character escape (quote, backslash, line feed, carriage return, tab, backspace,
// form feed); 0 for every other byte, which is written as itself or as "\u00XX".
constexpr char JsonEscapeLetter(char byte) {
    switch (byte) {
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        default:
            return 0;
    }
}
// The byte a two-character escape stands for, "\/" included; 0 for "\u" (four hex
// digits follow) and for a letter that makes no escape.
constexpr char JsonEscapedByte(char letter) {
    switch (letter) {
        case '"':
        case '\\':
        case '/':
            return letter;
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        case 'b':
            return '\b';
        case 'f':
            return '\f';
        default:
            return 0;
    }
}

}  // namespace core
