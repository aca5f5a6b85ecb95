// One skill: of a heart manual, of an active slot, or of the item-learned lists.
#pragma once

#include <cstdint>
#include <string>

namespace core {

struct Skill {
    std::string id = "001";
    int32_t heartIndex = 0;
    std::string nickName = "普通攻击";
    std::string introduce;
    int32_t targetCount = 1;
    bool use = false;
    bool main = false;
    int32_t level = 1;

    int32_t Level() const { return level; }
    void Level(int32_t value) { level = value; }

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("heartIndex", heartIndex);
        v("nickName", nickName);
        v("introduce", introduce);
        v("targetCount", targetCount);
        v("use", use);
        v("main", main);
        v("level", level);
    }
};

}  // namespace core
