/*
 * Raises the level of a worn slot for stones and blessings, through free rule functions and a view
 * that drives them. Opening the view loads the rate table and writes the texts; picking a blessing
 * stores only its id; the button then gathers bag, record, table and random source into an
 * EnhanceWorld and runs one attempt. An attempt checks the stock, pays and then decides the level,
 * and the view saves only when it reports that it was attempted. The text and an attempt with a
 * blessing both ask GetPerson for the rate.
 */
#include "partner/enhancement.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

#include "combat/fight_ui.hpp"
#include "core/text/text.hpp"
#include "data/config/load_config.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "partner/bag.hpp"
#include "partner/colors.hpp"
#include "partner/equipment.hpp"
#include "partner/shell.hpp"

namespace partner {

namespace {

constexpr const char* kRateTable = "A_New_Config/EquipmentStrengthen";
constexpr int32_t kTopLevel = 30;

bool OneOf(std::string_view id, std::initializer_list<const char*> ids) {
    return std::any_of(ids.begin(), ids.end(), [id](const char* x) { return id == x; });
}

// "50111" to "50116": the scrolls that set the level straight to their `useMax`.
bool Scroll(std::string_view id) {
    return OneOf(id, {"50111", "50112", "50113", "50114", "50115", "50116"});
}

// Rates count in 1/10000, so 1234 prints as 12.34 and 10000 as 100.00.
std::string Percent(int32_t rate) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", rate / 100.0);
    return buf;
}

// Gives a writable place for the slot's level, or null for an unknown area. A short list is first
// filled with zeros up to twelve entries, so slots 1 to 12 can be indexed; the pointer holds only
// until strongList is resized again.
int32_t* Level(core::PlayerCopy& partner, const core::Equipment2& piece) {
    const int s = GetEquipIndex(piece);
    if (s < 1) return nullptr;
    std::vector<int32_t>& levels = partner.strongList;
    if (levels.size() < 12) levels.resize(12, 0);
    return &levels[static_cast<std::size_t>(s - 1)];
}

}  // namespace

// Reads without growing the list, so drawing a text leaves the record unchanged.
int32_t SlotLevel(const core::PlayerCopy& partner, const core::Equipment2& piece) {
    const int s = GetEquipIndex(piece);
    if (s < 1 || static_cast<std::size_t>(s) > partner.strongList.size()) return 0;
    return partner.strongList[static_cast<std::size_t>(s - 1)];
}

int32_t BaseRate(const std::vector<std::string>& rateRows, int32_t a) {
    // The level itself is the row index. A level outside the table gives 0 with no log entry,
    // while a damaged row is logged.
    if (a < 0 || static_cast<std::size_t>(a) >= rateRows.size()) return 0;
    const std::vector<std::string> cells =
        core::SplitCopies(rateRows[static_cast<std::size_t>(a)], '^');
    if (cells.size() < 2) {
        engine::Log::Error(std::string(kRateTable) + " row " + std::to_string(a) +
                           " column 1 is missing");
        return 0;
    }
    try {
        // std::stoi throws both for text that starts with no number and for one too large for an
        // int; either ends as a logged 0.
        return std::stoi(cells[1]);
    } catch (const std::exception&) {
        engine::Log::Error(std::string(kRateTable) + " row " + std::to_string(a) +
                           " column 1 is not a number");
        return 0;
    }
}

// Some blessings replace the table's rate, and 50107 adds to it: a base of 2000 becomes 3500,
// shown as 35.00%. Ids not named here, 50102 among them, keep the base rate.
int32_t GetPerson(std::string_view blessid, int32_t a, const std::vector<std::string>& rateRows) {
    if (OneOf(blessid, {"50108", "50109"})) return 300;
    if (OneOf(blessid, {"50110", "50117"}) || Scroll(blessid)) return 10000;
    if (blessid == "50118") return 5000;
    if (blessid == "50107") return BaseRate(rateRows, a) + 1500;
    return BaseRate(rateRows, a);
}

bool MayChoose(const core::Item2& bless, int32_t a) {
    const std::string_view id = bless.id;
    if (id == "50108") return a >= 15 && a <= 19;
    if (id == "50109") return a >= 20 && a <= 24;
    if (OneOf(id, {"50110", "50117"})) return a >= 25;
    if (id == "50118") return a >= 20;
    // A scroll is offered only while it would still raise the level: with useMax 12 that is levels
    // 8 to 11.
    if (Scroll(id)) return a >= 8 && a < bless.useMax;
    return a >= 8;
}

// The pointers lead into the bag's own stacks, so they must not be kept across a change of the
// bag; ShowBlessingProp copies each stack it needs.
std::vector<const core::Item2*> OfferedBlessings(const services::PartnerBag& bag, int32_t a) {
    std::vector<const core::Item2*> offered;
    for (const core::Item2& stack : bag.itemlist) {
        if (offered.size() == kBlessingButtons) break;
        if (stack.smallType == kBlessingType && MayChoose(stack, a)) offered.push_back(&stack);
    }
    return offered;
}

// Repeats the level ranges of MayChoose with a reason to show, so the two functions must be
// changed together.
std::string ChooseRefusal(const core::Item2& bless, int32_t a, const std::string& coloured) {
    const std::string_view id = bless.id;
    if (Scroll(id) && bless.useMax < a)
        return "当前装备的强化等级已经超过" + coloured + "道具的效果";
    if (id == "50117" && a < 25) return coloured + "十分稀有，建议在强化等级>=25使用";
    if (id == "50118" && a < 20) return coloured + "十分稀有，建议在强化等级>=20使用";
    if ((id == "50110" && a < 25) || (id == "50109" && (a < 20 || a > 24)) ||
        (id == "50108" && (a < 15 || a > 19)))
        return coloured + bless.introduce;
    return "";
}

// A bag without stones shows 0, and without a blessing the empty id makes GetPerson return the
// plain table rate.
std::string EnhanceText(const core::PlayerCopy& partner, services::PartnerBag& bag,
                        const core::Equipment2& curE, const core::Item2* bless,
                        const std::vector<std::string>& rateRows) {
    const int32_t a = SlotLevel(partner, curE);
    const core::Item2* stones = GetBagItem(bag, kEnhanceStone);
    return "<color=yellow>需要强化的装备:</color>" + GetQualityColor(curE) +
           "<color=yellow>\n装备目前强化等级:</color>" + std::to_string(a) +
           "<color=yellow>\n强化必要材料:1/</color>" + std::to_string(stones ? stones->count : 0) +
           "<color=yellow>\n使用祝福道具:</color>" + (bless ? GetQualityColor(*bless) : "无") +
           "<color=yellow>\n强化成功率:</color>" +
           Percent(GetPerson(bless ? std::string_view(bless->id) : "", a, rateRows)) + "%";
}

std::string WarningText(const core::PlayerCopy& partner, int32_t a) {
    if (a < 12) return "角色80级以上可以强化装备\n使装备的基础属性增加";
    return "<color=red>强化等级>=12时\n失败有" + std::to_string(partner.log.equipReduce) +
           "%概率会掉1级</color>";
}

Attempt Enhance(EnhanceWorld& world, const core::Equipment2& curE, const std::string& blessingID) {
    Attempt out;
    Told& told = out.told;
    int32_t* level = Level(world.partner, curE);
    // An area outside the twelve slot names ends here with nothing told, paid or marked as
    // attempted.
    if (!level) return out;
    const int32_t a = *level;
    core::Item2* stones = GetBagItem(world.bag, kEnhanceStone);
    // Both stock checks come before the first spend, so a missing blessing does not cost a stone.
    if (!stones || stones->count <= 0) {
        told.Tip("缺少强化必要材料" + world.tableName(kEnhanceStone));
        return out;
    }
    int32_t r = 0;
    int32_t u = 0;
    if (!blessingID.empty()) {
        core::Item2* bless = GetBagItem(world.bag, blessingID);
        if (!bless || bless->count <= 0) {
            told.Tip("道具不足:" + world.tableName(blessingID));
            return out;
        }
        // The rate and useMax are read before the spend, since bless may no longer point at this
        // stack afterwards.
        r = GetPerson(bless->id, a, world.rateRows);
        u = bless->useMax;
        // A copy is handed over because AddItem changes the bag that bless points into.
        const core::Item2 held = *bless;
        told.Add(AddItem(world.bag, world.partner, held, -1, GetQualityColor(held)));
    }
    // The blessing's spend may have moved the stacks: the stone is looked up again.
    if (core::Item2* s = GetBagItem(world.bag, kEnhanceStone)) {
        const core::Item2 held = *s;
        told.Add(AddItem(world.bag, world.partner, held, -1, GetQualityColor(held)));
    }
    // From here on the cost is paid, so every return below reports an attempt, even when the level
    // stays as it was.
    out.attempted = true;

    // A useMax other than 0 and these three numbers is taken as a target level: 12 at level 9 sets
    // the slot to 12 with no draw.
    if (u != 0 && u != 300 && u != 5000 && u != 10000) {
        // A scroll sets the level straight to what it names (within the table's levels).
        const int32_t to = std::clamp(u, 0, kTopLevel);
        told.Tip("<color=red>恭喜你！当前强化等级从 " + std::to_string(a) + " 提升至 " +
                 std::to_string(to) + " </color>");
        *level = to;
        out.hide = true;
        return out;
    }
    bool success = u != 0;
    if (!success) {
        // Without a blessing r is still 0, so the table's rate for the level is taken.
        if (r == 0) r = BaseRate(world.rateRows, a);
        // Range leaves out its upper end, so the draw is 0 to 9999: a rate of 2500 wins on 0 to
        // 2499, one time in four, and a rate of 0 cannot win.
        success = world.random.Range(0, 10000) < r;
    }
    if (success) {
        const int32_t n = a + 1;
        *level = n;
        told.Toast("<color=red>恭喜你！强化等级提升至<color=red>" + std::to_string(n) +
                   "</color></color>");
        if (n >= kTopLevel) {
            told.Toast("<color=red>恭喜你！强化等级已达上限</color>");
            out.hide = true;
        }
        if (OneOf(blessingID, {"50108", "50109", "50110"})) out.hide = true;
        return out;
    }
    // The order matters: the draw for a lost level is made only from level 12 up and only without
    // a protecting blessing. A loss therefore leaves at least level 11.
    if (a <= 11) {
        told.Toast("<color=blue>强化失败，强化等级>=12时会降低1级</color>");
    } else if (blessingID == "50102") {
        told.Toast("<color=blue>强化失败，<color=red>祝福石</color>生效，此次强化不降级</color>");
    } else if (blessingID == "50118") {
        told.Toast(
            "<color=blue>强化失败，<color=red>薛定谔之石</color>生效，此次强化不降级</color>");
    } else if (OneOf(blessingID, {"50108", "50109", "50110"})) {
        told.Toast("<color=blue>强化失败，<color=red>地煞石</color>生效，此次强化不降级</color>");
    } else if (world.random.Range(1, 100) < world.partner.log.equipReduce) {
        *level = a - 1;
        told.Toast("<color=blue>强化失败，等级降低至" + std::to_string(a - 1) + "</color>");
    } else {
        told.Toast("<color=blue>强化失败</color>");
    }
    return out;
}

// --- The view ------------------------------------------------------------------------------

namespace {

PartnerHub* Hub() { return services::Services().Live<PartnerHub>(); }

// Falls back to the bare id when the configuration is not live or has no such item, so a message
// can still be built.
std::string TableName(std::string_view id) {
    data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
    std::optional<core::Item2> row = config ? config->GetItem(id) : std::nullopt;
    return row ? GetQualityColor(*row) : std::string(id);
}

}  // namespace

engine::Node* EnhanceEquipment::At(std::string_view path) const {
    return node() ? node()->Find(path) : nullptr;
}

// The buttons are bound at the first enabling with a partner of level 80 or more. Earlier
// enablings leave bound_ false and so try again later, and once it is set the handlers are not
// attached a second time.
void EnhanceEquipment::OnEnabled() {
    if (bound_) return;
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!p || p->level < 80) return;
    bound_ = true;
    combat::OnClick(At("Panel/Sure"), [this] { Enhance(); });
    combat::OnClick(At("Panel/BlessingProp"), [this] { ShowBlessingProp(); });
    for (const char* close : {"BG", "Panel/Return"})
        combat::OnClick(At(close), [this] { CloseSelectBless(); });
}

void EnhanceEquipment::Open(const core::Equipment2& curE) {
    // The view keeps its own copy of the piece. The level is still current, because it is looked
    // up in the partner's record by slot and not in the piece.
    curE_ = curE;
    Init(nullptr, true);
}

void EnhanceEquipment::Init(const core::Item2* bless, bool init) {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    services::PartnerBag* bag = services::Services().partner().bag();
    if (!p || !bag) return;
    // Only a fresh opening takes this branch; a redraw after a choice or an attempt must skip it,
    // or the chosen blessing would be cleared.
    if (init) {
        data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
        std::optional<std::string> text = config ? config->Text(kRateTable) : std::nullopt;
        if (!text) engine::Log::Error(std::string(kRateTable) + ": resource not found");
        // The rows are copied because the text they are cut from is local. A missing table leaves
        // no rows, which makes the base rate 0 at each level.
        ratelist_ = text ? core::SplitCopies(*text, '&') : std::vector<std::string>{};
        blessingID_.clear();
        combat::SetActive(At("Panel/SelectBless"), false);
        node()->SetActive(true);
    }
    combat::SetText(At("Panel/Text_02"), EnhanceText(*p, *bag, curE_, bless, ratelist_));
    combat::SetText(At("Panel/Text_01"), WarningText(*p, SlotLevel(*p, curE_)));
    runtime().MarkChanged();
}

void EnhanceEquipment::ShowBlessingProp() {
    engine::Node* list = At("Panel/SelectBless");
    core::PlayerCopy* p = services::Services().partner().livePartner();
    services::PartnerBag* bag = services::Services().partner().bag();
    PartnerHub* hub = Hub();
    if (!list || !p || !bag || !hub) return;
    // The same button opens and closes the list.
    if (list->activeSelf()) {
        list->SetActive(false);
        runtime().MarkChanged();
        return;
    }
    const int32_t a = SlotLevel(*p, curE_);
    if (a < 8) {
        hub->ShowTip("强化等级>=8才可以使用祝福道具", true, false);
        return;
    }
    const std::vector<const core::Item2*> offered = OfferedBlessings(*bag, a);
    // Runs over all the buttons, not just the offered stacks, so those left from a longer list are
    // hidden.
    for (std::size_t i = 0; i < kBlessingButtons; ++i) {
        const std::string button = "Button_" + std::to_string(i);
        engine::Node* b = list->Find(button);
        if (i >= offered.size()) {
            combat::SetActive(b, false);
            continue;
        }
        // The handler below outlives this call, so it captures a copy and not a pointer into the
        // bag.
        const core::Item2 copy = *offered[i];
        // Stops before the list is shown, so an empty stack cannot be chosen.
        if (copy.count <= 0) {
            hub->ShowTip("材料不足，无法选择此道具", true, false);
            return;
        }
        combat::SetText(b ? b->Find("Text") : nullptr,
                        GetQualityColor(copy) + "*" + std::to_string(copy.count));
        combat::Rebind(b, [this, copy, a] { Choose(copy, a); });
        combat::SetActive(b, true);
    }
    list->SetActive(true);
    runtime().MarkChanged();
}

void EnhanceEquipment::Choose(const core::Item2& bless, int32_t a) {
    PartnerHub* hub = Hub();
    if (!hub) return;
    const std::string coloured = GetQualityColor(bless);
    const std::string refusal = ChooseRefusal(bless, a, coloured);
    if (!refusal.empty()) {
        hub->ShowTip(refusal, true, false);
        return;
    }
    // Only the id is kept; each attempt looks the stack up again and so sees its current count.
    blessingID_ = bless.id;
    hub->ShowToast("你选择了" + coloured);
    combat::SetActive(At("Panel/SelectBless"), false);
    // Passes false so that the id just stored survives.
    Init(&bless, false);
}

// Closes one layer at a time: the open list first, and the whole view only when no list is open.
void EnhanceEquipment::CloseSelectBless() {
    engine::Node* list = At("Panel/SelectBless");
    if (list && list->activeSelf()) {
        list->SetActive(false);
    } else {
        node()->SetActive(false);
    }
    runtime().MarkChanged();
}

void EnhanceEquipment::Enhance() {
    engine::Node* list = At("Panel/SelectBless");
    // With the list open, the button only closes it and spends nothing.
    if (list && list->activeSelf()) {
        list->SetActive(false);
        runtime().MarkChanged();
        return;
    }
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    services::PartnerBag* bag = face.bag();
    engine::Random* random = runtime().services().random;
    if (!p || !bag || !random) return;
    EnhanceWorld world{*bag, *p, ratelist_, TableName, *random};
    // The namespace must be named here, because the member Enhance hides the free function.
    const Attempt attempt = partner::Enhance(world, curE_, blessingID_);
    // Told before the check below, so that a refusal also reaches the player.
    Tell(attempt.told);
    if (!attempt.attempted) return;
    // The worn piece's description and the sheet read the slot's level.
    face.UpdateALLUI();
    if (attempt.hide) node()->SetActive(false);
    face.SaveGame(false);
    UpdateBlessUI();
    runtime().MarkChanged();
}

void EnhanceEquipment::UpdateBlessUI() {
    services::PartnerBag* bag = services::Services().partner().bag();
    if (!bag) return;
    const core::Item2* held = blessingID_.empty() ? nullptr : GetBagItem(*bag, blessingID_);
    // A used-up blessing keeps its id and the old texts, so the next attempt is refused as short
    // of items until another is chosen or the view is opened anew.
    if (!blessingID_.empty() && (!held || held->count <= 0)) {
        if (PartnerHub* hub = Hub())
            hub->ShowTip("警告！祝福道具已经用完:" + TableName(blessingID_), true, false);
        return;
    }
    Init(held, false);
}

}  // namespace partner
