// The rules behind the quick menu's tools, apart from the screen: what a food refills,
// the eating plan, the drop text of the monster look-up, the element change of a gem's
// id, the god-gear recycling and the event calculator's text. The component `DragUI`
// reads the bag and the role, calls these, and then shows and changes what they say.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/equipment.hpp"
#include "core/records/item.hpp"

namespace ui::quick {

// Energy below the cap by less than this is not worth a meal.
inline constexpr float kEnoughMissing = 1500.0f;

// Energy one piece of the named food gives; 0 for a name that is not a food.
// `excess` is the role's energy regained per second, `maxenergy` its cap.
int32_t FoodEnergy(std::string_view name, float excess, float maxenergy);

// A food stack as the plan sees it, in the order the bag offers them (by quality,
// lowest first).
struct FoodStack {
    std::string id;
    std::string name;
    int32_t pieces = 0;  // whole pieces in the stack
    bool locked = false;
    int32_t energy = 0;  // per piece
};

struct PlanEntry {
    std::string id;
    std::string name;
    int32_t count = 0;
    int32_t energy = 0;  // per piece
};

struct EatPlan {
    std::vector<PlanEntry> entries;  // in the order the stacks were first planned
    float sum = 0;                   // energy planned
};

// The largest refill that still fits into the missing energy first, as many of it as
// fit, then the smaller ones; locked stacks and foods worth nothing are left alone, and
// the walk stops once less than kEnoughMissing is missing. Equal refills of two stacks
// are both used, the first offered first.
EatPlan PlanEating(float maxenergy, float energy, const std::vector<FoodStack>& foods);

// "消耗\n" + one line per entry + "可恢复" + sum + "点精力". `colored` gives an entry's
// name in its quality colour.
std::string PlanText(const EatPlan& plan,
                     const std::function<std::string(const PlanEntry&)>& colored);

// --- Monster look-up -------------------------------------------------------------
// The label under which an item is listed among a monster's drops: its group for the
// sect skills, the foods, the four-symbol orbs and the first-level gems, else its name.
std::string DropLabel(std::string_view nickName);
// Appends `label` and, when `more` (not the drop list's last entry), the chance in
// millionths as a percentage with two decimals and "、\n"; nothing when the text
// already holds the label.
void AddStr(const std::string& label, std::string& text, bool more, double chance);
// The drop text of a drop list ("id*chance" entries); `name` gives the catalogue name
// of an id, none for an id the catalogue does not know (that entry is skipped).
std::string DropText(const std::vector<std::string>& droplist,
                     const std::function<std::optional<std::string>(std::string_view id)>& name);

// --- Gem element change ----------------------------------------------------------
// The element codes of choices 1 to 5 (metal, wood, water, fire, earth).
inline constexpr const char* kElementLabels[5] = {"转换为金属性", "转换为木属性", "转换为水属性",
                                                  "转换为火属性", "转换为土属性"};
// The id of the same gem in element `index` (1 to 5): the id's third and fourth
// characters become the element's code ("08" to "12", "18" to "22" for crystal gems,
// whose name holds "晶石"). None for an index outside 1..5 or an id that is not a
// digit string of at least four characters.
std::optional<std::string> ConvertedGemId(std::string_view id, std::string_view nickName,
                                          int index);

// --- God-gear recycling ----------------------------------------------------------
inline constexpr int32_t kRecycleFeeTenThousands = 100;  // per piece, in 10,000 ingots
inline constexpr float kRecycleMaxLevel = 250;
// "玄星石" a god piece of that level yields: 105 gives 100, 155 gives 300, 205 gives 700.
int32_t RecycleYield(float level);
bool IsGodPiece(const core::Equipment& piece);

struct RecyclePlan {
    std::vector<std::size_t> pieces;    // positions in the bag's piece list, in list order
    std::vector<std::string> refusals;  // one dialog text per refused piece, in list order
    int32_t fee = 0;                    // in 10,000 ingots
    int32_t stones = 0;                 // "玄星石"; "极冰石胆" is a fifth of it
};
RecyclePlan PlanRecycling(const std::vector<core::Equipment>& pieces);
// The fee can be paid: the role holds more ingots than it.
bool CanPayRecycling(const RecyclePlan& plan, float ingots);
std::string RecycleDoneText(const RecyclePlan& plan);

// --- Event calculator ------------------------------------------------------------
struct CalcFood {
    std::string coloredName;
    float count = 0;
    int32_t energy = 0;  // per piece
    bool locked = false;
};
// The calculator's text. `number` is the myriad-unit number text.
std::string FightScoreText(const std::vector<CalcFood>& foods, float maxenergy, float excess,
                           int32_t speBattleCry, const std::function<std::string(double)>& number);

}  // namespace ui::quick
