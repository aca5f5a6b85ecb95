#include "items/knapsack.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "items/stack_ledger.hpp"

namespace items {

namespace {

constexpr int64_t kStackCap = 2000000000;
constexpr int32_t kTalismanUnit = 100000000;
constexpr const char* kTalisman = "五行金刚符";

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Decimal text of a 128-bit integer.
std::string Int128Text(__int128 value) {
    if (value == 0) return "0";
    bool negative = value < 0;
    unsigned __int128 u = negative ? static_cast<unsigned __int128>(-(value + 1)) + 1
                                   : static_cast<unsigned __int128>(value);
    std::string digits;
    while (u > 0) {
        digits.push_back(static_cast<char>('0' + static_cast<int>(u % 10)));
        u /= 10;
    }
    if (negative) digits.push_back('-');
    std::reverse(digits.begin(), digits.end());
    return digits;
}

__int128 Pow10(int n) {
    __int128 p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// The float nearest to the decimal number `digits` x 10^exponent.
float NearestFloat(const std::string& digits, int exponent) {
    std::string text = digits + "e" + std::to_string(exponent);
    return std::strtof(text.c_str(), nullptr);
}

}  // namespace

Knapsack::Knapsack() { services::Services().Attach(live_, this); }

void Knapsack::Register(engine::Node&) {
    BindPanelButtons();
    // 500 places is the least a bag has; the places a role bought with bag extensions
    // are its own and stay.
    if (core::Player* role = core::LiveRole::Find())
        role->log.maxItemBagCount = std::max(role->log.maxItemBagCount, 500.0f);
}

Knapsack::~Knapsack() = default;

int64_t WholeAmount(float amount) {
    // Out of the 64-bit range (infinities included) and undefined amounts read as the
    // lowest value, as the conversion of the stored float always did.
    constexpr float kLimit = 9223372036854775808.0f;  // 2^63
    if (std::isnan(amount) || amount >= kLimit || amount < -kLimit) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(amount);
}

float DecimalSubtract(float amount, int64_t count, bool* enough) {
    if (std::isnan(amount)) {
        if (enough) *enough = false;
        return amount;
    }
    if (std::isinf(amount)) {
        if (enough) *enough = amount > 0;
        return amount;
    }
    // Seven significant digits: m x 10^k with |m| below 10,000,000.
    char text[32];
    std::snprintf(text, sizeof text, "%.6e", static_cast<double>(amount));
    std::string mantissa;
    const char* p = text;
    if (*p == '-') mantissa.push_back(*p++);
    for (; *p != 'e'; ++p) {
        if (*p != '.') mantissa.push_back(*p);
    }
    int k = std::atoi(p + 1) - 6;
    __int128 m = std::strtoll(mantissa.c_str(), nullptr, 10);
    __int128 c = count;

    if (k >= 0) {
        if (k > 30) {
            // Beyond 10^37 no count of units can move the rounded amount.
            if (enough) *enough = m > 0;
            return NearestFloat(Int128Text(m), k);
        }
        __int128 value = m * Pow10(k);
        if (enough) *enough = value >= c;
        return NearestFloat(Int128Text(value - c), 0);
    }
    int d = -k;
    if (d > 28) {
        // An amount below 10^-21: nothing but the count itself is left.
        if (enough) *enough = c < 0 || (c == 0 && m >= 0);
        if (c == 0) return NearestFloat(Int128Text(m), k);
        return static_cast<float>(-count);
    }
    __int128 scaled = c * Pow10(d);
    if (enough) *enough = m >= scaled;
    return NearestFloat(Int128Text(m - scaled), k);
}

int32_t* GrantCounter(core::Player& player, std::string_view nickName) {
    core::MMOrpg& mo = player.mo;
    struct Entry {
        std::string_view name;
        int32_t core::MMOrpg::*field;
    };
    static const Entry kCounters[] = {
        {"玄星石", &core::MMOrpg::xxs},
        {"极冰石胆", &core::MMOrpg::jbsd},
        {"龙纹黑金", &core::MMOrpg::longWenHJ},
        {"朱雀宝珠", &core::MMOrpg::zhuQueBZ},
        {"神器の碎片", &core::MMOrpg::shenQiSP},
        {"神级宝石精华", &core::MMOrpg::shenJiBsjh},
        {"副本重置卡", &core::MMOrpg::fuBenKa},
        {"秘境刷新卡", &core::MMOrpg::miJingKa},
        {"BOSS刷新卡", &core::MMOrpg::bOSSKa},
        {"心法直升卷", &core::MMOrpg::xinFaZhiSheng},
        {"10000元宝", &core::MMOrpg::yiWanYB},
        {"青椒肉丝", &core::MMOrpg::qingJiao},
        {"鱼香肉丝", &core::MMOrpg::yuXiang},
        {"蛋炒饭", &core::MMOrpg::chaoFan},
        {"咖喱饭", &core::MMOrpg::gaLi},
        {"神壕礼包", &core::MMOrpg::shenHaoLB},
        {"霸级宝石精华", &core::MMOrpg::baBSJH},
        {"虚级宝石精华", &core::MMOrpg::xuBSJH},
        {"超脱级宝石精华", &core::MMOrpg::chaoTuoBSJH},
        {"天灵丹", &core::MMOrpg::tianLingDan},
    };
    for (const Entry& e : kCounters) {
        if (e.name == nickName) return &(mo.*(e.field));
    }
    return nullptr;
}

bool Knapsack::AddItem(const core::Item* _item, bool add, int32_t count, int32_t type) {
    (void)type;  // the caller's source code: nothing reads it
    if (_item == nullptr) {
        services::Services().hub().QuestionLog(27, "不存在的物品");
        return false;
    }
    // The main bag's rules of the shared path: float amounts, the stack cap, the
    // lifetime counters and the main hub's refusals. Copies: the item may be one of the
    // bag's own stacks, which this call can change or remove.
    struct Rules {
        Knapsack& bag;
        core::Player& player;
        const std::string nickName;
        const std::string introduce;
        int32_t count;
        bool add;

        bool MissingSpend() {
            services::Services().hub().QuestionLog(8, "你没有此物品");
            return false;
        }
        bool NewStack(std::vector<core::Item>&) { return bag.AddNewStack(nickName, count, player); }
        std::optional<bool> Divert(std::vector<core::Item>& stacks, std::size_t index) {
            if (count < 0) {
                // Only an amount that overflowed 32 bits on the caller's side gets here.
                // Going on would corrupt the bag, so the game stops; the last save stands.
                services::Services().hub().ShowTipALL(std::to_string(count) +
                                                      "物品异常2，物品数量不能超过20亿" + nickName);
                services::Services().cloud().ReqQuitGame();
                return false;
            }
            if (add) {
                const int64_t whole = WholeAmount(stacks[index].count);
                if (whole > kStackCap || whole + count > kStackCap)
                    return bag.ConvertToTalismans(index, count);
            }
            // Large counts move 100,000 less than asked, grants and costs alike.
            if (count > 9600000) count -= 100000;
            return std::nullopt;
        }
        bool Grant(core::Item& stack) { return bag.Grant(stack, introduce, count); }
        bool Take(core::Item& stack) { return bag.Spend(stack, count, player); }
        // The main bag drops a stack only when a spend empties it.
        bool Emptied(const core::Item& stack) const { return !add && stack.count < 1; }
        void Removed() { services::Services().panels().Open("DetailView", {{}, "close"}); }
    };
    Rules rules{*this, core::LiveRole::Get(), _item->nickName, _item->introduce, count, add};
    return AddToStacks(itemList, std::string(_item->id), add, rules);
}

bool Knapsack::Grant(core::Item& stack, const std::string& introduce, int32_t count) {
    if (int32_t* counter = GrantCounter(core::LiveRole::Get(), stack.nickName)) {
        // Lifetime totals: held at the top of their range rather than wrapped.
        int64_t total = static_cast<int64_t>(*counter) + count;
        *counter =
            static_cast<int32_t>(std::min<int64_t>(total, std::numeric_limits<int32_t>::max()));
    }
    stack.count += static_cast<float>(count);
    stack.introduce = introduce;
    return true;
}

bool Knapsack::Spend(core::Item& stack, int32_t count, core::Player& player) {
    bool enough = false;
    float left = DecimalSubtract(stack.count, count, &enough);
    // While the resource recycling spends the sign-in reset cards it may take more
    // than the stack holds.
    if (!enough && player.mo.LJDAY3 != 1) {
        services::Services().hub().QuestionLog(25, "数量不足");
        return false;
    }
    stack.count = left;
    return true;
}

bool Knapsack::AddNewStack(const std::string& nickName, int32_t count, core::Player& player) {
    if (static_cast<float>(itemList.size()) >= player.log.maxItemBagCount) {
        services::Services().hub().ShowRollTip(
            "背包已满，请及时清理\n上限暂时增加超出后将不再获得任何物品");
        services::Services().workshop().ClearGemsAuto();
        auto filled = std::count_if(itemList.begin(), itemList.end(),
                                    [](const core::Item& s) { return s.count > 0; });
        if (player.log.maxItemBagCount + 5 <= static_cast<float>(filled)) {
            services::Services().hub().ShowRollTip("背包已满，只好丢弃了");
            return false;
        }
    }
    std::optional<core::Item> copy = services::Services().catalogue().GetItem(nickName, 0);
    if (!copy) {
        services::Services().hub().QuestionLog(29, "未知物品");
        return false;
    }
    copy->Count(static_cast<float>(count));
    if (copy->Count() < 1) return true;
    itemList.push_back(std::move(*copy));
    return true;
}

bool Knapsack::ConvertToTalismans(std::size_t index, int32_t count) {
    const float before = itemList[index].count;
    const std::string stackName = itemList[index].nickName;
    int64_t n = count / kTalismanUnit;
    int32_t r = count % kTalismanUnit;
    {
        core::Item& stack = itemList[index];
        if (r >= 1) stack.count += static_cast<float>(r);
        // The whole stack is converted, not only the part above the cap.
        while (stack.count >= static_cast<float>(kTalismanUnit)) {
            float next = stack.count - static_cast<float>(kTalismanUnit);
            if (!(next < stack.count)) break;  // an amount too large to count down
            stack.count = next;
            ++n;
        }
    }
    std::optional<core::Item> entry = services::Services().catalogue().GetItem(kTalisman, 0);
    if (!entry) {
        // Without the talisman nothing may be lost: the stack goes back as it was.
        itemList[index].count = before;
        services::Services().hub().QuestionLog(29, "未知物品：五行金刚符（转化失败）");
        return false;
    }
    auto t = std::find_if(itemList.begin(), itemList.end(),
                          [&](const core::Item& s) { return s.id == entry->id; });
    if (t != itemList.end()) {
        int64_t whole = WholeAmount(t->count);
        if (whole + n > kStackCap) {
            t->count = static_cast<float>(kStackCap);
            services::Services().hub().ShowTipALL("五行金刚符数量已达20亿上限，部分转化失败");
        } else {
            t->count = static_cast<float>(whole + n);
        }
    } else {
        std::optional<core::Item> fresh = services::Services().catalogue().GetItem(kTalisman, 0);
        if (!fresh) {
            itemList[index].count = before;
            services::Services().hub().QuestionLog(29, "未知物品：五行金刚符（创建失败）");
            return false;
        }
        fresh->Count(static_cast<float>(n));
        itemList.push_back(std::move(*fresh));
    }
    services::Services().hub().ShowTipALL(stackName + "数量超限，自动转化" + std::to_string(n) +
                                          "个五行金刚符");
    return true;
}

int64_t Knapsack::NewStacks(const std::vector<core::Item>& grants) const {
    std::vector<std::string> fresh;
    for (const core::Item& g : grants) {
        const bool stacked = std::any_of(itemList.begin(), itemList.end(),
                                         [&](const core::Item& s) { return s.id == g.id; });
        if (!stacked && std::find(fresh.begin(), fresh.end(), g.id) == fresh.end())
            fresh.push_back(g.id);
    }
    return static_cast<int64_t>(fresh.size());
}

bool Knapsack::HasRoomFor(int64_t needed, const std::string& refusal) {
    const core::Player* role = core::LiveRole::Find();
    const int64_t capacity = role ? static_cast<int64_t>(role->log.maxItemBagCount) : 0;
    const int64_t free = std::max<int64_t>(0, capacity - static_cast<int64_t>(itemList.size()));
    if (needed <= free) return true;
    services::Services().hub().ShowRollTip(refusal + std::to_string(needed - free) + "个空间");
    return false;
}

bool Knapsack::HasRoomFor(const std::vector<core::Item>& grants, const std::string& refusal) {
    return HasRoomFor(NewStacks(grants), refusal);
}

bool Knapsack::AddITEM(const std::string& id, int32_t num) {
    std::optional<core::Item> entry = services::Services().catalogue().GetItem(id, 1);
    return AddItem(entry ? &*entry : nullptr, true, num, 0);
}

bool Knapsack::AddEquipment(const core::Equipment* _item, bool add) {
    if (_item == nullptr) return false;
    if (_item->nickName == "空" || _item->nickName.empty()) {
        services::Services().hub().QuestionLog(9, "未知物品");
        return false;
    }
    if (!add) {
        const core::Equipment* first = equipmentList.data();
        if (_item >= first && _item < first + equipmentList.size()) {
            equipmentList.erase(equipmentList.begin() + (_item - first));
            return true;
        }
        auto it = std::find_if(equipmentList.begin(), equipmentList.end(),
                               [&](const core::Equipment& e) { return e.id == _item->id; });
        if (it == equipmentList.end()) return false;
        equipmentList.erase(it);
        return true;
    }

    // A copy before the recycling can change the list the piece may come from.
    core::Equipment piece = *_item;
    core::Player& player = core::LiveRole::Get();
    if (static_cast<float>(equipmentList.size()) >= player.log.maxBagCount) {
        const std::size_t before = equipmentList.size();
        services::Services().workshop().ClearEquipmentAuto();
        // The tip tells what the recycling did: it may have taken nothing (it is switched
        // off, or finds nothing to take).
        if (services::Services().hub().selllog())
            services::Services().hub().ShowRollTip(
                equipmentList.size() < before ? "背包已满，已经自动清理" : "背包已满，请及时清理");
        if (static_cast<float>(equipmentList.size()) > player.log.maxBagCount) {
            services::Services().hub().ShowRollTip("背包已满，只好丢弃了");
            return false;
        }
    }
    auto hasId = [&](const std::string& id) {
        return std::any_of(equipmentList.begin(), equipmentList.end(),
                           [&](const core::Equipment& e) { return e.id == id; });
    };
    if (hasId(piece.id)) {
        // A second piece with the id of one in the bag gets the next number of the
        // piece counter, and the counter moves on, so no two pieces ever share an id.
        int32_t& counter = player.log.makeitemcount;
        do {
            if (counter == std::numeric_limits<int32_t>::max()) break;
            ++counter;
            piece.id = std::to_string(counter);
        } while (hasId(piece.id));
    }
    equipmentList.push_back(std::move(piece));
    return true;
}

bool Knapsack::UseEquipment(const core::Equipment& e, bool use, bool refresh) {
    (void)use;  // every caller wears; taking off happens only by wearing another piece
    auto it = std::find_if(equipmentList.begin(), equipmentList.end(),
                           [&](const core::Equipment& p) { return p.id == e.id; });
    if (it == equipmentList.end()) {
        services::Services().hub().ShowTip("无效物品");
        return false;
    }
    core::Player& player = core::LiveRole::Get();
    core::Equipment piece = *it;

    const float L = player.level;
    if (!(L >= piece.level - static_cast<float>(player.articlemaxlv))) {
        // God gear may also be worn with the relief of the fifth manual, or from 500 on.
        auto r = static_cast<int32_t>(0.065f * player.heart5.CurrentLevel());
        bool god = Contains(piece.nickName, "の");
        if (!(god && (L >= 500 || L >= piece.level - static_cast<float>(r)))) {
            services::Services().hub().ShowTip(
                "装备等级过高无法使用，神装可以通过提升驾轻就熟技能等级来降低，当前已经降低" +
                std::to_string(r) + "级");
            return false;
        }
    }
    auto s = static_cast<int64_t>(piece.madeType);
    if (std::isnan(piece.madeType) || s < 0 ||
        s >= static_cast<int64_t>(player.equipmentlist.size())) {
        services::Services().hub().ShowTip("无效物品");
        return false;
    }

    // The new piece leaves the bag before the old one comes in, so the old piece always
    // finds room: a swap never grows the bag and never loses the piece taken off.
    equipmentList.erase(it);
    piece.use = true;
    core::Equipment old = std::move(player.equipmentlist[static_cast<std::size_t>(s)]);
    player.equipmentlist[static_cast<std::size_t>(s)] = std::move(piece);
    if (!old.id.empty()) {
        old.use = false;
        AddEquipment(old, true);
    }
    player.CalculateBaseAttribute();
    if (refresh) {
        services::Services().panels().Open("DetailView", {{}, "close"});
        services::Services().panels().Open("Knapsack", {{true, 1, -1}, {}});
        services::Services().saves().SaveGame(false);
    }
    return true;
}

bool Knapsack::UseItemAllowed(bool use, core::Item& item) {
    if (use) {
        if (item.Count() < 1) {
            services::Services().hub().ShowTip("无效物品");
            return false;
        }
        item.use = use;
        core::Player& player = core::LiveRole::Get();
        std::optional<core::Item> entry =
            services::Services().catalogue().GetItem(item.nickName, 0);
        if (!entry) {
            // A stack whose item the library no longer knows has no use level to check.
            services::Services().hub().ShowTip("无效物品");
            return false;
        }
        if (player.level < entry->level - static_cast<float>(player.articlemaxlv)) {
            services::Services().hub().ShowTip("装备或物品等级过高无法使用");
            return false;
        }
    }
    if (item.lockItem) {
        services::Services().hub().ShowRollTip("请解锁物品再使用");
        return false;
    }
    return true;
}

core::Item* Knapsack::FindItem(std::string_view nick) {
    for (core::Item& s : itemList) {
        if (s.nickName == nick) return &s;
    }
    return nullptr;
}

std::vector<core::Item*> Knapsack::FindGemPrice() {
    std::vector<core::Item*> gems;
    for (core::Item& s : itemList) {
        if (s.bigtype == 3 && s.madeType <= 200) gems.push_back(&s);
    }
    return gems;
}

float Knapsack::GetAllYB() {
    float sum = 0;
    for (const core::Item& s : itemList) {
        if (!Contains(s.nickName, "元宝")) continue;
        sum += s.yBprice * static_cast<float>(services::Services().screen().LimitCount(s));
    }
    return sum;
}

float Knapsack::GetAllYB(float& bagYB) {
    (void)bagYB;  // the caller keeps its own total
    float sum = 0;
    std::size_t i = 0;
    while (i < itemList.size()) {
        if (!Contains(itemList[i].nickName, "元宝")) {
            ++i;
            continue;
        }
        core::Item stack = itemList[i];
        int32_t n = services::Services().screen().LimitCount(stack);
        std::size_t before = itemList.size();
        // Only what the bag actually gave up is paid for.
        if (AddItem(stack, false, n, 0)) sum += stack.yBprice * static_cast<float>(n);
        if (itemList.size() == before) ++i;
    }
    return sum;
}

int32_t Knapsack::MinSuitLV() {
    core::Player& player = core::LiveRole::Get();
    int32_t low = 999;
    for (std::size_t i = 0; i < 8 && i < player.equipmentlist.size(); ++i) {
        const core::Equipment& piece = player.equipmentlist[i];
        if (!piece.id.empty() && piece.use) low = std::min(low, piece.Organ());
    }
    return low == 999 ? 0 : low;
}

std::string Knapsack::EquipmentBagString() const {
    return core::BuildEquipmentBagString(equipmentList);
}

std::string Knapsack::ItemBagString() const { return core::BuildItemBagString(itemList); }

Knapsack::LoadResult Knapsack::LoadBagStrings(std::string_view equipmentString,
                                              std::string_view bagString) {
    auto pieces = core::ReadEquipmentBagString(equipmentString);
    auto stacks = core::ReadItemBagString(bagString);
    LoadResult result;
    if (!pieces.ok) result.error = "equipment-bag string: " + pieces.error;
    if (!stacks.ok) {
        if (!result.error.empty()) result.error += '\n';
        result.error += "item-bag string: " + stacks.error;
    }
    if (!result.error.empty()) {
        result.ok = false;
        return result;
    }
    equipmentList = std::move(pieces.value);
    itemList = std::move(stacks.value);
    return result;
}

}  // namespace items
