// The one-click sweeps, the ingot conversion and the sign-reset card exchange through the
// real game screen: what each batch spends and pays, and where each is refused.
#include <gtest/gtest.h>

#include "activities/sweeps.hpp"
#include "data/services/game_services.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

// Runs each sweep and exchange against the live role and bag, and checks the amounts just at and
// just beside each limit. OpenRole loads a stored role and only then sets the ingots and clears
// the spending tally, so the sums start from known values. Give adds to whatever the bag holds,
// and Count reads a stack back, with a missing stack as 0. A sweep called with false runs at once,
// while true first puts up a dialog and waits for the confirm.
class SweepsTest : public GameScreenTest {
protected:
    void OpenRole(float ingots) {
        core::Player p = StoredRole(300);
        p.log.signlist = {"2024-01-01 08:00"};
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        Role().yB(ingots);
        Role().MB = 0;
    }
    void Give(const std::string& name, int32_t count) {
        std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
        ASSERT_TRUE(item) << name;
        ASSERT_TRUE(services::Services().bag().AddItem(&*item, true, count, 1));
    }
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
    services::Sweeps& Sweeps() { return services::Services().sweeps(); }
};

TEST_F(SweepsTest, TheBossSweepPaysItsBatchAtTheIngotLimitAndConvertsAboveIt) {
    OpenRole(900000000.0f);
    Give("BOSS刷新卡", 500);
    const float bosses = Role().Killbosscount();
    Sweeps().CB(false);
    EXPECT_EQ(Count("BOSS刷新卡"), 0);
    EXPECT_EQ(Count("白虎宝珠"), 190);
    EXPECT_EQ(Count("空冥石"), 3000);
    EXPECT_EQ(Role().Killbosscount(), bosses + 17500);
    EXPECT_EQ(Role().yB(), 900000000.0f + 2.6e7f);
    EXPECT_EQ(Dialog(), "扫荡500次BOSS成功");
    EXPECT_FALSE(hub().noshowtip);

    // The next float above the limit: the ingots turn into tickets and the cards stay.
    Role().yB(900000064.0f);
    Give("BOSS刷新卡", 500);
    // Floats of this size are 64 apart, so 900000064 is the smallest amount over the limit;
    // 900000001 would round back to 900000000 and still sweep.
    Sweeps().CB(false);
    EXPECT_EQ(Count("BOSS刷新卡"), 500);
    EXPECT_EQ(Count("白虎宝珠"), 190) << "nothing swept";
    EXPECT_EQ(Role().yB(), 900000064.0f - 2.5e8f);
    // 2.5e8 ingots became 25000 tickets, which is 10000 ingots for each.
    EXPECT_EQ(services::Services().bag().BagCountById("6001339"), 25000);
    EXPECT_EQ(Dialog(), "扫荡0次BOSS成功");
}

TEST_F(SweepsTest, TheDungeonSweepSpendsIngotsCountedAsSpendingAndRefusesShortCards) {
    OpenRole(14000000.0f);
    Give("副本重置卡", 299);
    Sweeps().CC(false);
    EXPECT_EQ(Count("副本重置卡"), 299);
    EXPECT_EQ(Role().yB(), 14000000.0f);
    EXPECT_EQ(Dialog(), "扫荡0次副本成功，每次超级扫荡需要消耗1400万元宝用来购买副本次数");
    // The sweep's closing summary is what Dialog() shows, so Batch is called directly to read the
    // reason for the refusal.
    int32_t counter = 0;
    activities::Batch(1, counter);
    EXPECT_EQ(counter, 0);
    EXPECT_EQ(Dialog(), "副本刷新卡数量不足");
    // Now both ingots and cards are short and the ingot message appears, which shows that the
    // ingots are checked before the cards.
    Role().yB(13999999.0f);
    activities::Batch(1, counter);
    EXPECT_EQ(Dialog(), "快速扫荡会默认购买6次副本，因此需要消耗1400万元宝");
    Role().yB(14000000.0f);

    // Completes the 299 held to the 300 cards of one batch.
    Give("副本重置卡", 1);
    const float kills = Role().Killcount();
    Sweeps().CC(false);
    EXPECT_EQ(Count("副本重置卡"), 0);
    EXPECT_EQ(Count("精金石"), 10000);
    EXPECT_EQ(Role().yB(), 0);
    EXPECT_EQ(Role().MB, -14000000.0f) << "the hall's spending ladder reads the negated tally";
    EXPECT_EQ(Role().Killcount(), kills + 3358800);
    EXPECT_EQ(Dialog(), "扫荡300次副本成功，每次超级扫荡需要消耗1400万元宝用来购买副本次数");
}

TEST_F(SweepsTest, ADungeonSweepShortOfIngotsCashesTicketsOnlyAboveTheirLimit) {
    OpenRole(13999999.0f);
    Give("副本重置卡", 300);
    Give("10000元宝", 90001);
    Sweeps().CC(false);
    EXPECT_EQ(Count("10000元宝"), 90001) << "exactly 90001 tickets stay";
    EXPECT_EQ(Count("副本重置卡"), 300);

    Give("10000元宝", 1);
    Sweeps().CC(false);
    // 90002 tickets were held and 2 remain, so one cashing takes 90000.
    EXPECT_EQ(Count("10000元宝"), 2);
    EXPECT_GT(Role().yB(), 13999999.0f);
    EXPECT_EQ(Count("副本重置卡"), 300) << "a cashing sweeps nothing";
}

TEST_F(SweepsTest, TheSecretRealmSweepRefusesShortCardsAndPaysAFullBatch) {
    OpenRole(1000.0f);
    Give("秘境刷新卡", 199);
    Sweeps().CS(false);
    EXPECT_EQ(Count("秘境刷新卡"), 199);
    EXPECT_EQ(Count("九级原石"), 0);
    EXPECT_EQ(Dialog(), "扫荡0次秘境成功");
    Give("秘境刷新卡", 1);
    Sweeps().CS(false);
    EXPECT_EQ(Count("秘境刷新卡"), 0);
    EXPECT_EQ(Count("九级原石"), 52);
    EXPECT_EQ(Role().yB(), 1000.0f + 5.67e7f);
}

TEST_F(SweepsTest, AskingFirstSweepsOnlyOnTheConfirm) {
    OpenRole(1000.0f);
    Give("秘境刷新卡", 200);
    Sweeps().CS(true);
    EXPECT_NE(Dialog().find("是否要使用一键扫荡秘境功能"), std::string::npos);
    EXPECT_NE(Dialog().find("每次扫荡消耗200张"), std::string::npos);
    EXPECT_EQ(Count("秘境刷新卡"), 200);
    // The node named Return is the confirm button here: pressing it runs the sweep inside the
    // press, with no time step needed before the counts change.
    engine::Node* ret = hub().go->Find("Return");
    ASSERT_NE(ret, nullptr);
    ASSERT_TRUE(ret->GetComponent<engine::Button>()->Press());
    EXPECT_EQ(Count("秘境刷新卡"), 0);
    EXPECT_EQ(Count("九级原石"), 52);
}

TEST_F(SweepsTest, SignResetCardsBuyTalismansByTheDreamRealmsFloor) {
    OpenRole(0);
    Role().log.maxzbHJ = 250000000;
    activities::Exchange();
    EXPECT_EQ(Dialog(), "背包中没有足够的签到重置卡");
    Give("签到重置卡", 9);
    activities::Exchange();
    EXPECT_EQ(Dialog(), "签到重置卡数量不足");
    // 9 + 11 makes 20 cards, enough for two exchanges of ten: the first leaves 10, the second 0.
    Give("签到重置卡", 11);
    const float before = Count("五行金刚符");
    activities::Exchange();
    EXPECT_EQ(Count("签到重置卡"), 10);
    EXPECT_EQ(Count("五行金刚符"), before + 3000);
    EXPECT_NE(Dialog().find("签到重置卡换金刚符"), std::string::npos) << "ready for the next";
    // The same ten cards now pay 1000 talismans instead of 3000, because the payment depends on
    // this recorded floor; with the first exchange that makes 4000.
    Role().log.maxzbHJ = 99999999;
    activities::Exchange();
    EXPECT_EQ(Count("签到重置卡"), 0);
    EXPECT_EQ(Count("五行金刚符"), before + 4000);
}

}  // namespace
}  // namespace startuptest
