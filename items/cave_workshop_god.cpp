// The rest of the Make page: god gear, suits, the recycling of pieces and gems, the
// one-key gem upgrade, and the controls bound once at game start.
#include <algorithm>

#include "items/equipment_upgrade.hpp"
#include "items/knapsack.hpp"
#include "items/cave_workshop.hpp"
#include "items/cave_workshop_kit.hpp"
#include "items/workshop_rules.hpp"

namespace items {

namespace {

const std::string kPicker = "Other/Make/SelectEquipment/";
// Entry q - 1 is level q. The first nine captions carry their number and the last three carry
// names, which is why GetDropLV tests those one by one.
const char* const kGemLevels[12] = {"1级宝石", "2级宝石",  "3级宝石",  "4级宝石",
                                    "5级宝石", "6级宝石",  "7级宝石",  "8级宝石",
                                    "9级宝石", "洪荒宝石", "混沌宝石", "鸿蒙宝石"};
const std::string kStar = "★";
const std::string kWhite = "☆";

engine::Node* Row(int k) { return ScreenNode(kPicker + "GemItem" + std::to_string(k)); }
engine::Dropdown* DropdownAt(std::string_view path) {
    engine::Node* n = ScreenNode(path);
    return n ? n->GetComponent<engine::Dropdown>() : nullptr;
}

// Builds a nine-mark rating, filled marks first, so 3 gives three ★ and six ☆. ClearEquipment
// compares it with qualityName for equality, so the length and both characters must match the
// stored form.
std::string Stars(int s) {
    std::string t;
    for (int i = 0; i < s; ++i) t += kStar;
    for (int i = s; i < 9; ++i) t += kWhite;
    return t;
}

// Counts characters, not bytes: bytes of the form 10xxxxxx continue a UTF-8 character and are
// stepped over until its lead byte. Three Chinese characters of three bytes each make a nine-byte
// tail, and a string shorter than n comes back whole.
std::string LastChars(const std::string& utf8, int n) {
    std::size_t i = utf8.size();
    for (int k = 0; k < n && i > 0; ++k) {
        --i;
        while (i > 0 && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) --i;
    }
    return utf8.substr(i);
}

// The amounts and names of a suit step or return, one line each.
std::string SuitLines(const items::SuitCost& c, bool tan, bool mo) {
    std::string t;
    if (c.jin > 0) t += ColoredName("精金石") + "*" + Num(c.jin) + "\n";
    if (tan && c.tan > 0) t += ColoredName("坦桑石") + "*" + Num(c.tan) + "\n";
    if (mo) t += ColoredName("大魔石") + "*" + Num(c.mo);
    return t;
}

// File-wide rather than captured, because the type buttons write it and the row handlers read it
// later. MakeSuit2 sets it back to 0 on each full redraw.
int32_t SuitType = 0;  // the suit picker's chosen type: 0 attack, 1 defence

std::string Caption(std::string_view path) {
    engine::Dropdown* d = DropdownAt(path);
    return d ? d->CaptionText() : std::string();
}

}  // namespace

void CaveWorkshop::Register() {
    Rebind("Other/Make/ClearGemstone/OneGem", [this] { OneGem(); });
    Rebind("Other/Event/MagicBox", [this] { MagicBox(); });
    // ClearEquipment does not save by itself, so the save is made here; ClearGems ends with its
    // own.
    Rebind("Other/Make/ClearEquipment", [this] {
        ClearEquipment(false);
        SaveLocal();
    });
    Rebind("Other/Make/ClearGemstone", [this] { ClearGems(false); });
    Rebind(kPicker + "Return", [] { Show("Other/Make/SelectEquipment", false); });
    Rebind(kPicker + "Transfer", [this] { SuitTransfer(); });
    for (const char* shop : {"Other/Event/ShopMan", "Other/Event/ShopManStone"}) {
        const std::string panel = shop;
        Rebind(panel + "/Close", [panel] { Show(panel, false); });
    }
    if (auto* d = DropdownAt("Other/Make/ClearEquipment/Dropdown")) {
        d->ClearOptions();
        std::vector<std::string> texts;
        for (int q = 1; q <= 9; ++q)
            texts.push_back(ColoredAs(std::to_string(q) + "星装备", static_cast<float>(q)));
        d->AddOptions(texts);
        // Set without notifying, and old listeners are dropped before the new one is added, so
        // running Register again neither overwrites the stored choice with 0 nor makes one
        // selection fire twice.
        d->SetValueWithoutNotify(0);
        d->onValueChanged.RemoveAllListeners();
        d->onValueChanged.AddListener([this](int v) { SetAutoClearEquipment(v); });
    }
    if (auto* d = DropdownAt("Other/Make/ClearGemstone/Dropdown")) {
        d->ClearOptions();
        std::vector<std::string> texts;
        for (int q = 1; q <= 12; ++q)
            texts.push_back(ColoredAs(kGemLevels[q - 1], static_cast<float>(q)));
        d->AddOptions(texts);
        d->SetValueWithoutNotify(0);
        d->onValueChanged.RemoveAllListeners();
        d->onValueChanged.AddListener([this](int v) { SetAutoClearGems(v); });
    }
    if (engine::Node* t =
            ScreenNode("Other/Set/Viewport/Content/ReMakeEquipment/RemakeToggle (22)")) {
        if (auto* toggle = t->GetComponent<engine::Toggle>()) {
            toggle->onValueChanged.RemoveAllListeners();
            toggle->onValueChanged.AddListener([this](bool on) { SelectAll(on); });
        }
    }
    if (engine::Node* event = ScreenNode("Other/Event")) {
        // Every Event child is switched off before Changed is called, so an offer has to be shown
        // explicitly to be seen.
        for (const auto& child : event->children()) child->SetActive(false);
    }
    Changed();
}

void CaveWorkshop::ComposeGems() {
    Rebind("Other/Make/GemCompose", [] {
        Tip("宝石合成已经取消，升级或者兑换可以把背包中的宝石<color=red>全部分解</"
            "color>，再点击<color=red>洞府》奇遇》"
            "宝石商人</color>进行操作。\n分解宝石将返还<color=red>100%积分</color>");
    });
}

void CaveWorkshop::ComposeMat() {
    Rebind("Other/Make/OtherCompose", [] { Tip("暂未开放"); });
}

void CaveWorkshop::ArtifactChange() {
    Rebind("Other/Make/ArtifactChange", [this] {
        DecomposeButton(false);
        Show("Other/Make/SelectEquipment", false);
        if (core::LiveRole::Get().level < 160) {
            Roll("制作门派神器需要160级");
            return;
        }
        Show("Other/Make/BuyGodEquipment", true);
    });
}

// --- God gear -----------------------------------------------------------------------------

void CaveWorkshop::MakeGod() {
    Rebind("Other/Make/GodEquipment", [this] {
        core::Player& p = core::LiveRole::Get();
        bool high = false;
        int32_t worn = 0;
        for (const core::Equipment& e : p.equipmentlist) {
            if (IsGodGear(e)) {
                ++worn;
                if (e.level > 120) high = true;
            }
        }
        // Once any god piece is above level 120, all eight must be god gear: seven with one at 150
        // are refused, while seven that stop at 120 pass this test.
        if (high && worn != 8) {
            Tip("需要穿戴一套神装才可以升级更高级的神装");
            return;
        }
        DecomposeButton(false);
        const items::GodTier& tier = items::GodTierFor(p.equipmentlist);
        if (p.level < 239) {
            Roll("角色239级开放兑换神装");
            return;
        }
        if (BagFull(p)) {
            Roll("背包已满，请及时清理");
            return;
        }
        for (int k = 0; k < 8; ++k) {
            engine::Node* row = Row(k);
            if (!row) continue;
            core::Equipment offer;
            CreatEquipment(offer, k, tier.generationLevel, "砚川福洲", tier.pieceLevel, true, -1,
                           -1);
            // Rows are reused between openings and shared with the suit picker, so each is enabled
            // and bound again before the test below may disable it.
            SetInteractable(row, true);
            SetText(row, "兑换" + Colored(offer));
            const int32_t factor = tier.k;
            Rebind(row, [this, k, offer, factor] { GodExchange(k, offer, factor); });
            const core::Equipment& now = p.equipmentlist[static_cast<std::size_t>(k)];
            if (IsGodGear(now) && now.level > 250) {
                SetInteractable(row, false);
                SetText(row, "可到外域继续升级此装备");
            }
            Show(row, true);
        }
        CloseSelectEquipment(true, false);
    });
}

// Three refusals come before the question: the same name on the body, the same name in the bag,
// then any bag piece sharing the name's last three characters. The stocks are looked at only after
// the player agrees, as they may change while the question is open.
void CaveWorkshop::GodExchange(int32_t slot, const core::Equipment& offer, int32_t k) {
    core::Player& p = core::LiveRole::Get();
    const core::Equipment& worn = p.equipmentlist[static_cast<std::size_t>(slot)];
    if (offer.nickName == worn.nickName) {
        Tip("不能重复兑换1\n已经有相同的装备在身上");
        return;
    }
    const std::span<core::Equipment> pieces = Pieces();
    if (std::any_of(pieces.begin(), pieces.end(),
                    [&](const core::Equipment& e) { return e.nickName == offer.nickName; })) {
        Tip("不能重复兑换2\n已经有相同的装备在背包");
        return;
    }
    // The last three characters serve as the piece's type. The search accepts them anywhere in a
    // bag piece's name, so this test is wider than the one before it.
    const std::string tail = LastChars(offer.nickName, 3);
    if (std::any_of(pieces.begin(), pieces.end(), [&](const core::Equipment& e) {
            return e.nickName.find(tail) != std::string::npos;
        })) {
        Tip("不能重复兑换3\n已经有同类型的装备在背包或者身上");
        return;
    }
    Confirm("是否要兑换" + Colored(offer) + "\n兑换之后强化、宝石、刻铭、神佑和套装会100%继承",
            [slot, offer, k] {
                core::Player& role = core::LiveRole::Get();
                // The cost grows with k: 3 asks for 300 and 60. The LL constants keep the products
                // in 64 bits.
                const int64_t stones = 100LL * k, ice = 20LL * k;
                if (Amount("玄星石") < static_cast<float>(stones) ||
                    Amount("极冰石胆") < static_cast<float>(ice)) {
                    Tip("兑换" + ColoredAs(offer.nickName, 1) + "需要\n玄星石*" + Num(stones) +
                        "\n极冰石胆*" + Num(ice));
                    SaveLocal();
                    return;
                }
                if (!Take("玄星石", stones, 153)) return;
                // If the second payment fails, the first is given back under the same number, so a
                // failed exchange does not keep half the price.
                if (!Take("极冰石胆", ice, 154)) {
                    Give("玄星石", stones, 153);
                    return;
                }
                core::Equipment piece = offer;
                piece.lockItem = true;
                core::Equipment& old = role.equipmentlist[static_cast<std::size_t>(slot)];
                // A god piece or an empty slot is replaced in place, and the new piece takes over
                // the blessing, strengthening, inscription and suit; the old piece is overwritten,
                // not returned to the bag. With ordinary gear worn, the new piece goes to the bag
                // instead and inherits nothing.
                if (IsGodGear(old) || !old.use) {
                    piece.Organ(old.Organ());
                    piece.intensifyLV = old.intensifyLV;
                    piece.inscription = old.inscription;
                    piece.suit = old.suit;
                    piece.ad = old.ad;
                    piece.use = true;
                    old = piece;
                    items::IntensifyFinish(old);
                } else if (Knapsack* bag = services::Services().Live<Knapsack>()) {
                    bag->AddEquipment(piece, true);
                }
                role.exchangeE = false;
                Roll("消耗" + ColoredName("玄星石") + "*" + Num(stones));
                Roll("消耗" + ColoredName("极冰石胆") + "*" + Num(ice));
                Roll("兑换成功");
                Roll("得到" + ColoredAs(offer.nickName, 1));
                SaveLocal();
            });
}

// --- Suits --------------------------------------------------------------------------------

void CaveWorkshop::MakeSuit() {
    Rebind("Other/Make/MakeSuit", [this] { MakeSuit2(); });
}

void CaveWorkshop::MakeSuit2() {
    core::Player& p = core::LiveRole::Get();
    if (p.level < 119) {
        Roll("119级以上可以制作套装");
        return;
    }
    // From 119 up to 1019 the player is only told that suits are automatic, so the manual picker
    // below is reached from level 1019.
    if (p.level < 1019) {
        Roll("套装已经更新为自动模式，点击装备查看");
        return;
    }
    CloseSelectEquipment(true, true);
    SuitType = 0;
    const char* const kSuitText = "3 件套属性 增加物理攻击 +16%\r\n5 件套属性 增加所有属性 +1600";
    Rebind(kPicker + "Attack", [kSuitText] {
        SuitType = 0;
        Tip(kSuitText);
    });
    Rebind(kPicker + "Defence", [kSuitText] {
        SuitType = 1;
        Tip(kSuitText);
    });
    for (int k = 0; k < 8; ++k) {
        engine::Node* row = Row(k);
        if (!row) continue;
        core::Equipment& e = p.equipmentlist[static_cast<std::size_t>(k)];
        if (!e.use) {
            Show(row, false);
            continue;
        }
        std::string label;
        // The level is rounded down to a ten, so a level 137 piece reads Lv130. label is also kept
        // for the decompose question.
        if (e.suit > 0)
            label = "[Lv" + Num(Whole(e.level / 10) * 10) + (e.ad == 1 ? "防御" : "攻击") +
                    "套装]" + Num(e.suit) + "级";
        SetInteractable(row, true);
        SetText(row, Colored(e) + label);
        Show(row, true);
        // The slot number is captured and the piece fetched at the press, so the handler works on
        // what is worn then, not on what was worn when the list was drawn.
        Rebind(row, [this, k] {
            core::Equipment& piece =
                core::LiveRole::Get().equipmentlist[static_cast<std::size_t>(k)];
            const int32_t L = static_cast<int32_t>(Whole(piece.level));
            if (L < 100) {
                Tip("100级以上的装备才可以制作");
                return;
            }
            // Attack and defence cannot be mixed on one piece. Past this test the piece either has
            // no suit or already has the chosen type, so writing ad below does not change the type
            // of an existing suit.
            if (piece.suit > 0 && piece.ad != SuitType) {
                Roll(SuitType == 1 ? "攻击套装需要先分解才可以制作防御套装"
                                   : "防御套装需要先分解才可以制作攻击套装");
                return;
            }
            piece.ad = SuitType;
            const items::SuitCost c = items::SuitStep(L, piece.suit);
            Confirm(
                "是否要制作" + Colored(piece) + "为" + (SuitType == 1 ? "防御套装" : "攻击套装") +
                    "\n需要：\n" + SuitLines(c, piece.suit > 0, piece.suit > 1),
                [this, k] {
                    NewMethod1(core::LiveRole::Get().equipmentlist[static_cast<std::size_t>(k)]);
                });
        });
        engine::Node* small = row->Find("Button");
        Show(small, e.suit > 0);
        Rebind(small,
               [this, k, label] { Confirm("是否确定分解 " + label, [this, k] { Decompose(k); }); });
    }
}

void CaveWorkshop::NewMethod1(core::Equipment& e) {
    const int32_t L = static_cast<int32_t>(Whole(e.level));
    // Tier 3 is the top. The test also keeps codes[from] below inside its three rows, since from
    // can then be at most 2.
    if (e.suit >= 3) {
        Tip("已经是顶级套装了");
        SaveLocal();
        return;
    }
    const items::SuitCost c = items::SuitStep(L, e.suit);
    // A material is required as a stack only when its cost is above zero, so a step does not ask
    // for one it does not use. The Take calls below ignore their results and depend on this check.
    const bool enough = Amount("精金石") >= static_cast<float>(c.jin) &&
                        Amount("坦桑石") >= static_cast<float>(c.tan) &&
                        Amount("大魔石") >= static_cast<float>(c.mo) &&
                        (c.jin <= 0 || Stack("精金石")) && (c.tan <= 0 || Stack("坦桑石")) &&
                        (c.mo <= 0 || Stack("大魔石"));
    if (!enough) {
        std::string lines;
        auto line = [&](const char* name, int64_t n) {
            if (n <= 0) return;
            if (!lines.empty()) lines += "\n";
            lines += ColoredName(name) + "*" + Num(n);
        };
        line("精金石", c.jin);
        line("坦桑石", c.tan);
        line("大魔石", c.mo);
        Tip("制作此套装需要\n" + lines);
        SaveLocal();
        return;
    }
    const int32_t from = e.suit;
    const int32_t codes[3][3] = {{183, 0, 0}, {184, 185, 0}, {186, 187, 188}};
    Take("精金石", c.jin, codes[from][0]);
    Take("坦桑石", c.tan, codes[from][1]);
    Take("大魔石", c.mo, codes[from][2]);
    e.suit += 1;
    MakeSuit2();
    Tip("套装制作成功");
    SaveLocal();
}

void CaveWorkshop::Decompose(int32_t slot) {
    core::Equipment& e = core::LiveRole::Get().equipmentlist[static_cast<std::size_t>(slot)];
    // A second confirmation finds suit at 0 and leaves here, so the materials are given back once.
    // The return is worked out from the tier before it is cleared.
    if (e.suit <= 0) return;
    const items::SuitCost r = items::SuitReturn(static_cast<int32_t>(Whole(e.level)), e.suit);
    Give("精金石", r.jin, 192);
    Give("坦桑石", r.tan, 193);
    Give("大魔石", r.mo, 194);
    e.suit = 0;
    if (r.jin > 0) {
        std::string lines;
        if (r.jin > 0) lines += ColoredName("精金石") + "*" + Num(r.jin) + "\n";
        if (r.tan > 0) lines += ColoredName("坦桑石") + "*" + Num(r.tan) + "\n";
        if (r.mo > 0) lines += ColoredName("大魔石") + "*" + Num(r.mo) + "\n";
        Tip("分解得到:\n" + lines);
        MakeSuit2();
    }
    // The returns are in the bag and the tier is gone: kept like the suit's making.
    SaveLocal();
}

void CaveWorkshop::SuitTransfer() {
    Confirm("是否转换套装类型，可把攻击转换为防御，防御转换为攻击", [] {
        core::Player& p = core::LiveRole::Get();
        for (int k = 0; k < 8; ++k) {
            core::Equipment& e = p.equipmentlist[static_cast<std::size_t>(k)];
            // 1 - e.ad swaps 0 and 1; other values stay. All eight slots are switched, with or
            // without a suit.
            if (e.ad == 0 || e.ad == 1) e.ad = 1 - e.ad;
        }
        Tip("转换完成，退出此界面点击角色可刷新战力");
        services::Services().saves().SaveGame(true);
    });
}

// --- Recycling ----------------------------------------------------------------------------

void CaveWorkshop::ClearEquipment(bool autoMode) {
    // In auto mode the stored option is zero-based, so 2 means clearing 1 to 3 stars. By hand the
    // limit is read from the dropdown's caption, and a caption without a known rating ends the
    // call with nothing cleared.
    core::Player& p = core::LiveRole::Get();
    int32_t N = 0;
    if (autoMode) {
        N = p.log.clearEquipment + 1;
    } else {
        const std::string caption = Caption("Other/Make/ClearEquipment/Dropdown");
        for (int s = 1; s <= 9 && N == 0; ++s) {
            if (caption.find(std::to_string(s) + "星装备") != std::string::npos) N = s;
        }
        if (N == 0) return;
    }
    for (int s = 1; s <= N; ++s) {
        const std::string target = Stars(s);
        // Ids are collected first and each piece is looked up again before it is recycled, because
        // Recovery may change the list while it is being walked.
        std::vector<std::string> ids;
        for (const core::Equipment& e : Pieces()) {
            if (!e.use && e.qualityName == target) ids.push_back(e.id);
        }
        int64_t unlocked = 0;
        double gold = 0;
        for (const std::string& id : ids) {
            const std::span<core::Equipment> list = Pieces();
            auto it = std::find_if(list.begin(), list.end(),
                                   [&](const core::Equipment& e) { return e.id == id; });
            if (it == list.end()) continue;
            if (!it->lockItem) ++unlocked;
            // Lock and prices are read before Recovery, after which the iterator may no longer
            // point at this piece. Locked pieces are passed on too but add nothing to the count or
            // the gold.
            const bool locked = it->lockItem;
            const float before = it->sellingPrice;
            // Quality 3 at level 50 gives 15000. This figure is counted when Recovery reports a
            // sale, otherwise the piece's earlier sellingPrice is.
            const float price = it->quality * it->level * 100;
            const bool sold = items::Recovery(*it, false, false);
            if (!locked) gold += sold ? price : before;
        }
        if (Hub().selllog())
            Roll("清理" + std::to_string(s) + "阶装备共" + Num(unlocked) + "件获得金币" +
                 Myriad(gold));
    }
}

void CaveWorkshop::ClearGems(bool autoMode) {
    core::Player& p = core::LiveRole::Get();
    // A caption with no known level gives -1, for which chosen accepts no gem. Auto mode adds 1 to
    // the zero-based setting.
    const int32_t N = autoMode ? p.log.clearGems + 1
                               : GetDropLV(Caption("Other/Make/ClearGemstone/Dropdown"), -1);
    // Levels 1 to 9 clear everything up to the chosen one: N 4 takes kinds 52 to 55. Levels 10 to
    // 12 take a single kind, 195 for N 10, and leave the lower gems alone.
    auto chosen = [N](const core::Item& s) {
        const int32_t kind = static_cast<int32_t>(s.madeType);
        if (N >= 1 && N <= 9) return kind >= 52 && kind <= 51 + N;
        if (N >= 10 && N <= 12) return kind == 185 + N;
        return false;
    };
    std::vector<std::string> ids;
    for (const core::Item& s : Stacks()) {
        if (s.bigtype == 3 && chosen(s) && !s.lockItem &&
            s.nickName.find("原石") == std::string::npos)
            ids.push_back(s.id);
    }
    for (const std::string& id : ids) {
        auto it = std::find_if(Stacks().begin(), Stacks().end(),
                               [&](const core::Item& s) { return s.id == id; });
        if (it == Stacks().end()) continue;
        core::Item copy = *it;
        copy.RecoveryGem();
    }
    Roll("<color=#00ff00>在洞府可以设置批量回收宝石</color>\n回收的价格是按照宝石的价值100%回收");
    SaveLocal();
}

void CaveWorkshop::SetAutoClearEquipment(int32_t state) {
    Roll("设置成功");
    Roll("背包满时将自动清理" + std::to_string(state + 1) + "星以下的装备");
    core::LiveRole::Get().log.clearEquipment = state;
}

void CaveWorkshop::SetAutoClearGems(int32_t state) {
    Roll("设置成功");
    core::LiveRole::Get().log.clearGems = state;
}

// Returns the first level whose name occurs in the caption, and c when none does. That lets
// ClearGems pass -1 to do nothing, while OneGem falls back to the stored setting.
int32_t CaveWorkshop::GetDropLV(const std::string& caption, int32_t c) {
    for (int q = 1; q <= 9; ++q) {
        if (caption.find(kGemLevels[q - 1]) != std::string::npos) return q;
    }
    if (caption.find("洪荒宝石") != std::string::npos) return 10;
    if (caption.find("混沌宝石") != std::string::npos) return 11;
    if (caption.find("鸿蒙宝石") != std::string::npos) return 12;
    return c;
}

void CaveWorkshop::OneGem() {
    core::Player& p = core::LiveRole::Get();
    const int32_t c = GetDropLV(Caption("Other/Make/ClearGemstone/Dropdown"), p.log.clearGems + 1);
    if (c > 9) {
        Tip("一键合成只能合成9级以下的宝石");
        return;
    }
    std::vector<std::string> ids;
    for (const core::Item& s : Stacks()) {
        // Five gems make one of the next level, so smaller stacks are skipped. The ids are fixed
        // here, so a stack first created by this run waits for the next one.
        if (s.bigtype == 3 && s.quality <= static_cast<float>(c) && s.count >= 5)
            ids.push_back(s.id);
    }
    if (ids.empty()) {
        Tip("没有满足条件的宝石");
        return;
    }
    for (const std::string& id : ids) {
        auto it = std::find_if(Stacks().begin(), Stacks().end(),
                               [&](const core::Item& s) { return s.id == id; });
        if (it == Stacks().end()) continue;
        const core::Item gem = *it;
        if (gem.lockItem) {
            Roll(Colored(gem) + "请解锁后再进行操作");
            continue;
        }
        // A stack of 23 gives n = 4: 20 gems and 4 charms go, 3 gems remain.
        const int64_t n = Whole(gem.count) / 5;
        // Too few charms end the whole run, not just this gem; upgrades already made stay.
        core::Item* charm = Stack("宝石合成符");
        if (!charm) {
            Roll("还需要" + Num(n) + "个 宝石合成符");
            return;
        }
        if (Whole(charm->count) < n) {
            Roll("还需要" + Num(n - Whole(charm->count)) + "个 宝石合成符");
            return;
        }
        std::string next;
        try {
            // The next level is the item whose id is one higher, so catalogue ids of neighbouring
            // levels must be consecutive. An id that is not a number, or is too large, throws and
            // skips the gem.
            next = std::to_string(std::stoll(gem.id) + 1);
        } catch (...) {
            continue;
        }
        auto result = services::Services().catalogue().GetItem(next, 1);
        if (!result) continue;
        // Charms are spent only once the catalogue has supplied the result, so a gem with no next
        // level costs nothing.
        Take("宝石合成符", n, -1);
        BagFace().AddItem(&gem, false, static_cast<int32_t>(5 * n), -1);
        BagFace().AddItem(&*result, true, static_cast<int32_t>(n), -1);
        Roll("成功将" + Num(5 * n) + "个" + Colored(gem) + "升级得到" + Num(n) + "个" +
             Colored(*result));
    }
}

}  // namespace items
