// The weekly contests' rules: the Dusk world boss's cycle, boss, fight, end and ranking,
// and the three-sect brawl's placement, match, stored result, rewards, bets and texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/random.hpp"
#include "guild/brawl_rules.hpp"
#include "guild/dusk_rules.hpp"
#include "ui/ui_manager.hpp"

namespace {

using namespace guild;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// --- Dusk -------------------------------------------------------------------------------

TEST(DuskRules, TheBossGrowsWithEveryClosedCycle) {
    core::WorldBoss wb;
    const std::vector<dusk::BossName> names = {{"甲", "一"}, {"乙", "二"}};
    // The row is picked by remainder: copyLV 3 over two names gives 3 % 2 = 1, the second row. The
    // level does not follow copyLV; it stays at 1000 while no cycle is closed.
    dusk::Boss b = dusk::BossOf(wb, names, 3);
    EXPECT_EQ(b.maxHp2, 6.99999977472e21f);
    EXPECT_EQ(b.level, 1000);
    EXPECT_EQ(b.nickName, "乙") << "row copyLV modulo the rows";
    EXPECT_EQ(b.introduce, "二");
    // Two closed cycles raise the level from 1000 to 1002, even with copyLV 0. mIndex is the share
    // of health left, so 0.5 halves hp and leaves maxHp2 whole.
    wb.numberOfWIN = {"0_10", "1_11"};
    wb.mIndex = 0.5f;
    b = dusk::BossOf(wb, names, 0);
    EXPECT_EQ(b.level, 1002);
    // EXPECT_EQ compares exactly, so the expected value is multiplied in float in two steps; one
    // rounded literal could differ in the last bit.
    EXPECT_EQ(b.maxHp2, (120.0f * 1e12f) * 1e8f);
    EXPECT_EQ(b.hp, b.maxHp2 * 0.5f);
}

TEST(DuskRules, TheWeeklyCycle) {
    // The first three fields are the state before the check and the rest what must follow. upload
    // is CycleCheck's return value, output tells whether fights are open, and closed counts the
    // entries in numberOfWIN.
    struct Case {
        int weekday;
        float mIndex;
        int32_t reset;
        bool upload;
        int32_t resetAfter;
        bool output;
        int32_t copyLV;
        std::size_t closed;
    };
    // reset steers the cycle: a closing leaves it at 1, and from 1 the Saturday row opens the next
    // boss, puts it back to 0 and raises copyLV from 10 to 11. That opening returns false, so it
    // asks for no upload of its own.
    const Case cases[] = {
        {3, 0.5f, 0, true, 1, false, 10, 1},   // Wednesday, boss touched: closed
        {0, 1.0f, 2, true, 1, false, 10, 1},   // Sunday after a kill: closed again
        {0, 1.0f, 1, false, 1, true, 10, 0},   // Sunday, closed already: nothing
        {6, 1.0f, 1, false, 0, true, 11, 0},   // Saturday after a closing: a new boss
        {2, 0.4f, 0, false, 0, true, 10, 0},   // Tuesday in the fight phase: nothing
        {1, 0.4f, 0, false, 0, false, 10, 0},  // Monday: fights closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weekday);
        core::WorldBoss wb;
        wb.copyLV = 10;
        wb.mIndex = c.mIndex;
        wb.reset = c.reset;
        core::GangGroup row;
        row.id = "7";
        row.cycleCount = 5;
        row.cycleHit = 9;
        row.allHit = 9;
        wb.gangNumberList = {row};
        EXPECT_EQ(dusk::CycleCheck(wb, c.weekday), c.upload);
        EXPECT_EQ(wb.reset, c.resetAfter);
        EXPECT_EQ(wb.output, c.output);
        EXPECT_EQ(wb.copyLV, c.copyLV);
        // This must stop the test on a mismatch, because the lines below read entry 0. The entry
        // joins the closing's zero-based index and copyLV: the first closing at copyLV 10 writes
        // "0_10".
        ASSERT_EQ(wb.numberOfWIN.size(), c.closed);
        if (c.closed) {
            EXPECT_EQ(wb.numberOfWIN[0], "0_10");
            EXPECT_EQ(wb.mIndex, 1.0f);
        }
        // Among these rows Saturday's alone makes a new boss, which clears the cycle's counters.
        // The Tuesday row starts with reset 0, its boss already there, so its count of 5 stays.
        const bool opened = c.weekday == 6;
        EXPECT_EQ(wb.gangNumberList[0].cycleCount, opened ? 0 : 5);
        EXPECT_EQ(wb.gangNumberList[0].allHit, 9) << "lifetime damage stays";
    }
}

TEST(DuskRules, AFreshBossStartsItsListOver) {
    core::WorldBoss wb;
    core::GangGroup other;
    other.id = "1";
    wb.gangNumberList = {other};
    core::GangGroup me;
    me.id = "2";
    me.nickname = "新名";
    // The boss is still at full health, so the row of member 1 is dropped and the list holds the
    // newcomer alone.
    dusk::EnterRow(wb, me);
    ASSERT_EQ(wb.gangNumberList.size(), 1u);
    EXPECT_EQ(wb.gangNumberList[0].id, "2");
    // Now the boss has been hit. The second entry finds row "2" by its id and refreshes the
    // nickname instead of adding a third row.
    wb.mIndex = 0.5f;
    wb.gangNumberList.push_back(other);
    me.nickname = "又一名";
    core::GangGroup& row = dusk::EnterRow(wb, me);
    EXPECT_EQ(wb.gangNumberList.size(), 2u) << "a touched boss keeps every row";
    EXPECT_EQ(row.nickname, "又一名");
}

// A forced 天罚 below level 255 is held at 1.6e11, then the weakness triples it; a member
// at 71 actions ends the fight at once.
TEST(DuskRules, ForcedPunishmentCappedBelow255ThenTripled) {
    core::WorldBoss wb;
    const dusk::Boss boss = dusk::BossOf(wb, {{"黄昏", ""}}, 0);
    core::GangGroup mg;
    // A kill count of 54 makes the coming strike the forced one, and the counter reads 1
    // afterwards. cycleCount starts at 70 so that this single turn brings it to the limit of 71.
    mg.kill = 54;
    mg.cycleCount = 70;
    dusk::Fighter role;
    role.level = 200;
    role.ce = 1e13;
    role.attack2 = 1e9f;
    role.maxHp2 = 1e8f;
    engine::ScriptedRandom random;
    random.Ints({50, 100, 81});  // a hit, A = attack2; the boss's answer is dodged
    dusk::Fight f = dusk::FightBoss(mg, boss, role, random);
    // Four lines: the meeting, the player's strike, the boss's answer and the reason for the end.
    // logvalue has two entries, one per strike: the boss's health, then the role's.
    ASSERT_EQ(f.log.size(), 4u);
    EXPECT_EQ(f.log[0], "你遇到了Lv.1000 黄昏");
    EXPECT_EQ(f.log[1],
              "[1]你使出<color=red><size=50><b>天罚</b></size></color>对怪物造成<color=green>" +
                  ui::UIManager::ConvertNum2(1.6e11f * 3) +
                  "</color>点伤害<color=red>[虚1]</color>");
    EXPECT_EQ(f.log[2], "[1]你闪避了怪物的攻击");
    EXPECT_EQ(f.log[3], "攻打次数已经上限，请明日再来");
    EXPECT_EQ(f.state, 2);
    EXPECT_EQ(mg.cycleHit, 1.6e11f * 3);
    EXPECT_EQ(mg.kill, 1);
    EXPECT_EQ(mg.cycleCount, 71);
    EXPECT_EQ(role.tfhit, 1);
    ASSERT_EQ(f.logvalue.size(), 2u);
    EXPECT_EQ(f.logvalue[0], boss.maxHp2 - 1.6e11f * 3);
    EXPECT_EQ(f.logvalue[1], role.maxHp2);
    // Nothing left over proves that the turn took exactly the three scripted draws. A rule that
    // draws once more or less shifts the meaning of all later numbers, so scripts like this one
    // must change with it.
    EXPECT_EQ(random.Remaining(), 0u);
}

TEST(DuskRules, TheThirtyFirstTurnNeverStarts) {
    core::WorldBoss wb;
    const dusk::Boss boss = dusk::BossOf(wb, {{"黄昏", ""}}, 0);
    core::GangGroup mg;
    dusk::Fighter role;
    role.attack2 = 1;
    role.maxHp2 = 100;
    engine::ScriptedRandom random;
    for (int i = 0; i < 30; ++i) random.Ints({100, 90});  // both sides dodge every turn
    dusk::Fight f = dusk::FightBoss(mg, boss, role, random);
    EXPECT_EQ(f.state, 0);
    // 62 lines are the meeting, 30 turns of two lines each, and the boss's closing remark. State 0
    // marks a fight that ran out of turns, as against 1 for a win and 2 for the action limit.
    ASSERT_EQ(f.log.size(), 62u);
    EXPECT_EQ(f.log.back(), "<color=red>黄昏</color>说:跟你打太无聊啦");
    EXPECT_EQ(mg.cycleCount, 30);
    EXPECT_EQ(mg.contribution, 30);
}

// The boss's 仙法·天罚 leaves a role at or below 32 % at 1 hit point.
TEST(DuskRules, TheBossPunishmentNeverKills) {
    core::WorldBoss wb;
    const dusk::Boss boss = dusk::BossOf(wb, {{"黄昏", ""}}, 0);
    core::GangGroup mg;
    // Four turns bring 67 to the limit of 71, so the fight ends with state 2 while the role still
    // lives on 1 hit point.
    mg.cycleCount = 67;
    dusk::Fighter role;
    role.attack2 = 1;
    role.maxHp2 = 100;
    engine::ScriptedRandom random;
    // Four turns of the boss's 仙法·天罚 while the player dodges: 100 → 68 → 36 → 4 → 1.
    for (int i = 0; i < 4; ++i) random.Int(100).Int(10).Float(0.01f).Int(1);
    dusk::Fight f = dusk::FightBoss(mg, boss, role, random);
    EXPECT_EQ(f.state, 2);
    EXPECT_FLOAT_EQ(role.hp, 1);
    EXPECT_EQ(
        f.log[8].rfind(
            "[4]怪物使出<color=white><size=50><b>仙法·天罚</b></size></color>对你造成<color=blue>" +
                ui::UIManager::ConvertNum2(3) + "</color>点伤害\n",
            0),
        0u)
        << f.log[8];
    EXPECT_TRUE(Has(f.log[8], "持续5回合"));
    EXPECT_EQ(random.Remaining(), 0u);
}

TEST(DuskRules, TheEndSumsEveryRowAndRaisesALoneFirstFighter) {
    core::WorldBoss wb;
    const dusk::Boss boss = dusk::BossOf(wb, {{"黄昏", ""}}, 0);
    core::GangGroup me;
    me.id = "5";
    // 1e20 is far below the boss's 7e21, yet the lone fighter's row is raised to the bonus, which
    // exceeds the boss's whole health and drives mIndex below 0. The state is left unset here, so
    // no win is recorded and the cycle stays open.
    me.cycleHit = 1e20f;
    wb.gangNumberList = {me};
    dusk::Fight f;
    f.bossMax = boss.maxHp2;
    const std::string alone = dusk::EndFight(wb, f, me, "5", "黄昏", "2026/1/3", 1, 3);
    EXPECT_EQ(wb.gangNumberList[0].cycleHit, dusk::kFirstFighterHit);
    EXPECT_TRUE(Has(alone, "由于你是第一个与黄昏战斗的人"));
    EXPECT_LT(wb.mIndex, 0);

    // With two rows a row above 9e23 is cut (unless it is the first fighter's bonus).
    core::WorldBoss two;
    core::GangGroup big, small;
    big.id = "1";
    big.cycleHit = 1e24f;
    small.id = "2";
    small.cycleHit = 7e20f;
    small.dayHit = 7e20f;
    two.gangNumberList = {big, small};
    dusk::Fight g;
    g.bossMax = boss.maxHp2;
    // State 1 is a win, and it closes the cycle inside EndFight. reset becomes 2 rather than 1,
    // the value from which the Sunday row of the cycle test closes once more.
    g.state = 1;
    const std::string line = dusk::EndFight(two, g, small, "2", "黄昏", "2026/1/3", 1, 3);
    EXPECT_EQ(two.gangNumberList[0].cycleHit, dusk::kRowHitCap);
    EXPECT_TRUE(Has(line, "你赢了这场战斗\n\n本次累计输出: "));
    // The winner's mark joins the member's id with the last two arguments: "2", then 1 and 3 as
    // "1m3".
    EXPECT_EQ(two.lw, "2-1m3-");
    EXPECT_EQ(two.reset, 2);
    EXPECT_EQ(two.timer, std::vector<std::string>{"2026/1/3"});
    EXPECT_EQ(two.numberOfWIN, std::vector<std::string>{"0_0"});
    EXPECT_EQ(two.mIndex, 1.0f) << "the kill closes the cycle";
}

TEST(DuskRules, TheRankingByAverageDamage) {
    core::WorldBoss wb;
    const std::vector<dusk::BossName> names = {{"甲", ""}, {"乙", ""}, {"丙", ""}};
    int32_t height = 0;
    // With no rows the text still has its own-rank line, with rank 0, and the height is the bare
    // 120 that each listed row later adds 40 to.
    EXPECT_EQ(
        dusk::RankText(wb, "1", dusk::BossOf(wb, names, 1), dusk::BossOf(wb, names, 2), &height),
        "<color=red>NULL</color>\n<color=blue>当前输出排行第 0 名</color>");
    EXPECT_EQ(height, 120);

    // Total damage is 100000, 200000 and 300000 over two actions each, so the averages are 50000,
    // 100000 and 150000. The list runs n2, n1, n0, and member "0" finds itself third.
    wb.mIndex = 0.25f;
    for (int i = 0; i < 3; ++i) {
        core::GangGroup r;
        r.id = std::to_string(i);
        r.server = "3";
        r.nickname = "n" + std::to_string(i);
        r.level = 300;
        r.art = i == 0 ? "丐帮" : "无门";
        r.allCount = 2;
        r.cycleCount = 2;
        r.cycleHit = static_cast<float>(100000 * (i + 1));
        wb.gangNumberList.push_back(r);
    }
    const std::string text =
        dusk::RankText(wb, "0", dusk::BossOf(wb, names, 1), dusk::BossOf(wb, names, 2), &height);
    EXPECT_EQ(height, 3 * 40 + 120);
    EXPECT_TRUE(Has(text, "本次共有 3 名成员参与攻打黄昏")) << text;
    // The second boss passed in is the one announced. BossOf gives 丙 level 1000, as no cycle is
    // closed yet, and the text shows it one level higher.
    EXPECT_TRUE(Has(text, "Lv.1001 <color=white><size=50>丙</size></color> 已经到达战场"));
    EXPECT_TRUE(Has(text, "BOSS剩余血量：25.0000%"));
    EXPECT_LT(text.find("n2"), text.find("n0")) << "highest average first";
    EXPECT_TRUE(Has(text,
                    "\n第3名 <color=red>3区</color>Lv.300<color=purple> "
                    "n0</color>:[<color=orange>丐帮</color>]"));
    EXPECT_TRUE(Has(text, "当前输出排行第 3 名"));
}

TEST(DuskRules, ClaimExperienceAndBonus) {
    // The step lies between 238 and 239: the same 1000 is paid whole at 238 and comes to 100 at
    // 239.
    EXPECT_EQ(dusk::ClaimExp(239, 1000), 100);
    EXPECT_EQ(dusk::ClaimExp(238, 1000), 1000);
    // The dashes on both sides keep days apart when the key is searched for in a longer text:
    // "-1-" is not found inside "-11-".
    EXPECT_EQ(dusk::ClaimKey(1), "-1-");
    const std::vector<dusk::Grant> first = dusk::BonusOf(1), last = dusk::BonusOf(8);
    EXPECT_EQ(first[0].count, 10);
    EXPECT_EQ(first[1].count, 200);
    EXPECT_EQ(first[2].count, 20);
    EXPECT_EQ(last[0].count, 45);
    EXPECT_EQ(last[1].count, 480);
    EXPECT_EQ(last[3].count, 2);
}

// --- Brawl ------------------------------------------------------------------------------

core::SanGuoPerson Person(const std::string& id, double ce, int32_t level = 300) {
    // The nickname is "p" plus the id, so id "a" appears as "pa" in the expected texts. The sect
    // name is left unset; a test that needs it sets it or lets PlaceMember do so.
    core::SanGuoPerson p;
    p.id = id;
    p.nick = "p" + id;
    p.ce = ce;
    p.level = level;
    return p;
}

TEST(BrawlRules, ThreeAtRandomThenTheWeakestSect) {
    core::ZhaTianBang z;
    z.alreadyReset = true;
    engine::ScriptedRandom random;
    // The draws are sect indexes: 0 is 炸天帮, 1 云岚宗 and 2 唐门. After three sign-ups the sums are 50,
    // 70 and 100, and from then on the smallest sum decides without a draw.
    random.Ints({2, 0, 1});
    EXPECT_EQ(brawl::PlaceMember(z, Person("1", 100), random), 2);
    // A sign-up after a stored match clears the flag, which marks the lists as belonging to the
    // next match.
    EXPECT_FALSE(z.alreadyReset);
    EXPECT_EQ(brawl::PlaceMember(z, Person("2", 50), random), 0);
    EXPECT_EQ(brawl::PlaceMember(z, Person("3", 70), random), 1);
    EXPECT_EQ(brawl::PlaceMember(z, Person("4", 10), random), 0) << "the smallest sum";
    EXPECT_EQ(z.zha.numberlist.back().gang, "炸天帮");
    EXPECT_EQ(brawl::PlaceMember(z, Person("5", 10), random), 0) << "60 against 70 and 100";
    EXPECT_EQ(brawl::PlaceMember(z, Person("6", 10), random), 0) << "70 against 70: the first";
    EXPECT_EQ(brawl::PlaceMember(z, Person("7", 10), random), 1) << "70 against 80";
    EXPECT_EQ(random.Remaining(), 0u);
    // Equal sums: 炸天帮 first.
    core::ZhaTianBang even;
    even.zha.numberlist = {Person("a", 5)};
    even.yun.numberlist = {Person("b", 5)};
    even.tang.numberlist = {Person("c", 5)};
    EXPECT_EQ(brawl::PlaceMember(even, Person("d", 1), random), 0);
    // Above the cap the power is squeezed, not cut: the first figure is 5e20 as the nearest float,
    // and 6e10 is 6e20 divided by 1e10, so stronger members still rank higher. With the flag set,
    // 300 counts as 3.
    EXPECT_EQ(brawl::SignUpCe(6e20, false), 5.000000100204387e20 + 6e10);
    EXPECT_EQ(brawl::SignUpCe(300, true), 3);
}

TEST(BrawlRules, EqualPowerGoesToTheSecondSide) {
    core::ZhaTianBang z;
    z.zha.numberlist = {Person("a", 10)};
    z.yun.numberlist = {Person("b", 10)};
    z.tang.numberlist = {Person("c", 5)};
    ASSERT_TRUE(brawl::RunMatch(z));
    // 炸天帮 meets 云岚宗 first, and at 10 against 10 the second side wins. That empties 炸天帮, which
    // takes third place, and pb goes on to beat pc.
    EXPECT_EQ(z.pk,
              "第1回合：pb战胜了pa\n<color=green>炸天帮已经无力再战，退出了赛场</color>\n"
              "第2回合：pb战胜了pc\n比赛结束，云岚宗成为了本次帮派大乱斗的霸主");
    EXPECT_EQ(z.FirstStr, std::vector<std::string>{"云岚宗"});
    EXPECT_EQ(z.SecondStr, std::vector<std::string>{"唐门"});
    EXPECT_EQ(z.ThirdStr, std::vector<std::string>{"炸天帮"});
    // num starts at -1, so the first match played is number 0. round already names the next round,
    // 3 after two were fought.
    EXPECT_EQ(z.num, 0);
    EXPECT_EQ(z.round, 3);
    ASSERT_EQ(z.first.size(), 1u);
    // pb has two wins at 2 points each, and pa gets 1 point for its one loss.
    EXPECT_EQ(z.first[0].score, 4);
    EXPECT_EQ(z.third[0].score, 1);
}

// A sect without members leaves at once and is ranked last; with nobody signed up
// nothing is named and the match count stays.
TEST(BrawlRules, AnEmptySectLeavesAtOnce) {
    core::ZhaTianBang z;
    z.zha.numberlist = {Person("a", 10), Person("b", 11)};
    z.yun.numberlist = {Person("c", 12), Person("d", 13)};
    ASSERT_TRUE(brawl::RunMatch(z));
    // The empty sect's farewell comes before round 1, so it takes third place without a fight. Its
    // name is recorded although its list of members stays empty.
    EXPECT_EQ(z.pk.rfind("<color=green>唐门已经无力再战，退出了赛场</color>\n第1回合：", 0), 0u)
        << z.pk;
    EXPECT_EQ(z.ThirdStr.back(), "唐门");
    EXPECT_TRUE(z.third.empty());

    core::ZhaTianBang lone;
    // Both empty sects leave in sect order, 炸天帮 and then 云岚宗, and the one that leaves first ranks
    // lower. A match without a single round still counts, so num becomes 0.
    lone.tang.numberlist = {Person("t", 1)};
    ASSERT_TRUE(brawl::RunMatch(lone));
    EXPECT_EQ(lone.FirstStr.back(), "唐门");
    EXPECT_EQ(lone.SecondStr.back(), "云岚宗");
    EXPECT_EQ(lone.ThirdStr.back(), "炸天帮");
    EXPECT_EQ(lone.num, 0);

    core::ZhaTianBang none;
    EXPECT_FALSE(brawl::RunMatch(none));
    EXPECT_EQ(none.num, -1);
    EXPECT_TRUE(none.FirstStr.empty() && none.SecondStr.empty() && none.ThirdStr.empty());
}

TEST(BrawlRules, TenWinsRetireWithTheLineInTheThreeSectPhaseOnly) {
    core::ZhaTianBang z;
    z.zha.numberlist = {Person("hero", 1000)};
    // The retirement line prints the member's own sect, which Person leaves blank.
    z.zha.numberlist[0].gang = "炸天帮";
    // Twelve weak opponents outlast the ten wins. That 炸天帮 ends third shows both other sects still
    // had members when the hero retired.
    for (int i = 0; i < 6; ++i) {
        z.yun.numberlist.push_back(Person("y" + std::to_string(i), 1));
        z.tang.numberlist.push_back(Person("t" + std::to_string(i), 1));
    }
    ASSERT_TRUE(brawl::RunMatch(z));
    EXPECT_TRUE(Has(
        z.pk, "<color=purple>【炸天帮】</color><color=red>phero连胜10场，已经无力再战</color>\n"))
        << z.pk;
    EXPECT_EQ(z.ThirdStr.back(), "炸天帮");
    // Ten wins at 2 points make 20; retiring adds no point for a loss.
    EXPECT_EQ(z.third[0].score, 20);
    EXPECT_TRUE(Has(brawl::SummaryText(z), "\n炸天帮MVP：phero"));
}

TEST(BrawlRules, TheStoredResultKeepsThePlacesAndOrders) {
    core::ZhaTianBang z;
    z.zha.numberlist = {Person("a", 3)};
    z.zha.sortType = "ce_down";
    z.yun.numberlist = {Person("b", 2)};
    z.tang.numberlist = {Person("c", 1)};
    ASSERT_TRUE(brawl::MatchDue(z));
    ASSERT_TRUE(brawl::RunMatch(z));
    // StoreResult must follow RunMatch: it empties the sign-up lists and sets alreadyReset, so the
    // same match is no longer due, while the three lists of places and the chosen sort order
    // survive.
    brawl::StoreResult(z);
    EXPECT_TRUE(z.alreadyReset);
    EXPECT_TRUE(z.zha.numberlist.empty() && z.yun.numberlist.empty() && z.tang.numberlist.empty());
    EXPECT_EQ(z.zha.sortType, "ce_down");
    EXPECT_EQ(z.first.size() + z.second.size() + z.third.size(), 3u);
    EXPECT_FALSE(brawl::MatchDue(z));
    // Match number 0 is shown as the first, 第1届. The champion's name is part of the key under
    // which a claim is remembered.
    EXPECT_EQ(brawl::RewardKey(z), "第1届" + z.FirstStr[0]);
    EXPECT_EQ(brawl::TitleText(z), "第1届帮派大乱斗");
}

TEST(BrawlRules, RewardsByPlace) {
    struct Case {
        int place;
        int32_t dishes, gold;
    };
    // A score of 6 gives 600 dishes in second place, a fifth more (720) for first and a fifth less
    // (480) for third. Gold equals the score, and the champion's extra 10 makes 16.
    for (const Case& c : {Case{2, 600, 6}, Case{1, 720, 16}, Case{3, 480, 6}}) {
        SCOPED_TRACE(c.place);
        const brawl::Reward r = brawl::RewardOf(c.place, 6, 300);
        EXPECT_FALSE(r.refused);
        EXPECT_EQ(r.dishes, c.dishes);
        EXPECT_EQ(r.gold, c.gold);
    }
    // At level 255 the 600 dishes of second place are halved to 300. A score of 31 is treated as
    // broken data and refused outright.
    EXPECT_EQ(brawl::RewardOf(2, 6, 255).dishes, 300);
    EXPECT_TRUE(brawl::RewardOf(1, 31, 300).refused);
    EXPECT_EQ(brawl::RewardOf(1, 6, 300).head,
              "本次帮派大乱斗，你所在的帮派排名第 <size=50><color=red>1</color></size> "
              "积分额外获得10，奖励如下");
}

TEST(BrawlRules, BetsSettle) {
    // The bet is kept with its colour tag, so the champion's name has to be recognised inside it.
    // A factor of 1 adds nothing to the doubled stake: 5000 returns 10000.
    brawl::Bet won = brawl::SettleBet(5000, "<color=#FF0000>云岚宗</color>", "云岚宗", 1);
    EXPECT_TRUE(won.won);
    EXPECT_EQ(won.granted, 10000);
    EXPECT_EQ(won.text,
              "\n恭喜你猜中了本次帮派大乱斗的霸主\n获得双倍竞猜奖励：10000灵石\n"
              "会员和爵位额外加成获得：0灵石");
    EXPECT_EQ(brawl::SettleBet(5000, "x", "云岚宗", 1.5f).granted, 0);
    // The last argument scales the doubled stake: 2000 * 2 * 1.5 = 6000. On a wrong guess it
    // changes nothing and 0 is granted.
    EXPECT_EQ(brawl::SettleBet(2000, "唐门", "唐门", 1.5f).granted, 6000);
    EXPECT_EQ(brawl::SettleBet(1000, "唐门", "云岚宗", 1).text,
              "\n很遗憾你没有猜中本次的帮派大乱斗霸主\n<color=red>损失1000灵石</color>");
    // No stake counts as settled, whereas 1234, which is not a stake the rules know, stays
    // unsettled.
    EXPECT_TRUE(brawl::SettleBet(0, "", "唐门", 1).settles);
    EXPECT_FALSE(brawl::SettleBet(1234, "唐门", "唐门", 1).settles);
}

TEST(BrawlRules, TheRankingOfTheMatchDayListsAtMostAHundred) {
    core::ZhaTianBang z;
    for (int i = 0; i < 101; ++i) {
        core::SanGuoPerson p = Person(std::to_string(i), 1);
        // Scores fall from 200 to 100 without ties, so id "100" is number 101, just past the list,
        // and id "1" with 199 is second.
        p.score = 200 - i;
        z.first.push_back(p);
    }
    const std::string text = brawl::RankText(z, true, "100");
    EXPECT_TRUE(Has(text, "你本次没有参赛或者排名在百名之外"));
    EXPECT_TRUE(Has(text, "\n第100名 "));
    EXPECT_FALSE(Has(text, "\n第101名 "));
    const std::string mine = brawl::RankText(z, true, "1");
    EXPECT_EQ(
        mine.rfind("<color=blue><size=45>本次帮派大乱斗比赛结果</size></color>\n<color=red>第2名",
                   0),
        0u);
    // Other days: every sign-up by power.
    core::ZhaTianBang week;
    // With the flag false the sects are merged into one list ordered by power, which puts pb (9)
    // before pa (1) although 炸天帮 is the first sect.
    week.zha.numberlist = {Person("a", 1)};
    week.tang.numberlist = {Person("b", 9)};
    const std::string list = brawl::RankText(week, false, "x");
    EXPECT_LT(list.find("pb"), list.find("pa"));
    EXPECT_TRUE(Has(list, "本次帮派大乱斗参赛名单"));
}

TEST(BrawlRules, TheMatchTextMarksTheRolesName) {
    core::ZhaTianBang z;
    z.pk = "第1回合：青云战胜了白\n第2回合：白战胜了青云\n";
    // The mark goes in front of the name wherever it stands, as winner in the first round and as
    // loser in the second.
    EXPECT_EQ(brawl::PkText(z, "青云"),
              "第1回合：<color=orange>我的回合</color>青云战胜了白\n第2回合：白战胜了<color="
              "orange>我的回合</color>青云\n");
    std::vector<core::SanGuoPerson> four = {Person("1", 0), Person("2", 0), Person("3", 0),
                                            Person("4", 0)};
    // At most three names are joined, and each keeps its separator, the last one too.
    EXPECT_EQ(brawl::NewMethod3(four), "p1、p2、p3、");
    EXPECT_EQ(brawl::NewMethod3({}), "");
}

TEST(BrawlRules, TheCountsNameEachSectsLeader) {
    core::ZhaTianBang z;
    // pa and pb tie at 5, and the one listed first leads. In 唐门 the stronger pe leads although pd
    // signed up earlier.
    z.zha.numberlist = {Person("a", 5), Person("b", 5)};
    z.yun.numberlist = {Person("c", 1)};
    EXPECT_EQ(brawl::NumberCountText(z), "") << "only with all three sects filled";
    z.tang.numberlist = {Person("d", 2), Person("e", 3)};
    const std::string text = brawl::NumberCountText(z);
    EXPECT_EQ(text.rfind("已报名人数：5人\n炸天帮帮主<color=red>pa</color>带领2人 共", 0), 0u)
        << text;
    EXPECT_TRUE(Has(text, "战力\n唐门门主<color=red>pe</color>带领2人 共"));
}

}  // namespace
