/*
 * Changes the partner's stacks, raises the magic treasure, and moves both lists to and from the
 * role's save strings. Grants and spends go through AddItem, which hands its own rules to the
 * shared stack code; LevelUpArtifact pays through it too. Outcomes come back as a Change for the
 * caller to show. PackInto writes whatever the bag holds at that moment, so LoadFrom has to fill
 * the bag first, or the role's saved strings are replaced by an empty bag's.
 */
#include "partner/bag.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "core/json/fields.hpp"
#include "core/save/save_strings.hpp"
#include "items/stack_ledger.hpp"
#include "partner/colors.hpp"
#include "partner/equipment.hpp"

namespace partner {

namespace {

// A log total is 32 bits: held at the ends of its range rather than wrapped.
int32_t AddClamped(int32_t total, int64_t count) {
    // The total is widened before the sum: 2147483000 + 1000 gives 2147484000, which is then held
    // at 2147483647.
    const int64_t sum = static_cast<int64_t>(total) + count;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Totals are kept by name, not by id, so items that share a name share one entry.
template <class Entry>
void AddToLog(std::vector<Entry>& log, const std::string& nick, int64_t count) {
    for (Entry& e : log) {
        if (e.nick == nick) {
            e.count = AddClamped(e.count, count);
            return;
        }
    }
    Entry e;
    e.nick = nick;
    e.count = AddClamped(0, count);
    log.push_back(std::move(e));
}

// Spends keep their sign, so totals in logreduce run downwards from zero. A count of 0 is logged
// there as well.
void Log(core::PlayerCopy& partner, const core::Item2& c, int64_t count) {
    if (count <= 0) {
        AddToLog(partner.logreduce, c.nick, count);
    } else {
        AddToLog(partner.logadd, c.nick, count);
    }
}

std::string Magnitude(int64_t count) {
    // The lowest value has no positive twin in 64 bits.
    if (count == std::numeric_limits<int64_t>::min()) return "9223372036854775808";
    return std::to_string(count < 0 ? -count : count);
}

}  // namespace

// The pointer leads into itemlist itself: adding or removing a stack can invalidate it, so don't
// hold it across an AddItem.
core::Item2* GetBagItem(services::PartnerBag& bag, std::string_view id) {
    for (core::Item2& s : bag.itemlist) {
        if (s.id == id) return &s;
    }
    return nullptr;
}

Change AddItem(services::PartnerBag& bag, core::PlayerCopy& partner, const core::Item2& item,
               int64_t count, const std::string& colouredName) {
    // The partner bag's rules of the shared path: 64-bit amounts, the gained and spent
    // logs by name, the partner's texts. A copy: the caller's record (perhaps one of the
    // bag's own stacks) is never stored or changed.
    struct Rules {
        core::PlayerCopy& partner;
        const core::Item2 c;
        const int64_t count;
        const std::string& colouredName;
        Change change;

        // Leaves change.done false and returns false, so a refusal can be passed straight back as
        // a hook's result.
        bool Refuse(const char* tip) {
            partner.log.logerro += c.nick + c.id + "\n";
            change.tip = tip;
            return false;
        }
        bool MissingSpend() { return Refuse("物品异常"); }
        // Copies the whole record and then sets the count, so whatever count the caller's item
        // carried is ignored.
        bool NewStack(std::vector<core::Item2>& stacks) {
            Log(partner, c, count);
            core::Item2 stack = c;
            stack.count = count;
            stacks.push_back(std::move(stack));
            change.toast = "增加了 " + std::to_string(count) + " 个 " + colouredName;
            return change.done = true;
        }
        // An empty result lets the grant go on, false stops it. The limit is tested by subtraction
        // because the sum itself could overflow: with count 10, a stack above the 64-bit maximum
        // less 10 is refused. This refusal has a tip but no line in the error log.
        std::optional<bool> Divert(std::vector<core::Item2>& stacks, std::size_t index) {
            if (count > 0 && stacks[index].count > std::numeric_limits<int64_t>::max() - count) {
                change.tip = "物品数量超出上限";
                return false;
            }
            return std::nullopt;
        }
        bool Grant(core::Item2& stack) { return Apply(stack); }
        // A spend the stack does not cover takes nothing: taking the whole stack for it
        // would hand out what was asked for while charging less.
        bool Take(core::Item2& stack) {
            // The lowest value is tested first because negating it would overflow. With 5 held, a
            // count of -5 passes and leaves 0, while -6 is refused.
            if (count == std::numeric_limits<int64_t>::min() || -count > stack.count)
                return Refuse("数量不足");
            return Apply(stack);
        }
        // Does no checks of its own: it relies on Divert for the upper limit and on Take for a
        // sufficient stack.
        bool Apply(core::Item2& stack) {
            stack.count += count;
            Log(partner, c, count);
            change.toast = std::string(count < 0 ? "消耗了" : "获得了") + " " + Magnitude(count) +
                           " 个 " + colouredName;
            return change.done = true;
        }
        static bool Emptied(const core::Item2& stack) { return stack.count <= 0; }
        static void Removed() {}
    };
    // The clone matters when item is one of the bag's own stacks, as in LevelUpArtifact: the id,
    // name and texts stay valid even if that stack is removed.
    Rules rules{partner, core::DepthClone(item), count, colouredName, {}};
    items::AddToStacks(bag.itemlist, rules.c.id, count > 0, rules);
    return rules.change;
}

Change LevelUpArtifact(services::PartnerBag& bag, core::PlayerCopy& partner,
                       core::Equipment2& treasure, const std::vector<std::string>& artifactRows,
                       const core::Item2& material) {
    Change change;
    // A negative cost means there is no level beyond the current one.
    const int64_t need = ArtifactLevelCost(treasure, artifactRows);
    if (need < 0) {
        change.tip = "法宝已经达到最高等级";
        return change;
    }
    const core::Item2* held = GetBagItem(bag, material.id);
    const core::Item2& shown = held ? *held : material;
    if (!held || held->count < need) {
        change.tip = "材料不足，需要<color=red>" + std::to_string(held ? held->count : 0) + "/" +
                     std::to_string(need) + "</color>个" + GetQualityColor(shown);
        return change;
    }
    // The new level is tried on a copy before anything is paid, so a row that cannot be applied
    // costs no material and leaves the treasure as it was.
    core::Equipment2 next = treasure;
    next.level += 1;
    const RollResult applied = ApplyArtifactRow(next, artifactRows);
    if (!applied.ok) {
        change.tip = "法宝已经达到最高等级";
        return change;
    }
    change = AddItem(bag, partner, *held, -need, GetQualityColor(shown));
    // The treasure is replaced only once the spend went through; a refusal from AddItem is
    // returned as it stands.
    if (change.done) treasure = std::move(next);
    return change;
}

void PackInto(const services::PartnerBag& bag, core::Player& role) {
    role.equipmentLoad = core::BuildPartnerEquipmentString(bag.equipmentlist, bag.keptEquipment);
    role.bagLoad = core::BuildPartnerItemString(bag.itemlist, bag.keptItems);
}

// Replaces the bag's lists and kept entries instead of merging into them. Each report line starts
// with the name of the string it came from; an empty report means both strings were read without
// errors.
std::vector<std::string> LoadFrom(services::PartnerBag& bag, const core::Player& role) {
    std::vector<std::string> report;
    core::PartnerListRead<core::Equipment2> pieces =
        core::ReadPartnerEquipmentString(role.equipmentLoad);
    bag.equipmentlist = std::move(pieces.list);
    bag.keptEquipment = std::move(pieces.kept);
    for (const std::string& e : pieces.errors) report.push_back("equipmentLoad: " + e);
    core::PartnerListRead<core::Item2> stacks = core::ReadPartnerItemString(role.bagLoad);
    bag.itemlist = std::move(stacks.list);
    bag.keptItems = std::move(stacks.kept);
    for (const std::string& e : stacks.errors) report.push_back("bagLoad: " + e);
    return report;
}

// Can write to the record although it reads like a plain question. When it answers true it leaves
// created clear, so it goes on answering true until the marker is set or equipList is filled.
bool IsNewPartner(core::PlayerCopy& partner) {
    if (partner.created) return false;
    if (!partner.equipList.empty()) {
        partner.created = true;
        return false;
    }
    return true;
}

}  // namespace partner
