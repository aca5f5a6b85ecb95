/*
 * Breaks text into lines and places it in a box, as pieces that each have one style. LayoutText
 * cuts the runs into units, measures them, fills lines greedily, and then aligns the lines and
 * joins neighbouring parts of equal style. The steps depend on that order: a word can grow until
 * all runs are read, and vertical alignment needs the height of all lines. Units point to styles,
 * and placed parts to units, by index, so the growing vectors may move their storage. Positions
 * are relative to the box's upper left corner.
 */
#include "app/window/text_layout.hpp"

#include <algorithm>

#include "core/text/text.hpp"

namespace app::window {

// A malformed sequence yields one U+FFFD for its first byte and decoding resumes at the next byte,
// so the loop advances each time and the result is never longer than the input.
std::vector<char32_t> DecodeUtf8(std::string_view s) {
    std::vector<char32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many bytes follow: 110 one, 1110 two, 11110 three. A
        // stray continuation byte gives -1 and is treated as malformed.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // The mask keeps the lead byte's payload. For E4 B8 AD, extra is 2 and the mask 0x0F,
        // leaving 4; the following bytes make it 0x138 and then 0x4E2D.
        char32_t cp = extra <= 0 ? c : c & (0x3F >> extra);
        // Checks the index of the last byte needed, so a sequence cut off by the end of the string
        // is not read past it.
        bool ok = extra >= 0 && i + extra < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += 1 + extra;
    }
    return out;
}

namespace {

// Characters that may break on either side: the CJK blocks and full-width forms.
bool BreaksFreely(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000);
}

// Punctuation that closes: it stays with what comes before it.
bool ClosesLine(char32_t c) {
    // Some of these, such as the full-width comma, also satisfy BreaksFreely, so callers must test
    // both to learn whether a break may come before the character.
    static constexpr char32_t kClosing[] = {U'，', U'。', U'、', U'！', U'？', U'：', U'；',
                                            U'）', U'」', U'』', U'》', U'〉', U'】', U'…',
                                            U'’',  U'”',  U'～', U'·',  U',',  U'.',  U'!',
                                            U'?',  U':',  U';',  U')',  U']',  U'%'};
    return std::find(std::begin(kClosing), std::end(kClosing), c) != std::end(kClosing);
}

struct Style {
    engine::Color color;
    float px;
    bool bold, italic;
};

// The smallest thing the line filler moves: a word, one CJK character, one space or a line break.
// It has a single style, so a word that changes style midway becomes two units, the second glued
// to the first.
struct Unit {
    std::u32string text;
    int style;
    float width = 0;
    bool space = false;
    bool newline = false;
    bool glued = false;  // no break allowed before it
};

}  // namespace

TextBlock LayoutText(std::string_view text, bool rich, const TextStyle& base, float maxWidth,
                     engine::TextAlign align, float boxW, float boxH, GlyphMetrics& metrics) {
    std::vector<engine::TextRun> runs;
    if (rich) {
        runs = engine::ParseRichText(text);
    } else {
        runs.push_back({std::string(text), std::nullopt, std::nullopt, false, false});
    }
    std::vector<Style> styles;
    std::vector<Unit> units;
    for (auto& run : runs) {
        // A run's own size is multiplied by base.scale, while base.px is used as it stands.
        Style s{run.color ? *run.color : base.color,
                run.size ? static_cast<float>(*run.size) * base.scale : base.px,
                base.bold || run.bold, base.italic || run.italic};
        styles.push_back(s);
        int si = static_cast<int>(styles.size()) - 1;
        bool firstOfRun = true;
        for (char32_t c : DecodeUtf8(run.text)) {
            if (c == '\r') continue;
            Unit u;
            u.style = si;
            if (c == '\n') {
                u.newline = true;
                units.push_back(u);
                firstOfRun = false;
                continue;
            }
            bool space = c == ' ' || c == '\t' || c == 0x3000;
            bool free = BreaksFreely(c) && !ClosesLine(c);
            Unit* last = units.empty() ? nullptr : &units.back();
            bool lastIsWord = last && !last->space && !last->newline;
            // Closing punctuation does not count as free here although a break may follow its
            // full-width forms; the separate BreaksFreely tests below cover that case.
            bool lastFree = lastIsWord && !last->text.empty() && BreaksFreely(last->text.back()) &&
                            !ClosesLine(last->text.back());
            // A Latin letter after a Latin letter of the same run extends the word.
            if (!space && !free && lastIsWord && !lastFree && last->style == si && !ClosesLine(c) &&
                !BreaksFreely(last->text.back())) {
                // Letters also join a unit begun by ASCII punctuation: "3.14" becomes "3" and a
                // glued ".14", which stay on one line when they fit.
                last->text += (c == '\t' ? U' ' : c);
                continue;
            }
            u.text = std::u32string(1, c == '\t' ? U' ' : c);
            u.space = space;
            // No break before closing punctuation, nor inside a word that goes on into
            // the next run.
            u.glued = lastIsWord && !space &&
                      (ClosesLine(c) ||
                       (!free && !lastFree && firstOfRun && !BreaksFreely(last->text.back())));
            units.push_back(u);
            firstOfRun = false;
        }
    }
    // Measured only now, because the loop above may still append letters to the last unit.
    for (auto& u : units) {
        for (char32_t c : u.text) u.width += metrics.Advance(c, styles[u.style].px);
    }

    struct Placed {
        // A part of a unit on a line; x counts from the line's start, before alignment. The
        // default count means the rest of the unit.
        size_t unit;
        float x;
        size_t from = 0, count = std::u32string::npos;  // a part of a unit split by force
    };
    struct Line {
        std::vector<Placed> placed;
        float width = 0;
        float height = 0;
        float ascent = 0;
    };
    std::vector<Line> lines(1);
    const bool wrap = maxWidth > 0;
    auto newLine = [&] { lines.emplace_back(); };

    size_t i = 0;
    while (i < units.size()) {
        if (units[i].newline) {
            // An empty line keeps the height of the text around it.
            lines.back().height =
                std::max(lines.back().height, metrics.LineHeight(styles[units[i].style].px));
            lines.back().ascent =
                std::max(lines.back().ascent, metrics.Ascent(styles[units[i].style].px));
            newLine();
            ++i;
            continue;
        }
        // A unit and the glued ones after it form one group from i up to j, so a word and its
        // comma wrap together.
        size_t j = i + 1;
        while (j < units.size() && units[j].glued) ++j;
        float groupW = 0;
        for (size_t k = i; k < j; ++k) groupW += units[k].width;
        Line* line = &lines.back();
        // An empty line is never left behind for a group that is too wide, since a new line would
        // give it no more room.
        if (wrap && !line->placed.empty() && line->width + groupW > maxWidth) {
            newLine();
            line = &lines.back();
            // The space that caused the wrap is dropped, so the new line does not begin with it.
            if (units[i].space && j == i + 1) {
                i = j;
                continue;
            }
        }
        // Drops any further spaces at the head of later lines, including those after an explicit
        // line break. The first line keeps its leading spaces, and without wrapping all lines do.
        if (wrap && line->placed.empty() && units[i].space && lines.size() > 1 && j == i + 1) {
            i = j;
            continue;
        }
        auto grow = [&](Line& l, const Style& s) {
            l.height = std::max(l.height, metrics.LineHeight(s.px));
            l.ascent = std::max(l.ascent, metrics.Ascent(s.px));
        };
        if (wrap && groupW > maxWidth) {
            // Wider than a line on its own: broken between characters.
            for (size_t k = i; k < j; ++k) {
                const Unit& u = units[k];
                const Style& s = styles[u.style];
                for (size_t c = 0; c < u.text.size(); ++c) {
                    float a = metrics.Advance(u.text[c], s.px);
                    // With maxWidth 100 and characters 30 wide, three fit at 90 and the fourth
                    // would reach 120, so it starts a new line. The test for placed parts puts at
                    // least one character on each line, even one wider than maxWidth; without it,
                    // such a character would leave an empty line before it.
                    if (!lines.back().placed.empty() && lines.back().width + a > maxWidth)
                        newLine();
                    // Fetched again for each character, since newLine may have moved the vector's
                    // storage and left the earlier pointer dangling.
                    Line& l = lines.back();
                    l.placed.push_back({k, l.width, c, 1});
                    l.width += a;
                    grow(l, s);
                }
            }
        } else {
            for (size_t k = i; k < j; ++k) {
                line->placed.push_back({k, line->width});
                line->width += units[k].width;
                grow(*line, styles[units[k].style]);
            }
        }
        i = j;
    }
    // A height of 0 marks a line that nothing has touched: "a\n" gives one line, while "a\n\n"
    // gives two, as the second break gave its own line a height.
    if (lines.back().placed.empty() && lines.size() > 1 && lines.back().height == 0) {
        // A final line break opens no new line of its own.
        lines.pop_back();
    }

    TextBlock block;
    float total = 0;
    for (auto& l : lines) {
        if (l.height == 0) {
            l.height = metrics.LineHeight(base.px);
            l.ascent = metrics.Ascent(base.px);
        }
        // Trailing spaces do not count for alignment.
        float w = l.width;
        // Walks back over the spaces to the x of the first trailing one: "ab" and two spaces, each
        // 10 wide, goes from 40 to 30 to 20.
        for (auto it = l.placed.rbegin(); it != l.placed.rend() && units[it->unit].space; ++it) {
            w = it->x;
        }
        l.width = w;
        block.width = std::max(block.width, w);
        total += l.height;
    }
    // No units means zero height and zero lines, but a lone line break is a unit and counts as one
    // line.
    bool emptyText = units.empty();
    block.height = emptyText ? 0 : total;
    block.lines = emptyText ? 0 : static_cast<int>(lines.size());
    if (emptyText) return block;

    int col = 0, row = 0;
    switch (align) {
        case engine::TextAlign::UpperLeft:
            col = 0;
            row = 0;
            break;
        case engine::TextAlign::UpperCenter:
            col = 1;
            row = 0;
            break;
        case engine::TextAlign::UpperRight:
            col = 2;
            row = 0;
            break;
        case engine::TextAlign::MiddleLeft:
            col = 0;
            row = 1;
            break;
        case engine::TextAlign::MiddleCenter:
            col = 1;
            row = 1;
            break;
        case engine::TextAlign::MiddleRight:
            col = 2;
            row = 1;
            break;
        case engine::TextAlign::LowerLeft:
            col = 0;
            row = 2;
            break;
        case engine::TextAlign::LowerCenter:
            col = 1;
            row = 2;
            break;
        case engine::TextAlign::LowerRight:
            col = 2;
            row = 2;
            break;
    }
    // Text taller than the box gives a negative start: 60 in a box of 40, centred, starts at -10
    // and overflows equally above and below.
    float y = row == 0 ? 0 : row == 1 ? (boxH - total) / 2 : boxH - total;
    for (auto& l : lines) {
        float x0 = col == 0 ? 0 : col == 1 ? (boxW - l.width) / 2 : boxW - l.width;
        float baseline = y + l.ascent;
        bool merging = false;  // pieces merge only within a line
        for (auto& p : l.placed) {
            const Unit& u = units[p.unit];
            const Style& s = styles[u.style];
            std::string utf8;
            // Turns the default count into the characters that remain after from.
            size_t count = std::min(p.count, u.text.size() - p.from);
            for (size_t c = p.from; c < p.from + count; ++c) core::AppendUtf8(utf8, u.text[c]);
            // Mixed sizes share the line's baseline: in a first line at y 0 with ascent 20, a part
            // with ascent 12 gets top 8.
            float top = baseline - metrics.Ascent(s.px);
            TextPiece* last = block.pieces.empty() || !merging ? nullptr : &block.pieces.back();
            merging = true;
            // Parts of equal style continue the previous piece, which keeps its own x; this also
            // rejoins characters split by force within a line.
            if (last && last->px == s.px && last->color == s.color && last->bold == s.bold &&
                last->italic == s.italic) {
                last->text += utf8;
                continue;
            }
            block.pieces.push_back(
                {std::move(utf8), x0 + p.x, top, s.px, baseline, s.color, s.bold, s.italic});
        }
        y += l.height;
    }
    return block;
}

}  // namespace app::window
