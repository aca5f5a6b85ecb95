/*
 * Carries an equipment action from a button press to a changed partner record in two layers. A
 * rule such as `Wear` or `Reforge` works on a `PieceWorld` of references, finishes its checks and
 * the lookups that can fail before its first change, and returns a `Told` with the messages and
 * the `done` flag. A door such as `SellEquipment` builds that world from the live services for one
 * call, passes the messages to `Tell` and refreshes the views only on success. Selling and star-up
 * wait for a dialog, so their rule runs later and must find the piece again by id. Stones are
 * granted and spent through `AddItem`, whose own texts join the action's through `Told::Add`.
 */
#include "partner/equipment_actions.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "combat/fight_ui.hpp"
#include "data/config/load_config.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "partner/colors.hpp"
#include "partner/enhancement.hpp"
#include "partner/equipment.hpp"
#include "partner/gem_sockets.hpp"
#include "partner/shell.hpp"

namespace partner {

// Copies only the texts that are set, toast before tip, so the bag's messages land in `said` at
// the point of the grant or spend. `done` is left alone: the caller decides whether the whole
// action succeeded.
void Told::Add(const Change& change) {
    if (!change.toast.empty()) Toast(change.toast);
    if (!change.tip.empty()) Tip(change.tip);
}

// Filters `said` without reordering it, which is what lets `LastTip` take the back element as the
// latest dialog.
std::vector<std::string> Told::Of(Kind kind) const {
    std::vector<std::string> out;
    for (const Message& m : said) {
        if (m.kind == kind) out.push_back(m.text);
    }
    return out;
}

std::string Told::LastTip() const {
    const std::vector<std::string> tips = Of(Kind::Tip);
    return tips.empty() ? std::string() : tips.back();
}

namespace {

constexpr const char* kStarStone = "70205";
constexpr const char* kReforgeStone = "70202";

// The first bag piece with this id, or the list's end.
std::vector<core::Equipment2>::iterator FindPiece(services::PartnerBag& bag, std::string_view id) {
    // The iterator points at the live piece and holds only until `equipmentlist` changes. Callers
    // therefore move the piece out before they erase it, and do not use the iterator afterwards.
    return std::find_if(bag.equipmentlist.begin(), bag.equipmentlist.end(),
                        [id](const core::Equipment2& e) { return e.id == id; });
}

// The stones' grant, or why it cannot happen: the catalogue must hold the stone.
std::optional<core::Item2> StoneRow(PieceWorld& world, const char* id, Told& told) {
    // An empty `catalogue` function is treated like an unknown item, since calling an empty
    // `std::function` would throw. On none the player has already been told, so the caller just
    // returns what it has.
    std::optional<core::Item2> row = world.catalogue ? world.catalogue(id) : std::nullopt;
    if (!row) {
        engine::Log::Error(std::string("A_New_Config/Prop has no item ") + id);
        told.Tip("物品异常");
    }
    return row;
}

// `row` supplies both the item to add and its coloured name. The texts of the grant go into `told`
// at once, so they come before any summary the caller adds later.
void Grant(PieceWorld& world, const core::Item2& row, int64_t count, Told& told) {
    told.Add(AddItem(world.bag, world.partner, row, count, GetQualityColor(row)));
}

std::string StonesText(int64_t k) {
    return "红色装备额外获得" + std::to_string(k) + "个<color=#3DFF00>升星石</color>";
}

}  // namespace

std::string QualityName(int quality) {
    static constexpr const char* kNames[] = {"绿色", "蓝色", "紫色", "黄色", "红色"};
    // Qualities count from 1 and the array from 0, so quality 5 reads index 4, "红色". The range
    // test comes first and keeps 0 or 6 from reading outside the array.
    return quality >= 1 && quality <= 5 ? kNames[quality - 1] : "";
}

// Integer division sets the steps: level 293 gives 293 / 98 - 1 = 1 stone, level 294 gives 2 and
// level 392 gives 3. Level 200 gives 1, so the result never falls below one stone.
int64_t RedPieceStones(int32_t level) { return level < 200 ? 1 : level / 98 - 1; }

std::string BagCounter(const services::PartnerBag& bag, const core::PlayerCopy& partner) {
    return "背包：" + std::to_string(bag.equipmentlist.size()) + "/" +
           std::to_string(partner.maxBag);
}

Told Wear(PieceWorld& world, const core::Equipment2& curE) {
    Told told;
    auto it = FindPiece(world.bag, curE.id);
    if (it == world.bag.equipmentlist.end()) return told;
    // `lvReduce` lowers the requirement: a level 100 piece with a reduction of 5 can be worn from
    // partner level 95.
    if (world.partner.level < it->level - it->lvReduce) {
        told.Tip("角色需要" + std::to_string(it->level) + "才能穿戴此装备");
        return told;
    }
    // The slot number has to be read before the piece is moved out below, because it comes from
    // the piece's `area` text.
    const int s = GetEquipIndex(*it);
    if (s < 1) {
        // A slot name outside the twelve has no place to go: it stays in the bag.
        told.Tip("装备异常");
        return told;
    }
    // Taken out of the bag first, so the bag never holds both pieces at once and the `push_back`
    // below cannot disturb an iterator still in use.
    core::Equipment2 piece = std::move(*it);
    world.bag.equipmentlist.erase(it);
    std::vector<core::Equipment2>& worn = world.partner.equipList;
    // A short worn list is filled up with empty pieces to the twelve slots. This must happen
    // before `slot` is bound, since a resize can move the elements. Slot 1 then sits at index 0.
    if (worn.size() < 12) worn.resize(12);
    core::Equipment2& slot = worn[static_cast<std::size_t>(s - 1)];
    // An empty `nick` marks a placeholder, which is overwritten below. A real piece is named in
    // the chat line before it is moved, while its fields are still intact.
    if (!slot.nick.empty()) {
        told.Chat("已将替换下来的" + GetQualityColor(slot) + "放至背包");
        world.bag.equipmentlist.push_back(std::move(slot));
    }
    slot = std::move(piece);
    told.done = true;
    return told;
}

Told Sell(PieceWorld& world, const core::Equipment2& curE) {
    Told told;
    auto it = FindPiece(world.bag, curE.id);
    if (it == world.bag.equipmentlist.end()) {
        told.Tip("不存在的装备");
        return told;
    }
    if (it->lockItem) {
        told.Tip("此装备已经上锁，无法出售");
        return told;
    }
    const bool red = it->quality == 5;
    std::optional<core::Item2> stone;
    // The stone is looked up before the piece leaves the bag, so a catalogue without it ends the
    // sale with nothing lost. Pieces of other qualities skip the lookup.
    if (red && !(stone = StoneRow(world, kStarStone, told))) return told;
    // Kept after the erase because the price, the stone count and the toast are all read from it.
    const core::Equipment2 sold = std::move(*it);
    world.bag.equipmentlist.erase(it);
    // A red piece of level 300 brings 5 * 300 = 1500, and its stones are 300 / 98 - 1 = 2.
    const int64_t v = static_cast<int64_t>(sold.quality) * sold.level;
    world.partner.AddLingshi(static_cast<float>(v));
    std::string toast = GetQualityColor(sold) + "已经被回收，获得" + std::to_string(v) + "V币";
    if (red) {
        const int64_t k = RedPieceStones(sold.level);
        Grant(world, *stone, k, told);
        toast += "，" + StonesText(k);
    }
    told.Toast(std::move(toast));
    told.done = true;
    return told;
}

Told Clear(PieceWorld& world, int qua) {
    Told told;
    if (qua == 999) {
        told.Tip("暂未开放");
        return told;
    }
    // The same test drives the count and the erase below, so the totals paid match the pieces
    // removed. Locked pieces are neither counted nor erased.
    const auto recycled = [qua](const core::Equipment2& e) {
        return !e.lockItem && e.quality == qua;
    };
    int64_t n = 0;
    int64_t k = 0;
    float v = 0;
    // First pass only adds up and changes nothing. Two red pieces of levels 150 and 300 give n =
    // 2, v = 750 + 1500 = 2250 and k = 1 + 2 = 3.
    for (const core::Equipment2& e : world.bag.equipmentlist) {
        if (!recycled(e)) continue;
        ++n;
        v += static_cast<float>(e.quality) * static_cast<float>(e.level);
        if (qua == 5) k += RedPieceStones(e.level);
    }
    std::optional<core::Item2> stone;
    // `k` is above zero only when at least one red piece matched, as each gives a stone or more. A
    // missing stone row stops here, before the bag is touched.
    if (k > 0 && !(stone = StoneRow(world, kStarStone, told))) return told;
    // From here on nothing refuses. With no matching piece the action still ends as done and
    // reports a count of 0.
    std::erase_if(world.bag.equipmentlist, recycled);
    if (k > 0) {
        Grant(world, *stone, k, told);
        told.Toast(StonesText(k));
    }
    world.partner.AddLingshi(v);
    told.Toast("共回收" + std::to_string(n) + "件装备，获得V币*" + combat::FloatText(v));
    told.done = true;
    return told;
}

Told SetClearEquipment(core::PlayerCopy& partner, int quaIndex, bool ison) {
    Told told;
    if (quaIndex < 0 || quaIndex > 4) return told;
    std::vector<bool>& flags = partner.log.clearlist;
    // Growing the list keeps the flags already set and starts the added ones as off; a list of
    // five or more is not resized.
    if (flags.size() < 5) flags.resize(5, false);
    flags[static_cast<std::size_t>(quaIndex)] = ison;
    told.Toast(std::string(ison ? "设置" : "取消") + "成功，系统将" + (ison ? "" : "不") +
               "会自动分解所有" + QualityName(quaIndex + 1) + "品质的装备");
    told.done = true;
    return told;
}

int64_t StarCost(int32_t star, int32_t level) {
    // Six star counts give bases 10, 15, 20, 25, 30 and 35. A piece with 2 stars at level 450
    // costs 20 * (4 - 1) = 60, while at level 250 the factor is 1 and it costs 20. The 64-bit cast
    // keeps the product from overflowing a 32-bit integer.
    const int64_t base = 10 + 5 * static_cast<int64_t>(star);
    return base * std::max<int64_t>(1, level / 100 - 1);
}

StarAsk AskUpStar(const core::PlayerCopy& partner, const core::Equipment2& curE) {
    StarAsk ask;
    // The tests run in order and the first that fits sets the refusal. `cost` and `question` are
    // filled only in the last branch, so a caller must look at `refusal` before using them.
    if (partner.level < 200) {
        ask.refusal = "200级开放装备升星";
    } else if (curE.star == 6) {
        ask.refusal = "星级已经升至最高！";
    } else if (curE.star < 0 || curE.star > 6) {
        ask.refusal = "意外的参数" + std::to_string(curE.star);
    } else {
        ask.cost = StarCost(curE.star, curE.level);
        ask.question = "是否消耗 " + std::to_string(ask.cost) +
                       " 颗升星石提升装备星级，更换装备后，星级不会继承，也不会返还材料";
    }
    return ask;
}

Told UpStar(PieceWorld& world, const core::Equipment2& curE, int64_t cost) {
    Told told;
    core::Item2* stones = GetBagItem(world.bag, kStarStone);
    // The stock is checked against the cost the player agreed to, not a newly computed one. No
    // stack at all counts as too few.
    if (!stones || stones->count < cost) {
        told.Tip("需要消耗 " + std::to_string(cost) + " 颗升星石提升此装备星级");
        return told;
    }
    core::Equipment2* piece = nullptr;
    std::vector<core::Equipment2>& worn = world.partner.equipList;
    for (std::size_t i = 0; i < worn.size() && i < 12; ++i) {
        // A placeholder has an empty `area` and is skipped, so it can't be taken for the piece
        // even if the ids happen to match.
        if (worn[i].id != curE.id || worn[i].area.empty()) continue;
        // Indexes 10 and 11 are slots 11 and 12. Finding the id there ends the action at once
        // instead of going on to the bag.
        if (i >= 10) {
            told.Tip("特殊装备暂时不支持升星");
            return told;
        }
        piece = &worn[i];
        break;
    }
    if (!piece) {
        auto it = FindPiece(world.bag, curE.id);
        if (it == world.bag.equipmentlist.end()) return told;
        piece = &*it;
    }
    // The star on a copy first: a piece that takes none (six stars by now, a broken
    // table row) costs nothing.
    core::Equipment2 starred = *piece;
    const StarResult star = AddStar(starred, world.equipRows);
    if (star.refused) {
        told.Tip(star.text);
        return told;
    }
    // A copy, so the row handed to `AddItem` does not refer into the bag that the same call
    // reduces.
    const core::Item2 held = *stones;
    const Change paid = AddItem(world.bag, world.partner, held, -cost, GetQualityColor(held));
    told.Add(paid);
    // The real piece is still untouched here, so a payment that did not go through leaves it
    // without the star.
    if (!paid.done) return told;
    *piece = std::move(starred);
    // The new star count is read from `piece`, because `starred` has just been moved from.
    told.Toast("升星成功，当前星级为<color=red>" + std::to_string(piece->star) +
               "星</color>\n<color=red>" + star.text + "</color>");
    told.done = true;
    return told;
}

int32_t ReforgeLevel(int32_t level) {
    // Integer division cuts toward zero, so `a` is 0 for levels 1 to 199, 1 from 200 and 2 from
    // 300.
    const int32_t a = (level - 100) / 100;
    // Rounds the level down to a ten and adds one ten per `a`: level 250 gives 250 + 10 = 260, and
    // level 365 gives 360 + 20 = 380.
    int32_t next = level / 10 * 10 + 10 * a;
    static constexpr struct {
        int32_t from, to;
    } kBands[] = {{280, 299}, {370, 399}, {460, 499}, {550, 599},
                  {640, 699}, {730, 799}, {820, 899}, {910, 999}};
    // The bands don't overlap, so at most one adds its ten. Level 279 stays at 270 + 10 = 280,
    // while level 285 becomes 280 + 10 + 10 = 300.
    for (const auto& band : kBands) {
        if (level >= band.from && level <= band.to) next += 10;
    }
    return next;
}

namespace {

// The slot roll that makes a red piece of the old slot; 0 (a random piece) for others.
int SlotRoll(std::string_view area) {
    static constexpr struct {
        const char* area;
        int roll;
    } kRolls[] = {{"战盔", 8856}, {"项链", 7710}, {"戒指", 6564}, {"玉佩", 5418},
                  {"战靴", 4272}, {"长剑", 2849}, {"铠甲", 1426}, {"短裤", 2}};
    // The match is on the exact slot name. A slot missing from the table falls through to 0, which
    // makes `CreatEquipment` draw both quality and slot, so such a piece may come back in another
    // slot.
    for (const auto& r : kRolls) {
        if (area == r.area) return r.roll;
    }
    return 0;
}

}  // namespace

Told Reforge(PieceWorld& world, const core::Equipment2& curE) {
    Told told;
    if (curE.level < 60) {
        told.Tip(
            "60级以上的装备可重铸，重铸后装备的等级会比角色等级高一个等级，这个等级和重铸后的"
            "装备拥有的穿戴等级降低的词条有关");
        return told;
    }
    const int32_t level = world.partner.level;
    // The same `a` serves as the stone price and, times ten, as the level lead the piece needs. At
    // partner level 350 it is 2: two stones, and a piece of at least level 370.
    const int32_t a = (level - 100) / 100;
    const int32_t b = 10 * a;
    core::Item2* stones = GetBagItem(world.bag, kReforgeStone);
    if (!stones || stones->count < a) {
        told.Tip("重铸需要" + std::to_string(a) + "个重铸石，装备每100级增加1个消耗");
        return told;
    }
    if (curE.level - b < level) {
        told.Tip("被重铸的装备至少要超过角色等级" + std::to_string(b) + "级");
        return told;
    }
    auto it = FindPiece(world.bag, curE.id);
    // Without a random source no piece can be rolled, so the action ends silently, as it does when
    // the piece has left the bag.
    if (it == world.bag.equipmentlist.end() || !world.random) return told;
    core::Equipment2 fresh;
    // The table's last row is the highest band a piece can be made of.
    const int32_t last =
        world.equipRows.empty() ? 0 : static_cast<int32_t>(world.equipRows.size() - 1) * 10;
    // Rows stand for steps of ten levels starting at index 0, so a table of 31 rows caps the new
    // piece at level 300. An empty table gives 0, and the roll then refuses it for want of a row.
    fresh.level = std::min(ReforgeLevel(level), last);
    // Rolled into a separate piece while the old one is still in the bag, so a failed roll leaves
    // the old piece and the stones as they were. The maker text records the old piece's level.
    const RollResult rolled =
        CreatEquipment(fresh, "重铸" + std::to_string(it->level), SlotRoll(it->area),
                       world.equipRows, *world.random, world.partner, world.clockSeconds);
    if (!rolled.ok) {
        engine::Log::Error("partner reforge: " + rolled.error);
        told.Tip("装备异常");
        return told;
    }
    // Held past the erase so the closing dialog can still name the old piece beside the new one.
    const core::Equipment2 old = std::move(*it);
    world.bag.equipmentlist.erase(it);
    world.bag.equipmentlist.push_back(fresh);
    // Nothing to take when the band costs no stone.
    if (a > 0) {
        const core::Item2 held = *stones;
        told.Add(AddItem(world.bag, world.partner, held, -a, GetQualityColor(held)));
    }
    told.Tip("重铸成功！" + GetQualityColor(old) + "重铸为" + GetQualityColor(fresh));
    told.done = true;
    return told;
}

std::optional<std::string> Lock(services::PartnerBag& bag, const core::Equipment2& curE) {
    auto it = FindPiece(bag, curE.id);
    if (it == bag.equipmentlist.end()) return std::nullopt;
    it->lockItem = !it->lockItem;
    return std::string(it->lockItem ? "解锁" : "上锁");
}

Gate StrongGate(const core::PlayerCopy& partner, const core::Equipment2& curE) {
    if (partner.level < 80) return {"80级开启装备强化功能", false};
    const int s = GetEquipIndex(curE);
    if (s < 1) return {"装备异常", false};
    const std::size_t i = static_cast<std::size_t>(s - 1);
    // Enhancement levels belong to the partner's slots, not to the piece. A list too short to
    // reach this slot is not read and counts as below the limit of 30.
    if (i < partner.strongList.size() && partner.strongList[i] >= 30)
        return {"<color=red>强化等级已达上限</color>", true};
    return {};
}

Gate GemGate(const core::PlayerCopy& partner) {
    if (partner.level > 14) return {};
    return {"15级开启宝石功能", false};
}

// --- The doors ---------------------------------------------------------------------------

namespace {

int64_t ClockSeconds() { return services::Services().cloud().nowtime().time_since_epoch().count(); }

// Runs `f` over the live partner's world; nothing before the partner has started.
template <class F>
void WithWorld(F&& f) {
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    services::PartnerBag* bag = face.bag();
    if (!p || !bag) return;
    data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
    // `PieceWorld` keeps the rows by reference, so the fallback has to outlive this call's
    // temporaries; a static does. With no live config the rules see an empty table and a catalogue
    // that finds nothing.
    static const std::vector<std::string> kNone;
    engine::Runtime* rt = engine::Runtime::Current();
    PieceWorld world{
        *bag,
        *p,
        config ? config->equiplist : kNone,
        [config](std::string_view id) { return config ? config->GetItem(id) : std::nullopt; },
        rt ? rt->services().random : nullptr,
        ClockSeconds()};
    f(world);
}

PartnerHub* Hub() { return services::Services().Live<PartnerHub>(); }

engine::Node* Under(std::string_view path) {
    PartnerHub* hub = Hub();
    // The path starts at the hub's own node. No hub, no node and no match all give null, so
    // callers test the result before using it.
    return hub && hub->node() ? hub->node()->Find(path) : nullptr;
}

void HideDetail() {
    if (engine::Node* view = Under("ShowEquipment")) view->SetActive(false);
}

// The bag page redrawn on `tab` ("" the tab shown), when the page is built and shown: a
// hidden page draws itself when it opens, and an action on a worn piece (from the role
// page) must not bring the bag up over it.
void RedrawBag(const std::string& tab) {
    engine::Node* bag = Under("Bag");
    if (!bag || !bag->activeInHierarchy()) return;
    services::Panel* page = services::Services().panels().Find("Partner/Bag");
    if (page && !page->NotBuilt()) page->Open(services::PanelArgs{{}, tab});
}

// The refresh after an action: the detail view goes, the top bar and bag are redrawn
// and the partner saved.
void Refresh() {
    // The detail view shows a copy of the piece that may just have left the bag, so it is hidden
    // before the rest is redrawn. The save comes last and thus holds the finished change.
    HideDetail();
    services::Partner& face = services::Services().partner();
    face.UpdateTopUI();
    RedrawBag("");
    face.SaveGame(false);
}

void UpdateEquip() {
    if (auto* ui = services::Services().Live<PartnerInterface>()) ui->UpdateEquip();
}

// A confirmation dialog whose "Sure" runs `then`.
void Confirm(const std::string& question, std::function<void()> then) {
    PartnerHub* hub = Hub();
    engine::Node* dialog = hub ? hub->ShowTip(question, true, false) : nullptr;
    combat::OnClick(dialog ? dialog->Find("Sure") : nullptr, std::move(then));
}

}  // namespace

void Tell(const Told& told) {
    PartnerHub* hub = Hub();
    if (!hub) return;
    // Messages go out in the order the rule added them. Tips open a dialog, toasts and chat lines
    // go to their own hub calls.
    for (const Told::Message& m : told.said) {
        switch (m.kind) {
            case Told::Kind::Tip:
                hub->ShowTip(m.text, true, false);
                break;
            case Told::Kind::Toast:
                hub->ShowToast(m.text);
                break;
            case Told::Kind::Chat:
                hub->AddChat(m.text, true);
                break;
        }
    }
}

void UseEquipment(const core::Equipment2& curE) {
    WithWorld([&](PieceWorld& world) {
        const Told told = Wear(world, curE);
        Tell(told);
        if (!told.done) return;
        // The counter is written straight to its text node because `RedrawBag` skips a page that
        // isn't shown.
        if (engine::Node* counter = Under("Bag/BagSize/Text"))
            combat::SetText(counter, BagCounter(world.bag, world.partner));
        UpdateEquip();
        Refresh();
    });
}

void SellEquipment(const core::Equipment2& curE) {
    // Captured by value: the click comes after this function has returned, when the caller's
    // reference may be gone. The world is also built only at the click, so `Sell` checks the piece
    // and its lock as they are then.
    Confirm(kSellQuestion, [curE] {
        WithWorld([&](PieceWorld& world) {
            const Told told = Sell(world, curE);
            Tell(told);
            if (told.done) Refresh();
        });
    });
}

void ClearEquipment(int qua) {
    WithWorld([&](PieceWorld& world) {
        const Told told = Clear(world, qua);
        Tell(told);
        if (told.done) Refresh();
    });
}

void SetClearEquipmentFlag(int quaIndex, bool ison) {
    WithWorld([&](PieceWorld& world) {
        const Told told = SetClearEquipment(world.partner, quaIndex, ison);
        // An index out of range ends without a message or a save. A flag that was set is saved
        // before the player is told.
        if (!told.done) return;
        services::Services().partner().SaveGame(false);
        Tell(told);
    });
}

void UpStarEquipment(const core::Equipment2& curE) {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!p) return;
    const StarAsk ask = AskUpStar(*p, curE);
    if (!ask.refusal.empty()) {
        if (PartnerHub* hub = Hub()) hub->ShowTip(ask.refusal, true, false);
        return;
    }
    // The quoted cost travels with the copy of the piece, so the amount spent is the one shown in
    // the question.
    Confirm(ask.question, [curE, cost = ask.cost] {
        WithWorld([&](PieceWorld& world) {
            const Told told = UpStar(world, curE, cost);
            Tell(told);
            if (!told.done) return;
            RedrawBag("Equipment");
            UpdateEquip();
            HideDetail();
            services::Services().partner().SaveGame(false);
        });
    });
}

void ResetLVEquipment(const core::Equipment2& curE) {
    WithWorld([&](PieceWorld& world) {
        const Told told = Reforge(world, curE);
        if (told.done) {
            HideDetail();
            RedrawBag("");
        }
        Tell(told);
    });
}

std::optional<std::string> LockEquipment(const core::Equipment2& curE) {
    services::PartnerBag* bag = services::Services().partner().bag();
    std::optional<std::string> label = bag ? Lock(*bag, curE) : std::nullopt;
    // Redrawn only when a piece was flipped; with no label nothing has changed.
    if (label) RedrawBag("Equipment");
    return label;
}

void StrongEquipment(const core::Equipment2& curE) {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    PartnerHub* hub = Hub();
    if (!p || !hub) return;
    const Gate gate = StrongGate(*p, curE);
    // The refusal is told before any panel lookup, as a toast for the enhancement limit and as a
    // dialog for the other two reasons.
    if (!gate.refusal.empty()) {
        if (gate.toast) {
            hub->ShowToast(gate.refusal);
        } else {
            hub->ShowTip(gate.refusal, true, false);
        }
        return;
    }
    engine::Node* view = Under("ShowEquipment/EnhanceEquipment");
    // The view node and its component are tested separately, so a missing node and a node without
    // the component both end at the not-built notice.
    auto* enhance = view ? view->GetComponent<EnhanceEquipment>() : nullptr;
    if (!enhance) {
        NotBuiltDoor("Partner/ShowEquipment/EnhanceEquipment");
        return;
    }
    enhance->Open(curE);
}

void GemEquipment(const core::Equipment2& curE) {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    PartnerHub* hub = Hub();
    if (!p || !hub) return;
    const Gate gate = GemGate(*p);
    if (!gate.refusal.empty()) {
        hub->ShowTip(gate.refusal, true, false);
        return;
    }
    // The sockets are the gem panel's (`GemSet.Init`): it works on the worn slot the
    // detail view shows.
    (void)curE;
    engine::Node* panel = Under("ShowEquipment/GemPanel");
    auto* sockets = panel ? panel->GetComponent<GemSocketPanel>() : nullptr;
    if (!sockets) {
        NotBuiltDoor("Partner/ShowEquipment/GemPanel");
        return;
    }
    sockets->Init();
}

}  // namespace partner
