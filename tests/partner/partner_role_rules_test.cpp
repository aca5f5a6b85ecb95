// The rules of the partner role page's sub-pages over the partner's record and bag: the job
// change's cost and refusal, the official rank from the packaged rank table, the VIP table,
// its texts and upgrade (the balance tested again at the confirmation), the daily sign-in
// with its card bonuses and reset, and the skills' names, costs, swaps and upgrades.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/monster2.hpp"
#include "core/records/player_copy.hpp"
#include "partner/bag.hpp"
#include "partner/equipment.hpp"
#include "partner/fight.hpp"
#include "partner/jobs.hpp"
#include "partner/sign.hpp"
#include "partner/skills.hpp"
#include "partner/vip.hpp"
#include "tests/partner/partner_test_support.hpp"

namespace {

using partnertest::PackagedRows;

// A stack of a partner item whose row introduces it by name.
core::Item2 Stack(const std::string& id, const std::string& nick, int64_t count) {
    // The qualified name matters: an unqualified call with these three arguments would pick this
    // very function and recurse without end.
    core::Item2 s = partnertest::Stack(id, nick, count);
    s.introduce = nick + "的介绍";
    return s;
}

// Reads a missing stack as 0, so a stack that was never granted and one spent to nothing look the
// same here.
int64_t Held(services::PartnerBag& bag, const char* id) {
    core::Item2* s = partner::GetBagItem(bag, id);
    return s ? s->count : 0;
}

// --- Jobs --------------------------------------------------------------------------------

TEST(PartnerJob, ChangeCostByAdvancement) {
    // The cost starts at 1 for every tested quality up to 1, then reads 2 at 2, 4 at 3 and 8 at 5.
    // Zero and negative stored values cost as much as the first advancement.
    const std::pair<int32_t, int64_t> cases[] = {{-2, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}};
    for (auto [quality, cost] : cases) EXPECT_EQ(partner::JobChangeCost(quality), cost) << quality;
    EXPECT_EQ(partner::JobChangeQuestion("法师", 8), "是否转职为 法师 \n转职成功后消耗8张转职凭证");
}

// Walks one partner through three attempts with 0, 1 and 3 vouchers held. With a quality of 2 the
// price is 2, so the first two are refused and the third leaves 1.
TEST(PartnerJob, ChangeSpendsTheVouchersOrChangesNothing) {
    services::PartnerBag bag;
    core::PlayerCopy p;
    p.jobs = "战士";
    p.jobQuality = 2;
    // No voucher at all, then one of the two a second advancement needs.
    partner::Change c = partner::ChangeJob(bag, p, "法师", "转职凭证");
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "缺少 转职凭证");
    // The amount granted is the argument after the record. The record's own count of 0 plays no
    // part, so one voucher arrives.
    partner::AddItem(bag, p, Stack(partner::kJobVoucher, "转职凭证", 0), 1, "转职凭证");
    c = partner::ChangeJob(bag, p, "法师", "转职凭证");
    EXPECT_EQ(c.tip, "缺少 转职凭证");
    EXPECT_EQ(p.jobs, "战士");
    // The single voucher is still there: a refusal must not take what is held as part payment.
    EXPECT_EQ(Held(bag, partner::kJobVoucher), 1);

    partner::AddItem(bag, p, Stack(partner::kJobVoucher, "转职凭证", 0), 2, "转职凭证");
    c = partner::ChangeJob(bag, p, "法师", "转职凭证");
    EXPECT_TRUE(c.done);
    EXPECT_EQ(c.tip, "恭喜你转职成为 法师");
    EXPECT_EQ(p.jobs, "法师");
    // A job change swaps the job alone; the advancement already reached carries over to the new
    // one.
    EXPECT_EQ(p.jobQuality, 2);
    EXPECT_EQ(Held(bag, partner::kJobVoucher), 1);
    // The spend is in the partner's spent log.
    ASSERT_FALSE(p.logreduce.empty());
    // Spends are logged as negative amounts, so the two vouchers appear as -2.
    EXPECT_EQ(p.logreduce.back().count, -2);
}

// --- Official rank -----------------------------------------------------------------------

TEST(PartnerRank, ThePackagedTableRisesRowByRow) {
    const std::vector<partner::RankRow> rows =
        partner::ReadRankRows(PackagedRows("A_New_Config/JobPanel"));
    // Ranks run from 0 to 20. The end-of-table test below relies on 20 being the last row, so a
    // row added to the packaged table changes both tests.
    ASSERT_EQ(rows.size(), 21u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].rank, static_cast<int32_t>(i));
        EXPECT_FALSE(rows[i].title.empty());
        // The first row has no predecessor, and with an unsigned index i - 1 would wrap around at
        // 0.
        if (i > 0) {
            EXPECT_GT(rows[i].prestige, rows[i - 1].prestige) << i;
            EXPECT_GT(rows[i].bonus, rows[i - 1].bonus) << i;
        }
    }
}

// Prestige is the sum of the two counters: 1500 + 499 = 1999 is one short of the 2000 the next
// rank needs, and one more in killoff reaches it. The same partner is used throughout, so the
// order of the steps counts.
TEST(PartnerRank, TextsAndTheUpgradeAtExactlyTheNeed) {
    const std::vector<partner::RankRow> rows =
        partner::ReadRankRows(PackagedRows("A_New_Config/JobPanel"));
    core::PlayerCopy p;
    p.joblv = 1;
    p.killdog = 1500;
    p.killoff = 499;
    const partner::RankTexts t = partner::RankPanelTexts(p, rows);
    EXPECT_EQ(t.introduce,
              "伙伴每击杀1个怪物可获得1点威望，威望可兑换官职，当前累计击杀怪物\n1999/2000");
    EXPECT_EQ(t.left,
              "当前官职：从九品\n角色和伙伴攻击+2.50%\n角色和伙伴防御+2.50%\n角色和伙伴生命+2.50%");
    EXPECT_EQ(t.right,
              "下阶官职：正九品\n角色和伙伴攻击+5.00%\n角色和伙伴防御+5.00%\n角色和伙伴生命+5.00%");

    partner::Change c = partner::UpgradeRank(p, rows);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "你的威望不足\n击杀怪物和修炼都可获得威望");
    EXPECT_EQ(p.joblv, 1);
    p.killoff = 500;  // exactly the 2000 the next rank needs
    c = partner::UpgradeRank(p, rows);
    EXPECT_TRUE(c.done);
    EXPECT_EQ(c.tip, "升级成功");
    EXPECT_EQ(p.joblv, 2);
    // Prestige is never spent; the next rank needs 4000.
    EXPECT_EQ(partner::Prestige(p), 2000);
    EXPECT_FALSE(partner::UpgradeRank(p, rows).done);
}

TEST(PartnerRank, TheLastRowHasNothingBeyondIt) {
    const std::vector<partner::RankRow> rows =
        partner::ReadRankRows(PackagedRows("A_New_Config/JobPanel"));
    core::PlayerCopy p;
    // Two billion still fits a signed 32-bit integer. With prestige this high, the tip checked
    // below shows that the upgrade stops at the table's end and not for lack of prestige.
    p.killdog = 2000000000;
    // 20 is the last row and 35 lies past the table, as a stored record might hold. Both must read
    // as the top rank.
    for (int32_t stored : {20, 35}) {
        p.joblv = stored;
        const partner::RankTexts t = partner::RankPanelTexts(p, rows);
        EXPECT_EQ(t.left.substr(0, t.left.find('\n')), "当前官职：摄政王");
        EXPECT_EQ(t.right, "下阶官职：无\n已经达到最高官职");
        const partner::Change c = partner::UpgradeRank(p, rows);
        EXPECT_FALSE(c.done);
        EXPECT_EQ(c.tip, "已经达到最高官职");
        // The level past the table is only read as the top one; the stored 35 is not pulled down
        // to 20.
        EXPECT_EQ(p.joblv, stored);
    }
}

// --- VIP ---------------------------------------------------------------------------------

TEST(PartnerVip, TableRowsAgreeWithTheBenefitsApplied) {
    EXPECT_FALSE(partner::NewMethod(-1));
    EXPECT_FALSE(partner::NewMethod(9));
    // Indexed by the current level, each entry is the price of leaving it: costs[7] is paid to go
    // from 7 to 8. The last entry is 0 because nothing follows level 8.
    const int64_t costs[] = {1000000,  5000000,  10000000,  20000000, 30000000,
                             60000000, 80000000, 100000000, 0};
    for (int32_t level = 0; level <= 8; ++level) {
        const std::optional<partner::VipRow> row = partner::NewMethod(level);
        // Stops the test before the dereferences below if a level has no row.
        ASSERT_TRUE(row) << level;
        EXPECT_EQ(row->name, "Vip" + std::to_string(level));
        EXPECT_EQ(row->cost, costs[level]);
        // The attribute and drop factors the partner's attributes apply.
        core::PlayerCopy p;
        p.vip = level;
        // The row holds percentages and the getters return fractions, hence the division by 100.
        // The tolerance absorbs floating-point rounding.
        EXPECT_NEAR(row->attribute / 100.0, p.GetVIPATT(), 1e-6) << level;
        EXPECT_NEAR(row->drop / 100.0, p.GetVIPATT2(), 1e-6) << level;
        // perKill is text and has to be parsed. It must equal 7.0 seconds less the row's
        // reduction, so "6.4" goes with a reduction of 0.6.
        EXPECT_NEAR(std::stod(row->perKill), 7.0 - row->reduction, 1e-6) << level;
    }
    // 1260 minutes are the 21 hours that the text for level 8 shows.
    EXPECT_EQ(partner::NewMethod(8)->minutes, 1260);
}

TEST(PartnerVip, MembershipAndVipTexts) {
    EXPECT_EQ(
        partner::MemberText(5),
        "当前冠名会员等级为：冠名大佬\n伙伴装备掉落+39%\n伙伴攻击+6%\n伙伴防御+6%\n伙伴生命+6%");
    EXPECT_EQ(partner::MemberText(0),
              "当前冠名会员等级为：无\n伙伴装备掉落+0%\n伙伴攻击+0%\n伙伴防御+0%\n伙伴生命+0%");
    // A membership level past the known ones gets an empty name and zero bonuses, unlike a VIP
    // level past its table, which reads as the top one.
    EXPECT_EQ(partner::MemberText(6),
              "当前冠名会员等级为：\n伙伴装备掉落+0%\n伙伴攻击+0%\n伙伴防御+0%\n伙伴生命+0%");

    core::PlayerCopy p;
    p.vip = 4;
    EXPECT_EQ(
        partner::VipText(p),
        "当前VB会员等级为Vip4\n装备掉落+26%\n伙伴攻击+4%\n伙伴防御+4%\n伙伴生命+4%\n离线时间+5小时"
        "\n离线效率：6.4秒\n\n下一级会员等级为Vip5\n装备掉落+35%\n伙伴攻击+6%\n伙伴防御+6%"
        "\n伙伴生命+6%"
        "\n离线时间+8\n离线效率：6.1秒\n\n");
    // With no next level, the second block gives way to a closing sentence.
    p.vip = 8;
    EXPECT_EQ(partner::VipText(p),
              "当前VB会员等级为Vip8\n装备掉落+68%\n伙伴攻击+12%\n伙伴防御+12%\n伙伴生命+12%"
              "\n离线时间+21小时"
              "\n离线效率：5秒\n\n会员已经达到最高等级");
    // A stored level beyond the table reads as the top one.
    p.vip = 11;
    EXPECT_EQ(partner::VipText(p).substr(0, std::string("当前VB会员等级为Vip8").size()),
              "当前VB会员等级为Vip8");
}

TEST(PartnerVip, UpgradeAtLevelSevenWithExactlyTheCostLeavesNothing) {
    core::PlayerCopy p;
    p.vip = 7;
    // Exactly the price of level 7. The number is 390625 * 256, which single precision holds
    // exactly, so the balance can be compared with 0 without a tolerance.
    p.lingshi = 100000000;
    const partner::VipAsk a = partner::AskVipUpgrade(p);
    ASSERT_TRUE(a.ask);
    EXPECT_EQ(a.text, "是否花费100000000V币升级vip");
    // The confirmation gets the level the question was asked for, which lets it tell an outdated
    // answer from a current one.
    const partner::Change c = partner::ConfirmVipUpgrade(p, a.level);
    EXPECT_TRUE(c.done);
    // The tip formats the signed change of the balance, so a minus sign follows the asterisk.
    EXPECT_EQ(c.tip, "升级成功，消耗V币*" + partner::ConvertNum2(-100000000.0));
    EXPECT_EQ(c.tip.find("升级成功，消耗V币*-"), 0u);
    EXPECT_EQ(p.vip, 8);
    EXPECT_EQ(p.lingshi, 0.0f);
    EXPECT_EQ(p.log.reducelingshi, -100000000.0f);
    // At the top the button does nothing, and so for a stored level above it.
    for (int32_t level : {8, 9}) {
        p.vip = level;
        // Five times the dearest price, so the refusal cannot come from the balance.
        p.lingshi = 5e8f;
        const partner::VipAsk top = partner::AskVipUpgrade(p);
        EXPECT_FALSE(top.ask);
        // No question and no text means there is nothing to show. A short balance also asks
        // nothing but does return a text with the reason.
        EXPECT_TRUE(top.text.empty());
        EXPECT_FALSE(partner::ConfirmVipUpgrade(p, level).done);
        EXPECT_EQ(p.vip, level);
        EXPECT_EQ(p.lingshi, 5e8f);
    }
}

TEST(PartnerVip, TheBalanceIsTestedAgainAtTheConfirmation) {
    core::PlayerCopy p;
    p.vip = 2;
    // One short of the 10000000 that level 2 costs.
    p.lingshi = 9999999;
    partner::VipAsk a = partner::AskVipUpgrade(p);
    EXPECT_FALSE(a.ask);
    EXPECT_EQ(a.text, "V币不足，升级下一级vip需要V币10000000");

    p.lingshi = 10000000;
    a = partner::AskVipUpgrade(p);
    ASSERT_TRUE(a.ask);
    // Spent elsewhere while the question was open: refused, nothing changes.
    p.lingshi = 400;
    partner::Change c = partner::ConfirmVipUpgrade(p, a.level);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "V币不足，升级下一级vip需要V币10000000");
    EXPECT_EQ(p.vip, 2);
    EXPECT_EQ(p.lingshi, 400.0f);
    EXPECT_EQ(p.log.reducelingshi, 0.0f);
    // A question answered twice buys one level at its price.
    p.lingshi = 50000000;
    EXPECT_TRUE(partner::ConfirmVipUpgrade(p, a.level).done);
    // The level is now 3 while the answer still says 2, so it is refused, although the remaining
    // 40000000 would cover the next price of 20000000.
    EXPECT_FALSE(partner::ConfirmVipUpgrade(p, a.level).done);
    EXPECT_EQ(p.vip, 3);
    EXPECT_EQ(p.lingshi, 40000000.0f);
}

// --- Sign-in -----------------------------------------------------------------------------

TEST(PartnerSign, AllThreeCardsPayAndCountDown) {
    core::PlayerCopy p;
    // A balance that is not zero shows that the reward is added to it: 5 + 1100000 = 1100005.
    p.lingshi = 5;
    p.log.goldCard = 1;  // its last day still pays
    p.log.GemCard = 10;
    p.log.MaxCard = 30;
    const partner::SignResult r = partner::SignIn(p, "2024/03/15");
    EXPECT_TRUE(r.done);
    // 100000 and the three bonuses, as the text lists them.
    EXPECT_EQ(r.amount, 1100000);
    EXPECT_EQ(r.tip, "签到成功，获得V币*" + partner::ConvertNum2(1100000.0) +
                         "其中签到100000，黄金月卡200000，钻石月卡300000，至尊月卡500000");
    EXPECT_EQ(p.lingshi, 1100005.0f);
    EXPECT_EQ(p.log.goldCard, 0);
    EXPECT_EQ(p.log.GemCard, 9);
    EXPECT_EQ(p.log.MaxCard, 29);
    EXPECT_EQ(p.signlist, std::vector<std::string>{"2024/03/15"});
    // The next day the run-out card pays nothing.
    const partner::SignResult next = partner::SignIn(p, "2024/03/16");
    // 1100000 less the gold card's 200000. Its part also disappears from the text instead of being
    // listed as 0.
    EXPECT_EQ(next.amount, 900000);
    EXPECT_EQ(next.tip.substr(next.tip.find("其中")),
              "其中签到100000，钻石月卡300000，至尊月卡500000");
}

TEST(PartnerSign, OnceADateAndTheDailyReset) {
    core::PlayerCopy p;
    p.log.clearCopy = {1000001, 1000002};
    p.log.clearBOSS = {2000001};
    p.clearLST = true;
    p.logperson = 0.4f;
    p.dayHitCount = 321;
    ASSERT_TRUE(partner::SignIn(p, "2024/03/15").done);
    EXPECT_TRUE(p.log.clearCopy.empty());
    EXPECT_TRUE(p.log.clearBOSS.empty());
    EXPECT_FALSE(p.clearLST);
    // This field goes back to 1, not to 0 like the hit counter.
    EXPECT_EQ(p.logperson, 1.0f);
    EXPECT_EQ(p.dayHitCount, 0);
    EXPECT_EQ(p.lingshi, 100000.0f);

    // The same date again pays nothing and resets nothing.
    p.log.clearCopy = {1000001};
    // Filled again after the first sign-in cleared it, since a second reset would otherwise go
    // unnoticed.
    p.dayHitCount = 7;
    const partner::SignResult again = partner::SignIn(p, "2024/03/15");
    EXPECT_FALSE(again.done);
    EXPECT_EQ(again.tip, "你已经签到过了");
    EXPECT_EQ(p.lingshi, 100000.0f);
    EXPECT_EQ(p.log.clearCopy.size(), 1u);
    EXPECT_EQ(p.dayHitCount, 7);
    // A new server date pays again, however little time passed.
    EXPECT_TRUE(partner::SignIn(p, "2024/03/16").done);
    EXPECT_EQ(p.lingshi, 200000.0f);
    EXPECT_EQ(p.signlist.size(), 2u);
}

// --- Skills ------------------------------------------------------------------------------

std::optional<core::Item2> Rows(std::string_view id) {
    // A small catalogue passed as the lookup callback. It has no row for 62103, which the
    // introduction test depends on.
    if (id == "62101") return Stack("62101", "狂风剑法", 0);
    if (id == "62102") return Stack("62102", "天罚", 0);
    if (id == "62131") return Stack("62131", "剑意残卷", 0);
    if (id == "62133") return Stack("62133", "剑魂残卷", 0);
    return std::nullopt;
}

// Brackets take the place of colour tags, so the expected tips show exactly where the callback's
// result is inserted.
std::string Coloured(const core::Item2& item) { return "[" + item.nick + "]"; }

core::SkillInfo Skill(const char* id, int32_t level) {
    core::SkillInfo s;
    s.id = id;
    s.level = level;
    return s;
}

TEST(PartnerSkills, NamesAndIntroductions) {
    // 62101 is named 回风剑法 here but 狂风剑法 in its introduction, so the two expected names are not
    // interchangeable.
    EXPECT_EQ(partner::GetSkillNick(Skill("62101", 3)), "Lv.3回风剑法");
    EXPECT_EQ(partner::GetSkillNick(Skill("62102", 7)), "Lv.7天罚");
    EXPECT_EQ(partner::GetSkillNick(Skill("62103", 50)), "Lv.50越战越勇");
    EXPECT_EQ(partner::GetSkillNick(Skill("0", 1)), "普通攻击");
    EXPECT_EQ(partner::GetSkillIntroduce(Skill("62101", 1), Rows),
              "\nLv.1<color=orange>狂风剑法</color>狂风剑法的介绍");
    EXPECT_EQ(partner::GetSkillIntroduce(Skill("62102", 2), Rows),
              "\nLv.2<color=orange>天罚</color>天罚的介绍");
    // A row the catalogue lacks leaves the introduction without its item text.
    EXPECT_EQ(partner::GetSkillIntroduce(Skill("62103", 4), Rows),
              "\nLv.4<color=orange>越战越勇</color>");
    EXPECT_EQ(partner::GetSkillIntroduce(Skill("0", 1), Rows), "\n普通的一次攻击");
}

TEST(PartnerSkills, UpgradeCostsByLevel) {
    // The cases sit on both sides of the steps at 10/11, 20/21 and 30/31. From 31 on, the tested
    // points rise by 500 a level: 41 costs 4500 + 10 * 500 = 9500. Level 50 and levels below 1
    // give 99999.
    const std::pair<int32_t, int64_t> cases[] = {{1, 10},     {10, 150},   {11, 200},  {20, 1010},
                                                 {21, 1300},  {30, 4000},  {31, 4500}, {41, 9500},
                                                 {49, 13500}, {50, 99999}, {0, 99999}, {-4, 99999}};
    for (auto [level, cost] : cases) EXPECT_EQ(partner::SkillUpgradeCost(level), cost) << level;
    // The material's id is the skill's id plus 30; the plain attack has none.
    EXPECT_EQ(partner::SkillMaterial("62101"), "62131");
    EXPECT_EQ(partner::SkillMaterial("62102"), "62132");
    EXPECT_EQ(partner::SkillMaterial("62103"), "62133");
    EXPECT_EQ(partner::SkillMaterial("0"), "");
}

TEST(PartnerSkills, UpgradeWithMaterialOrItsRefusal) {
    services::PartnerBag bag;
    core::PlayerCopy p;
    p.skilllist[1] = Skill("62101", 1);
    // One short of the 10 that level 1 costs; the tip shows held over needed as 9/10.
    partner::AddItem(bag, p, Stack("62131", "剑意残卷", 0), 9, "剑意残卷");
    partner::Change c = partner::UpgradeSkill(bag, p, 1, Rows, Coloured);
    EXPECT_FALSE(c.done);
    EXPECT_EQ(c.tip, "材料不足，需要[剑意残卷]*9/10");
    EXPECT_EQ(p.skilllist[1].level, 1);
    partner::AddItem(bag, p, Stack("62131", "剑意残卷", 0), 1, "剑意残卷");
    c = partner::UpgradeSkill(bag, p, 1, Rows, Coloured);
    EXPECT_TRUE(c.done);
    EXPECT_EQ(c.toast, "技能升级成功");
    EXPECT_EQ(p.skilllist[1].level, 2);
    EXPECT_EQ(Held(bag, "62131"), 0);

    // Without a stack: none held.
    p.skilllist[2] = Skill("62103", 30);
    // The bag has no stack to take the material's name from, so it comes from the catalogue. The
    // skill is 62103 at level 30, where the step costs 4000.
    c = partner::UpgradeSkill(bag, p, 2, Rows, Coloured);
    EXPECT_EQ(c.tip, "材料不足，需要[剑魂残卷]*0/4000");
    partner::AddItem(bag, p, Stack("62133", "剑魂残卷", 0), 4000, "剑魂残卷");
    EXPECT_TRUE(partner::UpgradeSkill(bag, p, 2, Rows, Coloured).done);
    EXPECT_EQ(p.skilllist[2].level, 31);

    // Full skills and the plain attack, refused before any cost; nothing is spent.
    partner::AddItem(bag, p, Stack("62132", "剑心残卷", 0), 100000, "剑心残卷");
    // 62102 is full at 30 and 62101 at 50. The plain attack at 50 gets the full-level tip, so the
    // level is tested before the kind of skill.
    struct Refused {
        const char* id;
        int32_t level;
        const char* tip;
    } refused[] = {{"62102", 30, "该技能已经达到满级"},
                   {"62101", 50, "该技能已经达到满级"},
                   {"0", 50, "该技能已经达到满级"},
                   {"0", 1, "普通攻击不能升级"}};
    for (const Refused& r : refused) {
        p.skilllist[0] = Skill(r.id, r.level);
        c = partner::UpgradeSkill(bag, p, 0, Rows, Coloured);
        EXPECT_FALSE(c.done) << r.id << " " << r.level;
        EXPECT_EQ(c.tip, r.tip) << r.id << " " << r.level;
        EXPECT_EQ(p.skilllist[0].level, r.level);
    }
    // 100000 is far more than the 4000 of level 30, so the refusal of 62102 was not about
    // material.
    EXPECT_EQ(Held(bag, "62132"), 100000);
    // The sword skill at 30 still goes up.
    p.skilllist[3] = Skill("62101", 30);
    partner::AddItem(bag, p, Stack("62131", "剑意残卷", 0), 4000, "剑意残卷");
    EXPECT_TRUE(partner::UpgradeSkill(bag, p, 3, Rows, Coloured).done);
}

// A slot's position decides when its skill is used. The skill moves from slot 2 to slot 0 and the
// fight's log is then searched for its name at the matching exchanges.
TEST(PartnerSkills, ASwapMovesTheSkillToThatExchangeOfEveryFight) {
    core::PlayerCopy p;
    p.attack = 100;
    // Huge hit points on both sides against an attack of 100 keep the fight going long enough for
    // the six exchanges read below.
    p.maxHp = 1e9f;
    p.skilllist[2] = Skill("62102", 5);
    partner::SwapSkills(p, 2, 0);
    EXPECT_EQ(p.skilllist[0].id, "62102");
    EXPECT_EQ(p.skilllist[0].level, 5);
    EXPECT_EQ(p.skilllist[2].id, "0");
    // Swapping a slot with itself keeps the order.
    partner::SwapSkills(p, 3, 3);
    EXPECT_EQ(p.skilllist[3].id, "0");

    core::Monster2 m;
    m.nick = "木桩";
    m.level = 1;
    m.maxHp = 1e9f;
    combat::FightLog log;
    partner::Compute(p, m, partner::kNormalFight, log);
    const std::vector<partner::HitData> hits = partner::Exchanges(log);
    // Guards the access to hits[5].
    ASSERT_GE(hits.size(), 6u);
    EXPECT_NE(hits[0].mContent.find("天罚"), std::string::npos) << hits[0].mContent;
    // Slot 0 comes round again five exchanges later, at index 5, while index 2, the skill's former
    // place, no longer shows it.
    EXPECT_NE(hits[5].mContent.find("天罚"), std::string::npos) << hits[5].mContent;
    EXPECT_EQ(hits[2].mContent.find("天罚"), std::string::npos) << hits[2].mContent;
}

}  // namespace
