/*
 * Fills the three upgrade sub-panels under a detail view's root and wires their buttons to the
 * upgrade rules. Each opener first asks whether the piece may be worked on and returns without
 * touching the panel if not; otherwise it writes the labels and rebinds the buttons. The handlers
 * hold the root node and the piece as raw pointers, so both must outlive the bindings. After an
 * action that changes something, the handler redraws from the piece and the live role. Nodes are
 * looked up by path at the moment of use, and a missing one is skipped silently.
 */
#include "items/upgrade_panels.hpp"

#include <memory>
#include <string>

#include "core/records/level_up.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "items/equipment_upgrade.hpp"
#include "items/knapsack.hpp"

namespace items {

namespace {

services::Hub& Hub() { return services::Services().hub(); }

// The text goes to a label on the node itself or, failing that, to its child called "Text". A path
// can therefore name a plain label or a button that carries its caption in a child.
void SetText(engine::Node& tran, const std::string& path, const std::string& text) {
    engine::Node* node = tran.Find(path);
    if (!node) return;
    if (auto* t = node->GetComponent<engine::Text>()) {
        t->text = text;
        return;
    }
    if (engine::Node* label = node->Find("Text")) {
        if (auto* t = label->GetComponent<engine::Text>()) t->text = text;
    }
}

void Show(engine::Node& tran, const std::string& path, bool active) {
    if (engine::Node* node = tran.Find(path)) node->SetActive(active);
}

// Earlier listeners are removed first, so opening a panel again replaces the handler. Without
// that, one press would also run the handlers bound for pieces shown before.
void Bind(engine::Node& tran, const std::string& path, std::function<void()> action) {
    engine::Node* node = tran.Find(path);
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener(std::move(action));
}

std::string Myriad(double v) { return services::Services().screen().ConvertNum2(v); }

// The cast drops the fraction, so a count of 12.9 is written as "12".
std::string Whole(float v) { return std::to_string(static_cast<int64_t>(v)); }

// GetQualityColor is given an item, so the two fields set here are carried over into a temporary
// one.
std::string PieceName(const core::Equipment& e) {
    core::Item shown;
    shown.nickName = e.nickName;
    shown.quality = e.quality;
    return Hub().GetQualityColor(shown);
}

const std::string kIntensify = "ShowObject/IntensifyEquipment/";
const std::string kInlay = "ShowObject/InlayEquipment/";
const std::string kInscription = "ShowObject/InscriptionEquipment/";

// Redraws the whole enhancement page from the piece's present level. It runs at the opening and
// again after each attempt, with speNick naming the chosen aid or "无" for none. When there is no
// row for the level, the rate and the cost are both shown as 0.
void UpdateIntensifySituation(engine::Node& tran, core::Equipment& e, const std::string& speNick) {
    const core::LevelUp* lu = IntensifyRow(e.intensifyLV);
    // The live knapsack may be absent; the material line then turns red, just as if the stone were
    // missing.
    Knapsack* bag = services::Services().Live<Knapsack>();
    const bool haveprop = bag && bag->FindItem("强化石");
    const float gold = lu ? lu->intensifyGold : 0;
    Show(tran, "ShowObject/IntensifyEquipment", true);
    SetText(tran, kIntensify + "Name", "<color=yellow>需要强化的装备:</color>" + e.nickName);
    SetText(tran, kIntensify + "Rate",
            "<color=yellow>强化成功率:</color>" + Whole(lu ? lu->intensifyRate : 0) + "%");
    SetText(tran, kIntensify + "SpecialProp", "<color=yellow>辅助道具:</color>" + speNick);
    SetText(tran, kIntensify + "Level",
            "<color=yellow>装备目前强化等级:</color>" + Whole(e.intensifyLV));
    SetText(tran, kIntensify + "Material",
            haveprop ? "<color=yellow>强化该装备需要:</color>强化石"
                     : "<color=red>强化该装备需要:强化石</color>");
    SetText(tran, kIntensify + "CostGold", "<color=yellow>需要金币:</color>" + Myriad(gold));
    const float mine = core::LiveRole::Get().Gold();
    SetText(tran, kIntensify + "MyGold",
            (mine > gold ? "<color=yellow>拥有金币:</color>" : "<color=red>拥有金币</color>") +
                Myriad(mine));
    // The warning appears from level 10 on. Below that an empty text is written, which clears a
    // warning left by a piece shown earlier.
    SetText(tran, kIntensify + "FaildTip",
            e.intensifyLV > 9 ? "<color=red>强化失败有机率会使装备消失</color>" : "");
}

// Draws the four holes that the live role keeps under the piece's madeType; the piece itself holds
// none of this. Hole k sits at index k - 1, and a missing or short list reads as empty holes. A
// hole's own button is shown while the hole is filled, so an empty one offers nothing to take out.
void UpdateHole(engine::Node& tran, const core::Equipment& e, bool calculation) {
    std::vector<core::Item>* holes =
        core::LiveRole::Get().holelist(static_cast<int32_t>(e.madeType));
    for (int k = 1; k <= 4; ++k) {
        const core::Item* h = holes && static_cast<int>(holes->size()) >= k
                                  ? &(*holes)[static_cast<std::size_t>(k - 1)]
                                  : nullptr;
        const bool filled = h && h->use;
        SetText(tran, kInlay + "Hole" + std::to_string(k),
                "孔" + std::to_string(k) + ":" +
                    (filled ? Hub().GetQualityColor(*h) : std::string("空")));
        Show(tran, kInlay + "Hole" + std::to_string(k) + "/Button", filled);
    }
    if (calculation) services::Services().screen().UpdateTopUI(true, true);
}

// Shows one page of twelve gems, with pages counted from 0. For 25 gems (25 + 11) / 12 gives 3
// pages, and page 2 starts at index 24, so its first entry is filled and the other eleven are
// hidden. The list is shared with the arrow handlers, which keeps it alive while the player turns
// pages.
void GemPage(engine::Node& tran, core::Equipment& e, std::shared_ptr<std::vector<core::Item>> show,
             int page) {
    const int total = static_cast<int>(show->size());
    const int pages = (total + 11) / 12;
    for (int i = 0; i < 12; ++i) {
        const std::string entry = kInlay + "SelectGem/GemItem (" + std::to_string(i) + ")";
        const int index = page * 12 + i;
        if (index >= total) {
            Show(tran, entry, false);
            continue;
        }
        // The gem is copied because its handler does not hold the list and may run long after this
        // call.
        const core::Item gem = (*show)[static_cast<std::size_t>(index)];
        Show(tran, entry, true);
        SetText(tran, entry, Hub().GetQualityColor(gem) + "*" + Whole(gem.count));
        engine::Node* root = &tran;
        core::Equipment* piece = &e;
        Bind(tran, entry, [root, piece, gem] {
            // This is the rule that sets a gem into a piece, not the panel opener of the same
            // name. If it refuses, the picker stays open for another choice.
            if (items::Inlay(*piece, gem)) {
                Show(*root, kInlay + "SelectGem", false);
                UpdateHole(*root, *piece, false);
            }
        });
    }
    // Hiding the arrows at both ends is what keeps the page in range: the handlers below add or
    // subtract 1 without checking.
    Show(tran, kInlay + "SelectGem/Down", page < pages - 1);
    Show(tran, kInlay + "SelectGem/Up", page > 0);
    engine::Node* root = &tran;
    core::Equipment* piece = &e;
    Bind(tran, kInlay + "SelectGem/Down",
         [root, piece, show, page] { GemPage(*root, *piece, show, page + 1); });
    Bind(tran, kInlay + "SelectGem/Up",
         [root, piece, show, page] { GemPage(*root, *piece, show, page - 1); });
}

}  // namespace

// The two handlers share one session, which keeps the chosen aid between presses and lives until
// the buttons are bound again. Each opening makes a new session, which is why the page starts with
// the aid shown as "无".
void Intensify(engine::Node& tran, core::Equipment& piece) {
    auto session = std::make_shared<IntensifySession>(piece);
    if (!session->Open()) return;
    UpdateIntensifySituation(tran, piece, "无");
    engine::Node* root = &tran;
    core::Equipment* e = &piece;
    Bind(tran, kIntensify + "AddSpecial", [root, session] {
        Show(*root, kIntensify + "AddPanel", true);
        // The candidates are fetched at each press, so the panel reflects what is available now.
        // With none, the panel just shown is hidden again and a tip explains why.
        std::vector<core::Item*> aids = IntensifySession::AidCandidates();
        if (aids.empty()) {
            Hub().ShowRollTip("没有可用的辅助道具");
            Show(*root, kIntensify + "AddPanel", false);
            return;
        }
        for (int i = 0; i < 8; ++i) {
            const std::string entry =
                kIntensify + "AddPanel/UsePropItem (" + std::to_string(i) + ")";
            if (i >= static_cast<int>(aids.size())) {
                Show(*root, entry, false);
                continue;
            }
            // The handler keeps the name and not the pointer, so it does not depend on the item
            // still being in place when the entry is pressed.
            const std::string name = aids[static_cast<std::size_t>(i)]->nickName;
            Show(*root, entry, true);
            SetText(*root, entry, name + " * " + Whole(aids[static_cast<std::size_t>(i)]->count));
            Bind(*root, entry, [root, session, name] {
                session->ChooseAid(name);
                Show(*root, kIntensify + "AddPanel", false);
                SetText(*root, kIntensify + "SpecialProp",
                        "<color=yellow>辅助道具:</color>" + name);
            });
        }
    });
    Bind(tran, kIntensify + "Sure", [root, e, session] {
        session->Attempt();
        // The session is asked for its aid after the attempt, so the page shows what is chosen now
        // and not what was chosen before.
        UpdateIntensifySituation(*root, *e, session->Aid().empty() ? "无" : session->Aid());
    });
}

void Inlay(engine::Node& tran, core::Equipment& piece) {
    if (!InlayOpen(piece)) return;
    Show(tran, "ShowObject/InlayEquipment", true);
    SetText(tran, kInlay + "Introduce",
            "攻击性的装备可以镶嵌攻击性的宝石，防御性的装备可以镶嵌防御性的宝石,"
            "特殊装备可以镶嵌任何类型的宝石" +
                piece.nickName);
    SetText(tran, kInlay + "Name", "目标装备:" + PieceName(piece));
    UpdateHole(tran, piece, false);
    engine::Node* root = &tran;
    core::Equipment* e = &piece;
    // The holes are counted at the press, not at the opening, because gems may have been set or
    // removed since. Four filled holes refuse; three still let the picker open.
    Bind(tran, kInlay + "Sure", [root, e] {
        std::vector<core::Item>* holes =
            core::LiveRole::Get().holelist(static_cast<int32_t>(e->madeType));
        int filled = 0;
        if (holes) {
            for (const core::Item& h : *holes) filled += h.use ? 1 : 0;
        }
        if (filled > 3) {
            Hub().ShowRollTip("宝石已经放不下了");
            return;
        }
        // The picker pages through this snapshot and not the live bag, so the entries cannot shift
        // between page turns. The next press takes a fresh one.
        auto show = std::make_shared<std::vector<core::Item>>(GemCandidates());
        if (show->empty()) {
            Hub().ShowRollTip("没有符合的宝石类型");
            return;
        }
        Show(*root, kInlay + "SelectGem", true);
        GemPage(*root, *e, show, 0);
    });
    Bind(tran, kInlay + "Remove", [root, e] {
        TakeOutAll(*e);
        UpdateHole(*root, *e, false);
    });
    // Each button captures its own k by value, and TakeOut receives that number counted from 1.
    // The holes are redrawn if it reports success.
    for (int k = 1; k <= 4; ++k) {
        Bind(tran, kInlay + "Hole" + std::to_string(k) + "/Button", [root, e, k] {
            if (TakeOut(*e, k)) UpdateHole(*root, *e, false);
        });
    }
}

// The cost is worked out once and captured, so the attempt is made with the amount on display. A
// successful attempt calls this function again, which reads the raised inscription, writes the new
// cost and binds the button to it.
void Inscription(engine::Node& tran, core::Equipment& piece) {
    if (!InscriptionOpen(piece)) return;
    const float cost = InscriptionCost(piece);
    Show(tran, "ShowObject/InscriptionEquipment", true);
    SetText(tran, kInscription + "Equipment", "需要刻铭的装备:" + piece.nickName);
    // The number of charms grows with the inscription: a piece at 2 asks for 3.
    SetText(tran, kInscription + "Prop", "强化该装备需要:刻铭符*" + Whole(piece.inscription + 1));
    SetText(tran, kInscription + "Cose", "需要花费:" + Myriad(cost));
    SetText(tran, kInscription + "HaveGold", "拥有金币:" + Myriad(core::LiveRole::Get().Gold()));
    engine::Node* root = &tran;
    core::Equipment* e = &piece;
    Bind(tran, kInscription + "Sure", [root, e, cost] {
        if (InscriptionAttempt(*e, cost)) Inscription(*root, *e);
    });
}

void HideSubPanels(engine::Node& tran) {
    Show(tran, "ShowObject/IntensifyEquipment", false);
    Show(tran, "ShowObject/InlayEquipment", false);
    Show(tran, "ShowObject/InscriptionEquipment", false);
}

// These handlers capture neither the root nor a piece, so the bindings hold for whichever piece is
// shown later.
void BindQuestionTips(engine::Node& tran) {
    Bind(tran, kIntensify + "QuestionIcon", [] {
        Hub().ShowTip(
            "强化最高为15级，增加装备的基础属性，每次需要消耗一个强化石，11-"
            "15时有小概率会使装备直接消失，可以配合相关道具");
    });
    Bind(tran, kInlay + "QuestionIcon", [] {
        Hub().ShowTip("当前版本，宝石在中后期的作用不大，前期也一般，所以不要刻意追求宝石的等级");
    });
    Bind(tran, kInscription + "QuestionIcon", [] {
        Hub().ShowTip("刻铭可以增加基础属性的10%，包括强化增加的值，但不包括附加属性中的值");
    });
}

}  // namespace items
