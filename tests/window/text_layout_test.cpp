// Line breaking and placement of labels, measured with fixed advances: a Chinese
// character is 10 wide, any other character 5, every line 12 high.
#include "app/window/text_layout.hpp"

#include <gtest/gtest.h>

#include "core/text/text.hpp"

namespace app::window {
namespace {

// Stands in for the fonts, so the expected widths can be worked out by hand. The advances grow
// with the size: at 20 px a Chinese character is 20 wide.
class FixedMetrics : public GlyphMetrics {
public:
    // The limit 0x2E80 lies below the Chinese characters and also below the full-width comma,
    // which therefore counts as 10 wide in the breaking table.
    float Advance(char32_t c, float px) override { return (c >= 0x2E80 ? 10.f : 5.f) * px / 10.f; }
    float Ascent(float px) override { return px; }
    float LineHeight(float px) override { return px * 1.2f; }
};

// Rebuilds the lines from the pieces by starting a new one whenever the baseline changes, so it
// relies on pieces coming in reading order. The start value -1 matches no baseline here, as the
// ascent puts baselines below the top. A line without pieces would not appear.
std::vector<std::string> Lines(const TextBlock& b) {
    std::vector<std::string> lines;
    float y = -1;
    for (auto& p : b.pieces) {
        if (p.baseline != y) {
            lines.emplace_back();
            y = p.baseline;
        }
        lines.back() += p.text;
    }
    return lines;
}

// The width serves both as the wrapping limit and as the width of the box the text is aligned in;
// 0 turns wrapping off.
TextBlock Lay(const std::string& text, float width,
              engine::TextAlign align = engine::TextAlign::UpperLeft, bool rich = true) {
    FixedMetrics m;
    TextStyle style{engine::Color::White(), 10, 1};
    return LayoutText(text, rich, style, width, align, width, 100, m);
}

TEST(TextLayout, BreakingTable) {
    struct Row {
        const char* name;
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // At 10 a character, 40 holds four. In the second row the comma would be the fifth and may not
    // start a line, so the character before it moves down too. A space at a break stays on the
    // upper line: "hello big " is 10 x 5 = 50 and just fits.
    const Row rows[] = {
        {"Chinese breaks between any two characters", "背包已满了啊", 40, {"背包已满", "了啊"}},
        {"closing punctuation stays with the character before it",
         "背包已满，了",
         40,
         {"背包已", "满，了"}},
        {"Latin words break at spaces", "hello big world", 50, {"hello big ", "world"}},
        {"a word wider than the line is cut", "abcdefghijkl", 30, {"abcdef", "ghijkl"}},
        {"line breaks are kept", "一\n二", 100, {"一", "二"}},
        {"no width: one line", "背包已满了啊", 0, {"背包已满了啊"}},
        {"a word across two runs stays whole", "ab<color=red>cd</color> ef", 25, {"abcd ", "ef"}},
    };
    for (auto& row : rows) {
        EXPECT_EQ(Lines(Lay(row.text, row.width)), row.lines) << row.name;
    }
}

TEST(TextLayout, RunsKeepTheirColourSizeAndStyle) {
    FixedMetrics m;
    // The size 10 is already in pixels; the scale of 2 applies to sizes given by tags. So the
    // first run advances 2 x 10 = 20, where the second piece begins.
    TextStyle style{engine::Color::White(), 10, 2};
    auto b = LayoutText("<color=red>背包</color><size=10>满</size><b>x</b>", true, style, 0,
                        engine::TextAlign::UpperLeft, 200, 100, m);
    ASSERT_EQ(b.pieces.size(), 3u);
    EXPECT_EQ(b.pieces[0].text, "背包");
    EXPECT_EQ(b.pieces[0].color, (engine::Color{1, 0, 0, 1}));
    // <size=N> is in canvas units, scaled like the label: 10 x 2.
    EXPECT_FLOAT_EQ(b.pieces[1].px, 20);
    EXPECT_FLOAT_EQ(b.pieces[1].x, 20);
    EXPECT_TRUE(b.pieces[2].bold);
    // Mixed sizes share a baseline: the taller run sets it.
    EXPECT_FLOAT_EQ(b.pieces[0].baseline, b.pieces[1].baseline);
    // The largest run sets the line height: 20 x 1.2 = 24.
    EXPECT_FLOAT_EQ(b.height, 24);
}

TEST(TextLayout, UnknownTagsAreShownAsText) {
    auto b = Lay("<foo>甲</foo>", 0);
    ASSERT_EQ(Lines(b).size(), 1u);
    EXPECT_EQ(Lines(b)[0], "<foo>甲</foo>");
}

TEST(TextLayout, PlainTextKeepsItsMarkup) {
    auto b = Lay("<b>x</b>", 0, engine::TextAlign::UpperLeft, false);
    EXPECT_EQ(Lines(b)[0], "<b>x</b>");
}

TEST(TextLayout, AlignmentPlacesEachLineAndTheBlock) {
    // Box 100 x 100, two lines of 40 and 20 wide, 12 high each.
    FixedMetrics m;
    TextStyle style{engine::Color::White(), 10, 1};
    auto b = LayoutText("背包已满\n了啊", true, style, 100, engine::TextAlign::MiddleCenter, 100,
                        100, m);
    ASSERT_EQ(b.pieces.size(), 2u);
    // Each line is centred by its own width: (100 - 40) / 2 = 30 here and (100 - 20) / 2 = 40 for
    // the shorter one.
    EXPECT_FLOAT_EQ(b.pieces[0].x, 30);
    EXPECT_FLOAT_EQ(b.pieces[1].x, 40);
    EXPECT_FLOAT_EQ(b.pieces[0].y, 38);  // (100 - 24) / 2
    auto r = LayoutText("背包", true, style, 100, engine::TextAlign::LowerRight, 100, 100, m);
    // Lower right: 100 - 20 = 80 across and 100 - 12 = 88 down.
    EXPECT_FLOAT_EQ(r.pieces[0].x, 80);
    EXPECT_FLOAT_EQ(r.pieces[0].y, 88);
}

TEST(TextLayout, EmptyTextHasNoLines) {
    auto b = Lay("", 100);
    EXPECT_EQ(b.lines, 0);
    EXPECT_FLOAT_EQ(b.height, 0);
}

TEST(TextLayout, Utf8RoundTripAndBrokenBytes) {
    std::string s = "修仙a€😀";
    auto cps = DecodeUtf8(s);
    // The five characters take 3, 3, 1, 3 and 4 bytes.
    ASSERT_EQ(cps.size(), 5u);
    std::string back;
    for (char32_t c : cps) core::AppendUtf8(back, c);
    EXPECT_EQ(back, s);
    // A cut sequence and a stray continuation byte each read as one replacement.
    auto bad = DecodeUtf8(std::string("\xe4\xbf", 2) + "a" + "\x80");
    // The two bytes of the cut sequence give one U+FFFD each, the letter after them survives, and
    // the stray 0x80 gives the last. The letter is a literal of its own because a hex escape would
    // swallow it as another digit.
    EXPECT_EQ(bad, (std::vector<char32_t>{0xFFFD, 0xFFFD, U'a', 0xFFFD}));
}

}  // namespace
}  // namespace app::window
