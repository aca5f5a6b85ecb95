// One row of the level-up table (in memory only): per-level costs and rates.
#pragma once

namespace core {

struct LevelUp {
    float level = 0;  // experience needed to reach the row's level
    float book135 = 0;
    float book246 = 0;
    float book789 = 0;
    float pet = 0;
    float gold = 0;
    float book135gold = 0;
    float book246gold = 0;
    float book789gold = 0;
    float intensifyRate = 0;
    float intensifyGold = 0;
    float intensifyValue = 0;
    float book9 = 0;
    float book9gold = 0;
};

}  // namespace core
