/*
 * Computes the prices, levels and texts of the upgrade panels from constants and arguments alone,
 * with no state kept between calls. The slot functions read a SlotKind record, so the three slot
 * panels differ in data and share the code. The infusion functions work from an index k and from
 * the worn pieces, whose levels pass through InfusionPieceLevel before they are counted.
 */
#include "modes/upgrade_rules.hpp"

#include <algorithm>
#include <cmath>
#include <regex>

namespace modes {

const SlotKind kFireInfinite = {"FireInfinite",
                                50,
                                "燚焱炎火",
                                1000,
                                250,
                                "收服",
                                "武魂",
                                "每个武魂可为角色带来5%最终攻防血加成",
                                "防御+{p}%，生命+{p}%，攻击+{p}%",
                                false,
                                false};
const SlotKind kHolyAttire = {"HolyAttire",
                              210,
                              "圣装碎片",
                              500,
                              130,
                              "开启",
                              "圣装",
                              "每个圣装可为角色带来2%生命和防御加成",
                              "防御+{p}%，生命+{p}%",
                              true,
                              true};
const SlotKind kSacraments = {"Sacraments", 210,    "圣器碎片", 500,
                              50,           "开启", "圣器",     "每个圣器可为角色带来2%攻击加成",
                              "攻击+{p}%",  true,   true};

// k counts from 0, while the texts print k + 1: for kFireInfinite, k = 2 costs 1000 + 250 x 2 =
// 1500 and is offered as slot 3.
int32_t SlotPrice(const SlotKind& kind, int32_t k) { return kind.priceBase + kind.priceStep * k; }

bool CanBuySlot(double held, int32_t price) { return held > static_cast<double>(price); }

std::string OfferText(const SlotKind& kind, int32_t k) {
    return "是否消耗" + std::to_string(SlotPrice(kind, k)) + "个 <color=red>" + kind.material +
           "</color> " + kind.verb + "第" + std::to_string(k + 1) + "个" + kind.pieceName + "，" +
           kind.offerTail;
}

std::string SuccessText(const SlotKind& kind, int32_t k) {
    return std::string("恭喜你") + kind.verb + "了第" + std::to_string(k + 1) + "个" +
           kind.pieceName;
}

std::string BonusText(const SlotKind& kind, float p) {
    const std::string value = std::to_string(static_cast<int64_t>(std::lround(p)));
    std::string stats = kind.bonusStats;
    // The search resumes where the value was written; the value holds no "{p}", so the loop ends.
    for (std::size_t at = stats.find("{p}"); at != std::string::npos; at = stats.find("{p}", at))
        stats.replace(at, 3, value);
    return std::string("当前") + kind.pieceName + "总加成：" + stats;
}

int32_t EnhanceCost(int32_t level) {
    if (level <= 100) return 20000;
    // Levels 101 to 400 give 0 here and cost a flat 100000. Level 436 gives 36, which adds 36 x
    // 200000 / 3600 = 2000, so 102000.
    const float over = static_cast<float>(std::max(level, 400) - 400);
    const float extra = over * 200000.0f / 3600.0f;
    return 100000 + static_cast<int32_t>(extra);
}

int32_t InfusionLevel(int32_t k) { return 299 + 50 * k; }

int32_t InfusionPrice(int32_t k) {
    const float exponent = 1.0f + 0.028f * static_cast<float>(k);
    return static_cast<int32_t>(std::pow(500.0f, exponent));
}

int64_t InfusionPieceLevel(const core::Equipment& piece) {
    static const std::regex kImmortal("^仙[0-9]+阶.*$");
    // The last infusion, k = 25, needs 299 + 50 x 25 = 1549, so 1888 meets all of them.
    if (!piece.nickName.empty() && std::regex_match(piece.nickName, kImmortal)) return 1888;
    return static_cast<int64_t>(piece.level);
}

int32_t PiecesReaching(const std::vector<core::Equipment>& worn, int32_t level) {
    int32_t count = 0;
    // A list shorter than eight is counted as far as it goes.
    for (std::size_t i = 0; i < 8 && i < worn.size(); ++i)
        if (InfusionPieceLevel(worn[i]) >= level) ++count;
    return count;
}

}  // namespace modes
