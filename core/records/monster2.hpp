// The partner mode's monster and map rows (in memory only; the partner's fights read
// them from the packaged tables "A_New_Config/Monster" and "A_New_Config/Map_Normal").
#pragma once

#include <cstdint>
#include <string>

namespace core {

struct Monster2 {
    int32_t id = 0;
    std::string nick;
    int32_t level = 0;
    float attack = 0;
    float defence = 0;
    float hp = 0;  // not in the table: set to maxHp when a fight begins
    float maxHp = 0;
    int32_t lingshi = 0;  // partner currency paid for a win
    int32_t exp = 0;      // experience paid for a win
    std::string introduce;
};

// A floor of the partner's spirit-beast tower (a row of "A_New_Config/Monster_LingShouTa"):
// its monster, whose lingshi is the fragments of a win and exp the experience of a win,
// and what a sweep from this floor pays.
struct TowerFloor {
    Monster2 monster;
    float clearExp = 0;
    int32_t clearSoul = 0;
};

// A partner map row: a normal map (its id is its first monster's), a copy (id 1000001
// up) or a boss (id 2000001 up).
struct MapNormal {
    int32_t id = 0;
    int32_t level = 0;
    std::string nick;
    std::string introduce;
};

}  // namespace core
