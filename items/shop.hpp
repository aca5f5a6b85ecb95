// The item shop of the Shop tab: library items for ingots in the ordinary categories
// (2 to 7, with their sub-types), for magic coins in the black market (8) and for
// spirit stones in the god shop (9); 27 entries a page. A tap opens the item in the
// detail view, whose main button buys the count typed there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/records/item.hpp"
#include "engine/node.hpp"

namespace items {

class Shop {
public:
    std::vector<engine::NodeHandle> poolShop;
    // The category shown; the detail view names the price after it.
    int32_t _bigtype = 0;

    Shop();
    ~Shop();
    Shop(const Shop&) = delete;
    Shop& operator=(const Shop&) = delete;

    // Takes the library and the VIP level and binds the tabs and page buttons.
    void Register(engine::Node& tran);
    // `p` 1: the first page of `bigtype` (the sub-type `stype` when `small`); 2 and 3
    // the previous and next page of the category shown.
    void OpenShop(int32_t bigtype, int32_t p, bool small, int32_t stype);
    // Shows the sub-type buttons of a category.
    void SelectType(int32_t now);
    // The current price of "玄灵丹".
    int32_t NewMethod();
    // Buys the count typed in the detail view. `outshop` is the name list of a
    // black-market or god-shop page ("" for an ordinary category), `bigt` the category
    // the item was opened from.
    void BuyItem(core::Item item, const std::string& outshop, int32_t bigt);

    // The names of the god-shop and black-market lists for the live role, in order.
    static std::vector<std::string> GodShopNames();
    static std::vector<std::string> BlackMarketNames();
    // The sub-type codes of a category (the gem codes follow the VIP level taken at
    // registration).
    std::vector<int32_t> SubTypes(int32_t category) const;
    // The same for a VIP level and sex, and the sub-type a tab opens on (-1 when it shows
    // the whole category): the content check reads them.
    static std::vector<int32_t> SubTypesFor(int32_t category, int32_t vip, bool male);
    static int32_t OpeningSubType(int32_t category, int32_t vip, bool male);
    static std::string SubTypeCaption(int32_t code);
    // What the count field holds: a whole number of digits; anything else reads 0.
    static int64_t ReadCount(const std::string& text);

    int32_t Page() const { return page; }
    int32_t Vip() const { return vip; }

private:
    std::vector<core::Item> libray;
    int32_t vip = 0;
    int32_t page = 1;
    void OpenItem(const core::Item& entry, const std::string& outshop, int32_t category);
};

// The shop of the context's "Shop" panel, made when the game screen registers it; null
// before.
Shop* FindShop();

}  // namespace items
