/*
 * Builds the shop's item lists, draws them a page at a time and carries out purchases.
 * Registration copies the catalogue and binds the tabs. A tab, page or sub-type tap goes through
 * OpenShop, which picks the entries, reuses pooled nodes and binds each drawn entry to OpenItem,
 * whose buy button leads to BuyItem. These steps share the current page and category kept in the
 * object. The name list passed along from OpenShop tells BuyItem whether to charge ingots or
 * another currency, and the counters a purchase changes feed back into later prices and lists.
 */
#include "items/shop.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "items/ingot_notes.hpp"
#include "items/knapsack.hpp"
#include "items/panel_nodes.hpp"

namespace items {

using items::Child;
using items::FindNode;
using items::Show;
using items::Whole;

namespace {

// OpenShop rounds the page count up with this size, so 27 entries make one page and 28 make two.
constexpr int32_t kPageSize = 27;
constexpr const char* kEntryTemplate = "_ItemPrefab/KnapsackItem";

// The price of "玄灵丹" by the number bought so far.
constexpr int32_t kPillPrices[70] = {
    100,     200,     400,     800,     1600,    2400,    3200,    4000,    4800,    9600,
    15000,   20000,   25000,   30000,   35000,   40000,   45000,   50000,   55000,   60000,
    70000,   80000,   90000,   100000,  110000,  120000,  130000,  140000,  150000,  160000,
    190000,  220000,  250000,  280000,  310000,  340000,  370000,  400000,  430000,  460000,
    510000,  560000,  610000,  660000,  710000,  760000,  810000,  860000,  910000,  960000,
    1060000, 1160000, 1260000, 1360000, 1460000, 1560000, 1660000, 1760000, 1860000, 1960000,
    2460000, 2960000, 3460000, 3960000, 4460000, 4960000, 5460000, 5960000, 6460000, 6960000};

struct Tab {
    const char* node;
    int32_t category;
};
// Categories 2 to 7 filter the copied library, while 8 and 9 take their entries from name lists.
// Register looks the nodes up under the shop's function bar.
constexpr Tab kTabs[] = {{"Prop", 2}, {"Gemstone", 3}, {"Pet", 4},      {"Material", 5},
                         {"Book", 6}, {"Other", 7},    {"CityShop", 8}, {"GodShop", 9}};

// Items sold one at a time whatever count is typed: they are checked and charged for one.
bool OneUnit(const std::string& name) {
    // BuyItem raises a counter by one per purchase for three of these names, and their price
    // follows that counter. A larger count would leave the counter, and so the next price, behind
    // the goods given.
    return name == "玄灵丹" || name == "纳戒" || name == "天灵丹" || name == "浮舟袋" ||
           name == "攻击秘术";
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Compares the full nickName, so a spell name listed in GodShopNames has to match the learned
// skill's name exactly.
bool InSpellList(const core::Player& role, const std::string& name) {
    return std::any_of(role.mo.skillList.begin(), role.mo.skillList.end(),
                       [&](const core::Skill& s) { return s.nickName == name; });
}

Knapsack* LiveBag() { return services::Services().Live<Knapsack>(); }

// Without a live bag the answer is false, so GodShopNames still offers a spell that the role has
// not learned.
bool InBag(const std::string& name) {
    Knapsack* bag = LiveBag();
    return bag && bag->FindItem(name);
}

std::string NumShift(const core::Player& role) { return std::to_string(role.maxNum) + "次"; }

}  // namespace

Shop::Shop() = default;

Shop::~Shop() = default;

// Strips spaces at both ends, then one leading plus sign, and reads the rest as decimal digits. "
// +12 " gives 12, while "", "+", "-3" and "1.5" give 0, which BuyItem raises to 1.
int64_t Shop::ReadCount(const std::string& text) {
    std::size_t i = 0, end = text.size();
    while (i < end && text[i] == ' ') ++i;
    while (end > i && text[end - 1] == ' ') --end;
    if (i < end && text[i] == '+') ++i;
    if (i == end) return 0;
    int64_t value = 0;
    for (std::size_t k = i; k < end; ++k) {
        if (text[k] < '0' || text[k] > '9') return 0;
        // Once the value reaches a tenth of the int64_t maximum, further digits are checked but no
        // longer added. A very long number therefore stays huge instead of overflowing, and
        // BuyItem cuts it down to its bound.
        if (value < std::numeric_limits<int64_t>::max() / 10) value = value * 10 + (text[k] - '0');
    }
    return value;
}

// Works out the list from the live role on each call, so learned spells, bag contents and
// remaining stock show up the next time the page is opened. Without a live role the list is empty.
// The order of the pushes is the order on the page.
std::vector<std::string> Shop::GodShopNames() {
    std::vector<std::string> names;
    const core::Player* role = core::LiveRole::Find();
    if (!role) return names;
    const core::MMOrpg& mo = role->mo;
    auto absent = [&](const std::string& n) { return !InSpellList(*role, n) && !InBag(n); };
    if (mo.soarCount <= 99) names.push_back("天灵丹");
    if (mo.gj98 > 0) names.push_back("攻击秘术");
    if (absent("仙法·越战越勇")) names.push_back("仙法·越战越勇");
    // The lesser spell also goes from the list once its stronger form is learned. Holding the
    // stronger form in the bag is not enough to drop it. The healing pair below follows the same
    // rule.
    if (!InSpellList(*role, "仙法·真天罚") && !InSpellList(*role, "仙法·天罚") &&
        !InBag("仙法·天罚"))
        names.push_back("仙法·天罚");
    if (absent("仙法·真天罚")) names.push_back("仙法·真天罚");
    if (!InSpellList(*role, "仙法·治疗术") && !InSpellList(*role, "仙法·圣疗术") &&
        !InBag("仙法·治疗术"))
        names.push_back("仙法·治疗术");
    for (const char* n : {"仙法·圣疗术", "仙法·咸鱼跃击", "仙法·浮舟一掷"})
        if (absent(n)) names.push_back(n);
    for (const char* n :
         {"霸级宝石精华", "虚级宝石精华", "超脱级宝石精华", "力量の本源", "生命の本源",
          "身法の本源", "耐力の本源", "三纹清灵丹", "圣装碎片", "圣器碎片", "天晶石", "燚焱炎火"})
        names.push_back(n);
    // These four counters act as remaining stock: BuyItem lowers them by the units bought, and a
    // name leaves the list when its counter reaches 0.
    if (mo.lvv6 > 0) names.push_back("淡竹");
    if (mo.lvv7 > 0) names.push_back("风茄");
    if (mo.lvv8 > 0) names.push_back("茱萸");
    if (mo.lvv9 > 0) names.push_back("龙葵");
    return names;
}

std::vector<std::string> Shop::BlackMarketNames() {
    std::vector<std::string> names;
    const core::Player* role = core::LiveRole::Find();
    if (!role) return names;
    if (role->mo.HJRound <= 99) names.push_back("玄灵丹");
    for (const char* n : {"神级宝石精华", "皇级宝石精华", "帝级宝石精华", "真级宝石精华",
                          "蛮级宝石精华", "鸿蒙紫气", "龙纹黑金", "50颗玄星石", "10颗极冰石胆"})
        names.push_back(n);
    // The seven dragon balls come after the fixed goods, and only for a role with cardB set.
    if (role->cardB)
        for (const char* n :
             {"一星龙珠", "二星龙珠", "三星龙珠", "四星龙珠", "五星龙珠", "六星龙珠", "七星龙珠"})
            names.push_back(n);
    return names;
}

// Combines the VIP level stored by Register with the role's current sex; without a live role the
// male codes are used.
std::vector<int32_t> Shop::SubTypes(int32_t category) const {
    const core::Player* role = core::LiveRole::Find();
    return SubTypesFor(category, vip, !role || role->sex);
}

// For gems this picks the third code of the matching SubTypesFor list: 57 from 55 to 58 above VIP
// 5, otherwise 56 from 54 to 57. The two ranges have to be changed together.
int32_t Shop::OpeningSubType(int32_t category, int32_t vip, bool male) {
    if (category == 3) return vip > 5 ? 57 : 56;
    if (category == 7) return male ? 95 : 96;
    return -1;
}

// The order of the codes is the order of the buttons, as SelectType pairs them by index.
// Categories without sub-types, such as 8 and 9, give an empty list, which hides the buttons.
std::vector<int32_t> Shop::SubTypesFor(int32_t category, int32_t vip, bool male) {
    switch (category) {
        case 2:
            return {21, 22, 27, 25};
        case 3:
            return vip > 5 ? std::vector<int32_t>{55, 56, 57, 58}
                           : std::vector<int32_t>{54, 55, 56, 57};
        case 4:
            return {75, 76, 77};
        case 5:
            return {61, 62, 63, 64};
        case 6:
            return {87, 88, 89};
        case 7:
            return {94, male ? 95 : 96};
        default:
            return {};
    }
}

std::string Shop::SubTypeCaption(int32_t code) {
    switch (code) {
        case 21:
            return "装备强化";
        case 22:
            return "宝石加工";
        case 25:
            return "特殊道具";
        case 27:
            return "加速";
        case 54:
            return "三级宝石";
        case 55:
            return "四级宝石";
        case 56:
            return "五级宝石";
        case 57:
            return "六级宝石";
        case 58:
            return "七级宝石";
        case 61:
            return "手工材料";
        case 62:
            return "特殊材料";
        case 63:
            return "杂物";
        case 64:
            return "强化材料";
        case 75:
            return "宠物进阶";
        case 76:
            return "宠物蛋";
        case 77:
            return "宠物道具";
        case 87:
            return "图鉴";
        case 88:
            return "心法";
        case 89:
            return "技能";
        case 94:
            return "其他";
        case 95:
            return "易容-男";
        case 96:
            return "易容-女";
        default:
            return {};
    }
}

// The number already bought is the index into the price table: 0 gives 100, 4 gives 1600 and 69
// gives 6960000. A count outside 0 to 69 gets the fixed price of 2000000000 instead of reading
// past the table. Without a live role the first price is given.
int32_t Shop::NewMethod() {
    const core::Player* role = core::LiveRole::Find();
    const int32_t bought = role ? role->mo.HJBC : 0;
    if (bought >= 0 && bought < 70) return kPillPrices[bought];
    return 2000000000;
}

// Rebinding (not adding) keeps one listener per button when the start-up runs again on
// the same screen; the pool is kept, as its entries still stand in the list.
void Shop::Register(engine::Node&) {
    const core::Player* role = core::LiveRole::Find();
    vip = role ? role->Vip() : 0;
    // Emptied first, since a second registration would otherwise append the whole catalogue again
    // and show entries twice.
    libray.clear();
    // The callback copies the entry it is handed and answers false, so it never claims a match and
    // the search has no reason to stop early.
    services::Services().catalogue().FindItem([this](const core::Item& entry) {
        libray.push_back(entry);
        return false;
    });
    page = 1;
    for (const Tab& tab : kTabs) {
        const int32_t category = tab.category;
        items::Rebind(FindNode(std::string("UpFunction/FunctionBar_Shop/") + tab.node),
                      [this, category] {
                          // Opening the whole category first sets the current category and page;
                          // gems and category 7 are then narrowed to their opening sub-type by the
                          // second call. The role is looked up at the tap, so its current sex
                          // decides, while the VIP level is the one stored at registration.
                          OpenShop(category, 1, false, -1);
                          const core::Player* r = core::LiveRole::Find();
                          const int32_t opening = OpeningSubType(category, vip, !r || r->sex);
                          if (opening >= 0) OpenShop(category, 1, true, opening);
                      });
    }
    // The -1 is not used as a category here: for steps 2 and 3 OpenShop keeps the category already
    // shown.
    items::Rebind(FindNode("Shop/Up"), [this] { OpenShop(-1, 2, false, -1); });
    items::Rebind(FindNode("Shop/Down"), [this] { OpenShop(-1, 3, false, -1); });
}

// Moves the page, gathers the matching entries, clamps the page to the list and then draws that
// slice. The pool is hidden before the list is built, so an empty list leaves no old entries on
// screen, only the sold-out tip.
void Shop::OpenShop(int32_t bigtype, int32_t p, bool small, int32_t stype) {
    services::GameServices& s = services::Services();
    // Ingots past what a purchase can count are turned into notes first.
    if (const core::Player* role = core::LiveRole::Find();
        role && role->yB() > items::kShopIngotLimit) {
        s.hub().ShowTip("元宝过多，已经自动转化为元宝票放在背包");
        items::NewMethod6();
    }
    if (p == 3) {
        ++page;
        // Paging drops the sub-type filter, so the page buttons walk through the whole category.
        small = false;
    } else if (p == 2) {
        --page;
        small = false;
    } else {
        page = 1;
        _bigtype = bigtype;
    }
    for (const engine::NodeHandle& h : poolShop) Show(h.get(), false);
    // Stays empty for library categories. BuyItem tests it for emptiness to tell the two name-list
    // shops from ordinary goods.
    std::string outshop;
    std::vector<core::Item> list;
    if (_bigtype == 8 || _bigtype == 9) {
        for (const std::string& name : _bigtype == 9 ? GodShopNames() : BlackMarketNames()) {
            if (auto entry = s.catalogue().GetItem(name, 0)) list.push_back(*entry);
            outshop += name + "-";
        }
    } else {
        for (const core::Item& entry : libray) {
            if (entry.getInShop == -1) continue;
            // A sub-type is matched by madeType alone, without looking at the category. The codes
            // are converted to float because the item fields they are compared with hold floats.
            if (small ? entry.madeType == static_cast<float>(stype)
                      : entry.bigtype == static_cast<float>(_bigtype))
                list.push_back(entry);
        }
    }
    if (list.empty()) {
        s.hub().ShowRollTip("当前货架已售空");
        return;
    }
    const int32_t count = static_cast<int32_t>(list.size());
    const int32_t pages = (count + kPageSize - 1) / kPageSize;
    // The step was taken before the list length was known, so it is brought back into range here.
    // With 30 entries there are 2 pages, and a step to page 3 shows page 2 again. This has to come
    // before the page buttons and the loop bounds use it.
    if (page > pages) page = pages;
    if (page < 1) page = 1;
    Show(FindNode("Shop/Up"), pages > 1 && page != 1);
    Show(FindNode("Shop/Down"), pages > 1 && page != pages);
    engine::Node* content = FindNode("Shop/Viewport/Content");
    const int32_t category = _bigtype;
    for (int32_t i = (page - 1) * kPageSize; i < std::min(count, page * kPageSize); ++i) {
        // The pool is indexed by position in the whole list, not on the page, so page 2 uses slots
        // 27 to 53. A slot that is empty or whose handle gives null gets a new node below, and the
        // resize leaves empty handles for positions not drawn yet.
        engine::Node* entry = static_cast<std::size_t>(i) < poolShop.size()
                                  ? poolShop[static_cast<std::size_t>(i)].get()
                                  : nullptr;
        if (!entry) {
            if (!content || !content->runtime()) continue;
            std::string error;
            entry = content->runtime()->Instantiate(kEntryTemplate, content, &error);
            if (!entry) continue;
            if (static_cast<std::size_t>(i) >= poolShop.size())
                poolShop.resize(static_cast<std::size_t>(i) + 1);
            poolShop[static_cast<std::size_t>(i)] = engine::NodeHandle(entry);
        }
        // Named by list position, so a script can tap the n-th entry.
        entry->name = "KnapsackItem (" + std::to_string(i) + ")";
        entry->SetActive(true);
        entry->SetSiblingIndex(i);
        const core::Item& item = list[static_cast<std::size_t>(i)];
        items::SetLabel(Child(entry, "Count"), "");
        items::SetLabel(Child(entry, "Text"), items::Coloured(item.quality, item.nickName));
        items::SetIcon(entry, "icon/Item/" + item.id, item.quality, item.nickName);
        // The item, name list and category are captured by value: the list and the string are
        // local to this call and gone by the time of the tap.
        items::Rebind(entry,
                      [this, item, outshop, category] { OpenItem(item, outshop, category); });
    }
    SelectType(_bigtype);
    if (content && content->runtime()) content->runtime()->MarkChanged();
}

// Buttons are reused by index. Those past the last code are hidden, and a code past the last
// button would not be shown, so the node needs at least four children for the longest lists.
void Shop::SelectType(int32_t now) {
    engine::Node* types = FindNode("Shop/Type");
    if (!types) return;
    const std::vector<int32_t> codes = SubTypes(now);
    for (int32_t i = 0; i < types->ChildCount(); ++i) {
        engine::Node* button = types->GetChild(i);
        const bool shown = static_cast<std::size_t>(i) < codes.size();
        Show(button, shown);
        if (!shown) continue;
        const int32_t code = codes[static_cast<std::size_t>(i)];
        items::SetLabel(button, SubTypeCaption(code));
        // The current category is read at the tap, while the code is fixed at binding; OpenShop
        // then starts at page 1 of that sub-type.
        items::Rebind(button, [this, code] { OpenShop(_bigtype, 1, true, code); });
    }
}

// Prices a private copy of the entry, so the library keeps its base price, then shows it and binds
// the buy button.
void Shop::OpenItem(const core::Item& entry, const std::string& outshop, int32_t category) {
    core::Player* role = core::LiveRole::Find();
    Knapsack* bag = LiveBag();
    if (!role || !bag) return;
    core::Item item = entry;
    // The price grows by 1.6 for each one bought before: 100, then 160, then 256. The other bag
    // item below follows the same curve with its own counter.
    if (item.nickName == "纳戒")
        item.yBprice = 100.0f * std::pow(1.6f, static_cast<float>(role->log.buyBagcount));
    if (item.nickName == "浮舟袋")
        item.yBprice = 100.0f * std::pow(1.6f, static_cast<float>(role->log.buyItemcount));
    if (item.nickName == "玄灵丹") {
        item.yBprice = static_cast<float>(NewMethod());
        item.MBprice = item.yBprice;
    }
    bag->ShowEquipment(true, nullptr, &item, ItemState::YBShop, false, false);
    // The button owns its copy of the item, and the lambda is mutable so that the pill's price can
    // be worked out afresh at each press.
    items::Rebind(FindNode("ShowObject/Content/Use"), [this, item, outshop, category]() mutable {
        if (item.nickName == "玄灵丹") item.yBprice = static_cast<float>(NewMethod());
        BuyItem(item, outshop, category);
    });
}

// Runs the checks first, then grants the goods, raises the counters, takes the payment and saves.
// The item comes by value because its price may be replaced. A refused purchase returns before
// payment and saving.
void Shop::BuyItem(core::Item item, const std::string& outshop, int32_t bigt) {
    core::Player* role = core::LiveRole::Find();
    Knapsack* bag = LiveBag();
    if (!role || !bag) return;
    services::GameServices& s = services::Services();
    services::Hub& hub = s.hub();
    const std::string name = item.nickName;
    if (name == "玄灵丹") item.yBprice = static_cast<float>(NewMethod());

    // Taken in double so that a bag below its limit gives a negative difference instead of
    // wrapping round as an unsigned size. With a limit of 100, a bag of 100 to 104 entries gets a
    // warning and may go on, while 105 is refused.
    const double d =
        static_cast<double>(bag->itemList.size()) - static_cast<double>(role->log.maxItemBagCount);
    if (d >= 0) hub.ShowTip("警告！背包已经达到上限");
    if (d >= 5) {
        hub.ShowTip("背包已经达到上限无法购买");
        return;
    }

    engine::Node* field = FindNode("ShowObject/Content/InputField");
    auto* input = field ? field->GetComponent<engine::InputField>() : nullptr;
    int64_t count = input ? ReadCount(input->text()) : 0;
    // The bound also keeps later integer arithmetic in range: even 9999999 packs of 50 come to
    // 499999950, which fits int32_t.
    const int64_t bound = bigt == 8 ? 9999999 : 99999;
    if (count < 1) count = 1;
    if (count > bound) count = bound;
    // One-unit items are bought one at a time: the limit, the price and the grant all
    // count the one unit given.
    if (OneUnit(name)) count = 1;

    // The weekly allowance applies to the black market alone: ordinary goods have an empty name
    // list and the god shop is excluded by its category.
    if (!outshop.empty() && _bigtype != 9 && count > role->shtc) {
        hub.ShowTip("剩余次数不足，无法购买\n本周剩余购买次数：" + std::to_string(role->shtc) +
                    "\n每周日签到重置30次\nvip积分每40万可增加一次，上限为20，次数存储《周日重置，"
                    "重置前没有消耗的次数会累计到下次》上限为：购买次数*1.65");
        return;
    }
    // Items of this kind are limited to one per id, remembered in buyspeed, and are refused as
    // well once Fightspeed() has reached 10.
    if (item.madeType == 27) {
        count = 1;
        const std::string mark = item.id + "-";
        if (Contains(role->log.buyspeed, item.id) || role->Fightspeed() >= 10) {
            hub.ShowRollTip("此物品只能购买一次");
            return;
        }
        if (item.yBprice > 0 &&
            static_cast<double>(Whole(role->yB())) >= static_cast<double>(item.yBprice))
            role->log.buyspeed += mark;
    }

    enum class Currency { Ingots, Stones, Coins };
    const Currency currency = outshop.empty() ? Currency::Ingots
                              : _bigtype == 9 ? Currency::Stones
                                              : Currency::Coins;
    const double price = item.yBprice;
    // Multiplied in double, as price times count can go far beyond the range of int32_t.
    const double cost = price * static_cast<double>(count);
    const double held = currency == Currency::Ingots   ? role->yB()
                        : currency == Currency::Stones ? static_cast<double>(role->LingShi())
                                                       : static_cast<double>(role->kkb());
    // Written as a negated comparison so that a zero, negative or NaN price is refused too, with
    // the same message as a lack of funds.
    if (!(price > 0) || held < cost) {
        hub.ShowTip(currency == Currency::Ingots   ? "元宝不足"
                    : currency == Currency::Stones ? "灵石不足"
                                                   : "魔币不足");
        return;
    }
    // The ceiling is ten times higher for goods opened from the black market. Elsewhere, a price
    // of 20000 with a count of 99999 comes to 1999980000 and is refused.
    if (cost > (bigt == 8 ? 10000000000.0 : 1000000000.0)) {
        hub.ShowTipALL("单次购买不能超过10亿元宝");
        return;
    }

    // The goods come first: when the bag refuses them (full, or an item it does not
    // know) nothing is counted or paid, and the refusal has been shown.
    const int32_t units = static_cast<int32_t>(count);
    int32_t source = 150;
    if (name == "纳戒")
        source = 25;
    else if (name == "玄灵丹" || name == "天灵丹" || name == "浮舟袋" || name == "攻击秘术")
        source = 26;
    bool granted = true;
    // These packs are unpacked on purchase: the bag receives the single stones, so 3 packs of 50
    // add 150. A stone the catalogue does not know counts as a refusal.
    if (name == "50颗玄星石" || name == "10颗极冰石胆") {
        const bool xing = name == "50颗玄星石";
        auto stone = s.catalogue().GetItem(xing ? "玄星石" : "极冰石胆", 0);
        granted = stone && bag->AddItem(*stone, true, (xing ? 50 : 10) * units, 1);
    } else if (!Contains(name, "亿金币") && !Contains(name, "颗")) {
        const core::Item copy = item;
        granted = bag->AddItem(copy, true, units, source);
    }
    if (!granted) return;
    // The cost was fixed above, so raising a counter here changes the next price and not the one
    // being charged.
    if (name == "玄灵丹")
        ++role->mo.HJBC;
    else if (name == "纳戒")
        ++role->log.buyBagcount;
    else if (name == "浮舟袋")
        ++role->log.buyItemcount;
    else if (name == "1亿金币")
        role->AddGold(static_cast<float>(units) * 100000000.0f, 158);
    else if (name == "10亿金币")
        role->AddGold(static_cast<float>(units) * 1000000000.0f, 159);
    else if (name == "100亿金币")
        role->AddGold(static_cast<float>(units) * 10000000000.0f, 160);
    bag->ShowEquipment(false, nullptr, nullptr, ItemState::Knapsack, false, false);

    const std::string coloured = items::Coloured(item.quality, name);
    const std::string bought = "你购买了" + std::to_string(units) + "个" + coloured;
    switch (currency) {
        case Currency::Ingots:
            role->AddYB(static_cast<float>(-cost), 120);
            hub.ShowRollTip(bought + "消耗元宝:" + s.screen().ConvertNum2(-cost));
            break;
        case Currency::Stones: {
            // The amount is negative, so the additions below lower both balances, and the sign is
            // turned back for the message. For goods opened from category 9 the ceiling of
            // 1000000000 keeps it within int32_t.
            const auto c = static_cast<int32_t>(Whole(-cost));
            role->mo.setLQ += c;
            role->AddLingShi(c);
            if (name == "淡竹") role->mo.lvv6 -= units;
            if (name == "风茄") role->mo.lvv7 -= units;
            if (name == "茱萸") role->mo.lvv8 -= units;
            if (name == "龙葵") role->mo.lvv9 -= units;
            if (name == "攻击秘术") role->mo.gj98 -= units;
            hub.ShowRollTip(bought + "共消耗灵石*" + std::to_string(-static_cast<int64_t>(c)));
            // Rebuilds the page after the stock counters have changed, so a sold-out item or a
            // spell now in the bag drops off the list.
            OpenShop(9, 1, false, -1);
            break;
        }
        case Currency::Coins:
            role->chtc += units;
            role->shtc -= units;
            role->AddMB(static_cast<float>(Whole(-cost)));
            hub.ShowRollTip(bought);
            hub.ShowRollTip("本周剩余购买次数：" + std::to_string(role->shtc) +
                            "\n每周日签到重置30次\n最多可累计" + NumShift(*role));
            hub.ShowTip("购买" + coloured + "成功\n本周剩余购买次数：" +
                        std::to_string(role->shtc) + "\n剩余魔币：" +
                        s.screen().ConvertNum2(role->kkb()) + "\n每周日签到重置30次\n最多可累计" +
                        NumShift(*role));
            break;
    }
    // Saved last, so that the goods, the counters and the payment are stored together.
    s.saves().SaveGame(false);
}

}  // namespace items
