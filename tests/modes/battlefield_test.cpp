// The battlefield's sweep and shop rules: the food values, the typed budget, the battle
// cry's divisor, the run over the selected foods and the shop's offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/records/player.hpp"
#include "modes/battlefield.hpp"

namespace {

namespace bf = modes::battlefield;

TEST(Battlefield, TheTypedBudgetIsReadAndHeldToItsBounds) {
    const struct {
        const char* typed;
        float budget;
    } cases[] = {{"", 1e9f},    {"abc", 1e9f},          {"12abc", 1e9f},
                 {"5e8", 1e9f}, {"8.5e10", 8e10f},      {"2e10", 2e10f},
                 {"-3", 1e9f},  {"80000000000", 8e10f}, {"1500000000", 1.5e9f}};
    for (const auto& c : cases) EXPECT_EQ(bf::ReadBudget(c.typed), c.budget) << c.typed;
}

TEST(Battlefield, TheBattleCryGivesTheDivisor) {
    const struct {
        int32_t cry, divisor;
    } cases[] = {{0, 60}, {20, 40}, {35, 25}, {36, 25}, {52, 25}, {53, 50}, {99, 50}};
    for (const auto& c : cases) EXPECT_EQ(bf::BattleCryDivisor(c.cry), c.divisor) << c.cry;
}

TEST(Battlefield, FoodsGiveTheirEnergy) {
    const float excess = 2.f, maxEnergy = 1001.f;
    const struct {
        const char* name;
        float energy;
    } cases[] = {{"面包", 1800},      {"牛排", 57600},   {"蛋炒饭", 28802}, {"咖喱饭", 57602},
                 {"青椒肉丝", 86402}, {"鱼香肉丝", 500}, {"粽子", 0},       {"石头", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(bf::FoodEnergy(c.name, excess, maxEnergy), c.energy) << c.name;
}

TEST(Battlefield, AHundredBreadsMakeThreeThousandKills) {
    const bf::Sweep run = bf::Run(1e9f, {{"面包", 1800, 100}}, 0);
    ASSERT_EQ(run.eaten.size(), 1u);
    EXPECT_EQ(run.eaten[0].units, 100);
    EXPECT_EQ(run.energy, 180000.f);
    EXPECT_EQ(run.kills, 3000);
    const bf::Rates r = bf::RatesOf("5070230");
    EXPECT_EQ(r.exp * 3000, 1.62e7f);
    EXPECT_EQ(r.gold * 3000, 1.26e6f);
    EXPECT_EQ(r.merit * 3000, 210000.f);
    // Any other target pays only kills.
    const bf::Rates none = bf::RatesOf("5010001");
    EXPECT_EQ(none.exp + none.gold + none.merit, 0.f);
}

TEST(Battlefield, TheBudgetStopsTheEatingAndWorthlessFoodStays) {
    // 1e9 over steaks of 57,600: 17,361 units fit; the breads after them get the
    // remaining 6,400 energy (3 units); the worthless food is never touched. The sum is
    // a float: 999,999,000 rounds to 999,998,976, which makes 24,999,974 kills.
    const bf::Sweep run =
        bf::Run(1e9f, {{"石头", 0, 50}, {"牛排", 57600, 100000}, {"面包", 1800, 500}}, 20);
    ASSERT_EQ(run.eaten.size(), 2u);
    EXPECT_EQ(run.eaten[0].name, "牛排");
    EXPECT_EQ(run.eaten[0].units, 17361);
    EXPECT_EQ(run.eaten[1].name, "面包");
    EXPECT_EQ(run.eaten[1].units, 3);
    EXPECT_EQ(run.energy, 999998976.f);
    EXPECT_EQ(run.kills, 24999974);
    // Nothing selected eats nothing and kills nothing.
    EXPECT_EQ(bf::Run(1e9f, {}, 0).kills, 0);
}

TEST(Battlefield, TheShopOffersFollowTheMeridianStage) {
    core::Player p;
    p.strongOrigin = 3;
    auto none = [](std::string_view) { return 0.f; };
    std::vector<std::string> names;
    for (const bf::Offer& o : bf::Offers(p, none)) names.push_back(o.name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"技能·复活青炎", "力量の本质", "生命の本质", "身法の本质",
                                        "耐力の本质", "10颗阴阳玄龙丹", "50颗阴阳玄龙丹",
                                        "阴阳玄龙丹", "神行の散", "七星龙珠"}));
    // The essence price grows with the essence used and with those still in the bag.
    auto two = [](std::string_view n) { return n == "力量の本质" ? 2.f : 0.f; };
    EXPECT_EQ(bf::Offers(p, none)[1].price, 3 * 1.56e7f + 5.2e7f);
    EXPECT_EQ(bf::Offers(p, two)[1].price, 5 * 1.56e7f + 5.2e7f);
    EXPECT_EQ(bf::Offers(p, none)[2].price, 5.2e7f);

    p.mo.jinmai = 1;
    const std::vector<bf::Offer> one = bf::Offers(p, none);
    ASSERT_EQ(one.size(), 8u);
    EXPECT_EQ(one[5].name, "落葵");
    EXPECT_EQ(one[5].units, 49);
    EXPECT_EQ(one[5].herb, 1);
    EXPECT_EQ(one[5].price, 1.4945e10f);
    p.mo.jinmai = 5;
    EXPECT_EQ(bf::Offers(p, none)[5].name, "莲心");
    p.mo.jinmai = 6;
    EXPECT_EQ(bf::Offers(p, none).size(), 7u);
}

TEST(Battlefield, CapsAndSlotNames) {
    EXPECT_EQ(bf::EssenceCap(369), 100);
    EXPECT_EQ(bf::EssenceCap(370), 130);
    EXPECT_EQ(bf::EssenceCap(470), 160);
    EXPECT_EQ(bf::FoodNameOf("<color=#00ff00>面包</color>"), "面包");
    EXPECT_EQ(bf::FoodNameOf("面包"), "");
}

}  // namespace
