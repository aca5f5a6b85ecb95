/*
 * Runs the upgrade pages of the city panel, where the role trades materials or 灵石 for permanent
 * flags and levels. AddUpgradePanels puts a component on each page; its Start binds the buttons, a
 * press opens an offer dialog, and the dialog's confirmation calls Purchase or Attempt. Since time
 * passes between offer and confirmation, those two look up the role and check the conditions
 * afresh. The panels keep no copy of the progress: it lives in the role's `xo`, is saved after a
 * change and is then shown again.
 */
#include "modes/upgrade_panels.hpp"

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "modes/realm_kit.hpp"

namespace modes {

using kit::S;

namespace {

constexpr const char* kNoMaterial = "材料不足，可在仙界副本或者仙界商店获取";

std::string SlotPath(int32_t k) { return "Scroll View/Viewport/Content/Item" + std::to_string(k); }

std::string InfusionPath(int32_t k) {
    return "Scroll View/Viewport/Content/Item0 (" + std::to_string(k) + ")";
}

// Calls `action` on the component of type T on the node of `self`, if it is still there.
template <class T>
std::function<void()> On(engine::Node* self, std::function<void(T&)> action) {
    // The action may run long after binding, so it carries a handle and looks the component up at
    // that moment; a raw pointer could outlive its node.
    engine::NodeHandle handle(self);
    return [handle, action] {
        engine::Node* n = handle.get();
        if (T* c = n ? n->GetComponent<T>() : nullptr) action(*c);
    };
}

// The page's way back closes the city panel it lies on.
void BindReturn(engine::Node* page) {
    engine::NodeHandle handle(page);
    kit::Rebind(page->Find("Return"), [handle] {
        engine::Node* n = handle.get();
        if (!n) return;
        // Both are hidden, since hiding the page alone would leave the city panel open behind it.
        n->SetActive(false);
        if (engine::Node* city = n->parent()) city->SetActive(false);
        kit::Redraw();
    });
}

}  // namespace

// --- Slot panels ---------------------------------------------------------------------------

std::vector<int32_t>* SlotPanel::SlotsOf(core::Player& role, const SlotKind& kind) {
    // Kinds are told apart by address, not by content. A copy of a SlotKind would match nothing
    // and give null, which is why the panel holds its kind by reference.
    if (&kind == &kFireInfinite) return &role.xo.fireInfinite;
    if (&kind == &kHolyAttire) return &role.xo.holyatt2;
    if (&kind == &kSacraments) return &role.xo.sacraments2;
    return nullptr;
}

// The war souls have no level, so they get null and NewMethod refuses them.
int32_t* SlotPanel::LevelOf(core::Player& role, const SlotKind& kind) {
    if (&kind == &kHolyAttire) return &role.xo.szqh;
    if (&kind == &kSacraments) return &role.xo.sqqh;
    return nullptr;
}

float SlotPanel::BonusPercent() const {
    // The getters give a multiplier: 1.25 is shown as 25 percent. An unmatched kind keeps 1 and
    // shows 0.
    float factor = 1;
    if (&kind_ == &kFireInfinite) factor = S().screen().GetFireInfinite();
    if (&kind_ == &kHolyAttire) factor = S().screen().GetHolyAtt();
    if (&kind_ == &kSacraments) factor = S().screen().GetSacraments();
    return factor * 100 - 100;
}

void SlotPanel::RefreshBonus() {
    kit::SetText(node()->Find("Text"), BonusText(kind_, BonusPercent()));
    kit::Redraw();
}

void SlotPanel::OnCreated() {
    // `bonusOnShow` splits the kinds between this hook and OnEnabled, so that the bonus is filled
    // in by one of the two, not both.
    if (!kind_.bonusOnShow) RefreshBonus();
}

void SlotPanel::OnEnabled() {
    if (kind_.bonusOnShow) RefreshBonus();
}

void SlotPanel::ShowSlot(int32_t k, bool owned) {
    engine::Node* button = node()->Find(SlotPath(k));
    if (!button) return;
    const auto& children = button->children();
    // The picture is the button's second child; a button with fewer children keeps its look but is
    // still enabled or disabled below.
    if (children.size() > 1)
        if (auto* image = children[1]->GetComponent<engine::Image>())
            image->color = owned ? engine::Color::White() : engine::Color{0, 0, 0, 1};
    kit::SetInteractable(button, !owned);
}

void SlotPanel::Start() {
    core::Player* p = core::LiveRole::Find();
    std::vector<int32_t>* slots = p ? SlotsOf(*p, kind_) : nullptr;
    for (int32_t k = 0; k < kind_.slots; ++k) {
        kit::Rebind(node()->Find(SlotPath(k)),
                    On<SlotPanel>(node(), [k](SlotPanel& panel) { panel.OpenSlot(k); }));
        // Without a role, or with an array shorter than the panel, the slot counts as not owned.
        // Its button stays enabled, and OpenSlot ignores the press.
        const bool owned = slots && static_cast<std::size_t>(k) < slots->size() && (*slots)[k] != 0;
        ShowSlot(k, owned);
    }
    BindReturn(node());
    if (kind_.enhancement)
        kit::Rebind(node()->Find("Strong"),
                    On<SlotPanel>(node(), [](SlotPanel& panel) { panel.OneKeyStrong(); }));
    kit::Redraw();
}

void SlotPanel::OpenSlot(int32_t k) {
    core::Player* p = core::LiveRole::Find();
    std::vector<int32_t>* slots = p ? SlotsOf(*p, kind_) : nullptr;
    if (!slots || k < 0 || static_cast<std::size_t>(k) >= slots->size()) return;
    // An owned slot's button is disabled; should a press reach here anyway, nothing is
    // offered, so nothing can be bought twice.
    if ((*slots)[k] != 0) return;
    engine::Node* dialog = S().hub().ShowTipALL(OfferText(kind_, k));
    // The slot number is captured by value, so the confirmation buys the slot that was offered.
    kit::Confirm(dialog, On<SlotPanel>(node(), [k](SlotPanel& panel) { panel.Purchase(k); }));
}

void SlotPanel::Purchase(int32_t k) {
    core::Player* p = core::LiveRole::Find();
    std::vector<int32_t>* slots = p ? SlotsOf(*p, kind_) : nullptr;
    // Checked again because the slot may have been bought since the offer; a second confirmation
    // then ends here without spending anything.
    if (!slots || k < 0 || static_cast<std::size_t>(k) >= slots->size() || (*slots)[k] != 0) return;
    const int32_t cost = SlotPrice(kind_, k);
    core::Item* stack = S().bag().GetBagItem(kind_.material);
    if (!stack || !CanBuySlot(stack->count, cost)) {
        S().hub().ShowTipALL(kNoMaterial);
        return;
    }
    // The bag is handed a copy, so the request does not point at the stack it is about to change.
    core::Item copy = *stack;
    if (!S().bag().AddItem(&copy, false, cost, 1000)) {
        S().hub().ShowTipALL(kNoMaterial);
        return;
    }
    (*slots)[k] = 2;
    // Reached only when the bag has accepted the payment. Payment and owned flag go into the same
    // save; saving between them could keep one without the other. The flag written is 2, while the
    // checks here ask for anything but 0.
    S().saves().SaveGame(true);
    ShowSlot(k, true);
    S().hub().ShowTipALL(SuccessText(kind_, k));
    RefreshBonus();
}

// Neither saves nor refreshes the bonus; OneKeyStrong does both once for a whole run of levels.
bool SlotPanel::NewMethod() {
    core::Player* p = core::LiveRole::Find();
    int32_t* level = p ? LevelOf(*p, kind_) : nullptr;
    if (!level) return false;
    // The price depends on the current level, so it is worked out anew for each level bought.
    const int32_t cost = EnhanceCost(*level);
    core::Item* stack = S().bag().GetBagItem(kind_.material);
    const std::string need = "需要" + std::to_string(cost) + "个" + kind_.material;
    // Holding exactly the cost is enough here: at a cost of 10, a stack of 10 passes. Purchase
    // asks for more than the price.
    if (!stack || !(stack->count >= static_cast<float>(cost))) {
        S().hub().ShowTip(need);
        return false;
    }
    core::Item copy = *stack;
    // The level is raised only once the material has left the bag.
    if (!S().bag().AddItem(&copy, false, cost, 1)) {
        S().hub().ShowTip(need);
        return false;
    }
    *level += 1;
    S().hub().ShowRollTip("消耗" + std::to_string(cost) + "个" + kind_.material + "成功将" +
                          kind_.pieceName + "强化到了 " + std::to_string(*level) + " 级");
    return true;
}

void SlotPanel::OneKeyStrong() {
    engine::Node* strong = node()->Find("Strong");
    kit::SetInteractable(strong, false);
    // NewMethod does the work in the loop condition. The first level that can't be paid ends the
    // run, and its tip tells how much material the next one needs.
    for (int i = 0; i < kOneKeyLevels && NewMethod(); ++i) {
    }
    // One save covers the whole run instead of up to kOneKeyLevels of them.
    S().saves().SaveGame(false);
    kit::SetInteractable(strong, true);
    S().hub().ShowRollTip("一键升级完毕");
    // The bonus counts the levels too, so it is shown as they now stand.
    RefreshBonus();
}

// --- Spirit infusion -------------------------------------------------------------------------

void SpiritInfusion::RefreshLabels() {
    core::Player* p = core::LiveRole::Find();
    for (int32_t k = 0; k < kInfusions; ++k) {
        engine::Node* button = node()->Find(InfusionPath(k) + "/Button");
        // The role's list may be shorter than kInfusions, as Attempt grows it on demand; a missing
        // entry counts as not infused.
        const bool done = p && static_cast<std::size_t>(k) < p->xo.szZhuLing.size() &&
                          p->xo.szZhuLing[static_cast<std::size_t>(k)];
        kit::SetText(button ? button->Find("Text") : nullptr, done ? "已注灵" : "注灵");
        kit::SetInteractable(button, !done);
    }
    kit::Redraw();
}

void SpiritInfusion::Start() {
    BindReturn(node());
    for (int32_t k = 0; k < kInfusions; ++k)
        kit::Rebind(node()->Find(InfusionPath(k) + "/Button"),
                    On<SpiritInfusion>(node(), [k](SpiritInfusion& panel) { panel.Offer(k); }));
}

void SpiritInfusion::Offer(int32_t k) {
    if (k < 0 || k >= kInfusions) return;
    engine::Node* dialog = S().hub().ShowTipALL("注灵需要集齐8件对应的神装并且消耗" +
                                                std::to_string(InfusionPrice(k)) + "灵石");
    kit::Confirm(dialog,
                 On<SpiritInfusion>(node(), [k](SpiritInfusion& panel) { panel.Attempt(k); }));
}

void SpiritInfusion::Attempt(int32_t k) {
    core::Player* p = core::LiveRole::Find();
    if (!p || k < 0 || k >= kInfusions) return;
    auto& done = p->xo.szZhuLing;
    // Grown just far enough for entry k: an empty list and k = 5 give six entries, all false. This
    // happens before the price check, so a refused attempt can lengthen the list too, which
    // changes no infusion's state.
    if (done.size() <= static_cast<std::size_t>(k)) done.resize(static_cast<std::size_t>(k) + 1);
    if (done[static_cast<std::size_t>(k)]) return;
    const int32_t price = InfusionPrice(k);
    const int32_t count = PiecesReaching(p->equipmentlist, InfusionLevel(k));
    // Eight pieces are enough, but 灵石 must exceed the price: at a price of 100, holding 100 is
    // refused and 101 passes.
    if (count >= 8 && p->LingShi() > price) {
        // Flag and payment are both set before the save, so the saved game holds the two together.
        done[static_cast<std::size_t>(k)] = true;
        p->AddLingShi(-price);
        S().saves().SaveGame(true);
        S().hub().ShowTipALL("注灵成功\n灵石-" + std::to_string(price) + "\n攻防血增加3%");
        RefreshLabels();
        return;
    }
    // The refusal takes the set's name from the page's own label; if that is missing, the message
    // simply starts without a name.
    std::string label;
    if (engine::Node* item = node()->Find(InfusionPath(k) + "/Text"))
        if (auto* t = item->GetComponent<engine::Text>()) label = t->text;
    S().hub().ShowTipALL(label + "神装需要集齐<color=red>" + std::to_string(count) +
                         "/8</color>件对应的神装才可对其注灵\n注灵需要消耗<color=red>" +
                         std::to_string(price) + "/" + std::to_string(p->LingShi()) +
                         "</color>灵石");
}

void AddUpgradePanels(engine::Node& city) {
    // The null pointer is never read; it only lets the lambda deduce T. A page that is missing or
    // already has its component is skipped, so calling this again adds nothing twice.
    auto add = [&city]<class T>(const char* page, T*) {
        engine::Node* n = city.Find(page);
        if (n && !n->GetComponent<T>()) n->AddComponent<T>();
    };
    add("FireInfinite", static_cast<FireInfinite*>(nullptr));
    add("HolyAttire", static_cast<HolyAttire*>(nullptr));
    add("Sacraments", static_cast<Sacraments*>(nullptr));
    add("SzZhuling", static_cast<SpiritInfusion*>(nullptr));
}

}  // namespace modes
