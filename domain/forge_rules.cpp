/*
 * Answers what a gem costs, who may open a gem level and what an exchange takes, from the
 * arguments and fixed tables alone. Nothing here changes a role or a bag: the caller gets a
 * recipe, a refusal text or a list of stacks to take and must apply it. For level 16 the parts
 * chain: SynthesisOf sets the points, NewMethod1 finds gems to cover them, and PointsAfterLevel16
 * gives the balance left.
 */
#include "domain/forge_rules.hpp"

#include "core/records/item.hpp"

namespace domain {

namespace {

constexpr const char* kTooStrong = "战力9999垓以上无法合成低级宝石";
// 1e24 is 10000垓 (one 垓 is 1e20), the first step past the 9999垓 named in the refusal text.
constexpr double kLowGemPowerCap = 1e24;

struct GradeValue {
    std::string_view mark;
    double points;
};
constexpr GradeValue kGradeValues[] = {
    {"宝石[鸿蒙]", 1.3e8}, {"宝石[神]", 3.1e8}, {"宝石[皇]", 1.59e9}, {"宝石[帝]", 7.97e9}};

}  // namespace

std::string GemId(int32_t kind, int32_t level) {
    return std::to_string(9000000 + 1000 * kind + level);
}

std::string_view EssenceOf(int32_t level) {
    switch (level) {
        case 18:
            return "霸级宝石精华";
        case 19:
            return "虚级宝石精华";
        case 20:
            return "超脱级宝石精华";
        default:
            return {};
    }
}

std::optional<Synthesis> SynthesisOf(int32_t kind, int32_t level) {
    Synthesis s;
    if (level >= 13 && level <= 15) {
        // The level's crystal: "6001692" to "6001694".
        s.first = {std::to_string(6001679 + level), true, 5};
    } else if (level == 16) {
        s.first = {"真级宝石精华", false, 1};
        s.points = kLevel16Points;
    } else if (level == 17) {
        s.first = {"蛮级宝石精华", false, 1};
        // For kind 4 this asks for two of "9004016", so the kind matters to the recipe here and
        // not at the other levels.
        s.second = Material{GemId(kind, 16), true, 2};
    } else if (level >= 18 && level <= 20) {
        // EssenceOf has a name for each level this branch admits, so its empty answer cannot
        // become a material key.
        s.first = {std::string(EssenceOf(level)), false, 5};
        s.second = Material{kSynthesisCrystal, true, 5};
    } else {
        return std::nullopt;
    }
    return s;
}

std::optional<std::string> GemButtonRefusal(int32_t gemLevel, double ce2, float roleLevel) {
    // The lower gems are not for the strongest roles: their crystals are cheap.
    if (gemLevel <= 16 && ce2 > kLowGemPowerCap) return std::string(kTooStrong);
    if ((gemLevel == 14 || gemLevel == 15) && roleLevel < 300)
        return std::string("需要300级才可兑换");
    // Level 16 meets both tests: the power cap above and then role level 360. Level 13 meets the
    // power cap alone.
    if (gemLevel >= 16 && roleLevel < 360) return std::string("需要360级才可兑换");
    return std::nullopt;
}

// The mark may stand anywhere in the name, so "力量宝石[神]" brings 3.1e8. The closing bracket is part
// of the mark and keeps the grades apart.
double GemPoints(std::string_view name) {
    for (const GradeValue& g : kGradeValues)
        if (name.find(g.mark) != std::string_view::npos) return g.points;
    return 0;
}

// Plans the gems without taking them; the caller must compare `reached` with the target, as the
// list can run out first. With 1.9e10 stored and a target of 2e10, gems of 3.1e8 are counted until
// the fourth brings about 2.024e10. The indices fit the list as it was passed, including its null
// entries.
GemGather NewMethod1(float stored, double target, const std::vector<const core::Item*>& gems) {
    GemGather out;
    out.reached = stored;
    for (std::size_t i = 0; i < gems.size() && out.reached < target; ++i) {
        const core::Item* stack = gems[i];
        if (!stack) continue;
        const double value = GemPoints(stack->nickName);
        // Gems of other grades are passed over, neither counted nor taken.
        if (value <= 0) continue;
        int32_t taken = 0;
        while (out.reached < target && static_cast<float>(taken) < stack->count) {
            out.reached += value;
            ++taken;
        }
        if (taken > 0) out.taken.push_back({i, taken});
    }
    return out;
}

float PointsAfterLevel16(float stored) {
    // 2.5e10 stored leaves 5e9; 1.2e10 leaves 0, as bag gems covered the rest.
    return stored > static_cast<float>(kLevel16Points) ? stored - static_cast<float>(kLevel16Points)
                                                       : 0.0f;
}

StrengthExchange NewMethod(int32_t state) {
    switch (state) {
        case 13:
            return {"力量宝石[神]", 5};
        case 14:
            return {"力量宝石[皇]", 25};
        case 15:
            return {"力量宝石[帝]", 125};
        default:
            return {};
    }
}

// Exactly 1e8 is not enough, so paying the price leaves a balance above zero.
bool CanBuySand(float gemstoneScore) { return gemstoneScore > kSandPrice; }

Tint GemTint(int32_t level) {
    switch (level) {
        case 13:
            return {0, 1, 1};
        case 14:
            return {0.4f, 0.8f, 1};
        case 15:
            return {0.117f, 0.055f, 1};
        case 16:
            return {1, 1, 0};
        case 17:
            return {1, 0, 1};
        case 18:
            return {1, 0.38f, 0.01f};
        case 19:
            return {1, 0, 0};
        case 20:
            return {0.93f, 0, 0.6f};
        default:
            return {};
    }
}

}  // namespace domain
