// The outer domain's forge as rules without the screen: which gem each of the gem page's
// twenty-five buttons makes at each level and from what, what the forge's buttons refuse,
// the gem points that bag gems bring to the level-16 synthesis, the strength-gem exchange
// and the gem page's tint. The forge panel (domain/forge.hpp) applies them to the live role.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
struct Item;
}  // namespace core

namespace domain {

// The gem kinds of the gem page's buttons 0 to 24, in child order.
inline constexpr std::array<int32_t, 25> kGemKinds = {
    4, 2, 5, 1, 6, 8, 9, 10, 11, 12, 18, 19, 20, 21, 22, 13, 14, 15, 16, 17, 23, 25, 24, 3, 7};
inline constexpr int32_t kLowestForgeLevel = 13;
inline constexpr int32_t kHighestForgeLevel = 20;

// The item id of the gem of `kind` and `level`, as decimal text (kind 4 level 13:
// "9004013").
std::string GemId(int32_t kind, int32_t level);

// One material of a synthesis: by item id (`byId`) or by display name, and how many.
struct Material {
    std::string key;
    bool byId = false;
    int32_t count = 0;
};

// What the synthesis of a gem of `level` takes: one or two materials, and for level 16
// gem points as well. The second material of level 17 is two of the same kind's level-16
// gem, so it depends on the kind.
struct Synthesis {
    Material first;
    std::optional<Material> second;
    double points = 0;
};
// None outside levels 13 to 20.
std::optional<Synthesis> SynthesisOf(int32_t kind, int32_t level);

// Gem points needed by the level-16 synthesis.
inline constexpr double kLevel16Points = 2e10;
// The essence of levels 18 to 20 ("霸级宝石精华" ...); "" for another level.
std::string_view EssenceOf(int32_t level);
inline constexpr const char* kSynthesisCrystal = "6001695";

// The refusal of the forge button of gem level `level` (13 to 20) for a role of combat
// power `ce2` and level `level`; none when the gem page opens. The combat-power test
// comes first.
std::optional<std::string> GemButtonRefusal(int32_t gemLevel, double ce2, float roleLevel);

// The points a gem brings to the level-16 synthesis by the grade its name carries
// ("宝石[鸿蒙]", "宝石[神]", "宝石[皇]", "宝石[帝]"); 0 for a gem of no such grade.
double GemPoints(std::string_view name);

// The gem points gathered towards `target` (`OutCity.NewMethod1`): the stored points
// first, then gems of the marked grades, one at a time in bag order, while short.
struct GemTake {
    std::size_t stack = 0;  // index into the list given
    int32_t count = 0;
};
struct GemGather {
    double reached = 0;
    std::vector<GemTake> taken;
};
GemGather NewMethod1(float stored, double target, const std::vector<const core::Item*>& gems);
// The stored points after a level-16 synthesis: what the bag gems brought beyond the
// shortfall is not given back.
float PointsAfterLevel16(float stored);

// The strength-gem exchange of a state (`OutCity.NewMethod`): the gem, the essences it
// takes and the essence's name. Another state names no gem and the count 100.
struct StrengthExchange {
    std::string gem;
    int32_t count = 100;
    std::string material = "神级宝石精华";
};
StrengthExchange NewMethod(int32_t state);

// The sand purchase: 12 "星河紫砂" for 1e8 points, only with more than 1e8 points.
inline constexpr float kSandPrice = 1e8f;
inline constexpr int32_t kSandCount = 12;
bool CanBuySand(float gemstoneScore);

// The gem page's tint of a level (red, green, blue); white outside 13 to 20.
struct Tint {
    float r = 1, g = 1, b = 1;
};
Tint GemTint(int32_t level);

}  // namespace domain
