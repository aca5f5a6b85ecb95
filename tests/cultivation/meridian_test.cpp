// Meridian stages and presses, and the essence limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "combat/meridians.hpp"
#include "combat/player_cultivation.hpp"
#include "tests/cultivation/cultivation_fixture.hpp"
#include "tests/support/scripted_services.hpp"

namespace cultivationtest {
namespace {

// Checks how a meridian press turns herbs into progress and bonus, and where the essence limits
// hold a player back. GetStage maps a progress number to a stage, the nodes opened in it, the
// price of the next node and its gain; Press moves a role one node or one tier further and reports
// the outcome. The fixture records spends, saves and shown messages, so a test sets up the role
// and its herbs, presses, then compares all of these. The essence tests put chosen counts and
// levels through CheckMaxOri.
TEST(MeridianStage, ProgressTable) {
    struct Case {
        int32_t progress;
        int32_t index, cindex, need;
        float effect;
        bool valid;
    };
    // Stage n from 1 to 8 holds n + 1 nodes: stage 2 starts at 4 and ends at 4 + 3 * 3 = 13. A
    // partly paid node rounds down, so 12 gives (12 - 4) / 3 = 2 opened. 1029 is the finished
    // tier, still valid but without gain; one past it, or below zero, is invalid.
    const Case cases[] = {
        {0, 1, 0, 2, 0.003f, true},     {3, 1, 1, 2, 0.003f, true},
        {4, 2, 0, 3, 0.005f, true},     {12, 2, 2, 3, 0.005f, true},
        {13, 3, 0, 5, 0.007f, true},    {33, 4, 0, 7, 0.011f, true},
        {68, 5, 0, 11, 0.013f, true},   {134, 6, 0, 18, 0.017f, true},
        {260, 7, 0, 32, 0.019f, true},  {516, 8, 0, 57, 0.023f, true},
        {1028, 8, 8, 57, 0.023f, true}, {1029, 9, 9, 57, 0.0f, true},
        {1030, 0, 0, 1, 0.0f, false},   {-1, 0, 0, 1, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("progress " + std::to_string(c.progress));
        const combat::Stage st = combat::GetStage(c.progress);
        EXPECT_EQ(st.index, c.index);
        EXPECT_EQ(st.cindex, c.cindex);
        EXPECT_EQ(st.needCount, c.need);
        EXPECT_EQ(st.effect, c.effect);
        EXPECT_EQ(st.valid, c.valid);
    }
}

// Pressing node after node from 0 spends exactly one tier's herbs in 44 presses and
// ends on the completing value.
TEST(MeridianStage, OneTierIs44NodesAnd1029Herbs) {
    int32_t progress = 0;
    int presses = 0;
    double bonus = 0;
    // Stage 9 ends the loop. An overshoot to 1030 would report stage 0 and keep it running, so the
    // node prices must add up to exactly 1029.
    while (combat::GetStage(progress).index <= 8) {
        const combat::Stage st = combat::GetStage(progress);
        progress += st.needCount;
        bonus += st.effect;
        ++presses;
    }
    EXPECT_EQ(presses, 44);
    EXPECT_EQ(progress, combat::kTierHerbs);
    EXPECT_NEAR(bonus, 0.66, 1e-6);  // summed from 32-bit gains
}

class MeridianTest : public CultivationFixture {};

TEST_F(MeridianTest, PressSpendsHerbsAndRaisesTheBonus) {
    Give("阴阳玄龙丹", 5);
    int32_t max = 0;
    EXPECT_EQ(combat::Press(*role, max), combat::MeridianOutcome::Opened);
    EXPECT_EQ(role->Progress(), 2);
    EXPECT_FLOAT_EQ(role->Originpoint(), 0.003f);
    EXPECT_EQ(max, 8);
    EXPECT_EQ(Held("阴阳玄龙丹"), 3);
    EXPECT_EQ(spends, std::vector<std::string>{"take 阴阳玄龙丹 2 #201"});
    EXPECT_EQ(saves, std::vector<bool>{false});
    EXPECT_EQ(topRefreshes, 1);
    ASSERT_EQ(Shown("roll:").size(), 1u);
    EXPECT_NE(Shown("roll:")[0].find("*2，综合素质得到提升"), std::string::npos);
    // After the first press of tier 0: none opened of a total of 8.
    EXPECT_EQ(combat::TipText(*role, max).rfind("已通经脉:0/8\n", 0), 0u);
}

TEST_F(MeridianTest, TooFewHerbsSpendNothing) {
    role->Progress(516);  // stage 8: 57 a node
    Give("阴阳玄龙丹", 56);
    int32_t max = 0;
    EXPECT_EQ(combat::Press(*role, max), combat::MeridianOutcome::NoHerbs);
    EXPECT_EQ(role->Progress(), 516);
    EXPECT_EQ(Held("阴阳玄龙丹"), 56);
    EXPECT_TRUE(spends.empty());
    ASSERT_EQ(Shown("tip:").size(), 1u);
    EXPECT_EQ(Shown("tip:")[0].rfind("突破材料不足\n需要", 0), 0u);
    EXPECT_NE(Shown("tip:")[0].find("*57\n"), std::string::npos);
}

TEST_F(MeridianTest, RefusedSpendRaisesNothing) {
    Give("阴阳玄龙丹", 5);
    // Five herbs cover the price of 2, so the failure comes from the spend itself and not from the
    // count held. Progress, bonus and save must all wait until the spend has succeeded.
    refuseCall = 1;
    int32_t max = 0;
    EXPECT_EQ(combat::Press(*role, max), combat::MeridianOutcome::SpendRefused);
    EXPECT_EQ(role->Progress(), 0);
    EXPECT_EQ(role->Originpoint(), 0);
    EXPECT_TRUE(saves.empty());
}

// The completing value moves to the next tier without spending; the next tier's herb
// is the second one.
TEST_F(MeridianTest, CompleteTierMovesOn) {
    role->Progress(1029);
    role->Originpoint(0.66f);
    Give("阴阳玄龙丹", 100);
    auto rolePanel = std::make_shared<testsupport::RecordingPanel>();
    Context().panels().Add("Role", rolePanel);
    // A reference, not a copy: it shows the tabs that the press below adds to the panel.
    const std::vector<std::string>& tabs = rolePanel->opened;
    int32_t max = 8;
    EXPECT_EQ(combat::Press(*role, max), combat::MeridianOutcome::TierDone);
    EXPECT_EQ(role->mo.jinmai, 1);
    EXPECT_EQ(role->Progress(), 0);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(Held("阴阳玄龙丹"), 100);
    EXPECT_EQ(role->Originpoint(), 0.66f);
    EXPECT_EQ(Shown("tip:"), std::vector<std::string>{"突破成功，当前筋脉已经达到第1阶段"});
    EXPECT_EQ(tabs, std::vector<std::string>{"Meridians"});
    EXPECT_EQ(combat::HerbOf(role->mo.jinmai), "落葵");

    // The ninth node of stage 8 is the last paid one and lands on the completing value.
    role->mo.jinmai = 0;
    // 516 + 8 * 57 = 972, and the last node's 57 lands on 1029. The outcome is still Opened;
    // moving to the next tier takes one more press.
    role->Progress(516 + 8 * 57);
    shown.clear();
    EXPECT_EQ(combat::Press(*role, max), combat::MeridianOutcome::Opened);
    EXPECT_EQ(role->Progress(), combat::kTierHerbs);
}

TEST_F(MeridianTest, AfterTheLastTierNothingHappens) {
    role->mo.jinmai = 10;
    Give("阴阳玄龙丹", 5);
    int32_t max = 0;
    EXPECT_EQ(combat::Press(*role, max), combat::MeridianOutcome::PastLastTier);
    // The total is written even though the press is refused, and the herb lookup below falls back
    // to the first tier's herb.
    EXPECT_EQ(max, 8);
    EXPECT_TRUE(spends.empty());
    EXPECT_EQ(combat::HerbOf(10), "阴阳玄龙丹");
}

// A damaged progress would take a herb a press and never finish; it is reported and
// nothing is spent.
TEST_F(MeridianTest, DamagedProgressSpendsNothing) {
    role->Progress(5000);
    Give("阴阳玄龙丹", 5);
    int32_t max = 0;
    EXPECT_EQ(combat::Press(*role, max), combat::MeridianOutcome::BadProgress);
    EXPECT_EQ(role->Progress(), 5000);
    EXPECT_EQ(Held("阴阳玄龙丹"), 5);
    EXPECT_EQ(Shown("tip:"), std::vector<std::string>{"意外的错误\n请联系游戏管理员"});
}

TEST_F(MeridianTest, TipText) {
    // Two finished tiers count 2 * 8 = 16 meridians, and progress 3 is still inside stage 1, so it
    // adds none. The 24 is simply the total handed in. The one bonus of 0.125 appears as 12.50% on
    // all four lines.
    role->mo.jinmai = 2;
    role->Progress(3);
    role->Originpoint(0.125f);
    Give("佩兰", 7);
    const std::string text = combat::TipText(*role, 24);
    EXPECT_EQ(
        text.rfind(
            "已通经脉:16/24\n力量本质:12.50%\n体力本质:12.50%\n身法本质:12.50%\n耐力本质:12.50%\n"
            "打通经脉100%成功\n需要",
            0),
        0u)
        << text;
    // The price comes before the held count: progress 3 is in stage 1, where a node costs 2, and
    // the text ends with the 7 herbs held.
    EXPECT_NE(text.find(":2\n拥有"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 2), ":7") << text;
}

// --- Essences ---------------------------------------------------------------------------

class EssenceTest : public CultivationFixture {
protected:
    void Counts(int32_t strong, int32_t body, int32_t heath, int32_t endurance) {
        role->StrongOrigin(strong);
        role->BodyOrigin(body);
        role->HeathOrigin(heath);
        role->EnduranceOrigin(endurance);
    }
};

// Level gates and the caps, probed on both sides, with the four kinds balanced.
TEST_F(EssenceTest, LevelGatesAndCaps) {
    struct Case {
        const char* name;
        int32_t each;
        float level;
        bool allowed;
        const char* tip;
    };
    // The count is checked before one more is taken, so standing at a cap already refuses: 69
    // passes below level 270 and 70 does not. Reaching the level lifts that cap to the next one,
    // while 160 holds even at level 2000.
    const Case cases[] = {
        {"69 below 270", 69, 269, true, nullptr},
        {"70 below 270", 70, 269, false, "当前最多可使用70个，270级可继续使用"},
        {"70 at 270", 70, 270, true, nullptr},
        {"100 below 370", 100, 369, false, "当前最多可使用100个，370级可继续使用"},
        {"100 at 370", 100, 370, true, nullptr},
        {"130 below 470", 130, 469, false, "每种本质最多可以使用130个"},
        {"130 at 470", 130, 470, true, nullptr},
        {"160 always", 160, 2000, false, "每种本质最多可以使用160个"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both branches below compare the whole message log, so a tip left from the previous case
        // would fail this one.
        shown.clear();
        Counts(c.each, c.each, c.each, c.each);
        role->level = c.level;
        EXPECT_EQ(combat::PlayerCultivation::CheckMaxOri(*role, 0), c.allowed);
        if (c.tip) {
            EXPECT_EQ(Shown("tip:"), std::vector<std::string>{c.tip});
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
}

TEST_F(EssenceTest, BalanceHoldsTheLeadingKind) {
    // Level 500 is past the last level gate, which leaves the balance rule as the one that can
    // refuse these counts.
    role->level = 500;
    Counts(40, 10, 10, 10);
    EXPECT_FALSE(combat::PlayerCultivation::CheckMaxOri(*role, 0));
    EXPECT_EQ(Shown("tip:"), std::vector<std::string>{
                                 "所有本质数量需要达到80才可以进入下一阶段，当前进度：70/80"});
    shown.clear();
    EXPECT_TRUE(combat::PlayerCultivation::CheckMaxOri(*role, 1))
        << "a kind that does not lead is not held";
    EXPECT_TRUE(shown.empty());

    // Leading at 25 needs nothing yet; at 26 the total must reach 80.
    Counts(25, 0, 0, 0);
    EXPECT_TRUE(combat::PlayerCultivation::CheckMaxOri(*role, 0));
    // 26 + 3 * 18 = 80 just reaches the total; one less in the last kind makes 79 and is refused.
    Counts(26, 18, 18, 18);
    EXPECT_TRUE(combat::PlayerCultivation::CheckMaxOri(*role, 0));
    Counts(26, 18, 18, 17);
    EXPECT_FALSE(combat::PlayerCultivation::CheckMaxOri(*role, 0));
}

// On a tie the earlier kind leads: only it runs the balance check.
TEST_F(EssenceTest, TieLeadsWithTheEarlierKind) {
    role->level = 500;
    // The total of 60 is short of 80, so the leading kind is refused, while the second kind passes
    // with the same count of 30.
    Counts(30, 30, 0, 0);
    EXPECT_FALSE(combat::PlayerCultivation::CheckMaxOri(*role, 0));
    EXPECT_TRUE(combat::PlayerCultivation::CheckMaxOri(*role, 1));
    EXPECT_FALSE(combat::PlayerCultivation::CheckMaxOri(*role, 7)) << "no such kind";
}

}  // namespace
}  // namespace cultivationtest
