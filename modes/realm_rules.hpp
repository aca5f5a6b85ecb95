// The immortal realm's rules over the role record: the window of the soaring level list,
// the first-clear records, the next dungeon floor and the daily sweep's payment. Pure
// computation; the panels (modes/soar_fight.hpp, modes/xianjie_sc.hpp) apply them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records/monster.hpp"
#include "core/records/player.hpp"
#include "modes/realm_tables.hpp"

namespace modes {

// The gate's level, and the level from which the fight tab shows it.
inline constexpr float kGateLevel = 350;
// The combat power that opens the dungeon, and the secret realm.
inline constexpr double kDungeonPower = 1e15;
inline constexpr double kSecretRealmPower = 1e28;
// The level buttons of the soaring panel.
inline constexpr int kLevelButtons = 12;

inline constexpr const char* kSweepOnce = "每天只能扫荡一次\n3665版本开始，签到会自动扫荡";

// The list positions the soaring panel shows for n cleared levels of a kind with
// `levels` levels: n - 11 (at least 0) to n, the last being the first level not yet
// cleared; a position past the end stands for the entry position mod `levels`. A kind
// without levels shows nothing (there is no level to wrap to).
std::vector<int> SoarWindow(int cleared, int levels);

// The cleared-level list of a soaring kind ("NormalLevel" or "BOSS"); null for another.
std::vector<int32_t>* ClearedOf(core::Player& role, const std::string& kind);
// The cleared-floor list of a dungeon location (1 to 6); null for another.
std::vector<int32_t>* FloorsOf(core::Player& role, int location);
const std::vector<int32_t>* FloorsOf(const core::Player& role, int location);

// Records a first clear: true (and the level appended) when the list did not hold it.
bool RecordFirstClear(std::vector<int32_t>& cleared, int32_t level);

// One dungeon location.
struct Location {
    const char* name;
    double attack;  // the bases of the floors past 690
    double defence;
    double hp;
    const char* material;  // of a first clear
    int32_t amount;
};
// Location 1 to 6 (clamped).
const Location& LocationOf(int location);

// The next floor of a location: its row for the floors cleared so far (a deep copy),
// from 690 cleared floors on row 690 with the bases times 1.05 to the power of the floors
// past 690 (in 32-bit floats, widened), its level the next floor, or one above the
// highest recorded when that floor is recorded already. Rows is the location's floors.
core::MMonster NextFloor(const std::vector<core::MMonster>& rows,
                         const std::vector<int32_t>& cleared, int location);

// One line of the sweep's material payment.
struct SweepGrant {
    int location;          // 1 to 6
    const char* material;  // the material paid
    int64_t amount;
    int64_t floors;  // the location's cleared floors
};

// What a daily sweep pays. The stones are the bonus factor times the cleared counts;
// the tips show the counts before the factor.
struct SweepPlan {
    int32_t stones = 0;
    int64_t normalTip = 0;           // n
    int64_t bossTip = 0;             // 3 x b
    std::vector<SweepGrant> grants;  // locations with an amount above 0, in order
    bool holyArmour = false;         // location 5 pays "圣装碎片" (all 35 assist slots owned)
    bool holyVessel = false;         // location 6 pays "圣器碎片" (all 50 fire slots owned)
};
SweepPlan PlanSweep(const core::Player& role, float factor);

}  // namespace modes
