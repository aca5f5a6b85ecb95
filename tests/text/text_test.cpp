// The text helpers every layer cuts, trims and parses with.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/text/text.hpp"
#include "core/text/utf8.hpp"

namespace {

using Pieces = std::vector<std::string>;

Pieces Copy(const std::vector<std::string_view>& views) {
    return Pieces(views.begin(), views.end());
}

TEST(Text, SplitKeepsEveryPiece) {
    struct Case {
        std::string_view text;
        std::string_view separator;
        Pieces pieces;
    };
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b,", ",", {"a", "", "b", ""}},
        {",", ",", {"", ""}},
        {"", ",", {""}},
        {"no separator", ",", {"no separator"}},
        {"a￥b￥", "￥", {"a", "b", ""}},
        {"1^^2", "^^", {"1", "2"}},
        {"x^^^y", "^^", {"x", "^y"}},
        {"whole", "", {"whole"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Copy(core::Split(c.text, c.separator)), c.pieces) << c.text;
        EXPECT_EQ(core::SplitCopies(c.text, c.separator), c.pieces) << c.text;
        if (c.separator.size() == 1) {
            EXPECT_EQ(Copy(core::Split(c.text, c.separator[0])), c.pieces) << c.text;
            EXPECT_EQ(core::SplitCopies(c.text, c.separator[0]), c.pieces) << c.text;
        }
    }
}

TEST(Text, SplitViewsPointIntoTheText) {
    const std::string text = "ab#cd";
    const std::vector<std::string_view> parts = core::Split(text, '#');
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].data(), text.data() + 3);
}

TEST(Text, TrimTakesTheWhiteSpaceOfEitherEnd) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  a b  ", "a b"}, {"\t\r\n\f\vx\v\f\n\r\t", "x"}, {"   ", ""}, {"", ""},
        {"a", "a"},         {"\u3000a", "\u3000a"},  // wide spaces are text, not white space
    };
    for (const auto& [text, trimmed] : cases) EXPECT_EQ(core::Trim(text), trimmed) << text;
}

TEST(Text, ParseWholeTakesOnlyAWholeNumber) {
    struct Case {
        std::string_view text;
        std::optional<int64_t> wide;
        std::optional<int32_t> narrow;
    };
    const Case cases[] = {
        {"0", 0, 0},
        {"-12", -12, -12},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", 2147483648LL, std::nullopt},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min(), std::nullopt},
        {"9223372036854775808", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"+1", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"1 ", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"1.5", std::nullopt, std::nullopt},
        {"-", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::ParseWhole<int64_t>(c.text), c.wide) << '"' << c.text << '"';
        EXPECT_EQ(core::ParseWhole<int32_t>(c.text), c.narrow) << '"' << c.text << '"';
    }
}

TEST(Text, AppendUtf8WritesEachLength) {
    const std::pair<char32_t, std::string_view> cases[] = {
        {U'A', "A"},
        {U'\u00e9', "\xc3\xa9"},
        {U'\u4fee', "\xe4\xbf\xae"},  // 修
        {U'\U0001F600', "\xf0\x9f\x98\x80"},
        {U'\uFFFD', "\xef\xbf\xbd"},
    };
    for (const auto& [cp, bytes] : cases) {
        std::string out = "x";
        core::AppendUtf8(out, cp);
        EXPECT_EQ(out, "x" + std::string(bytes)) << static_cast<uint32_t>(cp);
    }
}

// The vectorised check against the byte-wise reading: each sequence at every offset of a
// longer text, so it lands at each place of the blocks the check reads at once.
TEST(Text, IsWellFormedUtf8AgreesWithTheByteWiseReading) {
    const std::string_view sequences[] = {
        "修",
        "\xC3\xA9",
        "\xF0\x9F\x98\x80",
        "\xE0\xA0\x80",
        "\xED\x9F\xBF",
        "\xEF\xBF\xBD",
        "\xF4\x8F\xBF\xBF",
        // ill-formed: cut, stray continuation, overlong, surrogate, beyond U+10FFFF
        "\xE4\xBF",
        "\x80",
        "\xC0\xAF",
        "\xE0\x9F\xBF",
        "\xED\xA0\x80",
        "\xF4\x90\x80\x80",
        "\xF8\x88\x80\x80\x80",
        "\xFF",
        "\xC2",
    };
    for (std::string_view sequence : sequences) {
        for (std::size_t at = 0; at <= 70; ++at) {
            std::string text(at, 'a');
            text += sequence;
            text += std::string(70 - at, 'b');
            const bool byteWise = core::EncryptionCode::ReadAsUtf8(text) == text;
            EXPECT_EQ(core::IsWellFormedUtf8(text), byteWise) << at << ": " << text;
            EXPECT_EQ(core::EncryptionCode::IsWellFormedUtf8(text), byteWise) << at;
        }
        // At the very end, where a cut sequence has nothing after it.
        const std::string text = std::string(33, 'c') + std::string(sequence);
        EXPECT_EQ(core::IsWellFormedUtf8(text), core::EncryptionCode::ReadAsUtf8(text) == text);
    }
    EXPECT_TRUE(core::IsWellFormedUtf8(""));
}

TEST(Text, FindJsonSpecialFindsTheFirstByteToEscape) {
    // Chinese and plain bytes, then one byte JSON escapes at each offset.
    const std::string body = "上古神兵 <color=ff00ff> 斩妖除魔 0123456789 abcdefghij";
    const char specials[] = {'"', '\\', '\n', '\x01', '\x1F', '#'};
    for (char special : specials) {
        for (std::size_t at = 0; at <= body.size(); ++at) {
            std::string text = body;
            text.insert(at, 1, special);
            const bool hash = special == '#';
            EXPECT_EQ(core::FindJsonSpecial(text, 0, hash), at) << int(special) << " at " << at;
            if (hash) {
                EXPECT_EQ(core::FindJsonSpecial(text, 0, false), text.size());
            }
            // Looking from past it finds nothing more.
            EXPECT_EQ(core::FindJsonSpecial(text, at + 1, hash), text.size());
        }
    }
    // DEL and the bytes of UTF-8 sequences are carried as they are.
    EXPECT_EQ(core::FindJsonSpecial("\x7F"
                                    "\xE4\xBF\xAE"
                                    "\x20~",
                                    0),
              6u);
}

TEST(Text, JsonEscapesGoBothWays) {
    // The seven bytes with a two-character escape, and their letters.
    const std::pair<char, char> escapes[] = {{'"', '"'},  {'\\', '\\'}, {'\n', 'n'}, {'\r', 'r'},
                                             {'\t', 't'}, {'\b', 'b'},  {'\f', 'f'}};
    for (const auto& [byte, letter] : escapes) {
        EXPECT_EQ(core::JsonEscapeLetter(byte), letter) << int(byte);
        EXPECT_EQ(core::JsonEscapedByte(letter), byte) << letter;
    }
    // "\/" is read but never written: the writer leaves "/" as it is.
    EXPECT_EQ(core::JsonEscapedByte('/'), '/');
    EXPECT_EQ(core::JsonEscapeLetter('/'), 0);
    // Every other byte is written plain or as \u00XX; "\u" and other letters make no
    // short escape.
    int written = 0;
    for (int c = 0; c < 256; ++c) written += core::JsonEscapeLetter(static_cast<char>(c)) != 0;
    EXPECT_EQ(written, 7);
    for (char letter : {'u', 'a', 'x', '0', 'N', '#', '\0'})
        EXPECT_EQ(core::JsonEscapedByte(letter), 0) << letter;
}

}  // namespace
