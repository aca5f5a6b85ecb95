// The set, rank-pattern, VIP-score and membership bonuses, the gem contribution and the
// combat power.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/progression/role_fixture.hpp"

namespace progressiontest {
namespace {

// Builds a worn piece. The slot kind goes into madeType and is separate from the index in
// equipmentlist where a test puts the piece, so a kind 8 piece can sit at index 1.
core::Equipment SetPiece(const std::string& id, const std::string& name, int slot, int suit = 1) {
    core::Equipment e;
    e.id = id;
    e.nickName = name;
    e.madeType = static_cast<float>(slot);
    e.suit = suit;
    e.use = true;
    return e;
}

class Bonuses : public RoleFixture {};

// The expected values split into steps: from two pieces attack gets 0.1, 0.13 or 0.16 by tier; at
// four defence and health get a flat 0.16 whatever the tier; at six all three get 0.26 more, and
// at eight another 0.1. Eight of tier 2 thus give 0.13 + 0.26 + 0.1 = 0.49 on attack. The
// comparison is exact, so the sums are written in float and in this order.
TEST_F(Bonuses, SetBonusBySizeAndTier) {
    struct Row {
        const char* name;
        int pieces;
        const char* tierText;
        float attack, defence, health;
    };
    const Row rows[] = {
        {"one piece is no set", 1, "2", 0, 0, 0},
        {"three of tier 2: attack only", 3, "2", 0.13f, 0, 0},
        {"four of tier 1", 4, "1", 0.1f, 0.16f, 0.16f},
        {"six of tier 3", 6, "3", 0.16f + 0.26f, 0.16f + 0.26f, 0.16f + 0.26f},
        {"eight of tier 2", 8, "2", 0.13f + 0.26f + 0.1f, 0.16f + 0.26f + 0.1f,
         0.16f + 0.26f + 0.1f},
        {"tier 9 counts as 3", 2, "9", 0.16f, 0, 0},
        {"tier 0 counts as 1", 2, "0", 0.1f, 0, 0},
        {"no number between: tier 1", 2, "", 0.1f, 0, 0},
        {"not a number: tier 1", 2, "七", 0.1f, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core::Player& r = *role;
        // A fresh record per row, or the eight pieces of one row would still be worn in the
        // two-piece rows after it.
        r = core::Player();
        for (int i = 0; i < row.pieces; ++i)
            r.equipmentlist[i] =
                SetPiece("p" + std::to_string(i), std::string("仙") + row.tierText + "阶·甲", i);
        r.suitRate = 5;  // reset by the recomputation; no rule raises it
        // With show false the call matters for its side effect: it recomputes the suit fields of
        // the role and returns an empty text.
        EXPECT_EQ(r.GetSuitValue("", false), "");
        EXPECT_EQ(r.suitAttack, row.attack);
        EXPECT_EQ(r.suitDefence, row.defence);
        EXPECT_EQ(r.healthAdd, row.health);
        EXPECT_EQ(r.suitRate, 0.0f);
    }
}

// A piece of slot kind 8 or more, or without a suit, is no set piece; both still count
// for the rank pattern. Unworn pieces in the slots count for both.
TEST_F(Bonuses, SetCandidatesAndRankPattern) {
    core::Player& r = *role;
    r.equipmentlist[0] = SetPiece("a", "仙2阶·戒指", 0);
    r.equipmentlist[1] = SetPiece("b", "仙2阶·护符", 8);
    r.equipmentlist[2] = SetPiece("c", "仙2阶·宝剑", 2, 0);
    r.equipmentlist[3] = SetPiece("d", "仙2阶·项链", 3);
    r.equipmentlist[3].use = false;
    r.GetSuitValue("", false);
    EXPECT_EQ(r.suitAttack, 0.13f) << "only a and d form the set";

    // Four pieces of rank 2: 0.1 + 0.03 each, all three sums.
    r.attack4 = r.defence4 = r.maxHp4 = 1000;
    // The rank bonus scales the three double totals in place, so they need nonzero values before
    // the call.
    r.CalculateAndUpdateBonus();
    // The bonus is summed in double, narrowed to float and only then raised by 1. A factor
    // computed wholly in double would differ in its last digits and fail the exact comparisons.
    const float bonus = static_cast<float>(0.1 + 0.03) + 1.0f;
    EXPECT_EQ(r.attack4, 1000.0 * bonus);
    EXPECT_EQ(r.defence4, 1000.0 * bonus);
    EXPECT_EQ(r.maxHp4, 1000.0 * bonus);
}

TEST_F(Bonuses, RankPatternSingles) {
    struct Row {
        const char* name;
        const char* pieceName;
        double expected;  // bonus on each of the three
    };
    const Row rows[] = {
        {"rank 5 alone", "仙5阶·戒指", 0.12},
        {"rank 1 alone gives nothing", "仙1阶·戒指", 0},
        {"rank 0 is not counted", "仙0阶·戒指", 0},
        {"no digits between", "仙阶·戒指", 0},
        {"the first pattern wins", "仙子·仙4阶·仙9阶", 0.09},
        {"a number beyond 32 bits is not counted", "仙99999999999阶", 0},
        {"no 仙 at all", "5阶·戒指", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core::Player& r = *role;
        r = core::Player();
        r.equipmentlist[0] = SetPiece("a", row.pieceName, 0, 0);
        // Totals of 1 make each result the factor itself.
        r.attack4 = r.defence4 = r.maxHp4 = 1;
        r.CalculateAndUpdateBonus();
        const double want = static_cast<float>(row.expected) + 1.0f;
        EXPECT_EQ(r.attack4, want);
        EXPECT_EQ(r.defence4, want);
        EXPECT_EQ(r.maxHp4, want);
    }
}

// The count sets a base, 0.3 from eight pieces, 0.2 from six, 0.1 from four, and 0.1 on attack
// alone for two or three; (rank - 1) x 0.03 is then added to all three. The function itself does
// not refuse rank 0, which yields -0.03; that rank is dropped earlier, when the names are read.
TEST_F(Bonuses, SingleRankPropertyBonusTable) {
    struct Row {
        int count, rank;
        double a, d, h;
    };
    const Row rows[] = {
        {9, 1, 0.3, 0.3, 0.3},
        {8, 1, 0.3, 0.3, 0.3},
        {7, 1, 0.2, 0.2, 0.2},
        {6, 1, 0.2, 0.2, 0.2},
        {5, 1, 0.1, 0.1, 0.1},
        {4, 1, 0.1, 0.1, 0.1},
        {3, 1, 0.1, 0, 0},
        {2, 1, 0.1, 0, 0},
        {1, 1, 0, 0, 0},
        {0, 1, 0, 0, 0},
        {1, 3, 0.06, 0.06, 0.06},
        {8, 2, 0.3 + 0.03, 0.3 + 0.03, 0.3 + 0.03},
        {2, 0, 0.1 - 0.03, -0.03, -0.03},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.count << " pieces of rank " << row.rank);
        // Starting at -1 shows that all three outputs are written, even in the rows where the
        // bonus is 0.
        double a = -1, d = -1, h = -1;
        core::BasePlayer::GetSingleRankPropertyBonus(row.count, row.rank, a, d, h);
        EXPECT_DOUBLE_EQ(a, row.a);
        EXPECT_DOUBLE_EQ(d, row.d);
        EXPECT_DOUBLE_EQ(h, row.h);
    }
}

// With show set, nothing changes, whether the piece is in a set or not.
TEST_F(Bonuses, SetTextChangesNothing) {
    core::Player& r = *role;
    r.equipmentlist[0] = SetPiece("a", "仙2阶·戒指", 0);
    r.equipmentlist[1] = SetPiece("b", "仙2阶·护符", 1);
    // A marker value: recomputing with these two tier 2 pieces would replace it with 0.13.
    r.suitAttack = 0.7f;
    EXPECT_EQ(r.GetSuitValue("a", true), "");
    EXPECT_EQ(r.GetSuitValue("zz", true), "");
    EXPECT_EQ(r.suitAttack, 0.7f);
}

// Points are coefficient x score x sky. In the rows, t is the number of whole millions strictly
// below the score, so 3000000 still has t = 2 and 40000000 has t = 39. The coefficient falls more
// slowly as t grows: by 0.0000005 a step up to t = 40, then 0.0000003 to 49, 0.0000002 to 59 and
// 0.0000001 to 98.
TEST_F(Bonuses, AllPointsOfTheVipScore) {
    struct Row {
        double score;
        int64_t sky;
        float coefficient;
    };
    const Row rows[] = {
        {0, 5, 0.00005f},          {2000000, 3, 0.00005f}, {2000001, 3, 0.0000495f},  // t = 2
        {3000000, 1, 0.0000495f},   // exactly 3 million is still t = 2
        {40000000, 1, 0.000031f},   // t = 39
        {40000004, 1, 0.0000305f},  // t = 40 (the next float above 40 million)
        {49000004, 1, 0.0000278f},  // t = 49
        {59500000, 2, 0.0000258f},  // t = 59
        {99000000, 1, 0.0000219f},  // t = 98
        {99000064, 1, 0.0000218f},  // above 99 million
        {3e12, 1, 0.0000218f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "score " << row.score);
        core::Player& r = *role;
        r.vipscore = row.score;
        r.sky = row.sky;
        // The score is narrowed to float before the product, which is why the rows just past a
        // boundary use scores that a float can hold.
        const float s = static_cast<float>(row.score);
        EXPECT_EQ(r.CalALLpoint(), row.coefficient * s * static_cast<float>(row.sky));
    }
    role->sky = 0;
    role->vipscore = 5e7;
    EXPECT_EQ(role->CalALLpoint(), 0.0f);
}

// The tier tables follow the live role's tier, not the record asked.
TEST_F(Bonuses, MembershipTiersOfTheLiveRole) {
    struct Row {
        int tier;
        float att, lingshi, mb;
    };
    const Row rows[] = {
        {0, 0, 0, 7},           {1, 0.02f, 0.1f, 1.2f}, {2, 0.04f, 0.2f, 1.3f},
        {3, 0.06f, 0.3f, 1.5f}, {4, 0.1f, 0.5f, 2.0f},  {5, 0.2f, 1.0f, 3.0f},
        {6, 0, 0, 7},           {-1, 0, 0, 7},
    };
    core::Player other;
    // The record asked has tier 5 itself, so an answer taken from it would show as 0.2, 1.0 and
    // 3.0 in every row.
    other.xo.vip = 5;
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "tier " << row.tier);
        role->xo.vip = row.tier;
        // The multiplier starts at 7, a value no tier gives, so a 7 afterwards means it was left
        // untouched. Tiers outside 1 to 5 leave all three as they were.
        float att = 0, lingshi = 0, mb = 7;
        other.GetVIPATT(att);
        other.GetVIPLingshi(lingshi);
        other.GetVIPMB(mb);
        EXPECT_EQ(att, row.att);
        EXPECT_EQ(lingshi, row.lingshi);
        EXPECT_EQ(mb, row.mb)
            << "the magic-coin multiplier is assigned, the default kept without a tier";
    }
    // No live role: no tier.
    scope.reset();
    float att = 1;
    other.GetVIPATT(att);
    EXPECT_EQ(att, 1.0f);
}

TEST_F(Bonuses, GemTargetsAndTheNinthManual) {
    struct Row {
        const char* name;
        // A pointer to member lets one loop check a different field for each gem name.
        float core::BasePlayer::*target;
    };
    const Row rows[] = {
        {"五级生命宝石", &core::BasePlayer::maxHp2},
        {"五级体力宝石", &core::BasePlayer::healthPoint},
        {"五级身法宝石", &core::BasePlayer::bodyPoint},
        {"五级力量宝石", &core::BasePlayer::strongPoint},
        {"五级耐力宝石", &core::BasePlayer::staminaPoint},
        {"五级攻击宝石", &core::BasePlayer::attack2},
        {"五级防御宝石", &core::BasePlayer::defence2},
        {"五级命中宝石", &core::BasePlayer::hitRate},
        {"五级会心暴击宝石", &core::BasePlayer::crit},
        {"五级闪避宝石", &core::BasePlayer::dodge},
        // Both names: the first in the rule's order decides.
        {"攻击宝石生命宝石", &core::BasePlayer::maxHp2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        core::Player& r = *role;
        r = core::Player();
        core::Item gem;
        gem.nickName = row.name;
        gem.hole1 = 250;
        r.AddGems(gem);
        EXPECT_EQ(r.*row.target, 250.0f);
    }
    // A name with none of the kinds adds nothing.
    core::Player& r = *role;
    r = core::Player();
    core::Item plain;
    plain.nickName = "原石";
    plain.hole1 = 250;
    r.AddGems(plain);
    EXPECT_EQ(r.attack2 + r.maxHp2 + r.strongPoint + r.crit, 0.0f);

    // The ninth manual of the live role raises every gem: 1 % a level below role level
    // 350, from 350 by 0.04 % more for each level above 349.
    core::Item gem;
    gem.nickName = "五级攻击宝石";
    gem.hole1 = 1000;
    // At role level 349 the 50 manual levels give 50 x 0.01 + 1 = 1.5, so the gem adds 1500. At
    // 400 each level is worth 51 x 0.0004 + 0.01 = 0.0304, so the factor is 2.52 and the gem adds
    // 2520.
    r.heart9.use = true;
    r.heart9.currentLevel = 50;
    r.level = 349;
    r.AddGems(gem);
    EXPECT_EQ(r.attack2, (50 * 0.01f + 1) * 1000);
    // AddGems adds to the field, so the first result must be cleared before the second call.
    r.attack2 = 0;
    r.level = 400;
    r.AddGems(gem);
    EXPECT_EQ(r.attack2, (50 * ((400 - 349.0f) * 0.0004f + 0.01f) + 1) * 1000);
}

// Only qualities 17 to 20 give points, five times more at each step, and they go to strength,
// health and stamina but not to body. The gem's name holds none of the kinds, so nothing else is
// added.
TEST_F(Bonuses, GemQualitiesAddPoints) {
    struct Row {
        float quality;
        float points;
    };
    const Row rows[] = {{16, 0}, {17, 1e15f}, {18, 5e15f}, {19, 2.5e16f}, {20, 1.25e17f}, {21, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "quality " << row.quality);
        core::Player& r = *role;
        r = core::Player();
        core::Item gem;
        gem.nickName = "神级宝石";
        gem.quality = row.quality;
        r.AddGems(gem);
        EXPECT_EQ(r.strongPoint, row.points);
        EXPECT_EQ(r.healthPoint, row.points);
        EXPECT_EQ(r.staminaPoint, row.points);
        EXPECT_EQ(r.bodyPoint, 0.0f);
    }
}

TEST_F(Bonuses, CombatPowerSumsInDouble) {
    core::Player& r = *role;
    r.maxHp4 = 1e6;
    r.healthPoint = 10;
    r.bodyPoint = 20;
    r.strongPoint = 30;
    r.staminaPoint = 40;
    r.attack4 = 5000;
    r.defence4 = 3000;
    r.hitRate = 100;
    r.crit = 3;
    r.dodge = 50;
    r.GetCE();
    // The weights of the three double totals are doubles and the rest are floats. The types and
    // order of the terms must stay as they are for the exact match; the sum is about 52599.59.
    const double want = 1e6 * 0.05 + 10 * 2.22f + 20 * 5.0f + 30 * 2.22f + 40 * 2.22f +
                        5000 * 0.27 + 3000 * 0.27 + 100 * 0.25f + 3 * 33.33f + 50 * 0.74f;
    EXPECT_EQ(r.ce2, want);
    EXPECT_EQ(r.ce, static_cast<float>(want));
    // 1e40 x 0.05 is 5e38, more than a float can hold, so ce stops at 1e38 while the double ce2
    // keeps the full sum.
    r.maxHp4 = 1e40;
    r.GetCE();
    EXPECT_EQ(r.ce, 1e38f);
    EXPECT_GT(r.ce2, 4e38);
}

TEST_F(Bonuses, HoleListIsTheSavedListsThemselves) {
    core::Player& r = *role;
    ASSERT_NE(r.holelist(0), nullptr);
    EXPECT_EQ(r.holelist(0), &r.E1hole);
    EXPECT_EQ(r.holelist(11), &r.E12hole);
    EXPECT_EQ(r.holelist(12), nullptr);
    EXPECT_EQ(r.holelist(-1), nullptr);
    // A copy of the role has its own holes.
    core::Player copy = r;
    // The list must be looked up in the object asked; a pointer carried over by the copy would
    // still lead to the original's holes.
    EXPECT_EQ(copy.holelist(3), &copy.E4hole);
    // One slot starts with a single item and the others as they were, to show that MakeFourHoles
    // brings all twelve lists to four entries, the added ones with an empty id.
    r.E2hole = {core::Item()};
    r.MakeFourHoles();
    for (int s = 0; s < 12; ++s) EXPECT_EQ(r.holelist(s)->size(), 4u) << "slot " << s;
    EXPECT_FALSE((*r.holelist(1))[0].use);
    EXPECT_TRUE((*r.holelist(1))[3].id.empty());
}

}  // namespace
}  // namespace progressiontest
