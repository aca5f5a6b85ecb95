/*
 * Holds the dragon's wish rules as plain functions of the wish text and the level, with no
 * changing state.
 */
#include "domain/dragon_wishes.hpp"

namespace domain::dragon {

// Matches by substring, so a wish text may carry more than the item's name.
std::optional<ItemWish> ItemOf(const std::string& wish) {
    static constexpr ItemWish kItems[] = {
        {"心法直升卷", 50}, {"神壕礼包", 5}, {"青椒肉丝", 200}, {"皇级宝石精华", 7}};
    for (const ItemWish& w : kItems)
        if (wish.find(w.name) != std::string::npos) return w;
    return std::nullopt;
}

// The bounds are exclusive: level 500 gives 0 and 700 gives 10.
int32_t RunsAt(float level) {
    if (level > 700) return 100;
    if (level > 600) return 10;
    if (level > 500) return 3;
    return 0;
}

std::string ConfirmText(const std::string& wish) {
    std::string text = "确定是<color=red>" + wish + "</color>这个愿望？";
    if (wish.find("精力") != std::string::npos)
        text +=
            "\n精力上限默认为1000万，当精力回复大于等于231时，使用部分食物在使用时会溢出导致无法"
            "正常使用，兑换此物品可突破上限";
    return text;
}

}  // namespace domain::dragon
