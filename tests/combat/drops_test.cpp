// Drops of a won fight and of a sweep: chances per million, equipment within the level
// band, the twenty-item gem drop, food within the daily cap, ingot items, BOSS ingots.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/combat/combat_fixture.hpp"
#include "engine/services/random.hpp"

namespace {

using combattest::FightStage;
using engine::ScriptedRandom;

// Calls GetReward directly instead of playing a fight. Each test gets a fresh monster, fills its
// drop list with entries of the form id*chance, and queues the random draws the reward will take,
// in order.
class Drops : public FightStage {
protected:
    ScriptedRandom scripted;
    core::Monster mon = combattest::PlainMonster();

    void SetUp() override {
        FightStage::SetUp();
        Open();
        battle().cMap = Stage("5010001");
        scripted.SetFailureHandler([](const std::string& m) { ADD_FAILURE() << m; });
        // Swapped in only after Open, so loading the screen and its first frame use the seeded
        // source and take nothing from the script.
        runtime->services().random = &scripted;
    }
    // A missing stack counts as 0. Tests that care about absence itself ask Bag for null.
    float Count(const std::string& name) {
        core::Item* stack = Bag(name);
        return stack ? stack->count : 0;
    }
};

TEST_F(Drops, AChanceOfAMillionAlwaysDropsAndZeroNever) {
    mon.droplist = {"6000501*1000000", "6000502*0"};
    // The two edges of the roll: an entry drops when the draw is below its chance. The highest
    // draw, 999999, is still below 1000000, while the lowest, 0, is not below 0.
    scripted.Int(999999).Int(0);
    battle().GetReward(&mon, true);
    EXPECT_FLOAT_EQ(Count("碎石头"), 1);
    EXPECT_EQ(services::Services().Live<items::Knapsack>()->itemList.size(), 1u);
    EXPECT_FLOAT_EQ(role().Killcount(), 1);
    EXPECT_NE(BigLog().find("战胜野兔在新手村得到 "), std::string::npos);
    // The exact log also shows that an entry with chance 0 still takes its draw, so scripts must
    // queue one for it.
    EXPECT_EQ(scripted.CallLog(), "Range(int 0, 1000000) -> 999999\nRange(int 0, 1000000) -> 0\n");
}

TEST_F(Drops, ATableMonsterRollsItsRowsEntriesAndAChangedListItsOwn) {
    // "野兔" of the packaged table: seven entries, none of a million.
    std::optional<core::Monster> table = combattest::Tables().GetMonster("1000001");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->droplist.size(), 7u);
    // With no entry of a million in the row, the highest draw misses all seven, which leaves the
    // bag empty and only the draws to count.
    for (int i = 0; i < 7; ++i) scripted.Int(999999);
    battle().GetReward(&*table, true);
    EXPECT_EQ(scripted.Calls().size(), 7u) << "one draw per entry of the row";
    EXPECT_TRUE(services::Services().Live<items::Knapsack>()->itemList.empty());
    // The same monster with its list changed rolls the list it now has.
    table->droplist = {"6000501*1000000"};
    // The id still matches the packaged row, yet one draw is enough: the reward reads the list of
    // the monster it is given.
    scripted.Int(999999);
    battle().GetReward(&*table, true);
    EXPECT_FLOAT_EQ(Count("碎石头"), 1);
}

TEST_F(Drops, ABrokenEntryOrAnUnknownItemIsSkipped) {
    // The first entry has no chance part and the second no numeric one. The third is well formed
    // but names no known item. The last one must still drop, which shows that a bad entry does not
    // end the loop.
    mon.droplist = {"6000501", "abc*x", "1234567*1000000", "6000501*1000000"};
    scripted.Int(0).Int(0);  // the unknown item still rolls; the broken entries do not
    battle().GetReward(&mon, true);
    EXPECT_FLOAT_EQ(Count("碎石头"), 1);
    EXPECT_EQ(services::Services().Live<items::Knapsack>()->itemList.size(), 1u);
}

TEST_F(Drops, EquipmentFollowsTheLevelBandOfTheRebirths) {
    struct Row {
        int rb;
        float monsterLevel;
        float pieceLevel;
    };
    // A piece of slot 2 takes the level of its table row, the tens of the level it was
    // made for: the band shows where it moves the level out of the monster's tens.
    const std::vector<Row> rows = {
        {0, 70, 50}, {0, 60, 50}, {0, 45, 40}, {2, 100, 100}, {2, 130, 110}};
    // The seeded source serves however many draws making a piece takes, and a chance of a million
    // hits whatever it returns.
    runtime->services().random = &seeded;
    for (const Row& row : rows) {
        role().rb = static_cast<core::Rebirth>(row.rb);
        // The band is kept in minlv and maxlv, so it has to be worked out again after the rebirths
        // change and before the reward. With two rebirths it is 110 to 120: a monster of level 130
        // lies above it and gives a piece of 110, while one of level 100 gives 100.
        battle().SetEquipmentLV();
        services::Services().Live<items::Knapsack>()->equipmentList.clear();
        mon.level = row.monsterLevel;
        mon.droplist = {"70002*1000000"};
        battle().GetReward(&mon, true);
        ASSERT_EQ(services::Services().Live<items::Knapsack>()->equipmentList.size(), 1u)
            << row.monsterLevel;
        const core::Equipment& piece =
            services::Services().Live<items::Knapsack>()->equipmentList.front();
        EXPECT_FLOAT_EQ(piece.level, row.pieceLevel)
            << "rb " << row.rb << " monster " << row.monsterLevel;
        EXPECT_FLOAT_EQ(piece.madeType, 2);
    }
    // These are the limits left by the last row, which has two rebirths.
    EXPECT_EQ(battle().maxlv, 120);
    EXPECT_EQ(battle().minlv, 110);
}

// The entry has a chance of a million, so the empty list comes from the monster's level and not
// from a missed roll.
TEST_F(Drops, AMonsterBelowLevelTenDropsNoPiece) {
    runtime->services().random = &seeded;
    mon.level = 9;
    mon.droplist = {"70000*1000000"};
    battle().GetReward(&mon, true);
    EXPECT_TRUE(services::Services().Live<items::Knapsack>()->equipmentList.empty());
}

TEST_F(Drops, TheGemDropPicksOneOfTwentyItems) {
    struct Row {
        int r;
        const char* id;  // none for the gap
    };
    // The second draw runs from 1 to 25, and 18 to 22 give nothing, which leaves 17 + 3 = 20
    // items. The draw is part of the id: 17 gives 9000000 + 17 * 1000 + 1 = 9017001. The rows sit
    // on both sides of each edge of the gap.
    const std::vector<Row> rows = {
        {1, "9001001"}, {17, "9017001"}, {18, nullptr}, {22, nullptr}, {23, "9023001"}};
    for (const Row& row : rows) {
        services::Services().Live<items::Knapsack>()->itemList.clear();
        mon.droplist = {"9001001*1000000"};
        // The first draw passes the entry's chance, the second picks the gem.
        scripted.Int(0).Int(row.r);
        battle().GetReward(&mon, true);
        if (!row.id) {
            EXPECT_TRUE(services::Services().Live<items::Knapsack>()->itemList.empty()) << row.r;
            continue;
        }
        ASSERT_EQ(services::Services().Live<items::Knapsack>()->itemList.size(), 1u) << row.r;
        EXPECT_EQ(services::Services().Live<items::Knapsack>()->itemList.front().id, row.id)
            << row.r;
    }
    EXPECT_EQ(scripted.Calls().back().min, 1);
    // The upper bound is exclusive, so 25 is the highest pick.
    EXPECT_EQ(scripted.Calls().back().max, 26);
}

TEST_F(Drops, FoodWithinTheDailyCap) {
    // Lowers the maximum from the fixture's 86400, which puts the daily cap at 3 * 10000 = 30000.
    role().Maxenergy(10000);
    mon.droplist = {"6000101*1000000"};  // "面包", 1800.25 energy
    role().level = 49;
    scripted.Int(0);
    battle().GetReward(&mon, true);
    EXPECT_FLOAT_EQ(Count("面包"), 1);
    EXPECT_FLOAT_EQ(role().Alreadyenergy(), 0) << "below level 50 food is never counted";

    // The first level at which food counts: the same bread now adds its 1800.25 to the day's
    // total.
    role().level = 50;
    scripted.Int(0);
    battle().GetReward(&mon, true);
    EXPECT_FLOAT_EQ(Count("面包"), 2);
    EXPECT_FLOAT_EQ(role().Alreadyenergy(), 1800.25f);

    role().Alreadyenergy(30000);  // three times the maximum: no more today
    scripted.Int(0);
    battle().GetReward(&mon, true);
    EXPECT_FLOAT_EQ(Count("面包"), 2);
    EXPECT_FLOAT_EQ(role().Alreadyenergy(), 30000);
}

TEST_F(Drops, FoodEnergyValues) {
    core::Player& p = role();
    p.Maxenergy(10000);
    p.Excessenergy(2);
    EXPECT_FLOAT_EQ(combat::StartBattle::FoodEnergy(p, "饺子"), 6000);
    EXPECT_FLOAT_EQ(combat::StartBattle::FoodEnergy(p, "鱼香肉丝"), 5000);
    EXPECT_FLOAT_EQ(combat::StartBattle::FoodEnergy(p, "青椒肉丝"), 86400.5f);
    EXPECT_FLOAT_EQ(combat::StartBattle::FoodEnergy(p, "咖喱饭"), 57600.5f);
    // Differs from the value above only in the fraction. Floats of this size are 1/256 apart and
    // the check allows four steps, about 0.016, so it can tell .21 from .5.
    EXPECT_FLOAT_EQ(combat::StartBattle::FoodEnergy(p, "牛排"), 57600.21f);
    EXPECT_FLOAT_EQ(combat::StartBattle::FoodEnergy(p, "面包"), 1800.25f);
    // A name without a value of its own gets 6000000, far above the 30000 a day that this maximum
    // allows.
    EXPECT_FLOAT_EQ(combat::StartBattle::FoodEnergy(p, "别的"), 6000000);
}

TEST_F(Drops, IngotItemsBecomeIngotsWhenTheSettingSaysSo) {
    mon.droplist = {"6001300*1000000"};
    std::string ingotId;
    for (const auto& [id, item] : combattest::Tables().library)
        if (item.nickName == "100元宝") ingotId = id;
    // Stops here if the tables have no such item, since an empty id would make the entry below
    // meaningless.
    ASSERT_FALSE(ingotId.empty());
    mon.droplist = {ingotId + "*1000000"};
    // With the setting on, one "100元宝" is credited as 100 ingots and no stack appears. With it
    // off, the same drop stays in the bag as an item.
    role().log.autoyb = true;
    scripted.Int(0);
    battle().GetReward(&mon, true);
    EXPECT_FLOAT_EQ(role().yB(), 100);
    EXPECT_EQ(Bag("100元宝"), nullptr);
    role().log.autoyb = false;
    scripted.Int(0);
    battle().GetReward(&mon, true);
    EXPECT_FLOAT_EQ(Count("100元宝"), 1);
}

TEST_F(Drops, ABossPaysIngotsByItsLevel) {
    struct Row {
        float level;
        float ingots;
    };
    battle().cMap = Stage("5050001");
    // The second item starts at level 90: level 89 still pays one. The drop list is empty and no
    // draw is queued, so the payment depends on the level alone.
    for (const Row& row : std::vector<Row>{{89, 1}, {90, 2}, {10, 1}}) {
        services::Services().Live<items::Knapsack>()->itemList.clear();
        mon.boss = true;
        mon.level = row.level;
        mon.droplist.clear();
        battle().GetReward(&mon, true);
        EXPECT_FLOAT_EQ(Count("100元宝"), row.ingots) << row.level;
    }
    // One kill for each of the three rows. The count runs on across the loop, although the bag is
    // cleared each time.
    EXPECT_FLOAT_EQ(role().Killbosscount(), 3);
    EXPECT_NE(BigLog().find("在狼王得到 "), std::string::npos);
    role().log.autoyb = true;
    mon.level = 90;
    battle().GetReward(&mon, true);
    // Level 90 pays two items of 100 each, credited directly because the setting is on.
    EXPECT_FLOAT_EQ(role().yB(), 200);
}

TEST_F(Drops, WithoutTheReportItemsAreListedForTheCallerAndFoodIsGranted) {
    mon.droplist = {"6000501*1000000", "6000101*1000000"};
    scripted.Int(0).Int(0);
    // Without the report, the stone comes back only as a line of text and the bag gets none. Food
    // is the exception: it goes into the bag at once and is not listed, hence one line for two
    // drops.
    std::vector<std::string> listed = battle().GetReward(&mon, false);
    ASSERT_EQ(listed.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(listed[0].rfind("在新手村得到 ", 0), 0u);
    EXPECT_EQ(Bag("碎石头"), nullptr);
    EXPECT_FLOAT_EQ(Count("面包"), 1);
}

TEST_F(Drops, TheSweepFormGrantsTheExpectedCountsWithoutRolling) {
    // A sweep grants sweeps * chance / 1000000, cut to whole units. For the first entry, 3 sweeps
    // give 0.3 and so nothing, while 20 give 2. The equipment entry is certain, so 3 sweeps give 3
    // pieces, each turned into one cloth.
    mon.droplist = {"6000501*100000", "6000502*500000", "70001*1000000"};
    battle().GetReward(3, &mon);
    EXPECT_EQ(Bag("碎石头"), nullptr) << "3 x 0.1 is no whole unit";
    EXPECT_NE(BigLog().find("*0\n"), std::string::npos) << "the toast still shows *0";
    EXPECT_FLOAT_EQ(Count("棉布3级"), 3) << "equipment becomes cloth";
    // One call counts as many kills as it has sweeps.
    EXPECT_FLOAT_EQ(role().Killcount(), 3);
    battle().GetReward(20, &mon);
    EXPECT_FLOAT_EQ(Count("碎石头"), 2);
    EXPECT_NE(BigLog().find("扫荡次数超过10000将会把获得的装备转换为3级棉布"), std::string::npos);
    EXPECT_EQ(scripted.Calls().size(), 0u) << "no draw in the sweep form";
}

}  // namespace
