// One equipment piece of the partner: the twelve worn pieces of PlayerCopy.equipList
// and the unworn pieces of the partner bag. Generation, the artifact, combat power and
// the description text are the partner mode's; this header holds the saved record.
#pragma once

#include <cstdint>
#include <string>

#include "core/json/fields.hpp"

namespace core {

struct Equipment2 {
    std::string id = "0";  // game-clock ticks, "-" and the partner's piece counter
    float ce = 0;          // combat power of the piece
    std::string area;      // slot name ("长剑" ... "法宝"); "" marks an empty worn slot
    int32_t level = 0;     // wear level
    std::string nick;      // display name
    float baseAttack = 0;
    float baseDefence = 0;
    float baseHP = 0;
    float attack = 0;
    float defence = 0;
    float maxHp = 0;
    float attackPoint = 0;    // strength points ("力量")
    float defencePoint = 0;   // endurance points ("耐力")
    float hpPoint = 0;        // vitality points ("体力")
    float allPoint = 0;       // points to all attributes ("所有属性")
    float finalHit = 0;       // final damage, a fraction (0.05 = 5 %)
    float reduce = 0;         // damage reduction, a fraction
    float expMore = 0;        // experience bonus, a fraction; only shown
    int32_t lvReduce = 0;     // wear-level reduction
    float baseAttPow = 0;     // kept in the save only
    float skillHit = 0;       // skill damage, a fraction
    float pojia = 0;          // armour break; only shown
    int32_t price = 0;        // kept in the save only
    int32_t quality = 0;      // 1 to 5: green, blue, purple, yellow, red
    std::string introduce;    // kept in the save only
    bool lockItem = false;    // locked against sale and recycling
    bool collcetion = false;  // kept in the save only
    std::string made;  // source text: "怪物掉落", "重铸" + old level, "系统", "GM" ...
    std::string icon;  // sprite name under "UI/Equipment/"
    int32_t star = 0;  // stars, 0 to 6

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("ce", ce);
        v("area", area);
        v("level", level);
        v("nick", nick);
        v("baseAttack", baseAttack);
        v("baseDefence", baseDefence);
        v("baseHP", baseHP);
        v("attack", attack);
        v("defence", defence);
        v("maxHp", maxHp);
        v("attackPoint", attackPoint);
        v("defencePoint", defencePoint);
        v("hpPoint", hpPoint);
        v("allPoint", allPoint);
        v("finalHit", finalHit);
        v("reduce", reduce);
        v("expMore", expMore);
        v("lvReduce", lvReduce);
        v("baseAttPow", baseAttPow);
        v("skillHit", skillHit);
        v("pojia", pojia);
        v("price", price);
        v("quality", quality);
        v("introduce", introduce);
        v("lockItem", lockItem);
        v("collcetion", collcetion);
        v("made", made);
        v("icon", icon);
        v("star", star);
    }
};

}  // namespace core
