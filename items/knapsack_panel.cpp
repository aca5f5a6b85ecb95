// The bag tab "Article": eight category tabs, six sort orders, 27 entries a page from
// the template "_ItemPrefab/KnapsackItem", one-key equip and the detail view's lock.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "items/equipment_make.hpp"
#include "items/knapsack.hpp"
#include "items/panel_nodes.hpp"
#include "items/upgrade_panels.hpp"

namespace items {

using items::Child;
using items::FindNode;
using items::Rebind;
using items::Show;
using items::Whole;

namespace {

// Entries on one bag page. The page count and the index range in OpenKnapsack both derive from it,
// so changing it here keeps them in step.
constexpr int32_t kPageSize = 27;
constexpr const char* kEntryTemplate = "_ItemPrefab/KnapsackItem";

// One category tab: the button's node name under the tab bar, whether it lists pieces or stacks,
// and the `bigtype` handed to OpenKnapsack.
struct Tab {
    const char* node;
    bool equipment;
    int32_t bigtype;
};
// 23 is no stored category: OpenKnapsack picks those stacks by their name in the role's `hotNick`
// list. The piece tab uses 1, the one value for which an empty list shows no message.
constexpr Tab kTabs[] = {
    {"Equipment", true, 1}, {"Prop", false, 2}, {"Gemstone", false, 3}, {"Pet", false, 4},
    {"Material", false, 5}, {"Book", false, 6}, {"Other", false, 7},    {"Hot", false, 23},
};
// The position sets the order: button k stores k + 1, so "ShopItem" picks order 1 and "ShopItem
// (5)" order 6. "ShopItem (6)" is left out because it triggers one-key equip instead of a sort.
constexpr const char* kSortButtons[] = {"ShopItem",     "ShopItem (1)", "ShopItem (2)",
                                        "ShopItem (3)", "ShopItem (4)", "ShopItem (5)"};

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Goes through Whole first because std::to_string on a double would print six decimals.
std::string PlainNumber(double v) { return std::to_string(Whole(v)); }

}  // namespace

// Sorts in place, so a caller passing the bag's own list reorders the bag. Each comparison is
// strict, as std::stable_sort requires; using <= or >= would break the sort. Orders come in pairs:
// odd ascending, even descending.
void SortPieces(std::vector<core::Equipment>& list, int32_t order) {
    auto stars = [](const core::Equipment& e) { return StarCount(e.qualityName); };
    switch (order) {
        case 2:
            std::stable_sort(list.begin(), list.end(),
                             [&](const core::Equipment& a, const core::Equipment& b) {
                                 return stars(a) > stars(b);
                             });
            break;
        case 3:
            std::stable_sort(list.begin(), list.end(),
                             [](const core::Equipment& a, const core::Equipment& b) {
                                 return a.madeType < b.madeType;
                             });
            break;
        case 4:
            std::stable_sort(list.begin(), list.end(),
                             [](const core::Equipment& a, const core::Equipment& b) {
                                 return a.madeType > b.madeType;
                             });
            break;
        case 5:
            std::stable_sort(
                list.begin(), list.end(),
                [](const core::Equipment& a, const core::Equipment& b) { return a.ce < b.ce; });
            break;
        case 6:
            std::stable_sort(
                list.begin(), list.end(),
                [](const core::Equipment& a, const core::Equipment& b) { return a.ce > b.ce; });
            break;
        default:
            std::stable_sort(list.begin(), list.end(),
                             [&](const core::Equipment& a, const core::Equipment& b) {
                                 return stars(a) < stars(b);
                             });
    }
}

// Orders 5 and 6 have no case and land in the default. They do reach this function: the chosen
// order is shared by all tabs, so a combat-power order picked on the piece tab still applies when
// a stack tab opens.
void SortStacks(std::vector<core::Item>& list, int32_t order) {
    switch (order) {
        case 2:
            std::stable_sort(
                list.begin(), list.end(),
                [](const core::Item& a, const core::Item& b) { return a.quality > b.quality; });
            break;
        case 3:
            std::stable_sort(
                list.begin(), list.end(),
                [](const core::Item& a, const core::Item& b) { return a.madeType < b.madeType; });
            break;
        case 4:
            std::stable_sort(
                list.begin(), list.end(),
                [](const core::Item& a, const core::Item& b) { return a.madeType > b.madeType; });
            break;
        default:
            std::stable_sort(
                list.begin(), list.end(),
                [](const core::Item& a, const core::Item& b) { return a.quality < b.quality; });
    }
}

// Each button gets exactly one listener, also when the start-up runs again on the same
// screen (after the unreadable-save panel), so no press acts twice.
void Knapsack::BindPanelButtons() {
    for (const Tab& tab : kTabs) {
        const bool equipment = tab.equipment;
        const int32_t bigtype = tab.bigtype;
        // The detail view is hidden before the list changes, so it doesn't stay open over another
        // category. A tab press starts at page 1.
        Rebind(FindNode(std::string("UpFunction/FunctionBar_Article/") + tab.node),
               [this, equipment, bigtype] {
                   Show(FindNode("ShowObject"), false);
                   OpenKnapsack(equipment, bigtype, 1);
               });
    }
    for (int32_t k = 0; k < 6; ++k) {
        // The role is looked up at each press, so the listener holds no pointer to a role that may
        // since have been replaced. Reopening with 1 returns to the first page, since the old page
        // number means little in a new order.
        Rebind(FindNode(std::string("Article/Orderby/") + kSortButtons[k]), [this, k] {
            if (core::Player* role = core::LiveRole::Find()) role->log.orderbyarticle = k + 1;
            OpenKnapsack(_isEquipment, _bigtype, 1);
        });
    }
    Rebind(FindNode("Article/Orderby/ShopItem (6)"), [this] { OneKeyEquip(); });
    // The false and -1 are placeholders: for 2 and 3 OpenKnapsack replaces them with the kind and
    // category last shown.
    Rebind(FindNode("Article/Up"), [this] { OpenKnapsack(false, -1, 2); });
    Rebind(FindNode("Article/Down"), [this] { OpenKnapsack(false, -1, 3); });
    Rebind(FindNode("ShowObject/Content/Lock"), [this] { LockToggle(); });
    if (engine::Node* detail = FindNode("ShowObject"); detail && detail->parent())
        items::BindQuestionTips(*detail->parent());
}

// Redraws the tab from the current lists: settle page and category, hide every pooled entry,
// filter and sort, clamp the page, then fill only that page's entries. Without a live role nothing
// changes.
void Knapsack::OpenKnapsack(bool isEquipment, int32_t bigtype, int32_t p) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    services::GameServices& s = services::Services();
    // Tested before the page branches below, so the tip appears when the favourites are opened by
    // category, but not on the page buttons, which arrive here with -1.
    if (bigtype == 23 && role->mo.hotNick.empty())
        s.hub().ShowTip("你还没有收藏物品\n可在查看物品界面点击右上方的星星图标进行收藏");
    // The page may step out of range here; it is clamped further down once the number of matching
    // entries is known.
    if (p == 3) {
        ++page;
        isEquipment = _isEquipment;
        bigtype = _bigtype;
    } else if (p == 2) {
        --page;
        isEquipment = _isEquipment;
        bigtype = _bigtype;
    } else if (p == 1) {
        // Counts the whole list, not the open tab: 12 matching stacks in a bag of 80 with a
        // capacity of 500 show "80/500". Paging leaves the label alone.
        const std::string held =
            isEquipment ? std::to_string(equipmentList.size()) : std::to_string(itemList.size());
        const double capacity = isEquipment ? role->log.maxBagCount : role->log.maxItemBagCount;
        items::SetLabel(FindNode("Article/Max"), held + "/" + PlainNumber(capacity));
        page = 1;
    }
    // Remembered for the page buttons, the sort buttons and OneKeyEquip, which reopen whatever was
    // last shown.
    _isEquipment = isEquipment;
    _bigtype = bigtype;
    engine::Node* content = FindNode("Article/Viewport/Content");
    if (content) {
        content->localPosition.x = 0;
        content->localPosition.y = 0;
    }
    // Everything is hidden first because the new page may be shorter or use other pool positions;
    // the fill loop switches its own entries back on.
    for (const engine::NodeHandle& h : poolKnapsack) Show(h.get(), false);
    // The two combat-power sorts and one-key equip only make sense for pieces, so stack tabs hide
    // them.
    for (const char* n : {"Article/Orderby/ShopItem (4)", "Article/Orderby/ShopItem (5)",
                          "Article/Orderby/ShopItem (6)"})
        Show(FindNode(n), isEquipment);

    const int32_t order = role->log.orderbyarticle;
    std::vector<core::Equipment> pieces;
    std::vector<core::Item> stacks;
    if (isEquipment) {
        // The bag's own order changes (and is saved so).
        SortPieces(equipmentList, order);
        for (const core::Equipment& e : equipmentList)
            if (e.bigtype == static_cast<float>(bigtype)) pieces.push_back(e);
    } else {
        // Stacks are filtered into copies and only the copies are sorted, so `itemList` keeps the
        // order in which stacks entered the bag.
        const std::vector<std::string>& hot = role->mo.hotNick;
        for (const core::Item& stack : itemList) {
            const bool take = bigtype == 23
                                  ? std::find(hot.begin(), hot.end(), stack.nickName) != hot.end()
                                  : stack.bigtype == static_cast<float>(bigtype);
            if (take) stacks.push_back(stack);
        }
        SortStacks(stacks, order);
    }
    const int32_t count = static_cast<int32_t>(isEquipment ? pieces.size() : stacks.size());
    // Returns with all entries already hidden. An empty piece tab goes on instead, so its page
    // buttons get switched off below.
    if (count == 0 && bigtype != 1) {
        s.hub().ShowRollTip("背包里没有此种类型的物品");
        return;
    }
    // Rounds up: 27 entries give 53 / 27 = 1 page, 28 give 54 / 27 = 2, and 0 give 26 / 27 = 0.
    const int32_t pages = (count + kPageSize - 1) / kPageSize;
    // Stepping to page 3 of 2 falls back to 2, and stepping below 1 returns to 1. With no entries
    // the page becomes 0, which hides both buttons and which the start index below treats as 0.
    if (page > pages)
        page = pages;
    else if (page < 1)
        page = 1;
    Show(FindNode("Article/Up"), pages > 1 && page != 1);
    Show(FindNode("Article/Down"), pages > 1 && page != pages);

    const int32_t from = page < 1 ? 0 : (page - 1) * kPageSize;
    // With 40 entries, page 2 covers positions 27 to 39: from is 27, and to is the smaller of 54
    // and 40.
    const int32_t to = std::min(from + kPageSize, count);
    for (int32_t i = from; i < to; ++i) {
        engine::Node* entry = nullptr;
        // The pool is indexed by position in the whole list, not on the page, so page 2 starts at
        // pool position 27. An empty handle there gets a new entry.
        if (static_cast<std::size_t>(i) < poolKnapsack.size())
            entry = poolKnapsack[static_cast<std::size_t>(i)].get();
        if (!entry) {
            if (!content || !content->runtime()) continue;
            std::string error;
            entry = content->runtime()->Instantiate(kEntryTemplate, content, &error);
            if (!entry) {
                s.hub().QuestionLog(23, "未知错误");
                continue;
            }
            if (static_cast<std::size_t>(i) < poolKnapsack.size())
                poolKnapsack[static_cast<std::size_t>(i)] = engine::NodeHandle(entry);
            else {
                // Pads the pool with empty handles up to i, so the new entry lands at exactly
                // position i even when earlier ones could not be created.
                poolKnapsack.resize(static_cast<std::size_t>(i));
                poolKnapsack.emplace_back(entry);
            }
        }
        // Named by list position, so a script can tap the n-th entry.
        entry->name = "KnapsackItem (" + std::to_string(i) + ")";
        entry->SetActive(true);
        // Entries keep their list position on screen whatever order they were made in.
        entry->SetSiblingIndex(i);
        if (isEquipment) {
            const core::Equipment& e = pieces[static_cast<std::size_t>(i)];
            items::SetLabel(
                Child(entry, "Text"),
                items::Coloured(static_cast<float>(StarCount(e.qualityName)), e.nickName));
            items::SetLabel(Child(entry, "Count"), "");
            items::SetIcon(entry, "icon/Equipment/" + std::to_string(Whole(e.madeType)),
                           static_cast<float>(StarCount(e.qualityName)), e.nickName);
            const std::string id = e.id;
            // The listener keeps the id, not a reference or index, because sorting, wearing and
            // removing move pieces within `equipmentList`. If the piece has left the bag by the
            // time of the press, nothing opens.
            items::Rebind(entry, [this, id] {
                for (const core::Equipment& piece : equipmentList)
                    if (piece.id == id) {
                        const core::Equipment copy = piece;
                        ShowEquipment(true, &copy, nullptr, ItemState::Knapsack, false, false);
                        return;
                    }
            });
        } else {
            const core::Item& stack = stacks[static_cast<std::size_t>(i)];
            items::SetLabel(Child(entry, "Text"), items::Coloured(stack.quality, stack.nickName));
            // A single unit shows no number.
            items::SetLabel(Child(entry, "Count"), stack.count > 1 ? PlainNumber(stack.count) : "");
            items::SetIcon(entry, "icon/Item/" + stack.id, stack.quality, stack.nickName);
            const std::string id = stack.id;
            items::Rebind(entry, [this, id] {
                for (const core::Item& own : itemList)
                    if (own.id == id) {
                        const core::Item copy = own;
                        ShowEquipment(true, nullptr, &copy, ItemState::Knapsack, false, false);
                        return;
                    }
            });
        }
    }
    if (content && content->runtime()) content->runtime()->MarkChanged();
}

void Knapsack::OneKeyEquip() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    services::GameServices& s = services::Services();
    const double before = role->ce2;
    // By position: a worn piece leaves the list and the one it replaced goes to the end,
    // so the piece that moves into the position just passed waits for the next press.
    for (std::size_t i = 0; i < equipmentList.size(); ++i) {
        // A copy, because UseEquipment takes the piece out of `equipmentList` and a reference
        // would then name a different one.
        const core::Equipment piece = equipmentList[i];
        if (Contains(piece.nickName, "の")) continue;
        // NaN needs its own test since it passes both comparisons, and converting NaN or a
        // negative value to an unsigned index is undefined.
        if (std::isnan(piece.madeType) || piece.madeType < 0 || piece.madeType > 7) continue;
        const auto slot = static_cast<std::size_t>(piece.madeType);
        if (slot >= role->equipmentlist.size()) continue;
        // Strictly greater, so a tie keeps the worn piece. Refresh is off to avoid a save and a
        // page reopen per swap; both happen once after the loop.
        if (piece.ce > role->equipmentlist[slot].ce) UseEquipment(piece, true, false);
    }
    const double d = role->ce2 - before;
    s.hub().ShowTipALL(d > 0 ? "一键装备完毕，战力提升 " + s.screen().ConvertNum2(d)
                             : "一键装备完毕，战力降低 " + s.screen().ConvertNum2(d));
    s.saves().SaveGame(false);
    // Order 6 puts the highest combat power first when the page reopens.
    role->log.orderbyarticle = 6;
    OpenKnapsack(_isEquipment, _bigtype, 1);
}

// A stack subject takes precedence over a piece. The subject is looked up again by name or id, so
// the lock is set on the bag's or role's own record rather than on the copy shown.
void Knapsack::LockToggle() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    bool flag = false;
    if (!lockItem.empty()) {
        core::Item* own = FindItem(lockItem);
        if (!own) return;  // a shop preview: nothing of the bag to lock
        // Above level 500 such a stack is forced unlocked rather than toggled, so one locked at a
        // lower level is released by the next press.
        if (role->level > 500 && own->madeType == 26) {
            own->lockItem = false;
            services::Services().hub().ShowTip("500级以上不能锁定食物");
            return;
        }
        own->lockItem = !own->lockItem;
        flag = own->lockItem;
    } else if (!lockEquipment.empty()) {
        core::Equipment* piece = nullptr;
        if (lockEquipmentWorn_) {
            for (core::Equipment& worn : role->equipmentlist)
                if (worn.id == lockEquipment) piece = &worn;
        } else {
            for (core::Equipment& own : equipmentList)
                if (own.id == lockEquipment) piece = &own;
        }
        if (!piece) return;
        piece->lockItem = !piece->lockItem;
        flag = piece->lockItem;
    } else {
        return;
    }
    engine::Node* lock = FindNode("ShowObject/Content/Lock");
    // The button takes its picture from its own "Yes" or "No" child, matching the new state.
    items::SetSprite(lock, items::SpriteOf(Child(lock, flag ? "Yes" : "No")));
}

}  // namespace items
