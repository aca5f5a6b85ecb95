/*
 * Draws the partner's bag and carries its button presses to the code that acts on them. Init binds
 * the buttons once; after that OpenBag is the common redraw for tabs, paging, sorting and item
 * use. Drawing works on filtered and sorted copies, so the bag's own order is left alone, and a
 * pressed slot leaves a copy in curItem or curE. Code that changes a stack therefore finds the
 * live one again by its id. The sort mode and the contrast setting live in the partner's record
 * and are saved with it.
 */
#include "partner/bag_panel.hpp"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/config/load_config.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "items/panel_nodes.hpp"
#include "partner/bag.hpp"
#include "partner/colors.hpp"
#include "partner/equipment.hpp"
#include "partner/equipment_actions.hpp"
#include "partner/item_use.hpp"
#include "partner/shell.hpp"

namespace partner {

const char* const kBagTabs[7] = {"Collection", "Equipment", "Prop", "Gem",
                                 "Material",   "Book",      "Other"};
const char* const kPieceButtons[7] = {"Use", "Sell", "Strong", "Gem", "UpStar", "Lock", "ResetLV"};

namespace {

// A button's position plus 1 is its sort mode, and kSortNames follows the same order. The strings
// are parts of node paths, so their spelling has to match the scene's.
constexpr const char* kSortButtons[4] = {"Defalut", "Level", "Quality", "Type"};
constexpr const char* kSortNames[4] = {"默认", "等级", "品质", "类型"};

// The results are compared with a stack's bigType. A tab not listed here, "Other" among them,
// falls through to the last kind.
std::string KindOfTab(std::string_view tab) {
    if (tab == "Prop") return "道具";
    if (tab == "Gem") return "宝石";
    if (tab == "Material") return "材料";
    if (tab == "Book") return "书籍";
    return "其他";
}

// Sorts the largest key first. std::sort is not stable, so entries with equal keys have no
// promised order; the comparison must stay a strict >, as >= would break what std::sort requires.
template <class T, class Key>
void SortDescending(std::vector<T>& list, Key key) {
    std::sort(list.begin(), list.end(), [&](const T& a, const T& b) { return key(a) > key(b); });
}

// i is the place on the page, counted from 0, not the index in the list.
std::string SlotName(int i) { return "Bag/PropGroup/Image_" + std::to_string(i); }

}  // namespace

// Returns copies in bag order. The Collection tab goes by the stack's own mark and ignores its
// kind, so a marked stack appears both there and under its kind.
std::vector<core::Item2> TabStacks(const std::vector<core::Item2>& stacks, std::string_view tab) {
    std::vector<core::Item2> out;
    const std::string kind = KindOfTab(tab);
    for (const core::Item2& s : stacks) {
        if (tab == "Collection" ? s.collcetion : s.bigType == kind) out.push_back(s);
    }
    return out;
}

// Mode 1 has no case here and keeps the bag's order, unlike SortPieces2, where it sorts by ce.
// Mode 4 compares bigType as strings, which serves to group the kinds, not to rank them.
void SortStacks2(std::vector<core::Item2>& stacks, int32_t mode) {
    switch (mode) {
        case 4:
            SortDescending(stacks, [](const core::Item2& s) { return s.bigType; });
            break;
        case 3:
            SortDescending(stacks, [](const core::Item2& s) { return s.quality; });
            break;
        case 2:
            SortDescending(stacks, [](const core::Item2& s) { return s.useLevel; });
            break;
        default:
            break;
    }
}

// A mode outside 1 to 4 leaves the pieces in the order they came.
void SortPieces2(std::vector<core::Equipment2>& pieces, int32_t mode) {
    switch (mode) {
        case 1:
            SortDescending(pieces, [](const core::Equipment2& e) { return e.ce; });
            break;
        case 2:
            SortDescending(pieces, [](const core::Equipment2& e) { return e.level; });
            break;
        case 3:
            SortDescending(pieces, [](const core::Equipment2& e) { return e.quality; });
            break;
        case 4:
            SortDescending(pieces, [](const core::Equipment2& e) { return e.area; });
            break;
        default:
            break;
    }
}

// Gives the start of the next page, or -1 when there is none. With 45 entries and pages of 20
// there are (45 + 19) / 20 = 3 pages: from 20 the next start is 40, and from 40 it is -1 because
// 60 is not below 60. Exactly 40 entries make 2 pages, so no empty third page is offered. pageSize
// must be above 0.
int NextPageStart(int start, int total, int pageSize) {
    const int pages = (std::max(total, 0) + pageSize - 1) / pageSize;
    return start + pageSize < pageSize * pages ? start + pageSize : -1;
}

// Mode 2 gives "等级(当前)" for the second button and plain names for the others. A mode outside 1 to
// 4 gives an empty list, and FlipSortPanel then leaves the labels as they are.
std::vector<std::string> SortLabels(int32_t mode) {
    if (mode < 1 || mode > 4) return {};
    std::vector<std::string> labels(std::begin(kSortNames), std::end(kSortNames));
    labels[static_cast<std::size_t>(mode - 1)] += "(当前)";
    return labels;
}

// --- The component -----------------------------------------------------------------------

engine::Node* PartnerBagPanel::Root() const { return node() ? node()->parent() : nullptr; }

// Paths start at the parent of this component's node, which lets them reach panels beside it such
// as "ShowItem". The result is null when the node, its parent or the path is absent.
engine::Node* PartnerBagPanel::Find(std::string_view path) const {
    engine::Node* root = Root();
    return root ? root->Find(path) : nullptr;
}

// The live record is asked for at each use instead of being stored, and it can be null, so callers
// check it first.
core::PlayerCopy* PartnerBagPanel::Partner() const {
    return services::Services().partner().livePartner();
}

// With no live PartnerHub the text is dropped without a sign; Tip does the same.
void PartnerBagPanel::Toast(const std::string& text) const {
    if (auto* hub = services::Services().Live<PartnerHub>()) hub->ShowToast(text);
}

void PartnerBagPanel::Tip(const std::string& text) const {
    if (auto* hub = services::Services().Live<PartnerHub>()) hub->ShowTip(text, true, false);
}

void PartnerBagPanel::Init() {
    // The guard keeps a second call from adding the toggles' listeners again, which would run
    // SetClearEquipmentFlag twice for one change.
    if (bound_) return;
    bound_ = true;
    for (const char* tab : kBagTabs) {
        const std::string name = tab;
        items::Bind(Find(std::string("Bag/TopFunction/") + tab), [this, name] { OpenBag(name); });
    }
    items::Bind(Find("Bag/DownPage"), [this] { NextPage(); });
    items::Bind(Find("Bag/UpPage"), [this] { PreviousPage(); });
    items::Bind(Find("Bag/Sort"), [this] { FlipSortPanel(); });
    for (int m = 0; m < 4; ++m)
        items::Bind(Find(std::string("Bag/Sort/SortPanel/") + kSortButtons[m]),
                    [this, m] { SetSort(m + 1); });
    items::Bind(Find("Bag/SetBag"), [this] { FlipSetBag(); });
    items::Bind(Find("Bag/SetBagPanel/Close"),
                [this] { items::Show(Find("Bag/SetBagPanel"), false); });
    items::Bind(Find("Bag/SetBagPanel/Clear100"), [this] { FlipContrast(); });
    items::Bind(Find("Bag/SetBagPanel/Clear999"), [this] { Tip("暂未开放"); });
    // Recycling and automatic decomposition are the equipment actions' own.
    for (int q = 1; q <= 5; ++q) {
        // The nodes count qualities from 1 and the flags from 0: Clear3 recycles quality 3, while
        // its toggle sets flag 2.
        const std::string clear = "Bag/SetBagPanel/Clear" + std::to_string(q);
        items::Bind(Find(clear), [q] { ClearEquipment(q); });
        engine::Node* toggle = Find(clear + "/Toggle");
        if (auto* t = toggle ? toggle->GetComponent<engine::Toggle>() : nullptr)
            t->onValueChanged.AddListener([q](bool on) { SetClearEquipmentFlag(q - 1, on); });
    }
    items::Bind(Find("ShowItem/Collection"), [this] { Collect(); });
    items::Bind(Find("ShowItem/Use"), [this] { UseGate(); });
    items::Bind(Find("ShowItem/Close"), [this] { items::Show(Find("ShowItem"), false); });
    // The handler reads curE when the button is pressed, not when it is bound, so one binding
    // serves whichever piece is open at the time.
    const auto piece = [this](const char* button, void (*action)(const core::Equipment2&)) {
        items::Bind(Find(std::string("ShowEquipment/Buttons/") + button),
                    [this, action] { action(curE); });
    };
    piece("Use", UseEquipment);
    piece("Sell", SellEquipment);
    piece("Strong", StrongEquipment);
    piece("Gem", GemEquipment);
    piece("UpStar", UpStarEquipment);
    piece("ResetLV", ResetLVEquipment);
    items::Bind(Find("ShowEquipment/Buttons/Lock"), [this] {
        // No label back means the button keeps its text.
        if (std::optional<std::string> label = LockEquipment(curE))
            items::SetLabel(Find("ShowEquipment/Buttons/Lock"), *label);
    });
    WriteContrastLabel();
}

// Redraws the page that the current window covers, and does not reset that window when the tab
// changes. The equipment tab has its own window and goes on in OpenEquipment.
void PartnerBagPanel::OpenBag(const std::string& tab) {
    curSelect = tab;
    core::PlayerCopy* p = Partner();
    if (!p) return;
    // The number shown is the whole list's: the item tabs share one count, whatever their filter
    // lets through.
    const std::size_t held = tab == "Equipment" ? bag.equipmentlist.size() : bag.itemlist.size();
    items::SetLabel(Find("Bag/BagSize/Text"),
                    "背包：" + std::to_string(held) + "/" + std::to_string(p->maxBag));
    if (tab == "Equipment") {
        OpenEquipment();
        return;
    }
    // Filtering and sorting come before the window is cut, so the pages follow one another in
    // sorted order.
    std::vector<core::Item2> shown = TabStacks(bag.itemlist, tab);
    SortStacks2(shown, p->log.sort);
    // The window includes istarti and excludes iendi, and the slots are reused for each page: with
    // istarti at 20, entry 20 is drawn in slot 0. Slots past the end of the list are hidden.
    for (int i = istarti; i < iendi; ++i) {
        engine::Node* slot = Find(SlotName(i - istarti));
        if (!slot) continue;
        if (i < 0 || static_cast<std::size_t>(i) >= shown.size()) {
            slot->SetActive(false);
            continue;
        }
        // The handler below needs its own copy, because shown is gone once this method returns.
        const core::Item2 stack = shown[static_cast<std::size_t>(i)];
        // Equipment and items share the slots, so a comparison mark left by the equipment tab is
        // cleared here.
        items::Show(slot->Find("Icon_01"), false);
        SetSlot(slot, stack.quality, "UI/Prop/" + stack.id, stack.nick, GetQualityColor(stack),
                [this, stack] { ShowItem(stack); });
        items::SetLabel(slot->Find("Count"), std::to_string(stack.count));
        items::Show(slot->Find("Count"), true);
    }
    runtime().MarkChanged();
}

// Does for pieces what OpenBag does for stacks, with the window estartp to eendp, and adds the
// comparison with the worn pieces when it is switched on.
void PartnerBagPanel::OpenEquipment() {
    core::PlayerCopy* p = Partner();
    if (!p) return;
    std::vector<core::Equipment2> pieces = bag.equipmentlist;
    SortPieces2(pieces, p->log.sort);
    for (int i = estartp; i < eendp; ++i) {
        engine::Node* slot = Find(SlotName(i - estartp));
        if (!slot) continue;
        if (i < 0 || static_cast<std::size_t>(i) >= pieces.size()) {
            slot->SetActive(false);
            continue;
        }
        const core::Equipment2 piece = pieces[static_cast<std::size_t>(i)];
        if (p->log.contrast) {
            // GetEquipIndex counts from 1, so 0 or less means that the piece fits no worn slot.
            const int index = GetEquipIndex(piece) - 1;
            if (index < 0) {
                services::Services().hub().ShowTip("装备异常");
                break;
            }
            // A slot beyond the end of equipList counts as 0, so a piece with any positive ce is
            // marked as better.
            const float worn = static_cast<std::size_t>(index) < p->equipList.size()
                                   ? p->equipList[static_cast<std::size_t>(index)].ce
                                   : 0.0f;
            items::Show(slot->Find("Icon_01"), piece.ce > worn);
        }
        SetSlot(slot, piece.quality, piece.icon.empty() ? "" : "UI/Equipment/" + piece.icon,
                piece.nick, GetQualityColor(piece), [this, piece] { ShowPiece(piece); });
        items::Show(slot->Find("Count"), false);
    }
    runtime().MarkChanged();
}

void PartnerBagPanel::SetSlot(engine::Node* slot, int quality, const std::string& icon,
                              const std::string& nick, const std::string& coloured,
                              std::function<void()> open) {
    // Frames exist for qualities 1 to 5; another quality has none.
    items::SetSprite(slot,
                     quality >= 1 && quality <= 5 ? "UI/Quality/" + std::to_string(quality) : "");
    items::SetIcon(slot, icon, static_cast<float>(quality), nick);
    // The slot showed another entry before, so its press action is set anew with each draw.
    items::Rebind(slot->Find("Icon"), std::move(open));
    items::SetLabel(slot->Find("Nick"), coloured);
    // An earlier, shorter page may have hidden this slot.
    slot->SetActive(true);
}

// Swaps two groups of buttons: Use, Sell and ResetLV when body is false, Strong and Gem when it is
// true. UpStar is not touched. The lock label comes from curE, so curE has to be set before this
// is called.
void PartnerBagPanel::EquipPanelIsBody(bool body) {
    for (const char* b : {"Use", "Sell", "ResetLV"})
        items::Show(Find(std::string("ShowEquipment/Buttons/") + b), !body);
    for (const char* b : {"Strong", "Gem"})
        items::Show(Find(std::string("ShowEquipment/Buttons/") + b), body);
    items::SetLabel(Find("ShowEquipment/Buttons/Lock"), curE.lockItem ? "解锁" : "上锁");
}

// Moves both ends of the current tab's window together, which keeps it maxBP wide. On the last
// page the window stays and the page is just drawn again.
void PartnerBagPanel::NextPage() {
    if (curSelect == "Equipment") {
        const int next = NextPageStart(estartp, static_cast<int>(bag.equipmentlist.size()), maxBP);
        if (next < 0) {
            Toast("已经是最后一页了");
        } else {
            estartp = next;
            eendp = next + maxBP;
        }
    } else {
        const int next = NextPageStart(istarti, static_cast<int>(bag.itemlist.size()), maxBP);
        if (next < 0) {
            Toast("已经是最后一页了");
        } else {
            istarti = next;
            iendi = next + maxBP;
        }
    }
    OpenBag(curSelect);
}

void PartnerBagPanel::PreviousPage() {
    // The references pick one of the two windows, so the steps below change the member fields
    // themselves.
    int& start = curSelect == "Equipment" ? estartp : istarti;
    int& end = curSelect == "Equipment" ? eendp : iendi;
    if (start - maxBP < 0) {
        Toast("已经是第一页了");
    } else {
        start -= maxBP;
        end -= maxBP;
    }
    OpenBag(curSelect);
}

void PartnerBagPanel::FlipSortPanel() {
    engine::Node* panel = Find("Bag/Sort/SortPanel");
    if (!panel) return;
    panel->SetActive(!panel->activeSelf());
    core::PlayerCopy* p = Partner();
    // Without a partner the mode is 0, which gives no labels, so the panel still opens or closes.
    const std::vector<std::string> labels = SortLabels(p ? p->log.sort : 0);
    for (std::size_t m = 0; m < labels.size(); ++m)
        items::SetLabel(panel->Find(std::string(kSortButtons[m]) + "/Text"), labels[m]);
    runtime().MarkChanged();
}

// The mode goes into the partner's record, so it survives the panel and applies to stacks and
// pieces alike. The window is kept: the same page number is redrawn in the new order.
void PartnerBagPanel::SetSort(int32_t mode) {
    items::Show(Find("Bag/Sort/SortPanel"), false);
    core::PlayerCopy* p = Partner();
    if (!p) return;
    p->log.sort = mode;
    services::Services().partner().SaveGame(false);
    OpenBag(curSelect);
}

void PartnerBagPanel::FlipSetBag() {
    core::PlayerCopy* p = Partner();
    for (int q = 0; q < 5; ++q) {
        engine::Node* n = Find("Bag/SetBagPanel/Clear" + std::to_string(q + 1) + "/Toggle");
        auto* t = n ? n->GetComponent<engine::Toggle>() : nullptr;
        // Setting the toggle without notifying keeps this refresh from firing the listener bound
        // in Init, which would take it for a change by the player. A flag list that is too short
        // leaves the toggle as it is.
        if (t && p && static_cast<std::size_t>(q) < p->log.clearlist.size())
            t->SetIsOnWithoutNotify(p->log.clearlist[static_cast<std::size_t>(q)]);
    }
    if (engine::Node* panel = Find("Bag/SetBagPanel")) panel->SetActive(!panel->activeSelf());
    WriteContrastLabel();
    runtime().MarkChanged();
}

void PartnerBagPanel::WriteContrastLabel() {
    core::PlayerCopy* p = Partner();
    if (!p) return;
    // The text names what the next press will do, not the present state.
    items::SetLabel(Find("Bag/SetBagPanel/Clear100/Text"),
                    p->log.contrast ? "点击关闭战力对比" : "点击开启战力对比");
}

void PartnerBagPanel::FlipContrast() {
    core::PlayerCopy* p = Partner();
    if (!p) return;
    p->log.contrast = !p->log.contrast;
    services::Services().partner().SaveGame(false);
    WriteContrastLabel();
    // Switching on needs a redraw to work the marks out. Switching off has to hide them here,
    // because OpenEquipment leaves Icon_01 alone while the comparison is off.
    if (p->log.contrast) {
        OpenBag(curSelect);
    } else {
        for (int i = 0; i < maxBP; ++i) items::Show(Find(SlotName(i) + "/Icon_01"), false);
    }
    runtime().MarkChanged();
}

void PartnerBagPanel::Collect() {
    // curItem is a copy, so the mark is set on the live stack; a change to the copy would be lost
    // at the save.
    core::Item2* own = GetBagItem(bag, curItem.id);
    if (!own) {
        Tip("无效物品");
        return;
    }
    own->collcetion = !own->collcetion;
    Toast(own->collcetion ? "收藏" + GetQualityColor(*own) + "成功"
                          : "已经取消对" + GetQualityColor(*own) + "的收藏");
    services::Services().partner().SaveGame(false);
}

// Remembers the stack in curItem for the Use and Collection buttons. The texts come from the
// catalogue row where there is one, but the count comes from the stack, as the row knows nothing
// of what is held.
void PartnerBagPanel::ShowItem(const core::Item2& stack) {
    curItem = stack;
    data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
    std::optional<core::Item2> row = config ? config->GetItem(stack.id) : std::nullopt;
    // A stack whose id the table lacks is shown from its own stored fields.
    const core::Item2& r = row ? *row : stack;
    core::PlayerCopy* p = Partner();
    items::Show(Find("ShowItem"), true);
    items::SetLabel(Find("ShowItem/Title"), GetQualityColor(r) + "*" + std::to_string(stack.count));
    const std::string level = "使用等级：" + std::to_string(r.useLevel);
    // The level turns red when the partner is below it; this only informs, it does not disable the
    // Use button.
    items::SetLabel(Find("ShowItem/Title_01"),
                    p && p->level < r.useLevel ? "<color=red>" + level + "</color>" : level);
    items::SetLabel(Find("ShowItem/Content"), r.introduce);
    items::Show(Find("ShowItem/Use"), r.use == "1");
    runtime().MarkChanged();
}

void PartnerBagPanel::ShowPiece(const core::Equipment2& piece) {
    // Set first, because the panel's buttons and lock label work from curE.
    curE = piece;
    if (auto* ui = services::Services().Live<PartnerInterface>()) ui->ShowEquipment(curE, -1);
}

// Asks for a reason to refuse before anything is spent. An empty answer lets exactly one item be
// used; without a live PartnerInterface the check gets an empty selection.
void PartnerBagPanel::UseGate() {
    auto* ui = services::Services().Live<PartnerInterface>();
    const std::string refusal = UseGateRefusal(bag.speedIn, curItem, ui ? ui->oldSelect : "");
    if (!refusal.empty()) {
        Tip(refusal);
        return;
    }
    UseProp(curItem, 1);
}

void PartnerBagPanel::UseProp(const core::Item2& item, int usecount) {
    core::PlayerCopy* p = Partner();
    core::Player* role = core::LiveRole::Find();
    if (!p || !role) return;
    // The free function of the same name applies the item to the bag, the partner and the role's
    // list, and returns what should follow. The rest of this method plays that result out on the
    // screen.
    const UseResult r = partner::UseProp({bag, *p, role->log.signlist}, item, usecount);
    services::Partner& face = services::Services().partner();
    for (int n = 0; n < r.sexChanges; ++n)
        if (auto* hub = services::Services().Live<PartnerHub>()) hub->ChangeSex();
    if (!r.showNode.empty()) {
        engine::Node* panel = Find(r.showNode);
        if (!panel) {
            NotBuiltDoor("Partner/" + r.showNode);
        } else {
            // A node shows only while its parents are active too, so each one is switched on up
            // to, but not including, the root.
            for (engine::Node* n = panel; n && n != Root(); n = n->parent()) n->SetActive(true);
            // The creation panel doubles as the rename dialog: it gets a close button, loses the
            // Boy and Girl choice, and its button is relabelled.
            if (r.showNode == "CreatRole") {
                items::Show(panel->Find("Close"), true);
                items::Show(panel->Find("Boy"), false);
                items::Show(panel->Find("Girl"), false);
                items::SetLabel(panel->Find("Create/Text"), "更改昵称");
            }
        }
    }
    if (r.speed) {
        runtime().SetTimeScale(r.speed->factor);
        // This has to be set before NewMethod, which takes its timer's length from ors.
        ors = r.speed->gameSeconds;
        NewMethod(item);
    }
    for (const std::string& tip : r.tips) Tip(tip);
    for (const std::string& toast : r.toasts) Toast(toast);
    if (r.topBar) face.UpdateTopUI();
    // Tips and toasts are shown even when nothing was used up, but the save and the redraw are
    // left out then.
    if (!r.consumed) return;
    face.SaveGame(false);
    // The view follows the stack: its new count, or closed once it is used up.
    if (const core::Item2* left = GetBagItem(bag, item.id)) {
        // item may be curItem itself, which ShowItem overwrites, so item should not be read after
        // this call.
        if (engine::Node* view = Find("ShowItem"); view && view->activeSelf()) ShowItem(*left);
    } else {
        items::Show(Find("ShowItem"), false);
    }
    OpenBag(curSelect);
}

// Starts the timed effect: marks it in the bag, hides this node, and sets the timer that ends it
// after ors seconds. The time scale itself was already raised by UseProp.
void PartnerBagPanel::NewMethod(const core::Item2& item) {
    // The use is saved at once and saves go on while the scale is raised: holding every
    // partner save back for up to fifteen minutes loses the bag's changes on a quit.
    bag.speedIn = true;
    items::Show(node(), false);
    Toast(GetQualityColor(item) + "正在释放中");
    // Without the cancel, the timer of an earlier use would end the new effect too soon. -1 stands
    // for no timer waiting.
    if (revertTimer_ >= 0) CancelInvoke(revertTimer_);
    revertTimer_ = InvokeOnce(ors, [this] {
        revertTimer_ = -1;
        RevertSpeed();
    });
}

// Puts back the normal time scale and clears the effect's state before asking for the save, so the
// save runs with speedIn already false.
void PartnerBagPanel::RevertSpeed() {
    runtime().SetTimeScale(1);
    bag.speedIn = false;
    bag.save = true;
    ors = 0;
    services::Services().partner().SaveGame(false);
    Toast("释放完毕");
}

}  // namespace partner
