// The guild shop's rules: the ten entries, the boss level's quantity and price factors,
// the guild level's discount, the role's share of the limit, and one purchase worked out
// on the role's contribution and purchase counts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/records/shared_world.hpp"

namespace core {
struct Player;
}

namespace guild {

struct ShopItem {
    int32_t index = 0;
    std::string nick;
    int32_t limitCount = 0;
    int32_t buyCount = 0;
    int32_t price = 0;
};
const std::array<ShopItem, 10>& ShopItems();

// The library item an entry sells and the pieces per unit (the pages rule).
void NewMethod2(std::string& nick, int32_t& lCount);

// The boss-level share C = (L div 10 × 0.0001 + 0.003) × L.
float BossBonus(int32_t copyLV);
struct ShopFactors {
    float moreCount = 1;  // quantity factor
    float fa = 1;         // price factor
};
// `bossLevel` from the kill snapshot (or the record), `guildLevel` from the record.
ShopFactors ShopFactorsOf(int32_t bossLevel, int32_t guildLevel);

// The count field: a whole number raised to 1 and lowered to 10000.
int32_t ShopCountInput(std::string_view text);

// The role's share of the limit after the purchase dialog's rules (table, cap, rounds).
float ShareOf(float abd, int32_t abe, int32_t guildLevel, float roleLevel);
// The level from which the rounds bonus applies.
int32_t ShareThreshold(int32_t guildLevel);
// What the role may still buy of the entry.
int32_t LimitLeft(const ShopItem& item, const ShopFactors& f, float abd, int32_t bought);

// The membership bonus on an amount, and its suffix.
struct VipBonus {
    float factor = 1;
    const char* suffix = "";
};
VipBonus VipBonusOf(int32_t vip);

struct Purchase {
    bool ok = false;
    std::string refusal;  // the tip or dialog of a refused purchase
    bool refusalIsDialog = false;
    int32_t count = 0;   // units bought (b)
    float cost = 0;      // P
    int32_t amount = 0;  // pieces given, with the membership bonus
    std::string suffix;
};
// Works out the purchase of `b` units (0: all that is left) and, when it goes through,
// takes the contribution and counts the units on the role.
Purchase Buy(core::Player& role, const ShopItem& item, const ShopFactors& f, int32_t b,
             int32_t limit);

}  // namespace guild
