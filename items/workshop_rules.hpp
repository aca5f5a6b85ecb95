// The numbers of the workshop and the merchants, apart from their panels: breakthrough
// levels, god-gear tiers, suit costs, the exchange shops' prices and batches, the cloth
// exchange, and the costs of the appearance pieces and the magic treasure.
#pragma once

#include <array>
#include <vector>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/records/equipment.hpp"

namespace items {

// The role level at which the breakthrough of count `rb` is offered; none from 17 on.
// Count 7 is offered at 255 (and at 299, see BreakthroughShown).
std::optional<int32_t> BreakthroughLevel(int32_t rb);
// Whether the breakthrough button shows for this count and level; `rb` becomes 8 first
// for count 7 at level 299.
bool BreakthroughShown(int32_t& rb, int32_t level);

// --- God gear ---------------------------------------------------------------------------
struct GodTier {
    int32_t tier;
    int32_t generationLevel;  // the level passed to generation
    int32_t pieceLevel;       // the piece level (the material quality of generation)
    int32_t k;                // cost factor: 100 k "玄星石", 20 k "极冰石胆"
};
const std::array<GodTier, 4>& GodTiers();
// The tier offered for the worn pieces of slots 0 to 7: the next tier when all eight are
// god gear whose lowest level is exactly 105, 155 or 205; tier 1 otherwise.
const GodTier& GodTierFor(const std::vector<core::Equipment>& worn);

// --- Suits ------------------------------------------------------------------------------
struct SuitCost {
    int64_t jin = 0;  // "精金石"
    int64_t tan = 0;  // "坦桑石"
    int64_t mo = 0;   // "大魔石"
};
// The base amount of a piece level (the level taken as an integer).
int64_t SuitBase(int32_t level);
// The "坦桑石" amount of a piece level.
int64_t SuitTan(int32_t level);
// The cost of raising a suit from `tier` (0 to 2); tier 3 quotes the tier-0 amounts with
// 3 "大魔石".
SuitCost SuitStep(int32_t level, int32_t tier);
// What decomposing a suit of `tier` returns; an amount of 0 or less is not returned.
SuitCost SuitReturn(int32_t level, int32_t tier);

// --- Exchange shops ---------------------------------------------------------------------
// The batch a batch button gives: above role level 350, 10, 100 and 1000 become
// 100,000, 1,000,000 and 10,000,000.
int64_t ShopBatch(int64_t shift, float roleLevel);
// The "小魔石" price: whole part of (rb x 0.25 + 1) x batch (single precision) x unit.
int64_t MagicStonePrice(int32_t rb, int64_t batch, int32_t unit);
// The "天罚残页" price: unit x batch.
int64_t SuperBookPrice(int64_t batch, int32_t unit);
// The largest price one purchase may pay.
constexpr int64_t kPriceLimit = 2147483647;

// --- Cloth ------------------------------------------------------------------------------
// The cloth of level 1 to 5 needed for one "玄星石".
int32_t ClothRate(int32_t level);
struct ClothExchange {
    int64_t offered;  // x: the stack, at most 2,100,000,000
    int64_t stones;   // b
    int64_t cloth;    // c: the cloth taken
};
ClothExchange ClothFor(int32_t level, float stack);

// --- Appearance pieces and the treasure --------------------------------------------------
// The material of one level-up of a piece at level L.
int64_t AppearanceCost(int32_t level, bool cardB);
// The pearls of one treasure upgrade: stars s, "+" level p, role level, the smallest of the
// four pearl stacks. None when nothing can be raised (above role level 260 with fewer
// than 1000 pearls, or when the pearls would buy no step).
std::optional<int64_t> TreasureNeed(int32_t s, int32_t p, float roleLevel, float smallestStack);
// The steps the pearls `need` buy above role level 260.
int64_t TreasureSteps(int64_t need);

}  // namespace items
