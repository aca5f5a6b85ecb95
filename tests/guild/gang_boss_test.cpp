// The guild boss's rules: its hit points at the boundary levels, a whole fight on a
// scripted random source with its golden lines and counters, the round limit, the cap of
// capped hits, the kill and the divine punishment (with and without a recorded win), the
// ranking text, the reward and the opening.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>

#include "core/records/player.hpp"
#include "engine/services/random.hpp"
#include "guild/gang_boss.hpp"
#include "guild/gang_rules.hpp"
#include "ui/ui_manager.hpp"

namespace {

using namespace guild;
using namespace std::chrono;

std::string CN2(double x) { return ui::UIManager::ConvertNum2(x); }

local_seconds At(int y, unsigned m, unsigned d, int h = 12, int min = 0) {
    return local_days{year{y} / month{m} / day{d}} + hours{h} + minutes{min};
}

TEST(GangBoss, MaxHpAtTheBoundaryLevels) {
    struct Case {
        int32_t level;
        double hp;
    };
    // The bands' edges (to four places) and the fixed levels (exact).
    const Case formula[] = {{80, 9.6e13},    {81, 1.004e14},   {200, 2.04e15},
                            {201, 4.145e15}, {659, 1.101e18},  {660, 1.783e18},
                            {1168, 1.15e20}, {1207, 5.051e20}, {1, 1.5e10}};
    for (const Case& c : formula) {
        EXPECT_NEAR(BossMaxHp(c.level) / c.hp, 1.0, 5e-4) << "level " << c.level;
    }
    const Case fixed[] = {{700, 2.63e18},  {708, 5.55e18}, {800, 1.042e19}, {808, 1.606e19},
                          {900, 2.744e19}, {908, 3.95e19}, {1169, 1.15e20}, {1206, 4.85e20}};
    for (const Case& c : fixed)
        EXPECT_FLOAT_EQ(BossMaxHp(c.level), static_cast<float>(c.hp)) << "level " << c.level;
    // Just outside the fixed runs the formula holds again.
    EXPECT_NE(BossMaxHp(709), BossMaxHp(708));
    EXPECT_NEAR(BossMaxHp(909) / BossMaxHp(908), 1.0, 0.2);
}

TEST(GangBoss, LevelFactorAndSkillRollBands) {
    const std::pair<int32_t, float> factors[] = {{1199, 1.0f},     {1200, 0.71f},   {2399, 0.16f},
                                                 {2400, 0.15f},    {5099, 0.0001f}, {5100, 6.1e-5f},
                                                 {6999, 6.1e-14f}, {7000, 1e-20f}};
    for (const auto& [level, factor] : factors) EXPECT_EQ(BossLevelFactor(level), factor) << level;
    const std::pair<double, int32_t> rolls[] = {{0, 150},       {5e5, 150},   {5e5 + 1, 140},
                                                {1e6 + 1, 135}, {8e6, 120},   {8e6 + 1, 115},
                                                {5e7, 95},      {5e7 + 1, 90}};
    for (const auto& [vip, end] : rolls) EXPECT_EQ(SkillRollEnd(vip), end) << vip;
    EXPECT_EQ(BossName(1, false), "修仙帮长老-雨打芭蕉凉");
    EXPECT_EQ(BossName(4, false), "修仙帮长老-青青");
    EXPECT_EQ(BossName(7, false), "修仙帮帮主-云游石头客");
    EXPECT_EQ(BossName(7, true), "夕");
}

struct Fixture {
    core::Player role;
    core::Gang gang;
    float mohit = 0;

    Fixture() {
        role.id = "r1";
        role.level = 400;
        role.attack2 = 1000;
        role.maxHp2 = 10000;
        gang.copyLV = 1;
        gang.mIndex = 1;
        gang.next = "2099-01-01 00:00";
        core::GangGroup row;
        row.id = "r1";
        gang.gangNumberList.push_back(row);
    }
    // The role's row (the first); no row may be added once a fight holds it.
    core::GangGroup* mg() { return &gang.gangNumberList.front(); }
    GangBossFight Fight(engine::Random& random) {
        return GangBossFight(role, *mg(), gang, random, mohit, FightSetting{});
    }
};

// Six rounds on scripted draws: a plain blow and a dodge, 虚弱 with its weakness, 麻痹
// and the paralysed boss, the small immortal art and the boss's 天罚, 越战越勇 and the
// boss's life drain, and a plain blow before the boss's own immortal art fells the role.
TEST(GangBoss, ScriptedFightGoldenLines) {
    Fixture fx;
    engine::ScriptedRandom random;
    random.Ints({100, 40, 80});                                     // round 1: basic; a dodge
    random.Ints({100, 2, 10}).Float(0.01f).Int(50);                 // 2: 虚弱; basic strike
    random.Ints({100, 20, 5});                                      // 3: 麻痹; paralysed boss
    random.Ints({100, 66, 50}).Float(0.5f);                         // 4: small art
    random.Int(50).Float(0.01f).Int(1);                             //    the boss's 天罚
    random.Ints({100, 3, 50}).Float(0.01f).Int(9);                  // 5: 越战越勇; life drain
    random.Ints({100, 40, 50}).Float(0.012f).Int(66).Float(0.45f);  // 6: the boss's art
    GangBossFight fight = fx.Fight(random);
    fight.Run(At(2026, 6, 19));
    EXPECT_EQ(random.Remaining(), 0u) << random.CallLog();

    const float max = 1.5e10f;
    const std::string basic = "]你使出<color=red>基本剑术</color>对怪物造成<color=green>";
    const std::vector<std::string> expected = {
        "你遇到了Lv.1 修仙帮长老-雨打芭蕉凉",
        "[1" + basic + CN2(1000) + "</color>点伤害",
        "[1]你闪避了怪物的攻击",
        "[2]你使出<color=green>虚弱</color>对怪物造成<color=green>" + CN2(1800) +
            "</color>点伤害<color=red>[虚2]</color>",
        "[2]怪物使出<color=blue>基本剑术</color>对你造成<color=blue>" + CN2(100) + "</color>点伤害",
        "[3]你使出<color=green>麻痹</color>对怪物造成<color=green>" + CN2(3000) +
            "</color>点伤害<color=red>[虚1]</color>",
        "[3]怪物被麻痹中，行动不能",
        "[4]你使出<color=red><size=50><b>仙法·基本剑术</b></size></color>对怪物造成<color=green>" +
            CN2(0.01f * max) + "</color>点伤害<color=red>[虚4]</color>\n[4]你消耗了" + CN2(2000) +
            "点生命使用了仙法",
        "[4]怪物使出<color=white><size=50><b>仙法·天罚</b></size></color>对你造成<color=blue>" +
            CN2(3200) +
            "</color>点伤害\n[4]怪物使用了仙法进入虚弱状态\n  "
            "虚弱状态下所受伤害增加200%，持续5回合",
        "[5]你使出<color=white><size=50><b>越战越勇</b></size></color>对怪物造成<color=green>" +
            CN2(6000) + "</color>点伤害<color=red>[虚8]</color>",
        "[5]怪物使出<color=blue><size=50><b>生命吸取</b></size></color>对你造成<color=blue>" +
            CN2(1000) + "</color>点伤害\n[5]怪物生命增加<color=blue>" + CN2(max * 6.1e-5f) +
            "</color>点",
        "[6" + basic + CN2(3000) + "</color>点伤害<color=red>[虚7]</color>",
        "[6]怪物使出<color=white><size=50><b>仙法·基本剑术</b></size></color>对你造成<color=blue>" +
            CN2(4500) +
            "</color>点伤害\n[6]怪物使用了仙法进入虚弱状态\n  "
            "虚弱状态下所受伤害增加200%，持续5回合",
        "你被<color=red>修仙帮长老-雨打芭蕉凉</color>击败",
    };
    ASSERT_EQ(fight.log.log.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(fight.log.log[i], expected[i]) << i;
    // Odd lines carry the boss's hit points, even lines the role's.
    ASSERT_EQ(fight.log.logvalue.size(), 12u);
    EXPECT_EQ(fight.log.logvalue[1], 10000.0f);
    EXPECT_EQ(fight.log.logvalue[3], 9900.0f);
    EXPECT_EQ(fight.log.logvalue[5], 9900.0f);  // the paralysed boss's line: the role's hp
    EXPECT_EQ(fight.log.logvalue[7], 4700.0f);  // 10000 - 100 - 2000 (the art) - 3200
    EXPECT_EQ(fight.log.logvalue[9], 3700.0f);
    EXPECT_EQ(fight.log.logvalue[11], -800.0f);
    // The drain healed the boss between the role's fifth and sixth blows.
    EXPECT_FLOAT_EQ(fight.log.logvalue[10], fight.log.logvalue[8] + max * 6.1e-5f - 3000.0f);

    const core::GangGroup& mg = *fx.mg();
    EXPECT_EQ(mg.dayCount, 6);
    EXPECT_EQ(mg.cycleCount, 6);
    EXPECT_EQ(mg.allCount, 6);
    EXPECT_EQ(mg.kill, 6);
    EXPECT_EQ(mg.k2, 3);  // the small art put it back to 0 in round 4
    EXPECT_EQ(mg.k3, 6);
    EXPECT_EQ(mg.allCon, 210);
    EXPECT_EQ(fx.role.log.gx, 210);
    EXPECT_EQ(fx.role.yzyyhit, 1);
    EXPECT_EQ(fx.role.xxhit, 1);
    EXPECT_EQ(fx.role.diehit, 1);
    EXPECT_EQ(fx.role.log.battleGang, 1);
    EXPECT_EQ(fx.gang.oldhp, 1.0f);
    EXPECT_EQ(mg.cycleHit, mg.dayHit);
    EXPECT_EQ(fight.state, 0);
    // The stored share is rebuilt from the damage only: the drain's heal is not in it.
    EXPECT_FLOAT_EQ(fx.gang.mIndex, (max - mg.cycleHit) / max);
    EXPECT_EQ(fight.log.log.back(),
              "\n\n本次累计输出: " + CN2(mg.dayHit) + "占boss总血量的1.0001%");
}

// A fight where the boss always misses and the role's blows barely scratch it runs 30
// rounds, then the boss gets bored; there is no round 31.
TEST(GangBoss, RoundLimitEndsAfterTheBossActsInRound30) {
    Fixture fx;
    engine::ScriptedRandom random;
    for (int i = 0; i < 30; ++i) random.Ints({100, 40, 80});
    GangBossFight fight = fx.Fight(random);
    fight.Run(At(2026, 6, 19));
    EXPECT_EQ(random.Remaining(), 0u);
    ASSERT_EQ(fight.log.log.size(), 1u + 60u + 2u);
    EXPECT_EQ(fight.log.log[60], "[30]你闪避了怪物的攻击");
    EXPECT_EQ(fight.log.log[61], "<color=red>修仙帮长老-雨打芭蕉凉</color>说:跟你打太无聊啦");
    EXPECT_EQ(fx.mg()->dayCount, 30);
    for (const std::string& line : fight.log.log) EXPECT_EQ(line.find("[31"), std::string::npos);
}

// Past 2.1 % of the boss's maximum in capped hits, every blow deals 0.01 % whatever the
// skill; with combat power of 5e15 or less the stored damage is truncated.
TEST(GangBoss, CappedHitsAndStoredDamage) {
    {
        Fixture fx;
        fx.mohit = 0.03f * 1.5e10f;
        engine::ScriptedRandom random;
        for (int i = 0; i < 30; ++i) random.Ints({100, 25, 80});  // 会心一击 each round
        GangBossFight fight = fx.Fight(random);
        fight.Run(At(2026, 6, 19));
        for (int k = 1; k <= 59; k += 2)
            EXPECT_NE(fight.log.log[k].find(">" + CN2(0.0001f * 1.5e10f) + "</color>点伤害"),
                      std::string::npos)
                << fight.log.log[k];
        EXPECT_FLOAT_EQ(fx.mg()->cycleHit, 30 * 0.0001f * 1.5e10f);
    }
    struct Case {
        float ce;
        float stored;
    };
    for (const Case c : {Case{5e15f, 123.0f}, Case{6e15f, 123.9f}}) {
        // A boss of 100 hit points: the one blow of 123.9 fells it.
        Fixture fx;
        fx.role.attack2 = 123.9f;
        fx.role.ce = c.ce;
        fx.gang.mIndex = 100.0f / BossMaxHp(1);
        engine::ScriptedRandom random;
        random.Ints({100, 40});
        GangBossFight fight = fx.Fight(random);
        fight.Run(At(2026, 6, 19));
        EXPECT_EQ(fx.mg()->cycleHit, c.stored) << c.ce;
        EXPECT_EQ(fx.mg()->dayHit, c.stored) << c.ce;
    }
}

// A blow that fells the boss: the win is recorded, the treasury gets five maxima, the
// snapshot is stored and the replay shows only the summary.
TEST(GangBoss, KillRecordsTheWinAndTheSnapshot) {
    Fixture fx;
    // Another member's damage leaves 500 hit points; the role's 1000 finish the boss.
    const float max = BossMaxHp(1);
    core::GangGroup other;
    other.id = "r2";
    other.cycleHit = max - 500.0f;
    fx.gang.gangNumberList.push_back(other);
    fx.gang.mIndex = 500.0f / max;
    fx.gang.numberOfWIN = {"0_3"};
    engine::ScriptedRandom random;
    random.Ints({100, 40});
    GangBossFight fight = fx.Fight(random);
    fight.Run(At(2026, 6, 19, 9, 5));
    EXPECT_EQ(fight.state, 1);
    EXPECT_EQ(fx.gang.numberOfWIN, (std::vector<std::string>{"0_3", "1_1"}));
    EXPECT_EQ(fx.gang.gangGoldCurrent, 5.0 * static_cast<double>(max));
    EXPECT_EQ(fx.gang.lw, "r1-6m19-");
    EXPECT_EQ(fx.gang.loger.back(), "2026-06-19 09:05-1_1=r1");
    EXPECT_LE(fx.gang.mIndex, 0.0f);
    EXPECT_EQ(fx.role.lastOv, 1);
    ASSERT_EQ(fight.log.log.size(), 2u);
    EXPECT_EQ(fight.log.log[1].rfind("你赢了这场战斗\n\n本次累计输出: ", 0), 0u)
        << fight.log.log[1];
    const std::optional<core::Gang> old = Getgangdata(fx.gang.old);
    ASSERT_TRUE(old);
    EXPECT_EQ(old->numberOfWIN.back(), "1_1");
    EXPECT_TRUE(old->old.empty());
}

// The divine punishment strikes a boss still alive on its date: the level of the last
// win, a kill, and the notice; with no win recorded the boss keeps its level.
TEST(GangBoss, DivinePunishment) {
    struct Case {
        std::vector<std::string> wins;
        int32_t level;
    };
    for (const Case& c : {Case{{"0_5", "1_50"}, 50}, Case{{}, 7}}) {
        Fixture fx;
        fx.gang.copyLV = 7;
        fx.gang.next = "2026-06-19 00:00";
        fx.gang.numberOfWIN = c.wins;
        engine::ScriptedRandom random;
        for (int i = 0; i < 30; ++i) random.Ints({100, 40, 80});
        GangBossFight fight = fx.Fight(random);
        fight.Run(At(2026, 6, 19));
        EXPECT_EQ(fight.state, 1);
        EXPECT_EQ(fx.gang.copyLV, c.level);
        EXPECT_EQ(fx.gang.numberOfWIN.back(),
                  std::to_string(c.wins.size()) + "_" + std::to_string(c.level));
        EXPECT_EQ(fx.gang.gangGoldCurrent, 5.0 * static_cast<double>(BossMaxHp(c.level)));
        EXPECT_NE(fight.log.log.back().find("恭喜你触发神罚机制，BOSS血量-" + CN2(BossMaxHp(7))),
                  std::string::npos);
        EXPECT_LE(fx.gang.mIndex, 0.0f);
    }
}

TEST(GangBoss, RankingText) {
    core::Gang g;
    auto add = [&](const char* id, const char* nick, const char* art, float hit, int32_t count) {
        core::GangGroup m;
        m.id = id;
        m.nickname = nick;
        m.art = art;
        m.level = 300;
        m.cycleHit = hit;
        m.cycleCount = count;
        g.gangNumberList.push_back(m);
    };
    add("a", "甲", "天山", 500, 10);
    add("b", "乙", "丐帮", 9000, 60);
    add("c", "丙", "逍遥", 0, 0);
    int32_t num = -1;
    const std::string t = RankingText(ByDamage(g), "a", num, 2, false);
    EXPECT_EQ(num, 2);
    EXPECT_EQ(t,
              "本次共有 2 名成员参与攻打修仙帮<color=white>\n第1名 Lv.300<color=purple> 乙</color>:"
              "[<color=orange>丐帮</color>]" +
                  CN2(9000) +
                  "\n第2名 Lv.300<color=purple> 甲</color>:[<color=#00c0ffff>天山</color>]" +
                  CN2(500));
    const std::string m = RankingText(ByDamage(g), "c", num, 20, true);
    EXPECT_EQ(num, 3);
    EXPECT_NE(m.find(CN2(9000) + "<color=red>" + CN2(4500) + "</color>"), std::string::npos) << m;
    EXPECT_NE(m.find("丙</color>:<color=red>0</color><color=red>"), std::string::npos) << m;
}

TEST(GangBoss, RewardFactors) {
    const std::pair<int32_t, float> ranks[] = {{1, 16},  {5, 16},  {6, 14}, {11, 12},
                                               {30, 10}, {31, 9},  {40, 9}, {41, 8},
                                               {91, 3},  {100, 3}, {101, 2}};
    for (const auto& [rank, factor] : ranks) EXPECT_EQ(RankFactor(rank), factor) << rank;
    const KillReward top = RewardOf(1, "4_1000", 239, 1);
    EXPECT_EQ(top.d, 116.0f);
    EXPECT_EQ(top.contribution, 580000);
    EXPECT_EQ(5e10f, 49999998976.0f);
    EXPECT_EQ(top.exp, 116.0f * 49999998976.0f);
    const KillReward third = RewardOf(3, "0_25", 100, 2000);
    EXPECT_FLOAT_EQ(third.d, 18.5f);
    EXPECT_EQ(third.contribution, 90000);
    EXPECT_FLOAT_EQ(third.exp, 18.5f * 1000.0f);
    EXPECT_FLOAT_EQ(RewardOf(101, "0_30", 300, 1).d, 5.0f);
}

// The claim over a kill snapshot: the round and claim-count gates, one claim per kill,
// and the pay.
TEST(GangBoss, ClaimGates) {
    auto world = [](int32_t rounds) {
        core::Gang killed;
        core::GangGroup m;
        m.id = "r1";
        m.cycleHit = 10;
        m.cycleCount = rounds;
        killed.gangNumberList.push_back(m);
        killed.numberOfWIN = {"0_25"};
        core::Gang current = killed;
        current.old = Setgangdata(killed);
        current.gangNumberList[0].cycleCount = 0;
        return current;
    };
    struct Case {
        int32_t rounds;
        int32_t gcd3;
        bool ok;
        const char* refusal;
    };
    const Case cases[] = {{19, 1, false, "需要参与2天20回合"},
                          {20, 1, true, ""},
                          {20, 16, true, ""},
                          {20, 17, false, "当前已经领取超过15次"}};
    for (const Case& c : cases) {
        core::Player role;
        role.level = 300;
        role.log.gcd3 = c.gcd3;
        role.log.buylog[3] = 4;
        core::Gang current = world(c.rounds);
        const Claim claim = GetReward(role, current, "r1");
        EXPECT_EQ(claim.ok, c.ok) << c.rounds << "/" << c.gcd3;
        EXPECT_NE(claim.refusal.find(c.refusal), std::string::npos) << claim.refusal;
        EXPECT_FLOAT_EQ(role.abd, static_cast<float>(c.rounds) / 50.0f);
        if (!c.ok) {
            EXPECT_EQ(role.log.gx, 0);
            EXPECT_EQ(role.log.buylog[3], 4);
            continue;
        }
        EXPECT_EQ(role.log.gcd3, c.gcd3 + 1);
        EXPECT_EQ(role.log.gx, 90000);
        EXPECT_EQ(current.gangNumberList[0].contribution, 90000);
        EXPECT_EQ(role.log.buylog[3], 0);
        EXPECT_FLOAT_EQ(role.Exp(), claim.reward.exp);
        EXPECT_EQ(role.bossWin.back(), "0_25");
        EXPECT_EQ(claim.dialog.rfind(
                      "<color=red>本帮齐心协力打败了Lv.25修仙帮长老\n你获得了第1名</color>", 0),
                  0u)
            << claim.dialog;
        // The same kill again: nothing left to claim.
        const Claim again = GetReward(role, current, "r1");
        EXPECT_FALSE(again.ok);
        EXPECT_NE(again.refusal.find("没有可领取的奖励"), std::string::npos);
        EXPECT_EQ(role.log.gx, 90000);
    }
    // A role not in the snapshot.
    core::Player stranger;
    core::Gang current = world(25);
    EXPECT_NE(GetReward(stranger, current, "zz").refusal.find("只有参与击杀的才可以领取"),
              std::string::npos);
}

TEST(GangBoss, OpeningRules) {
    const std::pair<const char*, std::optional<int32_t>> inputs[] = {{"1", 1},
                                                                     {"6999", 6999},
                                                                     {"0", std::nullopt},
                                                                     {"7000", std::nullopt},
                                                                     {"abc", std::nullopt}};
    for (const auto& [text, level] : inputs) EXPECT_EQ(BossLevelInput(text), level) << text;
    core::Gang g;
    g.mIndex = 0;
    g.next = "2026-06-19 00:00";
    EXPECT_EQ(OpenRefusal(g, At(2026, 6, 19, 0, 1)), "");  // the day written in next
    EXPECT_EQ(OpenRefusal(g, At(2026, 6, 18, 23, 59)),
              "帮派boss每三天可开启一次，下次开启时间为\n2026-06-19");
    g.mIndex = 0.2f;
    EXPECT_EQ(OpenRefusal(g, At(2026, 7, 1)), "帮派boss还没有击退");
    g.mIndex = -0.1f;
    core::GangGroup m;
    m.id = "x";
    m.cycleHit = 5;
    m.dayCount = 30;
    g.gangNumberList.push_back(m);
    OpenBoss(g, 120, "r1", At(2026, 7, 1, 15, 30));
    EXPECT_EQ(g.copyLV, 120);
    EXPECT_EQ(g.mIndex, 1.0f);
    EXPECT_EQ(g.next, "2026-07-03 00:00");
    EXPECT_EQ(g.openBoss.back(), "r1_120");
    EXPECT_EQ(g.gangNumberList[0].cycleHit, 0.0f);
    EXPECT_EQ(g.gangNumberList[0].dayCount, 0);
    EXPECT_EQ(g.gangNumberList[0].aAttack, "2019/5/21 0:00:00");
}

}  // namespace
