// What the partner's rule tests build from: a stack of a partner item and the rows of a
// packaged table.
#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/records/item2.hpp"
#include "core/text/text.hpp"

namespace partnertest {

inline core::Item2 Stack(const std::string& id, const std::string& nick, int64_t count = 0) {
    core::Item2 s;
    s.id = id;
    s.nick = nick;
    s.count = count;
    s.quality = 4;
    s.bigType = "材料";
    return s;
}

inline std::vector<std::string> PackagedRows(const char* table) {
    std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/" + table + ".txt");
    std::stringstream text;
    text << in.rdbuf();
    return core::SplitCopies(text.str(), '&');
}

}  // namespace partnertest
