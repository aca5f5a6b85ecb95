// One stack of the partner bag, or one row of the partner item table
// ("A_New_Config/Prop"). Saved inside Player.bagLoad, one JSON record per stack.
#pragma once

#include <cstdint>
#include <string>

#include "core/json/fields.hpp"

namespace core {

struct Item2 {
    std::string id;         // item id (table column 0); stacks are matched by it
    std::string nick;       // name (column 1)
    int64_t count = 0;      // stack count
    int32_t LSprice = 0;    // price in partner currency (column 3); the gem auto-setter sorts by it
    int32_t YBprice = 0;    // ingot price (column 4)
    int32_t MBprice = 0;    // magic-coin price (column 5)
    int32_t Goldprice = 0;  // gold price (column 6)
    int32_t useLevel = 0;   // partner level needed to use it (column 7)
    int32_t quality = 0;    // 1 to 5, picks the colour (column 8)
    std::string bigType;    // bag tab kind (column 10)
    std::string smallType;  // sub-class, e.g. "攻击宝石" (column 11)
    std::string use;        // "1" when usable from the bag (column 9)
    std::string introduce;  // description (column 2)
    std::string getAccess;  // where to get it (column 12)
    int32_t useMax = 0;     // use limit; the enhancement blessing reads it (column 14)
    int32_t att = 0;        // attribute value, for a gem the socket value (column 13)
    bool lockItem = false;  // locked against selling and clearing
    bool collcetion = false;  // marked as favourite
    int32_t shop = 0;         // 1 when the partner shop lists it (column 15)

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("nick", nick);
        v("count", count);
        v("LSprice", LSprice);
        v("YBprice", YBprice);
        v("MBprice", MBprice);
        v("Goldprice", Goldprice);
        v("useLevel", useLevel);
        v("quality", quality);
        v("bigType", bigType);
        v("smallType", smallType);
        v("use", use);
        v("introduce", introduce);
        v("getAccess", getAccess);
        v("useMax", useMax);
        v("att", att);
        v("lockItem", lockItem);
        v("collcetion", collcetion);
        v("shop", shop);
    }
};

}  // namespace core
