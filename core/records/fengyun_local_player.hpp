// The player's own state in the partner faction war, kept in the role's LogSetting.ff.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json/fields.hpp"

namespace core {

struct FengYunLocalPlayer {
    int32_t mvp = 0;
    int32_t score = 0;
    std::string getReward;  // key of the last claimed reward
    int32_t sign = 1;       // the player's side (1 or 2)
    std::vector<int32_t> list;
    std::vector<std::string> join;  // keys of the contests joined

    template <class V>
    void Fields(V& v) {
        v("mvp", mvp);
        v("score", score);
        v("getReward", getReward);
        v("sign", sign);
        v("list", list);
        v("join", join);
    }
};

}  // namespace core
