// The sea boss's rules: the two forms at their edge, the panel's texts and a bar that
// never divides by zero, a seeded fight of 30 strikes against its bounds and a scripted
// one against its exact lines, the row update of one day, the reward and its cap, and
// the day mark that tells months apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/random.hpp"
#include "partner/equipment.hpp"
#include "partner/sea_boss_rules.hpp"

namespace {

using namespace partner::sea;

core::NiHongBOSS WithDamage(std::vector<int64_t> hits) {
    core::NiHongBOSS b;
    int32_t id = 100;
    for (int64_t h : hits) {
        core::NiHongPlayer p;
        p.id = id++;
        p.Whit = h;
        b.player.push_back(p);
    }
    return b;
}

TEST(SeaBossRules, TheFormChangesAtTwentyFiveMillion) {
    struct Case {
        int64_t total;
        bool second;
        const char* label;
        float fill;
    };
    const Case cases[] = {
        {0, false, "已击杀倭寇0只", 0.f},
        {24'999'999, false, "已击杀倭寇4999999只", 24'999'999.f / 25'000'000.f},
        {25'000'000, true, "2500.00万/5000.00万", 0.5f},
        {30'000'000, true, "2000.00万/5000.00万", 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        const BossView v = ViewOf(c.total, 50'000'000);
        EXPECT_EQ(v.secondForm, c.second);
        EXPECT_EQ(v.label, c.label);
        EXPECT_FLOAT_EQ(v.fill, c.fill);
        EXPECT_EQ(v.hp, 50'000'000 - c.total);
        EXPECT_EQ(v.nick, c.second ? kMonsterName : kPirateName);
        EXPECT_EQ(v.introduce, c.second ? kMonsterIntroduce : kPirateIntroduce);
    }
    // The total is the sum of each row's latest fight.
    EXPECT_EQ(TotalDamage(WithDamage({24'999'000, 999})), 24'999'999);
    EXPECT_FALSE(ViewOf(TotalDamage(WithDamage({24'999'000, 999})), 0).secondForm);
    EXPECT_TRUE(ViewOf(TotalDamage(WithDamage({24'999'000, 1000})), 0).secondForm);
}

// An operator who set no maximum (a notice without the value): an empty bar, no
// division by zero, and a total the rows cannot overflow.
TEST(SeaBossRules, NoMaximumShowsAnEmptyBar) {
    const BossView v = ViewOf(30'000'000, 0);
    EXPECT_TRUE(v.secondForm);
    EXPECT_EQ(v.fill, 0.f);
    EXPECT_EQ(v.label, partner::ConvertNum2(-30'000'000.0) + "/0");
    const core::NiHongBOSS huge = WithDamage({INT64_MAX, INT64_MAX, -5});
    EXPECT_EQ(TotalDamage(huge), INT64_MAX);
    EXPECT_EQ(ViewOf(INT64_MAX, -1).fill, 0.f);
}

TEST(SeaBossRules, ASeededFightOfThirtyStrikesStaysInItsBounds) {
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(seed);
        engine::SeededRandom random(seed);
        const bool boss = seed % 2 == 0;
        const SeaFight f = Fight(boss, boss ? kMonsterName : kPirateName, 1'000'000, 5000, random);
        ASSERT_EQ(f.hitlist.size(), 30u);
        EXPECT_GE(f.allhit, 810);
        EXPECT_LE(f.allhit, 1080);
        EXPECT_GE(RewardCount(f.allhit), 81);
        EXPECT_LE(RewardCount(f.allhit), 108);
        EXPECT_DOUBLE_EQ(f.monsterHp, 1'000'000.0 - static_cast<double>(f.allhit));
        // The last strike ends the fight: no boss line after it.
        EXPECT_EQ(f.hitlist.back().pContent, "1");
        for (std::size_t i = 0; i + 1 < f.hitlist.size(); ++i)
            ASSERT_NE(f.hitlist[i].pContent, "1") << i;
        // 29 boss strikes of 2.7 % to 3.3 % (second form) or 0.5 % to 2 % (pirates).
        const float lost = 5000 - f.playerHp;
        EXPECT_GE(lost, 5000 * 29 * (boss ? 0.027f : 0.005f) - 0.5f);
        EXPECT_LE(lost, 5000 * 29 * (boss ? 0.033f : 0.02f) + 0.5f);
        for (const partner::HitData& h : f.hitlist)
            EXPECT_NE(h.mContent.find(boss ? "点伤害\n\n" : "只倭寇<color=red>\n\n"),
                      std::string::npos);
    }
}

// The exact lines of scripted fights that the boss ends: a main character so frail that
// one strike of the boss leaves less than 1 hit point.
TEST(SeaBossRules, TheLinesOfAScriptedFight) {
    engine::ScriptedRandom random;
    random.Float(1.0f).Int(0).Float(0.03f);
    const SeaFight f = Fight(true, kMonsterName, 100, 1, random);
    ASSERT_EQ(f.hitlist.size(), 1u);
    EXPECT_EQ(f.hitlist[0].mContent,
              "[0]你使用<size=42><color=red>三八式步枪</color></size>击中<color=white>哥斯拉</"
              "color>造成了<color=red>30</color>点伤害\n\n");
    EXPECT_FLOAT_EQ(f.hitlist[0].mHit, 70);
    EXPECT_EQ(f.hitlist[0].pContent, "[1]<color=white>哥斯拉</color>对你造成了<color=green>" +
                                         partner::ConvertNum2(0.03f) + "</color>点伤害");
    EXPECT_FLOAT_EQ(f.hitlist[0].pHit, 0.97f);
    EXPECT_EQ(f.allhit, 30);
    EXPECT_EQ(random.Remaining(), 0u);

    engine::ScriptedRandom pirates;
    pirates.Float(0.9f).Int(33).Float(0.01f);
    const SeaFight p = Fight(false, kPirateName, 0, 1, pirates);
    ASSERT_EQ(p.hitlist.size(), 1u);
    EXPECT_EQ(p.hitlist[0].mContent,
              "[0]你掏出<size=42><color=red>意大利炮</color></size>消灭了5只倭寇<color=red>\n\n");
    EXPECT_LT(p.playerHp, 1);
    EXPECT_EQ(p.allhit, 27);
    // The draws in their order: the strike, its phrase, the boss's fraction.
    EXPECT_EQ(pirates.Calls().size(), 3u);
    EXPECT_EQ(pirates.Calls()[2].min, static_cast<double>(0.005f));
}

TEST(SeaBossRules, ThePhrases) {
    ASSERT_EQ(SkillStr().size(), 7u);
    ASSERT_EQ(SkillStr2().size(), 34u);
    EXPECT_EQ(SkillStr2()[2],
              "拔出腰间的<size=42><color=red>雪枫刀</color></size>使出<color=orange>六脉神剑</"
              "color>");
    EXPECT_EQ(SkillStr2()[20],
              "拔出腰间的<size=42><color=red>大刀</color></size>使出<color=orange>"
              "九阴真经剑法</color>");
    EXPECT_EQ(SkillStr2()[31],
              "拔出腰间的<size=42><color=red>刺刀</color></size>使出<color=orange>"
              "独狐九剑</color>");
    EXPECT_EQ(SkillStr2()[32], "埋下的<size=42><color=red>地雷</color></size>爆炸");
}

TEST(SeaBossRules, OneRowUpdateADay) {
    core::NiHongBOSS record = WithDamage({500});
    Fighter me{4242, 222, "甲", 130.9f};
    core::NiHongPlayer& row = RowOf(record, 4242);
    ASSERT_EQ(record.player.size(), 2u);
    EXPECT_TRUE(UpdatePlayeyNiHong(row, me, 900, "2026/03/05"));
    EXPECT_EQ(row.lv, 130);
    EXPECT_EQ(row.server, 222);
    EXPECT_EQ(row.nick, "甲");
    EXPECT_EQ(row.Whit, 900);
    // Again the same day: unchanged.
    EXPECT_FALSE(UpdatePlayeyNiHong(row, me, 1000, "2026/03/05"));
    EXPECT_EQ(row.Whit, 900);
    // The same day of the next month is another day; the latest fight replaces the last.
    EXPECT_TRUE(UpdatePlayeyNiHong(RowOf(record, 4242), me, 810, "2026/04/05"));
    ASSERT_EQ(record.player.size(), 2u);
    EXPECT_EQ(FindRow(record, 4242)->Whit, 810);
    EXPECT_EQ(FindRow(record, 4242)->time, (std::vector<std::string>{"2026/03/05", "2026/04/05"}));
    EXPECT_EQ(TotalDamage(record), 1310);
    EXPECT_EQ(FindRow(record, 1), nullptr);
}

TEST(SeaBossRules, TheDayMarkTellsMonthsApart) {
    EXPECT_EQ(DayMark(2026, 3, 5), "2026/03/05");
    EXPECT_NE(DayMark(2026, 3, 5), DayMark(2026, 4, 5));
    // Marks of the older day-of-month form are read but match no date.
    const std::vector<std::string> marks = {"-5-", "2026/03/05"};
    EXPECT_TRUE(HasMark(marks, DayMark(2026, 3, 5)));
    EXPECT_FALSE(HasMark(marks, DayMark(2026, 4, 5)));
}

TEST(SeaBossRules, TheRewardAndItsCap) {
    struct Case {
        int64_t allhit, count;
    };
    for (const Case c : {Case{0, 0}, Case{9, 0}, Case{810, 81}, Case{1080, 108},
                         Case{100'000, 10'000}, Case{100'010, 10'000}, Case{-50, 0}})
        EXPECT_EQ(RewardCount(c.allhit), c.count) << c.allhit;
    EXPECT_EQ(RewardText(81, "<color=#ff00ff>海皇之鳞</color>"),
              "\n<color=red>获得81个<color=#ff00ff>海皇之鳞</color></color>");
}

}  // namespace
