/*
 * Sells partner items for V币: the stock is picked from the item table once, narrowed by tab and
 * level, and drawn a page at a time into a fixed grid of cells. Clicking a cell's icon stores that
 * item in `curItem_` and opens the detail view, whose buy buttons work on the stored item. The
 * free functions touch only the records handed to them; the panel fetches the live partner for
 * each draw or purchase, shows the messages and saves.
 */
#include "partner/shop.hpp"

#include <algorithm>
#include <string>

#include "combat/fight_ui.hpp"
#include "core/json/fields.hpp"
#include "data/config/load_config.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "items/panel_nodes.hpp"
#include "partner/bag.hpp"
#include "partner/colors.hpp"
#include "partner/equipment.hpp"
#include "partner/shell.hpp"

namespace partner {

std::vector<core::Item2> ShopStock(const std::vector<core::Item2>& library) {
    std::vector<core::Item2> stock;
    for (const core::Item2& row : library)
        if (row.shop == 1) stock.push_back(row);
    return stock;
}

bool KnowsSkill(const core::PlayerCopy& p, std::string_view id) {
    return std::any_of(p.skilllist.begin(), p.skilllist.end(),
                       [id](const core::SkillInfo& s) { return s.id == id; });
}

std::vector<core::Item2> ShopList(
    const std::vector<core::Item2>& stock, std::string_view tab, const core::PlayerCopy& p,
    const std::function<std::optional<core::Item2>(std::string_view)>& getItem) {
    const bool gems = tab == "Gem";
    std::vector<core::Item2> list;
    for (const core::Item2& row : stock) {
        // Both sides are booleans: the gem tab keeps only gems, and every other tab keeps only
        // non-gems. The level bound is inclusive: at level 30 a row with `useLevel` 30 is listed
        // and one with 31 is not.
        if ((row.bigType == "宝石") == gems && row.useLevel <= p.level) list.push_back(row);
    }
    if (gems) return list;
    // A book can already be in the list through its `shop` mark, so a known skill needs the
    // removal. An unknown one is read from the item table and goes at the end, from level 61 on; a
    // book without a row is passed over.
    for (const char* book : kShopSkillBooks) {
        if (KnowsSkill(p, book)) {
            auto it = std::find_if(list.begin(), list.end(),
                                   [book](const core::Item2& row) { return row.id == book; });
            if (it != list.end()) list.erase(it);
        } else if (p.level > 60 && getItem) {
            if (std::optional<core::Item2> row = getItem(book)) list.push_back(std::move(*row));
        }
    }
    return list;
}

bool ShopPage::Down(std::size_t stockSize) {
    // Rounds up to whole pages: 100 rows make 3, so `istarti` goes 0, 42, 84, and at 84 the test
    // 84 + 42 >= 126 refuses the step. An empty stock gives 0 pages and refuses at once.
    const auto pages = static_cast<int>((stockSize + kShopPageSize - 1) / kShopPageSize);
    if (istarti + kShopPageSize >= kShopPageSize * pages) return false;
    istarti += kShopPageSize;
    iendi += kShopPageSize;
    return true;
}

bool ShopPage::Up() {
    if (istarti - kShopPageSize < 0) return false;
    istarti -= kShopPageSize;
    iendi -= kShopPageSize;
    return true;
}

ShopPurchase BuyFromShop(services::PartnerBag& bag, core::PlayerCopy& p, const core::Item2& item,
                         int64_t count) {
    ShopPurchase r;
    // Only the skill books are refused for being known already. The check comes before `save` is
    // set, so this refusal leaves nothing to write.
    for (const char* book : kShopSkillBooks) {
        if (item.id == book && KnowsSkill(p, book)) {
            r.mainTip = "该技能只能购买1次";
            return r;
        }
    }
    r.save = true;
    // Widened before multiplying: a price of 50000000 times 100 is 5000000000, which a 32-bit
    // product could not hold.
    const int64_t price = int64_t{item.LSprice} * count;
    // An unpriced row or a count below one would hand goods out for nothing.
    if (item.LSprice <= 0 || count < 1 ||
        static_cast<double>(p.lingshi) < static_cast<double>(price)) {
        r.tip = "你需要去找一些宝藏或者打败一些怪物，以赚取更多的财富。";
        return r;
    }
    // A grant that is not done ends the purchase here with its own tip, before any V币 is taken.
    const Change granted = AddItem(bag, p, item, count, GetQualityColor(item));
    if (!granted.done) {
        r.tip = granted.tip;
        return r;
    }
    p.AddLingshi(-static_cast<float>(price));
    r.done = true;
    r.bagToast = granted.toast;
    r.toast = "购买成功，失去V币*" + ConvertNum2(static_cast<double>(price));
    return r;
}

// --- The panel -------------------------------------------------------------------------

namespace {

data::LoadConfig* Config() { return services::Services().Live<data::LoadConfig>(); }

}  // namespace

engine::Node* PartnerShop::Find(std::string_view path) const {
    return node() ? node()->Find(path) : nullptr;
}

void PartnerShop::OnEnabled() {
    // Stock and click handlers are set up on the first enabling only; later ones just hide the
    // detail view and return to the "Prop" tab.
    if (!bound_) {
        bound_ = true;
        static const std::vector<core::Item2> kNone;
        data::LoadConfig* c = Config();
        itemlist_ = ShopStock(c ? c->itemlist : kNone);
        Bind();
    }
    combat::SetActive(Find("ShowShopItem"), false);
    OpenBag("Prop");
}

void PartnerShop::Bind() {
    for (const char* tab : kShopTabs) {
        const std::string name = tab;
        combat::OnClick(Find(std::string("TopFunction/") + tab), [this, name] { OpenBag(name); });
    }
    const std::pair<const char*, int64_t> buys[] = {
        {"ShowShopItem/BuyOne", 1}, {"ShowShopItem/BuyTen", 10}, {"ShowShopItem/BuyHundred", 100}};
    for (const auto& [path, count] : buys) {
        const int64_t n = count;
        combat::OnClick(Find(path), [this, n] { Buy(n); });
    }
    combat::OnClick(Find("DownPage"), [this] { DownPage(); });
    combat::OnClick(Find("UpPage"), [this] { UpPage(); });
    engine::NodeHandle detail(Find("ShowShopItem"));
    combat::OnClick(Find("ShowShopItem/Close"),
                    [detail] { combat::SetActive(detail.get(), false); });
    engine::NodeHandle self(node());
    combat::OnClick(Find("Close"), [self] { combat::SetActive(self.get(), false); });
}

// Records the tab, then redraws the grid for the current page. It leaves the page alone:
// `DownPage` and `UpPage` move it first and then call this.
void PartnerShop::OpenBag(const std::string& tab) {
    _curSelect = tab;
    core::PlayerCopy* p = services::Services().partner().livePartner();
    engine::Node* grid = Find("PropGroup");
    if (!p || !grid) return;
    data::LoadConfig* c = Config();
    const std::vector<core::Item2> list =
        ShopList(itemlist_, tab, *p, [c](std::string_view id) -> std::optional<core::Item2> {
            return c ? c->GetItem(id) : std::nullopt;
        });
    for (int i = page_.istarti; i < page_.iendi; ++i) {
        engine::Node* cell = grid->GetChild(i - page_.istarti);
        if (!cell) continue;
        // Cells past the end of the list are hidden so that no earlier draw shows through: with 50
        // items on the second page, cells 0 to 7 show items 42 to 49 and cells 8 to 41 are
        // switched off.
        if (i < 0 || static_cast<std::size_t>(i) >= list.size()) {
            cell->SetActive(false);
            continue;
        }
        const core::Item2 item = core::DepthClone(list[static_cast<std::size_t>(i)]);
        if (auto* frame = cell->GetComponent<engine::Image>())
            frame->sprite = "UI/Quality/" + std::to_string(item.quality);
        engine::Node* icon = cell->Find("Icon");
        // An item without a picture shows a tile of its quality colour and its first
        // character, as the main shop's entries do.
        items::SetIconTagged(cell, "UI/Prop/" + item.id, GetColor(item.quality, item.nick),
                             item.nick);
        // The handler carries its own copy of the item, because `list` is gone once this method
        // returns.
        combat::Rebind(icon, [this, item] { ShowItem(item); });
        combat::SetText(cell->Find("Nick"), GetQualityColor(item));
        cell->SetActive(true);
    }
    runtime().MarkChanged();
}

// Remembers the item as well as showing it: `Buy` does nothing until an item has been shown here.
void PartnerShop::ShowItem(const core::Item2& item) {
    curItem_ = item;
    combat::SetActive(Find("ShowShopItem"), true);
    combat::SetText(Find("ShowShopItem/Title"), GetQualityColor(item));
    combat::SetText(Find("ShowShopItem/Price"), ConvertNum0(item.LSprice) + "V币");
    combat::SetText(Find("ShowShopItem/Content"), item.introduce);
    runtime().MarkChanged();
}

void PartnerShop::Buy(int64_t count) {
    services::GameServices& s = services::Services();
    services::Partner& face = s.partner();
    core::PlayerCopy* p = face.livePartner();
    services::PartnerBag* bag = face.bag();
    if (!curItem_ || !p || !bag) return;
    const ShopPurchase r = BuyFromShop(*bag, *p, *curItem_, count);
    if (!r.mainTip.empty()) {
        s.hub().ShowTip(r.mainTip);
        return;
    }
    // The hub is needed for toasts only; without it a purchase still updates the top bar and is
    // saved.
    PartnerHub* hub = s.Live<PartnerHub>();
    if (r.done) {
        face.UpdateTopUI();
        if (hub) {
            if (!r.bagToast.empty()) hub->ShowToast(r.bagToast);
            hub->ShowToast(r.toast);
        }
    } else if (!r.tip.empty()) {
        face.ShowTip(r.tip, true);
    }
    if (r.save) face.SaveGame(false);
    runtime().MarkChanged();
}

void PartnerShop::DownPage() {
    if (!page_.Down(itemlist_.size())) {
        if (PartnerHub* hub = services::Services().Live<PartnerHub>())
            hub->ShowToast("已经是最后一页了");
    }
    OpenBag(_curSelect);
}

void PartnerShop::UpPage() {
    if (!page_.Up()) {
        if (PartnerHub* hub = services::Services().Live<PartnerHub>())
            hub->ShowToast("已经是第一页了");
    }
    OpenBag(_curSelect);
}

}  // namespace partner
