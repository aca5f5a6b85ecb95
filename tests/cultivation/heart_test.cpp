// Manual costs, level steps and their payment, the level-up press with its click budget
// and batch silence, and the rules of choosing skills.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/heart_controller.hpp"
#include "combat/heart_rules.hpp"
#include "tests/cultivation/cultivation_fixture.hpp"

namespace cultivationtest {
namespace {

// These helpers set the live role's state directly, so a test can start a manual at a chosen level
// without paying for the levels below it.
class HeartTest : public CultivationFixture {
protected:
    // An absent key fails the test but still returns a reference, so the caller runs on to its own
    // checks. The blank row is static because the reference must outlive this call.
    const core::LevelUp& Row(const std::string& key) {
        auto it = Tables().levelup.find(key);
        EXPECT_NE(it, Tables().levelup.end()) << "row " << key;
        static core::LevelUp none;
        return it == Tables().levelup.end() ? none : it->second;
    }
    void Learned(core::Heart& h, float level) {
        h.use = true;
        h.CurrentLevel(level);
    }
    // With this much money a refused step cannot be blamed on the price, which leaves the missing
    // row, the cap or the refused scroll as the cause under test.
    void Rich() {
        role->gold = 1e30f;
        role->exp = 1e15f;
    }
};

// The row of the next level, and the growth that starts at 1024: the key stops at
// "1026", so the rule is the only thing that keeps late levels dearer.
TEST_F(HeartTest, CostsAtLevelBoundaries) {
    struct Case {
        const char* name;
        float level;
        float maxLevel;
        const char* row;
        double factor;
    };
    // The row key is the level plus 2, held at 1026. Growth adds 0.005 for each level past 1024:
    // 2048 gives 1 + 1024 * 0.005 = 6.12, and 4096 gives 1 + 3072 * 0.005 = 16.36. Past 4096 the
    // result is multiplied by a further 3.84, so 4097 gives 16.365 * 3.84 = 62.8416. A manual
    // standing at its own cap has no growth at all, which is why 4096 appears twice with different
    // caps.
    const Case cases[] = {
        {"first level", 1, 4096, "3", 1.0},
        {"below the rule", 1023, 4096, "1025", 1.0},
        {"rule starts, factor 1", 1024, 4096, "1026", 1.0},
        {"one past the start", 1025, 4096, "1026", 1.005},
        {"2048", 2048, 4096, "1026", 6.12},
        {"4096 below an 8192 cap", 4096, 8192, "1026", 16.36},
        {"4097: the late factor", 4097, 8192, "1026", 62.8416},
        {"at the cap: no growth", 4096, 4096, "1026", 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        core::Heart& h = role->heart2;  // book135 columns
        // The same manual serves every case, so both level and cap are set each time; a cap left
        // from the case before would change the factor.
        h.CurrentLevel(c.level);
        h.maxLevel = c.maxLevel;
        EXPECT_EQ(combat::CostRowKey(h, combat::kRuleLevel), c.row);
        // The price is read afresh from the row before growth is applied to it in place. Without
        // this read the factors of successive cases would pile up.
        ASSERT_TRUE(combat::GetHeartExp(*role, h, Tables().levelup, combat::kRuleLevel));
        combat::UpGrateHeart(h);
        const core::LevelUp& r = Row(c.row);
        // The tolerance is relative to the factor, about 0.000126 at 62.8416, to leave room for
        // single-precision rounding.
        EXPECT_NEAR(h.exp / r.book135, c.factor, c.factor * 2e-6);
        EXPECT_NEAR(h.gold / r.book135gold, c.factor, c.factor * 2e-6);
    }
}

// Before the pages are bound the growth level is 0 and every manual pays row "2".
TEST_F(HeartTest, UnboundControllerReadsRowTwo) {
    // Level 500 would lead to row 502 under the usual growth level, so an answer of "2" shows that
    // the level is ignored when 0 is passed.
    role->heart3.CurrentLevel(500);
    EXPECT_EQ(combat::CostRowKey(role->heart3, 0), "2");
}

// The columns repeat by threes only up to manual 7: manual 8 pays the 246 columns, not the 135
// ones of 2 and 5, and manual 9 has columns of its own. At level 1 there is no growth, so the
// prices equal the row exactly.
TEST_F(HeartTest, EachManualPaysItsColumns) {
    const core::LevelUp& r = Row("3");
    struct Case {
        int index;
        float exp;
        float gold;
    };
    const Case cases[] = {
        {1, r.book789, r.book789gold}, {2, r.book135, r.book135gold}, {3, r.book246, r.book246gold},
        {4, r.book789, r.book789gold}, {5, r.book135, r.book135gold}, {6, r.book246, r.book246gold},
        {7, r.book789, r.book789gold}, {8, r.book246, r.book246gold}, {9, r.book9, r.book9gold},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("manual " + std::to_string(c.index));
        core::Heart& h = *combat::HeartAt(*role, c.index);
        h.CurrentLevel(1);
        ASSERT_TRUE(combat::GetHeartExp(*role, h, Tables().levelup, combat::kRuleLevel));
        EXPECT_EQ(h.exp, c.exp);
        EXPECT_EQ(h.gold, c.gold);
    }
}

// The costs 11 and 22 are markers that no row supplied. They must survive the step, since a failed
// lookup may neither clear nor overwrite them.
TEST_F(HeartTest, MissingRowKeepsCostsAndSaysSo) {
    combat::LevelTable empty;
    core::Heart& h = role->heart1;
    Learned(h, 5);
    h.exp = 11;
    h.gold = 22;
    Rich();
    EXPECT_EQ(combat::LevelStep(*role, h, empty, combat::kRuleLevel), combat::StepResult::NoRow);
    EXPECT_EQ(h.exp, 11);
    EXPECT_EQ(h.gold, 22);
    EXPECT_EQ(h.CurrentLevel(), 5);
    EXPECT_EQ(Shown("tip:"), std::vector<std::string>{"此等级尚未开放"});
}

// Gold is tested before experience; a refused step changes nothing.
TEST_F(HeartTest, PaymentRefusals) {
    core::Heart& h = role->heart1;
    Learned(h, 10);
    ASSERT_TRUE(combat::GetHeartExp(*role, h, Tables().levelup, combat::kRuleLevel));
    // Copies are needed because each step writes the manual's cost fields again; the balances
    // below must be measured against a fixed price.
    const float exp = h.exp;
    const float gold = h.gold;
    struct Case {
        const char* name;
        float gold;
        float exp;
        combat::StepResult result;
        const char* tip;
    };
    // Each shortfall is a single unit, so the cases sit right at the edge of the comparison. With
    // both short, only the gold message may appear.
    const Case cases[] = {
        {"both short: gold first", gold - 1, exp - 1, combat::StepResult::NoGold, "金币不足"},
        {"experience short", gold, exp - 1, combat::StepResult::NoExp, "经验不足"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        role->gold = c.gold;
        role->exp = c.exp;
        EXPECT_EQ(combat::LevelStep(*role, h, Tables().levelup, combat::kRuleLevel), c.result);
        EXPECT_EQ(h.CurrentLevel(), 10);
        EXPECT_EQ(role->gold, c.gold);
        EXPECT_EQ(role->exp, c.exp);
        EXPECT_EQ(Shown("tip:"), std::vector<std::string>{c.tip});
    }
    // Holding exactly the price is enough, and it leaves both balances at 0.
    role->gold = gold;
    role->exp = exp;
    EXPECT_EQ(combat::LevelStep(*role, h, Tables().levelup, combat::kRuleLevel),
              combat::StepResult::Raised);
    EXPECT_EQ(h.CurrentLevel(), 11);
    EXPECT_EQ(role->gold, 0);
    EXPECT_EQ(role->exp, 0);
}

// A late cost is far beyond 32-bit integers; it must be taken whole, not wrapped.
TEST_F(HeartTest, LateCostsAreTakenWhole) {
    core::Heart& h = role->heart9;
    Learned(h, 4097);
    // The cap must lie above 4097: at the cap the growth would be dropped, and the cost would lose
    // its factor of 62.8416.
    h.maxLevel = 8192;
    role->gold = 1e15f;
    role->exp = 1e15f;
    ASSERT_EQ(combat::LevelStep(*role, h, Tables().levelup, combat::kRuleLevel),
              combat::StepResult::Raised);
    const core::LevelUp& r = Row("1026");
    const double expCost = static_cast<double>(r.book9) * 62.8416;
    const double goldCost = static_cast<double>(r.book9gold) * 62.8416;
    ASSERT_GT(expCost, 4294967296.0) << "the case must be past 32-bit integers";
    // The role was given 1e15f, which is about 13 million below the double 1e15 used here, and
    // balances of this size are coarse. Hence a bound of one part in a thousand instead of an
    // exact match.
    EXPECT_NEAR(1e15 - role->exp, expCost, expCost * 1e-3);
    EXPECT_NEAR(1e15 - role->gold, goldCost, goldCost * 1e-3);
}

// The step fills in the price even though it then refuses: the experience cost ends as the plain
// value of row 1026, with no growth factor.
TEST_F(HeartTest, CapRefusesWithoutGrowth) {
    core::Heart& h = role->heart1;
    Learned(h, 4096);
    h.maxLevel = 4096;
    Rich();
    EXPECT_EQ(combat::LevelStep(*role, h, Tables().levelup, combat::kRuleLevel),
              combat::StepResult::AtCap);
    EXPECT_EQ(h.CurrentLevel(), 4096);
    EXPECT_EQ(h.exp, Row("1026").book789);
    EXPECT_EQ(Shown("tip:"), std::vector<std::string>{
                                 "已经是最高等级！276级开放上限\n已经升级了的可以重启游戏试试"});
}

TEST_F(HeartTest, ScrollPaysBeforeMoney) {
    core::Heart& h = role->heart1;
    Learned(h, 10);
    Give(combat::kScroll, 2);
    EXPECT_EQ(combat::LevelStep(*role, h, Tables().levelup, combat::kRuleLevel),
              combat::StepResult::Raised);
    EXPECT_EQ(h.CurrentLevel(), 11);
    EXPECT_EQ(Held(combat::kScroll), 1);
    // One scroll pays for one level, taken through the bag with source -1. The step must go
    // through AddItem, as a direct change to the stack would leave no line here.
    EXPECT_EQ(spends, std::vector<std::string>{"take 心法直升卷 1 #-1"});
    ASSERT_EQ(Shown("tip:").size(), 1u);
    EXPECT_NE(Shown("tip:")[0].find("升级成功！\n"), std::string::npos);
    EXPECT_NE(Shown("tip:")[0].find("剩余*1"), std::string::npos);

    // The last scroll leaves the bag; the dialog still names it and shows 0 left.
    shown.clear();
    // The fixture's bag erases a stack that falls below 1, so a pointer to the scroll is no longer
    // usable after this spend. The name and count in the dialog must not be read through it.
    EXPECT_EQ(combat::LevelStep(*role, h, Tables().levelup, combat::kRuleLevel),
              combat::StepResult::Raised);
    EXPECT_EQ(Held(combat::kScroll), 0);
    ASSERT_EQ(Shown("tip:").size(), 1u);
    EXPECT_NE(Shown("tip:")[0].find("心法直升卷"), std::string::npos);
    EXPECT_NE(Shown("tip:")[0].find("剩余*0"), std::string::npos);
}

// A locked stack is passed over as if absent, and the step falls through to money. The role's
// starting gold does not cover the price, so the result is NoGold.
TEST_F(HeartTest, LockedScrollIsNotUsed) {
    core::Heart& h = role->heart1;
    Learned(h, 10);
    Give(combat::kScroll, 1);
    bag[0].lockItem = true;
    EXPECT_EQ(combat::LevelStep(*role, h, Tables().levelup, combat::kRuleLevel),
              combat::StepResult::NoGold);
    EXPECT_EQ(Held(combat::kScroll), 1);
}

// A scroll the bag will not give up must not pay for a level.
TEST_F(HeartTest, RefusedScrollRaisesNothing) {
    core::Heart& h = role->heart1;
    Learned(h, 10);
    Give(combat::kScroll, 1);
    // The first bag call of the step is the scroll's removal, and the fixture refuses it before
    // touching the stack.
    refuseCall = 1;
    // The role could easily pay in gold, so ScrollRefused also shows that a refused scroll does
    // not fall back to money.
    Rich();
    EXPECT_EQ(combat::LevelStep(*role, h, Tables().levelup, combat::kRuleLevel),
              combat::StepResult::ScrollRefused);
    EXPECT_EQ(h.CurrentLevel(), 10);
    EXPECT_EQ(role->gold, 1e30f);
}

// Skill levels follow the manual by tens; the fourth skill of the seventh manual stops
// at 19; active slots holding a manual's skill take its new level.
TEST_F(HeartTest, SkillLevelsFollowTheManual) {
    Rich();
    core::Heart& h = role->heart7;
    // The limit of 19 belongs to this one skill, so the test stops at once if the skill table no
    // longer puts it here.
    ASSERT_EQ(h.skill4.nickName, "浮舟一掷");
    // Starting at 188 puts the first step just below a boundary and the second on it: 189 gives
    // skill level 19, 190 gives 20.
    Learned(h, 188);
    // The slots hold copies of the manual's skills, so raising the manual alone would leave them
    // behind; the step has to update them as well.
    role->skill[2] = h.skill1;
    role->skill[4] = h.skill4;
    ASSERT_EQ(combat::LevelStep(*role, h, Tables().levelup, combat::kRuleLevel),
              combat::StepResult::Raised);
    for (const core::Skill* s : {&h.skill1, &h.skill2, &h.skill3, &h.skill4})
        EXPECT_EQ(s->Level(), 19) << s->nickName;
    ASSERT_EQ(combat::LevelStep(*role, h, Tables().levelup, combat::kRuleLevel),
              combat::StepResult::Raised);
    EXPECT_EQ(h.CurrentLevel(), 190);
    EXPECT_EQ(h.skill1.Level(), 20);
    EXPECT_EQ(h.skill3.Level(), 20);
    EXPECT_EQ(h.skill4.Level(), 19);
    EXPECT_EQ(role->skill[2].Level(), 20);
    EXPECT_EQ(role->skill[4].Level(), 19);
    EXPECT_EQ(role->skill[0].Level(), 1) << "a slot of another skill keeps its level";
}

// The skill level is the manual's level divided by 10, rounded down, plus 1: 9 gives 1, 10 gives
// 2, 189 gives 19. The result for 190 is 20, so the limit of 19 on one skill is not applied in
// this function.
TEST_F(HeartTest, SkillLevelTable) {
    struct Case {
        float level;
        int32_t skill;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{9, 1}, Case{10, 2}, Case{19, 2},
                          Case{189, 19}, Case{190, 20}}) {
        EXPECT_EQ(combat::SkillLevelFor(c.level), c.skill) << c.level;
    }
}

// --- The level-up press ----------------------------------------------------------------

class PressTest : public HeartTest {
protected:
    combat::HeartController pages;
    // The base set-up has to run first, because the role, the services and the skill table used
    // below come from it. The budget is then set to 3 so that the tests can count presses from a
    // known value.
    void SetUp() override {
        HeartTest::SetUp();
        pages.Init(false);
        pages.heart = 1;
        Learned(role->heart1, 10);
        services::Services().screen().SetLimitlvskill(3);
    }
    // Money for exactly `levels` steps of manual 1 from its level.
    void MoneyFor(int levels) {
        role->gold = 0;
        role->exp = 0;
        // The prices are walked on a copy, so the real manual keeps its level.
        core::Heart probe = role->heart1;
        for (int i = 0; i < levels; ++i) {
            ASSERT_TRUE(combat::GetHeartExp(*role, probe, Tables().levelup, combat::kRuleLevel));
            // Each price is cut to a whole number before it is added, not the total afterwards:
            // two prices of 10.6 must give 20, not 21. Otherwise a remainder would be left and the
            // tests for a zero balance would fail. Growth is not applied here, so this holds only
            // for levels where the factor is 1.
            role->gold += std::trunc(probe.gold);
            role->exp += std::trunc(probe.exp);
            probe.CurrentLevel(probe.CurrentLevel() + 1);
        }
    }
};

TEST_F(PressTest, HundredStepsWithMoneyForThree) {
    MoneyFor(3);
    pages.lvv = 100;
    pages.Learn();
    EXPECT_EQ(role->heart1.CurrentLevel(), 13);
    EXPECT_EQ(role->gold, 0);
    EXPECT_EQ(role->exp, 0);
    // The refusals of the other 97 steps and the first toast were silenced.
    EXPECT_EQ(shown, std::vector<std::string>{"roll:心法·太玄经已经提升至13级"});
    // The whole press makes one save, without the cloud flag, not one for each level gained.
    EXPECT_EQ(saves, std::vector<bool>{false});
    // The press must undo its own silencing and turn saving back on, or later dialogs and saves
    // would be lost.
    EXPECT_FALSE(services::Services().hub().noshowtip());
    EXPECT_TRUE(services::Services().saves().save());
    // The budget is charged for the press, not for its steps: 100 deductions would have ended at
    // -97, and the three paid levels alone at 0.
    EXPECT_EQ(services::Services().screen().limitlvskill(), -1);
}

TEST_F(PressTest, TwoScrollsThenMoney) {
    Give(combat::kScroll, 2);
    // The two scrolls cover the steps from 10 and 11, so the money is priced for the eight steps
    // from 12 to 19. The level is then put back to 10 for the press.
    role->heart1.CurrentLevel(12);
    MoneyFor(8);
    role->heart1.CurrentLevel(10);
    pages.lvv = 10;
    pages.Learn();
    EXPECT_EQ(role->heart1.CurrentLevel(), 20);
    EXPECT_EQ(Held(combat::kScroll), 0);
    // A zero balance shows the order as well as the total: had money been spent first, it would
    // have gone on the prices of levels 10 and 11, for which none was set aside.
    EXPECT_EQ(role->gold, 0);
    EXPECT_EQ(role->exp, 0);
}

// Budget 3 a second: four single presses pass, the fifth is refused.
TEST_F(PressTest, FifthPressWithinASecondIsTooFast) {
    role->gold = 1e30f;
    role->exp = 1e15f;
    for (int i = 0; i < 4; ++i) pages.Learn();
    EXPECT_EQ(role->heart1.CurrentLevel(), 14);
    shown.clear();
    pages.Learn();
    EXPECT_EQ(role->heart1.CurrentLevel(), 14);
    EXPECT_EQ(shown, std::vector<std::string>{"tip:点击过快"});
    // The fixture's screen only stores the budget and does not refill it with time, so the test
    // does that by hand.
    services::Services().screen().SetLimitlvskill(3);  // the next second
    pages.Learn();
    EXPECT_EQ(role->heart1.CurrentLevel(), 15);
}

TEST_F(PressTest, YinYangManualNeedsLevel350Past4096) {
    core::Heart& h = role->heart8;
    ASSERT_NE(h.nickName.find("阴阳"), std::string::npos);
    Learned(h, 4097);
    h.maxLevel = 8192;
    role->gold = 1e30f;
    role->exp = 1e15f;
    pages.heart = 8;
    // The limit is inclusive: 349 is refused and 350 passes. The manual's cap of 8192 keeps the
    // cap rule from refusing first.
    role->level = 349;
    pages.Learn();
    EXPECT_EQ(h.CurrentLevel(), 4097);
    EXPECT_EQ(Shown("tip:"), std::vector<std::string>{"角色等级需要达到350才能继续升级此心法"});
    role->level = 350;
    pages.Learn();
    EXPECT_EQ(h.CurrentLevel(), 4098);
}

// --- Choosing skills ----------------------------------------------------------------------

TEST_F(HeartTest, ChooseChecks) {
    role->art = core::Art::XingXiu;
    role->artstr = "星宿";
    role->skill.assign(5, role->heart1.skill1);  // 破坏 in every slot
    core::Skill basic;
    basic.nickName = "基本剑术";
    core::Skill punish = role->heart8.skill1;  // 天罚
    core::Skill truePunish = punish;
    // Only the name differs from the skill it was copied from, so any difference in the outcome
    // comes from the name.
    truePunish.nickName = "仙法·真天罚";
    struct Case {
        const char* name;
        core::Skill skill;
        std::vector<std::string> refusals;
    };
    // The check returns a list of refusals, and an empty list means the skill may be chosen.
    // Comparing whole lists also catches an extra refusal that should not be there.
    const std::vector<Case> cases = {
        {"own sect skill", role->heart2.skill2, {}},
        {"other sect skill", role->heart2.skill3, {"无法使用其他门派的技能"}},
        {"already in a slot", role->heart1.skill1, {"技能列表已经有这个技能了"}},
        {"instant death outside its sects",
         role->heart1.skill3,
         {"此技能根据全区全服职业最少的2个门派独有，会不定期根据情况变更为其他门派，当前为慕容和少"
          "林专属特技"}},
        {"a second heaven's punishment", truePunish, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> got;
        for (const combat::Refusal& r : combat::ChooseChecks(*role, c.skill)) got.push_back(r.text);
        EXPECT_EQ(got, c.refusals);
    }
    // With 天罚 in a slot, any other 天罚 skill is refused.
    role->skill[3] = punish;
    // The two names differ, yet the refusal is the one for a duplicate: sharing 天罚 is enough. The
    // same skill passed in the table above, while no slot held one.
    std::vector<std::string> got;
    for (const combat::Refusal& r : combat::ChooseChecks(*role, truePunish)) got.push_back(r.text);
    EXPECT_EQ(got, std::vector<std::string>{"技能列表已经有这个技能了"});

    // 基本剑术 may fill several slots.
    role->skill.assign(5, basic);
    EXPECT_TRUE(combat::ChooseChecks(*role, basic).empty());

    role->art = core::Art::MuRong;
    role->artstr = "慕容";
    EXPECT_TRUE(combat::ChooseChecks(*role, role->heart1.skill3).empty())
        << "慕容 may take 即死魔法";
    EXPECT_FALSE(combat::CanChoose(*role, role->heart5.skill2))
        << "a passive skill never goes into a slot";
}

TEST_F(HeartTest, SelectSkillRule) {
    // The refusals are tested with one obstacle at a time: the manual not learned, then the skill
    // not learned, then a manual that is not there.
    core::Skill s = role->heart3.skill2;
    EXPECT_EQ(combat::SelectSkillRule(*role, 1, s, true).text,
              "只有学习了" + role->heart3.nickName + "才可使用该技能");
    role->heart3.use = true;
    EXPECT_EQ(combat::SelectSkillRule(*role, 1, s, false).text, "你还没有学会这个技能");
    core::Skill orphan = s;
    // The role's manuals tested here run from 1 to 9, so index 12 leads to none of them.
    orphan.heartIndex = 12;
    EXPECT_EQ(combat::SelectSkillRule(*role, 1, orphan, true).text, "此技能书暂未开放");
    // A refusal converts to false when the choice is allowed, and the allowed call itself puts the
    // skill into the slot it was asked about.
    EXPECT_FALSE(combat::SelectSkillRule(*role, 1, s, true));
    EXPECT_EQ(role->skill[1].nickName, s.nickName);
}

TEST_F(HeartTest, SecondSetRule) {
    auto named = [](const char* name) {
        core::Skill s;
        s.nickName = name;
        return s;
    };
    // 基本剑术 fills three places and may still be added. For the others an identical name gives the
    // "same skill" text, while a different name of the same kind, such as 圣疗术 beside 治疗术 or 天罚
    // beside 真天罚, gives the "same type" text.
    role->mo.alreadySkill = {named("基本剑术"), named("仙法·治疗术"), named("仙法·真天罚"),
                             named("基本剑术"), named("基本剑术")};
    EXPECT_FALSE(combat::SecondSetRule(*role, named("基本剑术")));
    EXPECT_EQ(combat::SecondSetRule(*role, named("仙法·治疗术")).text, "不能装备相同的技能");
    EXPECT_EQ(combat::SecondSetRule(*role, named("仙法·圣疗术")).text, "不能装备同类型的技能");
    EXPECT_EQ(combat::SecondSetRule(*role, named("仙法·天罚")).text, "不能装备同类型的技能");
    EXPECT_FALSE(combat::SecondSetRule(*role, named("仙法·火球术")));
}

TEST(SectEntries, EighteenDistinctEntries) {
    std::vector<int32_t> all;
    for (int art = 0; art <= 5; ++art) {
        for (int32_t e : combat::SectEntries(art)) all.push_back(e);
    }
    // Only neighbouring duplicates are found by std::unique, so the entries must be sorted first.
    // Getting the end back means that no entry is shared between sects.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), 18u);
    // A sect number outside the known range gives an empty list, not an error.
    EXPECT_TRUE(combat::SectEntries(-100).empty());
    EXPECT_FALSE(combat::IsSectEntry(1)) << "manual 1's skills belong to no sect";
    EXPECT_TRUE(combat::IsSectEntry(32));
}

}  // namespace
}  // namespace cultivationtest
