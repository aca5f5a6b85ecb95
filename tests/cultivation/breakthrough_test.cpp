// The realm breakthrough: the cap rows, the pills, the requirement sets, the material
// costs checked together, and what a refused spend leaves behind.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "combat/breakthrough_requirements.hpp"
#include "combat/player_cultivation.hpp"
#include "tests/cultivation/cultivation_fixture.hpp"

namespace cultivationtest {
namespace {

// The step a breakthrough grants is a level-up, which brings its own rewards through the
// same bag and hub after the breakthrough's spends and toasts: every fifth level five
// "神行の散" with this toast, and the food of the level band.
const std::string kSpeedPowderToast =
    "得到<color=#ee0099>神行の散</color>*5\n砚川浮舟六周年，59级送筑基丹，89级送昊元丹，助力直升"
    "119级！\n每升5级送神行散*5，光速打怪，悠闲收菜";

// Each test puts a role into a state, calls Transfer and compares what is left: the role's fields,
// the bag through Held, the texts in `shown` and the bag calls in `spends`. Texts carry their
// channel as a prefix ("tip:", "roll:", "white:"), which Shown filters by and strips. Both records
// keep call order, so comparing a whole vector also proves that nothing else was shown or spent.
class BreakthroughTest : public CultivationFixture {
protected:
    // A role standing at the cap of row `level` with rebirth count `rb`, its experience
    // step taken from the level table as the add operation leaves it.
    void AtCap(float level, int32_t rb) {
        role->level = level;
        role->rb = static_cast<core::Rebirth>(rb);
        // The table is keyed by whole level numbers as text, hence the cast: cap 59 looks up "60",
        // while to_string on the float would give "60.000000" and find nothing.
        auto it = Tables().levelup.find(std::to_string(static_cast<int>(level) + 1));
        // A fatal assertion leaves only this helper. The calling test is marked failed but runs on
        // with maxExp and exp as they were.
        ASSERT_NE(it, Tables().levelup.end());
        role->maxExp = it->second.level;
        role->exp = 0;
    }
    // Puts all nine manuals on one level, so the total is nine times the argument: 155 gives 1395.
    // A test that needs an uneven set changes single manuals after this call, since it overwrites
    // every one.
    void Manuals(float level) {
        for (core::Heart* h :
             {&role->heart1, &role->heart2, &role->heart3, &role->heart4, &role->heart5,
              &role->heart6, &role->heart7, &role->heart8, &role->heart9}) {
            h->CurrentLevel(level);
        }
    }
};

TEST_F(BreakthroughTest, NoRowBelowOrBetweenCaps) {
    Give("筑基丹", 1);
    // One level on either side of the cap at 59. The pill in the bag shows that holding one
    // doesn't help where no row matches.
    for (float level : {58.0f, 60.0f}) {
        SCOPED_TRACE(level);
        shown.clear();
        role->level = level;
        EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
        EXPECT_EQ(shown, std::vector<std::string>{"error:26:暂未开放，敬请期待！"});
        EXPECT_EQ(role->rb, core::Rebirth::Zero);
        EXPECT_EQ(Held("筑基丹"), 1) << "nothing is spent";
        EXPECT_EQ(role->level, level);
    }
}

TEST_F(BreakthroughTest, PillReplacesEveryNeed) {
    // No kills, boss kills or 精金石 are set up, so the pill alone must carry the attempt. Two pills
    // are held to show that just one is taken.
    AtCap(59, 0);
    Give("筑基丹", 1);
    Give("虚灵丹", 1);
    ASSERT_TRUE(combat::PlayerCultivation::Transfer(*role));
    EXPECT_EQ(role->rb, core::Rebirth::One);
    EXPECT_EQ(Held("筑基丹"), 0) << "the first valid pill in order is spent";
    EXPECT_EQ(Held("虚灵丹"), 1);
    EXPECT_EQ(spends, (std::vector<std::string>{"take 筑基丹 1 #174", "add 神行の散 5 #-1",
                                                "add 咖喱饭 1 #97"}));
    EXPECT_TRUE(role->heart2.use);
    EXPECT_EQ(role->level, 60) << "the granted step lifts the level past the old cap";
    EXPECT_EQ(role->Killcount(), 0);
    const std::vector<std::string> tips = Shown("tip:");
    ASSERT_FALSE(tips.empty());
    // rfind with position 0 can match only at the very start, so this is a prefix test. The name
    // of the pill that follows isn't pinned, only the text after it.
    EXPECT_EQ(tips[0].rfind("服用", 0), 0u);
    EXPECT_NE(tips[0].find("成功\n突破再无阻碍\n恭喜你突破成功"), std::string::npos);
    const std::vector<std::string> rolls = Shown("roll:");
    ASSERT_EQ(rolls.size(), 5u);
    EXPECT_EQ(rolls[1], "突破成功，学会一转心法" + role->heart2.nickName);
    EXPECT_EQ(rolls[2], "突破成功，获得一转属性加成");
    // Then the level-up's: the speed powder and the guide text of level 60.
    EXPECT_EQ(rolls[3], kSpeedPowderToast);
    EXPECT_EQ(rolls[4].rfind("<color=red>恭喜你升到60级", 0), 0u) << rolls[4];
}

TEST_F(BreakthroughTest, PillOutgrownByRebirth) {
    AtCap(89, 1);
    Give("筑基丹", 1);
    // Level 1 is short of the 30 asked for. The refusal text proves that the requirement set was
    // reached, which a pill still valid at this rebirth count would have bypassed.
    role->equipmentlist[11].level = 1;  // the first requirement of rb 1 fails
    EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
    EXPECT_EQ(Held("筑基丹"), 1);
    EXPECT_EQ(Shown("roll:"), std::vector<std::string>{"突破要求1:需要将暗器等级提升至30级"});
}

// Rows 59 to 119 name 精金石 in all three slots: the breakthrough costs three, and one or
// two must not pass for three.
TEST_F(BreakthroughTest, SameMaterialInThreeSlotsCostsThree) {
    // The bag and both records are emptied on each pass because AtCap resets only the role.
    // Otherwise material or texts from the first pass would count in the second.
    for (float held : {1.0f, 2.0f}) {
        SCOPED_TRACE(held);
        bag.clear();
        shown.clear();
        spends.clear();
        AtCap(59, 0);
        // Exactly the needed kills and boss kills, so the material is the one thing that can cause
        // the refusal.
        role->Killcount(10000);
        role->Killbosscount(5);
        Give("精金石", held);
        EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
        EXPECT_EQ(role->rb, core::Rebirth::Zero);
        EXPECT_EQ(Held("精金石"), held);
        EXPECT_TRUE(spends.empty());
        ASSERT_FALSE(shown.empty());
        const std::string refusal = shown.back();
        EXPECT_NE(refusal.find("突破至筑基需要获得\n"), std::string::npos);
        // The refusal shows the summed need, once, so the short material reads as short.
        const std::string line = "\n精金石:" + std::to_string(static_cast<int>(held)) + "/3";
        EXPECT_NE(refusal.find(line), std::string::npos) << refusal;
        // Equal first and last positions mean a single occurrence. Two misses would be equal as
        // well, so this relies on the check above having found the line.
        EXPECT_EQ(refusal.find("精金石:"), refusal.rfind("精金石:")) << refusal;
    }
    // The refused passes left the role at the cap with its kills, so only the bag is set anew.
    // `spends` is still empty from the last pass, which lets the full list below be compared.
    bag.clear();
    Give("精金石", 3);
    ASSERT_TRUE(combat::PlayerCultivation::Transfer(*role));
    EXPECT_EQ(Held("精金石"), 0);
    // Three separate takes of one, in slot order and each with its own number, rather than one
    // take of three.
    EXPECT_EQ(spends, (std::vector<std::string>{"take 精金石 1 #101", "take 精金石 1 #102",
                                                "take 精金石 1 #103", "add 神行の散 5 #-1",
                                                "add 咖喱饭 1 #97"}));
    EXPECT_EQ(role->Killcount(), 10000) << "kills are thresholds, never spent";
    EXPECT_EQ(role->Killbosscount(), 5);
}

// A spend the bag refuses ends the attempt; what was already taken goes back.
TEST_F(BreakthroughTest, RefusedSpendUndoesTheAttempt) {
    AtCap(149, 3);
    role->AnswerScore2 = 120;  // kill need 1,500,000
    role->Killcount(1500000);
    role->Killbosscount(5200);
    Manuals(120);
    role->EndlessScore2 = 85;
    // rb 3's requirement set is met; now the materials.
    Give("小魔石", 1000);
    Give("天罚残页", 1000);
    Give("玄星石", 10);
    // Spends are counted from one, so 小魔石 goes through and 天罚残页 is refused.
    refuseCall = 2;  // the second spend is refused
    EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
    EXPECT_EQ(role->rb, core::Rebirth::Three);
    EXPECT_EQ(Held("小魔石"), 1000);
    EXPECT_EQ(Held("天罚残页"), 1000);
    EXPECT_EQ(Held("玄星石"), 10);
    // The refused take is recorded too, although nothing left the bag. The refund carries the
    // amount and number of the take it undoes, and 玄星石 is never tried once a spend has failed.
    EXPECT_EQ(spends, (std::vector<std::string>{"take 小魔石 1000 #101", "take 天罚残页 1000 #102",
                                                "add 小魔石 1000 #101"}));
}

TEST_F(BreakthroughTest, CostMessage) {
    AtCap(59, 0);
    // One kill short of 10000, with everything else met, so the cost message appears while the
    // material line reads 3/3.
    role->Killcount(9999);
    role->Killbosscount(5);
    Give("精金石", 3);
    EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
    // Without stacks of 魂魄 and 魔核: plain names, dialog and toast.
    ASSERT_EQ(Shown("roll:").size(), 1u);
    const std::string plain = Shown("roll:")[0];
    EXPECT_EQ(plain.rfind("突破至筑基需要获得\n魂魄:", 0), 0u) << plain;
    EXPECT_NE(plain.find("\n魔核:"), std::string::npos);
    // The material of all three slots is one line with the need the check used.
    EXPECT_EQ(plain.substr(plain.rfind('\n')), "\n精金石:3/3") << plain;
    EXPECT_EQ(plain.find("精金石:"), plain.rfind("精金石:")) << plain;

    // With every stack: coloured names in a white dialog, boss kills as plain numbers.
    shown.clear();
    // One stack of each is enough to switch the form of the message. The kill counts don't change,
    // so the attempt is still refused at 9999.
    Give("魂魄", 1);
    Give("魔核", 1);
    EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
    ASSERT_EQ(Shown("white:").size(), 1u);
    const std::string white = Shown("white:")[0];
    EXPECT_NE(white.find("魔核</color>:5/5"), std::string::npos) << white;
    EXPECT_TRUE(Shown("roll:").empty());
}

// Three different materials are three lines, each with its own need.
TEST_F(BreakthroughTest, CostMessageListsDistinctMaterialsInSlotOrder) {
    AtCap(149, 3);
    role->AnswerScore2 = 120;
    role->Killcount(1500000);
    role->Killbosscount(5200);
    Manuals(120);
    role->EndlessScore2 = 85;
    // One short of 1000, and 玄星石 isn't given at all: a material missing from the bag must still
    // get its line, as 0/10.
    Give("小魔石", 999);
    Give("天罚残页", 1000);
    EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
    ASSERT_EQ(Shown("roll:").size(), 1u);
    const std::string text = Shown("roll:")[0];
    // One search across all three lines fixes their order and leaves no room for anything between
    // them.
    EXPECT_NE(text.find("\n小魔石:999/1000\n天罚残页:1000/1000\n玄星石:0/10"), std::string::npos)
        << text;
}

// Row 119's kill need falls with the arena floors and is not clamped.
TEST_F(BreakthroughTest, ArenaFloorsLowerTheKillNeedBelowZero) {
    AtCap(119, 2);
    Manuals(90);
    role->EndlessScore2 = 165;  // need 0
    // Zero kills against a need of zero must pass, so reaching the need exactly is enough. The 165
    // floors also satisfy this rebirth count's demand for 45.
    role->Killcount(0);
    role->Killbosscount(2888);
    Give("精金石", 3);
    ASSERT_TRUE(combat::PlayerCultivation::Transfer(*role));
    EXPECT_EQ(role->rb, core::Rebirth::Three);
    const std::vector<std::string> rolls = Shown("roll:");
    EXPECT_EQ(rolls, (std::vector<std::string>{"恭喜你突破成功", "突破成功，获得三转属性加成",
                                               kSpeedPowderToast,
                                               "获得升级奖励：<color=#ff00ff>10000元宝</color>*6"}))
        << "after rb 2 the first toast is empty";
}

TEST_F(BreakthroughTest, RequirementMessages) {
    struct Case {
        const char* name;
        float level;
        int32_t rb;
        float manuals;
        std::string expected;  // last text shown
    };
    // Several cases miss by the least possible: manuals at 89 for 90, or 8 * 8192 + 8191 = 73727
    // for 73728. In the first case the arena floors are missing too, yet the manuals text comes
    // last, so a failed requirement ends the check.
    const Case cases[] = {
        {"rb 2 manuals", 119, 2, 89, "roll:突破要求1:需要将前八本心法等级提升至90级"},
        {"rb 2 arena", 119, 2, 90, "roll:突破要求2:需要通过百人道场45层"},
        {"rb 3 ninth manual", 149, 3, 99, "roll:第九本心法提升至100级"},
        {"rb 4 total", 179, 4, 155, "roll:心法总等级需要达到1395/1400级"},
        {"rb 9 power", 349, 9, 0, "roll:战力需要达到<color=orange>2021</color>亿"},
        {"rb 12 one level short", 549, 12, 8192,
         "roll:心法总等级需要达到73727/<color=orange>73728</color>级"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        AtCap(c.level, c.rb);
        Manuals(c.manuals);
        // Must follow Manuals, which would put the ninth manual back to 8192 and so meet the
        // total.
        if (c.rb == 12) role->heart9.CurrentLevel(8191);
        role->EndlessScore2 = 0;
        EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
        ASSERT_FALSE(shown.empty());
        // Only the last text is compared because one refusal may show several, as the ninth manual
        // of rb 3 does.
        EXPECT_EQ(shown.back(), c.expected);
        EXPECT_EQ(static_cast<int32_t>(role->rb), c.rb);
    }
}

TEST_F(BreakthroughTest, TheNinthManualOfRebirthThreeIsToldInTwoRollingTips) {
    AtCap(149, 3);
    Manuals(120);
    // The first eight stand at the required 120, so the ninth alone fails, and the text about the
    // eight is shown all the same.
    role->heart9.CurrentLevel(99);
    EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
    EXPECT_EQ(Shown("roll:"), (std::vector<std::string>{"突破要求1:需要将前八本心法等级提升至120级",
                                                        "第九本心法提升至100级"}));
    EXPECT_TRUE(spends.empty());
}

TEST_F(BreakthroughTest, WithoutItsTableNothingIsBrokenThrough) {
    AtCap(119, 2);
    Manuals(90);
    role->EndlessScore2 = 45;
    // A loader that finds no file for any name. Manuals at 90 and 45 floors meet both demands of
    // rb 2, so the refusal can come only from the absent table.
    data::LoadConfig noTables(
        [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    noTables.MakeCurrent();
    EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
    // The fixture's tables are made current again before the first ASSERT, which could leave the
    // test early with the empty local set still in place.
    Tables().MakeCurrent();
    ASSERT_FALSE(Shown("tip:").empty());
    EXPECT_EQ(Shown("tip:").back(), "突破条件读取失败");
    EXPECT_TRUE(spends.empty());
    EXPECT_EQ(static_cast<int32_t>(role->rb), 2);
}

TEST_F(BreakthroughTest, ThreeLineRequirementOfRebirthSeven) {
    AtCap(255, 7);
    Manuals(2000);  // 18000 >= 12306
    // 1e9 is 10亿, short of the 50亿 asked for. The total is met, so the single tip must list met
    // and unmet needs together.
    role->ce = 1e9f;
    EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
    ASSERT_EQ(Shown("tip:").size(), 1u);
    EXPECT_EQ(
        Shown("tip:")[0],
        "<color=orange>心法总等级需要达到18000/<color=orange>12306</color>级[已达成]</color>\n"
        "<color=red>至少要拥有<color=orange>五</color>件霸王或者咸鱼系列装备[未达成]</color>\n"
        "<color=red>战力需要达到<color=orange>50</color>亿[未达成]</color>");
}

TEST(BreakthroughTable, ThePackagedTableReadsForEveryRebirthCount) {
    std::ifstream file(std::string(XIUXIAN_RESOURCE_DIR) + "/Config/Breakthrough.txt");
    ASSERT_TRUE(file);
    std::stringstream text;
    text << file.rdbuf();
    std::string error;
    const auto table = combat::ReadBreakthroughTable(text.str(), &error);
    ASSERT_TRUE(table) << error;
    // One rebirth count may have several checks, and the set folds them. Sixteen distinct whole
    // numbers with least 1 and greatest 16 leave no gap.
    std::set<int32_t> counts;
    for (const combat::BreakthroughCheck& c : *table) counts.insert(c.rebirth);
    EXPECT_EQ(counts.size(), 16u);
    EXPECT_EQ(*counts.begin(), 1);
    EXPECT_EQ(*counts.rbegin(), 16);
}

TEST(BreakthroughTable, ABrokenLineIsNamedWithItsFileAndLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"# a comment\n1\troll\tweapon 30", "line 2: 4 columns separated by tabs needed, found 3"},
        {"0\troll\tweapon 30\tx", "line 1: rebirth \"0\" is not a count from 1 on"},
        {"x\troll\tweapon 30\tx", "line 1: rebirth \"x\" is not a count from 1 on"},
        {"1\tshout\tweapon 30\tx", "line 1: shown \"shout\" is not roll, dialog or list"},
        {"1\troll\tweapon\tx", "line 1: condition \"weapon\" is not one the table knows"},
        {"1\troll\tsword 30\tx", "line 1: condition \"sword 30\" is not one the table knows"},
        {"1\troll\tweapon thirty\tx", "line 1: condition \"weapon thirty\" needs a number"},
        {"1\troll\tmanuals 0-3 70\tx", "needs a range of manuals within 1-9"},
        {"1\troll\tmanuals 3-2 70\tx", "needs a range of manuals within 1-9"},
        {"1\troll\tmanual 10 70\tx", "needs a manual within 1-9"},
        {"1\troll\tsky 1.5\tx", "condition \"sky 1.5\" needs a whole number"},
        {"1\troll\tpieces 5\tx", "condition \"pieces 5\" is not one the table knows"},
        {"1\troll\tpet 10 &  \tx", "condition \" \" is not one the table knows"},
        {"1\troll\t\tx", "condition \"\" is not one the table knows"},
        {"1\troll\t-\t", "line 1: the message is empty"},
        {"1\troll\tce 5e7\t{hearts}", "line 1: {hearts} needs a hearts or manuals-full condition"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(combat::ReadBreakthroughTable(c.text, &error)) << c.text;
        EXPECT_EQ(error.rfind("Config/Breakthrough line ", 0), 0u) << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

TEST(BreakthroughTable, ALineReadsIntoItsConditionsAndMessage) {
    std::string error;
    const auto table = combat::ReadBreakthroughTable(
        "\r\n3\troll\tmanuals 1-8 120 & manual 9 100\ta\\nb|c\r\n", &error);
    ASSERT_TRUE(table) << error;
    ASSERT_EQ(table->size(), 1u);
    const combat::BreakthroughCheck& c = (*table)[0];
    EXPECT_EQ(c.line, 2u);
    EXPECT_EQ(c.rebirth, 3);
    EXPECT_EQ(c.shown, combat::BreakthroughCheck::Shown::Roll);
    ASSERT_EQ(c.needs.size(), 2u);
    EXPECT_EQ(c.needs[0].kind, combat::BreakthroughNeed::Kind::Manuals);
    EXPECT_EQ(c.needs[0].first, 1);
    EXPECT_EQ(c.needs[0].last, 8);
    EXPECT_EQ(c.needs[0].level, 120.0f);
    EXPECT_EQ(c.needs[1].first, 9);
    EXPECT_EQ(c.needs[1].last, 9);
    EXPECT_EQ(c.message, "a\nb|c");
}

TEST_F(BreakthroughTest, LastRebirthsAreRefusedSilently) {
    AtCap(749, 24);
    // Plenty of material is held, and still no text appears, unlike at a level without a row,
    // where an error is shown.
    Give("龙纹黑金", 9999999);
    EXPECT_FALSE(combat::PlayerCultivation::Transfer(*role));
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(spends.empty());
}

TEST_F(BreakthroughTest, HighLevelPieces) {
    role->equipmentlist[0].nickName = "仙12阶·剑";
    role->equipmentlist[0].level = 5;
    role->equipmentlist[1].nickName = "仙阶·剑";  // no digits: its own level
    role->equipmentlist[1].level = 1200;
    role->equipmentlist[2].nickName = "神仙12阶";  // not at the start
    role->equipmentlist[2].level = 5;
    role->equipmentlist[9].nickName = "仙3阶";  // slot 9 is not counted
    // At 1199 pieces 0 and 1 count: the first by the 12 in its name, since its own level of 5
    // would fail, the second by its level of 1200. At 1888 only the first is left, and 1889 is
    // beyond it.
    EXPECT_EQ(combat::PlayerCultivation::GetHighLevelEquipCount(*role, 1199), 2);
    EXPECT_EQ(combat::PlayerCultivation::GetHighLevelEquipCount(*role, 1888), 1);
    EXPECT_EQ(combat::PlayerCultivation::GetHighLevelEquipCount(*role, 1889), 0);
}

}  // namespace
}  // namespace cultivationtest
