// The partner VIP (`PartnerVip`, the role sub-page "Role/VIPPanel"): the VIP table of levels
// 0 to 8 bought with V币, and the main role's named membership that also raises the partner.
// The same numbers are the benefits the partner's attributes and offline earnings apply.
//
// Layout (paths from "Role/VIPPanel"): GM/Text, LS/Text, Upgrade, Close.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/player_copy.hpp"
#include "engine/component.hpp"
#include "partner/bag.hpp"
#include "partner/sub_page.hpp"

namespace partner {

inline constexpr int32_t kTopVip = 8;

// One level of the VIP table.
struct VipRow {
    const char* name;
    int32_t drop;         // equipment drop + %
    int32_t attribute;    // attack, defence and HP + %
    int32_t minutes;      // offline time + minutes (over the base 600)
    float reduction;      // offline rate reduction, s
    const char* perKill;  // offline seconds per kill, as shown (7 - reduction)
    int64_t cost;         // V币 to the next level; 0 at the top
};
// `PartnerVip.NewMethod`: the row of a level; none outside 0 to 8.
std::optional<VipRow> NewMethod(int32_t level);

// The main role's named-membership grade: its name ("" for an unknown grade) and what it
// adds to the partner.
struct MemberRow {
    const char* name;
    int32_t drop;
    int32_t attribute;
};
MemberRow NamedMember(int32_t grade);

// "GM/Text" for a membership grade and "LS/Text" for a partner. A stored level above 8
// reads as 8 (there is nothing beyond it to show or buy).
std::string MemberText(int32_t grade);
std::string VipText(const core::PlayerCopy& partner);

// What "Upgrade" does: nothing at the top level; a refusal when the balance is short;
// else the confirmation `text` for `cost`, asked at `level`.
struct VipAsk {
    bool ask = false;
    int32_t level = 0;
    int64_t cost = 0;
    std::string text;
};
VipAsk AskVipUpgrade(const core::PlayerCopy& partner);
// The confirmed upgrade of the level asked at: the balance is tested again (it may have been
// spent meanwhile) and a level that moved since the question buys nothing. The tip says
// what happened.
Change ConfirmVipUpgrade(core::PlayerCopy& partner, int32_t askedLevel);

// `PartnerVip` on "Role/VIPPanel".
class PartnerVipPanel : public UpgradeSubPage {
public:
    static constexpr const char* kTypeName = "PartnerVip";
    std::string_view TypeName() const override { return kTypeName; }
    void Redraw() override;
    void Upgrade() override;

private:
    void Confirm(int32_t askedLevel);
};

}  // namespace partner
