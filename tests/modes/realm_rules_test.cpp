// The immortal realm's rules: the tables refused row by row, the soaring level window,
// a scripted soaring fight line by line, the skill table of both engines as cases, the
// tiger-year dodges, the turn limit, the dungeon's next floor and the sweep's payment.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <utility>
#include <memory>
#include <string>
#include <vector>

#include "data/services/game_services.hpp"
#include "data/services/not_built.hpp"
#include "engine/services/random.hpp"
#include "modes/realm_fight.hpp"
#include "modes/realm_rules.hpp"
#include "modes/realm_tables.hpp"
#include "ui/ui_manager.hpp"

namespace {

// The game screen's myriad-unit texts, which the fights' lines use.
class MyriadScreen : public services::NotBuiltGameScreen {
public:
    std::string ConvertNum2(double number) override { return ui::UIManager::ConvertNum2(number); }
};

// Installs the number-formatting screen before each test, because the fight's lines ask the
// installed services for it. The scope is a member, so it lasts as long as the test body. The
// table, window and sweep tests use plain TEST and do without it.
class RealmTest : public ::testing::Test {
protected:
    void SetUp() override { scope->Install(std::make_shared<MyriadScreen>()); }
    services::GameServices::Scope scope;
};

// Builds a role whose two attribute sets hold equal values, so the same numbers serve the float
// and the double engine. The skill list is emptied first, so it holds exactly the given names in
// turn order. Current HP is not set here: the fights start the role from its maximum of 5000.
core::Player Role(std::vector<std::string> skills) {
    core::Player p;
    p.nickName = "青云子";
    p.attack2 = 1000;
    p.defence2 = 100;
    p.maxHp2 = 5000;
    p.finalHit = 1;
    p.attack4 = 1000;
    p.defence4 = 100;
    p.maxHp4 = 5000;
    p.mo.alreadySkill.clear();
    for (std::string& s : skills) {
        core::Skill k;
        k.nickName = std::move(s);
        p.mo.alreadySkill.push_back(std::move(k));
    }
    return p;
}

// N picks the engine: float for the soaring fight, double for the dungeon. The HP is passed twice,
// as current and maximum, so the monster starts at full health.
template <class N>
modes::RealmFoe<N> Foe(N attack, N defence, N hp) {
    return {"石妖", attack, defence, hp, hp};
}

// --- Tables ---------------------------------------------------------------------------

TEST(RealmTables, SoarRowsBecomeMonstersInTableOrder) {
    // Rows end with "&" and the first two are headings, so three monsters remain. The madeType
    // column, 1 or 3 here, is what SoarKind sorts by.
    const std::string text =
        "序号,编号,名称,等级,类型,攻击,防御,生命,金币,经验,技能&\n"
        "index,id,nickName,level,madeType,attack2,defence2,maxHp2,gold,exp,skill&\n"
        "0,S1,山魈,351,1,1.5e9,2e8,3e10,351,351,爪击&\n"
        "1,B1,魔君,360,3,4e9,5e8,9e10,360,360,魔焰&\n"
        "2,S2,树妖,352,1,1.6e9,2.1e8,3.1e10,352,352,缠绕&\n";
    std::string error;
    auto all = modes::ParseSoarTable(text, error);
    ASSERT_TRUE(all) << error;
    ASSERT_EQ(all->size(), 3u);
    EXPECT_EQ((*all)[1].nickName, "魔君");
    EXPECT_EQ((*all)[1].level, 360.0f);
    EXPECT_EQ((*all)[1].maxHp2, 9e10f);
    // The table has a single HP column; it must fill the current HP too, or the monster would not
    // start at full health.
    EXPECT_EQ((*all)[1].hp, 9e10f);
    EXPECT_EQ((*all)[1].skill, "魔焰");
    // The parser leaves this flag off even for a row of the boss kind, so code that needs the kind
    // has to go through SoarKind.
    EXPECT_FALSE((*all)[1].boss);
    const auto normal = modes::SoarKind(*all, modes::kNormalKind);
    ASSERT_EQ(normal.size(), 2u);
    // Picking a kind keeps the table's order: S2 comes second although the boss row stands between
    // the two normal ones.
    EXPECT_EQ(normal[1].id, "S2");
    EXPECT_EQ(modes::SoarKind(*all, modes::kBossKind).size(), 1u);
}

TEST(RealmTables, ABrokenRowRefusesTheTableNamingRowAndColumn) {
    // Two heading rows are skipped unchecked, so one column each is enough. Rows and columns in
    // the messages count from 0: the first monster is row 2, and the level, its fourth field, is
    // column 3.
    const std::string head = "h&h&";
    const struct {
        const char* row;
        const char* error;
    } kCases[] = {
        // Ten columns: the skill column is missing.
        {"0,S1,山魈,351,1,1.5e9,2e8,3e10,351,351",
         "Config/MonsterSoar row 2 column 10 (skill): missing, the row has 10 columns"},
        {"0,S1,山魈", "Config/MonsterSoar row 2 column 3 (level): missing, the row has 3 columns"},
        {"0,S1,山魈,三百,1,1.5e9,2e8,3e10,351,351,爪击",
         "Config/MonsterSoar row 2 column 3 (level): \"三百\" is not a whole number"},
        {"0,S1,山魈,351,1,1.5e9,2e8,lots,351,351,爪击",
         "Config/MonsterSoar row 2 column 7 (maxHp2): \"lots\" is not a number"},
    };
    for (const auto& c : kCases) {
        std::string error;
        EXPECT_FALSE(modes::ParseSoarTable(head + c.row, error)) << c.row;
        // The whole message is compared, because the row, the column and the offending text are
        // what leads to the broken cell. With several columns missing, the first one the parser
        // needs is named: a row of three columns fails at level, not at skill.
        EXPECT_EQ(error, c.error);
    }
}

// Generates a dungeon table with one heading row and the same number of rows for each of the six
// locations. The values encode their place: location 4, k = 5 gives id X4_5, level 6, attack 105,
// defence 10 and HP 1005. `extra` is put before the closing "&", so it must bring its own leading
// "&".
std::string DungeonText(int rowsPerLocation, const std::string& extra = "") {
    std::string t = "id^nick^level^mType^attack^defence^hp";
    for (int loc = 1; loc <= 6; ++loc)
        for (int k = 0; k < rowsPerLocation; ++k)
            t += "&X" + std::to_string(loc) + "_" + std::to_string(k) + "^妖" + std::to_string(k) +
                 "^" + std::to_string(k + 1) + "^" + std::to_string(loc) + "^" +
                 std::to_string(100 + k) + "^10^" + std::to_string(1000 + k);
    return t + extra + "&";
}

TEST(RealmTables, DungeonFloorsByLocationAndTheirRefusals) {
    std::string error;
    auto floors = modes::ParseDungeonTable(DungeonText(691), error);
    ASSERT_TRUE(floors) << error;
    // Index 3 is location 4: the outer array counts from 0, while the table's mType column and the
    // messages count locations from 1.
    EXPECT_EQ((*floors)[3].size(), 691u);
    EXPECT_EQ((*floors)[3][5].level, 6);
    EXPECT_EQ((*floors)[3][5].attack, 105.0);
    EXPECT_EQ((*floors)[3][5].maxHp, 1005.0);
    // A location without row 690 has nothing to scale from.
    EXPECT_FALSE(modes::ParseDungeonTable(DungeonText(690), error));
    // 690 rows are numbered 0 to 689, so row 690 is the one lacking. The first location is
    // reported and the table is refused as a whole.
    EXPECT_EQ(error, "A_New_Config/xianjieFuben: location 1 has 690 rows, it needs rows 0 to 690");
    // A row of 2 to 6 columns is refused, not read past its end.
    EXPECT_FALSE(modes::ParseDungeonTable(DungeonText(691, "&Y^妖^7^1^9"), error));
    // The heading is row 0 and 6 x 691 = 4146 floor rows follow, which makes the appended row
    // number 4147. Its fifth field is the attack, so defence, column 5, is the first one missing.
    EXPECT_EQ(
        error,
        "A_New_Config/xianjieFuben row 4147 column 5 (defence): missing, the row has 5 columns");
    EXPECT_FALSE(modes::ParseDungeonTable(DungeonText(691, "&Y^妖^7^9^1^1^1"), error));
    EXPECT_EQ(
        error,
        "A_New_Config/xianjieFuben row 4147 column 3 (mType): \"9\" is no location from 1 to 6");
}

// Runs the shipped files through the same parsers, so an edit to the data that breaks a row fails
// here with the parser's own message naming the row and column.
TEST(RealmTables, ThePackagedTablesLoad) {
    for (const char* path : {modes::kSoarTable, modes::kDungeonTable}) {
        std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/" + path + ".txt");
        ASSERT_TRUE(in) << path;
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        // The comparison goes through std::string so that the characters are compared, not two
        // pointers.
        if (std::string(path) == modes::kSoarTable) {
            auto all = modes::ParseSoarTable(text.str(), error);
            ASSERT_TRUE(all) << error;
            // Twelve is the length of the longest level window, so each kind can fill it.
            EXPECT_GE(modes::SoarKind(*all, modes::kNormalKind).size(), 12u);
            EXPECT_GE(modes::SoarKind(*all, modes::kBossKind).size(), 12u);
        } else {
            auto floors = modes::ParseDungeonTable(text.str(), error);
            ASSERT_TRUE(floors) << error;
            // Row k of a location is floor k + 1, and row 690 holds the bases of the
            // floors past it.
            for (int loc = 1; loc <= 6; ++loc) {
                const auto& rows = (*floors)[static_cast<std::size_t>(loc - 1)];
                for (std::size_t k = 0; k < rows.size(); ++k)
                    ASSERT_EQ(rows[k].level, static_cast<int32_t>(k + 1)) << loc << " " << k;
                // The parser has already refused a location without row 690, so this index is in
                // range. The table's row and the constants in LocationOf describe the same floor;
                // if one is changed without the other, the scaling past this floor would no longer
                // join up with the table.
                EXPECT_NEAR(rows[690].attack / modes::LocationOf(loc).attack, 1.0, 1e-6);
                EXPECT_NEAR(rows[690].hp / modes::LocationOf(loc).hp, 1.0, 1e-6);
            }
        }
    }
}

// --- The level window -----------------------------------------------------------------

TEST(SoarWindow, TwelveButtonsEndingAtTheFirstLevelNotCleared) {
    // `cleared` is a count, so as an index it is the first level not yet cleared. The window ends
    // there and reaches back at most eleven more: 20 cleared of 30 gives 20 - 11 = 9 up to 20,
    // while 5 cleared gives only 0 to 5.
    const struct {
        int cleared, levels;
        std::vector<int> window;
    } kCases[] = {
        {0, 30, {0}},
        {5, 30, {0, 1, 2, 3, 4, 5}},
        {20, 30, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        // Every level cleared: the window ends with the kind's first level again.
        {20, 20, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0}},
        // A kind without levels shows nothing instead of dividing by zero.
        {0, 0, {}},
        {4, 0, {}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(modes::SoarWindow(c.cleared, c.levels), c.window) << c.cleared << "/" << c.levels;
}

// --- The soaring fight ----------------------------------------------------------------

TEST_F(RealmTest, AScriptedSoaringFightLineByLine) {
    // Skills are taken in list order, one a turn. The blows are 1000 - 200 = 800; then 800 + 12%
    // of the 19200 HP left = 3104; then 0.3 x 800 = 240 with a heal of 13% of 5000 = 650; then 1.2
    // x 800 = 960, which cuts the defence to 170; then (1000 - 170) x 1.1 = 913. Each monster blow
    // is 600 - 100 = 500.
    core::Player p = Role({"基本功", "仙法·天罚", "仙法·治疗术", "仙法·浮舟一掷", "仙法·越战越勇"});
    auto foe = Foe<float>(600, 200, 20000);
    // One draw for each monster blow picks its move: 3 and 0 give the two named moves, while 15,
    // 19 and 12 give the ordinary attack.
    engine::ScriptedRandom random{3, 15, 0, 19, 12};
    combat::Log<float> log;
    const combat::Result r = modes::FightRealm(p, foe, 4, random, log);
    EXPECT_EQ(r.outcome, combat::Outcome::TimedOut);
    const std::vector<std::string> lines = {
        "",
        "[0]你使出<color=red><size=30>基本功</size></color>对怪物造成<color=green>800</"
        "color>点伤害",
        "[0]怪物使用<color=blue><color=black>碎星手</color></color>对你造成<color=black>500</"
        "color>点伤害",
        "[1]你使出<color=red><size=30>仙法·天罚</size></color>对怪物造成<color=green>3104</"
        "color>点伤害",
        "[1]怪物使用<color=blue>普通攻击</color>对你造成<color=black>500</color>点伤害",
        "[2]你使出<color=red><size=30>仙法·治疗术</size></color>对怪物造成<color=green>240</"
        "color>点伤害"
        "\n<color=green>     你使用<color=purple><size=35>仙法·治疗术</size></color>恢复生命" +
            ui::UIManager::ConvertNum2(650) + "点</color>",
        "[2]怪物使用<color=blue><color=black>摩诃腿</color></color>对你造成<color=black>500</"
        "color>点伤害",
        "[3]你使出<color=red><size=30>仙法·浮舟一掷</size></color>对怪物造成<color=green>960</"
        "color>点伤害",
        "[3]怪物使用<color=blue>普通攻击</color>对你造成<color=black>500</color>点伤害",
        "[4]你使出<color=red><size=30>仙法·越战越勇</size></color>对怪物造成<color=green>913</"
        "color>点伤害",
        "[4]怪物使用<color=blue>普通攻击</color>对你造成<color=black>500</color>点伤害",
        "<color=red>石妖</color>说:跟你打太无聊啦",
        "石妖",
    };
    EXPECT_EQ(log.log, lines);
    const std::vector<float> values = {19200, 4500,  16096, 4000,  15856,
                                       4150,  14896, 3650,  13983, 3150};
    EXPECT_EQ(log.logvalue, values);
    // The boat's cut stays for the rest of the fight.
    EXPECT_EQ(foe.defence, 170.0f);
    // The fight writes the remaining HP back into the role passed to it, so a caller must expect
    // its player to be changed.
    EXPECT_EQ(p.hp, 3150.0f);
}

TEST_F(RealmTest, AWinEndsWithTheBasicSwordLineAndALossWithTheDefeat) {
    core::Player p = Role({"基本功", "基本功", "基本功", "基本功", "基本功"});
    auto weak = Foe<float>(50, 0, 1500);
    // One draw is enough: 1500 HP fall to 500 in turn 0 and to -500 in turn 1, and the dead
    // monster no longer strikes. That leaves the empty line, two lines of turn 0, one of turn 1
    // and the closing line, five in all.
    engine::ScriptedRandom random{10};
    combat::Log<float> log;
    EXPECT_EQ(modes::FightRealm(p, weak, 30, random, log).outcome, combat::Outcome::Won);
    ASSERT_EQ(log.log.size(), 5u);
    EXPECT_EQ(log.log.back(), "青云子对着石妖使出了一招<color=green>基本剑术</color>");
    // The killing blow carries the monster's value below 0.
    EXPECT_EQ(log.logvalue.back(), -500.0f);

    // A blow of 6000 - 100 = 5900 exceeds the role's 5000 HP, so the fight ends within turn 0. The
    // log of the first fight is passed in again, and its four lines show that each fight starts it
    // afresh.
    auto strong = Foe<float>(6000, 0, 1e9f);
    engine::ScriptedRandom random2{10};
    EXPECT_EQ(modes::FightRealm(p, strong, 30, random2, log).outcome, combat::Outcome::Lost);
    EXPECT_EQ(log.log.back(), "你被<color=red>石妖</color>击败");
    EXPECT_EQ(log.log.size(), 4u);
}

TEST_F(RealmTest, TheTurnLimitFightsTurnsZeroToTheLimit) {
    core::Player p = Role({"基本功", "基本功", "基本功", "基本功", "基本功"});
    // 31 blows of 1000 take 31000 of a million HP, so the turn limit is what ends this fight.
    auto foe = Foe<float>(0, 0, 1e6f);
    engine::ScriptedRandom random;
    // No draws are scripted and the empty handler keeps that from failing the test; which move the
    // monster picks does not matter here.
    random.SetFailureHandler([](const std::string&) {});
    combat::Log<float> log;
    modes::FightRealm(p, foe, 30, random, log);
    // 31 turns of two lines, the empty line 0 and the two closing lines.
    EXPECT_EQ(log.log.size(), 1u + 62u + 2u);
    // The role's line of turn t is at 2t + 1, so index 61 is turn 30, the last one fought with a
    // limit of 30.
    EXPECT_EQ(log.log[61],
              "[30]你使出<color=red><size=30>基本功</size></color>对怪物造成<color=green>1000</"
              "color>点伤害");
}

TEST_F(RealmTest, TheEpicTigerGradeDodgesTurnsZeroToFourAtOneHpEach) {
    core::Player p = Role({"基本功", "基本功", "基本功", "基本功", "基本功"});
    p.mo.HN3 = 1;
    p.mo.HN1 = 1;  // only the highest grade counts
    auto foe = Foe<float>(600, 0, 1e6f);
    // Draws only for the turns that are not dodged.
    engine::ScriptedRandom random{12, 12};
    combat::Log<float> log;
    modes::FightRealm(p, foe, 6, random, log);
    // In turn t the monster's line is at 2t + 2 and the role's HP at 2t + 1. A dodge still costs 1
    // HP, so turn 4 ends at 4995.
    for (int t = 0; t < 5; ++t) {
        EXPECT_EQ(log.log[static_cast<std::size_t>(2 * t + 2)],
                  "[" + std::to_string(t) +
                      "]你闪避了怪物的攻击【<color=yellow>虎年BUFF100%闪避</color>】");
        EXPECT_EQ(log.logvalue[static_cast<std::size_t>(2 * t + 1)],
                  5000.0f - static_cast<float>(t + 1));
    }
    // Turn 5: 500 x 0.9 = 450 taken; the role's blows carry the epic 1.35.
    EXPECT_EQ(log.logvalue[11], 4995.0f - 500.0f * 0.9f);
    EXPECT_EQ(log.logvalue[0], 1e6f - 1000.0f * 1.35f);
    // A limit of 6 means turns 0 to 6; five are dodged, and turns 5 and 6 draw once each. A draw
    // made for a dodged turn would shift the moves of all later turns.
    EXPECT_EQ(random.Calls().size(), 2u);
}

TEST_F(RealmTest, ARoleWithFewerThanFiveSkillsFightsTheMissingTurnsAsPlainBlows) {
    // Both blows of this skill do double damage, 2000 against no defence; turns 2 to 4 find no
    // skill and do 1000. The lookup must cope with a list shorter than five instead of reading
    // past its end.
    core::Player p = Role({"仙法·咸鱼跃击", "仙法·咸鱼跃击"});
    auto foe = Foe<float>(0, 0, 1e6f);
    engine::ScriptedRandom random{12, 12, 12, 12, 12};
    combat::Log<float> log;
    modes::FightRealm(p, foe, 4, random, log);
    const std::vector<float> hpAfter = {1e6f - 2000, 1e6f - 4000, 1e6f - 5000, 1e6f - 6000,
                                        1e6f - 7000};
    for (std::size_t t = 0; t < 5; ++t) EXPECT_EQ(log.logvalue[2 * t], hpAfter[t]) << t;
    // Index 5 is the role's line of turn 2, the first turn without a skill of its own.
    EXPECT_NE(log.log[5].find("<size=30>普通攻击</size>"), std::string::npos) << log.log[5];
    // An empty skill list fights every turn that way.
    p.mo.alreadySkill.clear();
    engine::ScriptedRandom again{12};
    modes::FightRealm(p, foe, 0, again, log);
    // The monster is reused after losing 7000 HP, yet the value is a full million less one blow: a
    // fight starts it from its maximum.
    EXPECT_EQ(log.logvalue[0], 1e6f - 1000);
}

// The skill table on the dungeon's double engine: attack 1000 against defence 200 is a
// base of 800, against a monster of 20,000 HP at full health; the decimal factors are
// the 32-bit constants widened.
TEST_F(RealmTest, TheSkillTableAsCases) {
    const struct {
        const char* name;
        int hn3;  // the epic tiger grade held
        double damage;
        // The heal is not capped at the maximum. A role at 5000 that heals 650 stands at 5650, and
        // at 5649 after the monster's blow of 1.
        double roleHeal;  // of a maximum of 5000
        double defenceAfter;
    } kCases[] = {
        {"仙法·天罚", 0, 800 + 0.11999999731779099 * 20000, 0, 200},
        {"仙法·真天罚", 0, 800 + 0.11999999731779099 * 20000, 0, 200},
        {"仙法·治疗术", 0, 0.30000001192092896 * 800, 0.12999999523162842 * 5000, 200},
        {"仙法·圣疗术", 0, 0.6000000238418579 * 800, 0.25 * 5000, 200},
        {"仙法·咸鱼跃击", 0, 1600, 0, 200},
        {"仙法·浮舟一掷", 0, 1.2000000476837158 * 800, 0, 0.8500000238418579 * 200},
        {"仙法·越战越勇", 0, 800 * 1.100000023841858, 0, 200},
        {"无名剑法", 0, 800, 0, 200},
        // The tiger factor on every skill but the heaven punishments.
        {"无名剑法", 1, 800 * 1.350000023841858, 0, 200},
        {"仙法·咸鱼跃击", 1, 1600 * 1.350000023841858, 0, 200},
        {"仙法·天罚", 1, 800 + 0.11999999731779099 * 20000, 0, 200},
    };
    for (const auto& c : kCases) {
        core::Player p = Role({c.name, c.name, c.name, c.name, c.name});
        p.mo.HN3 = c.hn3;
        auto foe = Foe<double>(0, 200, 20000);
        engine::ScriptedRandom random;
        random.SetFailureHandler([](const std::string&) {});
        combat::Log<double> log;
        // A limit of 0 fights turn 0 alone, so each case measures a single blow and logvalue[0] is
        // the monster's HP right after it.
        modes::FightRealm(p, foe, 0, random, log);
        EXPECT_DOUBLE_EQ(20000 - log.logvalue[0], c.damage) << c.name << " " << c.hn3;
        // The monster's blow of 1 (0 attack) or, dodged, 1 HP.
        EXPECT_DOUBLE_EQ(log.logvalue[1], 5000 + c.roleHeal - 1) << c.name;
        EXPECT_DOUBLE_EQ(foe.defence, c.defenceAfter) << c.name;
        EXPECT_EQ(log.log[1].find(std::string("<size=30>") + c.name) != std::string::npos, true);
    }
}

// The doubled blow needs the monster at 60% of its HP or less. Attack 4200 does 4000 in turn 0 and
// leaves 6000 of 10000, exactly 60%, so the factor is 2. Attack 4100 does 3900 and leaves 6100,
// 61%, so it is 1.1.
TEST_F(RealmTest, CourageAtSixtyAndSixtyOnePercent) {
    for (const auto& [attack, factor] :
         {std::pair{4200.0, 2.0}, std::pair{4100.0, 1.100000023841858}}) {
        core::Player p = Role({"基本功", "仙法·越战越勇", "基本功", "基本功", "基本功"});
        // The double engine reads attack4; changing attack2 would not move this fight.
        p.attack4 = attack;
        auto foe = Foe<double>(0, 200, 10000);
        engine::ScriptedRandom random{12, 12};
        combat::Log<double> log;
        modes::FightRealm(p, foe, 1, random, log);
        const double base = attack - 200;
        // The difference of the two monster values is the second blow alone. It also holds when
        // that blow kills, since 6000 - 8000 is logged as -2000 and not cut off at 0.
        EXPECT_NEAR(log.logvalue[0] - log.logvalue[2], base * factor, 1e-9) << attack;
    }
}

// All five slots hold the same skill, so the change can come from the turn number alone. Turn 30
// is still the punishment; from 31 the lookup returns the leap instead.
TEST_F(RealmTest, HeavenPunishmentFromTurnThirtyOneIsTheLeap) {
    core::Player p = Role({"仙法·天罚", "仙法·天罚", "仙法·天罚", "仙法·天罚", "仙法·天罚"});
    EXPECT_EQ(modes::SkillOfTurn(p, 30), "仙法·天罚");
    EXPECT_EQ(modes::SkillOfTurn(p, 31), "仙法·咸鱼跃击");
}

// The monster's maximum is halved before the fight starts, so 10000 - 800 x 1.5 = 8800. Its attack
// is lowered before the role's defence is taken off, and the last factor acts on the remainder:
// 1100 x 0.7 = 770, less 100 is 670, times 0.8 is 536, which leaves the role at 4464.
TEST_F(RealmTest, BodyTemperingLowersTheMonsterAndRaisesTheBlow) {
    core::Player p = Role({"基本功", "基本功", "基本功", "基本功", "基本功"});
    p.mo.LT[1].lv = 100;  // monster attack x 0.7
    p.mo.LT[3].lv = 100;  // monster maximum HP x 0.5
    p.mo.LT[4].lv = 100;  // the role's blow x 1.5
    p.mo.LT[5].lv = 100;  // the blow taken x 0.8
    auto foe = Foe<double>(1100, 200, 20000);
    engine::ScriptedRandom random{12};
    combat::Log<double> log;
    modes::FightRealm(p, foe, 0, random, log);
    // The factor is computed in float and then widened, as the expected values below are too.
    // Written in double, it could differ in the last digits and miss the tight comparison.
    const double hpFactor = static_cast<double>(100.0f * -0.005f + 1.0f);
    EXPECT_DOUBLE_EQ(foe.maxHp, 20000 * hpFactor);
    EXPECT_DOUBLE_EQ(log.logvalue[0],
                     20000 * hpFactor - 800 * static_cast<double>(1.0f + 0.005f * 100));
    const double attack = 1100 * static_cast<double>(1.0f - 0.003f * 100);
    EXPECT_DOUBLE_EQ(log.logvalue[1],
                     5000 - (attack - 100) * static_cast<double>(1.0f - 0.002f * 100));
}

// Numbers below 10000 stay plain. Above that, 12345 / 10000 = 1.2345 is shown as 1.23: two
// decimals with one digit before the point, one decimal with two digits, as in 25.0.
TEST(SoarConvertNum, UnitsAndDecimals) {
    EXPECT_EQ(modes::SoarConvertNum(9999), "9999");
    EXPECT_EQ(modes::SoarConvertNum(12345), "1.23万");
    EXPECT_EQ(modes::SoarConvertNum(3e12f * 1.5f), "4.50兆");
    EXPECT_EQ(modes::SoarConvertNum(2.5e21f), "25.0垓");
    EXPECT_EQ(modes::SoarConvertNum(3e33f), "30.0沟");
    EXPECT_EQ(modes::SoarConvertNum(-5), "-5");
}

// --- The dungeon's floors ---------------------------------------------------------------

TEST(DungeonFloors, TheNextFloorOfALocation) {
    std::string error;
    auto floors = modes::ParseDungeonTable(DungeonText(691), error);
    ASSERT_TRUE(floors) << error;
    const auto& rows = (*floors)[0];
    EXPECT_EQ(modes::NextFloor(rows, {}, 1).id, "X1_0");
    std::vector<int32_t> cleared;
    for (int k = 1; k <= 690; ++k) cleared.push_back(k);
    core::MMonster at690 = modes::NextFloor(rows, cleared, 1);
    EXPECT_EQ(at690.id, "X1_690");
    EXPECT_EQ(at690.level, 691);
    // Row 690 of the generated table has attack 790, so this value comes from the location's own
    // constants: from floor 691 on the table gives the name and id, not the strength.
    EXPECT_EQ(at690.attack, 3.88730920155494e25);
    EXPECT_EQ(at690.maxHp, 1.99879725467698e35);
    for (int k = 691; k <= 700; ++k) cleared.push_back(k);
    core::MMonster at700 = modes::NextFloor(rows, cleared, 1);
    EXPECT_EQ(at700.level, 701);
    // Floor 701 lies ten above 691, so the base grows by 1.05 to the tenth power. The power is
    // taken in float and then widened; a double power would not compare equal.
    EXPECT_EQ(at700.defence, 2.6e23 * static_cast<double>(std::pow(1.05f, 10.0f)));
    // A recorded next floor: one above the highest recorded.
    cleared.erase(cleared.begin());
    // With floor 1 gone and 701 added the list still has 700 entries, so counting would offer
    // floor 701 again, which is already recorded. Taking the highest entry plus one gives 702.
    cleared.push_back(701);
    EXPECT_EQ(modes::NextFloor(rows, cleared, 1).level, 702);
}

// --- The daily sweep's payment ------------------------------------------------------------

TEST(SweepPlan, StonesAndMaterials) {
    // The plan counts entries, so repeated levels are fine: 10 normal levels pay 1 stone each, 2
    // bosses 3 each and 3 dungeon floors 2 each, 10 + 6 + 6 = 22. The second argument scales the
    // stones: 22 x 1.5 = 33.
    core::Player p;
    p.mo.normalLV.assign(10, 1);
    p.mo.boss.assign(2, 1);
    p.mo.copy1 = {1, 2, 3};
    modes::SweepPlan plan = modes::PlanSweep(p, 1.0f);
    EXPECT_EQ(plan.stones, 22);
    EXPECT_EQ(plan.normalTip, 10);
    EXPECT_EQ(plan.bossTip, 6);
    // A location without cleared floors gets no grant. Location 1 gives 20 essences a floor, 60
    // for three; location 6 below gives 5 a floor, 10 for two.
    ASSERT_EQ(plan.grants.size(), 1u);
    EXPECT_EQ(plan.grants[0].material, std::string("神级宝石精华"));
    EXPECT_EQ(plan.grants[0].amount, 60);
    EXPECT_EQ(plan.grants[0].floors, 3);
    EXPECT_EQ(modes::PlanSweep(p, 1.5f).stones, 33);
    // The finished upgrades switch locations 5 and 6.
    p.mo.copy5 = {1};
    p.mo.copy6 = {1, 2};
    plan = modes::PlanSweep(p, 1.0f);
    ASSERT_EQ(plan.grants.size(), 3u);
    EXPECT_EQ(plan.grants[1].material, std::string("天晶石"));
    EXPECT_EQ(plan.grants[2].material, std::string("燚焱炎火"));
    EXPECT_EQ(plan.grants[2].amount, 10);
    // Both upgrade lists are filled here, and only the materials of the last two grants change;
    // the order of the grants stays the same.
    p.xo.fireInfinite.assign(50, 2);
    for (int k = 0; k < 35; ++k) p.xo.petHelp[static_cast<std::size_t>(k)] = 2;
    plan = modes::PlanSweep(p, 1.0f);
    EXPECT_TRUE(plan.holyArmour);
    EXPECT_TRUE(plan.holyVessel);
    EXPECT_EQ(plan.grants[1].material, std::string("圣装碎片"));
    EXPECT_EQ(plan.grants[2].material, std::string("圣器碎片"));
}

}  // namespace
