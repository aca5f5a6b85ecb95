// The immortal realm's upgrade panels' prices: the three slot panels (war souls, holy
// attire, holy artifacts) with their enhancement levels, and the spirit infusions of the
// worn god equipment. Pure computation; the panels (modes/upgrade_panels.hpp) apply them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records/equipment.hpp"

namespace modes {

// One slot panel's differences: its slots, material, prices and texts.
struct SlotKind {
    const char* typeName;  // the panel's component type name
    int32_t slots;
    const char* material;
    int32_t priceBase;  // the price of slot k is base + step x k
    int32_t priceStep;
    const char* verb;        // "收服" or "开启"
    const char* pieceName;   // "武魂", "圣装", "圣器"
    const char* offerTail;   // what each piece brings
    const char* bonusStats;  // the bonus text after its head, "{p}" standing for p
    bool enhancement;        // holy attire and holy artifacts have levels
    bool bonusOnShow;        // the bonus text is refreshed each time the panel is shown
};

extern const SlotKind kFireInfinite;
extern const SlotKind kHolyAttire;
extern const SlotKind kSacraments;

int32_t SlotPrice(const SlotKind& kind, int32_t k);
// A slot is bought only with strictly more material than its price.
bool CanBuySlot(double held, int32_t price);
std::string OfferText(const SlotKind& kind, int32_t k);
std::string SuccessText(const SlotKind& kind, int32_t k);
// The bonus text for p (rounded to a whole number).
std::string BonusText(const SlotKind& kind, float p);

// The level-up from enhancement level L: 20000 up to L = 100, then 100000 + (max(L, 400)
// - 400) x 200000 / 3600 in single precision, truncated. The bag must hold at least it.
int32_t EnhanceCost(int32_t level);
inline constexpr int32_t kOneKeyLevels = 1000;

// Infusion k (0 to 25): the level each of the eight worn pieces needs, 299 + 50 k, and
// its price in spirit stones, 500^(1 + 0.028 k) in single precision, truncated.
inline constexpr int32_t kInfusions = 26;
int32_t InfusionLevel(int32_t k);
int32_t InfusionPrice(int32_t k);
// A piece's level for the infusions: 1888 for an immortal-tier piece ("仙" digits "阶"
// anything), else its own level truncated.
int64_t InfusionPieceLevel(const core::Equipment& piece);
// How many of the worn slots 0 to 7 reach `level`.
int32_t PiecesReaching(const std::vector<core::Equipment>& worn, int32_t level);

}  // namespace modes
