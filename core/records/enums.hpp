// Enumerations of the role records. Saved fields hold them as their integer values.
#pragma once

#include <cstdint>

namespace core {

// Sect of the role (and of a monster, from its table column).
enum class Art : int32_t {
    ShaoLin = 0,
    XingXiu = 1,
    TianShan = 2,
    MingJiao = 3,
    MuRong = 4,
    GaiBang = 5,
    NONE = -100,
};

// Rebirth count of the role; also the magic-treasure step and tier.
enum class Rebirth : int32_t {
    Zero = 0,
    One = 1,
    Two = 2,
    Three = 3,
    Four = 4,
    Five = 5,
    Six = 6,
    Seven = 7,
    Eight = 8,
    Nine = 9,
    Ten = 10,
    Eleven = 11,
    Twelve = 12,
    Thirteen = 13,
    Fourteen = 14,
    Fifteen = 15,
    SixTeen = 16,
    Seventeen = 17,
    Eighteen = 18,
    Nineteen = 19,
    Twenty = 20,
    TwentyOne = 21,
    TwentyTwo = 22,
    TwentyThree = 23,
    TwentyFour = 24,
    TwentyFive = 25,
    TwentySix = 26,
    TwentySeven = 27,
    TwentyEight = 28,
    TwentyNine = 29,
    Thirty = 30,
    ThirtyOne = 31,
    ThirtyTwo = 32,
    ThirtyThree = 33,
    ThirtyFour = 34,
    ThirtyFive = 35,
    ThirtySix = 36,
    None = -100,
};

// Strength tier of a stage monster; the argument of the strength operations of BaseRole.
// Not saved. Values outside the members act as Lord.
enum class MonsterStrength : int32_t {
    Normal = 0,
    Commonly = 1,
    SmallHead = 2,
    Lord = 3,
    EVIL = 4,
};

}  // namespace core
