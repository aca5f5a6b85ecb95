// Secret-realm tower progress and the diamond-talisman factor of the role (field `log3`).
#pragma once

#include <cstdint>
#include <string>

namespace core {

// Each initializer here is the value a freshly constructed record starts with. The numbered groups
// differ in type: b is text, c is float, and a is int32_t except for a1.
struct Log3 {
    int32_t maxClearedXianJieLevel = 0;
    std::string clearedXianJieLevels;
    // Starts at 1 where the rest of the group starts at 0, so zeroing all the a fields is not the
    // same as constructing a new Log3.
    float a1 = 1.0f;
    int32_t a2 = 0;
    int32_t a3 = 0;
    int32_t a4 = 0;
    int32_t a5 = 0;
    int32_t a6 = 0;
    int32_t a7 = 0;
    int32_t a8 = 0;
    // a0 comes after a8 and there is no a9; Fields keeps this order.
    int32_t a0 = 0;
    std::string b1;
    std::string b2;
    std::string b3;
    std::string b4;
    std::string b5;
    std::string b6;
    std::string b7;
    std::string b8;
    std::string b0;
    float c1 = 0;
    float c2 = 0;
    float c3 = 0;
    float c4 = 0;
    float c5 = 0;
    float c6 = 0;
    float c7 = 0;
    float c8 = 0;
    float c0 = 0;

    template <class V>
    void Fields(V& v) {
        v("maxClearedXianJieLevel", maxClearedXianJieLevel);
        v("clearedXianJieLevels", clearedXianJieLevels);
        v("a1", a1);
        v("a2", a2);
        v("a3", a3);
        v("a4", a4);
        v("a5", a5);
        v("a6", a6);
        v("a7", a7);
        v("a8", a8);
        v("a0", a0);
        v("b1", b1);
        v("b2", b2);
        v("b3", b3);
        v("b4", b4);
        v("b5", b5);
        v("b6", b6);
        v("b7", b7);
        v("b8", b8);
        v("b0", b0);
        v("c1", c1);
        v("c2", c2);
        v("c3", c3);
        v("c4", c4);
        v("c5", c5);
        v("c6", c6);
        v("c7", c7);
        v("c8", c8);
        v("c0", c0);
    }
};

}  // namespace core
