// The rules of the nine cultivation manuals that need no screen: which cost columns of
// the level table a manual pays, the cost of its next level, the growth of that cost
// from level 1024 on, one level step with its payment, and the checks that decide
// whether a skill may go into an active slot or the second set.
//
// The manual pages (HeartController) call these; tests call them on a role of their own.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/heart.hpp"
#include "core/records/level_up.hpp"
#include "core/records/skill.hpp"

namespace core {
struct Player;
}  // namespace core

namespace combat {

// From this level on the costs come from the last row and grow by rule.
inline constexpr int32_t kRuleLevel = 1024;
// The scroll that pays one level in place of experience and gold.
inline constexpr const char* kScroll = "心法直升卷";

// The level table as the loader holds it (rows keyed by the level as text).
using LevelTable = std::map<std::string, core::LevelUp, std::less<>>;

// Manual number 1-9 of the role, or null for any other number.
core::Heart* HeartAt(core::Player& role, int32_t index);
const core::Heart* HeartAt(const core::Player& role, int32_t index);

enum class CostGroup { Book135, Book246, Book9, Book789 };
// The cost columns of a manual, found by comparing its id with the role's manuals in
// the order heart2, heart5, heart3, heart8, heart6, heart9; anything else pays book789.
CostGroup GroupOf(const core::Player& role, const core::Heart& h);

// The row key of the next level's costs: trunc(min(level, cMin)) + 2.
std::string CostRowKey(const core::Heart& h, int32_t cMin);

// `GetHeartExp`: sets h.exp and h.gold from the row of its next level. False (costs
// untouched) when the table has no such row; the caller shows "此等级尚未开放".
bool GetHeartExp(const core::Player& role, core::Heart& h, const LevelTable& table, int32_t cMin);

// `UpGrateHeart`: from level 1024 up to (not including) the cap both costs grow by
// 1 + (level - 1024) x 0.005, times 3.84 above level 4096. All in 32-bit floats.
void UpGrateHeart(core::Heart& h);
float GrowthFactor(float level);

// Why one level step did or did not happen.
enum class StepResult {
    Raised,  // paid and raised
    NoRow,   // "此等级尚未开放"
    AtCap,  // "已经是最高等级！276级开放上限\n已经升级了的可以重启游戏试试"
    NoGold,        // "金币不足"
    NoExp,         // "经验不足"
    ScrollRefused  // the bag refused to take the scroll; nothing raised
};

// `NewMethod`: one level step of manual h of the role. Pays with one unlocked scroll
// when the bag holds one, else with experience and gold (gold tested first); shows
// the step's dialog; raises the level, the four skills' levels, the treasure cap, and
// refreshes the active slots that hold one of the manual's skills.
StepResult LevelStep(core::Player& role, core::Heart& h, const LevelTable& table, int32_t cMin);

// The skill level a manual level gives: trunc(level) div 10 + 1.
int32_t SkillLevelFor(float manualLevel);

// Puts the manual's own skills into the active slots that hold a skill of the same name.
void RefreshActiveSlots(core::Player& role, const core::Heart& h);

// --- Choosing skills -----------------------------------------------------------------

// Why a skill may not go into an active slot (empty when it may). The text is what the
// detail page shows; `dialog` tells whether it is a dialog (else a toast).
struct Refusal {
    std::string text;
    bool dialog = false;
    explicit operator bool() const { return !text.empty(); }
};
// The checks of the skill detail's choose button, in their order; every failing check
// is reported (the page shows each), the first one decides.
std::vector<Refusal> ChooseChecks(const core::Player& role, const core::Skill& s);
// The choose button is pressable: no check failed and the skill is not passive.
bool CanChoose(const core::Player& role, const core::Skill& s);

// `SelectSkill` without the page: the owning manual must be open and learned and the
// skill learned; then active slot `index` takes the skill. The refusal, or none.
Refusal SelectSkillRule(core::Player& role, int32_t index, const core::Skill& s, bool interactable);

// A second-set choice: refused when a slot already holds the same name or its pair
// ("仙法·圣疗术"/"仙法·治疗术", "仙法·真天罚"/"仙法·天罚"), except "基本剑术".
Refusal SecondSetRule(const core::Player& role, const core::Skill& s);

// The list entries (1-36) of the sect skills of a sect number 0-5; empty for any other.
std::vector<int32_t> SectEntries(int32_t art);
// Entry p (1-36) of the skill list is one of the eighteen sect entries.
bool IsSectEntry(int32_t entry);

}  // namespace combat
