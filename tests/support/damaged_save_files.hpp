// The kinds of damage a local save file "data2.xml" is found with: each row is the
// file's whole content, made from a good file as the game writes it. Every one of them
// is a file that exists but yields no role, so every road into the game must treat it
// as an unreadable save, never as a new player.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct DamagedSaveFile {
    const char* name;  // also the test's name: letters, digits and '_' only
    std::string content;
};

namespace detail {

inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The good file with the text of the role holder removed.
inline std::string WithoutRoleText(std::string text) {
    const std::string open = "Player=\"1\">";
    const std::size_t from = text.find(open);
    if (from == std::string::npos) return text;
    const std::size_t start = from + open.size();
    const std::size_t end = text.find('<', start);
    return text.erase(start, end - start);
}

}  // namespace detail

// `good` is a save file as the local save writes it, with a role in it.
inline std::vector<DamagedSaveFile> DamagedSaveFiles(const std::string& good) {
    // Rows are cut from the good file by its text; one without a role holder would
    // make rows that are not what their names say.
    if (good.find("Player=\"1\">") == std::string::npos) return {};
    using detail::Replaced;
    std::string nulInTag = good;
    const std::size_t tag = good.find("<mission");
    nulInTag.insert(tag == std::string::npos ? 0 : tag + 4, 1, '\0');
    return {
        {"truncated", good.substr(0, good.size() / 2)},
        {"empty", ""},
        {"binary", std::string("\x1F\x8B\x08\x00\x00\x00\x00\x00\x00\x03\xff\xfe\x00\x81", 14)},
        {"nul_inside_a_tag", nulInTag},
        {"wrong_root", Replaced(good, "PLAYER", "SAVE")},
        {"holders_missing",
         "<?xml version=\"1.0\"?>\n<PLAYER>\n  <messages id=\"1\" />\n</PLAYER>\n"},
        {"holder_renamed", Replaced(good, "Player=\"1\"", "Role=\"1\"")},
        {"player_9", Replaced(good, "Player=\"1\"", "Player=\"9\"")},
        {"empty_holders",
         "<?xml version=\"1.0\"?>\n<PLAYER>\n  <messages id=\"1\">\n    <contents Equipment=\"2\" "
         "/>\n"
         "    <mission Player=\"1\" />\n    <mission Bag=\"3\" />\n  </messages>\n</PLAYER>\n"},
        {"empty_role_holder", detail::WithoutRoleText(good)},
    };
}

}  // namespace testsupport

namespace testsupport {

// The rows' names, for tests that make the rows from their own good file later.
inline std::vector<std::string> DamagedSaveFileNames() {
    std::vector<std::string> names;
    for (const DamagedSaveFile& row : DamagedSaveFiles(
             "<PLAYER><messages id=\"1\"><mission Player=\"1\">r</mission></messages></PLAYER>"))
        names.push_back(row.name);
    return names;
}

}  // namespace testsupport
