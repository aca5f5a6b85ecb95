/*
 * Trades experience, gold and spare scrolls for artifact shards and runs a chain of bulk bag
 * actions along with the trade. The button calls ExChangeEXPGOLD, which works out the shard count
 * and builds the offer; confirming it hands that count to Exchange, which tests the balance again,
 * charges, runs the chain and grants. Two scope guards hold saving off and set the role's bulk
 * flag meanwhile, and the saving guard has to end before the final SaveGame.
 */
#include "domain/cornucopia.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "domain/conversion_rules.hpp"
#include "domain/conversions.hpp"
#include "domain/forge_kit.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "items/cave_workshop.hpp"
#include "items/knapsack.hpp"

namespace domain {

using kit::S;

namespace {

constexpr const char* kChainNote =
    "\n<color=purple>当前版本还会自动使用<color=yellow>换石胆2</color>、<color=yellow>副本扫荡</"
    "color>、<color=yellow>BOSS扫荡</color>、<color=yellow>秘境扫荡</"
    "color>、<color=yellow>快速升级</"
    "color>、<color=yellow>背包中所有的神豪礼包</color>、<color=yellow>背包中所有的vip积分卡</"
    "color>功能，因此会卡顿1分钟左右，请准备好再使用此功能</"
    "color>神佑满级之后会将神佑材料自动转换为神器碎片";
constexpr const char* kCardsUsed =
    "<color=purple>背包中的vip积分卡数量不足1，使用vip积分卡成功</color>";

std::string Int(int64_t v) { return std::to_string(v); }

std::string Plain(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

// More than ten VIP score cards: the whole stack is used.
void UseCards() {
    core::Item* cards = S().bag().GetBagItem(kVipCard);
    if (!cards || !(cards->count > 10)) return;
    // The limit keeps the cast inside a 32-bit integer, whose top is 2,147,483,647: a stack of 3e9
    // asks for 2.1e9 cards. Converting a larger float would be undefined.
    S().bag().UseItem(*cards, static_cast<int32_t>(std::min(cards->count, 2.1e9f)));
    S().hub().ShowRollTip(kCardsUsed);
}

items::CaveWorkshop* OtherPanel() {
    engine::Node* node = S().screen().FindNode("Other");
    return node ? node->GetComponent<items::CaveWorkshop>() : nullptr;
}

// Saving is held off for the chain and comes back as it was, however the chain ends.
class SavingHeld {
public:
    // The old state is read in the initialiser, before the body switches saving off. Restoring
    // that state instead of plain true leaves saving off if it already was.
    SavingHeld() : before_(S().saves().save()) { S().saves().SetSave(false); }
    ~SavingHeld() { S().saves().SetSave(before_); }
    SavingHeld(const SavingHeld&) = delete;
    SavingHeld& operator=(const SavingHeld&) = delete;

private:
    bool before_;
};

// The role's bulk flag, set for the bulk operations the chain calls and restored after.
class BulkFlag {
public:
    // Keeps a reference, so the role has to outlive the guard.
    explicit BulkFlag(core::Player& role) : role_(role), before_(role.cardB) { role.cardB = true; }
    ~BulkFlag() { role_.cardB = before_; }
    BulkFlag(const BulkFlag&) = delete;
    BulkFlag& operator=(const BulkFlag&) = delete;

private:
    core::Player& role_;
    bool before_;
};

}  // namespace

void Cornucopia::Wire() {
    // Marked as wired before the button is looked up, so a page without one is not tried again. A
    // call made before the component has a node leaves the flag clear and may be repeated.
    if (wired_ || !node()) return;
    wired_ = true;
    engine::Node* button = node()->Find("ExChange");
    auto* b = button ? button->GetComponent<engine::Button>() : nullptr;
    if (!b) return;
    b->onClick.AddListener([h = engine::NodeHandle(node())] {
        engine::Node* n = h.get();
        if (Cornucopia* c = n ? n->GetComponent<Cornucopia>() : nullptr) c->ExChangeEXPGOLD();
    });
}

void Cornucopia::ExChangeEXPGOLD() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    if (!CornucopiaOpen(*p)) {
        S().hub().ShowTip("399级并且9本心法全部达到8192级将开放聚宝盆");
        return;
    }
    const int64_t k = CornucopiaShards(p->Gold(), p->Exp());
    if (k <= 0) {
        S().hub().ShowTip("无法兑换\n金币不足10兆或者经验不足30兆");
        return;
    }
    // The price follows from whole shards, not from all the role owns: two shards cost 6e13
    // experience and 2e13 gold, and the rest stays.
    const double ae = kCornucopiaExp * static_cast<double>(k);
    const double ag = kCornucopiaGold * static_cast<double>(k);
    std::string offer = "是否消耗" + kit::Myriad(ae) + "经验、" + kit::Myriad(ag) +
                        "金币\n兑换<color=#ee0099>神器の碎片</color>*" + Int(k) + kChainNote;
    // One scroll stays in the bag and each other adds a shard: 8 scrolls give 7, which with two
    // bought shards makes 9.
    if (core::Item* scrolls = S().bag().GetBagItem(kScrollName); scrolls && scrolls->count > 1) {
        const auto s = static_cast<int64_t>(std::trunc(scrolls->count)) - 1;
        // Here the stack stays locked and the offer gains just a notice; Exchange likewise leaves
        // a locked stack out of the trade.
        if (scrolls->lockItem && p->level < 500) {
            offer += "\n<color=red>心法直升卷</color>需要解锁才能兑换";
        } else if (scrolls->lockItem) {
            scrolls->lockItem = false;
        } else {
            offer = "是否消耗\n" + kit::Myriad(ae) + "经验\n" + kit::Myriad(ag) + "金币\n" +
                    Int(s) +
                    "个<color=red>心法直升卷</color>兑换\n<color=#ee0099>神器の碎片</color>*" +
                    Int(k + s) + kChainNote;
        }
    }
    engine::Node* dialog = S().hub().ShowTip(offer);
    // Only k travels with the offer. The scrolls are counted anew on confirmation, so their number
    // may differ from the one shown.
    kit::Confirm(dialog, [h = engine::NodeHandle(node()), k] {
        engine::Node* n = h.get();
        if (Cornucopia* c = n ? n->GetComponent<Cornucopia>() : nullptr) c->Exchange(k);
    });
}

void Cornucopia::Exchange(int64_t k) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    const double ae = kCornucopiaExp * static_cast<double>(k);
    const double ag = kCornucopiaGold * static_cast<double>(k);
    // The whole cost or nothing: experience or gold spent since the offer refuses it.
    if (k > 0 && !CornucopiaAffordable(p->Gold(), p->Exp(), k)) {
        const double exp = p->Exp(), gold = p->Gold();
        S().hub().ShowTipALL("经验或者金币不足AE:" + Plain(ae) + "AG:" + Plain(ag) + "\n" +
                             (exp >= ae ? "True" : "False") + "=" + Plain(exp) + "AE:" + Plain(ae) +
                             "\n" + (gold >= ag ? "True" : "False") + "=" + Plain(gold) +
                             "AG:" + Plain(ag));
        return;
    }
    // The balance test above lets such a k through, so it must stop here, before a negative k
    // would turn the charge into a gift. ExChangeEXPGOLD itself offers only positive counts.
    if (k <= 0) {
        S().hub().ShowTip("又有一股神秘的力量阻止了你");
        return;
    }
    // Nothing is taken for shards that would find no place.
    if (!kit::Room({{kShardName, false}})) return;
    p->AddExp2(-static_cast<float>(ae), 1);
    p->AddGold(-static_cast<float>(ag), 1);

    // Stays 0 when the scrolls are too few, locked or not taken by the bag, so shards are added
    // only for scrolls that were given up.
    int64_t s = 0;
    if (core::Item* scrolls = S().bag().GetBagItem(kScrollName); scrolls && scrolls->count > 1) {
        if (scrolls->lockItem) {
            S().hub().ShowTip("<color=red>心法直升卷</color>需要解锁才能兑换，兑换比例1：1");
        } else {
            const auto take = static_cast<int64_t>(std::trunc(scrolls->count)) - 1;
            if (S().bag().AddItem(scrolls, false, static_cast<int32_t>(take), 1)) s = take;
        }
    }
    {
        // Has its own block so that the destructor runs before SaveGame below. The inner block
        // likewise drops the bulk flag before the shards are granted.
        SavingHeld held;
        {
            BulkFlag bulk(*p);
            if (core::Item* packs = S().bag().GetBagItem(kLuxuryPack); packs && packs->count > 10) {
                if (auto* bag = S().Live<items::Knapsack>()) bag->OpenShenHao(2);
                S().hub().ShowRollTip(
                    "<color=purple>背包中的神豪礼包数量不足1，使用神豪礼包成功</color>");
            }
            UseCards();
            if (items::CaveWorkshop* other = OtherPanel()) {
                other->Vcopy();
                S().hub().ShowRollTip("背包中的副本刷新卡不足500，扫荡副本成功");
                other->VSpe();
                S().hub().ShowRollTip("背包中的BOSS刷新卡不足500，扫荡BOSS成功");
                other->Vcopy();
                other->VBos();
                other->Vcopy();
                S().hub().ShowRollTip("背包中的秘境刷新卡不足500，扫荡秘境成功");
            }
            S().hub().ShowRollTip(
                "背包中所有的食物已经通过<color=red>换石胆2</color>功能换成对应的材料");
            // A refusal inside the food conversion does not stop the chain.
            C3();
            if (items::CaveWorkshop* other = OtherPanel()) other->Quick(false);
        }
        S().hub().ShowRollTip("<color=blue>使用快速升级成功</color>");
        // Granted while saving is still held, so the one save below covers the charge and the
        // shards together.
        kit::Move(kShardName, false, std::min<int64_t>(k + s, kStarGrantCap));
    }
    S().saves().SaveGame(true);
    S().screen().UpdateTopUI(true, true);
    S().hub().ShowTipALL(
        "兑换成功，消耗\n" + kit::Myriad(ae) + "经验\n" + kit::Myriad(ag) + "金币\n" + Int(s) +
        "个<color=red>心法直升卷</color>得到\n<color=#ee0099>神器の碎片</color>*" + Int(k + s));
    // Each pass looks the stack up again and asks for at most 2.1e9 cards, so three reach up to
    // 6.3e9; at ten or fewer a pass does nothing.
    for (int i = 0; i < 3; ++i) UseCards();
}

}  // namespace domain
