// The Event page's offers for the appearance pieces, the magic treasure, the quick
// upgrades and the card sweeps.
#include <algorithm>
#include <utility>

#include "items/equipment_upgrade.hpp"
#include "items/knapsack.hpp"
#include "items/cave_workshop.hpp"
#include "items/cave_workshop_kit.hpp"
#include "items/unique_gear.hpp"
#include "items/workshop_rules.hpp"

namespace items {

// One row of data drives both stages of an appearance piece: Unlock reads the unlock fields and
// LevelUp the up fields. slot indexes equipmentlist directly, and the two source numbers are
// passed on to Take beside the amount.
struct CaveWorkshop::Appearance {
    int32_t slot;
    void (*build)(core::Player&, int32_t);
    const char* unlockMaterial;
    int32_t unlockAmount;
    int32_t unlockSource;
    const char* unlockButton;
    // The text names the price itself, so it must be edited together with unlockAmount and
    // unlockMaterial, whereas upTip gets its figure added at run time.
    const char* unlockTip;
    const char* upMaterial;
    int32_t upSource;
    const char* upButton;
    const char* upTip;  // followed by the cost and the material's name
};

namespace {

const std::string kEvent = "Other/Event/";

const CaveWorkshop::Appearance kHidden{11,
                                       BaseHiddenWeapon,
                                       "绿松石",
                                       50,
                                       49,
                                       "HiddenWeapon",
                                       "兑换暗器成功，消耗50个绿松石",
                                       "空冥石",
                                       48,
                                       "HiddenWeaponLV",
                                       "进阶暗器成功，消耗"};
const CaveWorkshop::Appearance kCoat{8,
                                     BaseArmor,
                                     "龙鳞",
                                     100,
                                     46,
                                     "Armor",
                                     "兑换时装成功，消耗100个龙鳞",
                                     "龙鳞",
                                     45,
                                     "ArmorLV",
                                     "进阶时装成功，消耗"};
const CaveWorkshop::Appearance kMount{9,
                                      BaseMounts,
                                      "龙血石",
                                      100,
                                      47,
                                      "Mounts",
                                      "兑换坐骑成功，消耗100个龙血石",
                                      "龙血石",
                                      44,
                                      "MountsLV",
                                      "进阶坐骑成功，消耗"};
const CaveWorkshop::Appearance& Hidden() { return kHidden; }
const CaveWorkshop::Appearance& Coat() { return kCoat; }
const CaveWorkshop::Appearance& Mount() { return kMount; }

// The order is tied to the codes array in NewMethod3, which pairs with it by index: the first
// pearl goes with 40, the last with 43.
const char* const kPearls[4] = {"青龙宝珠", "朱雀宝珠", "白虎宝珠", "玄武宝珠"};

// Puts the hub's silence switch and the save switch back however the quick upgrade ends.
class QuietRun {
public:
    QuietRun() : tips_(Hub()), save_(services::Services().saves()) {}

private:
    services::TipsSilenced tips_;
    services::SavesSwitched save_;
};

}  // namespace

void CaveWorkshop::HeadWeap_1(bool sure) { Unlock(Hidden(), sure); }
void CaveWorkshop::FunctionCoat_1(bool sure) { Unlock(Coat(), sure); }
void CaveWorkshop::Mounts_1(bool sure) { Unlock(Mount(), sure); }
void CaveWorkshop::HeadWeap_2(bool reduce) { LevelUp(Hidden(), reduce); }
void CaveWorkshop::FuctionCoat_2(bool reduce) { LevelUp(Coat(), reduce); }
void CaveWorkshop::Mounts_2(bool reduce) { LevelUp(Mount(), reduce); }

// With sure set, the button is shown and the purchase waits for a press; without it the purchase
// is tried at once and the button is left alone. A slot already in use ends the call either way.
void CaveWorkshop::Unlock(const Appearance& a, bool sure) {
    core::Player& p = core::LiveRole::Get();
    const std::string button = kEvent + a.unlockButton;
    if (p.equipmentlist[static_cast<std::size_t>(a.slot)].use) {
        if (sure) Show(button, false);
        return;
    }
    why = true;
    if (Amount(a.unlockMaterial) < static_cast<float>(a.unlockAmount) || !Stack(a.unlockMaterial)) {
        if (sure) Show(button, false);
        return;
    }
    const Appearance* piece = &a;
    // The press may come long after the offer, so the handler fetches the role again and repeats
    // the slot check, and builds nothing unless Take succeeds. Without the repeated check a second
    // press could charge for a piece the player already has.
    auto apply = [this, piece, sure] {
        core::Player& role = core::LiveRole::Get();
        if (role.equipmentlist[static_cast<std::size_t>(piece->slot)].use) return;
        if (!Take(piece->unlockMaterial, piece->unlockAmount, piece->unlockSource)) return;
        piece->build(role, 10);
        Roll(piece->unlockTip);
        if (sure) {
            Show(kEvent + piece->unlockButton, false);
            CloseTransfer();
        }
    };
    if (sure) {
        Show(button, true);
        Rebind(button, apply);
    } else {
        apply();
    }
}

// LevelUp follows the pattern of Unlock but needs a slot in use and a level under limitlv. Unlike
// Unlock it shows or hides the button even when reduce is false and the upgrade is applied at
// once.
void CaveWorkshop::LevelUp(const Appearance& a, bool reduce) {
    core::Player& p = core::LiveRole::Get();
    const std::string button = kEvent + a.upButton;
    const core::Equipment& worn = p.equipmentlist[static_cast<std::size_t>(a.slot)];
    const int32_t L = static_cast<int32_t>(Whole(worn.level));
    if (!worn.use || L >= limitlv) {
        Show(button, false);
        return;
    }
    why = true;
    const int64_t c = items::AppearanceCost(L, p.cardB);
    // Written as a negated >= so that an amount that is not a number also counts as too little.
    if (!(Amount(a.upMaterial) >= static_cast<float>(c)) || !Stack(a.upMaterial)) {
        Show(button, false);
        return;
    }
    Show(button, true);
    const Appearance* piece = &a;
    auto apply = [this, piece, L, c] {
        core::Player& role = core::LiveRole::Get();
        if (!Take(piece->upMaterial, c, piece->upSource)) return;
        // Every full ten of material buys one level: at L 40 a cost of 30 builds level 43, and a
        // cost of 35 would too, since the division drops the remainder.
        piece->build(role, static_cast<int32_t>(L + c / 10));
        Roll(std::string(piece->upTip) + Num(c) + "个" + piece->upMaterial);
        Show(kEvent + piece->upButton, false);
        SaveLocal();
        CloseTransfer();
    };
    if (reduce)
        Rebind(button, apply);
    else
        apply();
}

void CaveWorkshop::MagicWeaponLV(bool reduce) {
    core::Player& p = core::LiveRole::Get();
    const std::string button = kEvent + "MagicWeaponLV";
    // Vip above 7 opens the treasure from level 1, others wait until 90. The same test sets the
    // cap below, and cardB multiplies it by ten, so 5000 becomes 50000.
    if (p.level < (p.Vip() > 7 ? 1.0f : 90.0f)) return;
    const int32_t s = static_cast<int32_t>(p.artifact);
    const int32_t pl = static_cast<int32_t>(p.artifact2);
    int64_t cap = p.Vip() > 7 ? 999999 : 5000;
    if (p.cardB) cap *= 10;
    // Both counters must be full: with artifact2 at the cap, an artifact below 9 still lets the
    // upgrade go on.
    if (pl >= cap && s >= 9) {
        Tip("法宝等级已经达到上限\n无法继续升级");
        return;
    }
    // All four pearls are paid in equal numbers, so the scarcest one decides what can be bought.
    // Counts of 900, 1200, 700 and 5000 give 700.
    float smallest = 0;
    for (int i = 0; i < 4; ++i) {
        core::Item* st = Stack(kPearls[i]);
        if (!st) return;
        smallest = i == 0 ? st->count : std::min(smallest, st->count);
    }
    const std::optional<int64_t> need = items::TreasureNeed(s, pl, p.level, smallest);
    if (!need) {
        // Above level 260 pearls that would buy no step are never offered.
        if (p.level > 260 && smallest >= 1000) Show(button, false);
        return;
    }
    if (!(smallest >= static_cast<float>(*need))) {
        Show(button, false);
        return;
    }
    why = true;
    Show(button, true);
    const int64_t n = *need;
    if (reduce) {
        Rebind(button, [this, n] {
            for (const char* pearl : kPearls) {
                if (!(Amount(pearl) >= static_cast<float>(n)) || !Stack(pearl)) {
                    TipALL("材料不足，无法进阶");
                    return;
                }
            }
            NewMethod3(n);
        });
    } else {
        NewMethod3(n);
    }
}

// Pays need of each pearl and advances the treasure. Up to level 260 one payment is one step;
// above it TreasureSteps turns the amount into a number of steps, and a result below 1 leaves
// before anything is taken.
void CaveWorkshop::NewMethod3(int64_t need) {
    core::Player& p = core::LiveRole::Get();
    const bool high = p.level > 260;
    const int64_t k = high ? items::TreasureSteps(need) : 1;
    // Pearls are taken only for a step they buy.
    if (k < 1) return;
    // All four are tested before the first is taken. The Take calls below ignore their results, so
    // this loop is what prevents a payment of only some pearls.
    for (const char* pearl : kPearls) {
        if (!(Amount(pearl) >= static_cast<float>(need)) || !Stack(pearl)) return;
    }
    const int32_t codes[4] = {40, 41, 42, 43};
    for (int i = 0; i < 4; ++i) Take(kPearls[i], need, codes[i]);
    TipALL("进阶法宝成功");
    for (const char* pearl : kPearls) Roll("消耗" + Num(need) + "个" + pearl);
    // artifact is the small counter and artifact2 the large one; a rollover adds one to artifact2,
    // copies it to mo.fBLV and sets artifact back to 0. Both are stored as core::Rebirth, hence
    // the casts around the sums.
    auto step = [&p](bool rollOver) {
        int32_t s = static_cast<int32_t>(p.artifact) + 1;
        if (rollOver) {
            p.artifact2 = static_cast<core::Rebirth>(static_cast<int32_t>(p.artifact2) + 1);
            p.mo.fBLV = static_cast<int32_t>(p.artifact2);
            s = 0;
        }
        p.artifact = static_cast<core::Rebirth>(s);
    };
    if (high) {
        Roll("共升级" + Num(k) + "次");
        for (int64_t i = 0; i < k; ++i) {
            // Here the step that would reach 9 rolls over, so 8 goes straight to 0 and artifact2
            // rises. In the other branch 8 becomes 9 first and the rollover comes one step later.
            const bool reaches = static_cast<int32_t>(p.artifact) + 1 >= 9;
            step(reaches);
        }
    } else {
        step(static_cast<int32_t>(p.artifact) >= 9);
    }
    BaseEquipmentInit(p, false);
    Show(kEvent + "MagicWeaponLV", false);
    SaveLocal();
    CloseTransfer();
}

// --- Quick upgrades -------------------------------------------------------------------------

void CaveWorkshop::Quick(bool talk) {
    Show("Other", true);
    Show(kEvent + "Quick", true);
    if (talk)
        Rebind(kEvent + "Quick", [this] { NewMethod12(); });
    else
        NewMethod12();
}

void CaveWorkshop::NewMethod12() {
    TipALL("快速升级是将法宝、暗器、时装和坐骑各升级1000000次，直到材料不足");
    Show(kEvent + "Quick", false);
    {
        // The inner braces bound the silence: QuietRun ends with them, so the save and the closing
        // tip after it run with both switches restored.
        QuietRun quiet;
        core::Player& p = core::LiveRole::Get();
        // Above level 260 one call can spend a whole batch of steps through TreasureSteps, so with
        // artifact2 over 100 a single call is made instead of 1000.
        const int n = p.level > 260 && static_cast<int32_t>(p.artifact2) > 100 ? 1 : 1000;
        for (int i = 0; i < n; ++i) MagicWeaponLV(false);
        // There is no early exit. Once a piece reaches its limit or the material runs out, the
        // remaining calls for it return without taking anything.
        for (int i = 0; i < 10000; ++i) {
            FuctionCoat_2(false);
            Mounts_2(false);
            HeadWeap_2(false);
        }
    }
    SaveLocal();
    Tip("快速升级完毕");
}

void CaveWorkshop::QuickOrgan() {
    core::Item* star = Stack("玄星石");
    core::Item* ice = Stack("极冰石胆");
    if (!star || !ice) return;
    const bool shown = star->count > 1000 && ice->count > 200 && core::LiveRole::Get().level > 230;
    Show(kEvent + "QuickOrgan", shown);
    Rebind(kEvent + "QuickOrgan", [this] {
        Confirm("是否要使用一键升级神佑功能", [this] {
            core::Player& p = core::LiveRole::Get();
            // Starts at the ceiling of 400, so one piece below it is enough to go on and only
            // eight full pieces give the refusal.
            int32_t lowest = 400;
            for (int k = 0; k < 8; ++k)
                lowest = std::min(lowest, p.equipmentlist[static_cast<std::size_t>(k)].Organ());
            if (lowest >= 400) {
                Tip("当前神佑等级已达到最高");
                return;
            }
            if (p.level > 500) {
                Roll("正在把背包中的玄星石和极冰石胆按5：1的比例均匀分配");
                // This NewMethod3 belongs to the domain service and is not the pearl step of this
                // class. It runs before NewMethod11 so that the blessing works with the stones as
                // they stand after the split.
                services::Services().domain().NewMethod3();
            }
            NewMethod11();
        });
    });
}

void CaveWorkshop::NewMethod11() {
    Show(kEvent + "QuickOrgan", false);
    bool ok = true;
    core::Player& p = core::LiveRole::Get();
    {
        services::TipsSilenced tips(Hub());
        for (int k = 0; k < 8; ++k) {
            Hub().SetNoshowtip(k < 7);
            items::Bless(p.equipmentlist[static_cast<std::size_t>(k)],
                         items::BlessingEntry::UpgradeE, false, ok);
        }
    }
    SaveLocal();
    services::Services().screen().UpdateTopUI(false, false);
    int32_t lowest = 1 << 30, highest = 0;
    for (int k = 0; k < 8; ++k) {
        const int32_t o = p.equipmentlist[static_cast<std::size_t>(k)].Organ();
        lowest = std::min(lowest, o);
        highest = std::max(highest, o);
    }
    // ok is shared by all eight Bless calls. While it is still true the player is asked whether to
    // go again, so each further round starts from its own confirmation and a false value ends the
    // chain.
    if (ok)
        Confirm("升级成功\n当前神佑等级最低为" + std::to_string(lowest) + "\n最高等级为" +
                    std::to_string(highest) + "\n是否继续使用一键升级神佑功能",
                [this] { NewMethod11(); });
}

// --- Card sweeps ----------------------------------------------------------------------------

namespace {

struct SweepKind {
    const char* button;
    const char* card;
    int32_t batch;
    const char* gate;
    const char* few;  // follows the count
    const char* fewHead;
};

// The position is the which argument of Sweep and SweepBatch, and Sweep also picks the service
// call by that number, so rows cannot be reordered alone.
const SweepKind kSweeps[3] = {
    {"QuickBOSS", "BOSS刷新卡", 500,
     "战力大于10亿才可以使用此功能，\n点击后消耗500张<color=orange>BOSS刷新卡</"
     "color>，\n直接获得500张卡的资源，\n按boss页"
     "面的所有boss计算",
     "\n战力大于10亿才可以使用此功能，\n点击后消耗500张<color=orange>BOSS刷新卡</"
     "color>，\n直接获得500张卡的资源，\n按boss"
     "页面的所有boss计算",
     "数量不足，当前拥有<color=orange>BOSS刷新卡</color>*"},
    {"QuickCopy", "副本重置卡", 300,
     "等级大于241级才可以使用此功能，\n点击后消耗300张<color=orange>副本重置卡</"
     "color>，\n直接获得300张卡的资源，\n按副本"
     "页面的所有副本计算\n此扫荡会默认购买6次副本，因此需要消耗1400万元宝",
     "\n战力大于10亿才可以使用此功能，\n点击后消耗300张<color=orange>副本重置卡</"
     "color>，\n直接获得300张卡的资源，\n按副本"
     "页面的所有副本计算\n此扫荡会默认购买6次副本，因此需要消耗1400万元宝",
     "数量不足，当前拥有副本重置卡*"},
    {"QuickSpe", "秘境刷新卡", 200,
     "战力大于10亿才可以使用此功能，\n点击后消耗200张<color=orange>秘境刷新卡</"
     "color>，\n直接获得200张卡的资源，\n按秘境"
     "页面的所有关卡计算",
     "\n战力大于10亿才可以使用此功能，\n点击后消耗200张<color=orange>秘境刷新卡</"
     "color>，\n直接获得200张卡的资源，\n按秘境"
     "页面的所有关卡计算",
     "数量不足，当前拥有<color=orange>秘境刷新卡</color>*"},
};

}  // namespace

void CaveWorkshop::QuickBOSS() {
    Show(kEvent + "QuickBOSS", true);
    Rebind(kEvent + "QuickBOSS", [this] { QBOSS(true); });
}
void CaveWorkshop::QuickCopy() {
    Show(kEvent + "QuickCopy", true);
    Rebind(kEvent + "QuickCopy", [this] { QCopy(true); });
}
void CaveWorkshop::QuickSpe() {
    Show(kEvent + "QuickSpe", true);
    Rebind(kEvent + "QuickSpe", [this] { QSpe(true); });
}
void CaveWorkshop::QBOSS(bool talk) { Sweep(0, talk); }
void CaveWorkshop::QCopy(bool talk) { Sweep(1, talk); }
void CaveWorkshop::QSpe(bool talk) { Sweep(2, talk); }
void CaveWorkshop::VBos() { SweepBatch(0); }
void CaveWorkshop::Vcopy() { SweepBatch(1); }
void CaveWorkshop::VSpe() { SweepBatch(2); }

void CaveWorkshop::Sweep(int32_t which, bool talk) {
    const SweepKind& kind = kSweeps[which];
    core::Player& p = core::LiveRole::Get();
    const bool gate = which == 1 ? p.level > 240 : p.ce > 1e9f;
    if (!gate) {
        Tip(kind.gate);
        return;
    }
    const float cards = Amount(kind.card);
    if (!Stack(kind.card) || cards < static_cast<float>(kind.batch)) {
        Tip(kind.fewHead + Num(Whole(cards)) + kind.few);
        return;
    }
    services::Sweeps& sweeps = services::Services().sweeps();
    if (which == 0) sweeps.CB(talk);
    if (which == 1) sweeps.CC(talk);
    if (which == 2) sweeps.CS(talk);
}

void CaveWorkshop::SweepBatch(int32_t which) {
    const SweepKind& kind = kSweeps[which];
    const float cards = Amount(kind.card);
    if (cards < static_cast<float>(kind.batch)) return;
    // The number of rounds is fixed up front: 1700 cards at 500 a batch give 3 rounds. Sweep still
    // checks gate and cards in every round, so a round without enough cards only shows its
    // message.
    const int64_t n = Whole(cards) / kind.batch;
    for (int64_t i = 0; i < n; ++i) Sweep(which, false);
}

}  // namespace items
