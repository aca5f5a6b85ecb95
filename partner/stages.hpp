// What the partner's three stage lists show (normal maps with their monsters, copies,
// bosses) and the sweeps of copies and bosses beaten before. Pure computation over the
// partner record and the partner's tables; the battle screen writes the slots into its
// nodes and binds their buttons. Copies and bosses are one list over a small policy of
// what differs (the counter, today's sweep list, the variant, the texts).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records/monster2.hpp"
#include "core/records/player_copy.hpp"
#include "partner/fight.hpp"

namespace partner {

// --- Normal maps ------------------------------------------------------------------------

inline constexpr int kNormalSlots = 12;

struct NormalSlot {
    int mapIndex = 0;  // row of the map table
    std::string title;
    std::string count;
    bool finished = false;
};
// The latest twelve open maps, in slot order.
std::vector<NormalSlot> NormalList(const core::PlayerCopy& p,
                                   const std::vector<core::MapNormal>& maps);

enum class MonsterState { Passed, LastBeaten, Next };
struct MonsterSlot {
    core::Monster2 monster;
    std::string title;
    MonsterState state = MonsterState::Passed;
    std::string hangUpText;  // "修炼中" or "已经通关" for a slot without a fight button
};
// The shown monster slots of the current map (the first k of its five); a monster row
// the table lacks ends the list there.
std::vector<MonsterSlot> MapMonsters(const core::PlayerCopy& p, const core::MapNormal& map,
                                     const std::vector<core::Monster2>& monsters);

// --- Copies and bosses ------------------------------------------------------------------

inline constexpr int kStageSlots = 7;

struct StageKind {
    int32_t core::PlayerCopy::*level;                  // copyLV or bossLV
    std::vector<int32_t> core::LogSetting2::*cleared;  // clearCopy or clearBOSS
    int32_t first;                                     // 1000001 or 2000001
    int mapType;
    int32_t (*monsterId)(int32_t number);
    void (*variant)(core::Monster2&);
    const char* alreadySwept;    // "该副本已经扫荡过了"
    const char* nothingToSweep;  // "没有可扫荡的副本"
};
extern const StageKind kCopies;
extern const StageKind kBosses;

enum class StageButton { Hidden, Challenge, Sweep };
struct StageSlot {
    StageButton button = StageButton::Hidden;
    int32_t number = 0;
    core::MapNormal map;
    core::Monster2 foe;  // variant applied
    std::string title;
    std::string buttonText;
    bool interactable = true;
};
// The seven slots (top - 6 to top) and, in `sweepable`, the numbers listed for sweeping.
// A number whose map or monster row is missing is hidden.
std::array<StageSlot, kStageSlots> StageList(const StageKind& kind, const core::PlayerCopy& p,
                                             const std::vector<core::MapNormal>& maps,
                                             const std::vector<core::Monster2>& monsters,
                                             RewardWorld& world, std::vector<int32_t>& sweepable);

struct SweepResult {
    bool done = false;
    // The message: the success text, or the refusal (empty for a silent skip).
    std::string text;
};
// `ClearCopy` / `ClearBOSS` of number c; `toast` makes an already swept one silent.
SweepResult Sweep(const StageKind& kind, int32_t c, bool toast, core::PlayerCopy& p,
                  const std::vector<core::Monster2>& monsters, RewardWorld& world, int& count);

}  // namespace partner
