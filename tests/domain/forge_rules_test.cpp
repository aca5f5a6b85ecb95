// The outer forge's rules: the synthesis table and its button gates, the gem points of the
// level-16 synthesis, the strength-gem exchange and the sand; the god-equipment tiers at
// their boundaries; the conversions, the rebalancing and the cornucopia at its cost.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "core/records/player.hpp"
#include "domain/conversion_rules.hpp"
#include "domain/forge_rules.hpp"
#include "domain/tier_rules.hpp"

namespace {

core::Item Stack(std::string name, float count, float quality = 1, float yBprice = 0,
                 std::string introduce = "", float bigtype = 2) {
    core::Item s;
    s.nickName = std::move(name);
    s.count = count;
    s.quality = quality;
    s.yBprice = yBprice;
    s.introduce = std::move(introduce);
    s.bigtype = bigtype;
    return s;
}

// --- Synthesis ------------------------------------------------------------------------

TEST(ForgeSynthesis, TableByLevel) {
    EXPECT_EQ(domain::GemId(4, 13), "9004013");
    EXPECT_EQ(domain::GemId(25, 20), "9025020");
    const struct {
        int32_t level;
        std::string first;
        bool firstById;
        int32_t firstCount;
        std::string second;  // "" when none
        int32_t secondCount;
        double points;
    } kRows[] = {
        {13, "6001692", true, 5, "", 0, 0},
        {14, "6001693", true, 5, "", 0, 0},
        {15, "6001694", true, 5, "", 0, 0},
        {16, "真级宝石精华", false, 1, "", 0, 2e10},
        // The level-17 gem takes two of the same kind's level-16 gem.
        {17, "蛮级宝石精华", false, 1, "9004016", 2, 0},
        {18, "霸级宝石精华", false, 5, "6001695", 5, 0},
        {19, "虚级宝石精华", false, 5, "6001695", 5, 0},
        {20, "超脱级宝石精华", false, 5, "6001695", 5, 0},
    };
    for (const auto& row : kRows) {
        SCOPED_TRACE("level " + std::to_string(row.level));
        const std::optional<domain::Synthesis> s = domain::SynthesisOf(4, row.level);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->first.key, row.first);
        EXPECT_EQ(s->first.byId, row.firstById);
        EXPECT_EQ(s->first.count, row.firstCount);
        EXPECT_EQ(s->points, row.points);
        if (row.second.empty()) {
            EXPECT_FALSE(s->second);
        } else {
            ASSERT_TRUE(s->second);
            EXPECT_EQ(s->second->key, row.second);
            EXPECT_TRUE(s->second->byId);
            EXPECT_EQ(s->second->count, row.secondCount);
        }
    }
    // Outside the forge's levels there is nothing to make.
    EXPECT_FALSE(domain::SynthesisOf(4, 12));
    EXPECT_FALSE(domain::SynthesisOf(4, 21));
    // Every button of the gem page stands for one of the twenty-five kinds, each once.
    std::vector<bool> seen(26, false);
    for (int32_t kind : domain::kGemKinds) {
        ASSERT_GE(kind, 1);
        ASSERT_LE(kind, 25);
        EXPECT_FALSE(seen[kind]) << "kind " << kind << " twice";
        seen[kind] = true;
    }
}

TEST(ForgeSynthesis, ButtonGates) {
    const std::string power = "战力9999垓以上无法合成低级宝石";
    const struct {
        const char* why;
        int32_t gem;
        double ce2;
        float level;
        std::string refusal;  // "" when the page opens
    } kRows[] = {
        {"the power cap is strictly above 1e24", 13, 1e24, 1, ""},
        {"above the cap the low gems close", 13, 2e24, 700, power},
        {"power is tested before level", 14, 2e24, 299, power},
        {"level 299 is below the 300 gate", 14, 0, 299, "需要300级才可兑换"},
        {"level 300 opens level 15", 15, 0, 300, ""},
        {"level 16 has the power cap too", 16, 2e24, 400, power},
        {"level 359.5 is below the 360 gate", 16, 0, 359.5f, "需要360级才可兑换"},
        {"the high gems have no power cap", 17, 2e24, 360, ""},
        {"level 20 needs 360", 20, 0, 359, "需要360级才可兑换"},
    };
    for (const auto& row : kRows) {
        const std::optional<std::string> r = domain::GemButtonRefusal(row.gem, row.ce2, row.level);
        EXPECT_EQ(r.value_or(""), row.refusal) << row.why;
    }
}

TEST(ForgeSynthesis, Level16PointsFromStoreAndBag) {
    const core::Item emperor = Stack("力量宝石[帝]", 3, 15);
    const core::Item low = Stack("命中宝石[混沌]", 10, 11);
    const core::Item god = Stack("攻击宝石[神]", 100, 13);
    // Enough stored points: no bag gem is taken and 5e9 remain.
    domain::GemGather g = domain::NewMethod1(2.5e10f, 2e10, {&emperor});
    EXPECT_TRUE(g.taken.empty());
    EXPECT_FLOAT_EQ(domain::PointsAfterLevel16(2.5e10f), 5e9f);
    // 1.9e10 stored: one emperor gem closes the gap; its surplus is not returned.
    g = domain::NewMethod1(1.9e10f, 2e10, {&emperor});
    ASSERT_EQ(g.taken.size(), 1u);
    EXPECT_EQ(g.taken[0].stack, 0u);
    EXPECT_EQ(g.taken[0].count, 1);
    EXPECT_NEAR(g.reached, 2.697e10, 1e4);
    EXPECT_EQ(domain::PointsAfterLevel16(1.9e10f), 0.0f);
    // Gems of unmarked grades are passed over: 65 god gems (64 reach only 1.984e10).
    g = domain::NewMethod1(0, 2e10, {&low, &god});
    ASSERT_EQ(g.taken.size(), 1u);
    EXPECT_EQ(g.taken[0].stack, 1u);
    EXPECT_EQ(g.taken[0].count, 65);
    // A bag too poor takes every marked gem and still falls short.
    const core::Item twoEmperors = Stack("力量宝石[帝]", 2, 15);
    g = domain::NewMethod1(0, 2e10, {&twoEmperors});
    ASSERT_EQ(g.taken.size(), 1u);
    EXPECT_EQ(g.taken[0].count, 2);
    EXPECT_LT(g.reached, 2e10);
    EXPECT_EQ(domain::GemPoints("护心生命宝石[鸿蒙]"), 1.3e8);
    EXPECT_EQ(domain::GemPoints("护心生命宝石[真]"), 0);
}

TEST(ForgeSynthesis, StrengthExchangeSandAndTint) {
    EXPECT_EQ(domain::NewMethod(13).gem, "力量宝石[神]");
    EXPECT_EQ(domain::NewMethod(13).count, 5);
    EXPECT_EQ(domain::NewMethod(14).count, 25);
    EXPECT_EQ(domain::NewMethod(15).gem, "力量宝石[帝]");
    EXPECT_EQ(domain::NewMethod(15).count, 125);
    EXPECT_EQ(domain::NewMethod(15).material, "神级宝石精华");
    // Another state names no gem, and asks for 100.
    EXPECT_EQ(domain::NewMethod(16).gem, "");
    EXPECT_EQ(domain::NewMethod(16).count, 100);
    // Exactly 1e8 points buy nothing; the purchase needs more.
    EXPECT_FALSE(domain::CanBuySand(1e8f));
    EXPECT_TRUE(domain::CanBuySand(std::nextafter(1e8f, 2e8f)));
    EXPECT_EQ(domain::GemTint(17).g, 0.0f);
    EXPECT_EQ(domain::GemTint(14).r, 0.4f);
}

// --- Tiers ----------------------------------------------------------------------------

std::vector<core::Equipment> Worn(const std::string& word, int32_t organ, float level) {
    std::vector<core::Equipment> worn(13);
    for (int i = 0; i < 8; ++i) {
        worn[i].nickName = word + "の戒指";
        worn[i].organ = organ;
        worn[i].level = level;
    }
    return worn;
}

TEST(ForgeTiers, CostsFollowTheExponent) {
    const struct {
        int32_t step, stars, ice, gold;
    } kRows[] = {{1, 2038, 407, 5}, {4, 8505, 1701, 5}, {5, 13693, 2738, 60}, {6, 22046, 4409, 63}};
    for (const auto& row : kRows) {
        const domain::TierCost c = domain::CostOf(domain::kTierSteps[row.step - 1]);
        EXPECT_EQ(c.starStones, row.stars) << "step " << row.step;
        EXPECT_EQ(c.iceGallstones, row.ice) << "step " << row.step;
        EXPECT_EQ(c.blackGold, row.gold) << "step " << row.step;
    }
}

TEST(ForgeTiers, StepsByNameAndTheirGates) {
    const domain::TierStep* first = domain::FindTierStep("<color=#ee0099>霸王の戒指</color>");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->step, 1);
    EXPECT_EQ(domain::UpgradedName("霸王の戒指", *first), "咸鱼の戒指");
    // The last tier and a piece of no tier have no step.
    EXPECT_FALSE(domain::FindTierStep("浮舟の戒指"));
    EXPECT_FALSE(domain::FindTierStep("青龙戒指"));
    const domain::TierStep* fifteen = domain::FindTierStep("主宰の头盔");
    ASSERT_TRUE(fifteen);
    EXPECT_EQ(fifteen->newLevel, 999);
    EXPECT_EQ(fifteen->statsLevel, 500);

    const struct {
        const char* why;
        int32_t step;
        int32_t blessing;
        int32_t level;
        std::string refusal;
    } kRows[] = {
        {"blessing exactly 20 allows step 1", 1, 20, 300, ""},
        {"blessing 19 is one short of step 1", 1, 19, 300, "所有装备的神佑等级都大于等于20"},
        {"step 6 needs 90, not 70", 6, 89, 600, "所有装备的神佑等级都大于等于90"},
        {"step 15 needs 200, not 190", 15, 190, 999, "所有装备的神佑等级都大于等于200"},
        {"305 - 254 = 51 is too far ahead", 1, 400, 254,
         "必须穿戴一套低等级的神装才能进阶更高等级的神装"},
        {"305 - 255 = 50 keeps up", 1, 400, 255, ""},
    };
    for (const auto& row : kRows) {
        const std::optional<std::string> r =
            domain::TierRefusal(domain::kTierSteps[row.step - 1], {row.blessing, row.level});
        EXPECT_EQ(r.value_or(""), row.refusal) << row.why;
    }
}

TEST(ForgeTiers, WornLowsAndTheLastTier) {
    std::vector<core::Equipment> worn = Worn("霸王", 40, 300.7f);
    worn[3].organ = 21;
    worn[5].level = 280.9f;
    // Slots past the eighth are not god gear and count for nothing.
    worn[9].organ = 0;
    worn[9].level = 1;
    const domain::WornLows lows = domain::LowsOf(worn);
    EXPECT_EQ(lows.blessing, 21);
    EXPECT_EQ(lows.level, 280);
    EXPECT_FALSE(domain::MaxOrgan360(worn));
    worn = Worn("浮舟", 400, 1549);
    EXPECT_TRUE(domain::MaxOrgan360(worn));
    worn[7].nickName = "砚川の鞋子";
    EXPECT_FALSE(domain::MaxOrgan360(worn));
}

// --- Conversions ------------------------------------------------------------------------

TEST(ForgeConversions, RecyclingAndVouchers) {
    core::Player role;
    role.level = 300;
    EXPECT_FALSE(domain::RecyclingOpen(role)) << "the gate is strictly above 300";
    role.level = 301;
    EXPECT_TRUE(domain::RecyclingOpen(role));
    role.log.clearBag = false;
    EXPECT_FALSE(domain::RecyclingOpen(role)) << "once a week";
    // 2e9 materials pay 1e9 ingots.
    EXPECT_EQ(domain::RecyclingYield({1e9f, 5e8f, 5e8f, 0, 0, 0, 0, 0, 0}), 1e9);
    EXPECT_EQ(domain::RecyclingYield({1, 2, 3, 4, 5, 6, 7, 8, 9}), 45);

    const std::vector<core::Item> bag = {Stack("元宝票", 99999, 6, 10000),
                                         Stack("10000元宝", 0.0999f, 1, 10000),
                                         Stack("玄星石", 1000, 6, 2000)};
    // 999,990,000 + 999: still short of 1e9.
    EXPECT_LT(domain::VoucherValue(bag), domain::kVoucherMinimum);
    EXPECT_EQ(domain::VoucherGallstones(1e9), 13698);
    EXPECT_EQ(domain::VoucherGallstones(72999), 0);
}

TEST(ForgeConversions, BagRoomByForm) {
    core::Player role;
    role.level = 450;
    role.rb = core::Rebirth::One;
    const std::vector<core::Item> bag = {Stack("玄星石", 10, 6, 2000),
                                         Stack("攻击宝石[神]", 100, 13, 1000, "", 3)};
    // Voucher form: 830300480 x 4 (rebirth) x 10 (above 400) less the load, whose gems
    // weigh 15 % above level 230.
    const float voucherBase = 830300480.0f * 4.0f * 10.0f;
    EXPECT_FLOAT_EQ(domain::BagRoom(role, bag, domain::RoomForm::Voucher),
                    voucherBase - (20000.0f + 100000.0f - 0.85f * 100000.0f));
    // Food form: x4 above 300 and x2 above 448.
    EXPECT_FLOAT_EQ(domain::BagRoom(role, bag, domain::RoomForm::Food),
                    830300480.0f * 4.0f * 8.0f - (20000.0f + 100000.0f - 0.85f * 100000.0f));
    role.vip = 5;
    role.vipscore = 1008040;  // twice the threshold
    EXPECT_FLOAT_EQ(domain::BagRoom(role, {}, domain::RoomForm::Voucher),
                    4570204160.0f * 2.0f * 4.0f * 10.0f);
}

TEST(ForgeConversions, RebalancingAndStarExchange) {
    // 3 ice gallstones are worth 218664: one pair; the rest is lost.
    EXPECT_EQ(domain::RebalancePairs(3, 0), 1);
    EXPECT_EQ(domain::RebalancePairs(1, 5), 1);
    EXPECT_EQ(domain::RebalancePairs(0, 7), 0);
    EXPECT_EQ(domain::RebalancePairs(0, 0), 0);
    EXPECT_EQ(domain::RebalancePairs(1000, 5000), 1000);
    // Exactly 27333 star stones refuse both exchanges.
    EXPECT_FALSE(domain::StarExchangeOpen(27333));
    EXPECT_TRUE(domain::StarExchangeOpen(27334));
    EXPECT_EQ(domain::AllStarsGallstones(60000), 21666);
    EXPECT_EQ(domain::AllStarsGallstones(27333), 10833);
}

TEST(ForgeConversions, FoodWalkMeritAndStones) {
    core::Player role;
    role.Maxenergy(86400);
    role.Excessenergy(2);
    EXPECT_EQ(domain::FoodEnergy("鱼香肉丝", role), 43200);
    EXPECT_EQ(domain::FoodEnergy("青椒肉丝", role), 86402);
    EXPECT_EQ(domain::FoodEnergy("面包", role), 1800);
    EXPECT_FALSE(domain::FoodEnergy("饺子", role));

    std::vector<core::Item> bag = {
        Stack("牛排", 10, 3, 0, "食用后恢复精力57600点"),
        Stack("面包", 4, 1, 0, "食用后恢复精力1800点"),
        Stack("烧鸡", 100, 3, 0, "食用后恢复精力28800点"),
        Stack("饺子", 5, 8, 0, "节日美食，食用后恢复精力"),  // no food of the table
        Stack("玄星石", 5, 6, 0, "打造神装的材料"),
    };
    bag[2].lockItem = true;  // a locked stack is kept
    domain::FoodWalk walk = domain::WalkFood(bag, role);
    // Ascending quality: the bread first.
    ASSERT_EQ(walk.stacks, (std::vector<std::size_t>{1, 0}));
    EXPECT_EQ(walk.energy, 4 * 1800 + 10 * 57600);

    // One walk takes at most 9e12 of energy below a VIP score of 5e6.
    bag = {Stack("牛排", 1e8f, 3, 0, "恢复精力"), Stack("牛排2", 1, 3, 0, "恢复精力"),
           Stack("烧鸡", 2e8f, 3, 0, "恢复精力")};
    walk = domain::WalkFood(bag, role);
    EXPECT_EQ(walk.stacks, (std::vector<std::size_t>{0}));
    role.vipscore = 5e6;
    EXPECT_EQ(domain::WalkFood(bag, role).stacks, (std::vector<std::size_t>{0, 2}));

    // A battle cry of 40 divides by 25, not 20.
    EXPECT_EQ(domain::FoodMerit(2500, 40), 7000);
    EXPECT_EQ(domain::FoodMerit(6000, 0), 7000);
    EXPECT_EQ(domain::FoodShards(2999999999), 2);

    // Golden values of the single-precision stone formulas.
    const struct {
        int64_t merit, ice;
        float need;
        int64_t stars;
    } kRows[] = {{39500000000, 1704, 697359680.0f, 15809},
                 {4000000000000, 172575, 70620012544.0f, 1600923},
                 {10000000000000, 431438, 176550051840.0f, 4002308}};
    for (const auto& row : kRows) {
        const domain::FoodStones s = domain::FoodConversion(row.merit);
        EXPECT_EQ(s.iceGallstones, row.ice) << row.merit;
        EXPECT_EQ(s.need, row.need) << row.merit;
        EXPECT_EQ(s.starStones, row.stars) << row.merit;
    }
    // The smallest of them is below the least the conversion takes.
    EXPECT_LT(domain::FoodConversion(39500000000).need, domain::kFoodMinimumNeed);
}

TEST(ForgeConversions, FullHearts) {
    core::Player role;
    for (core::Heart* h : {&role.heart1, &role.heart2, &role.heart3, &role.heart4, &role.heart5,
                           &role.heart6, &role.heart7, &role.heart8, &role.heart9})
        h->CurrentLevel(8192);
    role.level = 399;
    EXPECT_TRUE(domain::FullHearts(role));
    EXPECT_TRUE(domain::CornucopiaOpen(role));
    role.level = 398.5f;
    EXPECT_FALSE(domain::CornucopiaOpen(role));
    role.level = 399;
    role.heart9.CurrentLevel(8191);
    EXPECT_FALSE(domain::FullHearts(role));
    EXPECT_FALSE(domain::CornucopiaOpen(role));
}

// --- Cornucopia -------------------------------------------------------------------------

TEST(Cornucopia, ShardsAtTheCostAndOneShort) {
    // Gold 2.5e13 and experience 1e14: gold limits the offer to 2.
    EXPECT_EQ(domain::CornucopiaShards(2.5e13f, 1e14f), 2);
    // The stored values are single precision; the smallest float not below the cost
    // is the cost, the float just under it is one short.
    auto atLeast = [](double cost) {
        float f = static_cast<float>(cost);
        return static_cast<double>(f) < cost ? std::nextafter(f, 2 * f) : f;
    };
    const float gold = atLeast(1e13);
    const float exp = atLeast(3e13);
    ASSERT_GE(static_cast<double>(gold), 1e13);
    ASSERT_GE(static_cast<double>(exp), 3e13);
    const float goldShort = std::nextafter(gold, 0.0f);
    const float expShort = std::nextafter(exp, 0.0f);
    EXPECT_EQ(domain::CornucopiaShards(gold, exp), 1);
    EXPECT_TRUE(domain::CornucopiaAffordable(gold, exp, 1));
    EXPECT_EQ(domain::CornucopiaShards(goldShort, exp), 0);
    EXPECT_EQ(domain::CornucopiaShards(gold, expShort), 0);
    // An offer made before the experience or gold was spent is not carried out short:
    // the exchange takes the whole cost or nothing (0.95 of it is not enough).
    EXPECT_FALSE(domain::CornucopiaAffordable(goldShort, exp, 1));
    EXPECT_FALSE(domain::CornucopiaAffordable(gold, expShort, 1));
    EXPECT_FALSE(domain::CornucopiaAffordable(gold, 0.96f * exp, 1));
    EXPECT_FALSE(domain::CornucopiaAffordable(gold, exp, 0));
    // After the exchange nothing is negative.
    EXPECT_GE(gold - static_cast<float>(domain::kCornucopiaGold), 0.0f);
    EXPECT_GE(exp - static_cast<float>(domain::kCornucopiaExp), 0.0f);
}

}  // namespace
