#pragma once
// Lines of a label: rich-text runs broken into lines that fit a width (Chinese breaks
// between any two characters, Latin words at spaces, closing punctuation never starts
// a line), placed by the label's alignment. Pure arithmetic over glyph metrics, so the
// tests can measure with fixed advances.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/rich_text.hpp"
#include "engine/widgets.hpp"

namespace app::window {

class GlyphMetrics {
public:
    virtual ~GlyphMetrics() = default;
    // Horizontal advance of a character at a pixel size.
    virtual float Advance(char32_t codepoint, float px) = 0;
    // Distance from the top of a line box to the baseline at a pixel size.
    virtual float Ascent(float px) = 0;
    // Height of one line at a pixel size.
    virtual float LineHeight(float px) = 0;
};

struct TextStyle {
    engine::Color color;
    float px = 16;    // the label's size in pixels
    float scale = 1;  // canvas units to pixels, for <size=N>
    bool bold = false;
    bool italic = false;
};

struct TextPiece {
    std::string text;
    float x = 0, y = 0;  // top-left of the piece's glyph cell, from the box's top-left
    float px = 16;
    float baseline = 0;  // y of the baseline, from the box's top-left
    engine::Color color;
    bool bold = false;
    bool italic = false;
};

struct TextBlock {
    std::vector<TextPiece> pieces;
    float width = 0;   // widest line
    float height = 0;  // all lines
    int lines = 0;
};

// Decodes UTF-8; an invalid byte reads as U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);

// `maxWidth` <= 0: no wrapping. The block is aligned inside a box of boxW x boxH.
TextBlock LayoutText(std::string_view text, bool rich, const TextStyle& style, float maxWidth,
                     engine::TextAlign align, float boxW, float boxH, GlyphMetrics& metrics);

}  // namespace app::window
