/*
 * Moves gems between the partner's bag and a slot's socket record, and runs the panel that asks
 * for these moves. PutGem and TakeGem do the bare exchange; the public functions add the save and
 * the top-bar redraw, and the one-key pair runs the same steps inside a SaveBatch, saving after
 * the batch has ended. The panel keeps no record pointer between clicks: its handlers look the
 * record up again through Sockets() and then redraw the rows from it.
 */
#include "partner/gem_sockets.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "combat/fight_ui.hpp"
#include "data/config/load_config.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "partner/bag.hpp"
#include "partner/colors.hpp"
#include "partner/equipment.hpp"
#include "partner/shell.hpp"

namespace partner {

namespace {

// TakeGem writes "0" into an emptied socket, while a blank id counts as empty too, so both forms
// have to be tested together.
bool Empty(const std::string& id) { return id == "0" || id.empty(); }

// A missing table gives the same answer as an unknown id, so callers have a single "no row" case
// to handle.
std::optional<core::Item2> Row(const data::LoadConfig* table, const std::string& id) {
    return table ? table->GetItem(id) : std::nullopt;
}

// The batch of the one-key operations: the single steps do not save, and the flag is
// given back as it was found, so a speed item's hold outlives the batch.
class SaveBatch {
public:
    // The initialiser list reads the old flag before the body clears it; clearing first would lose
    // the value the destructor puts back.
    explicit SaveBatch(services::PartnerBag& bag) : bag_(bag), was_(bag.save) { bag_.save = false; }
    ~SaveBatch() { bag_.save = was_; }
    SaveBatch(const SaveBatch&) = delete;
    SaveBatch& operator=(const SaveBatch&) = delete;

private:
    services::PartnerBag& bag_;
    bool was_;
};

// `SetGem` without the save: what one step of the one-key set does.
bool PutGem(services::Partner& face, const data::LoadConfig* table, core::GemStone2& sockets,
            const core::Item2& gem, bool isChange, int k) {
    services::PartnerBag* bag = face.bag();
    // `gem` may refer to a record inside the bag. The copy keeps its id and attribute readable
    // after the spend below, when that record may have changed or gone.
    const core::Item2 chosen = gem;
    // A button of a list shown before the bag changed: nothing is returned or spent
    // for a gem that is not there.
    const core::Item2* held = bag ? GetBagItem(*bag, chosen.id) : nullptr;
    if (!held || held->count <= 0) return false;
    // With `isChange` false the old gem is not handed back, so that value is meant for an empty
    // socket; OneKeySet checks for this before it calls.
    if (isChange && !Empty(sockets.GemId(k))) {
        if (std::optional<core::Item2> old = Row(table, sockets.GemId(k))) face.AddItem(*old, 1);
    }
    // The socket is written only once the spend has succeeded, so a refused spend leaves the
    // record as it was.
    if (!face.AddItem(chosen, -1)) return false;
    sockets.GemId(k) = chosen.id;
    sockets.GemAtt(k) = chosen.att;
    return true;
}

void TakeGem(services::Partner& face, const data::LoadConfig* table, core::GemStone2& sockets,
             int k) {
    // GemId gives a reference into the record, so the id is copied before the next line overwrites
    // it.
    const std::string id = sockets.GemId(k);
    // The reset comes before the empty test, so a blank id also becomes "0" and a leftover
    // attribute value is cleared.
    sockets.GemId(k) = "0";
    sockets.GemAtt(k) = 0;
    if (Empty(id)) return;
    if (std::optional<core::Item2> gem = Row(table, id)) face.AddItem(*gem, 1);
}

// No live partner reads as level 0, which opens no socket.
int32_t Level(services::Partner& face) {
    const core::PlayerCopy* p = face.livePartner();
    return p ? p->level : 0;
}

}  // namespace

// Counts the thresholds reached: level 80 passes 15, 30, 45, 60 and 75, giving 5. Because the
// table ascends, a count of n means exactly sockets 1 to n, which the one-key loops rely on.
int OpenGemSockets(int32_t level) {
    return static_cast<int>(std::count_if(kGemSocketLevels.begin(), kGemSocketLevels.end(),
                                          [level](int32_t u) { return level >= u; }));
}

// The result points into `gemList`, so use it at once and do not hold it across anything that
// resizes or replaces that list. Slot 12 is index 11.
core::GemStone2* SlotSockets(core::PlayerCopy& partner, int slot) {
    if (slot < 1 || slot > 12) return nullptr;
    if (partner.gemList.size() < 12) partner.gemList.resize(12);
    return &partner.gemList[static_cast<std::size_t>(slot - 1)];
}

// The filled case is tested before the level, so a gem in a socket above the partner's level can
// still be removed or changed. For an empty socket 7 at level 120, 120 < 150 gives "150级开放". `k`
// must be 1 to 9, as k - 1 indexes the level table.
GemSocketRow DescribeGemSocket(core::GemStone2& sockets, int k, int32_t level,
                               const data::LoadConfig* table) {
    GemSocketRow row;
    const std::string& id = sockets.GemId(k);
    if (!Empty(id)) {
        row.remove = row.change = true;
        const std::optional<core::Item2> gem = Row(table, id);
        row.label = gem ? GetQualityColor(*gem) : id;
    } else if (level < kGemSocketLevels[static_cast<std::size_t>(k - 1)]) {
        row.label = std::to_string(kGemSocketLevels[static_cast<std::size_t>(k - 1)]) + "级开放";
    } else {
        row.set = true;
        row.label = "点击镶嵌宝石";
    }
    return row;
}

// Sockets 7 to 9 filter by small type, lower ones by big type alone. The pointers lead into
// `itemlist`, so they hold only until the bag changes.
std::vector<core::Item2*> GemCandidates(services::PartnerBag& bag, int k) {
    std::vector<core::Item2*> out;
    for (core::Item2& s : bag.itemlist) {
        if (k >= kEvilGemSocket ? s.smallType == kEvilGem : s.bigType == "宝石") out.push_back(&s);
    }
    std::stable_sort(out.begin(), out.end(), [](const core::Item2* a, const core::Item2* b) {
        return a->LSprice > b->LSprice;
    });
    return out;
}

// A refused step returns before the save and the redraw, since nothing was set.
bool SetGem(services::Partner& face, const data::LoadConfig* table, core::GemStone2& sockets,
            const core::Item2& gem, bool isChange, int k) {
    if (!PutGem(face, table, sockets, gem, isChange, k)) return false;
    face.SaveGame(false);
    face.UpdateTopUI();
    return true;
}

void RemoveGem(services::Partner& face, const data::LoadConfig* table, core::GemStone2& sockets,
               int k) {
    TakeGem(face, table, sockets, k);
    face.UpdateTopUI();
    face.SaveGame(false);
}

// The inner block ends the batch before SaveGame runs. With the flag still cleared, that final
// save would be held back as well.
int OneKeySet(services::Partner& face, const data::LoadConfig* table, core::GemStone2& sockets) {
    services::PartnerBag* bag = face.bag();
    if (!bag) return 0;
    int changed = 0;
    {
        const SaveBatch batch(*bag);
        const int open = OpenGemSockets(Level(face));
        for (int k = 1; k <= open; ++k) {
            if (!Empty(sockets.GemId(k))) continue;
            // The list is rebuilt for each socket because the step before may have used up a
            // stack. At level 95 six sockets are open: a stack of four of the dearest gem fills
            // four, and the next dearest goes into the fifth.
            const std::vector<core::Item2*> list = GemCandidates(*bag, k);
            // Goes on instead of stopping: with no gem for a lower socket, 7 to 9 use another
            // filter and may still find one.
            if (list.empty()) continue;
            // A copy: the spend may take the last one of the stack out of the bag.
            const core::Item2 first = *list.front();
            if (PutGem(face, table, sockets, first, false, k)) ++changed;
        }
    }
    face.UpdateTopUI();
    face.SaveGame(false);
    return changed;
}

// Sockets above the partner's level are left alone, even when filled. With no bag or no open
// socket it returns before any redraw or save.
int OneKeyRemove(services::Partner& face, const data::LoadConfig* table, core::GemStone2& sockets) {
    services::PartnerBag* bag = face.bag();
    const int open = OpenGemSockets(Level(face));
    if (!bag || open == 0) return 0;
    int changed = 0;
    {
        const SaveBatch batch(*bag);
        for (int k = 1; k <= open; ++k) {
            // Counted before TakeGem, which would make every socket look empty.
            changed += Empty(sockets.GemId(k)) ? 0 : 1;
            TakeGem(face, table, sockets, k);
        }
    }
    face.UpdateTopUI();
    face.SaveGame(false);
    return changed;
}

// --- The panel ---------------------------------------------------------------------------

namespace {

std::string Row0(int k) { return "Panel/Gem_0" + std::to_string(k); }

data::LoadConfig* Table() { return services::Services().Live<data::LoadConfig>(); }

}  // namespace

// `showEindex` is a position in `equipList`, not a slot number; GetEquipIndex turns the piece into
// its slot, and SlotSockets answers null for a number outside 1 to 12.
core::GemStone2* GemSocketPanel::Sockets() {
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    auto* ui = services::Services().Live<PartnerInterface>();
    if (!p || !ui || ui->showEindex < 0 ||
        static_cast<std::size_t>(ui->showEindex) >= p->equipList.size())
        return nullptr;
    // The piece the detail view shows; its slot picks the record, whatever piece it is.
    return SlotSockets(*p, GetEquipIndex(p->equipList[static_cast<std::size_t>(ui->showEindex)]));
}

// Below the first socket level the buttons stay unbound and `bound_` stays false, so a later
// showing can still bind them. A gem list left open from before is closed.
void GemSocketPanel::OnEnabled() {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!bound_ && p && p->level >= kGemSocketLevels[0]) Bind();
    combat::SetActive(node()->Find("Panel/SelectGem"), false);
    Redraw();
}

void GemSocketPanel::Bind() {
    bound_ = true;
    for (int k = 1; k <= 9; ++k) {
        // `k` is captured by value, as the loop variable is gone by the time of a press. RemoveGem
        // does not redraw, so Init follows it here.
        combat::OnClick(node()->Find(Row0(k) + "/Remove"), [this, k] {
            RemoveGem(k);
            Init();
        });
        combat::OnClick(node()->Find(Row0(k) + "/Set"),
                        [this, k] { ShowSelectGemPanel(k, false); });
        combat::OnClick(node()->Find(Row0(k) + "/Change"),
                        [this, k] { ShowSelectGemPanel(k, true); });
    }
    for (const char* path : {"BG", "Return"})
        combat::OnClick(node()->Find(path), [this] { CloseSelectGem(); });
    combat::OnClick(node()->Find("OneKeySet"), [this] { OneKeySet(); });
    combat::OnClick(node()->Find("OneKeyRemove"), [this] { OneKeyRemove(); });
}

void GemSocketPanel::Init() {
    if (!node()->activeSelf()) {
        // Showing it runs the first binding and the redraw.
        node()->SetActive(true);
        return;
    }
    Redraw();
}

// Without a shown piece or a live partner the rows keep what they last showed.
void GemSocketPanel::Redraw() {
    core::GemStone2* sockets = Sockets();
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!sockets || !p) return;
    const data::LoadConfig* table = Table();
    for (int k = 1; k <= 9; ++k) {
        const GemSocketRow row = DescribeGemSocket(*sockets, k, p->level, table);
        engine::Node* n = node()->Find(Row0(k));
        if (!n) continue;
        combat::SetActive(n->Find("Remove"), row.remove);
        combat::SetActive(n->Find("Set"), row.set);
        combat::SetActive(n->Find("Change"), row.change);
        combat::SetText(n->Find("Text_03"), row.label);
    }
    runtime().MarkChanged();
}

// The toast for sockets 7 to 9 only informs; the list opens all the same.
void GemSocketPanel::ShowSelectGemPanel(int gemindex, bool isChange) {
    services::Partner& face = services::Services().partner();
    services::PartnerBag* bag = face.bag();
    if (!bag || gemindex < 1 || gemindex > 9) return;
    if (gemindex >= kEvilGemSocket) {
        if (auto* hub = services::Services().Live<PartnerHub>())
            hub->ShowToast("宝石孔7、8、9只能镶嵌邪魔宝石");
    }
    const std::vector<core::Item2*> list = GemCandidates(*bag, gemindex);
    // Fills Button_00 to Button_06, so of a longer list only the seven dearest gems can be picked.
    for (int i = 0; i < kChoices; ++i) {
        engine::Node* b = node()->Find("Panel/SelectGem/Button_0" + std::to_string(i));
        if (!b) continue;
        if (static_cast<std::size_t>(i) >= list.size()) {
            // The emptied handler drops the gem captured by an earlier filling of this button.
            combat::Rebind(b, [] {});
            b->SetActive(false);
            continue;
        }
        // The press comes later, when the bag may have changed, so the handler holds a copy and
        // PutGem looks its id up in the bag again.
        const core::Item2 gem = *list[static_cast<std::size_t>(i)];
        combat::SetText(b->Find("Text"), GetQualityColor(gem));
        b->SetActive(true);
        combat::Rebind(b, [this, gem, isChange, gemindex] { SetGem(gem, isChange, gemindex); });
    }
    combat::SetActive(node()->Find("Panel/SelectGem"), true);
    runtime().MarkChanged();
}

// The record is resolved at the press, not when the list was filled. The list closes whether or
// not the gem went in.
void GemSocketPanel::SetGem(const core::Item2& gem, bool isChange, int gemindex) {
    core::GemStone2* sockets = Sockets();
    if (!sockets || gemindex < 1 || gemindex > 9) return;
    partner::SetGem(services::Services().partner(), Table(), *sockets, gem, isChange, gemindex);
    Init();
    combat::SetActive(node()->Find("Panel/SelectGem"), false);
    runtime().MarkChanged();
}

void GemSocketPanel::RemoveGem(int gemindex) {
    core::GemStone2* sockets = Sockets();
    if (!sockets || gemindex < 1 || gemindex > 9) return;
    partner::RemoveGem(services::Services().partner(), Table(), *sockets, gemindex);
}

void GemSocketPanel::OneKeySet() {
    if (core::GemStone2* sockets = Sockets())
        partner::OneKeySet(services::Services().partner(), Table(), *sockets);
    Init();
}

void GemSocketPanel::OneKeyRemove() {
    if (core::GemStone2* sockets = Sockets())
        partner::OneKeyRemove(services::Services().partner(), Table(), *sockets);
    Init();
}

// Works in two steps: the first press hides an open gem list, the next one hides the panel.
void GemSocketPanel::CloseSelectGem() {
    engine::Node* list = node()->Find("Panel/SelectGem");
    if (list && list->activeSelf()) {
        list->SetActive(false);
    } else {
        node()->SetActive(false);
    }
    runtime().MarkChanged();
}

}  // namespace partner
