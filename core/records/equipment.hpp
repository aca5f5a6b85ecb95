// One equipment piece of the role, worn (BasePlayer.equipmentlist) or in the bag
// (Knapsack.equipmentList). Its saved record is the BaseItem keys followed by its own.
// A piece built with no arguments is the empty default piece of a free slot: the
// BaseItem defaults (name "空", level 1, count 1), `use` false.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/json/fields.hpp"
#include "core/records/base_item.hpp"

namespace core {

struct Equipment : BaseItem {
    std::string madein;  // maker text: monster name, player nickname, fixed god-gear text
    bool playerMade = false;
    std::string qualityName;  // nine stars: one "★" per star, then "☆" up to nine
    float durability = 100;
    float sellingPrice = 100;  // price of the last sale
    float buyPrice = 0;
    float holeCount = 0;
    int32_t suit = 0;   // suit tier made in the workshop, 0 = none
    int32_t ad = 1;     // suit type: 1 defence, 0 attack
    int32_t organ = 0;  // blessing level 0 to 400, read through Organ
    int32_t awaken = 0;
    int32_t echanting = 0;
    int32_t HuanHua = 0;

    // Inscription cap; not saved.
    int32_t inscriptionMax = 100;

    // Blessing level: a plain stored value over `organ`.
    int32_t Organ() const { return organ; }
    void Organ(int32_t value) { organ = value; }

    // The enhancement suffix shown after a name: "+" and the level, or nothing.
    std::string NewName() const {
        if (intensifyLV > 0) return "+" + std::to_string(static_cast<int64_t>(intensifyLV));
        return std::string();
    }

    // The stat bonus of the blessing level, as a fraction: one term per level, summed
    // in single precision in level order. The early terms follow the blessing's stone
    // price (half of it, in hundredths); from level 211 each term is 15 more than the
    // last; levels past 500 add nothing.
    static float OrganTerm(int32_t i) {
        if (i < 0) return 0;
        if (i <= 210) {
            auto stones = static_cast<int64_t>(std::pow(61.0, 1.0 + 0.008 * i));
            return static_cast<float>(stones / 2) * 0.01f;
        }
        if (i <= 500) return static_cast<float>(315 + 15 * (i - 211));
        return 0;
    }
    // Levels past this one add nothing, so every level from it on has the same bonus.
    static constexpr int32_t kOrganLevels = 501;
    // The bonus of `level`: the running sum of OrganTerm over the levels below it, built
    // once in the same order and precision as the plain loop, so every level gives
    // exactly the loop's float. (Attribute recomputation asks for it per worn piece.)
    static float OrganBonus(int32_t level) {
        static const std::array<float, kOrganLevels + 1> sums = [] {
            std::array<float, kOrganLevels + 1> table{};
            float sum = 0;
            table[0] = sum;
            for (int32_t i = 0; i < kOrganLevels; ++i) {
                sum += OrganTerm(i);
                table[static_cast<std::size_t>(i) + 1] = sum;
            }
            return table;
        }();
        if (level <= 0) return 0;
        return sums[static_cast<std::size_t>(std::min(level, kOrganLevels))];
    }
    float GetOrgan() const { return OrganBonus(organ); }

    // The bonus of a special piece (fashion, mount, treasure, hidden weapon) when the
    // lowest blessing level of the worn gear is `adder`: (1 + 0.01 i) summed over the
    // levels below it, in hundredths. 0 for a level of 0 or less.
    static float GetAdder(int32_t adder) {
        if (adder <= 0) return 0;
        float sum = 0;
        for (int32_t i = 0; i < adder; ++i) sum += 1.0f + 0.01f * static_cast<float>(i);
        return sum / 100.0f;
    }

    // Sets the star text for `star` stars: one "★" per star, then "☆" up to nine.
    // More than nine counts as nine, less than none as none.
    void GetQualityName(int32_t star) {
        if (star > 9) star = 9;
        if (star < 0) star = 0;
        qualityName.clear();
        for (int32_t i = 0; i < 9; ++i) qualityName += i < star ? "\u2605" : "\u2606";
    }

    template <class V>
    void Fields(V& v) {
        BaseItem::Fields(v);
        v("madein", madein);
        v("playerMade", playerMade);
        v("qualityName", qualityName);
        v("durability", durability);
        v("sellingPrice", sellingPrice);
        v("buyPrice", buyPrice);
        v("holeCount", holeCount);
        v("suit", suit);
        v("ad", ad);
        v("organ", organ);
        v("awaken", awaken);
        v("echanting", echanting);
        v("HuanHua", HuanHua);
    }
};

}  // namespace core
