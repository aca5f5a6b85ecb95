// The partner's fights and stage lists: a scripted fight against its golden lines, the
// skills' numbers at their edges, the bound that ends a fight nobody loses, damage
// never below 0, what a win or a loss changes, the rewards, and the lists and sweeps of
// normal maps, copies and bosses over the packaged tables.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/player_copy.hpp"
#include "data/config/load_config.hpp"
#include "engine/services/random.hpp"
#include "partner/equipment.hpp"
#include "partner/fight.hpp"
#include "partner/stages.hpp"

namespace {

// Chosen for easy sums against Wolf: a plain blow does 50 - 10 = 40, and the answer does (25 - 5)
// x (1 - 0.1) = 18. The very large maxExp keeps the experience won here far below the bound.
core::PlayerCopy Partner() {
    core::PlayerCopy p;
    p.level = 20;
    p.attack = 50;
    p.defence = 5;
    p.maxHp = 100;
    p.reduceHit = 0.1f;
    p.finalHit = 1;
    p.moreSkill = 1;
    p.maxExp = 1e9f;
    // Five slots, used in turn by round. "0" is the plain blow, and the number beside an id is the
    // skill's level.
    p.skilllist = {{"0", 1}, {"62101", 2}, {"62102", 1}, {"62103", 1}, {"0", 1}};
    return p;
}

// hp is left unset because Compute starts from maxHp. Tests that drive the rules directly set hp
// themselves.
core::Monster2 Wolf() {
    core::Monster2 m;
    m.id = 5000003;
    m.nick = "狼";
    m.level = 35;
    m.attack = 25;
    m.defence = 10;
    m.maxHp = 300;
    m.lingshi = 10;
    m.exp = 4;
    return m;
}

// A small world: items by id, the bag's grants in order.
struct World {
    engine::ScriptedRandom random;
    std::vector<std::pair<std::string, int64_t>> granted;
    std::vector<core::Equipment2> kept;
    // The callbacks hold pointers into this World, so it must outlive the returned value and must
    // not be moved while that is in use.
    partner::RewardWorld rewards() {
        partner::RewardWorld w;
        w.random = &random;
        // Finds an item for any id, so grants are tested without the item table.
        w.item = [](std::string_view id) -> std::optional<core::Item2> {
            core::Item2 it;
            it.id = std::string(id);
            it.nick = "物品" + it.id;
            return it;
        };
        w.addItem = [this](const core::Item2& it, int64_t n) { granted.emplace_back(it.id, n); };
        // Leaves the level alone, so a level seen on a drop was set by the settling code.
        w.makeDrop = [](core::Equipment2& e) {
            e.nick = "掉落长剑";
            e.area = "长剑";
            e.quality = 2;
            return true;
        };
        w.keepDrop = [this](core::Equipment2 e) { kept.push_back(std::move(e)); };
        // The angle brackets stand in for colour tags and show in the expected texts which names
        // went through the colouring.
        w.colored = [](const core::Equipment2& e) { return "<" + e.nick + ">"; };
        w.coloredItem = [](const core::Item2& it) { return "<" + it.nick + ">"; };
        return w;
    }
};

TEST(PartnerFight, ScriptedFightHasItsGoldenLines) {
    core::PlayerCopy p = Partner();
    core::Monster2 m = Wolf();
    combat::FightLog log;
    const partner::FightOutcome out = partner::Compute(p, m, partner::kCopyFight, log);
    // The blows are 40, 40 x 1.2 = 48 for the level 2 sword, then 40 + 300 x 0.015 = 44.5 for the
    // smite, shown as 45. Lines show whole numbers while hit points keep the fraction. Round 5 is
    // back at slot 0.
    const std::vector<std::string> golden = {
        "\n你遇到了Lv.35狼",
        "[0]你使用<color=blue>普通攻击</color>对狼造成了<color=red>40</color>点伤害",
        "[0]怪物对你造成了<color=green>18</color>点伤害",
        "[1]你使用<color=orange>追风剑法</color>对狼造成了<color=red>48</color>点伤害",
        "[1]怪物对你造成了<color=green>18</color>点伤害",
        "[2]你使用<color=red>天罚</color>对狼造成了<color=red>45</color>点伤害",
        "[2]怪物对你造成了<color=green>18</color>点伤害",
        "[3]你使用<color=purple>越战越勇</color>对狼造成了<color=red>43</color>点伤害",
        "[3]怪物对你造成了<color=green>18</color>点伤害",
        "[4]你使用<color=blue>普通攻击</color>对狼造成了<color=red>40</color>点伤害",
        "[4]怪物对你造成了<color=green>18</color>点伤害",
        "[5]你使用<color=blue>普通攻击</color>对狼造成了<color=red>40</color>点伤害",
        "[5]怪物对你造成了<color=green>18</color>点伤害",
    };
    EXPECT_EQ(log.log, golden);
    // Six answers of 18 make 108 against 100 hit points, so the partner falls in the sixth
    // exchange with the wolf still standing.
    EXPECT_EQ(out.outcome, combat::Outcome::Lost);
    ASSERT_EQ(out.hitlist.size(), 6u);
    // mHit and pHit are the hit points left after an exchange, not the damage: 300 - 40 = 260 and
    // 100 - 18 = 82.
    EXPECT_FLOAT_EQ(out.hitlist[0].mHit, 260);
    EXPECT_FLOAT_EQ(out.hitlist[0].pHit, 82);
    // After three blows: 300 - 40 - 48 - 44.5 = 167.5.
    EXPECT_FLOAT_EQ(out.hitlist[2].mHit, 167.5f);
    EXPECT_FLOAT_EQ(out.hitlist[5].pHit, -8);
}

TEST(PartnerFight, KillingBlowEndsTheExchangeWithoutAnAnswer) {
    core::PlayerCopy p = Partner();
    core::Monster2 m = Wolf();
    // 60 - 40 leaves 20, and the sword's 48 in the second exchange ends it.
    m.maxHp = 60;  // two plain-ish blows
    combat::FightLog log;
    const partner::FightOutcome out = partner::Compute(p, m, partner::kCopyFight, log);
    EXPECT_TRUE(out.won());
    ASSERT_EQ(out.hitlist.size(), 2u);
    // With no answer to log, pContent holds "1" in place of the monster's line.
    EXPECT_EQ(out.hitlist[1].pContent, "1");
    EXPECT_LT(out.hitlist[1].mHit, 1);
}

// The first blow of each row's partner against a monster of the row: its damage.
TEST(PartnerFight, SkillNumbers) {
    struct Case {
        const char* what;
        // defence is the monster's here; the other three go to the partner.
        float attack, defence, finalHit, moreSkill;
        std::string skill;
        int level;
        float monsterHpRatio;  // the monster's hit points before the blow, of 1000
        // Below the defence a blow still does 1, yet 0.5 above it does 0.5, so the 1 is not a
        // general minimum. The smite uses 3.78 for 5 and 1.63 for 2: 6.1614 x 30 = 184.842. The
        // sword gets 1 + 0.1 x 5 = 1.5, then doubles through moreSkill to 30.
        float damage;
    } cases[] = {
        {"just above the defence", 100.5f, 100, 1, 1, "0", 1, 1, 0.5f},
        {"below the defence", 90, 100, 1, 1, "0", 1, 1, 1},
        {"天罚 caps both factors", 110, 100, 5, 2, "62102", 2, 1,
         3.78f * 1.63f * (10 + 1000 * 0.02f)},
        {"越战越勇 above 0.6", 110, 100, 1, 1, "62103", 3, 0.7f, 10 * 1.05f},
        {"越战越勇 at 0.6", 110, 100, 1, 1, "62103", 3, 0.6f, 10 * (0.01f * 0.61f * 3 + 1.05f)},
        {"sword level 5", 110, 100, 1, 2, "62101", 5, 1, 2 * (10 * 1.5f)},
    };
    for (const Case& c : cases) {
        core::PlayerCopy p = Partner();
        p.attack = c.attack;
        p.finalHit = c.finalHit;
        p.moreSkill = c.moreSkill;
        // Rounds are counted from 1 in RoleAttack, so round 1 uses slot 0.
        p.skilllist[0] = {c.skill, c.level};
        core::Monster2 m = Wolf();
        m.defence = c.defence;
        m.maxHp = 1000;
        // Set apart from maxHp because 越战越勇 changes at 0.6 of the hit points: 700 of 1000 gives
        // 10.5, and exactly 600 already gets the level's share, 10.683.
        m.hp = 1000 * c.monsterHpRatio;
        partner::PartnerFightRules rules(p, m, false);
        combat::FightLog log;
        log.Announce("");
        rules.RoleAttack(1, log);
        // The rules work on the caller's monster, so the damage can be read from the hit points it
        // lost. The tolerance allows for float sums.
        EXPECT_NEAR(1000 * c.monsterHpRatio - m.hp, c.damage, 1e-3) << c.what;
    }
}

TEST(PartnerFight, TheSmiteCapsOnlyItsOwnBlow) {
    core::PlayerCopy p = Partner();
    p.finalHit = 5;
    p.moreSkill = 2;
    // The smite at level 0 still adds 1% of the maximum hit points; each level adds another 0.5%,
    // which gives 2% at level 2.
    p.skilllist = {{"62102", 0}, {"0", 1}, {"0", 1}, {"0", 1}, {"0", 1}};
    core::Monster2 m = Wolf();
    m.maxHp = m.hp = 100000;
    partner::PartnerFightRules rules(p, m, false);
    combat::FightLog log;
    log.Announce("");
    rules.RoleAttack(1, log);
    // 6.1614 x (40 + 1000) is about 6407.86. The tolerance is wider than above because floats near
    // 100000 are almost 0.008 apart.
    EXPECT_NEAR(100000 - m.hp, 3.78f * 1.63f * (40 + 100000 * 0.01f), 0.05);
    const float before = m.hp;
    rules.RoleAttack(2, log);
    // The plain blow uses the full 5 again and does 200. Had the cap of 3.78 stayed on the
    // partner, it would be 151.2. moreSkill does not touch a plain blow.
    EXPECT_FLOAT_EQ(before - m.hp, 5 * 40.0f);
    // Slot round mod 5: the sixth blow uses slot 0 again.
    rules.RoleAttack(6, log);
    // Rounds 3 to 5 were never played, so the slot comes from the round number passed in, not from
    // a count of calls.
    EXPECT_NE(log.log.back().find("天罚"), std::string::npos);
}

TEST(PartnerFight, AFightNobodyLosesEndsAsALossAtTheBound) {
    core::PlayerCopy p = Partner();
    // Above the wolf's id 5000003, which is what keeps the partner standing in a normal fight.
    p.autoMapBattle = 5000010;
    p.attack = 1;
    p.skilllist = std::vector<core::SkillInfo>(5);
    core::Monster2 m = Wolf();
    m.defence = 1000;
    // Each blow does 1 against a billion hit points, so the monster cannot fall before the bound
    // either.
    m.maxHp = 1e9f;
    // One answer does 995 x 0.9 = 895.5, so the partner's 100 are gone in the first exchange and
    // only the rule above keeps the fight going.
    m.attack = 1000;
    combat::FightLog log;
    // At or below the hang-up monster the partner does not fall: its hit points go on
    // below zero until the bound.
    const partner::FightOutcome out = partner::Compute(p, m, partner::kNormalFight, log);
    // TimedOut is kept apart from Lost, but won() is false for both.
    EXPECT_EQ(out.outcome, combat::Outcome::TimedOut);
    EXPECT_FALSE(out.won());
    EXPECT_EQ(out.exchanges, partner::kMaxExchanges);
    EXPECT_LT(out.hitlist.back().pHit, 0);

    // The end of such a fight is a normal loss: the chain goes on with the hang-up
    // monster and the Next button goes.
    World w;
    partner::RewardWorld rw = w.rewards();
    partner::FightState state{partner::kNormalFight, 1, 0};
    // Settle is given only whether the fight was won, so a fight stopped by the bound settles just
    // like a lost one.
    const partner::Settlement s = partner::Settle(state, p, m, out.won(), rw);
    EXPECT_TRUE(s.autoFlag);
    EXPECT_TRUE(s.hideNext);
    EXPECT_EQ(s.winLine, "你被 Lv.35狼 击败");
}

TEST(PartnerFight, DamageIsNeverBelowZero) {
    core::PlayerCopy p = Partner();
    // (25 - 5) x (1 - 2) = -20, which would raise the partner's hit points if it were not held at
    // 0.
    p.reduceHit = 2;  // would heal
    p.attack = 1;
    p.skilllist = std::vector<core::SkillInfo>(5);
    core::Monster2 m = Wolf();
    m.defence = 1000;
    m.maxHp = 1e9f;
    combat::FightLog log;
    const partner::FightOutcome out = partner::Compute(p, m, partner::kBossFight, log);
    // Neither side can fall, the partner taking 0 and the monster 1 an exchange, so the bound ends
    // this boss fight too.
    EXPECT_EQ(out.outcome, combat::Outcome::TimedOut);
    // The maximum of 100 in each exchange: neither hurt nor healed.
    for (const partner::HitData& h : out.hitlist) EXPECT_FLOAT_EQ(h.pHit, 100);
    EXPECT_EQ(out.hitlist[0].pContent, "[0]怪物对你造成了<color=green>0</color>点伤害");
}

TEST(PartnerFight, VariantsAndRows) {
    EXPECT_EQ(partner::CopyMonsterId(1000001), 5000019);
    EXPECT_EQ(partner::BossMonsterId(2000001), 5000030);
    core::Monster2 c = Wolf();
    // Changes the monster in place, so each variant starts from a fresh Wolf; applying both to one
    // would multiply twice.
    partner::ChangeToCopy(c);
    EXPECT_EQ(c.nick, "狼【守卫】");
    EXPECT_FLOAT_EQ(c.attack, 25 * 1.61f);
    // The rewards grow far more than the fight values: a copy pays 10 x 300 and 4 x 30, a boss 10
    // x 1500 and 4 x 60.
    EXPECT_EQ(c.lingshi, 3000);
    EXPECT_EQ(c.exp, 120);
    core::Monster2 b = Wolf();
    partner::ChangeToBOSS(b);
    EXPECT_EQ(b.nick, "狼【BOSS】");
    EXPECT_FLOAT_EQ(b.maxHp, 300 * 0.61f);
    EXPECT_EQ(b.lingshi, 15000);
    EXPECT_EQ(b.exp, 240);
}

TEST(PartnerFight, NormalWinMovesTheHangUpMonster) {
    core::PlayerCopy p = Partner();
    // The wolf is exactly the monster the partner has reached, so this win moves progress on by
    // one.
    p.normalLV = 5000003;
    p.autoMapBattle = 5000002;
    // Rolls below this number drop a piece: 499 does in the next test, 9000 does not.
    p.log.drop = 500;
    World w;
    w.random.Int(9000);  // no drop
    partner::RewardWorld rw = w.rewards();
    partner::FightState state{partner::kNormalFight, 2, 0};
    const partner::Settlement s = partner::Settle(state, p, Wolf(), true, rw);
    EXPECT_EQ(s.winLine, "你战胜了狼 获得V币*10，经验*4");
    EXPECT_TRUE(s.autoFlag);
    EXPECT_EQ(p.normalLV, 5000004);
    // The hang-up monster becomes the one just beaten, one behind the next to challenge.
    EXPECT_EQ(p.autoMapBattle, 5000003);
    EXPECT_EQ(state.nextmap, 5000004);
    EXPECT_EQ(state.autoBattleState, 1);
    EXPECT_EQ(p.dayHitCount, 1);
    EXPECT_EQ(p.killdog, 1);
    EXPECT_TRUE(s.dropLine.empty());
}

TEST(PartnerFight, DropsAreKeptOrDecomposed) {
    for (bool decompose : {false, true}) {
        core::PlayerCopy p = Partner();
        p.level = 20;
        p.log.drop = 500;
        p.log.clearlist[1] = decompose;  // quality 2
        World w;
        // The highest roll that still drops against 500.
        w.random.Int(499);
        partner::RewardWorld rw = w.rewards();
        partner::FightState state{partner::kNormalFight, 1, 0};
        const partner::Settlement s = partner::Settle(state, p, Wolf(), true, rw);
        // The line is the same for a kept and a decomposed drop; what differs is whether keepDrop
        // is called or the coins are reported in earlyLines.
        EXPECT_EQ(s.dropLine, "获得 Lv.30<掉落长剑>");
        if (decompose) {
            EXPECT_TRUE(w.kept.empty());
            EXPECT_EQ(s.earlyLines, std::vector<std::string>{"已自动分解，获得V币*60"});
        } else {
            ASSERT_EQ(w.kept.size(), 1u);
            // makeDrop sets no level, so the 30 comes from Settle.
            EXPECT_EQ(w.kept[0].level, 30);
            EXPECT_TRUE(s.earlyLines.empty());
        }
    }
}

TEST(PartnerFight, TheDaysCapLowersLaterWins) {
    core::PlayerCopy p = Partner();
    // Already past the day's 1000. Two things follow: drop rolls are raised and later wins pay
    // less.
    p.dayHitCount = 1001;
    p.log.drop = 500;
    World w;
    w.random.Int(300);  // 300 x 1.7 = 510: no drop
    partner::RewardWorld rw = w.rewards();
    partner::FightState state{partner::kNormalFight, 1, 0};
    partner::Settlement s = partner::Settle(state, p, Wolf(), true, rw);
    EXPECT_TRUE(s.dropLine.empty());
    EXPECT_EQ(s.winLine,
              "你战胜了狼 获得V币*10，经验*4\n今日击杀数量已达上限1000/1001，关卡收益为60%");
    // The win that stores the factor is still paid in full; the factor counts from the next one.
    EXPECT_FLOAT_EQ(p.logperson, 0.61f);
    // A new roll is scripted for the second win, again without a drop.
    w.random.Int(9000);
    s = partner::Settle(state, p, Wolf(), true, rw);
    // 10 x 0.61 = 6.1 and 4 x 0.61 = 2.44, both cut to whole numbers. The day's notice follows
    // after the line break, so only the first line is compared.
    EXPECT_EQ(s.winLine.substr(0, s.winLine.find('\n')), "你战胜了狼 获得V币*6，经验*2");
}

TEST(PartnerFight, CopyAndBossEnds) {
    core::PlayerCopy p = Partner();
    World w;
    w.random.Ints({1, 1});  // gems: b = 1 of 3, d = 1, c = 1
    partner::RewardWorld rw = w.rewards();
    partner::FightState state{partner::kCopyFight, 1, 0};
    partner::Settlement s = partner::Settle(state, p, Wolf(), true, rw);
    // The copy line shows one less than the wolf's level 35; the boss line below shows 35 itself.
    EXPECT_EQ(s.stageLine, "挑战34级副本成功");
    EXPECT_EQ(p.copyLV, 1000002);
    // One copy win ends the copy fight: the state goes back to normal maps and no new fight is
    // started.
    EXPECT_EQ(state.mapType, partner::kNormalFight);
    EXPECT_FALSE(s.autoFlag);
    using G = std::vector<std::pair<std::string, int64_t>>;
    EXPECT_EQ(w.granted, (G{{"90101", 1}, {"90201", 1}, {"90301", 1}}));

    // Grants add up over settlements, so the gems have to go before the boss items are compared.
    w.granted.clear();
    p.log.goldCard = 3;
    p.log.MaxCard = 1;
    // Has to be set again because the copy win put the state back to normal maps.
    state.mapType = partner::kBossFight;
    s = partner::Settle(state, p, Wolf(), true, rw);
    EXPECT_EQ(s.stageLine, "挑战35级BOSS成功");
    // The grants below show the cut to whole numbers: 1.3 x 3 = 3.9 gives 3.
    EXPECT_EQ(p.bossLV, 2000002);
    // n = 3: 1.3 x 3 of "70101", 3 of "62133" (3 mod 3 = 0).
    EXPECT_EQ(w.granted, (G{{"70101", 3}, {"62133", 3}}));

    // A lost copy fight goes back to the normal maps and starts nothing.
    state.mapType = partner::kCopyFight;
    state.autoBattleState = 0;
    s = partner::Settle(state, p, Wolf(), false, rw);
    EXPECT_EQ(state.mapType, partner::kNormalFight);
    EXPECT_EQ(state.autoBattleState, 1);
    EXPECT_FALSE(s.autoFlag);
    // A loss leaves the copy progress where the earlier win put it.
    EXPECT_EQ(p.copyLV, 1000002);
}

// --- Stage lists over the packaged tables ------------------------------------------------

struct Tables {
    // Reads tables from the resource directory by path plus ".txt". A missing file gives nullopt,
    // so the loader can report it instead of parsing an empty text.
    data::LoadConfig config{[](std::string_view path) -> std::optional<std::string> {
        std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/" + std::string(path) + ".txt");
        if (!in) return std::nullopt;
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }};
    // A constructor cannot use a fatal assertion, so a failed load is only recorded and the test
    // body still runs.
    Tables() {
        const data::ConfigResult r = config.LoadPartnerFight();
        EXPECT_TRUE(r.ok) << r.error;
    }
};

TEST(PartnerStages, NormalMapsAndTheirMonsters) {
    Tables t;
    core::PlayerCopy p;
    // normalLV is the next monster to beat. The first map holds 5000001 to 5000005, so four of its
    // five are beaten, which makes 80%.
    p.normalLV = 5000005;
    std::vector<partner::NormalSlot> list = partner::NormalList(p, t.config.mapnormallist);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].count, "已通关80%");
    EXPECT_EQ(list[0].title, "Lv.1青石村");
    std::vector<partner::MonsterSlot> mons =
        partner::MapMonsters(p, t.config.mapnormallist[0], t.config.monster2list);
    ASSERT_EQ(mons.size(), 5u);
    EXPECT_EQ(mons[4].state, partner::MonsterState::Next);
    // The one just before the next has its own state; those further back are merely Passed.
    EXPECT_EQ(mons[3].state, partner::MonsterState::LastBeaten);
    EXPECT_EQ(mons[3].hangUpText, "已经通关");
    EXPECT_EQ(mons[0].state, partner::MonsterState::Passed);

    p.normalLV = 5000006;
    list = partner::NormalList(p, t.config.mapnormallist);
    // Beating the fifth monster finishes the first map and opens the second at 0%.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(list[0].finished);
    EXPECT_EQ(list[0].count, "已通关");
    EXPECT_EQ(list[1].count, "已通关0%");
    p.log.closedTime = 5;
    mons = partner::MapMonsters(p, t.config.mapnormallist[1], t.config.monster2list);
    // Monsters beyond the next one are not listed, so a newly opened map shows one.
    ASSERT_EQ(mons.size(), 1u);
    EXPECT_EQ(mons[0].state, partner::MonsterState::Next);
    // The last beaten monster is being trained on once offline earnings have run.
    p.normalLV = 5000005;
    mons = partner::MapMonsters(p, t.config.mapnormallist[0], t.config.monster2list);
    EXPECT_EQ(mons[3].hangUpText, "修炼中");
    EXPECT_EQ(mons[2].hangUpText, "已经通关");

    // 5000063 is the third monster of the 13th map. The list holds 12, so the first map drops out;
    // indexes count from 0 and run from 1 to 12.
    p.normalLV = 5000001 + 5 * 12 + 2;  // 13 maps open
    list = partner::NormalList(p, t.config.mapnormallist);
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list.front().mapIndex, 1);
    EXPECT_EQ(list.back().mapIndex, 12);
}

TEST(PartnerStages, CopyListsBySweepableNumbers) {
    Tables t;
    World w;
    partner::RewardWorld rw = w.rewards();
    struct Case {
        // The number of the next copy to challenge; those below it are beaten.
        int32_t copyLV;
        // At most the last six beaten copies: with 1000010 next, 1000004 to 1000009 stay and the
        // first three drop out.
        std::vector<int32_t> sweepable;
        int firstShownSlot;
    } cases[] = {
        {1000001, {}, 0},
        {1000003, {1000001, 1000002}, 0},
        {1000010, {1000004, 1000005, 1000006, 1000007, 1000008, 1000009}, 0},
    };
    for (const Case& c : cases) {
        core::PlayerCopy p;
        p.copyLV = c.copyLV;
        std::vector<int32_t> sweepable;
        // Besides returning the slots, StageList fills sweepable with the numbers that may be
        // swept.
        const auto slots = partner::StageList(partner::kCopies, p, t.config.mapnormallist,
                                              t.config.monster2list, rw, sweepable);
        EXPECT_EQ(sweepable, c.sweepable) << c.copyLV;
        int challenges = 0;
        int shown = 0;
        for (const partner::StageSlot& s : slots) {
            // Unused slots come back marked Hidden, so the size of the result is not the number
            // shown.
            if (s.button == partner::StageButton::Hidden) continue;
            ++shown;
            if (s.button == partner::StageButton::Challenge) {
                ++challenges;
                EXPECT_EQ(s.number, c.copyLV);
                EXPECT_EQ(s.buttonText, "挑战");
            }
        }
        EXPECT_EQ(challenges, 1);
        EXPECT_EQ(shown, static_cast<int>(c.sweepable.size()) + 1);
    }
    core::PlayerCopy p;
    std::vector<int32_t> sweepable;
    const auto slots = partner::StageList(partner::kCopies, p, t.config.mapnormallist,
                                          t.config.monster2list, rw, sweepable);
    // The title promises what the sweep in the next test pays: 1260 experience, 37200 coins and
    // one gem.
    EXPECT_EQ(slots[0].title,
              "<size=32>Lv.19黑风岭副本</size>\n守卫：头领山贼【守卫】\n经验*1260、V币*37200、"
              "一级宝石*1");
}

TEST(PartnerStages, SweepsOncePerDay) {
    Tables t;
    World w;
    partner::RewardWorld rw = w.rewards();
    core::PlayerCopy p;
    p.maxExp = 1e9f;
    // Both numbers lie above the ones swept below, so copy 1000001 and boss 2000001 count as
    // beaten.
    p.copyLV = 1000003;
    p.bossLV = 2000002;
    int count = 0;
    w.random.Ints({1});  // guard level 19: one gem, b = 1
    partner::SweepResult r =
        partner::Sweep(partner::kCopies, 1000001, false, p, t.config.monster2list, rw, count);
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.text, "副本扫荡成功\n获得V币*37200，经验*1260\n一级宝石*1");
    EXPECT_EQ(count, 1);
    // The swept number is kept in the partner's record; that entry makes the next try fail and the
    // list show it as done.
    EXPECT_EQ(p.log.clearCopy, std::vector<int32_t>{1000001});
    EXPECT_FLOAT_EQ(p.lingshi, 37200);

    // Again: refused with a dialog, or skipped silently under a sweep-all.
    r = partner::Sweep(partner::kCopies, 1000001, false, p, t.config.monster2list, rw, count);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.text, "该副本已经扫荡过了");
    r = partner::Sweep(partner::kCopies, 1000001, true, p, t.config.monster2list, rw, count);
    // Under a sweep-all the empty text lets a finished stage pass without a dialog each time.
    EXPECT_FALSE(r.done);
    EXPECT_TRUE(r.text.empty());
    EXPECT_EQ(count, 1);
    // Neither refusal paid again: the coins are still those of the first sweep.
    EXPECT_FLOAT_EQ(p.lingshi, 37200);

    // The list shows the swept copy as done.
    std::vector<int32_t> sweepable;
    auto slots = partner::StageList(partner::kCopies, p, t.config.mapnormallist,
                                    t.config.monster2list, rw, sweepable);
    EXPECT_EQ(slots[0].buttonText, "已扫荡");
    // A swept copy keeps its slot but cannot be pressed, while the next one can still be swept.
    EXPECT_FALSE(slots[0].interactable);
    EXPECT_EQ(slots[1].buttonText, "扫荡");

    // A boss: its items, and the same once-a-day rule.
    w.granted.clear();
    r = partner::Sweep(partner::kBosses, 2000001, false, p, t.config.monster2list, rw, count);
    EXPECT_TRUE(r.done);
    // Only the text before the first star is compared, so the amounts, which come from the table,
    // are left open.
    EXPECT_EQ(r.text.substr(0, r.text.find('*')), "BOSS扫荡成功\n获得V币");
    using G = std::vector<std::pair<std::string, int64_t>>;
    EXPECT_EQ(w.granted, (G{{"70101", 3}, {"62133", 3}}));
    r = partner::Sweep(partner::kBosses, 2000001, false, p, t.config.monster2list, rw, count);
    EXPECT_EQ(r.text, "该BOSS已经扫荡过了");
}

TEST(PartnerStages, TablesRefuseABrokenRow) {
    data::LoadConfig config{[](std::string_view path) -> std::optional<std::string> {
        // Rows are split by & and columns by ^. The first row is sound; the second has a word
        // where its level should be.
        if (path == "A_New_Config/Monster")
            return "5000001^狼^1^2^3^4^5^6^x&5000002^虎^二^2^3^4^5^6^y";
        return "5000001^1^村^x";
    }};
    const data::ConfigResult r = config.LoadPartnerFight();
    EXPECT_FALSE(r.ok);
    // Row and column count from 0: row 1 is the second, and column 2 comes after id and nick.
    EXPECT_EQ(r.error, "A_New_Config/Monster row 1 column 2 (level): \"二\" is not a whole number");
    // The sound first row is not kept either: a table with one broken row loads nothing.
    EXPECT_TRUE(config.monster2list.empty());
}

TEST(PartnerNumbers, Formats) {
    struct Case {
        double v;
        // Two decimals, shortened only above one million: 1000000 stays as it is and 1000001
        // becomes "100.00万".
        const char* two;
        // No decimals, and shortened far earlier: 9999 stays, 10001 is "1万". The value is rounded,
        // so 14000 gives 1 and 16000 gives 2, and 999999 becomes "100万".
        const char* zero;
    } cases[] = {
        {999999, "999999", "100万"},
        {1000000, "1000000", "100万"},
        {1500000, "150.00万", "150万"},
        {-2.5e8, "-2.50亿", "-3亿"},
        {0, "0", "0"},
        {10001, "10001", "1万"},
        {14000, "14000", "1万"},
        {16000, "16000", "2万"},
        {9999, "9999", "9999"},
        {1000001, "100.00万", "100万"},
        {3e12, "3.00兆", "3兆"},
    };
    for (const Case& c : cases) {
        // The unit follows the size without the sign: -2.5e8 is -2.50亿, and without decimals the
        // half goes away from zero to -3亿.
        EXPECT_EQ(partner::ConvertNum2(c.v), c.two) << c.v;
        EXPECT_EQ(partner::ConvertNum0(c.v), c.zero) << c.v;
    }
}

}  // namespace
