// The partner's five skill slots (`Skill2`, the role sub-page "Role/SkillPanel"): slot n
// mod 5 is the partner's blow of exchange n, so their order is its attack rotation. The
// panel shows the slots, reorders them and upgrades the chosen skill with its material.
//
// Layout (paths from "Role/SkillPanel"): SkillGroup/Button_00..04 (Text), Introduce/Text,
// Introduce/Upgrade, SelectSkill with SelectSkill/SkillGroup/Button_00..04 (Text), Close.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/item2.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "partner/bag.hpp"
#include "partner/sub_page.hpp"

namespace partner {

inline constexpr int kSkillSlots = 5;

// An item row of the partner catalogue by id, or none.
using ItemRow = std::function<std::optional<core::Item2>(std::string_view id)>;

// The slot's name ("Lv." + level + the skill), and its introduction, which ends with the
// introduction of the skill's item row.
std::string GetSkillNick(const core::SkillInfo& skill);
std::string GetSkillIntroduce(const core::SkillInfo& skill, const ItemRow& rows);
// The material a skill's upgrade spends ("" for the plain attack), and the count it takes
// from level L to L + 1.
std::string SkillMaterial(std::string_view id);
int64_t SkillUpgradeCost(int32_t level);

// Swaps slots a and b (b receives a copy of a's entry).
void SwapSkills(core::PlayerCopy& partner, int a, int b);
// The upgrade of slot `slot`: refused when full or the plain attack, or short of material
// (the dialog names it in its quality colour, `colour` of its item row); else the material
// is spent and the level goes up, and the toast says so.
Change UpgradeSkill(services::PartnerBag& bag, core::PlayerCopy& partner, int slot,
                    const ItemRow& rows,
                    const std::function<std::string(const core::Item2&)>& colour);

// `Skill2` on "Role/SkillPanel": its upgrade is "Introduce/Upgrade".
class SkillPanel : public UpgradeSubPage {
public:
    static constexpr const char* kTypeName = "Skill2";
    std::string_view TypeName() const override { return kTypeName; }
    SkillPanel() : UpgradeSubPage("Introduce/Upgrade") {}
    int curselect() const { return curselect_; }
    void Redraw() override;
    // `NewMethod`: slot k chosen, the reorder list shown with k's swaps.
    void Choose(int k);
    void Upgrade() override;

protected:
    void Bind() override;

private:
    int curselect_ = 0;
};

}  // namespace partner
