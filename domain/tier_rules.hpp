// The god-equipment tiers of the forge as rules: the chain of twenty-six steps from
// "霸王" to "浮舟", what each step needs of the eight worn pieces and what it costs, and
// the name the upgraded piece bears. The forge's equipment panel (domain/forge.hpp)
// applies them to the live role.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
struct Equipment;
}  // namespace core

namespace domain {

struct TierStep {
    int32_t step;
    std::string_view oldWord;
    std::string_view newWord;
    int32_t blessing;    // the lowest blessing level of the worn pieces it needs
    int32_t statsLevel;  // the row of "Config/Equipment" (level / 10) the new piece is built from
    int32_t newLevel;    // the level the new piece shows
    int32_t a;           // the cost exponent
};

inline constexpr std::array<TierStep, 26> kTierSteps = {{
    {1, "霸王", "咸鱼", 20, 360, 305, 16},    {2, "咸鱼", "天仙", 30, 370, 355, 17},
    {3, "天仙", "金仙", 40, 380, 405, 18},    {4, "金仙", "玄仙", 50, 390, 455, 19},
    {5, "玄仙", "仙王", 60, 400, 505, 20},    {6, "仙王", "仙帝", 90, 410, 555, 21},
    {7, "仙帝", "超圣", 110, 420, 605, 22},   {8, "超圣", "绝圣", 120, 430, 655, 23},
    {9, "绝圣", "霸圣", 130, 440, 705, 24},   {10, "霸圣", "帝圣", 140, 450, 755, 25},
    {11, "帝圣", "神圣", 150, 460, 805, 26},  {12, "神圣", "神帝", 160, 470, 855, 27},
    {13, "神帝", "至尊", 170, 480, 905, 28},  {14, "至尊", "主宰", 180, 490, 955, 29},
    {15, "主宰", "天道", 200, 500, 999, 30},  {16, "天道", "轮回", 210, 510, 1049, 31},
    {17, "轮回", "往生", 220, 520, 1099, 32}, {18, "往生", "混沌", 230, 530, 1149, 33},
    {19, "混沌", "虚无", 240, 540, 1199, 34}, {20, "虚无", "远古", 250, 550, 1249, 35},
    {21, "远古", "神魔", 260, 560, 1299, 36}, {22, "神魔", "本源", 270, 570, 1349, 37},
    {23, "本源", "神罚", 280, 580, 1399, 38}, {24, "神罚", "永恒", 290, 590, 1449, 39},
    {25, "永恒", "砚川", 300, 600, 1499, 40}, {26, "砚川", "浮舟", 310, 610, 1549, 41},
}};

// The last tier's word: a piece bearing it has no further step.
inline constexpr std::string_view kLastTierWord = "浮舟";
// The maker's mark of every piece the forge builds.
inline constexpr const char* kForgeMark = "砚川福洲";
// The three cost items, by name.
inline constexpr const char* kStarStone = "玄星石";
inline constexpr const char* kIceGallstone = "极冰石胆";
inline constexpr const char* kBlackGold = "龙纹黑金";

// The step of a piece's name: the first step, in table order, whose old word the name
// holds; none for a name of no old word (the last tier among them).
const TierStep* FindTierStep(std::string_view name);

struct TierCost {
    int32_t starStones = 0;
    int32_t iceGallstones = 0;
    int32_t blackGold = 0;
};
TierCost CostOf(const TierStep& step);

// The lowest blessing level and the lowest whole level of the worn god-equipment slots
// 0 to 7 (999 and 9999 when none is worn).
struct WornLows {
    int32_t blessing = 999;
    int32_t level = 9999;
};
WornLows LowsOf(const std::vector<core::Equipment>& worn);

// Why a step is refused for the worn lows, in the order the offer tests them; none when
// it may be offered.
std::optional<std::string> TierRefusal(const TierStep& step, const WornLows& lows);

// The name after the step: the old word replaced by the new one.
std::string UpgradedName(std::string_view name, const TierStep& step);

// `OutCity.MaxOrgan360`: every one of the eight worn pieces bears the last tier's word.
bool MaxOrgan360(const std::vector<core::Equipment>& worn);

}  // namespace domain
