// The immortal realm's turn-log fight on the shared core (combat/turn_log.hpp): the
// soaring levels fight it in 32-bit floats, the dungeon in doubles. No hit roll and no
// critical hit: the role's blow always lands, the monster's too but in the dodge turns
// of the tiger-year grade. Damage is attack minus defence (never below 1), scaled by the
// role's named skills, the tiger-year grade and four body-tempering entries.
//
// The one random draw is the monster's move text, once per monster blow that is not
// dodged: an integer from 0 to 19 (soaring) or 0 to 29 (dungeon); 0 to 9 name a move.
//
// Turns are counted from 0 in the lines ("[0]..."): the core's round 1 is turn 0.
#pragma once

#include <string>
#include <string_view>

#include "combat/turn_log.hpp"
#include "core/records/player.hpp"

namespace engine {
class Random;
}

namespace modes {

// The monster's numbers a fight reads and changes.
template <class Number>
struct RealmFoe {
    std::string nick;
    Number attack = 0;
    Number defence = 0;
    Number hp = 0;
    Number maxHp = 0;
};

// The soaring screen's number text: 万 to 沟 with 2 or 1 decimals (thresholds compared in
// 32-bit floats, scaling in doubles), else the number without decimals.
std::string SoarConvertNum(float num);

// The skill fought in turn `turn`: entry turn mod 5 of the five active skills. A role
// with fewer than five fights the turns of the missing entries with the plain blow (the
// name of an empty skill record, "普通攻击", which no named effect matches). From turn 31 on a
// heaven-punishment skill is fought and shown as "仙法·咸鱼跃击".
std::string SkillOfTurn(const core::Player& role, int turn);

// The level of body-tempering entry `entry` (counted from 0); 0 when the role has no
// such entry.
int TemperLevel(const core::Player& role, int entry);

// A whole fight from its start: the monster's maximum HP lowered by entry 3 and its
// attack by entry 1, the role at full HP, the log's empty line 0, the turns up to the
// turn limit `soarCount` (turns 0 to soarCount are fought), and the closing lines: after
// a win the role's "基本剑术" line, after a loss the defeat line, after the turns run out
// the monster's complaint and its bare name. The reward lines are the caller's. The
// role's HP keeps its end value.
//
// The number type picks the engine. float: the soaring fight, on the role's `attack2`,
// `defence2`, `maxHp2` and `hp`, its base damage times `finalHit`, 20 move draws and the
// screen's own number texts. double: the dungeon, on `attack4`, `defence4`, `maxHp4` and
// `hp4`, without the final-damage multiplier, 30 move draws and myriad-unit texts; its
// decimal factors are the 32-bit constants widened.
template <class Number>
combat::Result FightRealm(core::Player& role, RealmFoe<Number>& foe, int soarCount,
                          engine::Random& random, combat::Log<Number>& log);

extern template combat::Result FightRealm<float>(core::Player&, RealmFoe<float>&, int,
                                                 engine::Random&, combat::Log<float>&);
extern template combat::Result FightRealm<double>(core::Player&, RealmFoe<double>&, int,
                                                  engine::Random&, combat::Log<double>&);

}  // namespace modes
