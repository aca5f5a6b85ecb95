/*
 * Works out the forge's tier upgrades from the table of steps, without touching a role. A piece's
 * name leads to its step, the step gives the cost and the new name, and the lows of the worn
 * pieces decide whether it is refused.
 */
#include "domain/tier_rules.hpp"

#include <cmath>

#include "core/records/equipment.hpp"

namespace domain {

namespace {
constexpr std::size_t kGodSlots = 8;
}  // namespace

const TierStep* FindTierStep(std::string_view name) {
    // Returns a pointer into the constant table, which stays valid for the whole run.
    for (const TierStep& step : kTierSteps)
        if (name.find(step.oldWord) != std::string_view::npos) return &step;
    return nullptr;
}

TierCost CostOf(const TierStep& step) {
    TierCost cost;
    // Single precision, as the tier prices were always worked out.
    cost.starStones = static_cast<int32_t>(std::trunc(std::pow(1.61f, static_cast<float>(step.a))));
    // Whole-number division drops the rest: exponent 16 gives 2038 star stones and 407 gallstones.
    cost.iceGallstones = cost.starStones / 5;
    // Steps 1 to 4 cost a flat 5; step 5, with exponent 20, already costs 60.
    cost.blackGold = step.step <= 4 ? 5 : 3 * step.a;
    return cost;
}

WornLows LowsOf(const std::vector<core::Equipment>& worn) {
    WornLows lows;
    for (std::size_t i = 0; i < kGodSlots && i < worn.size(); ++i) {
        lows.blessing = std::min(lows.blessing, worn[i].Organ());
        lows.level = std::min(lows.level, static_cast<int32_t>(std::trunc(worn[i].level)));
    }
    return lows;
}

// Step 1 shows level 305, so a lowest level of 255 passes and 254 is refused.
std::optional<std::string> TierRefusal(const TierStep& step, const WornLows& lows) {
    if (lows.blessing < step.blessing)
        return "所有装备的神佑等级都大于等于" + std::to_string(step.blessing);
    // The whole set climbs together: no piece may run more than 50 levels ahead of the
    // lowest one worn.
    if (step.newLevel - lows.level > 50)
        return std::string("必须穿戴一套低等级的神装才能进阶更高等级的神装");
    return std::nullopt;
}

std::string UpgradedName(std::string_view name, const TierStep& step) {
    // Just the first occurrence is replaced; the text around it stays.
    std::string out(name);
    if (auto at = out.find(step.oldWord); at != std::string::npos)
        out.replace(at, step.oldWord.size(), step.newWord);
    return out;
}

bool MaxOrgan360(const std::vector<core::Equipment>& worn) {
    // Tested first, so the loop cannot index past a shorter list.
    if (worn.size() < kGodSlots) return false;
    for (std::size_t i = 0; i < kGodSlots; ++i)
        if (worn[i].nickName.find(kLastTierWord) == std::string::npos) return false;
    return true;
}

}  // namespace domain
