/*
 * Turns label markup into runs of text that each carry one style, and offers helpers for plain and
 * UTF-8 text. ParseRichText scans the text once, asks ReadTag at each "<", and keeps the open tags
 * as two stacks, for colours and sizes, and two counters, for bold and italic. What ReadTag
 * refuses stays in the text. StripTags and CountLines go through the same parser, so they agree
 * with it on what is shown. The UTF-8 helpers and EscapeMarkup look at bytes only and know nothing
 * of tags.
 */
#include "engine/rich_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace engine {

namespace {

// The colour is packed with red in the top byte and alpha in the lowest. Names must be lower case,
// because ParseColor lowers its input before comparing.
struct NamedColor {
    const char* name;
    std::uint32_t rgba;
};

// The colour names the markup accepts.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffffff},      {"black", 0x000000ff},  {"blue", 0x0000ffff},
    {"brown", 0xa52a2aff},     {"cyan", 0x00ffffff},   {"darkblue", 0x0000a0ff},
    {"fuchsia", 0xff00ffff},   {"green", 0x008000ff},  {"grey", 0x808080ff},
    {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},   {"magenta", 0xff00ffff},
    {"maroon", 0x800000ff},    {"navy", 0x000080ff},   {"olive", 0x808000ff},
    {"orange", 0xffa500ff},    {"purple", 0x800080ff}, {"red", 0xff0000ff},
    {"silver", 0xc0c0c0ff},    {"teal", 0x008080ff},   {"white", 0xffffffff},
    {"yellow", 0xffff00ff},
};

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Removes one pair of quotes, and only when both ends match; a lone quote or a mixed pair stays
// and makes the value fail later.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

enum class TagKind { Color, Size, Bold, Italic };

// The colour and the size are filled in for opening tags of their kind only; a closing tag carries
// just its kind and length.
struct Tag {
    TagKind kind;
    bool closing;
    std::optional<Color> color;
    int size = 0;
    size_t length;  // characters of the tag in the source
};

// Reads a tag at `text[0] == '<'`; none when it is not one of ours.
std::optional<Tag> ReadTag(std::string_view text) {
    size_t end = text.find('>');
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view body = text.substr(1, end - 1);
    // A second "<" before the first ">" means that this one starts no tag. In "<x <b>" the first
    // is refused, and the scan reaches "<b>" later.
    if (body.find('<') != std::string_view::npos) return std::nullopt;
    Tag tag{};
    tag.length = end + 1;
    tag.closing = !body.empty() && body.front() == '/';
    if (tag.closing) body.remove_prefix(1);
    std::string_view name = body;
    std::string_view value;
    size_t eq = body.find('=');
    if (eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = Unquote(body.substr(eq + 1));
    }
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (lower == "b" || lower == "i") {
        // Bold and italic take no value, so "<b=1>" stays text, even with nothing after the "=".
        if (eq != std::string_view::npos) return std::nullopt;
        tag.kind = lower == "b" ? TagKind::Bold : TagKind::Italic;
        return tag;
    }
    if (lower == "color") {
        tag.kind = TagKind::Color;
        if (tag.closing)
            return eq == std::string_view::npos ? std::optional<Tag>(tag) : std::nullopt;
        tag.color = ParseColor(value);
        if (!tag.color) return std::nullopt;
        return tag;
    }
    if (lower == "size") {
        tag.kind = TagKind::Size;
        if (tag.closing)
            return eq == std::string_view::npos ? std::optional<Tag>(tag) : std::nullopt;
        int n = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        // The whole value must be a positive number: "12px", "0", an empty value and one too large
        // for an int are all refused.
        if (ec != std::errc() || p != value.data() + value.size() || n <= 0) return std::nullopt;
        tag.size = n;
        return tag;
    }
    return std::nullopt;
}

}  // namespace

std::optional<Color> ParseColor(std::string_view text) {
    text = Unquote(text);
    if (text.empty()) return std::nullopt;
    if (text.front() == '#') {
        std::string_view hex = text.substr(1);
        // All digits are checked first, so the -1 of HexDigit cannot get into the sums below.
        for (char c : hex) {
            if (HexDigit(c) < 0) return std::nullopt;
        }
        auto byteAt = [&](size_t i) { return HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1]); };
        switch (hex.size()) {
            case 3:
            case 4: {
                // Starting at 15 makes the colour opaque when the short form has no alpha digit.
                int v[4] = {15, 15, 15, 15};
                for (size_t i = 0; i < hex.size(); ++i) v[i] = HexDigit(hex[i]);
                // Times 17 doubles a hex digit: 8 becomes 136, which is 0x88, and 15 becomes 255.
                return Color::Rgba8(v[0] * 17, v[1] * 17, v[2] * 17, v[3] * 17);
            }
            case 6:
                return Color::Rgba8(byteAt(0), byteAt(2), byteAt(4));
            case 8:
                return Color::Rgba8(byteAt(0), byteAt(2), byteAt(4), byteAt(6));
            default:
                return std::nullopt;
        }
    }
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    for (const auto& nc : kNamedColors) {
        if (lower == nc.name) {
            return Color::Rgba8(nc.rgba >> 24, (nc.rgba >> 16) & 0xff, (nc.rgba >> 8) & 0xff,
                                nc.rgba & 0xff);
        }
    }
    return std::nullopt;
}

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    std::vector<Color> colors;
    // The last entry of a stack is the style in force, so closing a tag brings back the enclosing
    // one.
    std::vector<int> sizes;
    int bold = 0, italic = 0;
    std::string pending;
    // Stamps the collected text with the current style, so it has to run before a tag changes that
    // style.
    auto flush = [&] {
        if (pending.empty()) return;
        TextRun run;
        run.text = std::move(pending);
        pending.clear();
        if (!colors.empty()) run.color = colors.back();
        if (!sizes.empty()) run.size = sizes.back();
        run.bold = bold > 0;
        run.italic = italic > 0;
        // Tags with nothing between them would otherwise split a run: "a<b></b>b" comes out as the
        // single run "ab".
        if (!runs.empty()) {
            TextRun& last = runs.back();
            if (last.color == run.color && last.size == run.size && last.bold == run.bold &&
                last.italic == run.italic) {
                last.text += run.text;
                return;
            }
        }
        runs.push_back(std::move(run));
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '<') {
            if (auto tag = ReadTag(text.substr(i))) {
                bool applied = true;
                // Each kind closes independently of the others, so tags may overlap: in
                // "<b><color=red>x</b>y" the y is red but no longer bold.
                switch (tag->kind) {
                    case TagKind::Color:
                        if (tag->closing) {
                            if (colors.empty())
                                applied = false;
                            else {
                                flush();
                                colors.pop_back();
                            }
                        } else {
                            flush();
                            colors.push_back(*tag->color);
                        }
                        break;
                    case TagKind::Size:
                        if (tag->closing) {
                            if (sizes.empty())
                                applied = false;
                            else {
                                flush();
                                sizes.pop_back();
                            }
                        } else {
                            flush();
                            sizes.push_back(tag->size);
                        }
                        break;
                    case TagKind::Bold:
                        if (tag->closing) {
                            if (bold == 0)
                                applied = false;
                            else {
                                flush();
                                --bold;
                            }
                        } else {
                            flush();
                            ++bold;
                        }
                        break;
                    case TagKind::Italic:
                        if (tag->closing) {
                            if (italic == 0)
                                applied = false;
                            else {
                                flush();
                                --italic;
                            }
                        } else {
                            flush();
                            ++italic;
                        }
                        break;
                }
                if (applied) {
                    i += tag->length;
                    continue;
                }
            }
        }
        // Also reached by a refused tag or a closing tag with nothing open. Only its "<" is added
        // here; the rest follows as ordinary characters.
        pending += text[i];
        ++i;
    }
    // Text after the last tag is still waiting here. A tag left open simply applies to the end.
    flush();
    return runs;
}

std::string StripTags(std::string_view text) {
    std::string out;
    for (auto& run : ParseRichText(text)) out += run.text;
    return out;
}

int CountLines(std::string_view text) {
    std::string shown = StripTags(text);
    if (shown.empty()) return 0;
    // A final line break counts as starting another line: "a\n" gives 2.
    return 1 + static_cast<int>(std::count(shown.begin(), shown.end(), '\n'));
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text) {
        // Bytes of the form 10xxxxxx continue a code point and are not counted, so a two-byte
        // letter counts once.
        if ((c & 0xC0) != 0x80) ++n;
    }
    return n;
}

std::string Utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Cuts only where the next code point begins, so the last one kept is whole. For a
            // two-byte letter followed by "a", a count of 1 returns two bytes. A shorter text
            // comes back unchanged.
            if (seen == count) return std::string(text.substr(0, i));
            ++seen;
        }
    }
    return std::string(text);
}

std::string EscapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') {
            out += "\xEF\xBC\x9C";  // U+FF1C
        } else if (c == '>') {
            out += "\xEF\xBC\x9E";  // U+FF1E
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace engine
