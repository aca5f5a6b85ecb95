/*
 * Exchanges a gem for one of another kind at the same level, at the price of that gem and one
 * charm; the new id is found by shifting the old one. The panel goes through fixed steps: ShowList
 * offers the bag's gems, Choose stores one and Init shows the other kinds, AskConversion puts the
 * question, and the dialog's Sure button reaches ConvertGem through NewMethod. The bag may change
 * between these steps, so ConvertGem looks everything up again before it spends.
 */
#include "partner/gem_change.hpp"

#include <charconv>
#include <string>

#include "combat/fight_ui.hpp"
#include "data/config/load_config.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "partner/bag.hpp"
#include "partner/colors.hpp"
#include "partner/shell.hpp"

namespace partner {

namespace {

// Ties together what differs between the kinds: the small type that marks a gem in the bag, the
// panel's button node, and the shift of its id.
struct KindInfo {
    GemKind kind;
    const char* smallType;
    const char* button;
    int offset;  // the id's distance from the attack gem of the same level
};
constexpr KindInfo kKinds[] = {{GemKind::Attack, "攻击宝石", "Attack", 0},
                               {GemKind::Defence, "防御宝石", "Defence", 100},
                               {GemKind::HP, "生命宝石", "HP", 200}};

// Indexes the table by the enum's value, so the rows of kKinds must stand in the order of GemKind.
const KindInfo& Info(GemKind k) { return kKinds[static_cast<int>(k)]; }

PartnerHub* Hub() { return services::Services().Live<PartnerHub>(); }

}  // namespace

// The small type alone decides, not the id; an item with another small type gives none and is not
// offered.
std::optional<GemKind> ConvertibleKind(const core::Item2& gem) {
    for (const KindInfo& k : kKinds) {
        if (gem.smallType == k.smallType) return k.kind;
    }
    return std::nullopt;
}

// The pointers lead into the bag's own list, so use or copy them before that list changes. Stack
// counts are not looked at here; ConvertGem checks them.
std::vector<core::Item2*> ConvertibleGems(services::PartnerBag& bag, std::size_t limit) {
    std::vector<core::Item2*> out;
    for (core::Item2& s : bag.itemlist) {
        if (out.size() >= limit) break;
        if (ConvertibleKind(s)) out.push_back(&s);
    }
    return out;
}

std::optional<std::string> ConversionTarget(const core::Item2& gem, GemKind to) {
    const std::optional<GemKind> from = ConvertibleKind(gem);
    if (!from || *from == to) return std::nullopt;
    int64_t id = 0;
    const char* end = gem.id.data() + gem.id.size();
    const auto [at, ec] = std::from_chars(gem.id.data(), end, id);
    // The whole id has to be a number: parsing stops at the first other character, so "90101x"
    // leaves a rest and gives none.
    if (ec != std::errc() || at != end || gem.id.empty()) return std::nullopt;
    // Goes back to the attack gem of the level and from there to the wanted kind: a defence gem
    // 90203 turned into HP gives 90203 - 100 + 200 = 90303.
    return std::to_string(id - Info(*from).offset + Info(to).offset);
}

std::string ConversionLabel(GemKind from, GemKind to) {
    return std::string(Info(from).smallType) + "转换为" + Info(to).smallType;
}

// The answer has three forms: empty when there is nothing to ask, a tip without a target when the
// table has no such gem, and a tip with a target when the player can be asked.
ConversionOffer OfferConversion(const data::LoadConfig* table, const core::Item2& gem, GemKind to) {
    const std::optional<std::string> id = ConversionTarget(gem, to);
    if (!id) return {};
    std::optional<core::Item2> target = table ? table->GetItem(*id) : std::nullopt;
    if (!target) return {std::nullopt, "没有找到目标宝石（编号" + *id + "），无法转换"};
    // Built before the return, which moves the target away.
    const std::string tip = "是否将" + GetQualityColor(gem) + "转换为" + GetQualityColor(*target);
    return {std::move(target), tip};
}

Conversion ConvertGem(services::Partner& face, const core::Item2& curitem, const core::Item2& a) {
    services::PartnerBag* bag = face.bag();
    const core::Item2* gem = bag ? GetBagItem(*bag, curitem.id) : nullptr;
    // Both checks come before the first spend, so a refusal leaves the bag as it was. A record
    // with a count of 0 is treated like a missing one.
    if (!gem || gem->count <= 0) return {false, "背包中已经没有此宝石", ""};
    const core::Item2* charm = GetBagItem(*bag, kGemCharm);
    if (!charm || charm->count <= 0)
        return {false, "转换宝石需要消耗一张<color=red>宝石转换符</color>", ""};
    // Copies: a spend that empties a stack takes its record out of the bag.
    const core::Item2 source = *gem;
    const core::Item2 spent = *charm;
    face.AddItem(source, -1);
    face.AddItem(spent, -1);
    face.AddItem(a, 1);
    // One save after all three changes, so that it holds both spends together with the new gem.
    face.SaveGame(false);
    return {true, "", "转换成功"};
}

// --- The panel ---------------------------------------------------------------------------

void GemConversionPanel::OnEnabled() {
    if (!bound_) Bind();
    // The charm's use opens this panel from the item view, which is drawn over the
    // partner's other panels: it closes, or it would hide the list and the kinds.
    PartnerHub* hub = Hub();
    if (engine::Node* view = hub && hub->node() ? hub->node()->Find("ShowItem") : nullptr)
        view->SetActive(false);
    // Each showing starts again from the list, whatever was chosen before.
    ShowList();
}

void GemConversionPanel::Bind() {
    bound_ = true;
    engine::NodeHandle self(node());
    combat::OnClick(node()->Find("Return"), [self] {
        // Hidden before the door is asked, so Return closes the panel even when the bag page
        // cannot be opened.
        combat::SetActive(self.get(), false);
        // The bag's item page, behind the bag tab's door.
        if (NotBuiltDoor("Partner/Bag")) return;
        if (auto* ui = services::Services().Live<PartnerInterface>())
            ui->SelectionDownFunction("Bag");
        if (auto* bag = services::Services().Live<PartnerBagPanel>()) bag->OpenBag("Prop");
    });
    for (const KindInfo& k : kKinds) {
        const GemKind to = k.kind;
        combat::OnClick(node()->Find(k.button), [this, to] { AskConversion(to); });
    }
}

void GemConversionPanel::ShowList() {
    combat::SetActive(node()->Find("SelectPanel"), true);
    // The kind buttons stay hidden until a gem is chosen; a gem left in curitem_ from an earlier
    // showing cannot be converted from here.
    for (const KindInfo& k : kKinds) combat::SetActive(node()->Find(k.button), false);
    combat::SetText(node()->Find("Text"), "请选择要转换的宝石");
    services::PartnerBag* bag = services::Services().partner().bag();
    const std::vector<core::Item2*> list =
        bag ? ConvertibleGems(*bag, kChoices) : std::vector<core::Item2*>{};
    for (std::size_t i = 0; i < kChoices; ++i) {
        engine::Node* b = node()->Find("SelectPanel/Button (" + std::to_string(i) + ")");
        if (!b) continue;
        if (i >= list.size()) {
            // Buttons past the end of the list also lose their handler, so none keeps a gem from
            // an earlier list.
            combat::Rebind(b, [] {});
            b->SetActive(false);
            continue;
        }
        // A copy, because the click comes later and the pointer into the bag may no longer hold by
        // then.
        const core::Item2 gem = *list[i];
        combat::SetText(b->Find("Text"), GetQualityColor(gem));
        b->SetActive(true);
        combat::Rebind(b, [this, gem] { Choose(gem); });
    }
    runtime().MarkChanged();
}

void GemConversionPanel::Choose(const core::Item2& gem) {
    // Set before Init, which reads it to decide on the buttons.
    curitem_ = gem;
    Init();
    combat::SetActive(node()->Find("SelectPanel"), false);
    combat::SetText(node()->Find("Text"), "点击转换可转换为对应的宝石\n并消耗一张宝石转换符");
    runtime().MarkChanged();
}

void GemConversionPanel::Init() {
    const std::optional<GemKind> from = curitem_ ? ConvertibleKind(*curitem_) : std::nullopt;
    for (const KindInfo& k : kKinds) {
        engine::Node* b = node()->Find(k.button);
        // An attack gem shows Defence and HP but not Attack; with no gem chosen, no button shows.
        const bool shown = from && *from != k.kind;
        combat::SetActive(b, shown);
        if (shown && b) combat::SetText(b->Find("Text"), ConversionLabel(*from, k.kind));
    }
    runtime().MarkChanged();
}

void GemConversionPanel::AskConversion(GemKind to) {
    PartnerHub* hub = Hub();
    if (!curitem_ || !hub) return;
    const ConversionOffer offer =
        OfferConversion(services::Services().Live<data::LoadConfig>(), *curitem_, to);
    if (offer.tip.empty()) return;
    engine::Node* tip = hub->ShowTip(offer.tip, true, false);
    // Without a target the dialog only explains, and Sure gets no conversion.
    if (!offer.target) return;
    // The dialog may outlive a change of the chosen gem: it converts what it asked about.
    const core::Item2 source = *curitem_;
    const core::Item2 a = *offer.target;
    // The dialog is not part of this panel and may be answered after the panel is gone, so Sure
    // finds the panel through a handle and does nothing if it is missing.
    engine::NodeHandle self(node());
    combat::OnClick(tip ? tip->Find("Sure") : nullptr, [self, source, a] {
        engine::Node* n = self.get();
        if (auto* panel = n ? n->GetComponent<GemConversionPanel>() : nullptr)
            panel->NewMethod(source, a);
    });
}

// A refusal comes back as a tip and a success as a toast, never both. The chosen gem stays
// selected, so the player can convert again until ConvertGem finds the gem or the charm used up.
void GemConversionPanel::NewMethod(const core::Item2& curitem, const core::Item2& a) {
    const Conversion c = ConvertGem(services::Services().partner(), curitem, a);
    if (PartnerHub* hub = Hub()) {
        if (!c.tip.empty()) hub->ShowTip(c.tip, true, false);
        if (!c.toast.empty()) hub->ShowToast(c.toast);
    }
}

}  // namespace partner
