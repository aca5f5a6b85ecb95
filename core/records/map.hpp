// One stage of the map table (in memory only).
#pragma once

#include <cstdint>
#include <string>

namespace core {

struct Map {
    std::string id;
    std::string nickName = "新手村";
    float level = 1;
    std::string monsterID;  // entries "monster id/count" joined by "+"
    int32_t maptype = 0;    // 1 normal, 2 dungeon, 3 secret realm, 4 BOSS, 5 battlefield
    std::string plant;
    std::string introduce;
    bool clearup = false;  // a sweep is simulating fights on this stage
    float currentIndex = 0;
    float maxIndex = 0;
    float limitCount = 0;

    float LimitCount() const { return limitCount; }
    void LimitCount(float value) { limitCount = value; }
};

}  // namespace core
