/*
 * Turns materials, vouchers, food and star stones from the bag into ingots, gallstones, star
 * stones or shards, behind dialogs whose confirmation does the work. The bag may have changed
 * since a dialog opened, so the confirmed step reads it afresh and makes its checks there. The
 * steps keep one order: refuse first, work out the amounts from what the bag holds, then change
 * the bag and report. C3 and NewMethod3 stand apart from their dialogs so that other callers can
 * run them directly.
 */
#include "domain/conversions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "domain/conversion_rules.hpp"
#include "domain/forge_kit.hpp"
#include "domain/tier_rules.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "items/cave_workshop.hpp"
#include "ui/screen_hub.hpp"

namespace domain {

using kit::S;

namespace {

constexpr const char* kRoomShort = "背包空间不足，请清理之后再使用此功能";

std::string Int(int64_t v) { return std::to_string(v); }

// The Other panel's component on the game screen; null without it.
items::CaveWorkshop* OtherPanel() {
    engine::Node* node = S().screen().FindNode("Other");
    return node ? node->GetComponent<items::CaveWorkshop>() : nullptr;
}

// Gives the live list itself, so positions and references into it hold just until the bag changes.
// The empty list is static because the returned reference must outlive the call.
const std::vector<core::Item>& BagList() {
    static const std::vector<core::Item> kNone;
    const std::vector<core::Item>* list = S().bag().itemList();
    return list ? *list : kNone;
}

// Grants of these sizes stay within one 32-bit count.
int32_t GrantCount(int64_t n) {
    // Negative amounts become 0 and larger ones stop at the cap. Clamping comes before the cast,
    // because narrowing first could wrap a large amount into a wrong one.
    return static_cast<int32_t>(std::clamp<int64_t>(n, 0, kStarGrantCap));
}

}  // namespace

// --- Recycling ------------------------------------------------------------------------------

void Clear() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    if (!RecyclingOpen(*p)) {
        S().hub().ShowTip(
            "300级以上每周可回收一次\n可把无用的材料回收成元宝\n1材料="
            "1元宝，超出10亿元宝按10亿元宝算");
        return;
    }
    std::vector<float> counts;
    std::string list;
    for (std::string_view name : kRecycledMaterials) {
        const core::Item* stack = S().bag().GetBagItem(name);
        // Without every one of the nine the recycling says nothing.
        if (!stack) return;
        counts.push_back(stack->count);
        if (!list.empty()) list += "、";
        list += kit::Coloured(*stack) + "*" + kit::Count(stack->count);
    }
    const double y = RecyclingYield(counts);
    engine::Node* dialog =
        S().hub().ShowTipALL("本次将按<color=red>1材料=1元宝</color>回收如下材料:\n" + list +
                             "\n预计获得 " + kit::Myriad(y) +
                             " 元宝。\n<color=red>回收时身上元宝+"
                             "回收元宝超过10亿会有吞元宝的现象，回收前请确保元宝不要超10亿</"
                             "color>");
    kit::Confirm(dialog, [] {
        core::Player* role = core::LiveRole::Find();
        if (!role || !RecyclingOpen(*role)) return;
        // The pay comes from the stacks as they are now, not from the amounts listed in the
        // dialog. All of them are collected before one is touched, so a missing stack ends the
        // recycling with nothing changed.
        std::vector<core::Item*> stacks;
        std::vector<float> now;
        for (std::string_view name : kRecycledMaterials) {
            core::Item* stack = S().bag().GetBagItem(name);
            if (!stack) return;
            stacks.push_back(stack);
            now.push_back(stack->count);
        }
        const double paid = RecyclingYield(now);
        // One piece of each stays, so the stacks still exist for the next recycling, which gives
        // up when a single one of them is missing.
        for (core::Item* stack : stacks) stack->count = 1;
        // The ingots earned over the weeks; held at the top of the field's range.
        const int64_t earned = static_cast<int64_t>(role->log.clearYB) + static_cast<int64_t>(paid);
        // For example, 1,500,000,000 so far plus 1,000,000,000 now is 2,500,000,000, summed in 64
        // bits and stored as 2,147,483,647.
        role->log.clearYB =
            static_cast<int32_t>(std::min<int64_t>(earned, std::numeric_limits<int32_t>::max()));
        role->log.clearBag = false;
        role->AddYB(static_cast<float>(paid), 1);
        S().hub().ShowTip("回收成功，获得元宝" + kit::Myriad(paid));
        S().saves().SaveGame(true);
    });
}

// --- Vouchers ------------------------------------------------------------------------------

void Clear2() {
    // The dialog opens without conditions and doubles as the description; heart methods, level,
    // room and value are tested on confirmation.
    engine::Node* dialog = S().hub().ShowTip(
        "把背包中的元宝票直接换成等价石胆，需要满心法可使用，并且背包留出足够的空间（建议元宝票特别"
        "特别多时候"
        "再用，不够买的元宝将会被系统吃掉，比如石胆是72888，元宝票是140000，只会给一个）");
    kit::Confirm(dialog, [] {
        core::Player* p = core::LiveRole::Find();
        if (!p) return;
        if (!FullHearts(*p)) {
            S().hub().ShowTip(
                "心法满级才可使用此功能，使用后将会把背包中的元宝票直接换成等价<color=orange>"
                "极冰石胆</"
                "color>");
            return;
        }
        if (p->level < 430) {
            S().hub().ShowTip(
                "角色等级>=430才可使用此功能，使用后将会把背包中的元宝票直接换成等价<color=orange>"
                "极冰石胆</color>");
            return;
        }
        if (BagRoom(*p, BagList(), RoomForm::Voucher) < kRoomMinimum) {
            S().hub().ShowTip(kRoomShort);
            return;
        }
        const double value = VoucherValue(BagList());
        if (value < kVoucherMinimum) {
            S().hub().ShowTip("背包中元宝需要大于10亿才能使用此功能\n当前元宝：" +
                              kit::Myriad(value) + "/10亿");
            return;
        }
        if (!kit::Room({{kIceName, false}})) return;
        // Names are copied out first because TakeWhole changes the very list being walked. A stack
        // qualifies when its name contains the word, whatever else the name says.
        std::vector<std::string> vouchers;
        for (const core::Item& s : BagList())
            if (s.nickName.find("元宝") != std::string::npos) vouchers.push_back(s.nickName);
        for (const std::string& name : vouchers) kit::TakeWhole(name);
        const int64_t n = VoucherGallstones(value);
        kit::Move(kIceName, false, GrantCount(n));
        S().hub().ShowTip(kit::Myriad(value) + "元宝 成功兑换极冰石胆*" + Int(n));
    });
}

// --- Rebalancing ---------------------------------------------------------------------------

void Clear5() {
    engine::Node* dialog = S().hub().ShowTip("把背包中的玄星石和极冰石胆按5：1的比例均匀分配");
    kit::Confirm(dialog, [] { NewMethod3(); });
}

// Pools both piles and deals them out again: RebalancePairs turns the two held amounts into a, and
// the bag receives a gallstones and 5 * a star stones, so a = 1,000 gives 1,000 and 5,000. The
// limit is tested before either pile is taken.
void NewMethod3() {
    const float ice = kit::Held(kIceName);
    const float star = kit::Held(kStarStoneName);
    const int64_t a = RebalancePairs(ice, star);
    if (a > kMaxPairs) {
        // Five times as many star stones would not fit one stack: the piles stay.
        S().hub().ShowTipALL("玄星石和极冰石胆数量过多，无法均匀分配");
        return;
    }
    kit::TakeWhole(kIceName);
    kit::TakeWhole(kStarStoneName);
    kit::Move(kIceName, false, a);
    kit::Move(kStarStoneName, false, 5 * a);
    S().hub().ShowTipALL("获得" + kit::Coloured(kIceName) + "*" + Int(a) + "\n获得" +
                         kit::Coloured(kStarStoneName) + "*" + Int(5 * a));
    S().saves().SaveGame(false);
}

// --- Food ----------------------------------------------------------------------------------

void Clear3() {
    engine::Node* dialog = S().hub().ShowTip(
        "把背包中的食物(上锁的不计算，一次最多可兑换5000亿战功的食物，将不兑换的上锁即可)"
        "直接换成等价石胆、"
        "小魔石、棉布，需要满心法可使用，并且背包留出足够的空间");
    kit::Confirm(dialog, [] { C3(); });
}

// Turns the bag's food into shards or stones; each refusal returns before any food is taken.
// WalkFood gives the stacks and their energy, FoodMerit turns that into merit, and the merit
// decides the grant. It does not save by itself; the cornucopia saves after its chain.
void C3() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    if (!FullHearts(*p)) {
        S().hub().ShowTip(
            "心法满级才可使用此功能，使用后将会把背包中的元宝票直接换成等价<color=orange>"
            "极冰石胆、小魔石、"
            "棉布</color>");
        return;
    }
    if (p->level < 430) {
        S().hub().ShowTip(
            "角色等级>=430才可使用此功能，使用后把背包中的食物直接换成等价<color=orange>"
            "极冰石胆、棉布1级、"
            "棉布2级、棉布3级和小魔石</color>");
        return;
    }
    const float room = BagRoom(*p, BagList(), RoomForm::Food);
    if (room < kRoomMinimum) {
        S().hub().ShowTip(kRoomShort);
        return;
    }
    const FoodWalk walk = WalkFood(BagList(), *p);
    const int64_t merit = FoodMerit(walk.energy, p->speBattleCry);
    // The names of the stacks taken: granting may reorder the bag's list.
    std::vector<std::string> taken;
    for (std::size_t i : walk.stacks) taken.push_back(BagList()[i].nickName);
    // Runs after the grants, finding each stack again by name and passing over one that is gone. A
    // count of 1 uses up the food yet keeps the stack.
    auto leaveOne = [&taken] {
        for (const std::string& name : taken)
            if (core::Item* stack = S().bag().GetBagItem(name)) stack->count = 1;
    };

    // Here the whole merit becomes shards and the function ends; the minimum of food, the stones'
    // room and the VIP cards concern the other path.
    if (ui::ScreenHub::MaxOrgan()) {
        const int64_t shards = FoodShards(merit);
        if (!kit::Room({{kShardName, false}})) return;
        kit::Move(kShardName, false, GrantCount(shards));
        leaveOne();
        S().hub().ShowTip("已经将价值<color=red>" + kit::Myriad(static_cast<double>(merit)) +
                          "战功</color>的食物兑换为\n神器の碎片" +
                          kit::Myriad(static_cast<double>(shards)));
        return;
    }
    const FoodStones stones = FoodConversion(merit);
    if (stones.need < kFoodMinimumNeed) {
        S().hub().ShowTip("背包中食物太少，至少要拥有1000青椒才能使用此功能");
        return;
    }
    if (stones.need > room) {
        S().hub().ShowTip(kRoomShort);
        return;
    }
    // The surplus over the cap is announced but not granted: with kStarGrantCap + 500 stones the
    // tip names 500 and the grant is the cap.
    int64_t stars = stones.starStones;
    if (stars >= kStarGrantCap + 1) {
        S().hub().ShowTip("食物溢出" + Int(stars - kStarGrantCap) + "之后请及时消耗背包中的食物");
        stars = kStarGrantCap;
    }
    // Both stacks need a place before the panel call, the cards and the grants, as nothing is
    // rolled back after this line.
    if (!kit::Room({{kStarStoneName, false}, {kIceName, false}})) return;
    if (MaxOrgan360(p->equipmentlist))
        if (items::CaveWorkshop* other = OtherPanel()) other->NewMethod11();
    // The VIP score cards go into the role's score whole.
    p->Vipscore2(p->Vipscore2() + static_cast<double>(kit::TakeWhole(kVipCard)));
    kit::Move(kStarStoneName, false, GrantCount(stars));
    kit::Move(kIceName, false, GrantCount(stones.iceGallstones));
    leaveOne();
    S().hub().ShowTip("已经将价值<color=red>" + kit::Myriad(static_cast<double>(merit)) +
                      "战功</color>的食物兑换为\n玄星石" + kit::Myriad(static_cast<double>(stars)) +
                      "\n极冰石胆" + kit::Myriad(static_cast<double>(stones.iceGallstones)));
}

// --- Star stones into ice gallstones -------------------------------------------------------

namespace {

bool EnoughStars() {
    if (StarExchangeOpen(kit::Held(kStarStoneName))) return true;
    S().hub().ShowTip("玄星石不足，需要大于27333");
    return false;
}

void ExchangeOnce() {
    if (!EnoughStars() || !kit::Room({{kIceName, false}})) return;
    // A negative count takes from the stack. If the stars cannot be taken, Move returns false and
    // no gallstones are given; the opposite order could give them for nothing.
    if (!kit::Move(kStarStoneName, false, -kStarBatch)) return;
    kit::Move(kIceName, false, kIceBatch);
    S().hub().ShowTipALL("消耗" + Int(kStarBatch) + "个玄星\n获得" + Int(kIceBatch) + "个极冰石胆");
}

void ExchangeAll() {
    if (!EnoughStars() || !kit::Room({{kIceName, false}})) return;
    // The payout rests on what TakeWhole reports as removed, not on an earlier reading. A fraction
    // is cut off, so 27,333.6 stones count as 27,333.
    const auto a = static_cast<int64_t>(std::trunc(kit::TakeWhole(kStarStoneName)));
    const int64_t n = AllStarsGallstones(a);
    kit::Move(kIceName, false, GrantCount(n));
    S().hub().ShowTipALL("消耗" + Int(a) + "个玄星\n获得" + Int(n) + "个极冰石胆");
}

}  // namespace

// Offers two choices in one dialog: the Other button exchanges a single batch, Return exchanges
// everything.
void Clear4() {
    engine::Node* dialog = S().hub().ShowTipALL("是否消耗27333个玄星兑换成10833个极冰石胆");
    if (!dialog) return;
    if (engine::Node* other = dialog->Find("Other")) {
        other->SetActive(true);
        if (engine::Node* label = other->Find("Text"))
            if (auto* t = label->GetComponent<engine::Text>()) t->text = "兑换1次";
        if (auto* button = other->GetComponent<engine::Button>()) {
            button->onClick.RemoveAllListeners();
            // The handle yields null once the dialog is gone, so a late press does not touch a
            // destroyed node.
            button->onClick.AddListener([own = engine::NodeHandle(dialog)] {
                if (engine::Node* d = own.get()) d->runtime()->Destroy(d);
                ExchangeOnce();
            });
        }
    }
    if (engine::Node* ret = dialog->Find("Return"))
        if (engine::Node* label = ret->Find("Text"))
            if (auto* t = label->GetComponent<engine::Text>()) t->text = "兑换全部";
    kit::Confirm(dialog, [] { ExchangeAll(); });
}

}  // namespace domain
