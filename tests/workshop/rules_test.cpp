// The workshop's numbers: breakthrough levels, god-gear tiers, suit costs in their float
// and double mix, the exchange shops' prices and batches, cloth, appearance and treasure.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "items/workshop_rules.hpp"

namespace {

using namespace items;

// Count 0 shows at 59 but not at 58 or 60, and count 2 at 119 but not at 118 or 120, so the level
// has to match exactly. Count 7 shows at two levels, 255 and 299. Count 17 shows at neither 749
// nor 699, although 699 works for count 16.
TEST(Breakthrough, ShowsOnlyAtTheLevelOfItsCount) {
    struct Row {
        int32_t rb, level;
        bool shown;
        int32_t rbAfter;
    };
    const Row rows[] = {
        {0, 59, true, 0},   {0, 58, false, 0},   {0, 60, false, 0},    {2, 119, true, 2},
        {2, 118, false, 2}, {2, 120, false, 2},  {7, 255, true, 7},    {7, 299, true, 8},
        {8, 299, true, 8},  {16, 699, true, 16}, {17, 749, false, 17}, {17, 699, false, 17},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "rb " << r.rb << " level " << r.level);
        // BreakthroughShown can change the count it is given, so each row passes a copy and
        // rbAfter checks what is left in it.
        int32_t rb = r.rb;
        EXPECT_EQ(BreakthroughShown(rb, r.level), r.shown);
        EXPECT_EQ(rb, r.rbAfter) << "only count 7 at level 299 moves on to 8";
    }
}

// Builds the 13 slots with the god pieces first, the ordinary ones behind them and the rest
// unworn. Both counts together must not exceed 13, because the slots are indexed unchecked. An
// ordinary piece has level 105 like a tier-1 god piece, so only its name sets it apart.
std::vector<core::Equipment> Worn(const std::vector<float>& godLevels, int ordinary = 0) {
    std::vector<core::Equipment> worn(13);
    std::size_t k = 0;
    for (float level : godLevels) {
        worn[k].nickName = "天罡の戒" + std::to_string(k);
        worn[k].level = level;
        worn[k].use = true;
        ++k;
    }
    for (int i = 0; i < ordinary; ++i, ++k) {
        worn[k].nickName = "铁剑";
        worn[k].level = 105;
        worn[k].use = true;
    }
    return worn;
}

TEST(GodGear, TheNextTierNeedsAWholeSetAtTheTierLevel) {
    struct Row {
        const char* what;
        std::vector<core::Equipment> worn;
        int32_t tier;
    };
    std::vector<float> set105(8, 105), set155(8, 155), set205(8, 205), set255(8, 255);
    std::vector<float> mixed = set105;
    // With seven pieces at 105 and one at 155, judging by the highest level would give tier 3
    // instead of the expected 2.
    mixed[3] = 155;
    const Row rows[] = {
        {"nothing worn", Worn({}), 1},
        {"eight tier-1 pieces", Worn(set105), 2},
        {"eight tier-2 pieces", Worn(set155), 3},
        {"eight tier-3 pieces", Worn(set205), 4},
        {"eight tier-4 pieces start again", Worn(set255), 1},
        {"one of them higher: the lowest decides", Worn(mixed), 2},
        {"seven god pieces and an ordinary one", Worn(std::vector<float>(7, 105), 1), 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const GodTier& t = GodTierFor(r.worn);
        EXPECT_EQ(t.tier, r.tier);
    }
    // The worn list is a temporary that is gone after this statement, so the returned reference
    // must not point into it.
    const GodTier& two = GodTierFor(Worn(set105));
    EXPECT_EQ(two.generationLevel, 330);
    EXPECT_EQ(two.pieceLevel, 155);
    // The tier's k multiplies the base price of 100 and 20 per piece; tier 2 has k = 2, which
    // gives 200 and 40.
    EXPECT_EQ(100 * two.k, 200) << "玄星石";
    EXPECT_EQ(20 * two.k, 40) << "极冰石胆";
}

// In each row the second step's jin is the base plus tan: 80 + 18 = 98 at level 100. Taking a suit
// apart returns less than it cost. One step gives back 72 of 80, and three steps give back 216 of
// 80 + 98 + 121 = 299.
TEST(Suits, CostsAndReturnsAreBitExact) {
    // Level 100 is the worked example players quote; 200 and 400 catch a change of the
    // float/double mix.
    struct Row {
        int32_t level;
        int64_t base, tan;
        SuitCost t1, t2, t3, back1, back3;
    };
    const Row rows[] = {
        {100, 80, 18, {80, 0, 0}, {98, 18, 0}, {121, 22, 3}, {72, 0, 0}, {216, 32, 2}},
        {250, 255, 58, {255, 0, 0}, {313, 58, 0}, {385, 71, 3}, {229, 0, 0}, {688, 104, 2}},
        {101, 81, 18, {81, 0, 0}, {99, 18, 0}, {122, 22, 3}, {72, 0, 0}, {218, 32, 2}},
        // At 200 and 400 the single-precision factor falls just short: 196 and 429, where
        // double precision throughout would give 197 and 430.
        {200, 196, 45, {196, 0, 0}, {241, 45, 0}, {296, 55, 3}, {176, 0, 0}, {529, 81, 2}},
        {400, 429, 98, {429, 0, 0}, {527, 98, 0}, {649, 120, 3}, {386, 0, 0}, {1158, 176, 2}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        EXPECT_EQ(SuitBase(r.level), r.base);
        EXPECT_EQ(SuitTan(r.level), r.tan);
        auto same = [](const SuitCost& a, const SuitCost& b) {
            EXPECT_EQ(a.jin, b.jin);
            EXPECT_EQ(a.tan, b.tan);
            EXPECT_EQ(a.mo, b.mo);
        };
        // SuitStep takes the number of steps already made, starting at 0, while SuitReturn takes
        // the number being undone, so step 0 pairs with a return of 1.
        same(SuitStep(r.level, 0), r.t1);
        same(SuitStep(r.level, 1), r.t2);
        same(SuitStep(r.level, 2), r.t3);
        same(SuitReturn(r.level, 1), r.back1);
        same(SuitReturn(r.level, 3), r.back3);
    }
}

TEST(Shops, PricesFollowTheBreakthroughsAndTheBatch) {
    // The magic stone prices here fit unit x batch x (1 + breakthroughs / 4), with the fraction
    // cut off. Four breakthroughs double the price: 6 x 10 x 2 = 120. The book price has no such
    // factor.
    EXPECT_EQ(MagicStonePrice(4, 10, 6), 120) << "ten 重铸石 after four breakthroughs";
    EXPECT_EQ(MagicStonePrice(4, 10, 1500), 30000) << "ten speed scrolls";
    EXPECT_EQ(MagicStonePrice(0, 1, 5), 5);
    EXPECT_EQ(MagicStonePrice(3, 1, 25), 43) << "1.75 x 25, whole part";
    EXPECT_EQ(SuperBookPrice(10, 150), 1500);
    // A price above the 32-bit range is computed whole, so the purchase can refuse it.
    EXPECT_EQ(SuperBookPrice(10000000, 1000), 10000000000LL);
    // This check and the last one bracket the limit: 1,600,000,000 is still allowed and
    // 10,000,000,000 is not.
    EXPECT_GT(SuperBookPrice(10000000, 1000), kPriceLimit);
    EXPECT_EQ(MagicStonePrice(16, 10000000, 1500), 75000000000LL);
    EXPECT_EQ(SuperBookPrice(1000000, 1600), 1600000000LL);
    EXPECT_LE(SuperBookPrice(1000000, 1600), kPriceLimit);
}

TEST(Shops, BatchesGrowAboveLevel350) {
    struct Row {
        int64_t shift;
        float level;
        int64_t batch;
    };
    // At level 400 the batches 10, 100 and 1000 grow by 10,000 times, while 1 and 10000 stay as
    // they are. Level 350 itself still uses the plain batch.
    const Row rows[] = {{1, 400, 1},           {10, 400, 100000},   {100, 400, 1000000},
                        {1000, 400, 10000000}, {10000, 400, 10000}, {10, 350, 10},
                        {100, 350, 100},       {1000, 200, 1000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.shift << " at " << r.level);
        EXPECT_EQ(ShopBatch(r.shift, r.level), r.batch);
    }
}

TEST(Cloth, ExchangeTakesWholeStonesWorth) {
    // Two stones take 756 of the 1000 cloth, 378 each. The other 244 are too few for a third stone
    // and are not taken.
    const ClothExchange x = ClothFor(1, 1000);
    EXPECT_EQ(x.offered, 1000);
    EXPECT_EQ(x.stones, 2);
    EXPECT_EQ(x.cloth, 756);
    EXPECT_EQ(ClothFor(5, 100).stones, 3);
    // The offered amount is capped before it can leave the 32-bit range; 3e9 would not fit there.
    EXPECT_EQ(ClothFor(2, 3e9f).offered, 2100000000) << "at most 2,100,000,000 are offered";
    // Level 0 has a rate of zero and level 6 yields no stones, so a level outside the cloths gives
    // an empty exchange instead of a failure.
    EXPECT_EQ(ClothRate(0), 0);
    EXPECT_EQ(ClothFor(6, 1000).stones, 0);
}

TEST(Appearance, LevelUpCosts) {
    struct Row {
        int32_t level;
        bool cardB;
        int64_t cost, levels;
    };
    // The cost falls from 123 at level 100 to 100 at level 101, so the boundary needs a row on
    // both sides. Levels are the cost divided by 10 in whole numbers: 15 buys 1 and 123 buys 12.
    const Row rows[] = {{10, false, 15, 1},    {50, false, 38, 3},    {99, false, 120, 12},
                        {100, false, 123, 12}, {101, false, 100, 10}, {150, true, 1000000, 100000}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        EXPECT_EQ(AppearanceCost(r.level, r.cardB), r.cost);
        EXPECT_EQ(AppearanceCost(r.level, r.cardB) / 10, r.levels);
    }
}

TEST(Treasure, AroundLevel260) {
    // At 260 or below one step costs the base need, whatever the stacks hold.
    EXPECT_EQ(TreasureNeed(8, 0, 100, 90), 90);
    // The need can exceed what is held: with a stack of 5 the third case still answers 10, so a
    // caller has to compare the two before taking pearls.
    EXPECT_EQ(TreasureNeed(9, 0, 100, 100), 100);
    EXPECT_EQ(TreasureNeed(0, 0, 260, 5), 10);
    EXPECT_EQ(TreasureNeed(3, 12, 260, 5000), 900);
    // Above 260 the need scales with the smallest stack and buys need / 900 steps.
    EXPECT_EQ(TreasureNeed(0, 20, 300, 2000), 1800);
    // With 2000 pearls at plus 20 the need is 1800, which is two steps of 900 and leaves 200.
    EXPECT_EQ(TreasureSteps(1800), 2);
    EXPECT_FALSE(TreasureNeed(0, 20, 300, 999).has_value()) << "fewer than 1000 pearls";
    // Pearls that would buy no step are never asked for.
    EXPECT_FALSE(TreasureNeed(0, 0, 300, 1000).has_value());
    // At plus 0 and level 261, 81000 pearls are the first amount whose need reaches 900, the price
    // of one step. One pearl fewer gives no value.
    EXPECT_FALSE(TreasureNeed(0, 0, 261, 80999).has_value());
    EXPECT_EQ(TreasureNeed(0, 0, 261, 81000), 900);
}

}  // namespace
