// The divine dragon of the outer domain (page "CityPanel/Dragon"): the seven dragon balls
// summon it, and each of its seven wishes takes one of every ball.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace domain::dragon {

inline constexpr std::array<const char*, 7> kBalls = {
    "一星龙珠", "二星龙珠", "三星龙珠", "四星龙珠", "五星龙珠", "六星龙珠", "七星龙珠"};
inline constexpr std::array<const char*, 7> kWishes = {"1500兆经验",
                                                       "700兆金币",
                                                       "<color=red>心法直升卷*50</color>",
                                                       "<color=red>神壕礼包*5</color>",
                                                       "<color=orange>青椒肉丝*200</color>",
                                                       "皇级宝石精华*7",
                                                       "精力上限增加100万"};

// An item wish: the item's name and the count granted.
struct ItemWish {
    const char* name;
    int32_t count;
};
// The item a wish names; none for the gold, experience and energy wishes.
std::optional<ItemWish> ItemOf(const std::string& wish);

// Above level 500 a wish is made without confirmation this many times; 0 at or below.
int32_t RunsAt(float level);

// The confirmation asked of a role at or below level 500.
std::string ConfirmText(const std::string& wish);

// The gold and the experience the two currency wishes are worth after the role's gain
// factors.
inline constexpr float kGoldWish = 7e14f;
inline constexpr float kExpWish = 1.5e15f;

}  // namespace domain::dragon
