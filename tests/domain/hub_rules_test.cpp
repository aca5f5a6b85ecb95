// The outer-domain hub's rules: the entry rule at its edges and its side effects, the
// doors' gates, the hall-of-fame text with its short rows, and the divine-beast factors
// at their level steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/records/player.hpp"
#include "core/records/shared_world.hpp"
#include "domain/hub_rules.hpp"

namespace {

// Sets just the three fields the entry tests vary; the scores keep core::Player's defaults, so a
// test that checks them assigns them itself.
core::Player Role(int64_t sky, float ce, float level = 300) {
    core::Player p;
    p.sky = sky;
    p.ce = ce;
    p.level = level;
    return p;
}

TEST(HubEntry, OpensOnlyPastEveryThreshold) {
    struct Case {
        int64_t sky;
        float ce;
        bool member;
        bool opens;
    };
    // Neighbouring floats near 1e9 lie 64 apart, so this is 1000000064. Adding 1 to 1e9f would
    // round back to 1e9f and test the refused edge again.
    const float above = std::nextafter(1e9f, 2e9f);
    const Case cases[] = {
        {1000, 1e12f, true, false},   // floor 1000 is not past 1000
        {1001, 1e9f, true, false},    // exactly 1e9 of power is not above it
        {1001, above, true, true},    // the least power above 1e9
        {1001, 1e12f, false, false},  // not a guild member
        {5000, 1e12f, true, true},
    };
    for (const Case& c : cases) {
        // A fresh role for each case, because ApplyEntryRule writes to the player it is given.
        core::Player p = Role(c.sky, c.ce);
        EXPECT_EQ(domain::ApplyEntryRule(p, c.member), c.opens)
            << "sky " << c.sky << " ce " << c.ce << " member " << c.member;
    }
}

TEST(HubEntry, SetsTheScoresWhetherOrNotItOpens) {
    // Floor 1001 and level 131 are one step past the values at which the second half of this test
    // expects no change, so both scores are rewritten although the missing membership refuses the
    // entry.
    core::Player refused = Role(1001, 1e12f, 131);
    refused.AnswerScore2 = 7000;
    refused.EndlessScore2 = 150;
    EXPECT_FALSE(domain::ApplyEntryRule(refused, false));
    EXPECT_EQ(refused.AnswerScore2, 6900);
    EXPECT_EQ(refused.EndlessScore2, 100);

    // At floor 1000 and level 130 neither score is touched, and the low floor score
    // alone would refuse.
    core::Player low = Role(1000, 1e12f, 130);
    low.AnswerScore2 = 12;
    low.EndlessScore2 = 150;
    EXPECT_FALSE(domain::ApplyEntryRule(low, true));
    EXPECT_EQ(low.AnswerScore2, 12);
    EXPECT_EQ(low.EndlessScore2, 150);
}

TEST(HubEntry, MembershipIsTheRolesRowInTheGuildCopy) {
    core::Gang gang;
    core::GangGroup other, self;
    other.id = "r2";
    self.id = "r1";
    gang.gangNumberList = {other};
    EXPECT_FALSE(domain::IsGuildMember(&gang, "r1"));
    gang.gangNumberList.push_back(self);
    EXPECT_TRUE(domain::IsGuildMember(&gang, "r1"));
    // A missing guild copy and an empty role id both count as no membership, so a caller can ask
    // before either is known.
    EXPECT_FALSE(domain::IsGuildMember(nullptr, "r1"));
    EXPECT_FALSE(domain::IsGuildMember(&gang, ""));
}

TEST(HubDoors, GatesAndTheirTextsAgree) {
    // `level` and `start` state the same number twice on purpose: changing a gate without its
    // message, or the reverse, fails here.
    struct Case {
        const char* door;
        float level;
        const char* start;
        bool all;
    };
    const Case cases[] = {
        {"DreamLand", 290, "290级", false},  {"Dragon", 320, "320级", false},
        {"Cornucopia", 399, "399级", false}, {"Boss", 299, "299级", true},
        {"Degenerate", 399, "399级", true},  {"Nobility", 459, "459级", true},
        {"Disordered", 255, "255级", true},  {"PVP", 350, "350级", false},
        {"DeifyRank", 350, "350级", true},
    };
    for (const Case& c : cases) {
        const std::optional<domain::DoorGate> gate = domain::GateOf(c.door);
        ASSERT_TRUE(gate) << c.door;
        EXPECT_EQ(gate->level, c.level) << c.door;
        // rfind with position 0 can match only at the very start, which makes this a prefix test;
        // the rest of the message may change freely.
        EXPECT_EQ(std::string(gate->text).rfind(c.start, 0), 0u) << c.door << ": " << gate->text;
        EXPECT_EQ(gate->all, c.all) << c.door;
    }
    // These doors yield an empty optional rather than a gate of level 0, so a caller must test the
    // result before reading it.
    for (const char* open : {"DuanZao", "WorldBoss", "Icon", "Title", "Baby", "Hof", "FengYun"})
        EXPECT_FALSE(domain::GateOf(open)) << open;
}

TEST(HallOfFame, ReadsTwentyRowsAndSkipsShortOnes) {
    // Rows are parted by + and fields by -, with stray blanks around some rows. The three rows
    // here and the 22 from the loop make 25, five more than are kept.
    std::string text = " 天下第一-战力最高-张三-r1-  + 第二-次之-李四-r2- +残缺-只有两段+";
    for (int i = 3; i < 25; ++i)
        text += "称号" + std::to_string(i) + "-说明-名" + std::to_string(i) + "-id-+";
    const auto rows = domain::ParseHallOfFame(text);
    ASSERT_EQ(rows.size(), 20u);
    ASSERT_TRUE(rows[0]);
    EXPECT_EQ(rows[0]->title, "天下第一");
    EXPECT_EQ(rows[0]->description, "战力最高");
    EXPECT_EQ(rows[0]->name, "张三");
    ASSERT_TRUE(rows[1]);
    EXPECT_EQ(rows[1]->name, "李四");
    EXPECT_FALSE(rows[2]) << "a row of two fields is left out";
    // The skipped row keeps its place as an empty slot, so the row built with i = 19 is still
    // found at index 19 and not at 18.
    ASSERT_TRUE(rows[19]);
    EXPECT_EQ(rows[19]->name, "名19");

    // The last field needs no closing dash, and a single row still gives twenty slots, which the
    // loop below relies on when it reads up to few[19].
    const auto few = domain::ParseHallOfFame("甲-乙-丙");
    ASSERT_TRUE(few[0]);
    EXPECT_EQ(few[0]->name, "丙");
    for (int i = 1; i < 20; ++i) EXPECT_FALSE(few[i]) << i;
}

TEST(HallOfFame, TitlesOfTheFirstThreeAndTheEleventhAreColoured) {
    // The index counts from 0, so 10 is the eleventh row. The colour codes are compared as text,
    // which makes their letter case part of the result.
    EXPECT_EQ(domain::FameTitle(0, "甲"), "<color=#ee0099>甲</color>");
    EXPECT_EQ(domain::FameTitle(1, "甲"), "<color=#ff0000>甲</color>");
    EXPECT_EQ(domain::FameTitle(2, "甲"), "<color=#FF6103>甲</color>");
    EXPECT_EQ(domain::FameTitle(10, "甲"), "<color=#ff00ff>甲</color>");
    EXPECT_EQ(domain::FameTitle(3, "甲"), "甲");
    EXPECT_EQ(domain::FameTitle(19, "甲"), "甲");
}

TEST(DivineBeast, FactorsStepStrictlyAboveEachLevel) {
    struct Case {
        float level;
        double s, r;
    };
    // Level 255 still gets the lower pair and 255.5 the higher one. At 59 both factors are 1, so
    // multiplying by them changes nothing.
    const Case cases[] = {{255, 84243440, 129639640}, {255.5f, 168486880, 259279280},
                          {120, 860100, 2610800},     {119, 378200, 780800},
                          {60, 230702, 476288},       {59, 1, 1}};
    for (const Case& c : cases) {
        const domain::BeastFactors f = domain::BeastFactorsOf(c.level);
        EXPECT_EQ(f.s, c.s) << c.level;
        EXPECT_EQ(f.r, c.r) << c.level;
    }
}

}  // namespace
