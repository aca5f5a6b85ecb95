// Sweeps: the gold, experience and drops of stage fights without watching them. The
// stage sweep of the selected stage ("Tip/MoppingUp", panel "ClearUp"), the continuous
// sweep of a normal stage (eat, then sweep, several cycles), the one-key sweeps of every
// dungeon, secret-realm floor and boss, and the refresh card offered after them.
//
// Sweeps reuse the fight controller (StartBattle): its stage, monster lists, fights
// computed whole without rewards for the trial fights, and its drop rolls. Their own
// stepped tasks (the drop collection, the continuous sweep) run on this component, on
// the fight node beside the controller, so a new fight started by the controller never
// cuts a sweep short.
//
// Every sweep is a batch (BatchHold) of these sweeps: saving is off while it runs and
// one save is made at its end; the silent ones also hold every message.
//
// Layout under "Fight" (paths relative to the fight node): "ClearUp" with its count
// "ClearUp/InputField" (InputField), its label "ClearUp/Text" and its confirm button
// "ClearUp/Sure"; "Tip"; and under the main canvas the settings toggles
// "Other/Set/Viewport/Content/AutoEjectRefreshCopy|Fam|Boss/Toggle" and the bag's use
// count "ShowObject/Content/InputField".
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "combat/batch_hold.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"

namespace combat {

class StartBattle;

}  // namespace combat

namespace core {
struct LogCopy;
struct Monster;
}  // namespace core

namespace combat {

// A secret-realm floor swept by table: gold and experience, each a whole number of
// units of 10,000.
struct FloorReward {
    int32_t gold;
    int32_t experience;
};
// The table entry of a floor id; none outside the table ("5070229" passes the range
// test of the one-key sweep but has no entry).
std::optional<FloorReward> FloorTable(std::string_view mapId);
// The floor lies in the ranges the one-key sweep takes by table.
bool InFloorRanges(std::string_view mapId);
// A table value in game units: value x 10,000 as the nearest 32-bit float.
float FloorUnits(int32_t value);

// The items a table sweep of n floors grants, with their counts and bag sources.
struct FloorItem {
    const char* name;
    int32_t count;
    int32_t source;
};
std::vector<FloorItem> FloorItems(int32_t floors);

// The trial score of one won fight, from the role's hit points left (fraction r).
float TrialScore(float hp, float maxHp);
// Energy per fight of a normal stage for a trial score.
float NormalCost(float score);

// The batches of a drop collection of `fights` fights, `batch` at a time: the size of
// each batch, an empty last one included.
std::vector<int64_t> Batches(int64_t fights, int64_t batch);

// Drop lines collected during a sweep, counted by line in the order first seen.
struct LineCount {
    std::string line;
    int32_t count;
};
std::vector<LineCount> CountLines(const std::vector<std::string>& lines);
// The item name in a drop line ("在" + stage + "得到 " + coloured name): the text
// between the first ">" and the next "<"; for a line holding "[神]", the same after the
// first "得到".
std::string ItemNameOfLine(const std::string& line);

class Sweeps : public engine::Component {
public:
    static constexpr const char* kTypeName = "Sweeps";
    std::string_view TypeName() const override { return kTypeName; }

    // The sweeps of the fight node of the controller; made on first use.
    static Sweeps* On(StartBattle& b);

    // `MoppingUp(sure)`: the trial fights and the proposed count of the current stage;
    // with `sure` the count waits for "ClearUp/Sure", else the sweep runs at once.
    void MoppingUp(bool sure);
    // `MoppingUp_1`: one sweep of `mcc` fights (`copy`: of a one-key sweep, whose count
    // is `mcc` and whose gold and experience go to `mg` and `me`). The stage's record
    // is found anew by the current stage's id.
    void MoppingUp_1(float singleforce, float mcc, bool copy, float* mg, float* me);
    // `ClearUpLevel(fc, Copy)`: the drops of `fc` fights. With `Copy` it completes
    // before it returns; else it runs on in batches of 2000 fights.
    void ClearUpLevel(float fc, bool Copy);
    // `QuickClear(num)`: the continuous sweep of `num` cycles.
    void QuickClear(int32_t num);
    // `OneKeyMopping(mt, enery)`: every stage of kind `mt` the role may sweep.
    void OneKeyMopping(int32_t mt, float enery);
    void OneKeyCopy(bool tip);
    void OneKeyFam(bool tip);
    void OneKeyBOSS(bool tip);
    // `AutoEjectRefresh(stateid)`: offers to use the refresh card `stateid`.
    void AutoEjectRefresh(const std::string& stateid);

    // Drop collections and continuous sweeps still running.
    int Running() const { return running_; }
    // The batches of these sweeps (kept alive by every batch still held).
    std::shared_ptr<const BatchHolds> batches() const { return holds_; }

private:
    StartBattle* Battle() const;
    // The drop rolls of `fights` fights; equipment and food go straight into the bag,
    // the other drops' lines are appended to `lines`. The monsters' drop entries are
    // split once for all of them.
    void RollFights(StartBattle& b, bool normal, int64_t fights, std::vector<std::string>& lines);
    // Grants the collected lines and shows each.
    void GrantLines(const std::vector<std::string>& lines);
    engine::Task CollectDrops(int64_t fights, std::shared_ptr<BatchHold> hold);
    engine::Task Continuous(int32_t num);
    bool ToggleOn(const char* path) const;
    void Closing();

    int running_ = 0;
    std::shared_ptr<BatchHolds> holds_ = std::make_shared<BatchHolds>();
};

// Puts the sweeps behind the fight controller's buttons.
void RegisterSweeps();

}  // namespace combat
