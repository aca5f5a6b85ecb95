/*
 * Keeps the VIP and membership tables, writes their benefit texts and sells the next VIP level in
 * two steps. Upgrade on the panel gets a question or a refusal from AskVipUpgrade and shows it as
 * a tip. The tip's Sure button carries the asked level to Confirm, where ConfirmVipUpgrade tests
 * again, raises the level and charges. After a purchase the panel saves and redraws, so its texts
 * follow the changed record.
 */
#include "partner/vip.hpp"

#include <algorithm>
#include <array>

#include "combat/fight_ui.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "partner/equipment.hpp"
#include "partner/shell.hpp"

namespace partner {

namespace {

// The index is the level, so the rows stay in order and kTopVip must equal the last index. A cost
// is the price of leaving its row: going from Vip0 to Vip1 takes 1000000. The per-kill text is not
// computed from the reduction, so the two must be edited together (0.4 goes with "6.6").
constexpr std::array<VipRow, 9> kVip = {{
    {"Vip0", 0, 0, 0, 0.0f, "7", 1000000},
    {"Vip1", 5, 1, 60, 0.1f, "6.9", 5000000},
    {"Vip2", 11, 2, 120, 0.2f, "6.8", 10000000},
    {"Vip3", 18, 3, 180, 0.4f, "6.6", 20000000},
    {"Vip4", 26, 4, 300, 0.6f, "6.4", 30000000},
    {"Vip5", 35, 6, 480, 0.9f, "6.1", 60000000},
    {"Vip6", 45, 8, 660, 1.2f, "5.8", 80000000},
    {"Vip7", 56, 10, 900, 1.6f, "5.4", 100000000},
    {"Vip8", 68, 12, 1260, 2.0f, "5", 0},
}};

constexpr std::array<MemberRow, 6> kMembers = {{{"无", 0, 0},
                                                {"白金会员", 5, 1},
                                                {"铂金会员", 11, 2},
                                                {"王者会员", 18, 3},
                                                {"荣耀会员", 27, 4},
                                                {"冠名大佬", 39, 6}}};

std::string N(int64_t v) { return std::to_string(v); }

// The clamp makes the result usable as a table index even when the stored level is outside 0 to 8.
int32_t ShownLevel(const core::PlayerCopy& p) { return std::clamp(p.vip, 0, kTopVip); }

// The benefit lines of a row; `hours` ends the offline time ("小时" or nothing).
std::string Benefits(const VipRow& r, const char* hours) {
    const std::string a = N(r.attribute);
    // Whole hours by integer division: 660 minutes print as 11. A row that is no multiple of 60
    // would be rounded down.
    return "\n装备掉落+" + N(r.drop) + "%\n伙伴攻击+" + a + "%\n伙伴防御+" + a + "%\n伙伴生命+" +
           a + "%\n离线时间+" + N(r.minutes / 60) + hours + "\n离线效率：" + r.perKill + "秒";
}

}  // namespace

// Unlike ShownLevel, this rejects a level outside the table rather than clamping it.
std::optional<VipRow> NewMethod(int32_t level) {
    if (level < 0 || level > kTopVip) return std::nullopt;
    return kVip[static_cast<std::size_t>(level)];
}

MemberRow NamedMember(int32_t grade) {
    // An unknown grade yields zero bonuses, so MemberText can print it without a check of its own.
    if (grade < 0 || grade >= static_cast<int32_t>(kMembers.size())) return {"", 0, 0};
    return kMembers[static_cast<std::size_t>(grade)];
}

std::string MemberText(int32_t grade) {
    const MemberRow m = NamedMember(grade);
    const std::string a = N(m.attribute);
    return std::string("当前冠名会员等级为：") + m.name + "\n伙伴装备掉落+" + N(m.drop) +
           "%\n伙伴攻击+" + a + "%\n伙伴防御+" + a + "%\n伙伴生命+" + a + "%";
}

std::string VipText(const core::PlayerCopy& partner) {
    const int32_t level = ShownLevel(partner);
    const VipRow& row = kVip[static_cast<std::size_t>(level)];
    std::string t = std::string("当前VB会员等级为") + row.name + Benefits(row, "小时");
    // The top level has no following row; level + 1 would index past the array.
    if (level == kTopVip) {
        t += "\n\n会员已经达到最高等级";
    } else {
        const VipRow& next = kVip[static_cast<std::size_t>(level + 1)];
        t += std::string("\n\n下一级会员等级为") + next.name + Benefits(next, "") + "\n\n";
    }
    return t;
}

VipAsk AskVipUpgrade(const core::PlayerCopy& partner) {
    VipAsk a;
    // The default answer has empty text, which Upgrade takes as nothing to show. It also keeps the
    // top row's cost of 0 from being offered as a price.
    if (partner.vip >= kTopVip) return a;
    a.level = ShownLevel(partner);
    a.cost = kVip[static_cast<std::size_t>(a.level)].cost;
    // The price is compared as a float; the prices in the table all convert exactly.
    if (partner.lingshi >= static_cast<float>(a.cost)) {
        a.ask = true;
        a.text = "是否花费" + N(a.cost) + "V币升级vip";
    } else {
        a.text = "V币不足，升级下一级vip需要V币" + N(a.cost);
    }
    return a;
}

Change ConfirmVipUpgrade(core::PlayerCopy& partner, int32_t askedLevel) {
    // A second confirmation of the same question (or one asked before another upgrade)
    // buys nothing: its price was the old level's.
    if (partner.vip != askedLevel || askedLevel < 0 || askedLevel >= kTopVip) return {};
    // Read by the asked level before the level rises, since the next row holds a different price.
    const int64_t cost = kVip[static_cast<std::size_t>(askedLevel)].cost;
    if (partner.lingshi < static_cast<float>(cost))
        return Change{false, "", "V币不足，升级下一级vip需要V币" + N(cost)};
    partner.vip += 1;
    const float spent = partner.AddLingshi(-static_cast<float>(cost));
    return Change{true, "", "升级成功，消耗V币*" + ConvertNum2(spent)};
}

// --- The sub-page ------------------------------------------------------------------------

void PartnerVipPanel::Redraw() {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!p) return;
    const core::Player* role = core::LiveRole::Find();
    // Without a live main role the text is that of grade 0, no membership.
    combat::SetText(node()->Find("GM/Text"), MemberText(role ? role->xo.vip : 0));
    combat::SetText(node()->Find("LS/Text"), VipText(*p));
    runtime().MarkChanged();
}

void PartnerVipPanel::Upgrade() {
    core::PlayerCopy* p = services::Services().partner().livePartner();
    PartnerHub* hub = services::Services().Live<PartnerHub>();
    if (!p || !hub) return;
    const VipAsk a = AskVipUpgrade(*p);
    if (a.text.empty()) return;
    engine::Node* tip = hub->ShowTip(a.text, true, false);
    if (!a.ask) return;
    // The click may come after the panel is gone, so the handler holds a handle and looks the
    // panel up again; a dead handle does nothing. The level is captured by value, so it stays the
    // one the question was about.
    engine::NodeHandle self(node());
    const int32_t level = a.level;
    combat::OnClick(tip ? tip->Find("Sure") : nullptr, [self, level] {
        if (auto* panel = self.get() ? self.get()->GetComponent<PartnerVipPanel>() : nullptr)
            panel->Confirm(level);
    });
}

void PartnerVipPanel::Confirm(int32_t askedLevel) {
    services::Partner& face = services::Services().partner();
    core::PlayerCopy* p = face.livePartner();
    if (!p) return;
    const Change c = ConfirmVipUpgrade(*p, askedLevel);
    // Saving and redrawing follow a real purchase. A refusal for a short balance just shows its
    // tip, and an outdated question, with no tip, passes silently.
    if (c.done) {
        face.SaveGame(false);
        face.UpdateTopUI();
        Redraw();
    }
    if (!c.tip.empty()) face.ShowTip(c.tip, true);
}

}  // namespace partner
