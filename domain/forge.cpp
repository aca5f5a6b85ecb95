// The forge page: its wiring, gem synthesis, the strength-gem exchange, the sand purchase
// and the god-equipment tier upgrade.
#include "domain/forge.hpp"

#include <string>
#include <vector>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "domain/conversions.hpp"
#include "domain/forge_kit.hpp"
#include "domain/forge_rules.hpp"
#include "domain/tier_rules.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "items/equipment_make.hpp"
#include "items/equipment_upgrade.hpp"
#include "items/knapsack.hpp"
#include "ui/screen_hub.hpp"

namespace domain {

using kit::S;

namespace {

// Upper bound for the slots UpEquipment wires, whatever the number of buttons or worn pieces.
constexpr std::size_t kGodSlots = 8;
// Appended to the offer, the shortage and the success texts of a tier upgrade. It promises what
// ConfirmTier copies onto the new piece, so the two have to change together.
constexpr const char* kInheritNote =
    "\n\n<color=#00ff00>装备中的宝石、强化、铭刻、神佑和套装\n全部100%继承</color>";

// Tells the engine that the page changed; without a running runtime it does nothing.
void Redraw() {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
}

engine::Button* ButtonAt(engine::Node* n) {
    return n ? n->GetComponent<engine::Button>() : nullptr;
}

void SetLabel(engine::Node* n, const std::string& text) {
    if (!n) return;
    engine::Text* t = n->GetComponent<engine::Text>();
    // A text on the node itself wins; otherwise the child named "Text" is used, as with a button
    // whose caption is a child node.
    if (!t)
        if (engine::Node* child = n->Find("Text")) t = child->GetComponent<engine::Text>();
    if (t) t->text = text;
}

// Runs `action` on the forge of the page `page`, while that page and its forge live.
std::function<void()> OnForge(engine::Node* page, std::function<void(Forge&)> action) {
    // Holds a node handle, not a Forge pointer, since a dialog's answer can come after the page is
    // gone.
    return [h = engine::NodeHandle(page), action = std::move(action)] {
        engine::Node* n = h.get();
        if (Forge* f = n ? n->GetComponent<Forge>() : nullptr) action(*f);
    };
}

std::string Int(int64_t v) { return std::to_string(v); }

// "<color=green>" when the count held is enough, "<color=red>" otherwise.
std::string Mark(bool enough) { return enough ? "<color=green>" : "<color=red>"; }

// One material line of a shortage message. Holding 3 of 5 needed gives a red "3/5", holding 5 or
// more a green one.
std::string Shortage(const std::string& a, float held, int32_t need) {
    return a + ":" + Mark(held >= static_cast<float>(need)) + kit::Count(held) + "/" +
           std::to_string(need) + "</color></color>";
}

}  // namespace

// Adds one listener to the button at `path` and skips a path the page does not have. The action is
// a plain function pointer, so the lambdas passed in cannot capture; the gem levels in Wire
// therefore go through OnForge directly.
void Forge::Button(std::string_view path, void (*action)(Forge&)) {
    engine::Button* b = ButtonAt(node()->Find(path));
    if (!b) return;
    b->onClick.AddListener(OnForge(node(), action));
}

void Forge::Wire() {
    // The flag is set only once a node exists, so a call made too early can be repeated, while a
    // later one cannot add the listeners twice.
    if (wired_ || !node()) return;
    wired_ = true;
    for (int32_t lv = kLowestForgeLevel; lv <= kHighestForgeLevel; ++lv) {
        engine::Button* b = ButtonAt(node()->Find("Gem" + std::to_string(lv)));
        if (!b) continue;
        // The level is captured by value, giving each button its own. The role is looked up at the
        // click, so the refusal judges its present state.
        b->onClick.AddListener(OnForge(node(), [lv](Forge& f) {
            const core::Player* p = core::LiveRole::Find();
            if (!p) return;
            if (std::optional<std::string> refusal = GemButtonRefusal(lv, p->ce2, p->level)) {
                S().hub().ShowTip(*refusal);
                return;
            }
            f.GemChange(lv);
        }));
    }
    Button("BuyGem13", [](Forge& f) { f.Exchange(13); });
    Button("BuyGem14", [](Forge& f) { f.Exchange(14); });
    Button("BuyGem15", [](Forge& f) { f.Exchange(15); });
    Button("BuySand", [](Forge& f) { f.BuySand(); });
    Button("BuyGemMAX", [](Forge& f) { f.StrGem(); });
    Button("Equipment", [](Forge& f) {
        // The panel is shown first and then filled from the worn equipment, so each opening has
        // current names.
        if (engine::Node* panel = f.node()->Find(kEquipmentPanel)) panel->SetActive(true);
        f.UpEquipment();
    });
    Button("Clear", [](Forge&) { Clear(); });
    Button("Clear2", [](Forge&) { Clear2(); });
    Button("Clear3", [](Forge&) { Clear3(); });
    Button("Clear4", [](Forge&) { Clear4(); });
    Button("Clear5", [](Forge&) { Clear5(); });
    // The page's own way back hides the page; the gem page and the equipment panel have
    // theirs from the hub.
    Button("Return", [](Forge& f) {
        f.node()->SetActive(false);
        Redraw();
    });
}

// --- Gems ---------------------------------------------------------------------------------

void Forge::GemChange(int32_t lv) {
    engine::Node* panel = node() ? node()->Find(kGemPanel) : nullptr;
    if (!panel) return;
    // Remembers the level the shared gem panel was last opened for.
    gemLevel_ = lv;
    const auto& children = panel->children();
    // The panel's child order decides the meaning: child i offers kGemKinds[i]. Surplus children
    // or kinds are left alone.
    for (std::size_t i = 0; i < kGemKinds.size() && i < children.size(); ++i) {
        engine::Node* child = children[i].get();
        engine::Button* b = ButtonAt(child);
        if (!b) continue;
        const int32_t kind = kGemKinds[i];
        // One set of buttons serves all the levels. Without the removal, a click after opening two
        // levels would raise an offer for both.
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(OnForge(node(), [kind, lv](Forge& f) { f.Synthesis(kind, lv); }));
        SetLabel(child, kit::Coloured(GemId(kind, lv), true));
    }
    panel->SetActive(true);
    if (auto* image = panel->GetComponent<engine::Image>()) {
        const Tint t = GemTint(lv);
        image->color = engine::Color{t.r, t.g, t.b, 1};
    }
    Redraw();
}

// Only describes the trade and asks; ConfirmSynthesis takes the materials. An unknown recipe or
// gem ends it silently.
void Forge::Synthesis(int32_t kind, int32_t lv) {
    const std::optional<domain::Synthesis> cost = SynthesisOf(kind, lv);
    const std::optional<core::Item> gem = kit::Library(GemId(kind, lv), true);
    if (!cost || !gem) return;
    const std::string g = kit::Coloured(*gem);
    const std::string intro = "\n\n<color=red>" + gem->introduce + "</color>";
    std::string offer;
    // The counts in these texts are literals, while above level 16 ConfirmSynthesis charges the
    // counts of the recipe. A changed recipe needs its text changed here too.
    if (lv <= 15) {
        offer = "消耗" + kit::Coloured(cost->first.key, true) + "*5兑换" + g + "*1" + intro;
    } else if (lv == 16) {
        offer = "<color=white>消耗\n" + kit::Coloured(cost->first.key) +
                "*1\n200亿宝石积分（背包里的也算，鸿蒙1.3亿，神级3.1亿，皇级15.9亿，帝级79.7亿，"
                "多的会当作手续费扣除）" +
                g + "*1" + intro + "</color>";
    } else if (lv == 17) {
        // Above level 16 the second material is dereferenced unchecked, so SynthesisOf has to
        // supply one for those levels.
        offer = "<color=white>消耗\n" + kit::Coloured(cost->first.key) + "*1" +
                kit::Coloured(cost->second->key, true) + "*2\n可兑换" + g + "*1" + intro +
                "</color>";
    } else {
        offer = "<color=white>消耗\n" + kit::Coloured(cost->first.key) + "*5" +
                kit::Coloured(cost->second->key, true) + "*5\n可兑换" + g + "*1" + intro +
                "</color>";
    }
    engine::Node* dialog = S().hub().ShowTip(offer);
    // Only the kind and level travel with the question; recipe and holdings are read again when
    // the answer comes.
    kit::Confirm(dialog, OnForge(node(), [kind, lv](Forge& f) { f.ConfirmSynthesis(kind, lv); }));
}

// Carries out the trade in one of three ways: five of one material up to level 15, one material
// plus gem points at 16, and two counted materials above that. The holdings are those at the time
// of the answer, not of the offer.
void Forge::ConfirmSynthesis(int32_t kind, int32_t lv) {
    core::Player* p = core::LiveRole::Find();
    const std::optional<domain::Synthesis> cost = SynthesisOf(kind, lv);
    const std::string gemId = GemId(kind, lv);
    if (!p || !cost) return;
    const std::string g = kit::Coloured(gemId, true);
    const Material& first = cost->first;
    const std::string a = kit::Coloured(first.key, first.byId);
    const float heldA = kit::Held(first.key, first.byId);

    if (lv <= 15) {
        if (heldA >= 5) {
            // Room for the gem is tested before anything is taken, so a full bag costs the role
            // nothing. If the removal fails, no gem is given.
            if (!kit::Room({{gemId, true}}) || !kit::Move(first.key, true, -5)) return;
            kit::Move(gemId, true, 1);
            S().hub().ShowTipALL("消耗" + a + "*5\n得到" + g + "*1");
        } else {
            S().hub().ShowTipALL("需要" + a + "*5才能兑换");
        }
        return;
    }

    if (lv == 16) {
        // Kept in a list of its own because the gather result refers to stacks by their index in
        // it.
        std::vector<const core::Item*> gems;
        auto* bag = S().Live<items::Knapsack>();
        if (bag)
            for (core::Item* stack : bag->FindGemPrice()) gems.push_back(stack);
        // Counts the role's own points together with the gems in the bag towards the price;
        // `reached` is the sum compared below and `taken` lists what has to be given up.
        const GemGather gather = NewMethod1(p->log.gemstoneScore, cost->points, gems);
        // Both the material and the points must suffice before any stack is touched.
        if (heldA >= 1 && gather.reached >= cost->points) {
            if (!kit::Room({{gemId, true}})) return;
            // Copies first: taking a whole stack removes it from the bag's list.
            struct Take {
                core::Item stack;
                int32_t count;
            };
            std::vector<Take> takes;
            for (const GemTake& t : gather.taken) takes.push_back({*gems[t.stack], t.count});
            std::string lines;
            for (const Take& t : takes) {
                // With false as its second argument AddItem takes the stack's count out of the
                // bag. A refusal ends the exchange before the material or the points are charged.
                if (!S().bag().AddItem(&t.stack, false, t.count, 1)) return;
                lines += t.stack.nickName + "*" + std::to_string(t.count) + "\n";
            }
            kit::Move(first.key, false, -1);
            kit::Move(gemId, true, 1);
            // Settled last, from the score as it was before the exchange, once the gem has been
            // handed over.
            p->log.gemstoneScore = PointsAfterLevel16(p->log.gemstoneScore);
            S().hub().ShowTipALL("消耗" + kit::Myriad(cost->points) + "宝石积分\n消耗" + a +
                                 "*1\n" + lines + "得到" + g + "*1");
        } else {
            // Shows how many points were within reach, bag gems included, so the role sees how
            // much is missing.
            S().hub().ShowTip("<color=white>背包中材料不足，无法兑换\n" + a + ":" +
                              Mark(heldA > 0) + kit::Count(heldA) + "/1</color></color>\n" +
                              kit::Myriad(gather.reached) + "宝石积分/" +
                              kit::Myriad(cost->points) + "宝石积分");
        }
        return;
    }

    const Material& second = *cost->second;
    const std::string b = kit::Coloured(second.key, second.byId);
    const float heldB = kit::Held(second.key, second.byId);
    if (heldA >= static_cast<float>(first.count) && heldB >= static_cast<float>(second.count)) {
        if (!kit::Room({{gemId, true}}) || !kit::Move(first.key, first.byId, -first.count)) return;
        // If the second material cannot be taken, the first goes back in the same count, so a
        // failed trade leaves both as they were.
        if (!kit::Move(second.key, second.byId, -second.count)) {
            kit::Move(first.key, first.byId, first.count);
            return;
        }
        kit::Move(gemId, true, 1);
        S().hub().ShowTipALL("消耗" + a + "*" + Int(first.count) + "\n消耗" + b + "*" +
                             Int(second.count) + "\n得到" + g + "*1");
    } else {
        S().hub().ShowTip("<color=white>背包中材料不足，无法兑换\n" +
                          Shortage(a, heldA, first.count) + "\n" +
                          Shortage(b, heldB, second.count));
    }
}

// Offers one strength gem for a counted material. A state without a recipe has an empty gem name
// and raises no dialog.
void Forge::Exchange(int32_t state) {
    const StrengthExchange x = NewMethod(state);
    if (x.gem.empty()) return;
    engine::Node* dialog = S().hub().ShowTipALL("是否消耗" + kit::Coloured(x.material) + "*" +
                                                Int(x.count) + "兑换\n\n" + kit::Coloured(x.gem));
    // Captures the state alone and looks the recipe up again. No member of the forge is used, so
    // the answer works even if the page has gone.
    kit::Confirm(dialog, [state] {
        const StrengthExchange again = NewMethod(state);
        const std::string m = kit::Coloured(again.material);
        if (kit::Held(again.material) < static_cast<float>(again.count)) {
            S().hub().ShowTip("材料不足\n需要消耗" + m + "*" + Int(again.count));
            return;
        }
        // Room first, then payment, then the gem: a step that fails stops the ones after it.
        if (!kit::Room({{again.gem, false}}) || !kit::Move(again.material, false, -again.count))
            return;
        kit::Move(again.gem, false, 1);
        S().saves().SaveGame(false);
        S().hub().ShowTipALL("消耗" + m + "*" + Int(again.count) + "\n\n兑换成功，获得1颗" +
                             kit::Coloured(again.gem));
    });
}

void Forge::BuySand() {
    const std::string sand = kit::Coloured("星河紫砂");
    engine::Node* dialog = S().hub().ShowTipALL("是否消耗1亿宝石积分兑换12颗" + sand);
    // The role is looked up again at the answer, since the points may have been spent while the
    // dialog was open.
    kit::Confirm(dialog, [sand] {
        core::Player* p = core::LiveRole::Find();
        // With 1e8 points or fewer nothing happens and nothing is said.
        if (!p || !CanBuySand(p->log.gemstoneScore)) return;
        // The sand is handed over before the points are deducted, so a bag that refuses it costs
        // nothing.
        if (!kit::Room({{"星河紫砂", false}}) || !kit::Move("星河紫砂", false, kSandCount)) return;
        p->log.gemstoneScore -= kSandPrice;
        S().saves().SaveGame(false);
        S().hub().ShowTipALL("兑换成功，获得12颗" + sand);
    });
}

// --- God-equipment tiers ------------------------------------------------------------------

void Forge::UpEquipment() {
    engine::Node* panel = node() ? node()->Find(kEquipmentPanel) : nullptr;
    const core::Player* p = core::LiveRole::Find();
    if (!panel || !p) return;
    const auto& children = panel->children();
    // Stops at the smallest of the three sizes, so a panel with fewer buttons or a role with fewer
    // pieces stays within bounds.
    for (std::size_t i = 0; i < kGodSlots && i < children.size() && i < p->equipmentlist.size();
         ++i) {
        engine::Node* child = children[i].get();
        engine::Button* b = ButtonAt(child);
        if (!b) continue;
        SetLabel(child, ui::ScreenHub::GetQualityColor(p->equipmentlist[i]));
        // ConfirmTier calls this again after an upgrade; without the removal one click would then
        // open the offer twice.
        b->onClick.RemoveAllListeners();
        const auto slot = static_cast<int32_t>(i);
        b->onClick.AddListener(OnForge(node(), [slot](Forge& f) { f.TierOffer(slot); }));
    }
    Redraw();
}

namespace {

// Shared by the offer and the result texts, so the cost shown before and after is worded alike.
std::string CostText(const TierCost& c) {
    return "消耗" + kit::Coloured(kStarStone) + "*" + Int(c.starStones) + "+" +
           kit::Coloured(kIceGallstone) + "*" + Int(c.iceGallstones) + "+" +
           kit::Coloured(kBlackGold) + "*" + Int(c.blackGold);
}

}  // namespace

void Forge::TierOffer(int32_t slot) {
    const core::Player* p = core::LiveRole::Find();
    // Checked at the click because the equipment list may have changed since the buttons were
    // wired.
    if (!p || slot < 0 || static_cast<std::size_t>(slot) >= p->equipmentlist.size()) return;
    const core::Equipment& piece = p->equipmentlist[static_cast<std::size_t>(slot)];
    const std::string o = ui::ScreenHub::GetQualityColor(piece);
    // The step is found through the piece's coloured name, not through a level field, so a change
    // to names or their colouring affects which pieces can be upgraded.
    const TierStep* step = FindTierStep(o);
    if (!step) {
        S().hub().ShowTip("该装备无法升级");
        return;
    }
    // The lows of the whole worn set, as they stand now.
    if (std::optional<std::string> refusal = TierRefusal(*step, LowsOf(p->equipmentlist))) {
        S().hub().ShowTip(*refusal);
        return;
    }
    const std::string text =
        CostText(CostOf(*step)) + "\n将" + o + "升级为" + UpgradedName(o, *step) + kInheritNote;
    engine::Node* dialog = S().hub().ShowTip(text);
    // `piece` is a reference, but capturing it by value copies the equipment. ConfirmTier compares
    // that copy with what the slot holds at the time of the answer.
    kit::Confirm(dialog, OnForge(node(), [slot, piece](Forge& f) { f.ConfirmTier(slot, piece); }));
}

void Forge::ConfirmTier(int32_t slot, core::Equipment piece) {
    core::Player* p = core::LiveRole::Find();
    // A negative slot turns into a huge size_t here and is refused by the same comparison.
    if (!p || static_cast<std::size_t>(slot) >= p->equipmentlist.size()) return;
    core::Equipment& worn = p->equipmentlist[static_cast<std::size_t>(slot)];
    // The offer was for that very piece; a slot changed meanwhile is not upgraded.
    if (worn.id != piece.id || worn.nickName != piece.nickName) return;
    // The old name is taken before `worn` is overwritten, as the success text still needs it.
    const std::string o = ui::ScreenHub::GetQualityColor(worn);
    const TierStep* step = FindTierStep(o);
    if (!step) return;
    const TierCost cost = CostOf(*step);
    const std::string k = CostText(cost);
    const std::string n = UpgradedName(o, *step);
    // All three holdings are compared before the first removal, so an ordinary shortage gets a
    // message and needs no refund.
    if (kit::Held(kStarStone) < static_cast<float>(cost.starStones) ||
        kit::Held(kIceGallstone) < static_cast<float>(cost.iceGallstones) ||
        kit::Held(kBlackGold) < static_cast<float>(cost.blackGold)) {
        S().hub().ShowTip(k + "\n才能兑换" + kInheritNote);
        return;
    }
    // All or nothing: a cost the bag refuses gives back what was already taken.
    if (!kit::Move(kStarStone, false, -cost.starStones)) return;
    // From here on a refusal has to return what went before: the star stones alone here, the star
    // stones and the gallstones after the next step.
    if (!kit::Move(kIceGallstone, false, -cost.iceGallstones)) {
        kit::Move(kStarStone, false, cost.starStones);
        return;
    }
    if (!kit::Move(kBlackGold, false, -cost.blackGold)) {
        kit::Move(kStarStone, false, cost.starStones);
        kit::Move(kIceGallstone, false, cost.iceGallstones);
        return;
    }
    core::Equipment made;
    // The new piece is built apart from the worn one with the step's stats level and new level, so
    // the old piece is still there to copy from.
    items::CreatEquipment(made, slot, step->statsLevel, kForgeMark, step->newLevel, true, -1, -1);
    // What the role has put into the old piece is carried over field by field. A further inherited
    // property needs a line here, or the upgrade would lose it.
    made.Organ(worn.Organ());
    made.intensifyLV = worn.intensifyLV;
    made.inscription = worn.inscription;
    made.suit = worn.suit;
    made.ad = worn.ad;
    made.use = true;
    // `worn` refers into the role's equipment list, so this assignment replaces the piece in its
    // slot.
    worn = made;
    // Runs after the strengthening level has been copied and the piece is in place, and before the
    // save, which should hold the finished piece.
    items::IntensifyFinish(worn);
    S().saves().SaveGame(false);
    // Named from the piece as it now stands, while `n` in the next tip was derived from the old
    // name and the step.
    const std::string gained = "升级成功，得到" + ui::ScreenHub::GetQualityColor(worn);
    S().hub().ShowRollTip(k + "\n成功将" + o + "升级为" + n + kInheritNote);
    S().hub().ShowTipALL(gained);
    // Refreshes the labels, so the slot shows its new name and a further click starts from the new
    // tier.
    UpEquipment();
}

}  // namespace domain
