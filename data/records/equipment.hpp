// One equipment piece of the role, worn (BasePlayer.equipmentlist) or in the bag
// (Knapsack.equipmentList). Its saved record is the BaseItem keys followed by its own.
// A piece built with no arguments is the empty default piece of a free slot: the
// BaseItem defaults (name "空", level 1, count 1), `use` false.
#pragma once

#include <cstdint>
#include <string>

#include "data/json/fields.hpp"
#include "data/records/base_item.hpp"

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
