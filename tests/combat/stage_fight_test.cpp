// The stage fight computed whole with a scripted random source: exact lines and values
// of hits, misses, criticals, every named skill, the two revives, defeat and time-out,
// the order of the draws, and the turn-log invariants over many seeded fights.
#include "combat/stage_fight.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "combat/turn_log.hpp"
#include "tests/combat/combat_fixture.hpp"
#include "engine/services/random.hpp"
#include "ui/number_format.hpp"
#include "ui/ui_manager.hpp"

namespace {

using combat::FightLog;
using combattest::FighterRole;
using combattest::PlainMonster;
using engine::ScriptedRandom;

// Fixes what a stage fight gives, down to its text, values and random draws. The scripted tests
// queue draws in the order the attacks will take them, call combat::Compute through Fight::Run,
// and compare the log's lines with the hit points recorded beside them. Other tests check the
// chance formulas and number texts, drive the turn core with tiny rule types, and look up skill
// names. Seeded runs check the log's shape over random fighters and fold thousands of fights into
// one digest. Draws have to be queued before Run, which reports any left over.
const std::string kCrit = "(<color=red>暴</color>)";

// Draws of the role's attack that hits for its plain damage: hit, spread 1, no critical.
ScriptedRandom& RoleHits(ScriptedRandom& r) { return r.Int(0).Float(1.0f).Int(50000); }
// A miss costs a single draw: 99999 lies above the 95000 that HitChance is capped at, so it misses
// whatever the hit and dodge numbers are, and neither spread nor critical is drawn.
ScriptedRandom& RoleMisses(ScriptedRandom& r) { return r.Int(99999); }
ScriptedRandom& MonsterMisses(ScriptedRandom& r) { return r.Int(99999); }
// The monster's hit for its plain damage: hit, no critical, spread 1.
ScriptedRandom& MonsterHits(ScriptedRandom& r) { return r.Int(0).Int(50000).Float(1.0f); }

// One fighter, one monster and the script of draws for them. Run hands over its own monster, so
// what the skills wear down can be read from `monster` afterwards.
struct Fight {
    std::shared_ptr<core::Player> role = FighterRole();
    core::Monster monster = PlainMonster();
    ScriptedRandom random;
    FightLog log;
    combat::FightResult Run(int rounds) {
        combat::FightResult r = combat::Compute(*role, monster, rounds, random, log);
        // A leftover draw means that an attack ended sooner than the script supposed, for instance
        // by a miss or a fall. The check is not fatal, so the result is still returned.
        EXPECT_EQ(random.Remaining(), 0u) << "scripted draws left over:\n" << random.CallLog();
        return r;
    }
};

TEST(StageFight, AKillingFirstBlowEndsWithTheFourClosingLines) {
    Fight f;
    f.monster.maxHp2 = 80;  // 100 attack - 20 defence: the monster falls at exactly 0
    RoleHits(f.random);
    combat::FightResult r = f.Run(30);
    ASSERT_TRUE(r.result.won());
    EXPECT_EQ(r.result.roundNum, 1);
    const std::vector<std::string> expected = {
        "即将挑战 野兔",
        "[1]你使出<color=green>普通攻击</color>对怪物造成<color=green>80</color>点伤害",
        "青云子对着野兔使出了一招普通攻击",
        "经验+7",
        "金币+3",
        "你赢了这场战斗",
    };
    EXPECT_EQ(f.log.log, expected);
    // A single value, because the monster fell before it could answer; the closing lines add none.
    EXPECT_EQ(f.log.logvalue, std::vector<float>{0.0f});
    // The call log fixes the order of the role's draws, hit, spread, critical, and their ranges.
    // Swapping two of them would change every seeded fight.
    EXPECT_EQ(f.random.CallLog(),
              "Range(int 0, 100000) -> 0\nRange(float 0.899999976, 1.10000002) -> 1\nRange(int 0, "
              "100000) -> 50000\n");
}

TEST(StageFight, TwoMissesLeaveBothValuesUnchangedAndTheLimitEndsTheFight) {
    Fight f;
    RoleMisses(f.random);
    MonsterMisses(f.random);
    combat::FightResult r = f.Run(1);
    EXPECT_EQ(r.result.outcome, combat::Outcome::TimedOut);
    EXPECT_EQ(r.result.roundNum, 2);  // the counter has passed the limit
    const std::vector<std::string> expected = {
        "即将挑战 野兔",
        "[1]你的攻击被怪物闪避了",
        "[1]你闪避了怪物的攻击",
        "<color=red>野兔</color>说:跟你打太无聊啦",
        "野兔",
    };
    EXPECT_EQ(f.log.log, expected);
    // Values alternate between the monster's hit points and the role's, and a miss still records
    // one, so the two lists stay in step.
    EXPECT_EQ(f.log.logvalue, (std::vector<float>{500.0f, 1000.0f}));
}

TEST(StageFight, ACriticalMultipliesByTheCriticalFactorAndTagsTheLine) {
    Fight f;
    f.random.Int(0).Float(1.0f).Int(9999);  // critical chance 10/(10x10) = 10000 > 9999
    // The queue for the monster has another order than the role's: its critical is drawn before
    // its spread.
    MonsterHits(f.random);
    f.Run(1);
    ASSERT_GE(f.log.log.size(), 3u);
    EXPECT_EQ(
        f.log.log[1],
        "[1]你使出<color=green>普通攻击</color>对怪物造成<color=green>160</color>点伤害" + kCrit);
    // 80 doubled is 160, and 500 - 160 leaves 340.
    EXPECT_FLOAT_EQ(f.log.logvalue[0], 340.0f);
    // The monster's blow: 50 - 10 defence, no critical, whole spread.
    EXPECT_EQ(f.log.log[2],
              "[1]怪物使用<color=blue>撕咬</color>对你造成<color=blue>40</color>点伤害");
    EXPECT_FLOAT_EQ(f.log.logvalue[1], 960.0f);
}

TEST(StageFight, TheCriticalDrawAtTheChanceIsNoCritical) {
    Fight f;
    // A draw has to be below the chance. 9999 in the test before this one was a critical at chance
    // 10000, and 10000 itself is not.
    f.random.Int(0).Float(1.0f).Int(10000);
    MonsterMisses(f.random);
    f.Run(1);
    EXPECT_EQ(f.log.log[1],
              "[1]你使出<color=green>普通攻击</color>对怪物造成<color=green>80</color>点伤害");
}

TEST(StageFight, SpreadAndDamageReductionScaleTheMonstersBlow) {
    Fight f;
    f.role->reduceHit = 0.25f;
    RoleMisses(f.random);
    f.random.Int(0).Int(0).Float(0.9f);  // a critical at the low end of the spread
    f.Run(1);
    // 40 x 1.5 critical x 0.9 x 0.75 = 40.5
    EXPECT_EQ(f.log.log[2],
              "[1]怪物使用<color=blue>撕咬</color>对你造成<color=blue>41</color>点伤害" + kCrit);
    // Rounding belongs to the text alone: the line shows 41, the hit points lose 40.5.
    EXPECT_NEAR(f.log.logvalue[1], 1000.0f - 40.5f, 1e-3f);
}

// One row: the skill in slot 0 at level 2 hits once; role points strength 10, health 20,
// stamina 30, body 40; attack 100 against defence 20 and 5000 hit points, spread 1, no
// critical.
struct SkillRow {
    const char* name;
    // The unrounded damage, compared through the hit points in the log, while `shown` is the same
    // number as the line prints it.
    float damage;
    const char* shown;
    // The monster's defence and attack once the fight is over; they differ from 20 and 50 just for
    // the skills that wear the monster down.
    float defenceAfter;
    float attackAfter;
    float hpBefore;  // the monster's when the blow lands
};

// Level 2 multiplies the attack by 1.1 before the defence is taken off, so a plain blow is 100 x
// 1.1 - 20 = 90. That 90 is the last term in the longer sums beside the rows.
TEST(StageFight, EachNamedSkillChangesTheBlowAsItsRowSays) {
    const std::vector<SkillRow> rows = {
        {"普通攻击", 90, "90", 20, 50, 5000},  // x 1.1
        {"土流大河", 30, "30", 20, 50, 5000},  // attack halved, no level factor
        {"金光乍现", 30, "30", 20, 50, 5000},
        {"炎龙无双", 200, "200", 20, 50, 5000},        // x (1.5 + 0.5), x 1.1
        {"醉仙神剑", 1236.96f, "1237", 20, 50, 5000},  // 40 x 4.86 x 5.9 + 90
        {"断浪龙印", 1236.96f, "1237", 20, 50, 5000},  // 100 x 4.86 x 2.36 + 90
        {"摧心魔咒", 228.04f, "228", 20, 50, 5000},    // 10 x 4.86 x 1.4 + 20 x 1.4 + 30 x 1.4 + 90
        {"飞雪龙闪", 580.56f, "581", 20, 50, 5000},    // 40 x 4.86 x 2.4 + 10 x 2.4 + 90
        {"圣火圣隐", 420.72f, "421", 20, 50, 5000},    // 20 x 4.86 x 2.6 + 30 x 2.6 + 90
        {"斗转星移", 90, "90", 20, 50, 5000},          // nothing taken yet
        {"浮舟一掷", 102, "102", 18, 50, 5000},        // 120 against 18, no level factor
        {"元素之力", 80, "80", 20, 50, 5000},
        {"摩诃无量", 90.4f, "90", 19.6f, 50, 5000},
        {"化功大法", 90, "90", 20, 49.55f, 4955},        // attack and hit points x 0.991
        {"北冥神功", 107.875f, "108", 20, 37.5f, 5000},  // (100 + 12.5 x 1.3) x 1.1 - 20
        {"破坏", 90, "90", 20, 50, 5000},
        {"天罚", 690, "690", 20, 50, 5000},  // + 0.12 x 5000 hit points
        {"真·天罚", 690, "690", 20, 50, 5000},
        {"越战越勇", 90, "90", 20, 50, 5000},  // the monster is above 60 %
    };
    for (const SkillRow& row : rows) {
        // Each row starts from a fresh fight, since the blow changes the monster and the skill
        // slot is overwritten.
        Fight f;
        // More than any row's damage, so the monster survives and takes the miss queued for it. It
        // also stays above 60 percent, where 越战越勇 adds nothing.
        f.monster.maxHp2 = 5000;
        f.role->strongPoint = 10;
        f.role->healthPoint = 20;
        f.role->staminaPoint = 30;
        f.role->bodyPoint = 40;
        f.role->skill[0].nickName = row.name;
        f.role->skill[0].Level(2);
        RoleHits(f.random);
        MonsterMisses(f.random);
        f.Run(1);
        ASSERT_GE(f.log.log.size(), 2u) << row.name;
        EXPECT_EQ(f.log.log[1], std::string("[1]你使出<color=green>") + row.name +
                                    "</color>对怪物造成<color=green>" + row.shown +
                                    "</color>点伤害")
            << row.name;
        // `hpBefore` matters for 化功大法, which first shrinks 5000 to 4955: 4955 - 90 = 4865 is what
        // the log must hold.
        EXPECT_NEAR(f.log.logvalue[0], row.hpBefore - row.damage, 0.01f) << row.name;
        EXPECT_NEAR(f.monster.defence2, row.defenceAfter, 1e-4f) << row.name;
        EXPECT_NEAR(f.monster.attack2, row.attackAfter, 1e-4f) << row.name;
    }
}

TEST(StageFight, AFightReadsItsMonsterInPlaceAndReportsWhatItWoreDown) {
    // A round of "摩诃无量", then one of "化功大法": the defence, the attack and the hit points
    // the fight changes are its own; the record stays as the table made it.
    auto role = FighterRole();
    // Slots are used in the order of the rounds, so slot 0 acts in round 1 and slot 1 in round 2.
    role->skill[0].nickName = "摩诃无量";
    role->skill[0].Level(2);
    role->skill[1].nickName = "化功大法";
    role->skill[1].Level(2);
    const core::Monster record = PlainMonster();
    ScriptedRandom random;
    for (int round = 0; round < 2; ++round) {
        RoleHits(random);
        MonsterMisses(random);
    }
    FightLog log;
    // The monster is const here, so the worn numbers can come back only through `r.foe`.
    const combat::FightResult r = combat::Compute(*role, record, 2, random, log);
    EXPECT_EQ(record.defence2, 20);
    EXPECT_EQ(record.attack2, 50);
    EXPECT_EQ(record.hp, 500);
    EXPECT_NEAR(r.foe.defence2, 20 * 0.98f, 1e-4f) << "worn down by the first round's skill";
    EXPECT_NEAR(r.foe.attack2, 50 * 0.991f, 1e-4f);
    // Index 2 is the role's attack of round 2: the values run monster, role, monster, role, and
    // the last one belongs to the role.
    EXPECT_FLOAT_EQ(r.foe.hp, log.logvalue[2]) << "the hit points of its last line";
    // The controller's form writes the same numbers back into its monster.
    core::Monster shown = PlainMonster();
    // The same draws are queued again, so the two fights can differ only in how the monster was
    // handed over.
    ScriptedRandom again;
    for (int round = 0; round < 2; ++round) {
        RoleHits(again);
        MonsterMisses(again);
    }
    FightLog log2;
    // Given a monster that is not const, Compute leaves the final numbers in it; the returned
    // result is not needed.
    combat::Compute(*role, shown, 2, again, log2);
    EXPECT_EQ(log2.log, log.log) << "the same fight";
    EXPECT_FLOAT_EQ(shown.defence2, r.foe.defence2);
    EXPECT_FLOAT_EQ(shown.attack2, r.foe.attack2);
    EXPECT_FLOAT_EQ(shown.hp, r.foe.hp);
}

TEST(StageFight, ALogReusedForTheNextFightGivesTheSameLines) {
    // The second fight builds its lines in the first one's buffers.
    auto role = FighterRole();
    const core::Monster record = PlainMonster();
    // Two generators with one seed. Each pair of fights uses up one of them, so the second fights
    // start from the same point in the sequence.
    engine::SeededRandom first(7), second(7);
    FightLog reused, fresh;
    combat::Compute(*role, record, 30, first, reused);
    combat::Compute(*role, record, 30, first, reused);
    // The log of this fight is not compared; it moves `second` on by as many draws as the first
    // fight took from `first`.
    combat::Compute(*role, record, 30, second, fresh);
    FightLog other;
    combat::Compute(*role, record, 30, second, other);
    // Lines or values left from the earlier fight would make the reused log longer than the new
    // one.
    EXPECT_EQ(reused.log, other.log);
    EXPECT_EQ(reused.logvalue, other.logvalue);
}

TEST(StageFight, ANameInNoRowStillTakesTheLevelFactor) {
    Fight f;
    f.role->skill[0].nickName = "万剑归宗";
    // 100 x 1.2 - 20 = 100: an unknown name gets the level's factor and no other effect.
    f.role->skill[0].Level(4);  // x 1.2
    RoleHits(f.random);
    MonsterMisses(f.random);
    f.Run(1);
    EXPECT_EQ(f.log.log[1],
              "[1]你使出<color=green>万剑归宗</color>对怪物造成<color=green>100</color>点伤害");
}

TEST(StageFight, TheSkillOfRoundSixIsSlotOneAgain) {
    Fight f;
    // Enough hit points to outlast six blows, so that round 6 is reached.
    f.monster.maxHp2 = 1e9f;
    const char* names[5] = {"破坏", "偷窃", "碰瓷", "舍命一击", "天地明灭"};
    for (int i = 0; i < 5; ++i) f.role->skill[i].nickName = names[i];
    for (int round = 0; round < 6; ++round) {
        RoleHits(f.random);
        MonsterMisses(f.random);
    }
    f.Run(6);
    EXPECT_NE(f.log.log[1].find("破坏"), std::string::npos);
    EXPECT_NE(f.log.log[9].find("天地明灭"), std::string::npos);
    EXPECT_NE(f.log.log[11].find("[6]你使出<color=green>破坏</color>"), std::string::npos);
}

TEST(StageFight, LaterRoundsSeeWhatEarlierRoundsDid) {
    struct Row {
        const char* skill;
        const char* shown;
    };
    // Round 1: a plain hit of 85 (level 1) and the monster's blow of 40; round 2 the skill.
    const std::vector<Row> rows = {
        {"天罚", "680"},      // 90 + 0.12 x 4915 = 679.8: the monster's hit points now
        {"真·天罚", "690"},   // 90 + 0.12 x 5000: its maximum
        {"斗转星移", "650"},  // 90 + 40 taken x 2 x 7
    };
    for (const Row& row : rows) {
        Fight f;
        f.monster.maxHp2 = 5000;
        // Level 1 gives a factor of 1.05: 105 - 20 = 85, which leaves the monster at 4915 for
        // round 2.
        f.role->skill[0].Level(1);
        f.role->skill[1].nickName = row.skill;
        f.role->skill[1].Level(2);
        RoleHits(f.random);
        // The monster has to land this blow, because 斗转星移 builds on the 40 points taken: 90 + 40 x
        // 2 x 7 = 650.
        MonsterHits(f.random);
        RoleHits(f.random);
        MonsterMisses(f.random);
        f.Run(2);
        // Index 3 is read below; it is the role's line of round 2.
        ASSERT_GE(f.log.log.size(), 4u) << row.skill;
        EXPECT_EQ(f.log.log[3], std::string("[2]你使出<color=green>") + row.skill +
                                    "</color>对怪物造成<color=green>" + row.shown +
                                    "</color>点伤害")
            << row.skill;
    }
}

TEST(StageFight, BraveryTriplesBelowSixtyPercent) {
    Fight f;
    f.role->attack2 = 320;
    f.role->skill[0].Level(1);  // 336 - 20 = 316: the monster is left at 184 of 500
    f.role->skill[1].nickName = "越战越勇";
    f.role->skill[1].Level(1);
    RoleHits(f.random);
    MonsterMisses(f.random);
    // No draw follows for the monster: 184 of 500 is under 60 percent, the blow of 316 is tripled
    // to 948, and the monster falls before it can answer.
    RoleHits(f.random);
    f.Run(2);
    EXPECT_EQ(f.log.log[3],
              "[2]你使出<color=green>越战越勇</color>对怪物造成<color=green>948</color>点伤害");
    EXPECT_EQ(f.log.log.back(), "你赢了这场战斗");
}

TEST(StageFight, InstantDeathReplacesTheDamageAndKeepsTheCriticalTag) {
    Fight f;
    f.role->heart1.CurrentLevel(100);  // 100 x 0.006 + 12 = 12.6
    f.role->skill[0].nickName = "即死魔法";
    // Hit, spread, a critical, then the draw for the instant death, which succeeds as 12 lies
    // below 12.6. The monster takes no turn after it.
    f.random.Int(0).Float(1.0f).Int(0).Int(12);
    combat::FightResult r = f.Run(1);
    ASSERT_TRUE(r.result.won());
    EXPECT_EQ(
        f.log.log[1],
        "[1]你使出<color=green>即死魔法</color>对怪物造成<color=green>5000</color>点伤害" + kCrit);
    // Hit points are not held at zero: 500 - 5000 is recorded as it is.
    EXPECT_FLOAT_EQ(f.log.logvalue[0], -4500.0f);
    // The last draw was the one for the instant death, so this fixes the upper bound that was
    // passed for it.
    EXPECT_EQ(f.random.Calls().back().max, 101);
}

TEST(StageFight, InstantDeathThatFailsLeavesTheDamage) {
    Fight f;
    f.role->heart1.CurrentLevel(100);
    f.role->skill[0].nickName = "即死魔法";
    f.random.Int(0).Float(1.0f).Int(50000).Int(13);  // 12.6 is not above 13
    // The 80 points leave the monster at 420, so it takes its turn, unlike in the successful case.
    MonsterMisses(f.random);
    f.Run(1);
    EXPECT_EQ(f.log.log[1],
              "[1]你使出<color=green>即死魔法</color>对怪物造成<color=green>80</color>点伤害");
}

// The role at 30 hit points takes a blow of 40.
Fight Felled() {
    Fight f;
    // The fight starts from the maximum, so this sets the hit points the role enters with.
    f.role->maxHp2 = 30;
    RoleMisses(f.random);
    MonsterHits(f.random);
    // The fight is returned with its two attacks still queued. A test adds the draws for the
    // revives behind them, which is where they are taken, after the blow has felled the role.
    return f;
}

// The common start of the monster's line. A revive adds its message to this same string after a
// line break, not as a new log entry, so one attack still makes one entry.
const std::string kBlow = "[1]怪物使用<color=blue>撕咬</color>对你造成<color=blue>40</color>点伤害";

TEST(StageFight, UndyingBodyAtManualLevel160RestoresExactlyTheMaximum) {
    Fight f = Felled();
    f.role->heart9.use = true;
    // The manual and its skill both have to be in use; with the manual alone the role falls
    // without a draw, as a later test shows.
    f.role->heart9.skill1.use = true;
    f.role->heart9.CurrentLevel(160);  // chance min(600 + 1600, 1800) = 1800
    // The highest draw that still passes a chance of 1800.
    f.random.Int(1799);
    combat::FightResult r = f.Run(1);
    // The revived role has not lost; the fight ends because its one round is over.
    EXPECT_EQ(r.result.outcome, combat::Outcome::TimedOut);
    EXPECT_EQ(f.log.log[2],
              kBlow + "\n恭喜你，你的<color=red>不死之身</color>效果触发\n你已经原地复活！");
    EXPECT_FLOAT_EQ(f.log.logvalue[1], 30.0f);
    EXPECT_EQ(f.random.Calls().back().max, 10000);
}

TEST(StageFight, GreenFireRestoresTheDamageTakenWhenTheBodyFails) {
    Fight f = Felled();
    f.role->heart9.use = true;
    f.role->heart9.skill1.use = true;
    f.role->heart9.CurrentLevel(0);  // chance 600
    f.role->heart6.use = true;
    f.role->heart6.skill2.use = true;
    f.role->heart6.CurrentLevel(0);  // chance 100
    // The undying body is tried first and fails, since 600 is not below 600; then the green fire
    // passes with 99 below 100.
    f.random.Int(600).Int(99);
    f.Run(1);
    EXPECT_EQ(f.log.log[2],
              kBlow + "\n恭喜你，你的<color=red>复活青炎</color>效果触发\n生命恢复40点");
    // The role holds the 40 points of the blow, not -10 + 40, and may so stand above its maximum
    // of 30.
    EXPECT_FLOAT_EQ(f.log.logvalue[1], 40.0f);
}

TEST(StageFight, GuildLevelsRaiseTheReviveChancesPastTheirCaps) {
    Fight f = Felled();
    f.role->heart6.use = true;
    f.role->heart6.skill2.use = true;
    f.role->heart6.CurrentLevel(1000);  // min(100 + 2000, 1000) = 1000, then + 300
    f.role->speGreenFire = 3;
    // The guild's 3 levels add 300 after the cap, so the limit is 1300. A cap applied last would
    // leave 1000 and fail this draw. The undying body is not in use and takes none.
    f.random.Int(1299);
    f.Run(1);
    EXPECT_NE(f.log.log[2].find("复活青炎"), std::string::npos);
}

TEST(StageFight, WithoutAReviveTheRoleFallsBelowOneHitPoint) {
    Fight f;
    f.role->maxHp2 = 40.5f;     // 0.5 left is a loss
    f.role->heart9.use = true;  // learned manual but not its skill: no draw
    RoleMisses(f.random);
    MonsterHits(f.random);
    combat::FightResult r = f.Run(30);
    // The role loses below one hit point, not at zero: 40.5 - 40 leaves 0.5. The monster, by
    // contrast, fell at exactly 0 in the first test.
    EXPECT_EQ(r.result.outcome, combat::Outcome::Lost);
    EXPECT_EQ(r.result.roundNum, 1);
    const std::vector<std::string> expected = {"即将挑战 野兔", "[1]你的攻击被怪物闪避了", kBlow,
                                               "你被<color=red>野兔</color>击败"};
    // A defeat closes with a single line, against four for a victory and two for a time-out.
    EXPECT_EQ(f.log.log, expected);
    EXPECT_EQ(f.log.logvalue, (std::vector<float>{500.0f, 0.5f}));
}

TEST(StageFight, ThirtyRoundsWithoutAnEndIsATimeOut) {
    Fight f;
    // Sixty misses, one for each side in each of the thirty rounds.
    for (int i = 0; i < 60; ++i) f.random.Int(99999);
    combat::FightResult r = f.Run(30);
    EXPECT_EQ(r.result.outcome, combat::Outcome::TimedOut);
    EXPECT_EQ(r.result.roundNum, 31);
    // 63 lines are the announcement, 60 attacks and the two lines of a time-out.
    ASSERT_EQ(f.log.log.size(), 63u);
    EXPECT_EQ(f.log.logvalue.size(), 60u);
    EXPECT_EQ(f.log.log[59], "[30]你的攻击被怪物闪避了");
    EXPECT_EQ(f.log.log[60], "[30]你闪避了怪物的攻击");
    EXPECT_EQ(f.log.log[61], "<color=red>野兔</color>说:跟你打太无聊啦");
    EXPECT_EQ(f.log.log[62], "野兔");
}

TEST(StageFightChances, FormulasCapsAndNoNumber) {
    // A chance counts in 100000ths, so the cap of 95000 is 95 percent.
    EXPECT_FLOAT_EQ(combat::HitChance(100, 0, 0), 95000);
    EXPECT_NEAR(combat::HitChance(100, 100, 0), 100.0f / 261.0f * 100000.0f, 0.01f);
    // The additional term counts before the cap for hits and criticals.
    EXPECT_FLOAT_EQ(combat::HitChance(50, 100, 90000), 95000);
    EXPECT_FLOAT_EQ(combat::CritChance(10, 10, 0), 10000);
    EXPECT_FLOAT_EQ(combat::CritChance(10, 0, 0), 95000);
    EXPECT_TRUE(std::isnan(combat::HitChance(0, 0, 0)));
    // Zero is the luckiest draw there is, yet the check fails, because a comparison with NaN is
    // false.
    engine::ScriptedRandom r{0};
    EXPECT_FALSE(combat::Passes(combat::HitChance(0, 0, 0), r)) << "no number never hits";
}

TEST(StageFightChances, PercentTexts) {
    EXPECT_EQ(combat::ISHitPercont(100, 0, 0, false), "95.00%(满)");
    // 100 / 261 is 38.314 percent, cut to two decimals. The last argument turns the number into
    // the chance to avoid the hit: 100 - 38.31 = 61.69.
    EXPECT_EQ(combat::ISHitPercont(100, 100, 0, false), "38.31%");
    EXPECT_EQ(combat::ISHitPercont(100, 100, 0, true), "61.69%");
    // The turned form carries no mark for the cap, though the hit chance behind it is at 95
    // percent.
    EXPECT_EQ(combat::ISHitPercont(100, 0, 0, true), "5.00%");
    EXPECT_EQ(combat::ISCritPercent(10, 10, 0), "10.00%");
    EXPECT_EQ(combat::ISCritPercent(10, 0, 0), "95.00%(满)");
}

TEST(StageFightText, DamageNumbers) {
    struct Row {
        float n;
        const char* shown;
    };
    const std::vector<Row> rows = {
        {0, "0"},
        {9999.4f, "9999"},
        {10000, "10000"},
        {12345, "1.23万"},
        {1e8f, "10000.00万"},
        {2.5e8f, "2.50亿"},
        {1.5e12f, "1.50兆"},
        {3e16f, "3.00京"},
        {4e20f, "4.0垓"},
        {3e25f, "30.0秭"},
        {-5, "-5"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(combat::ConvertNum(row.n), row.shown) << row.n;
        // The text is written into a buffer whose used length is returned, so the string is built
        // from pointer and length and needs no terminator.
        char buf[combat::kNumberRoom];
        const std::size_t n = combat::WriteConvertNum(buf, sizeof buf, row.n);
        EXPECT_EQ(std::string(buf, n), row.shown) << row.n;
    }
}

// The log's lines write their numbers into a buffer by a shorter way for the usual
// number; it shows every number as the general writer does: numbers of every unit and
// sign, the halves of each unit's last decimal and their neighbours, the unit edges,
// and the specials.
TEST(StageFightText, TheLinesNumbersAreTheGeneralWritersNumbers) {
    std::vector<float> numbers = {0.0f,
                                  -0.0f,
                                  0.5f,
                                  1.5f,
                                  2.5f,
                                  0.49999997f,
                                  9999.5f,
                                  10000.0f,
                                  10000.004f,
                                  1e8f,
                                  1.00000006e8f,
                                  1e12f,
                                  1e16f,
                                  1e20f,
                                  1e24f,
                                  1e30f,
                                  3.4e38f,
                                  -1e9f,
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::denorm_min()};
    // Halves of the last decimal shown: 12345 -> 1.2345万, 1.2355e8 -> 1.2355亿, and so on.
    for (float unit : {1e4f, 1e8f, 1e12f, 1e16f})
        for (int k = 0; k < 200; ++k) {
            // For unit 1e4 and k = 23 this is 2350 + 10000 = 12350, or 1.235万, a half in the
            // second decimal. Its two neighbours lie on either side of the rounding.
            const float half = (static_cast<float>(k) + 0.5f) * unit / 100.0f + unit;
            numbers.push_back(half);
            numbers.push_back(std::nextafter(half, 0.0f));
            numbers.push_back(std::nextafter(half, 3e38f));
        }
    engine::SeededRandom draws(3);
    for (int i = 0; i < 20000; ++i) {
        const float mantissa = draws.Range(1.0f, 10.0f);
        const int exponent = draws.Range(-3, 28);
        // Roughly one number in eight is negative; negative numbers get no unit however large they
        // are.
        const float sign = draws.Range(0, 8) == 0 ? -1.0f : 1.0f;
        numbers.push_back(sign * mantissa * std::pow(10.0f, static_cast<float>(exponent)));
    }
    for (float v : numbers) {
        char buf[combat::kNumberRoom];
        const std::size_t n = combat::WriteConvertNum(buf, sizeof buf, v);
        ASSERT_NE(n, ui::kDoesNotFit) << v;
        ASSERT_EQ(std::string(buf, n), combat::ConvertNum(v)) << v;
    }
    // The rewards' numbers (experience and gold, in doubles) against ConvertNum2, and
    // the halves of their one decimal.
    std::vector<double> rewards = {0,
                                   -0.0,
                                   0.5,
                                   9999.5,
                                   9999.4999,
                                   10000,
                                   12345.5e4,
                                   1e300,
                                   -3,
                                   std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN()};
    for (int k = 0; k < 300; ++k) {
        // The rewards show one decimal, so their halves lie at the second: k = 1 gives 1500 +
        // 20000 = 21500, or 2.15万.
        const double half = (k + 0.5) * 1e3 + 1e4 * (k + 1);
        rewards.insert(rewards.end(), {half, std::nextafter(half, 0.0), std::nextafter(half, 1e9)});
    }
    for (int i = 0; i < 20000; ++i)
        rewards.push_back(static_cast<double>(draws.Range(1.0f, 10.0f)) *
                          std::pow(10.0, draws.Range(-2, 80)));
    for (double v : rewards) {
        char buf[combat::kNumberRoom];
        const std::size_t n = combat::WriteRewardNumber(buf, sizeof buf, v);
        const std::string shown = ui::UIManager::ConvertNum2(v);
        // A refusal is accepted only for a text within ten bytes of the buffer's size or beyond
        // it; refusing a shorter one fails the test.
        if (n == ui::kDoesNotFit) {
            // Past the last unit a number keeps its digits: 10^300 has too many.
            ASSERT_GT(shown.size() + 10, sizeof buf) << v;
            continue;
        }
        ASSERT_EQ(std::string(buf, n), shown) << v;
    }
}

// Random fighters, many fights: the log keeps the core's shape whatever happens.
TEST(StageFightInvariants, ManySeededFightsKeepTheTurnLogShape) {
    // The fighters' numbers come from a stream of their own, so the count of draws one fight takes
    // does not shift the fighters after it.
    engine::SeededRandom stats(7);
    for (int n = 0; n < 400; ++n) {
        engine::SeededRandom draws(static_cast<std::uint64_t>(1000 + n));
        auto role = FighterRole();
        core::Monster m = PlainMonster();
        role->attack2 = stats.Range(1.0f, 400.0f);
        role->defence2 = stats.Range(0.0f, 60.0f);
        role->maxHp2 = stats.Range(50.0f, 2000.0f);
        role->hitRate = stats.Range(0.0f, 200.0f);
        role->dodge = stats.Range(0.0f, 200.0f);
        m.attack2 = stats.Range(1.0f, 300.0f);
        m.maxHp2 = stats.Range(50.0f, 5000.0f);
        m.dodge = stats.Range(0.0f, 200.0f);
        const int limit = stats.Range(1, 40);
        FightLog log;
        combat::FightResult r = combat::Compute(*role, m, limit, draws, log);
        // Each attack records one value and closing lines record none, so the number of values is
        // the number of attacks.
        const std::size_t attacks = log.logvalue.size();
        const std::size_t closing = r.result.won()                              ? 4
                                    : r.result.outcome == combat::Outcome::Lost ? 1
                                                                                : 2;
        ASSERT_EQ(log.log.size(), 1 + attacks + closing) << "fight " << n;
        EXPECT_EQ(log.log[0], "即将挑战 野兔");
        for (std::size_t i = 1; i <= attacks; ++i) {
            const int round = static_cast<int>((i + 1) / 2);
            const std::string head = "[" + std::to_string(round) + "]";
            // rfind from position 0 asks whether the line starts with the round's head.
            ASSERT_EQ(log.log[i].rfind(head, 0), 0u) << "fight " << n << " line " << i;
            const bool roleLine = log.log[i].find("你使出") != std::string::npos ||
                                  log.log[i].find("你的攻击被怪物闪避了") != std::string::npos;
            // Odd lines belong to the role and even ones to the monster, so no side attacks twice
            // in a row.
            EXPECT_EQ(roleLine, i % 2 == 1) << "fight " << n << " line " << i << ": " << log.log[i];
        }
        // Odd values are the monster's falling hit points, even ones the role's.
        for (std::size_t i = 3; i <= attacks; i += 2)
            EXPECT_LE(log.logvalue[i - 1], log.logvalue[i - 3]);
        switch (r.result.outcome) {
            case combat::Outcome::Won:
                // A victory comes on the role's own attack, which makes the count odd; a defeat
                // comes on the monster's and makes it even.
                EXPECT_EQ(attacks % 2, 1u);
                EXPECT_LE(log.logvalue.back(), 0.0f);
                break;
            case combat::Outcome::Lost:
                EXPECT_EQ(attacks % 2, 0u);
                EXPECT_LT(log.logvalue.back(), 1.0f);
                break;
            case combat::Outcome::TimedOut:
                // A time-out has both attacks of every round, and its counter stands one past the
                // limit.
                EXPECT_EQ(attacks, static_cast<std::size_t>(2 * limit));
                EXPECT_EQ(r.result.roundNum, limit + 1);
                break;
        }
    }
}

// Rules that never fell anybody: only the core's own bound ends the fight.
struct Harmless {
    combat::Blow RoleAttack(int, combat::Log<double>& log) {
        log.Blow("hit", 1e300);
        // Continue asks for the next attack. The one Blow per attack is needed all the same, since
        // Run checks that each attack added its line and value.
        return combat::Blow::Continue;
    }
    combat::Blow MonsterAttack(int, combat::Log<double>& log) {
        log.Blow("hit back", 1e300);
        return combat::Blow::Continue;
    }
};

TEST(TurnLogCore, EveryFightIsBoundedWhateverItsRulesAskFor) {
    Harmless rules;
    combat::Log<double> log;
    log.Announce("start");
    // Two billion rounds are asked for; without the core's own limit the log would grow until
    // memory ran out.
    combat::Result r = combat::Run(rules, log, 2000000000);
    EXPECT_EQ(r.outcome, combat::Outcome::TimedOut);
    EXPECT_EQ(r.roundNum, combat::kHardRoundLimit + 1);
    EXPECT_EQ(log.logvalue.size(), static_cast<std::size_t>(2 * combat::kHardRoundLimit));
}

TEST(TurnLogCore, ALimitBelowOneStillFightsTheFirstRound) {
    Harmless rules;
    combat::Log<double> log;
    log.Announce("start");
    combat::Result r = combat::Run(rules, log, 0);
    // Round 1 is fought before the limit counts, and the counter then stands at 2.
    EXPECT_EQ(r.roundNum, 2);
    // The announcement and two attacks. The core adds no closing lines itself, so the two that end
    // a timed-out stage fight come from the code around it.
    EXPECT_EQ(log.log.size(), 3u);
}

// The role's attack adds two lines but one value, while the monster's is in order, so the fault
// must come from the very first attack.
struct TwoLines {
    combat::Blow RoleAttack(int, combat::Log<double>& log) {
        log.Blow("one", 1);
        log.Close("two");
        return combat::Blow::Continue;
    }
    combat::Blow MonsterAttack(int, combat::Log<double>& log) {
        log.Blow("x", 1);
        return combat::Blow::Continue;
    }
};

TEST(TurnLogCoreDeathTest, AnAttackThatAddsTwoLinesIsAFault) {
    // The block runs in a child process, so the abort does not take the other tests with it; the
    // text is matched against what the child prints.
    EXPECT_DEATH(
        {
            TwoLines rules;
            combat::Log<double> log;
            log.Announce("start");
            combat::Run(rules, log, 3);
        },
        "one line and one value");
}

TEST(TurnLogCoreDeathTest, AValueWithoutItsLineIsAFault) {
    EXPECT_DEATH(
        {
            combat::Log<float> log;
            log.Announce("start");
            log.Blow("a", 1);
            log.Close("end");
            log.Blow("b", 2);
        },
        "attack line");
}

}  // namespace

// Thousands of seeded fights of roles with the named skills, the two revives and
// numbers of every unit, into one reused log (as a sweep and the playback reuse it):
// every line and value folded into one digest, taken from the fights as the game has
// always written them. A faster way of building the lines must give the same bytes.
TEST(StageFightGolden, SeededFightsGiveTheSameLinesAndValues) {
    const char* const names[] = {"炎龙无双", "醉仙神剑", "摩诃无量", "天罚",     "越战越勇",
                                 "真·天罚",  "即死魔法", "化功大法", "北冥神功", "斗转星移",
                                 "浮舟一掷", "断浪龙印", "普通攻击"};
    // Every fighter is drawn from this one stream. Adding, removing or reordering a draw below
    // changes all later fighters, and with them the digest.
    engine::SeededRandom stats(11);
    std::uint64_t digest = 14695981039346656037ull;
    // Each byte is mixed in before the multiplication, so the digest depends on the order of the
    // bytes as well as on their values; unsigned arithmetic wraps, which is well defined.
    auto fold = [&digest](const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) digest = (digest ^ p[i]) * 1099511628211ull;
    };
    FightLog log;
    std::size_t lines = 0;
    int outcomes[3] = {};
    // What the fights must have shown for the digest to cover it.
    const std::string marks[] = {"不死之身", "复活青炎", "万", "亿", "兆", "暴", "闪避"};
    int marked[std::size(marks)] = {};
    for (int n = 0; n < 3000; ++n) {
        engine::SeededRandom draws(static_cast<std::uint64_t>(5000 + n));
        auto role = FighterRole();
        core::Monster m = PlainMonster();
        // Scales from plain numbers to 亿 and 兆, so every unit of the log shows.
        const float scale = std::pow(10.0f, static_cast<float>(stats.Range(0, 13)));
        role->attack2 = stats.Range(1.0f, 400.0f) * scale;
        role->defence2 = stats.Range(0.0f, 60.0f) * scale;
        role->maxHp2 = stats.Range(50.0f, 2000.0f) * scale;
        role->hitRate = stats.Range(0.0f, 200.0f);
        role->dodge = stats.Range(0.0f, 200.0f);
        role->crit = stats.Range(0.0f, 8000.0f);
        role->critTime = stats.Range(1.0f, 3.0f);
        role->finalHit = stats.Range(0.5f, 2.0f);
        role->reduceHit = stats.Range(0.0f, 0.5f);
        for (int s = 0; s < 5; ++s) {
            core::Skill& slot = role->skill[static_cast<std::size_t>(s)];
            // The upper bound of an integer range is not drawn, so the array's size can be passed
            // as it is.
            slot.nickName = names[stats.Range(0, static_cast<int>(std::size(names)))];
            slot.Level(stats.Range(0, 6));
        }
        if (n % 97 == 0) role->skill[0].nickName = std::string(700, 'x');  // past any room
        // About a third of the fighters get each revive. They are chosen apart from each other, so
        // some have both and the order in which the two are tried is covered.
        if (stats.Range(0, 3) == 0) {
            role->heart9.use = true;
            role->heart9.skill1.use = true;
            role->heart9.CurrentLevel(static_cast<float>(stats.Range(0, 200)));
        }
        if (stats.Range(0, 3) == 0) {
            role->heart6.use = true;
            role->heart6.skill2.use = true;
            role->heart6.CurrentLevel(static_cast<float>(stats.Range(0, 200)));
            role->speGreenFire = stats.Range(0, 20);
        }
        m.attack2 = stats.Range(1.0f, 300.0f) * scale;
        m.defence2 = stats.Range(0.0f, 40.0f) * scale;
        m.maxHp2 = stats.Range(50.0f, 5000.0f) * scale;
        m.dodge = stats.Range(0.0f, 200.0f);
        m.crit = stats.Range(0.0f, 8000.0f);
        m.critTime = stats.Range(1.0f, 2.5f);
        if (n % 89 == 0) m.nickName = std::string(300, 'y');
        const int limit = stats.Range(1, 40);
        const combat::FightResult r = combat::Compute(*role, m, limit, draws, log);
        const int outcome = static_cast<int>(r.result.outcome);
        // The result is folded as raw memory, so the expected digest holds for machines with the
        // same integer size and byte order.
        fold(&outcome, sizeof outcome);
        fold(&r.result.roundNum, sizeof r.result.roundNum);
        // The outcome serves as an index, so its values must stay within 0 to 2.
        ++outcomes[outcome];
        for (const std::string& line : log.log) {
            fold(line.data(), line.size());
            // The separator makes a character that moves from one line to the next change the
            // digest.
            fold("\n", 1);
            for (std::size_t k = 0; k < std::size(marks); ++k)
                if (line.find(marks[k]) != std::string::npos) ++marked[k];
        }
        // The bits of the float are folded, so a difference too small to show in a line still
        // counts.
        for (float v : log.logvalue) fold(&v, sizeof v);
        lines += log.log.size();
    }
    for (int count : outcomes) EXPECT_GT(count, 100);
    // A digest proves nothing about texts that did not appear, so each mark has to occur in more
    // than 20 lines.
    for (std::size_t k = 0; k < std::size(marks); ++k) EXPECT_GT(marked[k], 20) << marks[k];
    EXPECT_EQ(lines, 62173u);
    // A change in wording, rounding, arithmetic or the order of draws alters this number. The line
    // count above tells whether the number of lines moved as well.
    EXPECT_EQ(digest, 16129697249709607192ull);
}

// Every named skill finds its effect; a name one byte off, cut short or longer, the
// plain attack's.
TEST(StageFightSkills, NamesFindTheirEffectsAndNearNamesNone) {
    using combat::SkillEffect;
    const std::pair<std::string, SkillEffect> rows[] = {
        {"土流大河", SkillEffect::Halved},     {"上苍之怒", SkillEffect::Halved},
        {"炎龙无双", SkillEffect::Surge},      {"棒打狗头", SkillEffect::Surge},
        {"醉仙神剑", SkillEffect::Agile},      {"不败佛指", SkillEffect::Agile},
        {"断浪龙印", SkillEffect::DragonSeal}, {"摧心魔咒", SkillEffect::HeartCurse},
        {"飞雪龙闪", SkillEffect::SnowFlash},  {"圣火圣隐", SkillEffect::HolyFire},
        {"斗转星移", SkillEffect::StarShift},  {"浮舟一掷", SkillEffect::Boat},
        {"元素之力", SkillEffect::Elements},   {"摩诃无量", SkillEffect::Mohe},
        {"化功大法", SkillEffect::Drain},      {"北冥神功", SkillEffect::NorthSea},
        {"越战越勇", SkillEffect::Courage},    {"天罚", SkillEffect::Smite},
        {"真·天罚", SkillEffect::TrueSmite},   {"即死魔法", SkillEffect::InstantDeath},
    };
    // Names have to match as a whole: 真·天罚 ends in 天罚, which has an effect of its own.
    for (const auto& [name, effect] : rows) {
        EXPECT_EQ(combat::EffectOf(name), effect) << name;
        for (std::size_t at = 0; at < name.size(); ++at) {
            std::string off = name;
            // Flipping the lowest bit gives a name of the same length that differs in one byte, at
            // each position in turn, so a lookup that skips a byte is caught.
            off[at] = static_cast<char>(off[at] ^ 1);
            EXPECT_EQ(combat::EffectOf(off), SkillEffect::Plain) << name << " byte " << at;
        }
        // The cut goes through the middle of the last character, which takes three bytes in UTF-8;
        // the lookup has to cope with such a fragment.
        EXPECT_EQ(combat::EffectOf(name.substr(0, name.size() - 1)), SkillEffect::Plain) << name;
        EXPECT_EQ(combat::EffectOf(name + "x"), SkillEffect::Plain) << name;
        EXPECT_EQ(combat::EffectOf("x" + name), SkillEffect::Plain) << name;
    }
    EXPECT_EQ(combat::EffectOf(""), SkillEffect::Plain);
    EXPECT_EQ(combat::EffectOf("普通攻击"), SkillEffect::Plain);
    // Longer than any name in the table, so the length alone must rule it out.
    EXPECT_EQ(combat::EffectOf(std::string(40, 'z')), SkillEffect::Plain);
}
