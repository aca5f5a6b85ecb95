/*
 * Cuts the default notice text at its separators and checks what stands at each position. The one
 * test first passes the text through CheckNoticeText, where an empty answer means accepted, then
 * splits it with Cut at "￥", "^" and "(" in turn. The sizes are asserted before the parts are
 * indexed, so a shorter text fails instead of reading past the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/role_service.hpp"

using server::CheckNoticeText;
using server::DefaultNoticeText;

namespace {

// Keeps empty parts, so n separators give n + 1 parts: "a--b" cut at "-" gives "a", "" and "b".
// The separator must not be empty, or start would stop moving.
std::vector<std::string> Cut(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + separator.size();
    }
}

// The placeholder notice is read by position, the way the game cuts it: the panel shows
// the body's fields 0, 3, 4 and 5, and the hall-of-fame lists come from the "(" cut.
TEST(NoticeText, PlaceholderNoticeCutsAsTheGameReadsIt) {
    const std::string text = DefaultNoticeText(3);
    EXPECT_EQ(CheckNoticeText(1, text), "");

    std::vector<std::string> yen = Cut(text, "￥");
    ASSERT_GE(yen.size(), 5u);
    EXPECT_EQ(yen[4], "0") << "the welfare marker holds no digits of the lists";
    std::vector<std::string> body = Cut(yen[0], "^");
    ASSERT_EQ(body.size(), 6u);
    const std::string panel = body[0] + body[3] + body[4] + body[5];
    EXPECT_NE(panel.find("欢迎来到修仙世界"), std::string::npos);
    EXPECT_EQ(panel.find("虚位以待"), std::string::npos) << "the hall of fame is not notice text";
    EXPECT_EQ(panel.find('('), std::string::npos);
    EXPECT_EQ(body[1], "3") << "the newest area";
    EXPECT_EQ(Cut(body[2], "-").size(), 6u) << "the guild boss's event window is six numbers";

    std::vector<std::string> lists = Cut(text, "(");
    ASSERT_GE(lists.size(), 6u);
    for (size_t index : {1u, 4u, 5u}) {
        std::vector<std::string> entries = Cut(lists[index], "+");
        EXPECT_EQ(entries.size(), 20u) << "list " << index;
        for (const std::string& e : entries) EXPECT_EQ(Cut(e, "-").size(), 3u) << e;
    }
}

}  // namespace
