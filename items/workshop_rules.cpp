/*
 * Computes levels, costs and prices from the numbers passed in, with no state beyond constant
 * tables. The breakthrough count is the one argument that gets changed. Fractions are cut towards
 * zero, often at each intermediate step, so the order of the casts and the mix of single and
 * double precision are part of the result.
 */
#include "items/workshop_rules.hpp"

#include <algorithm>
#include <cmath>

#include "items/equipment_make.hpp"

namespace items {

namespace {

// Breakthrough count -> the level it is offered at.
constexpr std::array<int32_t, 17> kBreakthrough = {59,  89,  119, 149, 179, 209, 239, 255, 299,
                                                   349, 399, 449, 499, 549, 599, 649, 699};

constexpr std::array<GodTier, 4> kGodTiers = {{
    {1, 320, 105, 1},
    {2, 330, 155, 2},
    {3, 340, 205, 4},
    {4, 350, 255, 8},
}};

constexpr std::array<int32_t, 5> kClothRates = {378, 277, 166, 55, 33};

int64_t Whole(double v) { return static_cast<int64_t>(std::trunc(v)); }

}  // namespace

std::optional<int32_t> BreakthroughLevel(int32_t rb) {
    if (rb < 0 || rb >= static_cast<int32_t>(kBreakthrough.size())) return std::nullopt;
    return kBreakthrough[static_cast<std::size_t>(rb)];
}

// The table gives 255 for count 7, so at level 299 the count has to move to 8 before the lookup
// can match. The caller's count stays changed.
bool BreakthroughShown(int32_t& rb, int32_t level) {
    if (rb == 7 && level == 299) rb = 8;
    std::optional<int32_t> at = BreakthroughLevel(rb);
    return at && *at == level;
}

const std::array<GodTier, 4>& GodTiers() { return kGodTiers; }

// Eight god pieces give 8 times the lowest level: 840, 1240 and 1640 stand for 105, 155 and 205.
// With fewer than eight, m stays at 305 or below and matches none of them, so the first tier is
// returned.
const GodTier& GodTierFor(const std::vector<core::Equipment>& worn) {
    int32_t g = 0;
    int32_t m = 305;
    for (std::size_t k = 0; k < 8 && k < worn.size(); ++k) {
        const core::Equipment& e = worn[k];
        if (!IsGodGear(e)) continue;
        ++g;
        m = std::min(m, static_cast<int32_t>(std::trunc(e.level)));
    }
    const int32_t v = g == 8 ? 8 * m : m;
    if (v == 840) return kGodTiers[1];
    if (v == 1240) return kGodTiers[2];
    if (v == 1640) return kGodTiers[3];
    return kGodTiers[0];
}

// Level 105 gives 0.1165 + 1.61 = 1.7265, times 50 is 86.325, so 86.
int64_t SuitBase(int32_t level) {
    // The factor is worked in single precision, the base in double: the amounts players
    // know come from exactly this mix.
    const float s = static_cast<float>(level - 100) * 0.1f * 0.233f;
    return Whole((static_cast<double>(s) + 1.61) * 50.0);
}

int64_t SuitTan(int32_t level) {
    return Whole(static_cast<double>(static_cast<float>(SuitBase(level)) * 0.23f));
}

// Each step multiplies by 1.23, and 1.5129 is its square. At level 105 the base is 86 and the
// second amount 19: tier 1 costs 105 and 19, tier 2 costs 130, 23 and 3.
SuitCost SuitStep(int32_t level, int32_t tier) {
    const int64_t base = SuitBase(level);
    const int64_t tan = SuitTan(level);
    switch (tier) {
        case 0:
            return {base, 0, 0};
        case 1:
            return {Whole(static_cast<double>(base) * 1.23), tan, 0};
        case 2:
            return {Whole(static_cast<double>(base) * 1.5129),
                    Whole(static_cast<double>(tan) * 1.23), 3};
        default:
            return {base, tan, 3};
    }
}

// At level 105, tier 2 returns 154, 17 and 0. Tier 1 would give -2 for the last amount, which the
// clamp turns into 0.
SuitCost SuitReturn(int32_t level, int32_t tier) {
    const int64_t base = SuitBase(level);
    const int64_t tan = SuitTan(level);
    SuitCost r;
    r.jin = std::max<int64_t>(0, Whole(static_cast<double>(base) * tier * 0.9));
    r.tan = std::max<int64_t>(0, Whole(static_cast<double>(tan) * (tier - 1) * 0.9));
    r.mo = std::max<int64_t>(0, Whole(static_cast<double>(3 * tier - 6) * 0.9));
    return r;
}

int64_t ShopBatch(int64_t shift, float roleLevel) {
    if (roleLevel > 350) {
        if (shift == 10) return 100000;
        if (shift == 100) return 1000000;
        if (shift == 1000) return 10000000;
    }
    return shift;
}

int64_t MagicStonePrice(int32_t rb, int64_t batch, int32_t unit) {
    const float a = (static_cast<float>(rb) * 0.25f + 1.0f) * static_cast<float>(batch);
    return Whole(static_cast<double>(a) * unit);
}

int64_t SuperBookPrice(int64_t batch, int32_t unit) { return batch * unit; }

int32_t ClothRate(int32_t level) {
    if (level < 1 || level > 5) return 0;
    return kClothRates[static_cast<std::size_t>(level - 1)];
}

// A stack of 1000 at level 1 gives 1000 / 378 = 2 stones for 756 cloth, so the remainder is not
// taken. A level outside 1 to 5 has rate 0 and returns before the division.
ClothExchange ClothFor(int32_t level, float stack) {
    const int32_t rate = ClothRate(level);
    ClothExchange r{};
    r.offered = Whole(std::min<double>(stack, 2100000000.0));
    if (rate <= 0) return r;
    r.stones = r.offered / rate;
    r.cloth = r.stones * rate;
    return r;
}

// Level 50 gives 10 to the power 1.59, cut to 38, or 380000 with cardB. Above level 100 the base
// is a flat 100.
int64_t AppearanceCost(int32_t level, bool cardB) {
    int64_t c =
        level > 100 ? 100 : Whole(std::pow(10.0, static_cast<double>(level) / 100.0 + 1.09));
    if (cardB) c *= 10000;
    return c;
}

// With p = 3 and s = 4 the need is 270 + 40 + 10 = 320. Above level 260 a smallest stack of 2700
// triples it to 960, which buys one step; a stack of 1800 gives 640, which buys none.
std::optional<int64_t> TreasureNeed(int32_t s, int32_t p, float roleLevel, float smallestStack) {
    int64_t need = p < 10 ? static_cast<int64_t>(p) * 90 + static_cast<int64_t>(s) * 10 + 10 : 900;
    if (roleLevel > 260) {
        if (smallestStack < 1000) return std::nullopt;
        need *= Whole(smallestStack) / 900;
        // Above level 260 the steps are the pearls spent over 900: pearls that buy no
        // step are never asked for.
        if (TreasureSteps(need) < 1) return std::nullopt;
    }
    return need;
}

int64_t TreasureSteps(int64_t need) { return need / 900; }

}  // namespace items
