// The rules behind the outer domain's artifact, dragon, peerage and head-frame pages and
// the repair tools' gem presets, over a bare role record.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/records/player.hpp"
#include "domain/artifacts.hpp"
#include "domain/dragon_wishes.hpp"
#include "domain/gem_presets.hpp"
#include "domain/head_frames.hpp"
#include "domain/peerage.hpp"

namespace {

namespace art = domain::artifacts;

// Builds the bare record the artifact rules read: level and VIP score for the gates, YY for the
// activated artifacts, sY for the strengthening level reached. The default "-" stands for no
// artifact activated.
core::Player Role(float level, double vip, const std::string& yy = "-", int32_t sY = 0) {
    core::Player p;
    p.level = level;
    p.Vipscore2(vip);
    p.YY = yy;
    p.sY = sY;
    return p;
}

// Starts from the same "-" as an empty record and appends the code of indexes 0 to 9, so the tests
// need not spell out the format. Strengthening needs the tenth artifact, which is why its tests
// use this string.
std::string AllTen() {
    std::string yy = "-";
    for (int i = 0; i < 10; ++i) yy += art::Code(i);
    return yy;
}

// Both tables are checked on each side of their steps. Above level 100000 the cost grows by 10 for
// each full 10000 levels: 125000 is 25000 past it, so two full blocks give 5020, while 109999
// still costs 5000.
TEST(ArtifactCosts, RequiredCountAndCapTables) {
    const struct {
        int32_t level, cost;
    } kCosts[] = {{0, 2000},      {50000, 2000},  {50001, 5000},  {100000, 5000},
                  {110000, 5010}, {125000, 5020}, {109999, 5000}, {2000000000, 2004900}};
    for (const auto& row : kCosts)
        EXPECT_EQ(art::CalculateRequiredCount(row.level), row.cost) << row.level;
    // A score must exceed a threshold to earn the higher cap: exactly 1e6 still gives 200, and
    // 1000001 gives 500.
    const struct {
        double vip;
        int32_t cap;
    } kCaps[] = {{0, 200},        {1e6, 200},           {1000001, 500},   {2e6, 500},
                 {2000001, 1000}, {3000001, 3000},      {2e7 + 1, 20000}, {3e7 + 1, 30000},
                 {1e9, 30000},    {1e9 + 1, 1999999999}};
    for (const auto& row : kCaps) EXPECT_EQ(art::CalculateMaxLv(row.vip), row.cap) << row.vip;
}

// The artifact index counts from zero, so 3 is the fourth artifact and 8 the ninth. The last
// argument is the number of shards held; take reports how many the activation uses up.
TEST(ArtifactActivation, FreeByVipScorePaidInOrderAndTheLevelGate) {
    // 4000001 activates the first for free; exactly 4000000 needs its 1800 shards.
    art::Activation a = art::Activate(Role(100, 4000001), 0, 0);
    EXPECT_TRUE(a.go && a.free);
    EXPECT_EQ(a.take, 0);
    // One shard short of the price, at a score that just misses the free activation.
    a = art::Activate(Role(100, 4000000), 0, 1799);
    EXPECT_FALSE(a.go);
    EXPECT_EQ(a.refusal, "条件未满足，详情请点击右上角的问号查看");
    a = art::Activate(Role(100, 4000000), 0, 1800);
    EXPECT_TRUE(a.go);
    EXPECT_FALSE(a.free);
    EXPECT_EQ(a.take, 1800);
    // The fourth is free past 5500000 though none before it is active.
    a = art::Activate(Role(100, 5500001), 3, 0);
    EXPECT_TRUE(a.go && a.free);
    // A paid one needs the one before it.
    a = art::Activate(Role(100, 0, "-0-"), 2, 5000);
    // Index 2 needs index 1, and the record holds only index 0. The 5000 shards exceed the price
    // of 2000, so the order alone causes the refusal.
    EXPECT_FALSE(a.go);
    EXPECT_EQ(a.refusal, "需要先激活上一个神器");
    EXPECT_TRUE(a.toast);
    a = art::Activate(Role(100, 0, "-0--1-"), 2, 5000);
    EXPECT_TRUE(a.go);
    EXPECT_EQ(a.take, 2000);
    // The ninth stays closed below level 300 whatever the VIP score.
    a = art::Activate(Role(299.9f, 1e10), 8, 1e6);
    // Score and shards are both ample here, so only the level can refuse; 299.9 is not rounded up
    // to 300.
    EXPECT_FALSE(a.go);
    EXPECT_EQ(a.refusal, "一股神秘的力量阻止了你");
    // The level gate includes 300 itself, and with no shards at all the score makes the activation
    // free.
    EXPECT_TRUE(art::Activate(Role(300, 1e10), 8, 0).go);
}

// VIP score 0 gives a cap of 200, which the first two cases stand on and just past. Each later
// case breaks one condition and leaves the others met, so the text shows which gate answered.
TEST(ArtifactStrengthening, OneStepGatesAndTheStepPastTheCap) {
    const std::string shard = art::kShard;
    // At the cap one step is still allowed; past it the step is refused.
    art::Step s = art::Strong(Role(400, 0, AllTen(), 200), true, 5000, shard);
    // The two flags differ: raise means the level goes up, while handled is also set when the step
    // merely answers with the price. A refusal at the cap or by role level leaves both unset.
    EXPECT_TRUE(s.handled && s.raise);
    EXPECT_EQ(s.cost, 2000);
    EXPECT_EQ(s.text, "强化成功！失去物品神器の碎片*2000");
    s = art::Strong(Role(400, 0, AllTen(), 201), true, 5000, shard);
    EXPECT_FALSE(s.handled || s.raise);
    EXPECT_EQ(s.text, "神器强化已经达到上限");
    // Fewer than 2000 shards, or none: nothing more is asked.
    EXPECT_EQ(art::Strong(Role(400, 0, AllTen()), true, 1999, shard).text, "数量不足");
    // The flag before the count is false when the bag has no shards at all; the answer is the same
    // as for too few.
    EXPECT_EQ(art::Strong(Role(400, 0, AllTen()), false, 0, shard).text, "数量不足");
    // Without the tenth artifact the step only tells the price.
    s = art::Strong(Role(400, 0, "-0-"), true, 5000, shard);
    EXPECT_TRUE(s.handled);
    EXPECT_FALSE(s.raise);
    EXPECT_EQ(s.text, "需要2000个神器の碎片，每强化一次攻击+10%");
    // All ten artifacts are active and the shards suffice, so level 348 is what refuses.
    s = art::Strong(Role(348, 0, AllTen()), true, 5000, shard);
    EXPECT_FALSE(s.handled || s.raise);
    EXPECT_EQ(s.text, "你的实力不足以承受神器的力量");
    // Above 50000 a step costs 5000: with 4000 shards the step says so.
    s = art::Strong(Role(400, 1e10, AllTen(), 50001), true, 4000, shard);
    EXPECT_TRUE(s.handled);
    EXPECT_FALSE(s.raise);
    // The comparison is exact, and this text has no comma after the shard name, unlike the one for
    // 2000.
    EXPECT_EQ(s.text, "需要5000个神器の碎片每强化一次攻击+10%");
}

// The batch prices each step at the level reached so far, so one run can cross a cost boundary. It
// must stop at the cap or when the remaining shards cannot pay for the next step.
TEST(ArtifactStrengthening, TheBatchWalksItsCostsAndStopsAtTheShards) {
    const std::string shard = art::kShard;
    // From 50000 with 100000 shards: 2000 for the first, 5000 for each after, 20 steps.
    art::Batch b = art::OneKey(Role(400, 1e9 + 1, AllTen(), 50000), true, 100000, shard);
    EXPECT_EQ(b.steps, 20);
    // 2000 + 19 * 5000 = 97000. The 3000 left over cannot pay for a 21st step, which is why limit
    // is set.
    EXPECT_EQ(b.spent, 97000);
    EXPECT_TRUE(b.limit);
    EXPECT_EQ(b.text, "强化成功，共 20 次");
    // Enough for exactly n steps: the walk ends on its count, not on the limit.
    b = art::OneKey(Role(400, 3e7 + 1, AllTen(), 0), true, 6000, shard);
    // 6000 / 2000 = 3, with the cap of 30000 far away.
    EXPECT_EQ(b.steps, 3);
    EXPECT_EQ(b.spent, 6000);
    EXPECT_FALSE(b.limit);
    // At the cap the batch refuses at once, where one step would still go.
    b = art::OneKey(Role(400, 0, AllTen(), 200), true, 100000, shard);
    EXPECT_EQ(b.steps, 0);
    EXPECT_EQ(b.spent, 0);
    EXPECT_TRUE(b.limit);
    // Up to the cap and no further.
    b = art::OneKey(Role(400, 0, AllTen(), 190), true, 100000, shard);
    // From 190 to the cap of 200 is 10 steps at 2000 each; 80000 shards stay unspent.
    EXPECT_EQ(b.steps, 10);
    EXPECT_EQ(b.spent, 20000);
    b = art::OneKey(Role(400, 0, AllTen(), 0), true, 1999, shard);
    EXPECT_EQ(b.steps, 0);
    // When not even the first step can be paid for, the text names its price.
    EXPECT_EQ(b.text, "数量不足，当前升级需要 2000");
}

// With 100000 shards in hand, no row can fail for want of them. The expected texts are those of
// the single step, so a gate changed for one must be changed for the other.
TEST(ArtifactStrengthening, TheBatchPassesTheGatesOfOneStep) {
    const std::string shard = art::kShard;
    const struct {
        core::Player role;
        const char* text;
    } kRows[] = {
        {Role(400, 0, "-0-", 0), "需要2000个神器の碎片，每强化一次攻击+10%"},
        {Role(348, 0, AllTen(), 0), "你的实力不足以承受神器的力量"},
        {Role(400, 0, AllTen(), 201), "神器强化已经达到上限"},
    };
    for (const auto& row : kRows) {
        const art::Batch b = art::OneKey(row.role, true, 100000, shard);
        EXPECT_EQ(b.steps, 0) << row.text;
        EXPECT_EQ(b.spent, 0) << row.text;
        EXPECT_EQ(b.text, row.text);
    }
}

// Wishes are addressed by their index in kWishes, so reordering that table breaks these rows.
TEST(DragonWishes, ItemsRunsAndTheConfirmation) {
    namespace dr = domain::dragon;
    const struct {
        int wish;
        const char* item;
        int32_t count;
    } kItems[] = {
        {2, "心法直升卷", 50}, {3, "神壕礼包", 5}, {4, "青椒肉丝", 200}, {5, "皇级宝石精华", 7}};
    for (const auto& row : kItems) {
        auto w = dr::ItemOf(dr::kWishes[static_cast<std::size_t>(row.wish)]);
        // An assertion, because the lines below dereference the result.
        ASSERT_TRUE(w) << row.item;
        EXPECT_STREQ(w->name, row.item);
        EXPECT_EQ(w->count, row.count);
    }
    // These wishes carry no item, so the result is empty and callers must test it before use.
    for (int k : {0, 1, 6}) EXPECT_FALSE(dr::ItemOf(dr::kWishes[static_cast<std::size_t>(k)]));
    // The run count rises in steps once a value is passed: 500 gives none and 501 gives 3; 700
    // still gives 10 and 701 gives 100.
    EXPECT_EQ(dr::RunsAt(500), 0);
    EXPECT_EQ(dr::RunsAt(501), 3);
    EXPECT_EQ(dr::RunsAt(601), 10);
    EXPECT_EQ(dr::RunsAt(700), 10);
    EXPECT_EQ(dr::RunsAt(701), 100);
    EXPECT_EQ(dr::ConfirmText("700兆金币"), "确定是<color=red>700兆金币</color>这个愿望？");
    // This wish has an extra line in its confirmation, so the test searches for it instead of
    // comparing the whole text.
    EXPECT_NE(dr::ConfirmText(dr::kWishes[6]).find("\n精力上限默认为1000万"), std::string::npos);
}

TEST(Peerage, RanksFromTheThreeTracks) {
    namespace pe = domain::peerage;
    // A total must exceed a threshold to gain the rank: 1000 is still rank 0. Rank 11 is the
    // highest, and the largest int32_t stays there.
    EXPECT_EQ(pe::GoldRank(1000), 0);
    EXPECT_EQ(pe::GoldRank(1001), 1);
    EXPECT_EQ(pe::GoldRank(166666000), 10);
    EXPECT_EQ(pe::GoldRank(166666001), 11);
    EXPECT_EQ(pe::GoldRank(std::numeric_limits<int32_t>::max()), 11);
    // Floats near 1e10 are 1024 apart, so 1e10 + 1 would round back to 1e10. The next case
    // therefore uses 1.1e10.
    EXPECT_EQ(pe::YBRank(1e10f), 0);
    EXPECT_EQ(pe::YBRank(1.1e10f), 1);
    EXPECT_EQ(pe::YBRank(1.7e15f), 11);
    EXPECT_EQ(pe::MBRank(1e6f), 0);
    EXPECT_EQ(pe::MBRank(1000001.0f), 1);
    EXPECT_EQ(pe::MBRank(2e10f), 3);
    EXPECT_EQ(pe::RankName(1), "男爵");
    EXPECT_EQ(pe::RankName(11), "神帝");
    // Ranks 5, 3 and 0 make the multipliers 1.08 and 1.40.
    core::XianJieAtt xo;
    xo.goldIndex = 5;
    xo.ybIndex = 3;
    xo.mbIndex = 0;
    // Each rank adds 1% here, summed over the tracks: 1 + 0.05 + 0.03.
    EXPECT_FLOAT_EQ(pe::GetNobilityATT(xo, 1), 1.08f);
    float c = 1;
    pe::GetLingshi(xo, c);
    // GetLingshi changes the float it is given. Each rank adds 5%: 25% from gold and 15% from
    // ingots.
    EXPECT_FLOAT_EQ(c, 1.40f);
    // A saved index outside the ranks gives nothing and shows as a commoner.
    for (int32_t bad : {12, -1}) {
        // 12 is one past the last rank and -1 is below the first; all three tracks get the bad
        // index at once.
        core::XianJieAtt odd;
        odd.goldIndex = odd.ybIndex = odd.mbIndex = bad;
        EXPECT_EQ(pe::GetNobilityATT(odd, 1), 1.0f) << bad;
        float l = 1;
        pe::GetLingshi(odd, l);
        EXPECT_EQ(l, 1.0f) << bad;
        EXPECT_EQ(pe::RankName(bad), "平民");
        // Calling rfind with position 0 tests for a prefix: it returns 0 only if the text starts
        // with it.
        EXPECT_EQ(pe::RankText(odd, 1).rfind("平民【金币】", 0), 0u) << pe::RankText(odd, 1);
    }
    EXPECT_EQ(pe::RankText(xo, 1), "公爵【金币】\n攻防血 +5%\n灵石获得 +25%");
}

// Investing moves money from the role into the running total of a track and updates that track's
// rank. The cases share one role, so each total builds on the investments above it.
TEST(Peerage, InvestmentsAndTheirTotals) {
    namespace pe = domain::peerage;
    core::Player p;
    // Exactly one 京 is invested whole.
    p.Gold(1e16f);
    EXPECT_EQ(pe::InvestGold(p), 1);
    EXPECT_EQ(p.Gold(), 0.0f);
    EXPECT_EQ(p.xo.AllGold, 1);
    // Below one 京 nothing moves.
    p.Gold(9e15f);
    EXPECT_EQ(pe::InvestGold(p), 0);
    EXPECT_EQ(p.Gold(), 9e15f);
    // Up to rank 1.
    p.Gold(1000 * 1e16f);
    // Together with the unit invested first this makes 1001, the smallest total that gives rank 1.
    EXPECT_EQ(pe::InvestGold(p), 1000);
    EXPECT_EQ(p.xo.AllGold, 1001);
    EXPECT_EQ(p.xo.goldIndex, 1);
    // The total stops at its largest value; the gold it cannot hold stays.
    core::Player rich;
    // Leaves room for five more units. The gold below is worth about 3e22 units, far beyond
    // int32_t, so the amount has to be bounded by the room left.
    rich.xo.AllGold = std::numeric_limits<int32_t>::max() - 5;
    rich.Gold(3e38f);
    EXPECT_EQ(pe::InvestGold(rich), 5);
    EXPECT_EQ(rich.xo.AllGold, std::numeric_limits<int32_t>::max());
    // Only a lower bound is checked: five units are 5e16, less than the gap between neighbouring
    // floats near 3e38.
    EXPECT_GT(rich.Gold(), 2.9e38f);
    EXPECT_EQ(pe::InvestGold(rich), 0);
    EXPECT_EQ(rich.xo.AllGold, std::numeric_limits<int32_t>::max());
    // Ingots: what the bag gave up plus the ingots held.
    p.yB(2e10f);
    EXPECT_EQ(pe::InvestYB(p, 0), 2e10f);
    EXPECT_EQ(p.yB(), 0.0f);
    EXPECT_EQ(p.xo.ybIndex, 1);
    p.yB(1e10f);
    // 1e10 held plus 5e10 from the bag; with the 2e10 invested before, the total becomes 8e10.
    EXPECT_FLOAT_EQ(pe::InvestYB(p, 5e10f), 6e10f);
    EXPECT_FLOAT_EQ(p.xo.AllYB, 8e10f);
    EXPECT_EQ(p.xo.ybIndex, 2);
    p.kkb(1.5e8f);
    EXPECT_EQ(pe::InvestMB(p), 1.5e8f);
    EXPECT_EQ(p.kkb(), 0.0f);
    EXPECT_EQ(p.xo.mbIndex, 2);
}

TEST(Peerage, TheShownProgressOfEachTrack) {
    namespace pe = domain::peerage;
    core::XianJieAtt xo;
    xo.AllGold = 7000;
    xo.goldIndex = 2;
    // Progress counts from where the current rank begins: 7000 - 6000 = 1000, out of the 10000
    // needed for the next rank.
    EXPECT_EQ(pe::BarText(xo, 1), "1000京金币/10000京金币");
    xo.AllYB = 2e10f;
    xo.ybIndex = 1;
    const pe::Progress yb = pe::TrackProgress(xo, 2);
    EXPECT_FLOAT_EQ(static_cast<float>(yb.progress), 1e10f);
    EXPECT_DOUBLE_EQ(yb.span, 5e10);
    // Just past rank 2 the demon-coin progress is negative (it subtracts 1.01e8).
    xo.AllMB = 1.005e8f;
    xo.mbIndex = 2;
    // 1.005e8 - 1.01e8 is -5e5, so code that draws this value must expect one below zero.
    EXPECT_LT(pe::TrackProgress(xo, 3).progress, 0);
    EXPECT_DOUBLE_EQ(pe::TrackProgress(xo, 3).span, static_cast<double>(1e10f));
    // There are three tracks; another number gives an empty text.
    EXPECT_EQ(pe::BarText(xo, 4), "");
}

// Frame ids run from 800001 to 800060, thirty to a page, and each has one threshold. An id outside
// that range gives 0.
TEST(HeadFrames, ThresholdsAndConditions) {
    namespace fr = domain::frames;
    EXPECT_EQ(fr::GetStand(800000), 0);
    EXPECT_EQ(fr::GetStand(800061), 0);
    EXPECT_EQ(fr::GetStand(800001), 1);
    EXPECT_EQ(fr::GetStand(800005), 625);
    EXPECT_EQ(fr::GetStand(800040), 100000000);
    EXPECT_EQ(fr::GetStand(800050), 13);
    EXPECT_EQ(fr::GetStand(800060), 449);
    EXPECT_EQ(fr::FirstOfPage(2), 800031);
    EXPECT_EQ(fr::FirstOfPage(1), 800001);
    // Page 0 is treated as page 1.
    EXPECT_EQ(fr::FirstOfPage(0), 800001);
    core::Player p;
    p.tfhit = 24;
    EXPECT_TRUE(fr::Reached(p, 800002));
    EXPECT_FALSE(fr::Reached(p, 800003));
    EXPECT_EQ(fr::Condition(p, 800003), "<color=red>黄昏和帮派boss触发天罚技能</color>达到24/25次");
    p.Vip(13);
    // These ten frames depend on the VIP level, and the highest of them asks for 13, so all are
    // reached.
    for (int32_t id = 800041; id <= 800050; ++id) EXPECT_TRUE(fr::Reached(p, id)) << id;
    p.ce = 9.99e9f;
    EXPECT_FALSE(fr::Reached(p, 800051));
    p.ce = 1e10f;
    EXPECT_TRUE(fr::Reached(p, 800051));
    p.level = 254.9f;
    EXPECT_FALSE(fr::Reached(p, 800056));
    // The level is cut to a whole number, not rounded, so the text never shows 255/255 while the
    // frame is still out of reach.
    EXPECT_EQ(fr::Condition(p, 800056), "<color=red>角色等级</color>达到254/255");
    p.allhit = 12;
    EXPECT_EQ(fr::Condition(p, 800036), "参与世界Boss\n<color=red>总伤害</color>达到12亿/10000亿");
    p.htc = 300;
    EXPECT_EQ(fr::Condition(p, 800032), "参与世界Boss<color=red>总回合</color>达到300/600");
}

TEST(GemPresets, CodesListsChecksAndRefunds) {
    namespace gm = domain::gems;
    const std::vector<std::string> ids = gm::PresetIds(gm::PresetCode(0, 5));
    // An assertion, since the lines below index up to 47.
    ASSERT_EQ(ids.size(), 48u);
    EXPECT_EQ(ids[0], "9006005");
    EXPECT_EQ(ids[1], "9018005");
    // The same id may appear more than once in a preset, so the list must keep duplicates and
    // their order.
    EXPECT_EQ(ids[2], "9018005");
    EXPECT_EQ(ids[3], "9023005");
    EXPECT_EQ(ids[47], "9004005");
    // The end of an id follows the gem level: 005 for level 5, 010 for level 10.
    EXPECT_EQ(gm::PresetIds(gm::PresetCode(5, 10))[0], "9010010");
    EXPECT_EQ(gm::PresetCode(6, 5), "");
    auto list = gm::GetCode(0);
    // A heading, six presets for levels 5 to 10, and a closing divider.
    ASSERT_EQ(list.size(), 8u);
    EXPECT_EQ(list[0].first, "一键镶嵌");
    EXPECT_EQ(list[1].first, "少林-常规5级宝石");
    EXPECT_EQ(list[6].first, "少林-常规10级宝石");
    EXPECT_EQ(list[7].first, "-----");
    EXPECT_EQ(gm::GetCode(6).size(), 2u);
    // The three outcomes of the value check, with gem points exactly covering the gap.
    EXPECT_EQ(gm::ValueCheck(100, 200, 99, "c", "t").kind, gm::Check::TooDear);
    EXPECT_NE(gm::ValueCheck(100, 200, 99, "c", "t").text.find("当前宝石方案需要c/t宝石价值"),
              std::string::npos);
    // The gap is 200 - 100 = 100: 99 points are refused, and 100 are enough and are all spent.
    EXPECT_EQ(gm::ValueCheck(100, 200, 100, "c", "t").kind, gm::Check::PayPoints);
    EXPECT_NE(gm::ValueCheck(100, 200, 100, "c", "t").text.find("消耗宝石积分100"),
              std::string::npos);
    const gm::Check even = gm::ValueCheck(100, 100, 0, "c", "t");
    // Equal values count as a refund of 0, not as a payment.
    EXPECT_EQ(even.kind, gm::Check::Refund);
    EXPECT_NE(even.text.find("已经溢出0宝石价值"), std::string::npos);
    // The refund's range and fee.
    EXPECT_FALSE(gm::RefundOf(0, 4800000).inRange);
    EXPECT_FALSE(gm::RefundOf(2499999, 4800000).inRange);
    EXPECT_FALSE(gm::RefundOf(9e9f, 4800000).inRange);
    gm::Refund r = gm::RefundOf(2500000, 4800000);
    EXPECT_TRUE(r.inRange);
    EXPECT_EQ(r.gems, 1);
    // The fee is the amount minus the second argument, so it is negative here: -2300000.
    EXPECT_EQ(r.fee, 2500000.0f - 4800000.0f);
    r = gm::RefundOf(4600000, 4800000);
    EXPECT_EQ(r.gems, 2);
}

}  // namespace
