// Where the detail view of a piece or an item was opened from. A piece's combat power
// counts the gems of its slot only when it is worn (OnBody).
#pragma once

#include <cstdint>

namespace items {

enum class ItemState : int32_t {
    Knapsack = 0,
    YBShop = 1,
    MBShop = 2,
    OnBody = 3,
};

}  // namespace items
