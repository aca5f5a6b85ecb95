// Monster records of the fights. The stage monster (Monster) is a BaseRole built from
// the monster table; the other fight modes have their own small in-memory records.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/base_role.hpp"

namespace core {

struct BaseMonster : BaseRole {
    // Drop entries: an item id and a chance per million joined by "*".
    std::vector<std::string> droplist;
    // Name of the monster's attack, shown in the fight log.
    std::string skill;

    template <class V>
    void Fields(V& v) {
        BaseRole::Fields(v);
        v("droplist", droplist);
        v("skill", skill);
    }
};

struct Monster : BaseMonster {};

// The dream realm's monster, also fought by the pet fight screen.
struct Monster3 {
    std::string id;
    std::string type;
    std::string nickName = "空";
    bool boss = false;
    double attack4 = 0;
    double defence4 = 0;
    double maxHp4 = 0;
    double level = 1;
    double hp = 0;
    float Gold = 0;
    float Exp = 0.0002f;
    double hitRate = 0;
    double crit = 0;
    double critRisistance = 0;
    double dodge = 0;
};

// The secret-realm tower's monster.
struct MonsterAttribute {
    std::string nickName;
    int32_t level = 0;
    double attack = 0;
    double defence = 0;
    double hp = 0;
    double maxhp = 0;
    bool boss = false;

    MonsterAttribute() = default;
    MonsterAttribute(std::string nick, int32_t lv, double atk, double def, double health,
                     bool isBoss)
        : nickName(std::move(nick)),
          level(lv),
          attack(atk),
          defence(def),
          hp(health),
          maxhp(health),
          boss(isBoss) {}
    MonsterAttribute(double atk, double def, double health)
        : attack(atk), defence(def), hp(health), maxhp(health) {}
};

// The immortal-realm dungeon's monster, one row of its table.
struct MMonster {
    std::string id;
    std::string nick;
    int32_t level = 0;
    std::string mType;  // the dungeon location "1", "2", ... the monster belongs to
    double attack = 0;
    double defence = 0;
    double hp = 0;
    double maxHp = 0;
    float gold = 0;
    float exp = 0;
};

// The tower-of-heaven monster.
struct NewMonster {
    double attack = 0;
    double defence = 0;
    double hp = 0;
    double maxhp = 0;
    std::string nickName;
    std::string introduce;
    int64_t level = 0;
    bool boss = false;
};

}  // namespace core
