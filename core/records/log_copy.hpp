// The role's record of one stage (attempts, clears, boss respawn), or of one timed
// expedition (mining, farming, fishing).
#pragma once

#include <cstdint>
#include <string>

namespace core {

struct LogCopy {
    std::string id;
    int32_t maptype = 0;
    bool clear = false;
    float limitCount = 3.0f;
    float alreadyCount = 0;
    float addcount = 0;
    std::string dietime;
    std::string birthtime;
    bool die = false;
    float wince = 0;
    int32_t maxFloor = 0;

    // Properties: plain stored values over the fields.
    float LimitCount() const { return limitCount; }
    void LimitCount(float value) { limitCount = value; }
    float AlreadyCount() const { return alreadyCount; }
    void AlreadyCount(float value) { alreadyCount = value; }

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("maptype", maptype);
        v("clear", clear);
        v("limitCount", limitCount);
        v("alreadyCount", alreadyCount);
        v("addcount", addcount);
        v("dietime", dietime);
        v("birthtime", birthtime);
        v("die", die);
        v("wince", wince);
        v("maxFloor", maxFloor);
    }
};

}  // namespace core
