// One cultivation manual of the role (BasePlayer.heart1 ... heart9) with its four
// skills. The level-up rules and the manual and skill pages belong to the cultivation
// code; this header holds the saved record and its construction.
#pragma once

#include <cstdint>
#include <string>

#include "core/json/fields.hpp"
#include "core/records/skill.hpp"

namespace core {

struct Heart {
    std::string id;          // manual id from the skill table
    int32_t heartIndex = 0;  // the manual's number 1-9, given at construction
    bool use = false;        // the manual is learned
    std::string nickName;
    std::string introduce;
    float learnLevel = 0;    // role level needed to learn it
    float currentLevel = 1;  // read and written through CurrentLevel
    float maxLevel = 0;      // level cap, set when the skill table is loaded
    float exp = 0;           // experience cost of the next level
    float gold = 0;          // gold cost of the next level
    Skill skill1;
    Skill skill2;
    Skill skill3;
    Skill skill4;

    // Page state of the instance that drives the manual pages; not saved.
    int32_t cMin = 0;  // level from which costs grow by rule (1024 once the pages are bound)
    int32_t lvv = 1;   // level steps per press of the level-up button

    Heart() = default;
    explicit Heart(int32_t index) : heartIndex(index) {}

    float CurrentLevel() const { return currentLevel; }
    void CurrentLevel(float value) { currentLevel = value; }

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("heartIndex", heartIndex);
        v("use", use);
        v("nickName", nickName);
        v("introduce", introduce);
        v("learnLevel", learnLevel);
        v("currentLevel", currentLevel);
        v("maxLevel", maxLevel);
        v("exp", exp);
        v("gold", gold);
        v("skill1", skill1);
        v("skill2", skill2);
        v("skill3", skill3);
        v("skill4", skill4);
    }
};

}  // namespace core
