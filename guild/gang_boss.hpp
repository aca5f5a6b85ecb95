// The guild boss's rules over the shared guild document: its hit points by level, the
// daily fight computed whole into a turn log on the shared core (combat/turn_log.hpp)
// with the VIP-dependent skill roll, the pity and weakness counters, the end of a fight
// (kill, divine punishment, the stored share), the damage ranking, the kill reward and
// the boss opening. The panels (`GangFight`, the boss tab of `GangJoin`) only show what
// these compute.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/shared_world.hpp"

namespace core {
struct Player;
}
namespace engine {
class Random;
}

namespace guild {

// --- The boss ----------------------------------------------------------------------------

// The boss's maximum hit points at guild boss level `level` (32-bit float arithmetic).
float BossMaxHp(int32_t level);
// The player's damage factor of the boss level (1 below 1200, shrinking by bands).
float BossLevelFactor(int32_t level);
// The skill roll's upper end (excluded) by the role's VIP score.
int32_t SkillRollEnd(double vipScore);
std::string BossName(int32_t level, bool newYear);

struct GangBoss {
    int32_t level = 1;
    std::string nickName;
    float maxHp2 = 0;
    float hp = 0;
};
// The boss of the document's level, with its hit points at the stored share.
GangBoss GetMonster(const core::Gang& gang, bool newYear);

// --- The fight ---------------------------------------------------------------------------

// What the fight needs besides the role, the member row and the document.
struct FightSetting {
    bool ios = false;      // the iPhone build's roll
    bool newYear = false;  // firecracker names and event points
};

// One whole fight of the live role against the guild boss. The fight changes the role
// (hit points, skill counters, event points, contribution), the member row `mg`
// (counters and damage) and the document (the life-drain meter) as it goes; `mohit`
// is the panel's running sum of capped hits.
class GangBossFight {
public:
    GangBossFight(core::Player& role, core::GangGroup& mg, core::Gang& gang, engine::Random& random,
                  float& mohit, FightSetting setting);

    // Builds the boss and runs the rounds to their end, then `EndFight` on `now`.
    void Run(std::chrono::local_seconds now);

    combat::Log<float> log;
    GangBoss monster;
    int32_t roundNum = 1;
    bool roleActionCanNot = false;
    bool monsterActionCanNot = false;
    int32_t weak = 0;
    // The end: 1 the boss fell (or was struck down), 0 the role fell or time ran out.
    int32_t state = 0;
    // The divine punishment's amount (0 when it did not strike).
    float punishment = 0;

    // The fight's two turns, as the shared core calls them.
    combat::Blow RoleAttack(int round, combat::Log<float>& log);
    combat::Blow MonsterAttack(int round, combat::Log<float>& log);

private:
    void InitFight();
    void NewMethod();
    void EndFight(int32_t state, std::chrono::local_seconds now);
    std::string Head(int round) const;

    core::Player& role_;
    core::GangGroup& mg_;
    core::Gang& gang_;
    engine::Random& random_;
    float& mohit_;
    FightSetting setting_;
};

// The stored share after the fight: the boss's maximum less every member's damage of the
// cycle and the punishment, over the maximum.
float RemainingShare(const core::Gang& gang, float maxHp, float punishment);
// The level the divine punishment puts the boss at: that of the last win, or the level it
// has when no win was ever recorded (the document then keeps its level).
int32_t PunishedLevel(const core::Gang& gang);

// --- Ranking, reward, opening -------------------------------------------------------------

// The rows by `cycleHit`, highest first (a stable order among equals).
std::vector<const core::GangGroup*> ByDamage(const core::Gang& gang);
// The ranking text of the first `ranknum` rows; `num` receives the 1-based rank of the
// last row with `myId` (0 when none). `master` adds each row's damage per 30 rounds.
std::string RankingText(const std::vector<const core::GangGroup*>& rows, const std::string& myId,
                        int32_t& num, int32_t ranknum, bool master);
// "Boss/Introduce": the boss skills' text, the level and share, and the life-drain line.
std::string BossDescription(const std::string& bossSkill, const core::Gang& gang, bool show);
// The bonus note of "Boss/Gift".
std::string BossBonusNote(int32_t copyLV);

// The rank factor of the kill reward.
float RankFactor(int32_t rank);
struct KillReward {
    int32_t bossLevel = 0;
    float d = 0;               // rank factor plus a tenth of the boss level
    int32_t contribution = 0;  // whole part of d × 5000
    float exp = 0;             // d × the experience base, before the role's multiplier
};
// The reward of rank `rank` for the kill entry `win` ("count_level").
KillReward RewardOf(int32_t rank, const std::string& win, float roleLevel, float maxExp);

// A claim of the last kill's reward (one per kill). On success the role has been paid
// (contribution, experience, the kill noted, the shop counts emptied) and the member's
// row of `current` credited; the caller uploads, saves and shows `message`/`dialog`.
struct Claim {
    bool ok = false;
    std::string refusal;
    bool refusalIsDialog = true;
    int32_t rank = 0;
    KillReward reward;
    std::string message;  // the rolling tip
    std::string dialog;
};
Claim GetReward(core::Player& role, core::Gang& current, const std::string& pid);

// The boss level field's check: the level, or none outside 1..6999.
std::optional<int32_t> BossLevelInput(std::string_view text);
// Why the boss cannot be opened now (empty when it can).
std::string OpenRefusal(const core::Gang& gang, std::chrono::local_seconds now);
// Opens a boss of `lv` on the document by `roleId` at `now`.
void OpenBoss(core::Gang& gang, int32_t lv, const std::string& roleId,
              std::chrono::local_seconds now);

}  // namespace guild
