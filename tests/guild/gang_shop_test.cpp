// The guild shop's rules: the boss and guild levels' factors, the count field, the share
// of the limit, and purchases at the edges of the contribution and the price.
#include <gtest/gtest.h>

#include <string>

#include "core/records/player.hpp"
#include "guild/gang_shop.hpp"

namespace {

using namespace guild;

TEST(GangShop, FactorsByBossAndGuildLevel) {
    struct Case {
        int32_t boss, guild;
        float moreCount, fa;
    };
    // In the rows below guild level 30, fa falls by 0.004 per boss level: 1 - 100 * 0.004 = 0.6.
    // At 30 it is 0.25 instead, and it climbs to 0.45 by level 42.
    const Case cases[] = {
        {0, 1, 1.0f, 1.0f},      {100, 29, 3.28f, 0.6f}, {200, 29, 6.7f, 0.2f},
        {100, 42, 3.28f, 0.45f}, {0, 50, 1.0f, 0.45f},   {100, 30, 3.28f, 0.25f},
        {100, 32, 3.28f, 0.25f}, {100, 33, 3.28f, 0.3f}, {100, 41, 3.28f, 0.4f},
    };
    for (const Case& c : cases) {
        const ShopFactors f = ShopFactorsOf(c.boss, c.guild);
        EXPECT_NEAR(f.moreCount, c.moreCount, 1e-5) << c.boss << "/" << c.guild;
        EXPECT_NEAR(f.fa, c.fa, 1e-5) << c.boss << "/" << c.guild;
    }
}

TEST(GangShop, CountField) {
    // Zero, negative and unreadable text become 1, and larger numbers stop at 10000, even one too
    // long for an int32.
    const std::pair<const char*, int32_t> cases[] = {{"0", 1},
                                                     {"abc", 1},
                                                     {"-5", 1},
                                                     {"7", 7},
                                                     {"10000", 10000},
                                                     {"20000", 10000},
                                                     {"99999999999", 10000}};
    for (const auto& [text, count] : cases) EXPECT_EQ(ShopCountInput(text), count) << text;
}

TEST(GangShop, ShareOfTheLimit) {
    struct Case {
        float abd;
        int32_t abe, guild;
        float level, share;
    };
    // A share can come back unchanged (0.4 at guild 25, level 300), be held down (3.0 to 1.0) or
    // end above 1, as 1.1 does with abe 121 at level 450.
    const Case cases[] = {
        {0.4f, 10, 45, 255, 0.01f},  {0.4f, 10, 40, 300, 0.2f},  {0.4f, 10, 26, 449, 0.8f},
        {0.4f, 10, 25, 300, 0.4f},   {3.0f, 10, 20, 300, 1.0f},  {0.4f, 10, 45, 450, 0.4f},
        {0.4f, 121, 35, 450, 1.1f},  {0.4f, 91, 30, 400, 1.05f}, {0.4f, 121, 30, 399, 0.6f},
        {0.4f, 120, 20, 350, 1.05f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ShareOf(c.abd, c.abe, c.guild, c.level), c.share)
            << c.guild << "/" << c.level << "/" << c.abe;
    const ShopItem& pages = ShopItems()[5];
    // Half a share allows 50 here, so 10 bought leave 40. With 80 bought the difference would be
    // -30, and the result is held at 0.
    EXPECT_EQ(LimitLeft(pages, ShopFactorsOf(0, 20), 0.5f, 10), 50 - 10);
    EXPECT_EQ(LimitLeft(pages, ShopFactorsOf(0, 20), 0.5f, 80), 0);
}

TEST(GangShop, Purchases) {
    const ShopFactors plain = ShopFactorsOf(0, 1);
    {
        // 3 units of the pages at membership grade 4: 300 pieces, +50 %.
        core::Player role;
        // Three units cost 3 * 4000 = 12000, and the 300 pieces grow by half to 450. The log
        // counts units, so it gains 3, not 450.
        role.log.gx = 100000;
        role.xo.vip = 4;
        const Purchase p = Buy(role, ShopItems()[5], plain, 3, 100);
        ASSERT_TRUE(p.ok) << p.refusal;
        EXPECT_EQ(p.amount, 450);
        EXPECT_EQ(std::string(p.suffix), "+50%");
        EXPECT_EQ(role.log.gx, 100000 - 12000);
        EXPECT_EQ(role.log.buylog[5], 3);
    }
    struct Case {
        int32_t gx;
        int32_t b;
        int32_t price;
        bool ok;
        const char* refusal;
    };
    // The contribution must exceed the cost, not just equal it. In the last row 100 is also too
    // little for 5 * 2000, yet the limit is the refusal told, so it is checked first.
    const Case cases[] = {
        {2000, 1, 2000, false, "贡献不足"},  // exactly the cost
        {2001, 1, 2000, true, ""},
        {2147483647, 1, 2000000000, true, ""},  // 2e9 is the highest price
        {2147483647, 2, 2000000000, false, "价格异常"},
        {100, 5, 2000, false, "帮派商店限购中\n你还可以兑换4个[boss加成100%]"},
    };
    for (const Case& c : cases) {
        core::Player role;
        role.log.gx = c.gx;
        ShopItem item{4, "BOSS刷新卡", 4, 0, c.price};
        const Purchase p = Buy(role, item, plain, c.b, 4);
        EXPECT_EQ(p.ok, c.ok) << c.gx << "/" << c.b;
        // An empty refusal is found in any string, so for the accepted rows only the ok check
        // above decides.
        EXPECT_NE(p.refusal.find(c.refusal), std::string::npos) << p.refusal;
        if (!c.ok) {
            EXPECT_EQ(role.log.gx, c.gx);
            EXPECT_EQ(role.log.buylog[4], 0);
        }
    }
    // Buy count 0 takes all that is left.
    core::Player role;
    role.log.gx = 1000000;
    // The 40 left cost 2000 each, which takes 80000.
    const Purchase all = Buy(role, ShopItems()[6], plain, 0, 40);
    ASSERT_TRUE(all.ok);
    EXPECT_EQ(all.count, 40);
    EXPECT_EQ(all.amount, 40);
    EXPECT_EQ(role.log.gx, 1000000 - 80000);
    int32_t pieces = 0;
    std::string nick = "咖喱饭";
    // An ordinary nickname stays as it is, and pieces is set from 0 to 1.
    NewMethod2(nick, pieces);
    EXPECT_EQ(nick, "咖喱饭");
    EXPECT_EQ(pieces, 1);
}

}  // namespace
