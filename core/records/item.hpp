// One bag stack, one entry of the item library, or one gem in a gem hole.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace core {

struct Item {
    std::string id;
    std::string gemid;
    std::string nickName;
    float level = 0;
    float quality = 0;
    std::string introduce;
    float count = 1.0f;
    float sale = 0;
    bool use = false;
    float getInShop = 0;
    float yBprice = 0;
    float MBprice = 0;
    float price = 0;
    std::string typeIntroduce;
    float bigtype = 0;
    float madeType = 0;
    int32_t smalltype = 0;
    float hole1 = -1.0f;
    float hole2 = -1.0f;
    bool lockItem = false;

    // Properties: plain stored values over the fields.
    float Count() const { return count; }
    void Count(float value) { count = value; }
    float YBprice() const { return yBprice; }
    void YBprice(float value) { yBprice = value; }
    const std::string& Id() const { return id; }
    void Id(std::string value) { id = std::move(value); }

    // Rules that need the game (data/progression/item_rules.cpp).
    // Takes name, description, kind and ingot price from the catalogue entry of this id.
    Item& SynChronization();
    // Recycles this copy of a gem stack for gem points; credits what the bag removed.
    void RecoveryGem();

    template <class V>
    void Fields(V& v) {
        v("id", id);
        v("gemid", gemid);
        v("nickName", nickName);
        v("level", level);
        v("quality", quality);
        v("introduce", introduce);
        v("count", count);
        v("sale", sale);
        v("use", use);
        v("getInShop", getInShop);
        v("yBprice", yBprice);
        v("MBprice", MBprice);
        v("price", price);
        v("typeIntroduce", typeIntroduce);
        v("bigtype", bigtype);
        v("madeType", madeType);
        v("smalltype", smalltype);
        v("hole1", hole1);
        v("hole2", hole2);
        v("lockItem", lockItem);
    }
};

}  // namespace core
