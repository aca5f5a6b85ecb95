// The stage fight's own rules on the turn-log core: the hit and critical chances, the
// damage of the role's named skills, the monster's blow and the two revive effects, and
// every text of a fight's log. Pure computation over the role, the monster and the one
// random source; the fight controller (StartBattle) adds what a win or a loss does to
// the rest of the game.
//
// Numbers are 32-bit floats throughout, as the records hold them. Random draws, in the
// order they happen:
//   role's attack:    hit (int 0..100000); on a hit: spread (float 0.9..1.1), critical
//                     (int 0..100000), and for "即死魔法" its chance (int 1..101);
//   monster's attack: hit (int 0..100000); on a hit: critical (int 0..100000), spread
//                     (float 0.9..1.1); when the blow would fell the role: "不死之身"
//                     (int 0..10000) when learned, then "复活青炎" (int 0..10000) when
//                     learned and the first did not revive.
#pragma once

#include <string>
#include <string_view>

#include "combat/turn_log.hpp"
#include "core/records/monster.hpp"
#include "core/records/player.hpp"
#include "core/records/skill.hpp"

namespace engine {
class Random;
}

namespace combat {

// Chances are whole numbers of 1/100000 capped at this.
inline constexpr float kChanceCap = 95000.0f;

// min(additional + hit / (hit + dodge x 1.61) x 100000, 95000). A hit rate of 0 against
// a dodge of 0 is no number, and no number never hits.
float HitChance(float hit, float dodge, float additional);
// min(additional + crit / (critRisistance x 10) x 100000, 95000).
float CritChance(float crit, float critRisistance, float additional);
// The test of a chance against one draw of an integer from 0 to 100000.
bool Passes(float chance, engine::Random& random);

// A damage number as shown in the log: myriad units from 万 to 秭 (thresholds in 32-bit
// floats, scaling in doubles), else the number rounded to a whole number.
std::string ConvertNum(float num);
// The same text written onto the end of `out`.
void AppendConvertNum(std::string& out, float num);
// Room for any number text of a line: the longest float without a unit ("-" and 39
// digits) and the longest with one.
inline constexpr std::size_t kNumberRoom = 48;
// The same text at `out` with `room` bytes: its length, or ui::kDoesNotFit (from
// "ui/number_format.hpp") when it needs more. The log's lines are written with it.
std::size_t WriteConvertNum(char* out, std::size_t room, float num);
// A reward number as ConvertNum2 shows it, written the same way.
std::size_t WriteRewardNumber(char* out, std::size_t room, double number);
// The chance texts of the monster look-up: the hit chance (or, with `mon`, 100000 minus
// it, the dodge chance) and the critical chance as percentages with two decimals, with
// "(满)" at the cap.
std::string ISHitPercont(float hit, float dodge, float additional, bool mon);
std::string ISCritPercent(float crit, float critdistance, float additional);

using FightLog = combat::Log<float>;

// What a named skill does in the stage fight; every other name is the plain attack.
enum class SkillEffect : unsigned char {
    Plain,
    Halved,        // "土流大河", "金光乍现", "火蛇之舞", "春木之歌", "上苍之怒"
    Surge,         // "炎龙无双", "鬼雾水刃", "棒打狗头"
    Agile,         // "醉仙神剑", "不败佛指"
    DragonSeal,    // "断浪龙印"
    HeartCurse,    // "摧心魔咒"
    SnowFlash,     // "飞雪龙闪"
    HolyFire,      // "圣火圣隐"
    StarShift,     // "斗转星移"
    Boat,          // "浮舟一掷"
    Elements,      // "元素之力"
    Mohe,          // "摩诃无量"
    Drain,         // "化功大法"
    NorthSea,      // "北冥神功"
    Courage,       // "越战越勇": after the spread
    Smite,         // "天罚": after the blow
    TrueSmite,     // "真·天罚"
    InstantDeath,  // "即死魔法"
};
SkillEffect EffectOf(std::string_view name);
// The plain attack of a role without skill slots.
const core::Skill& NoSkill();

// The monster's numbers that a fight changes: its hit points, and the attack and
// defence that some of the role's skills wear down. The rest of the monster is read
// where it lies, so a fight needs no copy of its record.
struct FoeState {
    float hp = 0;
    float attack2 = 0;
    float defence2 = 0;
};

// One stage fight between the role and a monster.
class StageFight {
public:
    // The monster's changing numbers start as the record has them.
    StageFight(core::Player& role, const core::Monster& monster, engine::Random& random)
        : role_(role),
          monster_(monster),
          foe_{monster.hp, monster.attack2, monster.defence2},
          random_(random) {}

    // Damage the role took in the monster's last attack; "斗转星移" turns it back. 0 at
    // the start of a fight and after a dodge.
    float reversal = 0;
    // The skill of the role's last attack (the finishing blow after a win); the plain
    // attack before the first hit. It lives in the role's slots, which a fight leaves
    // alone.
    const core::Skill& skill() const { return *last_; }

    // The turn-log rules.
    combat::Blow RoleAttack(int round, FightLog& log) { return AttackEnemy(round, log); }
    combat::Blow MonsterAttack(int round, FightLog& log) { return AttackPlayer(round, log); }

    combat::Blow AttackEnemy(int round, FightLog& log);
    combat::Blow AttackPlayer(int round, FightLog& log);
    // The named skill's effect on the attack value, the skill bonus and the monster.
    void UseSkill(const core::Skill& s, float& mattack, float& hit);

    // The monster's numbers as the fight has left them so far.
    FoeState& foe() { return foe_; }
    const FoeState& foe() const { return foe_; }

private:
    void ApplySkill(SkillEffect effect, const core::Skill& s, float& mattack, float& hit);

    core::Player& role_;
    const core::Monster& monster_;
    FoeState foe_;
    engine::Random& random_;
    const core::Skill* last_ = &NoSkill();
};

struct FightResult {
    combat::Result result;
    // Of the finishing blow: in the role's slots, which the fight leaves alone, or the
    // plain attack.
    const core::Skill* skill = &NoSkill();
    float reversal = 0;
    FoeState foe;  // the monster's numbers at the end
};

// The whole fight, from full hit points to its closing lines: the announcement, the
// rounds, and then for a win the four lines of the finishing blow and the rewards, for a
// loss the defeat line, for a time-out the monster's complaint and its bare name. What a
// win pays and what the stage kind adds is left to the caller. The monster record is
// only read (a sweep fights the table's monsters where they lie); its numbers at the end
// are in the result.
FightResult Compute(core::Player& role, const core::Monster& monster, int maxRoundNum,
                    engine::Random& random, FightLog& log);
// The same fight, with the monster's numbers at the end written back into its record
// (the fight controller's monster shows them).
FightResult Compute(core::Player& role, core::Monster& monster, int maxRoundNum,
                    engine::Random& random, FightLog& log);

}  // namespace combat
