// The forge's conversions and the cornucopia as rules without the screen: the weekly
// recycling of nine materials into ingots, ingot vouchers into ice gallstones, the 5:1
// rebalancing of star stones and ice gallstones, food into stones, star stones into ice
// gallstones, the bag room the large grants need, and the cornucopia's offer and cost.
// The panels (domain/conversions.hpp, domain/cornucopia.hpp) apply them to the live role.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
struct Item;
struct Player;
}  // namespace core

namespace domain {

inline constexpr const char* kStarStoneName = "玄星石";
inline constexpr const char* kIceName = "极冰石胆";
inline constexpr const char* kShardName = "神器の碎片";
inline constexpr const char* kScrollName = "心法直升卷";
inline constexpr const char* kLuxuryPack = "神壕礼包";
inline constexpr const char* kVipCard = "vip积分卡";

// --- Full hearts -----------------------------------------------------------------------
// All nine heart methods at level 8192.
bool FullHearts(const core::Player& role);

// --- Recycling ("Clear") ---------------------------------------------------------------
inline constexpr std::array<std::string_view, 9> kRecycledMaterials = {
    "宝石合成符", "重铸石", "玄铁重剑", "绣花针", "打狗棒", "强化石", "精金石", "坦桑石", "大魔石"};
// The recycling is open above level 300 while the weekly switch is on.
bool RecyclingOpen(const core::Player& role);
// The ingots the counts pay: one a unit, at most 1e9.
double RecyclingYield(const std::vector<float>& counts);

// --- Vouchers ("Clear2") ---------------------------------------------------------------
// The ingot value of the voucher stacks (names holding "元宝"): price times count.
double VoucherValue(const std::vector<core::Item>& bag);
inline constexpr double kVoucherMinimum = 1e9;
// Ice gallstones for a voucher value: one per 73000.
int64_t VoucherGallstones(double value);

// --- Bag room ----------------------------------------------------------------------------
enum class RoomForm { Voucher, Food };
// The wealth the bag may still take, in single precision.
float BagRoom(const core::Player& role, const std::vector<core::Item>& bag, RoomForm form);
inline constexpr float kRoomMinimum = 1e10f;

// --- Rebalancing ("Clear5", `OutCity.NewMethod3`) ---------------------------------------
inline constexpr float kIceValue = 72888.0f;
inline constexpr float kStarValue = 28888.0f;
inline constexpr int64_t kPairValue = 217328;
// Pairs of one ice gallstone and five star stones the stones held are worth; what is
// below one pair is lost.
int64_t RebalancePairs(float ice, float star);
// The most pairs one rebalancing gives: five times as many star stones must still fit
// one bag stack; a larger pile is left as it is.
inline constexpr int64_t kMaxPairs = 400000000;

// --- Food ("Clear3", `OutCity.C3`) ------------------------------------------------------
// The energy of one unit of a food; none for a stack that is no food.
std::optional<double> FoodEnergy(std::string_view name, const core::Player& role);
// The walk over the food stacks: which stacks the conversion takes (indices into the bag,
// ascending quality) and the energy they hold.
struct FoodWalk {
    int64_t energy = 0;
    std::vector<std::size_t> stacks;
};
FoodWalk WalkFood(const std::vector<core::Item>& bag, const core::Player& role);
// The merit of an energy: divided by the role's battle-cry divisor (at least 25), times 70.
int64_t FoodMerit(int64_t energy, int32_t speBattleCry);
// What a merit converts to when the blessing is not full: the stones and the room they need.
struct FoodStones {
    int64_t iceGallstones = 0;  // G
    float need = 0;             // N
    int64_t starStones = 0;     // X, before the cap
};
FoodStones FoodConversion(int64_t merit);
inline constexpr float kFoodMinimumNeed = 1.5e9f;
inline constexpr int64_t kStarGrantCap = 2100000000;
// Artifact shards of a merit when every worn piece is at blessing 400.
int64_t FoodShards(int64_t merit);

// --- Star stones into ice gallstones ("Clear4") -----------------------------------------
inline constexpr int32_t kStarBatch = 27333;
inline constexpr int32_t kIceBatch = 10833;
// Both exchanges need more than one batch.
bool StarExchangeOpen(float stars);
// "兑换全部": every star stone goes, (stones / batch) batches of ice gallstones come.
int64_t AllStarsGallstones(int64_t stars);

// --- Cornucopia -------------------------------------------------------------------------
inline constexpr double kCornucopiaExp = 3e13;
inline constexpr double kCornucopiaGold = 1e13;
// The cornucopia opens at level 399 with full hearts.
bool CornucopiaOpen(const core::Player& role);
// The shards of an offer: one per 1e13 gold and 3e13 experience, the scarcer deciding.
int64_t CornucopiaShards(float gold, float exp);
// The whole cost, checked at the confirmation: the exchange takes exactly this much and
// never leaves experience or gold below 0.
bool CornucopiaAffordable(float gold, float exp, int64_t k);

}  // namespace domain
