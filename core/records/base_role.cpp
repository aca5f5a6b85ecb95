/*
 * Makes a stage monster stronger by tagging its name and scaling one stat, its gold or its
 * experience. Each Strengthen method first calls GetName, which finds the tier, extends nickName
 * and returns the multiplier for the arithmetic that follows. Nothing marks an operation as done,
 * so a repeated call adds another tag and scales again.
 */
#include "core/records/base_role.hpp"

namespace core {

namespace {

// The pointers refer to string literals, so a Tier can be copied freely and owns nothing.
struct Tier {
    float multiplier;
    const char* opening;
    const char* closing;
};

// Decoration and multiplier of each strength tier; any value outside them acts as Lord.
Tier TierOf(MonsterStrength ms) {
    switch (ms) {
        case MonsterStrength::Normal:
            return {1.2f, "[", "]"};
        case MonsterStrength::Commonly:
            return {1.5f, "【", "】"};
        case MonsterStrength::SmallHead:
            return {1.95f, "[强", "]"};
        case MonsterStrength::EVIL:
            return {3.21f, "[强", "]"};
        case MonsterStrength::Lord:
        default:
            return {2.33f, "【强", "】"};
    }
}

}  // namespace

float BaseRole::GetName(MonsterStrength ms, std::string_view mark) {
    Tier tier = TierOf(ms);
    // Appends in place: "X" with EVIL and mark "攻" becomes "X[强攻]".
    nickName += tier.opening;
    nickName += mark;
    nickName += tier.closing;
    return tier.multiplier;
}

// The stat factor m x 5 is a 32-bit float product, taken before it meets the stat.
void BaseRole::StrengthenAttack(MonsterStrength ms, bool addexp) {
    float m = GetName(ms, "攻");
    float factor = m * 5.0f;
    attack2 = attack2 * factor;
    if (addexp) Exp(Exp() * m);
}

void BaseRole::StrengthenDefence(MonsterStrength ms, bool addexp) {
    float m = GetName(ms, "防");
    float factor = m * 5.0f;
    defence2 = defence2 * factor;
    if (addexp) Exp(Exp() * m);
}

void BaseRole::StrengthenHp(MonsterStrength ms, bool addexp) {
    float m = GetName(ms, "体");
    float factor = m * 5.0f;
    maxHp2 = maxHp2 * factor;
    // Refills health to the raised maximum; without this the monster would keep its earlier hp.
    hp = maxHp2;
    if (addexp) Exp(Exp() * m);
}

void BaseRole::StrengthenGold(MonsterStrength ms, bool addexp) {
    float m = GetName(ms, "金");
    Gold(Gold() * m);
    if (addexp) Exp(Exp() * m);
}

void BaseRole::StrengthenExp(MonsterStrength ms) {
    float m = GetName(ms, "经");
    float factor = m * 5.0f;
    Gold(Gold() * m);
    // Experience takes the fivefold factor here and gold the bare multiplier: Normal gives about 6
    // and 1.2.
    Exp(Exp() * factor);
}

}  // namespace core
