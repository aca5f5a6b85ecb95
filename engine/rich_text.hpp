#pragma once
// The rich-text markup of the game's labels: <color=NAME|#rgb|#rgba|#rrggbb|#rrggbbaa>,
// <size=N>, <b>, <i> and their closing tags. A tag that is unknown, malformed or
// closes nothing is shown as plain text, as the game has always shown it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    static Color White() { return {1, 1, 1, 1}; }
    static Color Rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
        return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
    }
};

// A colour name of the markup or a "#" hex form; none when it reads as neither.
std::optional<Color> ParseColor(std::string_view text);

struct TextRun {
    std::string text;
    std::optional<Color> color;  // none: the label's own colour
    std::optional<int> size;     // none: the label's own size
    bool bold = false;
    bool italic = false;
    bool operator==(const TextRun&) const = default;
};

// Runs in order; neighbouring runs of equal style are merged.
std::vector<TextRun> ParseRichText(std::string_view text);
// The text as shown, without the markup.
std::string StripTags(std::string_view text);
// A text that shows as itself, whatever it holds: "<" and ">" become their full-width
// forms, so no part of it can be read as markup. For texts the player does not write
// (names from the server).
std::string EscapeMarkup(std::string_view text);
// Lines of the shown text (line breaks only: the core knows no font metrics).
int CountLines(std::string_view text);
// Number of UTF-8 code points.
std::size_t Utf8Length(std::string_view text);
// The first `count` code points.
std::string Utf8Prefix(std::string_view text, std::size_t count);

}  // namespace engine
