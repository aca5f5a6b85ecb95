// The dream realm's rules: the tables refused with table, row and column named, the
// monster of a floor (table rows, newbie floors, overflow rows, the floors past
// 100,000,000), the fight's damage floors leading to a time-out loss, the floor-step
// table, the sweep yield table counted in 64 bits and the dragon balls.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/random.hpp"
#include "modes/dream_rules.hpp"
#include "ui/ui_manager.hpp"

namespace {

// FightDream takes a text function for the numbers in its log lines, so the fight tests pass this
// one. A damage of 1 has to come out as "1" for the expected log lines to match.
std::string Myriad(double v) { return ui::UIManager::ConvertNum2(v); }

// A table of `rows` rows: row r is "M<r>,妖<r>,<r>" and the numbers 100 r, 10 r, 1000 r,
// 1, 2, 3, 4.
std::string Table(int rows) {
    // The heading counts as row 0, so Table(101) holds rows M1 to M100 and its last row has index
    // 100. '#' parts the rows and ',' the ten columns.
    std::string t = "id,name,level,a,d,h,hit,dodge,crit,res";
    for (int r = 1; r < rows; ++r) {
        const std::string n = std::to_string(r);
        t += "#M" + n + ",妖" + n + "," + n + "," + std::to_string(100 * r) + "," +
             std::to_string(10 * r) + "," + std::to_string(1000 * r) + ",1,2,3,4";
    }
    return t;
}

// A failed parse is reported without stopping the test and gives an empty list, so later failures
// in the same test may only follow from this one.
std::vector<modes::DreamRow> Rows(int rows) {
    std::string error;
    auto parsed = modes::ParseDreamTable("Config/S0/DreamVip", Table(rows), error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? *parsed : std::vector<modes::DreamRow>{};
}

TEST(DreamTable, BrokenTablesAreRefusedNamingTableRowAndColumn) {
    struct Case {
        std::string text;
        const char* error;
    };
    // The searched text must occur in the table: find would otherwise give npos and replace would
    // throw. The leading '#' and the comma after the id keep "#M9," from matching row 90.
    auto edit = [](std::string text, const std::string& from, const std::string& to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // Rows count from the heading as 0 and columns from 0 as well. Dropping the tenth value of M7
    // is therefore reported as row 7, column 9.
    const std::string shortRow =
        edit(Table(101), "#M7,妖7,7,700,70,7000,1,2,3,4", "#M7,妖7,7,700,70,7000,1,2,3");
    const std::string badLevel = edit(Table(101), "#M9,妖9,9,", "#M9,妖9,九,");
    // Row 110 exists only in the longer table. It shows that rows beyond the required 101 are
    // checked too, not just counted.
    const std::string badNumber =
        edit(Table(120), "#M110,妖110,110,11000", "#M110,妖110,110,x1000");
    // Table(100) is the heading plus 99 monsters, one row short of the minimum. The error text is
    // compared whole, so a change of wording in the parser must be repeated here.
    const Case cases[] = {
        {Table(100), "Config/S0/DreamVip: 100 rows, at least 101 needed"},
        {shortRow, "Config/S0/DreamVip row 7 column 9: missing (ten columns needed)"},
        {badLevel, "Config/S0/DreamVip row 9 column 2: not an integer"},
        {badNumber, "Config/S0/DreamVip row 110 column 3: not a number"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(modes::ParseDreamTable("Config/S0/DreamVip", c.text, error));
        EXPECT_EQ(error, c.error);
    }
}

TEST(DreamTable, TheFivePackagedTablesLoad) {
    for (const modes::DreamRealm& realm : modes::DreamRealms()) {
        const std::string path = std::string("Config/S0/") + realm.kind;
        std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/" + path + ".txt");
        // A table that can't be opened ends the whole test here, so the realms after it are not
        // checked in that run.
        ASSERT_TRUE(in) << path;
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto rows = modes::ParseDreamTable(path, text.str(), error);
        ASSERT_TRUE(rows) << error;
        EXPECT_GE(rows->size(), 101u);
        // Floor 1 of every realm is a fight a role entering the outer domain can win.
        const core::Monster3 m = modes::DreamMonster(1, realm.kind, 1, *rows);
        EXPECT_GT(m.maxHp4, 0);
        EXPECT_FALSE(m.id.empty());
    }
}

TEST(DreamMonster, RowsNewbieFloorsAndOverflow) {
    const std::vector<modes::DreamRow> rows = Rows(101);
    // Floor 10: name row 12, stat row 11; the VIP realm below floor 30,000 has HP x 0.61
    // and defence x 0.35, attack over 16.1.
    core::Monster3 m = modes::DreamMonster(10, "DreamVip", 10, rows);
    EXPECT_EQ(m.nickName, "妖12");
    EXPECT_EQ(m.id, "M12");
    EXPECT_EQ(m.level, 12);
    EXPECT_EQ(m.type, "DreamVip");
    EXPECT_FLOAT_EQ(static_cast<float>(m.attack4), 1100.0f / 16.1f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.defence4), 110.0f * 0.35f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.maxHp4), 11000.0f * 0.61f);
    // The monster enters the fight at full health, so hp has to be set after the realm's HP factor
    // is applied: 11000 x 0.61 = 6710 for both.
    EXPECT_EQ(m.hp, m.maxHp4);
    EXPECT_FLOAT_EQ(m.Gold, 5.6e10f);
    EXPECT_FLOAT_EQ(m.Exp, 1.2e11f);
    // A newbie floor is weaker and says so; a negative floor counts as floor 0.
    m = modes::DreamMonster(-5, "DreamVip", 0, rows);
    // Floor 0 takes name row 2 and stat row 1, the same offsets of 2 and 1 as floor 10. Its HP is
    // 1000 x 0.04 x 0.61 = 24.4.
    EXPECT_EQ(m.nickName, "妖2<color=#00ff00>★萌新★</color>");
    EXPECT_FLOAT_EQ(static_cast<float>(m.maxHp4), 1000.0f * 0.04f * 0.61f);
    // Past the last row the last row is scaled by 3% a floor: floor 200 is 4 times row 100.
    m = modes::DreamMonster(200, "DreamVip", 200, rows);
    // The factor is 1 + 0.03 x (200 - 100) = 4, and the realm's own divisor of 16.1 still applies
    // on top. The hit rate is scaled as well and then tripled: 4 x 1 x 3 = 12.
    EXPECT_FLOAT_EQ(static_cast<float>(m.attack4), 4 * 10000.0f / 16.1f);
    EXPECT_FLOAT_EQ(static_cast<float>(m.hitRate), 4 * 1.0f * 3);
    // The realms' own rewards.
    EXPECT_FLOAT_EQ(modes::DreamMonster(1, "DreamExp", 1, rows).Exp, 1.2e12f);
    EXPECT_FLOAT_EQ(modes::DreamMonster(1, "DreamGold", 1, rows).Gold, 5.6e11f);
}

TEST(DreamMonster, FloorsPastOneHundredMillionUseTheBaseLines) {
    const std::vector<modes::DreamRow> rows = Rows(101);
    const core::Monster3 m = modes::DreamMonster(100'000'001, "DreamEquip", 100'000'001, rows);
    // The lines count floors from 100,000,000, so this first floor has b = 1 and no further
    // factor. An HP near 2.53e42 is past the float range of about 3.4e38, which is why these stats
    // must stay double.
    EXPECT_DOUBLE_EQ(m.attack4, 7.14549e22 + 1.78e30);
    EXPECT_DOUBLE_EQ(m.defence4, 3.69237e32 + 9.18e37);
    EXPECT_DOUBLE_EQ(m.maxHp4, 1.01954e37 + 2.53e42);
    const core::Monster3 far = modes::DreamMonster(500'000'001, "DreamEquip", 500'000'001, rows);
    // Here b is the floor less 100,000,000, while the extra factor counts from 200,000,000: 1 +
    // 1.61 x 30 gives about 49.3. Dividing the attack by its base line leaves that factor alone to
    // compare.
    const double b = 400'000'001;
    const float ka = 1 + 1.61f * static_cast<float>(300'000'001) / 10'000'000 + 2e-5f;
    EXPECT_NEAR(far.attack4 / (7.14549e22 * b + 1.78e30), ka, 1e-4);
}

TEST(DreamMultipliers, FateAndTop) {
    // Fate does not simply rise with the floor: it climbs in steps to 1.5, is back at 1 by 800,000
    // and is above 1 again at 1,500,000. The samples lie inside the bands and do not fix their
    // edges.
    EXPECT_FLOAT_EQ(modes::DreamFate(200'000), 1);
    EXPECT_FLOAT_EQ(modes::DreamFate(250'000), 1.2f);
    EXPECT_FLOAT_EQ(modes::DreamFate(350'000), 1.35f);
    EXPECT_FLOAT_EQ(modes::DreamFate(450'000), 1.5f);
    EXPECT_FLOAT_EQ(modes::DreamFate(800'000), 1);
    EXPECT_GT(modes::DreamFate(1'500'000), 1);
    EXPECT_FLOAT_EQ(modes::DreamMultiplier(5'000'000), 1);
    // 16,000,000: 16e6 / 1.61e6 + 2.3 * 1 * (1.61 * 11 * 1.61 * 2).
    EXPECT_NEAR(modes::DreamMultiplier(16'000'000), 16e6 / 1.61e6 + 2.3 * 1.61 * 11 * 1.61 * 2,
                1e-3);
}

TEST(DreamFight, DamageFloorsLeadToATimeOutLoss) {
    core::Player p;
    p.attack4 = 5;
    p.defence4 = 1e9;
    p.maxHp4 = 100;
    p.finalHit = 1;
    core::Monster3 m;
    m.nickName = "幻妖";
    m.level = 3;
    m.attack4 = 10;
    m.defence4 = 1e6;
    m.hp = m.maxHp4 = 1e9;
    combat::Log<double> log;
    // Attack 5 against defence 1e6 and attack 10 against 1e9 both fall to the minimum of 1 a
    // strike, so neither side can finish the other in 30 turns.
    const combat::Result r = modes::FightDream(p, m, 30, Myriad, log);
    EXPECT_EQ(r.outcome, combat::Outcome::TimedOut);
    // Each turn logs two strikes, the role's first: 30 x 2 = 60 values. logvalue[i] is the struck
    // side's remaining health and belongs to log[i + 1], because the meeting line has no value.
    // With the closing line that makes 62 lines.
    ASSERT_EQ(log.logvalue.size(), 60u);
    EXPECT_EQ(log.log[0], "你遇到了Lv.3 幻妖");
    EXPECT_EQ(log.log[1],
              "[1]你使出<color=red>基本剑术</color>对怪物造成<color=yellow>1</color>点伤害");
    EXPECT_EQ(log.log[2],
              "[1]怪物使出<color=blue>普通攻击</color>对你造成<color=blue>1</color>点伤害");
    EXPECT_DOUBLE_EQ(log.logvalue[0], 1e9 - 1);
    EXPECT_DOUBLE_EQ(log.logvalue[59], 100 - 30);
    EXPECT_EQ(log.log.back(), "<color=red>幻妖</color>说:跟你打太无聊啦");
    EXPECT_EQ(log.log.size(), 62u);
    // The turn limit is held at 100 at most.
    p.maxHp4 = 1e6;
    // More health is needed here, since 100 HP would run out in turn 100 at 1 a turn. A time-out
    // reports the turn after the last, 101. The same log is passed again and holds 200 values, not
    // 260, so a fight starts it afresh.
    EXPECT_EQ(modes::FightDream(p, m, 500, Myriad, log).roundNum, 101);
    EXPECT_EQ(log.logvalue.size(), 200u);
}

TEST(DreamFight, ARoleAtZeroLosesAndAStrongRoleWins) {
    core::Player p;
    p.attack4 = 100;
    p.defence4 = 0;
    p.maxHp4 = 10;
    p.finalHit = 2;
    core::Monster3 m;
    m.nickName = "幻妖";
    m.attack4 = 100;  // 5 a strike
    m.hp = m.maxHp4 = 1e9;
    combat::Log<double> log;
    combat::Result r = modes::FightDream(p, m, 30, Myriad, log);
    EXPECT_EQ(r.outcome, combat::Outcome::Lost);
    // Two strikes of 5 use up the 10 HP in turn 2. A decided fight reports the turn it ended in,
    // unlike a time-out, which reports one more.
    EXPECT_EQ(r.roundNum, 2);
    EXPECT_EQ(log.log.back(), "你被<color=red>幻妖</color>击败");
    m.hp = m.maxHp4 = 400;  // 200 a strike
    r = modes::FightDream(p, m, 30, Myriad, log);
    EXPECT_TRUE(r.won());
    // Two strikes of 200 end it in turn 2. The role's first strike of that turn decides, before
    // the monster's second would take its last 5 HP.
    EXPECT_EQ(r.roundNum, 2);
    // A win adds no closing line, so only the meeting line lacks a value; a time-out has two such
    // lines.
    EXPECT_EQ(log.log.size(), log.logvalue.size() + 1);
}

TEST(DreamStep, TheFloorStepTable) {
    struct Case {
        int32_t current;
        int turn;
        int32_t jumpBefore;
        int64_t step;
        int32_t jumpAfter;
    };
    // The bands end at 1,000, 10,000 and 500,000 inclusive, with steps of 5, 100 and 501. Above
    // that the step is the jump itself. A quick win also renews the jump on the low floors, where
    // the step does not use it.
    const Case cases[] = {
        {1, 3, 10'001, 5, 20'001},
        {1'000, 3, 10'001, 5, 20'001},
        {1'001, 3, 10'001, 100, 20'001},
        {10'000, 3, 10'001, 100, 20'001},
        {10'001, 3, 10'001, 501, 20'001},
        {500'000, 3, 10'001, 501, 20'001},
        {500'001, 3, 10'001, 20'001, 20'001},
        {600'000, 12, 10'001, 20'001, 20'001},
        {5'000'001, 12, 20'001, 1'000'001, 1'000'001},
        {6'000'000, 12, 10'001, 1'000'001, 1'000'001},
        // A win in turn 100 keeps the step of the previous win.
        {600'000, 100, 10'001, 10'001, 10'001},
        {600'000, 100, 1'000'001, 1'000'001, 1'000'001},
    };
    for (const Case& c : cases) {
        int32_t jump = c.jumpBefore;
        // The jump is passed by reference and carries over from win to win, so each case starts
        // from its own copy.
        EXPECT_EQ(modes::DreamStep(c.current, c.turn, jump), c.step) << c.current;
        EXPECT_EQ(jump, c.jumpAfter) << c.current;
    }
    int32_t jump = 10'001;
    modes::DreamAdvance a = modes::DreamWinFloors(1'000, 999, 5, jump);
    EXPECT_EQ(a.current, 1'005);
    // The highest floor cleared is the one below the new current floor, 1,005 - 1, and the food is
    // twice the step. In the next win 1,100 is below the record of 5,000, so the record stays.
    EXPECT_EQ(a.highest, 1'004);
    EXPECT_EQ(a.food, 10);
    a = modes::DreamWinFloors(1'001, 5'000, 5, jump);
    EXPECT_EQ(a.current, 1'101);
    EXPECT_EQ(a.highest, 5'000);
    EXPECT_EQ(a.food, 200);
    a = modes::DreamWinFloors(600'000, 0, 12, jump);
    EXPECT_EQ(a.food, 40'002);
    // The last floors cannot run the floor past the 32-bit record.
    jump = 1'000'001;
    // Turn 100 keeps the jump of 1,000,001, and the sum 2,148,000,001 exceeds INT32_MAX
    // (2,147,483,647), so the floor is held there.
    a = modes::DreamWinFloors(2'147'000'000, 0, 100, jump);
    EXPECT_EQ(a.current, INT32_MAX);
}

TEST(DreamSweep, TheYieldTableIn64Bits) {
    struct Case {
        const char* kind;
        int64_t floors;
        bool maxOrgan;
        modes::DreamYield want;
    };
    // Starts from a default yield, so a case names only what its realm gives and the comparisons
    // below also catch goods that should be absent.
    auto y = [](auto edit) {
        modes::DreamYield v;
        edit(v);
        return v;
    };
    // Each 2,000,000,000 of stones, cards or rice is exchanged for 20 of the better item and the
    // rest is kept: 400,000,001 x 5 = 2,000,000,005 gives 20 essences and 5 stones. VIP points, 30
    // a floor, are cut at 2,000,000,000 instead. Shards are one per 20 full floors: 45 gives 2.
    const Case cases[] = {
        {"DreamEquip", 57, false, y([](auto& v) { v.stones = 285, v.iceStones = 57; })},
        {"DreamEquip", 19, true, y([](auto& v) { v.fragments = true, v.shards = 0; })},
        {"DreamEquip", 45, true, y([](auto& v) { v.fragments = true, v.shards = 2; })},
        {"DreamEquip", 400'000'001, false,
         y([](auto& v) { v.stones = 5, v.essences = 20, v.iceStones = 400'000'001; })},
        {"DreamYB", 100, false, y([](auto& v) { v.cards = 700, v.rice = 300; })},
        {"DreamYB", 285'714'286, false,
         y([](auto& v) { v.cards = 2, v.talismans = 20, v.rice = 857'142'858; })},
        {"DreamYB", 2'000'000'000, false,
         y([](auto& v) { v.cards = 0, v.talismans = 140, v.rice = 0, v.richRice = 60; })},
        {"DreamVip", 66'666'666, false, y([](auto& v) { v.vip = 1'999'999'980; })},
        {"DreamVip", 66'666'667, false, y([](auto& v) { v.vip = 2'000'000'000; })},
        {"DreamVip", 3'000'000'000, false, y([](auto& v) { v.vip = 2'000'000'000; })},
        {"DreamExp", 57, false, y([](auto&) {})},
    };
    for (const Case& c : cases) {
        const modes::DreamYield got = modes::DreamSweepYield(c.kind, c.floors, c.maxOrgan);
        const modes::DreamYield& w = c.want;
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.floors));
        EXPECT_EQ(got.fragments, w.fragments);
        EXPECT_EQ(got.shards, w.shards);
        EXPECT_EQ(got.stones, w.stones);
        EXPECT_EQ(got.iceStones, w.iceStones);
        EXPECT_EQ(got.essences, w.essences);
        EXPECT_EQ(got.cards, w.cards);
        EXPECT_EQ(got.talismans, w.talismans);
        EXPECT_EQ(got.rice, w.rice);
        EXPECT_EQ(got.richRice, w.richRice);
        EXPECT_EQ(got.vip, w.vip);
    }
    // The loop above does not compare the floors field. The floor count itself is held at
    // 2,000,000,000, and the argument needs 64 bits to hold 3,000,000,000.
    EXPECT_EQ(modes::DreamSweepYield("DreamVip", 3'000'000'000, false).floors, 2'000'000'000);
}

TEST(DreamSweep, DragonBallsTakeTurnsInTheShuffledOrder) {
    int32_t lz = 250;
    // A ball comes only when the counter enters a new hundred: 250 + 40 = 290 stays in the same
    // one, but the counter still moves.
    EXPECT_EQ(modes::DreamBall(40, 41, 31524, lz), "");
    EXPECT_EQ(lz, 290);
    lz = 250;
    // (250 + 50) / 100 mod 5 = 3: the fourth digit of 31524.
    EXPECT_EQ(modes::DreamBall(50, 51, 31524, lz), "二星龙珠");
    EXPECT_EQ(lz, 300);
    // From floor 101 on every sweep gives a blind box and the counter stays.
    EXPECT_EQ(modes::DreamBall(57, 101, 31524, lz), "龙珠盲盒");
    EXPECT_EQ(lz, 300);
    // An order that was never shuffled has zeros: no ball.
    lz = 0;
    // The counter reaches 100, so position 1 is read, and the second digit of 10000 is 0. The
    // sweep is counted although no ball is given.
    EXPECT_EQ(modes::DreamBall(100, 100, 10000, lz), "");
    EXPECT_EQ(lz, 100);

    engine::ScriptedRandom random;
    // One number is drawn for each position from 0 to 4, in that order, and names the digit to
    // swap with. Swaps keep the digits 1 to 5, so a shuffled order has no zero.
    random.Ints({4, 0, 0, 1, 2});
    // 12345 -> swap(0,4) 52341 -> swap(1,0) 25341 -> swap(2,0) 35241 -> swap(3,1) 34251
    // -> swap(4,2) 34152.
    EXPECT_EQ(modes::ShuffleBallOrder(random), 34152);
}

TEST(DreamText, DefaultNumberForms) {
    EXPECT_EQ(modes::DreamNumberText(57), "57");
    EXPECT_EQ(modes::DreamNumberText(0.5), "0.5");
    EXPECT_EQ(modes::DreamNumberText(1.2e12), "1200000000000");
    // Large values change to the exponent form, with a signed exponent; 1.2e12 above is still
    // written out in full.
    EXPECT_EQ(modes::DreamNumberText(1e15), "1E+15");
    EXPECT_EQ(modes::DreamNumberText(2.5e20), "2.5E+20");
    EXPECT_FLOAT_EQ(static_cast<float>(modes::DreamFoodLimit(0)), 9.9e12f);
    // 10,000 still belongs to the middle band and 10,001 starts the next. The limits are compared
    // as floats, so double rounding beyond float precision does not matter.
    EXPECT_FLOAT_EQ(static_cast<float>(modes::DreamFoodLimit(10'000)), 1.65e13f);
    EXPECT_FLOAT_EQ(static_cast<float>(modes::DreamFoodLimit(10'001)), 2.64e13f);
}

}  // namespace
