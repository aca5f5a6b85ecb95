/*
 * Names, describes, reorders and upgrades the partner's skills. Fixed skill ids decide the name,
 * the upgrade material and the level cap; any other id counts as the plain attack. The panel keeps
 * the chosen slot in `curselect_`: `Choose` sets it and opens the picker, a picker button swaps
 * that slot with its own, and `Upgrade` raises the skill in it. Changes go to the live partner,
 * are saved and then redrawn.
 */
#include "partner/skills.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

#include "combat/fight_ui.hpp"
#include "data/config/load_config.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "partner/fight.hpp"
#include "partner/shell.hpp"

namespace partner {

namespace {

// Material from level L to L + 1, for L = 1 to 49.
constexpr std::array<int64_t, 49> kCosts = {
    10,   20,   30,    40,    50,    70,    90,    110,   130,   150,  200,  250,  310,
    380,  460,  550,   650,   760,   880,   1010,  1300,  1600,  1900, 2200, 2500, 2800,
    3100, 3400, 3700,  4000,  4500,  5000,  5500,  6000,  6500,  7000, 7500, 8000, 8500,
    9000, 9500, 10000, 10500, 11000, 11500, 12000, 12500, 13000, 13500};

std::string Lv(const core::SkillInfo& s) { return "Lv." + std::to_string(s.level); }

// The clamp keeps the index within 0 to 50, so `kSwordSkills` needs 51 entries; a level above 50
// shows the last name.
std::string SwordName(int32_t level) { return kSwordSkills[std::clamp(level, 0, 50)]; }

std::string TwoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

bool IsSlot(int k) { return k >= 0 && k < kSkillSlots; }

// The configuration is looked up at each call, not captured, so the reader holds no pointer to it
// and returns no row while none is live.
ItemRow LiveRows() {
    return [](std::string_view id) -> std::optional<core::Item2> {
        data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
        return config ? config->GetItem(id) : std::nullopt;
    };
}

}  // namespace

std::string GetSkillNick(const core::SkillInfo& skill) {
    if (skill.id == "62101") return Lv(skill) + SwordName(skill.level);
    if (skill.id == "62102") return Lv(skill) + "天罚";
    if (skill.id == "62103") return Lv(skill) + "越战越勇";
    return "普通攻击";
}

std::string GetSkillIntroduce(const core::SkillInfo& skill, const ItemRow& rows) {
    std::string name;
    if (skill.id == "62101") {
        name = SwordName(skill.level);
    } else if (skill.id == "62102") {
        name = "天罚";
    } else if (skill.id == "62103") {
        name = "越战越勇";
    } else {
        return "\n普通的一次攻击";
    }
    // The row adds only the description: without a reader or a row the level and name are still
    // shown.
    const std::optional<core::Item2> row = rows ? rows(skill.id) : std::nullopt;
    return "\n" + Lv(skill) + "<color=orange>" + name + "</color>" + (row ? row->introduce : "");
}

std::string SkillMaterial(std::string_view id) {
    if (id == "62101") return "62131";
    if (id == "62102") return "62132";
    if (id == "62103") return "62133";
    return "";
}

// The table starts at level 1, hence the index `level - 1`: level 1 costs 10, level 10 costs 150
// and level 49 costs 13500. Levels outside 1 to 49 get 99999 instead of reading past the table.
int64_t SkillUpgradeCost(int32_t level) {
    if (level < 1 || level > static_cast<int32_t>(kCosts.size())) return 99999;
    return kCosts[static_cast<std::size_t>(level - 1)];
}

// Swaps whole records, so a skill's level moves with it. A slot out of range or a short skill list
// changes nothing, and equal slots leave the order as it was.
void SwapSkills(core::PlayerCopy& partner, int a, int b) {
    if (!IsSlot(a) || !IsSlot(b) || partner.skilllist.size() < kSkillSlots) return;
    const core::SkillInfo chosen = partner.skilllist[static_cast<std::size_t>(a)];
    partner.skilllist[static_cast<std::size_t>(a)] = partner.skilllist[static_cast<std::size_t>(b)];
    partner.skilllist[static_cast<std::size_t>(b)] = chosen;
}

Change UpgradeSkill(services::PartnerBag& bag, core::PlayerCopy& partner, int slot,
                    const ItemRow& rows,
                    const std::function<std::string(const core::Item2&)>& colour) {
    if (!IsSlot(slot) || static_cast<std::size_t>(slot) >= partner.skilllist.size()) return {};
    core::SkillInfo& s = partner.skilllist[static_cast<std::size_t>(slot)];
    const int32_t L = s.level;
    // The cap is tested before the material. Skill "62102" stops at 30, the others at 50, so the
    // cost lookup below never sees a level above 49.
    if (L >= 50 || (s.id == "62102" && L >= 30)) return Change{false, "", "该技能已经达到满级"};
    const std::string material = SkillMaterial(s.id);
    if (material.empty()) return Change{false, "", "普通攻击不能升级"};
    const int64_t cost = SkillUpgradeCost(L);
    const std::optional<core::Item2> row = rows ? rows(material) : std::nullopt;
    const std::string name = row && colour ? colour(*row) : material;
    core::Item2* stack = GetBagItem(bag, material);
    if (!stack || stack->count < cost) {
        // A missing stack counts as 0 held. The message reads held/needed: at level 5 with 3
        // pieces it ends in "*3/50".
        const int64_t held = stack ? stack->count : 0;
        return Change{
            false, "",
            "材料不足，需要" + name + "*" + std::to_string(held) + "/" + std::to_string(cost)};
    }
    // A copy is handed over because `stack` comes from the bag that `AddItem` is about to change;
    // the negative count takes the material out.
    const core::Item2 spent = *stack;
    Change c = AddItem(bag, partner, spent, -cost, name);
    if (!c.done) return c;
    // The level rises only after the material is gone, so a failed removal leaves the skill as it
    // was.
    s.level += 1;
    c.toast = "技能升级成功";
    return c;
}

// --- The sub-page ------------------------------------------------------------------------

void SkillPanel::Bind() {
    for (int k = 0; k < kSkillSlots; ++k)
        combat::OnClick(node()->Find("SkillGroup/Button_" + TwoDigits(k)),
                        [this, k] { Choose(k); });
}

void SkillPanel::Redraw() {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!p || p->skilllist.size() < kSkillSlots) return;
    for (int k = 0; k < kSkillSlots; ++k)
        combat::SetText(node()->Find("SkillGroup/Button_" + TwoDigits(k) + "/Text"),
                        GetSkillNick(p->skilllist[static_cast<std::size_t>(k)]));
    combat::SetText(
        node()->Find("Introduce/Text"),
        GetSkillIntroduce(p->skilllist[static_cast<std::size_t>(curselect_)], LiveRows()));
    runtime().MarkChanged();
}

void SkillPanel::Choose(int k) {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!p || !IsSlot(k) || p->skilllist.size() < kSkillSlots) return;
    curselect_ = k;
    combat::SetText(node()->Find("Introduce/Text"),
                    GetSkillIntroduce(p->skilllist[static_cast<std::size_t>(k)], LiveRows()));
    for (int j = 0; j < kSkillSlots; ++j) {
        engine::Node* button = node()->Find("SelectSkill/SkillGroup/Button_" + TwoDigits(j));
        combat::SetText(button ? button->Find("Text") : nullptr,
                        GetSkillNick(p->skilllist[static_cast<std::size_t>(j)]));
        // `j` is fixed for each button, but `curselect_` and the live partner are read at the
        // click. The chosen slot number stays the same after the swap: with slot 0 chosen and slot
        // 1 picked, `Redraw` describes the skill that came from slot 1.
        combat::Rebind(button, [this, j] {
            services::Partner& face = services::Services().partner();
            if (core::PlayerCopy* live = face.livePartner()) {
                SwapSkills(*live, curselect_, j);
                // The toast tells the player the order is changed: a restart must not
                // bring the old one back.
                face.SaveGame(false);
            }
            combat::SetActive(node()->Find("SelectSkill"), false);
            if (PartnerHub* hub = services::Services().Live<PartnerHub>())
                hub->ShowToast("更换技能顺序成功");
            Redraw();
        });
    }
    combat::SetActive(node()->Find("SelectSkill"), true);
    runtime().MarkChanged();
}

void SkillPanel::Upgrade() {
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    services::PartnerBag* bag = face.bag();
    if (!p || !bag) return;
    const Change c = UpgradeSkill(*bag, *p, curselect_, LiveRows(), [](const core::Item2& item) {
        return PartnerHub::GetQualityColor(item);
    });
    PartnerHub* hub = services::Services().Live<PartnerHub>();
    // Saving and redrawing come before the hub check, so a missing hub costs only the messages. An
    // invalid slot returns an empty `Change` and shows nothing.
    if (c.done) {
        face.SaveGame(false);
        Redraw();
    }
    if (!hub) return;
    if (!c.toast.empty()) hub->ShowToast(c.toast);
    if (!c.tip.empty()) hub->ShowTip(c.tip, true, false);
}

}  // namespace partner
