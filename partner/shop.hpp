// The partner shop (`Shop2`, the cave abode's "LSShop"): partner items for V币, every
// row of the partner item table marked for the shop, filtered by the partner's level, 42
// a page, bought 1, 10 or 100 at a time. The rules take the records; the component on
// "Other/LSShop" fills the grid and shows the detail view.
//
// Layout under "LSShop" (paths from the shop node):
//   TopFunction/Collection|Equipment|Prop|Gem|Material|Book|Other   the tabs
//   PropGroup/Prop0..Prop41 (image: quality frame; Icon: image, button; Nick)   the cells
//   DownPage, UpPage                                                 the page steps
//   ShowShopItem: Title, Price, Content, BuyOne, BuyTen, BuyHundred, Close   the detail
//   Close                                                            the way out
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/item2.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"

namespace partner {

inline constexpr int kShopPageSize = 42;
inline constexpr std::array<const char*, 7> kShopTabs = {"Collection", "Equipment", "Prop", "Gem",
                                                         "Material",   "Book",      "Other"};
// The two skill books sold until the partner knows the skill.
inline constexpr std::array<const char*, 2> kShopSkillBooks = {"62102", "62103"};

// Every row of the partner item table whose `shop` is 1, in table order.
std::vector<core::Item2> ShopStock(const std::vector<core::Item2>& library);

// Whether a skill slot of the partner holds the skill `id`.
bool KnowsSkill(const core::PlayerCopy& p, std::string_view id);

// The list of a tab (`OpenBag` step 2): "Gem" the gems the partner's level reaches; every
// other tab the other stock rows it reaches, then the skill books' rule (a known skill's
// book removed, an unknown one's appended above level 60). `getItem` reads a row of the
// partner item table.
std::vector<core::Item2> ShopList(
    const std::vector<core::Item2>& stock, std::string_view tab, const core::PlayerCopy& p,
    const std::function<std::optional<core::Item2>(std::string_view)>& getItem);

// The page shown: `istarti` to `iendi` (exclusive). The page count follows the whole
// stock, not a tab's list.
struct ShopPage {
    int istarti = 0;
    int iendi = kShopPageSize;
    // "DownPage": false (and the page kept) on the last page.
    bool Down(std::size_t stockSize);
    // "UpPage": false (and the page kept) on the first page.
    bool Up();
};

// What a purchase did and what the player is told.
struct ShopPurchase {
    bool done = false;
    // The main game's dialog ("该技能只能购买1次"): shown by the main hub, nothing saved.
    std::string mainTip;
    // The partner dialog of a refusal; "" for none.
    std::string tip;
    // The bag's own toast of the grant, then the purchase's.
    std::string bagToast;
    std::string toast;
    // The partner save runs (a purchase, or the V币 refusal).
    bool save = false;
};

// `Buy(count)` of `item`: the price (`LSprice` × count, 64-bit) against the partner's
// V币. The goods go into the bag first; only a grant that happened is paid for, so a
// refused grant spends nothing.
ShopPurchase BuyFromShop(services::PartnerBag& bag, core::PlayerCopy& p, const core::Item2& item,
                         int64_t count);

// The shop panel on "Other/LSShop".
class PartnerShop : public engine::Component {
public:
    static constexpr const char* kTypeName = "Shop2";
    std::string_view TypeName() const override { return kTypeName; }

    void OpenBag(const std::string& tab);
    void Buy(int64_t count);
    void DownPage();
    void UpPage();
    // A cell's "Icon": the detail view of the item.
    void ShowItem(const core::Item2& item);

    const std::string& curSelect() const { return _curSelect; }
    const ShopPage& page() const { return page_; }
    const std::vector<core::Item2>& itemlist() const { return itemlist_; }

protected:
    void OnEnabled() override;

private:
    engine::Node* Find(std::string_view path) const;
    void Bind();

    std::string _curSelect = "Prop";
    std::vector<core::Item2> itemlist_;
    ShopPage page_;
    std::optional<core::Item2> curItem_;
    bool bound_ = false;
};

}  // namespace partner
