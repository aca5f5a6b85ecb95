/*
 * Carries out the paid changes to an equipment piece: enhancement, inscription, gem setting,
 * selling and blessing. They work on the live role and the live bag, refusing before anything is
 * taken and then charging gold or materials. Enhancement and inscription both finish in
 * IntensifyFinish, which rebuilds the enhanced stats from the base ones. The opening checks must
 * run before the matching attempt, because the attempts do not repeat all of them. Blessing is
 * split in two: Bless decides and asks for confirmation, while NewMethod1 takes the materials and
 * raises the level.
 */
#include "items/random_between.hpp"
#include "items/equipment_upgrade.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "data/config/load_config.hpp"
#include "core/records/level_up.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "items/equipment_make.hpp"
#include "items/knapsack.hpp"

namespace items {

namespace {

services::Hub& Hub() { return services::Services().hub(); }

using items::RandomBetween;

std::string Whole(float v) { return std::to_string(static_cast<int64_t>(std::trunc(v))); }

std::string Myriad(double v) { return services::Services().screen().ConvertNum2(v); }

// May be null when no bag is live; the helpers below turn that into a null stack or a false
// result.
Knapsack* LiveBag() { return services::Services().Live<Knapsack>(); }

// The result points at the bag's own record. Copy the item before a Take if it is needed
// afterwards, since taking the last one may remove the stack.
core::Item* BagStack(std::string_view name) {
    Knapsack* bag = LiveBag();
    return bag ? bag->FindItem(name) : nullptr;
}

// Take and Give differ only in the direction flag passed to AddItem. False means that nothing may
// be assumed to have moved, so callers that must not lose goods check it.
bool Take(const core::Item& stack, int32_t count, int32_t code) {
    Knapsack* bag = LiveBag();
    return bag && bag->AddItem(stack, false, count, code);
}

bool Give(const core::Item& item, int32_t count, int32_t code) {
    Knapsack* bag = LiveBag();
    return bag && bag->AddItem(item, true, count, code);
}

// The name of a piece in its quality colour.
std::string Coloured(const core::Equipment& e) {
    // GetQualityColor works on an item, so a temporary one carries the piece's name and quality.
    core::Item shown;
    shown.nickName = e.nickName;
    shown.quality = e.quality;
    return Hub().GetQualityColor(shown);
}

int32_t Slot(const core::Equipment& e) { return static_cast<int32_t>(e.madeType); }

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The enhancement scroll's target level: 0 for "卷轴·强化+1", 10 to 15 for the
// numbered ones, -1 for a name outside the table.
int ScrollTarget(std::string_view name) {
    // The result 0 means one level up from wherever the piece stands, while 10 to 15 are absolute
    // levels. "卷轴·强化12" gives 12; "卷轴·强化9" gives -1.
    if (name == "卷轴·强化+1") return 0;
    for (int n = 10; n <= 15; ++n) {
        if (name == "卷轴·强化" + std::to_string(n)) return n;
    }
    return -1;
}

void Save() { services::Services().saves().SaveGame(false); }

}  // namespace

// --- Enhancement ------------------------------------------------------------------------

const core::LevelUp* IntensifyRow(float intensifyLV) {
    const data::LoadConfig* config = services::Services().catalogue().tables();
    if (!config) return nullptr;
    // The row key is the level plus 2, as text: a piece at +5 uses row "7". That one row supplies
    // the stat multiplier of the current level and the gold and success rate of the next attempt.
    auto it = config->levelup.find(std::to_string(static_cast<int64_t>(intensifyLV) + 2));
    return it == config->levelup.end() ? nullptr : &it->second;
}

// Must run after every change of the enhancement or inscription level. It starts from the base
// stats each time, so repeated calls do not pile up.
void IntensifyFinish(core::Equipment& e) {
    const core::LevelUp* row = IntensifyRow(e.intensifyLV);
    const float v = row ? row->intensifyValue : 1.0f;
    // Each inscription level adds 5%: base attack 1000 with v = 1.5 and inscription 4 gives 1000 *
    // 1.5 * 1.2 = 1800. An inscription above its maximum adds nothing.
    const float m =
        e.inscription <= static_cast<float>(e.inscriptionMax) ? 1.0f + 0.05f * e.inscription : 1.0f;
    const int32_t slot = Slot(e);
    if (slot >= 4 && slot <= 7) {
        e.IntensifyDefence(e.baseDefence * v * m);
        e.intensifyHp = e.baseHp * v * m;
    } else if (slot >= 0 && slot <= 2) {
        e.IntensifyAttack(e.baseAttack * v * m);
    } else if (slot == 3) {
        e.IntensifyHitrate(e.baseHitrate * v * m);
        e.IntensifyDodge(e.baseDodge * v * m);
    }
    // The score is refreshed after the new stats are stored and before the top bar is redrawn, so
    // neither works from old values.
    GetCe(e, ItemState::OnBody);
    services::Services().screen().UpdateTopUI(true, true);
}

bool IntensifySession::Open() {
    if (Slot(e_) < 0 || Slot(e_) > 7) {
        Hub().ShowRollTip("特殊装备不能强化");
        return false;
    }
    if (e_.level < 35) {
        Hub().ShowRollTip("35级以上的装备才能强化");
        return false;
    }
    // Each opening starts without an aid item and with the breakage warning armed again.
    aid_.clear();
    warn_ = true;
    return true;
}

// The pointers lead into the bag's own list, so they hold only until that list changes; fetch them
// again after an attempt.
std::vector<core::Item*> IntensifySession::AidCandidates() {
    std::vector<core::Item*> out;
    Knapsack* bag = LiveBag();
    if (!bag) return out;
    for (core::Item& s : bag->itemList) {
        if ((s.smalltype == 12 || s.smalltype == 13) && s.count > 0) out.push_back(&s);
    }
    return out;
}

// Makes one attempt. Every refusal comes before the gold is taken; after that the gold and one
// stone are spent whatever the outcome.
void IntensifySession::Attempt() {
    core::Player& p = core::LiveRole::Get();
    const float L = e_.intensifyLV;
    const core::LevelUp* row = IntensifyRow(L);
    if (L >= 15) {
        Hub().ShowTip("已经强化到极限了");
        return;
    }
    core::Item* stone = BagStack("强化石");
    if (!stone) {
        Hub().ShowTip("缺少材料 强化石");
        return;
    }
    // Without a table row the attempt costs nothing, but it can then succeed only through a
    // scroll.
    const float gold = row ? row->intensifyGold : 0;
    if (p.Gold() < gold) {
        Hub().ShowTip("强化费用不足");
        return;
    }
    // The chosen aid may have run out since it was picked. It is dropped first so that the warning
    // below sees the piece as unprotected.
    if (!aid_.empty() && !BagStack(aid_)) aid_.clear();
    // Warns once per session: the first unprotected attempt at +10 or above stops here, and the
    // next one goes through.
    if (warn_ && L >= 10 && aid_.empty()) {
        warn_ = false;
        Hub().ShowTip("还没有使用防爆符\n+10以上强化装备有概率爆装");
        return;
    }
    core::Item* aid = aid_.empty() ? nullptr : BagStack(aid_);
    const bool scroll = aid && aid->smalltype == 12;
    const int target = scroll ? ScrollTarget(aid_) : -1;
    // A scroll for 12 is refused on a piece already at +12 or higher. The one-level scroll, target
    // 0, is exempt because it always raises.
    if (scroll && target >= 10 && static_cast<float>(target) <= L) {
        Hub().ShowTip("强化等级超过道具最大效果");
        return;
    }
    if (scroll && target < 0) {
        // A scroll with no effect is recognised before the gold and the stone are taken.
        Hub().ShowRollTip("未知道具" + aid_);
        return;
    }
    p.AddGold(-gold, 147);
    // The roll succeeds when the rate is greater than a, so a rate of 30 needs a to be 29 or less.
    // A scroll ignores the roll.
    const int a = RandomBetween(0, 99);

    if (scroll) {
        e_.intensifyLV = target == 0 ? L + 1 : static_cast<float>(target);
        IntensifyFinish(e_);
        // Copied because Take may remove the stack that `aid` points to, and the name is still
        // needed for the tip.
        core::Item used = *aid;
        Take(used, 1, 56);
        Hub().ShowRollTip("使用 " + used.nickName + " 成功");
    } else if (row && row->intensifyRate > static_cast<float>(a)) {
        Hub().ShowRollTip("强化成功");
        e_.intensifyLV = L + 1;
        IntensifyFinish(e_);
    } else if (L <= 9) {
        Hub().ShowRollTip("强化失败");
    } else {
        // A failure from +10 up rolls again. 91 or more costs one level; below that, b above 100 -
        // L^1.5 costs two. At +10 the limit is 68.4, so 69 to 90 break the piece; at +14 it is
        // 47.6, so 48 to 90 do. Lower rolls change nothing.
        const int b = RandomBetween(0, 99);
        if (b >= 91) {
            e_.intensifyLV = L - 1;
            Hub().ShowRollTip("强化失败掉1级");
            IntensifyFinish(e_);
        } else if (static_cast<double>(b) > 100.0 - std::pow(static_cast<double>(L), 1.5)) {
            // The charm guards only against the two-level loss, not the one-level loss above, and
            // it must be the chosen aid, not merely be in the bag.
            core::Item* charm = BagStack("防爆符");
            if (aid_ == "防爆符" && charm && charm->count >= 1) {
                Hub().ShowRollTip("强化失败装备坏掉了防爆符 生效");
            } else {
                e_.intensifyLV = L - 2;
                Hub().ShowRollTip("强化失败装备坏掉了掉2级");
                IntensifyFinish(e_);
            }
        } else {
            Hub().ShowRollTip("强化失败");
        }
    }

    // A chosen charm is used up by every attempt, including one that succeeds or that it did not
    // have to save.
    if (aid_ == "防爆符") {
        if (core::Item* charm = BagStack("防爆符")) {
            if (charm->count == 1) Hub().ShowTip("[防爆符]已经消耗完毕");
            // AddItem gets a temporary copy, so its argument does not refer to the very stack it
            // is reducing.
            if (charm->count > 0) Take(core::Item(*charm), 1, 57);
        } else {
            aid_.clear();
        }
    }
    // Looked up again instead of reusing `stone`, because the takes above may have changed the
    // bag's list.
    if (core::Item* s = BagStack("强化石")) Take(core::Item(*s), 1, 58);
    // An aid whose last item was just spent must not stay selected for the next attempt.
    if (!aid_.empty() && !BagStack(aid_)) aid_.clear();
    Save();
}

// --- Inscription ------------------------------------------------------------------------

float InscriptionCost(const core::Equipment& e) {
    // Grows with the square of the level: level 60 at inscription 2 costs 60 * (60 * 1000 * 2) / 3
    // = 2,400,000. At inscription 0 the result is 0.
    return e.level * (e.level * 1000 * e.inscription) / 3;
}

bool InscriptionOpen(const core::Equipment& e) {
    if (Slot(e) < 0 || Slot(e) > 7) {
        Hub().ShowRollTip("特殊装备不能刻铭");
        return false;
    }
    if (e.inscription >= static_cast<float>(e.inscriptionMax)) {
        Hub().ShowRollTip("已达最高等级");
        return false;
    }
    if (e.level < 40) {
        Hub().ShowRollTip("40级以上的装备才能刻铭");
        return false;
    }
    return true;
}

// Charges the cost handed in without recomputing it, so the caller must pass InscriptionCost for
// the piece's present inscription level.
bool InscriptionAttempt(core::Equipment& e, float cost) {
    core::Item* charm = BagStack("刻铭符");
    if (!charm) {
        Hub().ShowRollTip("缺少材料 刻铭符");
        return false;
    }
    // The next level needs one charm more than the present one: at inscription 3 a stack of 3 is
    // refused and 4 is enough.
    if (!(charm->count > e.inscription)) {
        Hub().ShowRollTip("强化该装备需要:刻铭符*" + Whole(e.inscription + 1));
        return false;
    }
    core::Player& p = core::LiveRole::Get();
    if (p.Gold() < cost) {
        Hub().ShowRollTip("需要花费: " + Myriad(cost));
        return false;
    }
    // Checked again because the piece may have reached its maximum since InscriptionOpen let it
    // through.
    if (e.inscription >= static_cast<float>(e.inscriptionMax)) {
        Hub().ShowRollTip("已达最高等级");
        return false;
    }
    core::Item used = *charm;
    // Raised before the rest because the new level is also the number of charms to take (from 3 to
    // 4 takes 4), and IntensifyFinish must see it.
    e.inscription += 1;
    Hub().ShowRollTip("消耗" + Hub().GetQualityColor(used) + "*" + Whole(e.inscription) +
                      "装备刻铭成功");
    IntensifyFinish(e);
    p.AddGold(-cost, 208);
    Take(used, static_cast<int32_t>(e.inscription), 68);
    services::Services().screen().UpdateTopUI(true, false);
    Save();
    return true;
}

// --- Gems -----------------------------------------------------------------------------

bool InlayOpen(const core::Equipment& e) {
    if (e.level < 30) {
        Hub().ShowRollTip("30级以上的装备才能镶嵌宝石");
        return false;
    }
    if (core::LiveRole::Get().level < 30) {
        Hub().ShowRollTip("30级以上才能镶嵌宝石");
        return false;
    }
    return true;
}

// Returns copies, best quality first; the stable sort keeps the bag's order among equals. Inlay
// finds the real stack again by id.
std::vector<core::Item> GemCandidates() {
    std::vector<core::Item> out;
    Knapsack* bag = LiveBag();
    if (!bag) return out;
    for (const core::Item& s : bag->itemList) {
        if (s.smalltype >= 1 && s.smalltype <= 11) out.push_back(s);
    }
    std::stable_sort(out.begin(), out.end(), [](const core::Item& a, const core::Item& b) {
        return a.quality > b.quality;
    });
    return out;
}

namespace {

// The holes belong to the role's slot, not to the piece, so pieces of the same slot share them.
// The list is fetched again after MakeFourHoles in case that replaced it; null means the slot has
// no holes.
std::vector<core::Item>* Holes(const core::Equipment& e) {
    core::Player& p = core::LiveRole::Get();
    std::vector<core::Item>* holes = p.holelist(Slot(e));
    if (holes && holes->size() < 4) p.MakeFourHoles();
    return p.holelist(Slot(e));
}

int Filled(const std::vector<core::Item>& holes) {
    return static_cast<int>(
        std::count_if(holes.begin(), holes.end(), [](const core::Item& h) { return h.use; }));
}

// Reopens the detail view so that its hole lines are rebuilt from the changed list.
void AfterGemChange(const core::Equipment& e) {
    services::Services().panels().Open("DetailView",
                                       {{static_cast<int32_t>(ItemState::OnBody)}, e.id});
    services::Services().screen().UpdateTopUI(true, true);
}

}  // namespace

bool Inlay(const core::Equipment& e, const core::Item& gem) {
    core::Player& p = core::LiveRole::Get();
    // The level demand applies only to gems of quality 13 and above; lower ones pass at any role
    // level.
    if (gem.quality >= 13 && p.level < gem.level) {
        Hub().ShowRollTip("角色需要达到<color=orange>" + Whole(gem.level) + " 级</color>才能使用" +
                          Hub().GetQualityColor(gem));
        return false;
    }
    std::vector<core::Item>* holes = Holes(e);
    if (!holes) return false;
    // A free hole is confirmed before the gem leaves the bag; otherwise the gem would be taken
    // with nowhere to go.
    if (Filled(*holes) > 3) {
        Hub().ShowRollTip("宝石已经放不下了");
        return false;
    }
    core::Item* stack = nullptr;
    if (Knapsack* bag = LiveBag()) {
        for (core::Item& s : bag->itemList) {
            // There is no break, so if several stacks share the id the last one is used.
            if (s.id == gem.id) stack = &s;
        }
    }
    if (!stack) return false;
    // The hole keeps its own record of one gem: later changes of the bag's stack (its
    // amount, or the stack going away) never reach into the hole.
    core::Item record = *stack;
    record.count = 1;
    // The use flag is what marks a hole as filled for Filled, for the search below and for the
    // detail text.
    record.use = true;
    // The gem is taken first, so a failed take leaves the hole unchanged and no gem is duplicated.
    if (!Take(record, 1, 67)) return false;
    for (core::Item& h : *holes) {
        if (!h.use) {
            h = record;
            break;
        }
    }
    Hub().ShowRollTip("镶嵌成功");
    AfterGemChange(e);
    Save();
    return true;
}

// Holes are counted from 1 here, so k = 1 is the first; 0 and anything beyond the list are
// refused.
bool TakeOut(const core::Equipment& e, int32_t k) {
    std::vector<core::Item>* holes = Holes(e);
    if (!holes || k < 1 || k > static_cast<int32_t>(holes->size())) return false;
    core::Item& h = (*holes)[static_cast<std::size_t>(k - 1)];
    if (!h.use) return false;
    core::Item gem = h;
    gem.count = 1;
    gem.use = false;
    // The hole is emptied only after the bag has accepted the gem, so a refusal loses nothing.
    if (!Give(gem, 1, 62 + k)) return false;
    h = core::Item();
    Hub().ShowRollTip("宝石已经摘除并放入背包中");
    AfterGemChange(e);
    return true;
}

void TakeOutAll(const core::Equipment& e) {
    std::vector<core::Item>* holes = Holes(e);
    if (!holes) return;
    // Here k counts from 0, unlike in TakeOut. Each hole is handled separately, so one refused gem
    // does not stop the others.
    for (std::size_t k = 0; k < holes->size() && k < 4; ++k) {
        core::Item& h = (*holes)[k];
        if (h.use) {
            core::Item gem = h;
            gem.count = 1;
            gem.use = false;
            // A gem the bag cannot take stays in its hole.
            if (!Give(gem, 1, static_cast<int32_t>(59 + k))) continue;
        }
        h = core::Item();
    }
    Hub().ShowRollTip("宝石已经全部摘除并放入背包中");
    AfterGemChange(e);
}

// --- Selling --------------------------------------------------------------------------

bool Recovery(core::Equipment& e, bool log, bool save) {
    if (e.lockItem) {
        Hub().ShowRollTip(e.nickName + " 已加锁，解锁后可继续操作");
        return false;
    }
    // A set piece is held back only while it is below level 749 and its score is below 1e13;
    // reaching either limit releases it.
    if (e.suit != 0 && e.level < 749 && e.ce < 1e13f) {
        Hub().ShowRollTip(e.nickName + " 已制作为套装，分解或者749级后可继续操作");
        return false;
    }
    if (Contains(e.nickName, "の") && e.level < 749) {
        Hub().ShowRollTip("终极装备不能出售，749级后可继续操作");
        return false;
    }
    const core::Equipment piece = e;  // `e` may be the bag's own piece, which the sale removes
    // Quality 5 at level 60 sells for 5 * 60 * 100 = 30,000.
    const float price = piece.quality * piece.level * 100;
    e.sellingPrice = price;
    core::LiveRole::Get().AddGold(price, 148);
    if (log || Hub().selllog()) {
        Hub().ShowRollTip("出售" + piece.NewName() + Coloured(piece) + "获得金币  " +
                          Myriad(price));
    }
    // From here on only `piece` is read.
    if (Knapsack* bag = LiveBag()) bag->AddEquipment(&e, false);
    if (piece.intensifyLV >= 8) {
        // Returns the enhancement level less 3: +8 gives 5 stones and +15 gives 12. Below +8 there
        // are none.
        const int32_t stones = static_cast<int32_t>(piece.intensifyLV) - 3;
        std::optional<core::Item> stone = services::Services().catalogue().GetItem("强化石", 0);
        if (stone) Give(*stone, stones, 69);
        Hub().ShowRollTip("获得强化石*" + std::to_string(stones));
    }
    if (StarCount(piece.qualityName) == 9) {
        if (std::optional<core::Item> bonus =
                services::Services().catalogue().GetItem("6001249", 1)) {
            Give(*bonus, 1, 152);
            Hub().ShowRollTip("获得" + bonus->nickName + "*1");
        }
    }
    // With `save` false the sale stays unsaved until the caller saves.
    if (save) Save();
    return true;
}

// --- Blessing -------------------------------------------------------------------------

int32_t ReduceStone(int32_t o) { return static_cast<int32_t>(std::pow(61.0, 1.0 + 0.008 * o)); }

// Returns the two material amounts for the step from level o. Level 0 costs 61 and 12. Level 125
// has base 61^2 = 3721, doubled to 7442, and a fifth of that is 1488. From 305 the factor rises by
// one every five levels: 305 to 309 use 6, and 310 uses 7.
std::pair<int64_t, int64_t> BlessingCost(int32_t o) {
    const int64_t base = ReduceStone(o);
    int64_t star = base;
    if (o >= 110 && o <= 159)
        star = base * 2;
    else if (o >= 160 && o <= 304)
        star = base * 5;
    else if (o >= 305)
        star = base * ((o - 300) / 5 + 5);
    return {star, star / 5};
}

namespace {

// Falls back from the bag to the catalogue to the plain name, so a message can still name a
// material whose last stack was just spent.
std::string Material(const char* name) {
    if (core::Item* s = BagStack(name)) return Hub().GetQualityColor(*s);
    if (std::optional<core::Item> lib = services::Services().catalogue().GetItem(name, 0))
        return Hub().GetQualityColor(*lib);
    return name;
}

}  // namespace

// Pays for and applies one blessing level. It does not save, so a true result leaves that to the
// caller.
bool NewMethod1(core::Equipment& e, int64_t cost, int64_t cost2) {
    if (e.Organ() >= 400) {
        Hub().ShowRollTip("当前神佑等级已达到最高");
        return false;
    }
    core::Item* star = BagStack("玄星石");
    core::Item* stone = BagStack("极冰石胆");
    // Both materials are checked before either is taken, so a short second stack never
    // leaves the first one spent for nothing.
    if (!star || !stone || star->count < static_cast<float>(cost) ||
        stone->count < static_cast<float>(cost2)) {
        Hub().ShowRollTip("升级材料不足");
        return false;
    }
    const core::Item starCopy = *star;
    const core::Item stoneCopy = *stone;
    // The narrowing holds for costs from BlessingCost: the last step, from level 399, needs about
    // 730 million, which fits an int32_t.
    if (!Take(starCopy, static_cast<int32_t>(cost), -1)) return false;
    if (!Take(stoneCopy, static_cast<int32_t>(cost2), -1)) {
        // Puts the first material back when the second cannot be taken, so a failed upgrade costs
        // nothing.
        Give(starCopy, static_cast<int32_t>(cost), -1);
        return false;
    }
    e.Organ(e.Organ() + 1);
    services::TipsSilenced loud(Hub(), false);
    Hub().ShowRollTip("<color=#ee0099>" + e.nickName + "</color>升级成功，消耗" +
                      Material("玄星石") + "*" + std::to_string(cost) + "\n" +
                      Material("极冰石胆") + "*" + std::to_string(cost2) + "\n当前神佑等级为" +
                      std::to_string(e.Organ()) +
                      "\n\n\n<color=red>拥有1000玄星+200极冰石胆可以在奇遇中一键升级</color>");
    return true;
}

// With `sure` false the upgrade runs at once and true means it happened. With `sure` true the
// result is false even when the dialog opens, because the upgrade waits for the click. `tt` is
// cleared by the name, slot and level checks and never set to true; the spread and material checks
// leave it alone.
bool Bless(core::Equipment& e, BlessingEntry entry, bool sure, bool& tt,
           std::function<void(std::function<void()>)> confirm) {
    if (!Contains(e.nickName, "の")) {
        tt = false;
        if (sure) Hub().ShowTip("只有神装（粉色装备）才可以开启神佑");
        if (e.level < 900) return false;
    }
    if (Slot(e) >= 8) {
        tt = false;
        if (sure) Hub().ShowTip("特殊装备不能开启神佑");
        return false;
    }
    const int32_t o = e.Organ();
    if (entry == BlessingEntry::UpgradeE) {
        // The two limits depend on the entry: UpgradeE stops at blessing 180 until level 550, the
        // others at 160 until level 700.
        if (o >= 180 && e.level < 550) {
            tt = false;
            Hub().ShowTip("神装需要升级到 超圣 才可以继续升级神佑");
            return false;
        }
    } else if (o >= 160 && e.level < 700) {
        tt = false;
        Hub().ShowTip("神装需要升级到 霸圣 才可以继续升级神佑");
        return false;
    }
    core::Player& p = core::LiveRole::Get();
    // Starts above any real level so that the first slot replaces it.
    int32_t lowest = 1 << 30;
    int32_t highest = 0;
    for (std::size_t i = 0; i < 8 && i < p.equipmentlist.size(); ++i) {
        const core::Equipment& worn = p.equipmentlist[i];
        // An empty slot counts as level 0, so a missing piece holds back the strongest ones.
        const int32_t level = worn.id.empty() ? 0 : worn.Organ();
        lowest = std::min(lowest, level);
        highest = std::max(highest, level);
    }
    if (lowest == (1 << 30)) lowest = 0;
    // Only a piece at the top is stopped. With worn levels from 10 to 15 a piece at 15 is refused,
    // while one at 12 may still rise and narrow the gap.
    if (highest - lowest >= 5 && o >= highest) {
        if (sure) {
            Hub().ShowTip("当前神佑等级最低为" + std::to_string(lowest) + "\n最高等级为" +
                          std::to_string(highest) + "\n两者相差不能超过5级");
        }
        return false;
    }
    if (entry == BlessingEntry::UpgradeE && lowest >= 400) {
        Hub().ShowTip("当前神佑等级已达到最高");
        return false;
    }
    const auto [cost, cost2] = BlessingCost(o);
    core::Item* star = BagStack("玄星石");
    core::Item* stone = BagStack("极冰石胆");
    if (star && stone && star->count >= static_cast<float>(cost) &&
        stone->count >= static_cast<float>(cost2)) {
        if (!sure) return NewMethod1(e, cost, cost2);
        core::Equipment* piece = &e;
        // The action runs later and keeps a plain pointer, so the piece must outlive the dialog.
        // NewMethod1 checks the materials again at that moment, as the bag may have changed.
        std::function<void()> apply = [piece, cost = cost, cost2 = cost2] {
            if (NewMethod1(*piece, cost, cost2)) Save();
        };
        engine::Node* dialog =
            Hub().ShowTip("升级需要消耗" + Material("玄星石") + "*" + std::to_string(cost) + "\n" +
                          Material("极冰石胆") + "*" + std::to_string(cost2) + "\n当前神佑等级为" +
                          std::to_string(o));
        engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
        auto* button = ret ? ret->GetComponent<engine::Button>() : nullptr;
        if (button) {
            // The earlier listeners are removed so that the click runs just this upgrade. Without
            // a button the action goes to `confirm`; without either, nothing is upgraded.
            button->onClick.RemoveAllListeners();
            button->onClick.AddListener(apply);
        } else if (confirm) {
            confirm(apply);
        }
        return false;
    }
    // The Awaken entry gets no shortage message; the others get a rolling tip, and a dialog as
    // well when `sure` is set.
    if (entry != BlessingEntry::Awaken) {
        const std::string text = "<color=red>升级材料不足\n\n当前神佑等级为" + std::to_string(o) +
                                 "\n升级需要" + Material("玄星石") + "*" + std::to_string(cost) +
                                 "\n" + Material("极冰石胆") + "*" + std::to_string(cost2) +
                                 "</color>";
        Hub().ShowRollTip(text);
        if (sure) Hub().ShowTip(text);
    }
    Save();
    return false;
}

}  // namespace items
