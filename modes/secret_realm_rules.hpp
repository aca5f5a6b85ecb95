// The secret-realm tower's rules: the monster of a level with its caches, the tower's
// number text, the cleared-level record kept in the role's `log3`, the two blows of a
// live fight, the level rewards (immortal-tier pieces on odd levels, fragments on even
// ones) and the sweep's amount. Pure computation over records; the tower component
// (modes/secret_realm_tower.hpp) runs them on the screen.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/records/equipment.hpp"
#include "core/records/log3.hpp"
#include "core/records/monster.hpp"
#include "core/records/player.hpp"

namespace engine {
class Random;
}

namespace modes {

// The fragments of the even levels and the slot panels that spend them.
inline constexpr const char* kHolyAttireShard = "圣装碎片";
inline constexpr const char* kSacramentShard = "圣器碎片";

// The monster values by level. The level power is memoised from level 3 on; the monster
// cache holds at most 100 levels and never lets go of levels 1 and 100.
class TowerMonsters {
public:
    static constexpr std::size_t kCacheLimit = 100;

    // power(1) = 1, power(2) = 20, then times 1.61 (the 32-bit constant widened) a level.
    double CalculateFightPower(int32_t level);
    // The cached entry, or A = power x 3.7e28: attack A / 8e12, defence attack / 1000,
    // hit points A / 100, cached.
    core::MonsterAttribute GetMonsterAttribute(int32_t level);
    // Stores the entry; past the limit the smallest level other than 1 and 100 leaves.
    void AddToCache(int32_t level, const core::MonsterAttribute& attr);
    // Level 1's monster as the tower has always fielded it: attack 3.7e28, defence
    // 3.7e25, hit points 3.7e26, far above the formula's (whose hit points agree).
    void InitializeMonsterAttributes();

    const std::map<int32_t, core::MonsterAttribute>& cache() const { return cache_; }
    const std::map<int32_t, double>& powers() const { return fightPowerCache_; }

private:
    std::map<int32_t, core::MonsterAttribute> cache_;
    std::map<int32_t, double> fightPowerCache_;
};

// The secret-realm tower's number text: "0" below zero; 大数 down to 垓 with one decimal, 京 to 万
// with two, else no decimals; from 10000 on " (10^" + the whole part of log10 + ")" follows.
std::string SecretRealmConvertNum(double x);

// The cleared levels: every level up to the highest, plus levels recorded beyond it.
class ClearedLevels {
public:
    static constexpr std::size_t kInitialBits = 1001;

    int32_t maxClearedLevel = 0;
    std::vector<bool> clearedLevelFlags = std::vector<bool>(kInitialBits);
    std::vector<int32_t> clearedLevels;  // in the order they became known

    bool IsLevelCleared(int32_t level) const;
    // Appends, raises the highest, sets the bit; the caller writes the record.
    void MarkLevelAsCleared(int32_t level);
    void EnsureLevelFlagsCapacity(int32_t level);
    // Reads `log3.maxClearedXianJieLevel` (levels 1 to it) and the comma-separated starts
    // in `log3.clearedXianJieLevels` above it (the levels between stay unmarked).
    void LoadClearedLevels(const core::Log3& record);
    // Writes the highest and the start of every run of cleared levels other than the one
    // from level 1, in the window [max(1, highest - 1000), min(highest, bits - 1)].
    void SaveClearedLevels(core::Log3& record) const;
    // The level the list ends with: one past the last known, 1 with none.
    int32_t Newest() const { return clearedLevels.empty() ? 1 : clearedLevels.back() + 1; }
};

// "已击杀" for a level in the cleared list, else "正在挑战中".
std::string GetLevelStatus(const ClearedLevels& cleared, int32_t level);

// The level slots shown: 1 to newest when newest <= 10, else the ten ending at newest.
std::vector<int32_t> LevelWindow(int32_t newest);

// One blow of the live fight and its log line.
struct TowerBlow {
    double damage = 0;
    std::string line;
};

// The role's blow of turn `roundNum` on the monster: skill entry (roundNum - 1) mod n,
// (attack4 - defence, 1 when not above) x r (r uniform in [0.9, 1.1]), then the named
// skill's effect; the monster's hp is lowered.
TowerBlow AttackEnemy(const core::Player& role, core::MonsterAttribute& monster, int32_t roundNum,
                      engine::Random& random);
// The dodge turns of the tiger-year grade: 5 epic, 3 legendary, 1 rare, else 0; a turn
// below it is dodged (so the rare grade, counted from turn 1, dodges nothing).
int32_t DodgeThreshold(const core::Player& role);
// The monster's blow of turn `roundNum` on the role: a dodged blow still takes 1; else
// (attack - defence4, 1 when not above) x r x (1 - reduceHit) x 1.5. The role's hp4 is
// lowered.
TowerBlow AttackPlayer(core::Player& role, const core::MonsterAttribute& monster, int32_t roundNum,
                       engine::Random& random);

// --- Rewards -----------------------------------------------------------------------------

// "仙" + tier + "阶" + part of an odd level: k = (level - 1) / 2, tier = (level - 1) / 16 + 1.
std::string GenerateEquipment(int32_t level);
// The drop line of a level button.
std::string GetLevelDrop(int32_t level);
// Tiers 1 to 11 from the table, above 12000 x 1.5^(tier - 11).
double GetLevelMultiplier(int32_t tier);
// The slot kind equipment creation takes for a part (0 for an unknown text).
int32_t SlotKindOf(const std::string& part);
// The points and base values of a piece of that tier and part; false (logged) without a
// piece.
bool SetEquipmentAttributes(core::Equipment* piece, int32_t tier, const std::string& part);
// The tier and part of a piece name "仙" + tier + "阶" + part; none when it does not read so.
struct PieceName {
    int32_t tier = 0;
    std::string part;
};
std::optional<PieceName> ReadPieceName(const std::string& name);
// Fragments of each kind paid by the first clear of an even level: level x 20000.
int64_t LevelShards(int32_t level);
// The sweep's fragments of each kind for the highest cleared level: 20000 x the sum of
// the even levels among max(1, L - 9) to L (L at least 1), at most 200,000,000.
int64_t SweepShards(int32_t maxClearedLevel);

}  // namespace modes
