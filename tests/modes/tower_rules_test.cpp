// The tower of heaven's rules: the monsters of sample floors, the floor-step table, a
// fight line by line with the draws fixed, the named skills, the 30-turn time-out and
// the guards for a short skill list and an empty name list.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/random.hpp"
#include "modes/tower_rules.hpp"
#include "ui/ui_manager.hpp"

namespace {

// Every float draw answers the same value; the tower draws no integers.
class FixedRandom : public engine::Random {
public:
    explicit FixedRandom(float v) : v_(v) {}
    int Range(int minInclusive, int) override { return minInclusive; }
    // The bounds are ignored, so a value outside the requested range goes through unclamped.
    float Range(float, float) override { return v_; }
    void Seed(std::uint64_t) override {}

private:
    float v_;
};

std::string Myriad(double v) { return ui::UIManager::ConvertNum2(v); }

// hp4 is not set here; the fight starts it from maxHp4. With finalHit 1 and reduceHit 0 a plain
// blow of attack 10 on defence 0 takes 120, twelve times the attack, and the worked numbers below
// rest on that.
core::Player Role(double attack, double defence, double hp, std::vector<std::string> skills) {
    core::Player p;
    p.nickName = "青云子";
    p.attack4 = attack;
    p.defence4 = defence;
    p.maxHp4 = hp;
    p.finalHit = 1;
    p.reduceHit = 0;
    // The list must hold just the skills given, since some tests depend on how short it is.
    p.skill.clear();
    for (std::string& s : skills) {
        core::Skill k;
        k.nickName = std::move(s);
        p.skill.push_back(std::move(k));
    }
    return p;
}

// Starts at full hit points. The name and level appear in the expected log lines, so changing them
// here breaks those texts.
core::NewMonster Monster(double attack, double defence, double hp) {
    core::NewMonster m;
    m.nickName = "石妖";
    m.level = 7;
    m.attack = attack;
    m.defence = defence;
    m.maxhp = m.hp = hp;
    return m;
}

// Skills are used one a turn in list order, so five plain ones keep named skills out of the fight.
const std::vector<std::string> kFive = {"普通攻击", "普通攻击", "普通攻击", "普通攻击", "普通攻击"};

TEST(TowerMonster, SampleFloorsMatchTheirNumbers) {
    struct Case {
        int64_t floor;
        double attack, defence, hp;
    };
    // Rounded to two or three figures where the game's own figures are rounded.
    const Case cases[] = {{1, 5e4, 243, 5.0075e9},
                          {1'000'000, 1.85e13, 7.8e14, 2.3e20},
                          {10'000'000'000, 3.1e25, 4.5e32, 1.9e38},
                          {20'000'000'000, 1.7e23, 3.1e30, 2.6e36}};
    const std::vector<std::string> names = {"甲", "乙"};
    for (const Case& c : cases) {
        const core::NewMonster m = modes::TowerMonster(c.floor, names);
        // The values run from 243 to over 1e38, so the ratio is compared, within 3 percent, where
        // one absolute tolerance could not fit them all.
        EXPECT_NEAR(m.attack / c.attack, 1, 0.03) << c.floor;
        EXPECT_NEAR(m.defence / c.defence, 1, 0.03) << c.floor;
        EXPECT_NEAR(m.maxhp / c.hp, 1, 0.03) << c.floor;
        EXPECT_EQ(m.hp, m.maxhp);
        EXPECT_EQ(m.level, c.floor);
    }
    // The factor restarts at floor 20,000,000,000: much weaker than the floor before.
    const core::NewMonster before = modes::TowerMonster(19'999'999'999, names);
    // The two floors are neighbours, so ordinary growth cannot hide the drop: over 100 times in
    // attack and over 10 times in hit points.
    const core::NewMonster after = modes::TowerMonster(20'000'000'000, names);
    EXPECT_GT(before.attack, 100 * after.attack);
    EXPECT_GT(before.maxhp, 10 * after.maxhp);
}

TEST(TowerMonster, NamesCycleAndAnEmptyListNamesNone) {
    // Lines may end in CRLF, and a # at either end of a name is stripped.
    const std::vector<std::string> names = modes::ParseTowerNames("青蛟\r\n#赤狐#\r\n玄龟#");
    ASSERT_EQ(names, (std::vector<std::string>{"青蛟", "赤狐", "玄龟"}));
    // The index is the floor modulo the list's size, counted from 0: 2 % 3 is 2, the third name,
    // and 4 % 3 is 1, the second. An empty list needs its own way out, as modulo by zero is
    // undefined.
    EXPECT_EQ(modes::TowerMonster(2, names).nickName, "玄龟");
    EXPECT_EQ(modes::TowerMonster(4, names).nickName, "赤狐");
    EXPECT_EQ(modes::TowerMonster(10'000'000'000, names).nickName, names[10'000'000'000 % 3]);
    EXPECT_EQ(modes::TowerMonster(5, {}).nickName, "");
}

TEST(TowerMonster, ThePackagedNameListIsLongAndHasNoEmptyName) {
    std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/" + modes::kTowerNames + ".txt");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::vector<std::string> names = modes::ParseTowerNames(text.str());
    EXPECT_GE(names.size(), 100u);
    for (const std::string& n : names) EXPECT_FALSE(n.empty());
}

TEST(TowerStep, FollowsTheFloorBands) {
    struct Case {
        int64_t floor;
        float hpLeft;
        int64_t step;
    };
    // A band includes its upper bound: floor 1,000 still steps 21 and 1,001 steps 101. The two
    // rows on floor 10,000,000,001 differ only in hpLeft: 0.5 gives 10,000,001 and 0.1 gives
    // 100,001.
    const Case cases[] = {
        {1, 1, 21},
        {1'000, 1, 21},
        {1'001, 1, 101},
        {10'000, 1, 101},
        {10'001, 1, 1'001},
        {1'000'000, 1, 1'001},
        {1'000'001, 1, 10'001},
        {10'000'001, 1, 20'001},
        {30'000'001, 1, 50'001},
        {50'000'001, 1, 100'001},
        {80'000'001, 1, 300'001},
        {100'000'000, 1, 300'001},
        {100'000'001, 1, 500'001},
        {150'000'001, 1, 1'000'001},
        {200'000'000, 1, 1'000'001},
        {200'000'001, 1, 10'000'001},
        {9'999'999'999, 1, 10'000'001},
        {10'000'000'000, 0, 1'000'001},
        {10'000'000'001, 0.5f, 10'000'001},
        {10'000'000'001, 0.1f, 100'001},
    };
    for (const Case& c : cases) EXPECT_EQ(modes::TowerStep(c.floor, c.hpLeft), c.step) << c.floor;

    // A new role passes floor 1000 with its 48th win.
    int64_t floor = 1;
    int wins = 0;
    // After 47 wins the floor is 1 + 47 * 21 = 988, still in the band; the 48th leads to 1,009.
    while (floor <= 1'000) {
        floor += modes::TowerStep(floor, 1);
        ++wins;
    }
    EXPECT_EQ(wins, 48);
    EXPECT_EQ(floor, 1 + 48 * 21);
    // A sweep's win divides the step by three.
    EXPECT_EQ(modes::TowerStep(500, 1) / 3, 7);
}

TEST(TowerFight, AWeakRoleDealsTwelveABlowAndTimesOutAfterThirtyTurns) {
    FixedRandom random(1.0f);
    // Attack 5 is below defence 10, yet a blow still takes 12: the difference counts as at least 1
    // and is multiplied by 12. The monster's multiplier is 6, hence its 6 a blow.
    core::Player p = Role(5, 1e9, 1e6, kFive);
    core::NewMonster m = Monster(3, 10, 1e9);
    combat::Log<double> log;
    const combat::Result r = modes::FightTower(p, m, random, Myriad, log);
    EXPECT_EQ(r.outcome, combat::Outcome::TimedOut);
    // Thirty turns of two blows give 60 values. The log adds the meeting line in front and the
    // taunt and the monster's name at the end, making 63.
    ASSERT_EQ(log.logvalue.size(), 60u);
    ASSERT_EQ(log.log.size(), 63u);
    EXPECT_EQ(log.log[0], "你遇到了Lv.7 石妖");
    EXPECT_EQ(log.log[1],
              "[1]你使出<color=red>普通攻击</color>对怪物造成<color=yellow>12</color>点伤害");
    // Even entries of logvalue are the monster's hit points after the role's blow, odd ones the
    // role's after the monster's. The line for entry i is log[i + 1].
    EXPECT_DOUBLE_EQ(log.logvalue[0], 1e9 - 12);
    EXPECT_EQ(log.log[2],
              "[1]怪物使用<color=blue>普通攻击</color>对你造成<color=blue>6</color>点伤害");
    EXPECT_DOUBLE_EQ(log.logvalue[1], 1e6 - 6);
    EXPECT_EQ(log.log[59],
              "[30]你使出<color=red>普通攻击</color>对怪物造成<color=yellow>12</color>点伤害");
    EXPECT_EQ(log.log[61], "<color=red>石妖</color>说:跟你打太无聊啦");
    EXPECT_EQ(log.log[62], "石妖");
    // The fight writes the remaining hit points back into the role passed in.
    EXPECT_DOUBLE_EQ(p.hp4, 1e6 - 30 * 6);
}

TEST(TowerFight, NamedSkillsChangeTheBlow) {
    struct Case {
        const char* skill;
        double damage;  // attack 10 over defence 0, draws 1, monster at full 1000 HP
    };
    // In turn 120, 246, 264 and 240. The casts keep the float value of each factor: 2.05f is
    // slightly below 2.05, and times 120 the gap already exceeds the 1e-6 allowed.
    const Case cases[] = {{"普通攻击", 120},
                          {"越战越勇", 10 * static_cast<double>(2.05f) * 12},
                          {"天罚", (10 + 1000 * static_cast<double>(0.012f)) * 12},
                          {"真·天罚", (10 + 1000 * static_cast<double>(0.01f)) * 12}};
    for (const Case& c : cases) {
        FixedRandom random(1.0f);
        core::Player p =
            Role(10, 1e9, 1e6, {c.skill, "普通攻击", "普通攻击", "普通攻击", "普通攻击"});
        core::NewMonster m = Monster(1, 0, 1000);
        combat::Log<double> log;
        modes::FightTower(p, m, random, Myriad, log);
        ASSERT_GE(log.logvalue.size(), 1u);
        EXPECT_NEAR(1000 - log.logvalue[0], c.damage, 1e-6) << c.skill;
    }
    // At half HP the brave skill grows as the monster weakens: (0.61 - q) * 6.1 + 2.05.
    FixedRandom random(1.0f);
    core::Player p =
        Role(10, 1e9, 1e6, {"普通攻击", "越战越勇", "普通攻击", "普通攻击", "普通攻击"});
    core::NewMonster m = Monster(1, 0, 240);
    combat::Log<double> log;
    modes::FightTower(p, m, random, Myriad, log);
    // Turn 1 takes 120 of 240; turn 2 meets q = 0.5.
    ASSERT_EQ(log.logvalue.size(), 3u);
    // About 2.721, so the blow takes some 326.5 of the 120 left. The difference below works only
    // because logvalue may go below zero; entry 1, between the two, is the role's own hit points.
    const float k = (0.61f - 0.5f) * 0.61f * 10 + 1.05f + 1;
    EXPECT_NEAR(log.logvalue[0] - log.logvalue[2], 10 * static_cast<double>(k) * 12, 1e-6);
}

TEST(TowerFight, AWinEndsWithTheFinishingLineAndAShortSkillListFightsPlainBlows) {
    FixedRandom random(1.0f);
    core::Player p = Role(100, 1e9, 1e6, {"真·天罚", "越战越勇"});
    // 5,000 falls to 3,200, 740 and then -460. On turn 2 the monster still has 0.64 of its hit
    // points, above 0.61, so 越战越勇 stays at its base factor 2.05.
    core::NewMonster m = Monster(1, 0, 5000);  // 1800, 2460, then a plain 1200 wins
    combat::Log<double> log;
    const combat::Result r = modes::FightTower(p, m, random, Myriad, log);
    ASSERT_TRUE(r.won());
    EXPECT_NE(log.log[5].find("[3]你使出<color=red>普通攻击</color>"), std::string::npos)
        << log.log[5];
    EXPECT_EQ(log.log.back().find("青云子对着石妖使出了一招"), 0u) << log.log.back();
    // Five blows and seven lines: the meeting line, one for each blow and the finishing line. The
    // monster has no answer on the turn it falls.
    EXPECT_EQ(log.log.size(), log.logvalue.size() + 2);
    EXPECT_EQ(r.roundNum, 3);
    EXPECT_LE(log.logvalue.back(), 0);
}

TEST(TowerFight, ARoleBelowOneHitPointLoses) {
    FixedRandom random(1.0f);
    core::Player p = Role(1, 0, 100, kFive);
    // Attack 10 on defence 0 takes 60 a blow, while the huge defence and hit points keep the
    // monster standing until the role falls.
    core::NewMonster m = Monster(10, 1e9, 1e9);
    combat::Log<double> log;
    const combat::Result r = modes::FightTower(p, m, random, Myriad, log);
    EXPECT_EQ(r.outcome, combat::Outcome::Lost);
    EXPECT_EQ(r.roundNum, 2);  // 60 then 120 taken of 100
    EXPECT_EQ(log.log.back(), "你被<color=red>石妖</color>击败");
}

TEST(TowerConvertNum, UnitsAndBounds) {
    struct Case {
        double v;
        const char* text;
    };
    // A unit begins only above its bound: exactly 1e20 is still 10000.00京, while 1.5e20 is 1.5垓.
    // Units up to 京 show two decimals, those from 垓 on show one.
    const Case cases[] = {{999, "999"},         {15000, "1.50万"}, {2.5e8, "2.50亿"},
                          {3e12 + 1, "3.00兆"}, {1.5e20, "1.5垓"}, {1e20, "10000.00京"},
                          {2e24, "2.0秭"},      {5e28, "5.0穰"},   {1.23e33, "12.3沟"}};
    for (const Case& c : cases) EXPECT_EQ(modes::TowerConvertNum(c.v), c.text) << c.v;
    EXPECT_EQ(modes::TowerConvertNum(2.5e8f), "2.50亿");
}

}  // namespace
