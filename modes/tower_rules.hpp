// The tower of heaven's rules: the monster of a floor, the fight of one floor on the
// shared turn-log core, the floor step of a win and the tower's own number texts.
//
// The tower climbs from floor 1 to kTowerTop. Monsters are computed in 32-bit floats
// and stored as doubles; the fight itself counts in doubles. A fight lasts at most 30
// turns: the role strikes first with its five skills in turn (only "越战越勇", "天罚" and
// "真·天罚" change the blow), twelve times the base damage; the monster hits back six
// times its own. There is no dodge and no critical hit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/monster.hpp"
#include "core/records/player.hpp"

namespace engine {
class Random;
}

namespace modes {

inline constexpr int64_t kTowerTop = 50'000'000'000;
inline constexpr int kTowerTurns = 30;
inline constexpr const char* kTowerNames = "OutFieldName";

// The packaged name list: the text without its line breaks, split at "#". Empty entries
// are dropped so a trailing "#" names no monster "".
std::vector<std::string> ParseTowerNames(std::string_view text);

// The monster of floor `floor`; an empty name list names it "".
core::NewMonster TowerMonster(int64_t floor, const std::vector<std::string>& names);

// The floor step of a win on floor `floor`. `hpLeft` is the role's hit points over its
// maximum at the end of the fight (read above floor 10,000,000,000 only).
int64_t TowerStep(int64_t floor, float hpLeft);

// The tower's number texts: "沟", "穰", "秭", "垓" with one decimal, "京", "兆", "亿",
// "万" with two, else the whole number.
std::string TowerConvertNum(float num);
std::string TowerConvertNum(double num);

// The skill fought in turn `turn` (from 1): entry (turn - 1) mod 5 of the role's five
// skills. A role whose list is short fights the missing entries with the plain blow.
std::string TowerSkillOfTurn(const core::Player& role, int turn);

// One whole fight against `monster` (its hp put back to the maximum, the role's `hp4` to
// `maxHp4`): the encounter line, the turns, and the closing lines of a win (the role's
// finishing line) or of a loss (the defeat line, or the monster's complaint and its
// bare name after turn 30). The win's reward lines are the caller's. `num` writes the
// damage numbers; r1 and r2 are drawn from `random` in [0.9, 1.1].
combat::Result FightTower(core::Player& role, core::NewMonster& monster, engine::Random& random,
                          const std::function<std::string(double)>& num, combat::Log<double>& log);

}  // namespace modes
