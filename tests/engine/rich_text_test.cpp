/*
 * Checks the markup text functions on plain strings: what stays visible once tags are removed, how
 * nested tags split text into styled runs, which colour spellings parse, and how lines and
 * characters are counted. The tests share no state, and the table checks print the failing input.
 */
#include <gtest/gtest.h>

#include "engine/rich_text.hpp"

using namespace engine;

namespace {

TEST(RichText, StripTagsTable) {
    struct Row {
        const char* in;
        const char* shown;
    };
    // A tag with a value that cannot be read stays visible together with its closing tag, as
    // color=nosuch shows. An opening tag that is valid but not closed is still removed.
    const Row rows[] = {
        {"<color=red>背包已满</color>", "背包已满"},
        {"<color=#ee0099>破颅者の马加</color>", "破颅者の马加"},
        {"<color=#FFFF00>a</color><size=32>b</size>", "ab"},
        {"<b><i>粗斜</i></b>", "粗斜"},
        {"<color=#80808080>alpha</color>", "alpha"},
        {"<color=#fff>short</color>", "short"},
        {"<color=\"red\">quoted</color>", "quoted"},
        {"<unknown>x</unknown>", "<unknown>x</unknown>"},  // unknown tags stay as text
        {"</color>orphan", "</color>orphan"},              // a closing tag with no opening
        {"<color=nosuch>x</color>", "<color=nosuch>x</color>"},
        {"<size=abc>x</size>", "<size=abc>x</size>"},
        {"<color=red>unclosed", "unclosed"},
        {"a < b > c", "a < b > c"},
        {"", ""},
    };
    for (const Row& r : rows) EXPECT_EQ(StripTags(r.in), r.shown) << r.in;
}

// A new run starts where the style changes. The bold run keeps size 40 from the tag around it, and
// closing the tags restores the outer style.
TEST(RichText, RunsCarryNestedStyles) {
    auto runs = ParseRichText("前<color=red>红<size=40>大<b>粗</b></size></color>后");
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "前");
    EXPECT_FALSE(runs[0].color);
    EXPECT_EQ(runs[1].text, "红");
    EXPECT_EQ(*runs[1].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(runs[2].text, "大");
    EXPECT_EQ(*runs[2].size, 40);
    EXPECT_EQ(runs[3].text, "粗");
    EXPECT_TRUE(runs[3].bold);
    EXPECT_EQ(*runs[3].size, 40);
    EXPECT_EQ(runs[4].text, "后");
    EXPECT_FALSE(runs[4].bold);
    EXPECT_FALSE(runs[4].color);
}

TEST(RichText, ColourForms) {
    struct Row {
        const char* in;
        bool ok;
        Color c;
    };
    // Three digits are doubled, so #f00 equals #ff0000. Eight digits put alpha last, so #ff000000
    // is red with alpha 0.
    const Row rows[] = {
        {"red", true, {1, 0, 0, 1}},
        {"WHITE", true, {1, 1, 1, 1}},
        {"#00ff00", true, {0, 1, 0, 1}},
        {"#f00", true, {1, 0, 0, 1}},
        {"#ff000000", true, {1, 0, 0, 0}},
        {"#12345", false, {}},
        {"#gg0000", false, {}},
        {"", false, {}},
    };
    for (const Row& r : rows) {
        auto c = ParseColor(r.in);
        EXPECT_EQ(c.has_value(), r.ok) << r.in;
        if (c && r.ok) {
            EXPECT_EQ(*c, r.c) << r.in;
        }
    }
}

TEST(RichText, LinesAndCharacters) {
    EXPECT_EQ(CountLines(""), 0);
    EXPECT_EQ(CountLines("一"), 1);
    EXPECT_EQ(CountLines("<color=red>一\n二</color>\n三"), 3);
    // Each Chinese character here takes three bytes, so this string is 9 bytes but 5 characters,
    // and its prefix of 3 characters is 7 bytes.
    EXPECT_EQ(Utf8Length("修仙abc"), 5u);
    EXPECT_EQ(Utf8Prefix("修仙abc", 3), "修仙a");
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
}

}  // namespace
