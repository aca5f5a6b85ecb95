// The board of the flip-board puzzle: one entry per cell, 1 white and 0 black. The
// puzzle passes a new board through its JSON text, so it is a record of the visitor.
#pragma once

#include <cstdint>
#include <vector>

namespace core {

struct ChessScore {
    std::vector<int32_t> list;

    template <class V>
    void Fields(V& v) {
        v("list", list);
    }
};

}  // namespace core
