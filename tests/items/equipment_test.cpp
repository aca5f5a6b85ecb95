// Making pieces: star tiers, affix draw, stats of the level's row, fixed reward pieces,
// combat power with gems, and the special worn pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/items/bag_fixture.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"
#include "items/equipment_make.hpp"
#include "items/unique_gear.hpp"

namespace itemstest {
namespace {

// Quality names are nine characters long, filled stars first and hollow ones after. The fixed
// sword below is expected to carry five, whatever its table row says.
const std::string kFiveStars = "★★★★★☆☆☆☆";

// Tests queue random values in the order the code under test draws them, so an added, dropped or
// reordered draw in CreatEquipment shifts the values behind it and breaks the scripts here.
class EquipmentTest : public BagFixture {
protected:
    // The draws of a plain piece that keeps every affix: the star roll, the quality
    // jitter (none for god gear) and the affix count 13.
    void ScriptPlain(float roll, float jitter = 1.0f) { random.Float(roll).Float(jitter).Int(0); }
    // Catches values that were queued but not drawn, for example when a piece is refused early.
    // The call log is printed on failure to show which draws did happen.
    void ExpectScriptUsed() { EXPECT_EQ(random.Remaining(), 0u) << random.CallLog(); }
};

struct StarCase {
    const char* label;
    int32_t mq;
    bool god;
    float roll;
    int32_t stars;
    float factor;
};

class StarBoundTable : public EquipmentTest, public ::testing::WithParamInterface<StarCase> {};

// Passing -1 for both stars and quality leaves the choice to the roll. For example, a roll of 24
// with mq 1 must give 7 stars and quality 1.01, while the float just below 24 still gives 8 stars
// and 1.13.
TEST_P(StarBoundTable, Row) {
    const StarCase& c = GetParam();
    random.Float(c.roll);
    // God gear draws no jitter. Queuing one for it would leave a value of the wrong kind in front
    // of the affix count.
    if (!c.god) random.Float(1.0f);
    random.Int(0);
    core::Equipment e;
    items::CreatEquipment(e, 0, 50, "", c.mq, c.god, -1, -1);
    EXPECT_EQ(items::StarCount(e.qualityName), c.stars);
    EXPECT_EQ(e.qualityName.size(), 9u * 3u);  // nine three-byte characters
    // Exact comparison works because the jitter is scripted as 1 and the god factor is multiplied
    // here in float, as 1.28f * 1.05f.
    EXPECT_EQ(e.quality, c.god ? c.factor * 1.05f : c.factor);
    ExpectScriptUsed();
}

// Each range includes its lower end: a roll equal to a bound lands in the lower tier.
INSTANTIATE_TEST_SUITE_P(
    Equipment, StarBoundTable,
    ::testing::Values(
        StarCase{"0", 1, false, 0, 9, 1.28f},
        StarCase{"below 16", 1, false, std::nextafter(16.0f, 0.0f), 9, 1.28f},
        StarCase{"16", 1, false, 16, 8, 1.13f},
        StarCase{"below 24", 1, false, std::nextafter(24.0f, 0.0f), 8, 1.13f},
        StarCase{"24", 1, false, 24, 7, 1.01f},
        StarCase{"below 40", 1, false, std::nextafter(40.0f, 0.0f), 7, 1.01f},
        StarCase{"40", 1, false, 40, 6, 0.89f},
        StarCase{"below 200", 1, false, std::nextafter(200.0f, 0.0f), 6, 0.89f},
        StarCase{"200", 1, false, 200, 5, 0.83f},
        StarCase{"below 500", 1, false, std::nextafter(500.0f, 0.0f), 5, 0.83f},
        StarCase{"500", 1, false, 500, 4, 0.77f},
        StarCase{"below 1100", 1, false, std::nextafter(1100.0f, 0.0f), 4, 0.77f},
        StarCase{"1100", 1, false, 1100, 3, 0.71f},
        StarCase{"below 3000", 1, false, std::nextafter(3000.0f, 0.0f), 3, 0.71f},
        StarCase{"3000", 1, false, 3000, 2, 0.68f},
        StarCase{"below 5000", 1, false, std::nextafter(5000.0f, 0.0f), 2, 0.68f},
        StarCase{"5000", 1, false, 5000, 1, 0.65f},
        StarCase{"the top bound 10000", 1, false, 10000, 1, 0.65f},
        // The narrower bounds of better cloth: their own top bound falls one tier short.
        StarCase{"cloth 2 at its bound 5000", 2, false, 5000, 1, 0.65f},
        StarCase{"cloth 3 at its bound 3000", 3, false, 3000, 2, 0.68f},
        StarCase{"cloth 4 at its bound 1100", 4, false, 1100, 3, 0.71f},
        StarCase{"cloth 5 at its bound 500", 5, false, 500, 4, 0.77f},
        StarCase{"cloth 5 below its bound", 5, false, std::nextafter(500.0f, 0.0f), 5, 0.83f},
        StarCase{"god gear", 1, true, 0, 9, 1.28f},
        StarCase{"god gear at its bound 16", 1, true, 16, 8, 1.13f}),
    [](const ::testing::TestParamInfo<StarCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so the
        // index is used; labels such as "below 16" contain spaces.
        return "row" + std::to_string(info.index);
    });

// Classes 2 to 5 narrow the roll and so cut off the low tiers, while 6 and -1 fall back to the
// full 10000 of class 1.
TEST_F(EquipmentTest, StarRollBoundsByClass) {
    // The bound of the roll is the range asked of the random source.
    const std::pair<int32_t, float> classes[] = {{1, 10000}, {2, 5000},  {3, 3000},  {4, 1100},
                                                 {5, 500},   {6, 10000}, {-1, 10000}};
    for (auto [mq, bound] : classes) {
        // A random source and runtime made anew for each class, so that Calls()[0] is this class's
        // star roll and not a draw left from the one before.
        engine::ScriptedRandom r;
        r.Float(0).Float(1).Int(0);
        engine::Services s;
        s.random = &r;
        engine::Runtime rt(s);
        core::Equipment e;
        items::CreatEquipment(e, 1, 20, "", mq, false, -1, -1);
        // Stops the test before the indexing below if nothing was drawn, since reading element 0
        // of an empty vector is undefined.
        ASSERT_FALSE(r.Calls().empty());
        EXPECT_EQ(r.Calls()[0].max, bound) << "mq " << mq;
        EXPECT_EQ(r.Calls()[1].min, 0.9995f);
        EXPECT_EQ(r.Calls()[1].max, 1.0005f);
        // The affix count is asked from a range ending at 10015; 10014, one less, is the highest
        // number the band table below checks.
        EXPECT_EQ(r.Calls()[2].max, 10015);
    }
}

// The bands exclude both their ends: 51 to 149 keep four, but 50 and 150 themselves fall through
// to the full 13. Zero falls through too, which is why ScriptPlain queues Int(0) to keep every
// affix.
TEST(KeptAffixCount, Bands) {
    const std::pair<int32_t, int32_t> rows[] = {
        {0, 13},    {1, 3},     {49, 3},    {50, 13},   {51, 4},     {149, 4},    {150, 13},
        {151, 5},   {450, 13},  {451, 6},   {1449, 6},  {1450, 13},  {1451, 7},   {3450, 13},
        {3451, 8},  {6549, 8},  {6550, 13}, {6551, 9},  {8550, 13},  {8551, 10},  {9550, 13},
        {9551, 11}, {9850, 13}, {9851, 12}, {9999, 12}, {10000, 13}, {10014, 13},
    };
    for (auto [n, kept] : rows) EXPECT_EQ(items::KeptAffixCount(n), kept) << n;
}

// With three kept there is no draw to pick a list: the lists are cut down one after another. The
// ten removals and the three survivors account for the 13 codes.
TEST_F(EquipmentTest, ThreeKeptCodesLeaveOnePerList) {
    // n = 25 keeps three: four, two and four removals, each at index 0.
    random.Float(100).Float(1).Int(25).Ints({0, 0, 0, 0}).Ints({0, 0}).Ints({0, 0, 0, 0});
    core::Equipment e;
    items::CreatEquipment(e, 0, 50, "", 1, false, -1, -1);
    ExpectScriptUsed();
    // The roll of 100 lies in the tier from 40 to 200, so the quality is 0.89. It is read back
    // from the piece so that the products below are formed from the same float.
    const float q = e.quality;
    EXPECT_EQ(e.attack2, 0);
    EXPECT_EQ(e.hitRate, 0);
    // Removing index 0 again and again leaves the last code of a list, so crit (column 10)
    // outlives attack2 and hitRate, and allPoint (column 18) outlives the other points.
    EXPECT_EQ(e.crit, Cell(10, 5) * q);
    EXPECT_EQ(e.strongPoint, 0);
    EXPECT_EQ(e.staminaPoint, 0);
    EXPECT_EQ(e.healthPoint, 0);
    EXPECT_EQ(e.bodyPoint, 0);
    EXPECT_EQ(e.allPoint, Cell(18, 5) * q);
}

// With code 14 gone strongPoint stays 0, yet its column still feeds two other stats.
TEST_F(EquipmentTest, PointsWithoutStrengthStillUseTheStrengthColumn) {
    // n = 9900 keeps twelve: one removal, from the point list (2), its first code (14).
    random.Float(100).Float(1).Int(9900).Ints({2, 0});
    core::Equipment e;
    items::CreatEquipment(e, 4, 50, "", 1, false, -1, -1);
    ExpectScriptUsed();
    const float q = e.quality;
    EXPECT_EQ(e.strongPoint, 0);
    // Level 50 reads row 5, so both values must be 14005 times the quality. Reading columns 15 and
    // 16 instead would show up as 15005 and 16005.
    EXPECT_EQ(e.staminaPoint, Cell(14, 5) * q);
    EXPECT_EQ(e.healthPoint, Cell(14, 5) * q);
    EXPECT_EQ(e.bodyPoint, Cell(17, 5) * q);
    EXPECT_EQ(e.defence2, Cell(11, 5) * q);
}

TEST_F(EquipmentTest, AListWithOneCodeLeftIsSkippedWithoutADraw) {
    // n = 100 keeps four: nine removals. The extra list is emptied to one code, then
    // picked again: that try removes nothing and draws no index.
    random.Float(100).Float(1).Int(100);
    // Draws come in pairs here, the list first and then the index within it. The lone 1 at the end
    // picks the extra list once more and has no partner, because a list with one code left gives
    // nothing up.
    random.Ints({1, 0, 1, 0, 1});           // extra list twice, then a skipped try
    random.Ints({0, 0, 0, 0, 0, 0, 0, 0});  // first list: four removals
    random.Ints({2, 0, 2, 0, 2, 0});        // point list: three removals
    core::Equipment e;
    items::CreatEquipment(e, 1, 50, "", 1, false, -1, -1);
    ExpectScriptUsed();
    const float q = e.quality;
    EXPECT_EQ(e.attack2, 0);
    EXPECT_EQ(e.hitRate, 0);
    EXPECT_EQ(e.crit, Cell(10, 5) * q);
    EXPECT_EQ(e.strongPoint + e.staminaPoint + e.healthPoint, 0);
    // The point list begins with codes 14 to 18. Three removals at index 0 take 14, 15 and 16, so
    // bodyPoint and allPoint remain. The skipped try does not count towards the nine removals.
    EXPECT_EQ(e.bodyPoint, Cell(17, 5) * q);
    EXPECT_EQ(e.allPoint, Cell(18, 5) * q);
}

// Index 2 takes the 3 and index 0 takes the 1, which leaves {2}. Five removals were asked for, but
// the remaining three draw nothing.
TEST_F(EquipmentTest, ReduceListElementNeverTakesTheLastCode) {
    std::vector<int32_t> list{1, 2, 3};
    random.Ints({2, 0});
    items::ReduceListElement(list, 5);
    EXPECT_EQ(list, std::vector<int32_t>{2});
    ExpectScriptUsed();
}

// Level 35 reads row 35 / 10 = 3, and the piece's own level is the rounded 30 plus the ring's 5.
// The roll of 300 lies between 200 and 500, hence five stars and 0.83.
TEST_F(EquipmentTest, GeneratedRingOfLevel35) {
    ScriptPlain(300);
    core::Equipment e;
    items::CreatEquipment(e, 0, 35, "野猪王", 1, false, -1, -1);
    ExpectScriptUsed();
    EXPECT_EQ(e.level, 35);  // base 30 + 5
    EXPECT_EQ(e.nickName, "行3戒指");
    EXPECT_EQ(e.oldName, e.nickName);
    EXPECT_EQ(e.type, "戒指");
    EXPECT_EQ(e.madein, "野猪王");
    EXPECT_EQ(e.madeType, 0);
    EXPECT_EQ(e.bigtype, 1);
    EXPECT_EQ(e.id, "id-1");
    EXPECT_FALSE(e.use);
    EXPECT_EQ(items::StarCount(e.qualityName), 5);
    const float q = 0.83f;
    EXPECT_EQ(e.quality, q);
    // The main stat is the cell 3003 times the quality and a further 1.67; the affixes below take
    // the quality alone.
    EXPECT_EQ(e.baseAttack, Cell(3, 3) * q * 1.67f);
    EXPECT_EQ(e.IntensifyAttack(), e.baseAttack);
    EXPECT_EQ(e.attack2, Cell(8, 3) * q);
    EXPECT_EQ(e.hitRate, Cell(9, 3) * q);
    EXPECT_EQ(e.crit, Cell(10, 3) * q);
    EXPECT_EQ(e.strongPoint, Cell(14, 3) * q);
    EXPECT_EQ(e.baseDefence, 0);
    // GetCe overwrites the power of the piece it is given, so it runs on a copy. The MBShop state
    // leaves worn gems out, so equal results mean the new ring was valued by its own stats.
    core::Equipment again = e;
    items::GetCe(again, items::ItemState::MBShop);
    EXPECT_EQ(e.ce, again.ce);
    EXPECT_GT(e.ce, 0);
}

// Stars and quality passed in override the roll, but the three draws still happen and must be
// scripted. Swords add nothing to the rounded level, so 48 becomes 40, while necklaces add 8, so
// 40 becomes 48.
TEST_F(EquipmentTest, SwordAndNecklaceStats) {
    ScriptPlain(100);
    core::Equipment sword;
    items::CreatEquipment(sword, 2, 48, "", 1, false, 4,
                          1.0f);  // stars given: the roll is drawn, not used
    EXPECT_EQ(sword.level, 40);
    EXPECT_EQ(sword.nickName, "行4长剑");
    EXPECT_EQ(items::StarCount(sword.qualityName), 4);
    EXPECT_EQ(sword.quality, 1.0f);
    // The sword's attack has a slot factor of 4, so the expected value is 3004 * 4 * 1.67 at
    // quality 1.
    EXPECT_EQ(sword.baseAttack, Cell(3, 4) * 4.0f * 1.0f * 1.67f);

    ScriptPlain(100);
    core::Equipment necklace;
    items::CreatEquipment(necklace, 3, 40, "", 1, false, 4, 1.0f);
    EXPECT_EQ(necklace.level, 48);
    EXPECT_EQ(necklace.baseHitrate, Cell(7, 4) * 1.0f * 1.67f);
    // The 1.67 that raises the hit rate is missing here as well: the cell 6004 is stored
    // unchanged.
    EXPECT_EQ(necklace.baseDodge, Cell(6, 4));  // no quality factor
    EXPECT_EQ(necklace.IntensifyHitrate(), necklace.baseHitrate);
    EXPECT_EQ(necklace.IntensifyDodge(), necklace.baseDodge);
    ExpectScriptUsed();
}

// Level 320 picks row 32, but the piece's level comes from mq, here 105. An affix count of 3000
// would otherwise keep seven; the checks below expect the clothes to have their full set.
TEST_F(EquipmentTest, GodGearClothes) {
    random.Float(0).Int(3000);  // the affix count is drawn and then ignored
    core::Equipment e;
    items::CreatEquipment(e, 5, 320, "砚川福洲", 105, true, -1, -1);
    ExpectScriptUsed();
    EXPECT_EQ(e.type, "铠甲");
    EXPECT_EQ(e.nickName, "行32铠甲");
    EXPECT_EQ(e.level, 105);
    EXPECT_EQ(items::StarCount(e.qualityName), 9);
    const float q = 1.28f * 1.05f;
    EXPECT_FLOAT_EQ(q, 1.344f);
    EXPECT_EQ(e.quality, q);
    // The multiplications follow a fixed order because float products depend on it in their last
    // digits and EXPECT_EQ tolerates no difference.
    EXPECT_EQ(e.baseDefence, q * 1.75f * 4032.0f * 1.67f);  // the whole part of 4032.75
    EXPECT_EQ(e.baseHp, 1.75f * Cell(5, 32) * q * 1.67f);
    EXPECT_EQ(e.IntensifyDefence(), e.baseDefence);
    EXPECT_EQ(e.intensifyHp, e.baseHp);
    EXPECT_EQ(e.defence2, Cell(11, 32) * q);
    EXPECT_EQ(e.maxHp2, Cell(12, 32) * q);
    EXPECT_EQ(e.dodge, Cell(13, 32) * q);
    // Strength, stamina and health all come from column 14 here; columns 15 and 16 are not used
    // for generated pieces.
    for (float p : {e.strongPoint, e.staminaPoint, e.healthPoint}) EXPECT_EQ(p, Cell(14, 32) * q);
    EXPECT_EQ(e.bodyPoint, Cell(17, 32) * q);
    EXPECT_EQ(e.allPoint, Cell(18, 32) * q);
    // The log fixes both the ranges and the number of draws: a star roll up to 16, which gives
    // nine stars, or eight exactly at the bound, then the affix count, with no jitter between
    // them.
    EXPECT_EQ(random.CallLog(), "Range(float 0, 16) -> 0\nRange(int 0, 10015) -> 3000\n");
}

// With mq 1 the level is the rounded 20 plus a bonus for the slot, such as 26 for trousers. With
// mq 6 the level is mq itself and the type changes to the longer word, while the slot factor stays
// the same.
TEST_F(EquipmentTest, SlotWordsAndFactorsOfEveryArmourSlot) {
    struct Row {
        int32_t slot, mq;
        const char* word;
        // Zero marks the four slots that are not armour, for which the health check is skipped.
        float factor;
        float level;
    };
    const Row rows[] = {
        {4, 1, "裤", 1.26f, 26},  {5, 1, "衣", 1.75f, 28},  {6, 1, "帽", 1.15f, 22},
        {7, 1, "鞋", 1.0f, 24},   {4, 6, "短裤", 1.26f, 6}, {5, 6, "铠甲", 1.75f, 6},
        {6, 6, "战盔", 1.15f, 6}, {7, 6, "战靴", 1.0f, 6},  {0, 6, "戒指", 0, 6},
        {1, 6, "护符", 0, 6},     {2, 6, "长剑", 0, 6},     {3, 6, "项链", 0, 6},
    };
    for (const Row& r : rows) {
        ScriptPlain(100);
        core::Equipment e;
        items::CreatEquipment(e, r.slot, 20, "", r.mq, false, 5, 1.0f);
        EXPECT_EQ(e.type, r.word) << r.slot << " " << r.mq;
        EXPECT_EQ(e.level, r.level) << r.slot << " " << r.mq;
        if (r.factor > 0) {
            // Level 20 reads row 2, so trousers must have 1.26 * 5002 * 1.67 health at quality 1.
            EXPECT_EQ(e.baseHp, r.factor * Cell(5, 2) * 1.0f * 1.67f) << r.slot;
        }
    }
    ExpectScriptUsed();
}

// 990 / 10 would be row 99, but the fixture's last row is 39. Only the row is capped: the level
// still follows the requested 990, plus 5 for a ring.
TEST_F(EquipmentTest, LevelBeyondTheTableUsesTheLastRow) {
    ScriptPlain(100);
    core::Equipment e;
    items::CreatEquipment(e, 0, 990, "", 1, false, 5, 1.0f);
    EXPECT_EQ(e.nickName, "行39戒指");
    EXPECT_EQ(e.level, 995);
    EXPECT_EQ(e.baseAttack, Cell(3, 39) * 1.67f);
}

// The level check comes before the draws, the maker's name and the id, so a refused piece keeps
// what it had. The name 空 is simply what a new Equipment starts with.
TEST_F(EquipmentTest, BelowLevelTenNothingHappens) {
    core::Equipment e;
    e.madein = "旧";
    items::CreatEquipment(e, 0, 9, "新", 1, true, -1, -1);
    EXPECT_TRUE(random.Calls().empty());
    EXPECT_EQ(e.madein, "旧");
    EXPECT_EQ(e.nickName, "空");
    EXPECT_TRUE(e.id.empty());
}

// An empty maker leaves madein as it was, which matters when an existing piece is made again; a
// name that is not empty replaces it, as in the ring test above.
TEST_F(EquipmentTest, EmptyMakerKeepsThePiecesOwn) {
    ScriptPlain(100);
    core::Equipment e;
    e.madein = "旧";
    items::CreatEquipment(e, 0, 10, "", 1, false, -1, -1);
    EXPECT_EQ(e.madein, "旧");
}

TEST_F(EquipmentTest, QualityOutsideItsRangeIsReplacedAtTheFirstAffix) {
    // A reforge of a piece whose quality was damaged: 2.0 is kept for the base stats,
    // then replaced once by a draw from 0.61 to 0.7.
    random.Float(100).Float(1).Int(0).Float(0.65f);
    core::Equipment e;
    items::CreatEquipment(e, 0, 30, "", -1, false, 3, 2.0f);
    ExpectScriptUsed();
    EXPECT_EQ(e.baseAttack, Cell(3, 3) * 2.0f * 1.67f);
    // The replacement happens between the base stats and the first affix, so one piece mixes both
    // qualities: 3003 * 2.0 * 1.67 for the attack, but 8003 * 0.65 here.
    EXPECT_EQ(e.attack2, Cell(8, 3) * 0.65f);
    EXPECT_EQ(e.hitRate, Cell(9, 3) * 0.65f);
    // The drawn quality is written back to the piece. The second affix therefore finds it in
    // range, and no fifth draw is made.
    EXPECT_EQ(e.quality, 0.65f);
    // The replacement is the fourth draw, after the star roll, the jitter and the affix count.
    EXPECT_EQ(random.Calls()[3].min, 0.61f);
    EXPECT_EQ(random.Calls()[3].max, 0.7f);
}

// CreatEquipment handles slots 0 to 7. Slots 8 to 11 belong to the Base... builders tested further
// down, so 8 must end in an error line with no draw made and no id given.
TEST_F(EquipmentTest, BadSlotMakesNothing) {
    engine::LogCapture log;
    core::Equipment e;
    items::CreatEquipment(e, 8, 50, "", 1, false, -1, -1);
    EXPECT_TRUE(random.Calls().empty());
    EXPECT_TRUE(e.id.empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "slot 8 is not a gear slot")) << log.Text();
}

TEST_F(EquipmentTest, BrokenTablesMakeNothingAndSayWhy) {
    // Takes away the tables installed by SetUp, so that the code has to load them from the
    // runtime's resources, which are empty here.
    items::EquipmentTables::Set(nullptr);
    engine::MemoryResources resources;  // no tables at all
    engine::Services services;
    // The fixture's random source is shared with the inner runtime so that the empty call list
    // below shows neither builder drew a number.
    services.random = &random;
    services.resources = &resources;
    engine::Runtime rt(services);
    engine::LogCapture log;
    core::Equipment e;
    items::CreatEquipment(e, 0, 50, "", 1, false, -1, -1);
    items::BaseHiddenWeapon(*player, 50);
    EXPECT_TRUE(e.id.empty());
    EXPECT_TRUE(player->equipmentlist[11].id.empty());
    EXPECT_TRUE(random.Calls().empty());
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Config/Equipment: the table is missing"))
        << log.Text();
}

// --- Fixed pieces ------------------------------------------------------------------

TEST_F(EquipmentTest, StarterSword) {
    core::Equipment e;
    items::Customized(e, 2, 260, -1, 0);
    EXPECT_TRUE(random.Calls().empty());
    ASSERT_EQ(bag->equipmentList.size(), 1u);
    const core::Equipment& s = bag->equipmentList[0];
    EXPECT_EQ(s.nickName, "行26宝剑");
    EXPECT_EQ(s.type, "宝剑");
    EXPECT_EQ(s.level, 0);
    EXPECT_EQ(s.madein, "");
    EXPECT_EQ(s.qualityName, kFiveStars);
    EXPECT_EQ(s.quality, 1);
    // Fixed pieces keep the slot factor but not the 1.67 of generated ones: 3026 * 4.
    EXPECT_EQ(s.baseAttack, Cell(3, 26) * 4.0f);
    EXPECT_EQ(s.IntensifyAttack(), s.baseAttack);
    EXPECT_EQ(s.attack2, Cell(8, 26));
    EXPECT_EQ(s.hitRate, Cell(9, 26));
    EXPECT_EQ(s.crit, Cell(10, 26));
    EXPECT_EQ(s.strongPoint, Cell(14, 26));
    EXPECT_EQ(s.staminaPoint, Cell(14, 26));
    EXPECT_EQ(s.healthPoint, Cell(14, 26));
    EXPECT_EQ(s.bodyPoint, Cell(17, 26));
    EXPECT_EQ(s.allPoint, Cell(18, 26));
    EXPECT_EQ(s.id, "id-1");
    EXPECT_FALSE(s.use);
    EXPECT_GT(s.ce, 0);
}

// A fourth argument of 0 signs the piece with the live role's name, which SetUp sets to 张三.
TEST_F(EquipmentTest, RewardClothesCarryTheMakersName) {
    core::Equipment e;
    items::Customized(e, 5, 260, 0, 0);
    ASSERT_EQ(bag->equipmentList.size(), 1u);
    const core::Equipment& c = bag->equipmentList[0];
    EXPECT_EQ(c.nickName, "行26衣服");
    EXPECT_EQ(c.level, 8);
    EXPECT_EQ(c.madein, "张三");
    // The cell holds 4026.75, and its fraction is dropped before the stat is stored.
    EXPECT_EQ(c.baseDefence, 4026);                    // whole part only
    EXPECT_EQ(c.IntensifyDefence(), 2.57f * 4026.0f);  // the factor raises the enhanced value only
    EXPECT_EQ(c.baseHp, Cell(5, 26));
    EXPECT_EQ(c.intensifyHp, c.baseHp);
    EXPECT_EQ(c.defence2, Cell(11, 26));
    EXPECT_EQ(c.maxHp2, Cell(12, 26));
    EXPECT_EQ(c.dodge, Cell(13, 26));
}

TEST_F(EquipmentTest, RewardPiecesOfEverySlotLevel) {
    const std::pair<int32_t, const char*> words[] = {{0, "戒指"}, {1, "护符"}, {2, "宝剑"},
                                                     {3, "项链"}, {4, "裤子"}, {5, "衣服"},
                                                     {6, "头盔"}, {7, "鞋子"}};
    // Indexed by slot. A fixed piece's level is just the slot's bonus, the same amount that
    // generated pieces add to their rounded level, so a sword stays at 0 and a necklace is 8.
    const float levels[] = {5, 5, 0, 8, 6, 8, 2, 4};
    for (auto [slot, word] : words) {
        core::Equipment e;
        items::Customized(e, slot, 260, -1, 0);
        // New pieces are appended, so the last element is the one just made.
        EXPECT_EQ(bag->equipmentList.back().type, word);
        EXPECT_EQ(bag->equipmentList.back().level, levels[slot]) << word;
    }
    EXPECT_EQ(bag->equipmentList.size(), 8u);
}

// --- Combat power -------------------------------------------------------------------

TEST_F(EquipmentTest, CombatPowerOfAKnownPiece) {
    core::Equipment e;
    e.intensifyHp = 1000;
    e.maxHp2 = 200;
    e.allPoint = 10;
    e.healthPoint = 5;
    e.bodyPoint = 3;
    e.strongPoint = 4;
    e.staminaPoint = 2;
    e.IntensifyAttack(500);
    e.attack2 = 100;
    e.IntensifyDefence(300);
    e.defence2 = 50;
    e.IntensifyHitrate(80);
    e.hitRate = 20;
    e.intensifyCrit = 0.5f;
    e.crit = 0.25f;
    e.IntensifyDodge(40);
    e.dodge = 10;
    e.baseAttack = 1e6f;  // base stats do not count, only the enhanced ones
    items::GetCe(e, items::ItemState::Knapsack);
    // 60 + 33.3 + 65 + 31.08 + 26.64 + 162 + 94.5 + 25 + 24.9975 + 37
    EXPECT_NEAR(e.ce, 559.5175, 1e-3);
}

// The piece has no stats of its own, so its power comes entirely from the gems. Slot 5 reads
// E6hole: one gem of value 100 at 3.04 gives 304, and the empty hole adds nothing.
TEST_F(EquipmentTest, WornPiecesCountTheGemsOfTheirSlot) {
    core::Equipment e;
    e.madeType = 5;
    player->heart9.CurrentLevel(0);
    core::Item gem;
    gem.nickName = "5级土防石";
    gem.hole1 = 100;
    core::Item emptyHole;  // no gem: name "" and value -1
    player->E6hole = {gem, emptyHole};
    items::GetCe(e, items::ItemState::OnBody);
    EXPECT_FLOAT_EQ(e.ce, 304);
    // Level 100 of heart9 doubles the gem share, from 304 to 608.
    player->heart9.CurrentLevel(100);
    items::GetCe(e, items::ItemState::OnBody);
    EXPECT_FLOAT_EQ(e.ce, 608);
    // Outside the worn state the holes are ignored. The result of 0 also shows that GetCe replaces
    // the old power instead of adding to it.
    items::GetCe(e, items::ItemState::MBShop);
    EXPECT_EQ(e.ce, 0);
    // At most four holes are read.
    player->heart9.CurrentLevel(0);
    player->E6hole = {gem, gem, gem, gem, gem};
    items::GetCe(e, items::ItemState::OnBody);
    EXPECT_FLOAT_EQ(e.ce, 4 * 304);
    // Slot 12 has no holes.
    e.madeType = 12;
    items::GetCe(e, items::ItemState::OnBody);
    EXPECT_EQ(e.ce, 0);
}

// The gem's kind is recognised from its name and its value multiplied by that kind's factor, so 10
// of attack is worth 2.7. A name of no known kind is worth 0.
TEST_F(EquipmentTest, GemFactorsByKind) {
    const std::pair<const char*, float> rows[] = {
        {"1级生命宝石", 0.05f},
        {"1级体力宝石", 2.22f},
        {"1级身法宝石", 5},
        {"1级力量宝石", 2.22f},
        {"1级耐力宝石", 2.22f},
        {"1级攻击宝石", 0.27f},
        {"1级防御宝石", 0.27f},
        {"1级金攻石", 2.22f},
        {"1级火防石", 3.04f},
        {"1级命中宝石", 0.25f},
        {"1级暴击宝石", 33.33f},
        {"1级闪避宝石", 0.74f},
        {"1级水晶石", 2.86f},
        {"", 0},
        {"石头", 0},
    };
    for (auto [name, factor] : rows) {
        // A new piece for each row keeps one gem's power from carrying over into the next check.
        core::Equipment e;
        items::GetGemCe(e, name, 10, nullptr);
        EXPECT_FLOAT_EQ(e.ce, 10 * factor) << name;
    }
}

// --- Special pieces -----------------------------------------------------------------

TEST_F(EquipmentTest, HiddenWeaponNamesAndRows) {
    // The tens digit of the level sets both the stars and the "+" in the name: 95 gives 9 and 100
    // starts again at 0. The name's row moves on at 100, from 2 to 3.
    items::BaseHiddenWeapon(*player, 95);
    const core::Equipment& w = player->equipmentlist[11];
    EXPECT_EQ(w.nickName, "+9器2");
    EXPECT_EQ(items::StarCount(w.qualityName), 9);
    EXPECT_EQ(w.level, 95);
    EXPECT_EQ(w.type, "暗器");
    EXPECT_EQ(w.madeType, 11);
    EXPECT_TRUE(w.use);
    EXPECT_EQ(w.id, "id-1");
    EXPECT_EQ(w.attack2, Cell(3, 10));  // g = 1 up to level 100; stat row 95 / 10 + 1
    // Two columns are added into one stat: 7010 + 9010 for the hit rate.
    EXPECT_EQ(w.hitRate, Cell(7, 10) + Cell(9, 10));
    EXPECT_EQ(w.dodge, Cell(6, 10) + Cell(13, 10));
    EXPECT_EQ(w.IntensifyAttack(), 0);

    items::BaseHiddenWeapon(*player, 100);
    EXPECT_EQ(player->equipmentlist[11].nickName, "+0器3");
    EXPECT_EQ(items::StarCount(player->equipmentlist[11].qualityName), 0);
    EXPECT_EQ(player->equipmentlist[11].id, "id-2");

    items::BaseHiddenWeapon(*player, 150);
    // Above level 100 the stats are scaled by 0.011 times the level. The factor is written as the
    // same float expression so that the exact comparisons below hold.
    const float g = 0.011f * 150.0f;
    EXPECT_FLOAT_EQ(g, 1.65f);
    EXPECT_EQ(player->equipmentlist[11].attack2, g * Cell(3, 11));
    EXPECT_EQ(player->equipmentlist[11].strongPoint, g * Cell(14, 11));
    EXPECT_EQ(player->equipmentlist[11].nickName, "+5器3");

    items::BaseHiddenWeapon(*player, 90);
    EXPECT_EQ(player->equipmentlist[11].nickName, "器2");  // the "+" starts at 91
}

TEST_F(EquipmentTest, SpecialPiecesFromLevel1000AreNamedByTheirBand) {
    struct Row {
        // The three builders share one signature, so a single loop can run them; each writes to
        // its own slot of the role's list.
        void (*build)(core::Player&, int32_t);
        int32_t slot;
        int32_t lv;
        const char* name;
    };
    // From level 1000 names no longer come from the tables, whose names would contain 器 and a row
    // number. The last band has no upper end: 9000 and 25000 give the same name.
    const Row rows[] = {
        {items::BaseHiddenWeapon, 11, 1000, "火龙镖"},
        {items::BaseHiddenWeapon, 11, 2999, "飞蝗石"},
        {items::BaseHiddenWeapon, 11, 9000, "观音泪"},
        {items::BaseHiddenWeapon, 11, 25000, "观音泪"},
        {items::BaseArmor, 8, 3500, "紫陌红尘"},
        {items::BaseArmor, 8, 8999, "清风怡江"},
        {items::BaseMounts, 9, 7000, "旋转木马"},
        {items::BaseMounts, 9, 9999, "九州神龙"},
    };
    for (const Row& r : rows) {
        r.build(*player, r.lv);
        EXPECT_EQ(player->equipmentlist[r.slot].nickName, r.name) << r.lv;
        EXPECT_EQ(player->equipmentlist[r.slot].level, r.lv);
    }
}

TEST_F(EquipmentTest, FashionAndMountStats) {
    items::BaseArmor(*player, 55);
    const core::Equipment& f = player->equipmentlist[8];
    EXPECT_EQ(f.nickName, "器12");
    EXPECT_EQ(f.type, "时装");
    // Here the defence cell keeps its fraction, 4016.75, unlike the base defence of clothes, which
    // is cut to its whole part.
    EXPECT_EQ(f.defence2, Cell(4, 16) + Cell(11, 16));
    EXPECT_EQ(f.maxHp2, Cell(5, 16) + Cell(12, 16));
    EXPECT_EQ(f.critRisistance, Cell(33, 16));
    EXPECT_EQ(items::StarCount(f.qualityName), 5);

    items::BaseMounts(*player, 120);
    const core::Equipment& m = player->equipmentlist[9];
    const float g = 0.011f * 120.0f;
    EXPECT_EQ(m.nickName, "+2器23");
    EXPECT_EQ(m.type, "坐骑");
    // For mounts the level factor applies to the affix column only: 3031 + 1.32 * 8031. The hidden
    // weapon above scales its column 3 as well.
    EXPECT_EQ(m.attack2, Cell(3, 31) + g * Cell(8, 31));
    EXPECT_EQ(m.crit, g * Cell(10, 31));
    EXPECT_EQ(m.allPoint, g * Cell(18, 31));
}

// A level below 10 returns before the slot is written, so the piece already worn there survives.
TEST_F(EquipmentTest, SpecialPiecesBelowLevelTenKeepTheSlot) {
    player->equipmentlist[11] = Piece("keep", "飞镖", 11, 10);
    items::BaseHiddenWeapon(*player, 9);
    EXPECT_EQ(player->equipmentlist[11].id, "keep");
}

// The first artifact value sets the stars and the factor, three stars and 1.35 here. Stats come
// from row level + 1, so a level 5 role reads row 6.
TEST_F(EquipmentTest, MagicTreasure) {
    player->level = 5;
    player->artifact = core::Rebirth::Three;
    player->equipmentlist[2] = Piece("sword", "长剑", 2, 1);
    items::BaseEquipmentInit(*player, false);
    const core::Equipment& t = player->equipmentlist[10];
    EXPECT_EQ(t.nickName, "宝6");  // row = level + 1
    EXPECT_EQ(t.level, 6);
    EXPECT_EQ(t.qualityName, "★★★☆☆☆☆☆☆");
    EXPECT_EQ(t.attack2, 1.35f * Cell(8, 6));
    EXPECT_EQ(t.critTime, 1.35f * Cell(19, 6));
    EXPECT_EQ(t.hpPercent, 1.35f * Cell(21, 6));
    EXPECT_EQ(t.critRisistance, 1.35f * Cell(33, 6));
    // Unlike generated pieces, the treasure takes stamina from column 16, not from the strength
    // column.
    EXPECT_EQ(t.staminaPoint, 1.35f * Cell(16, 6));
    EXPECT_EQ(t.type, "法宝");
    EXPECT_EQ(t.madeType, 10);
    EXPECT_TRUE(t.use);
    EXPECT_EQ(player->equipmentlist[2].id, "sword");

    player->artifact2 = core::Rebirth::Two;
    // The second artifact adds its own share to the first: 0.29 * 3 = 0.87 and 2.9 * 2 = 5.8. It
    // also puts "+2" before the name.
    items::BaseEquipmentInit(*player, true);
    const float b = 0.29f * 3 + 2.9f * 2;
    EXPECT_FLOAT_EQ(b, 6.67f);
    EXPECT_EQ(player->equipmentlist[10].nickName, "+2宝6");
    EXPECT_EQ(player->equipmentlist[10].attack2, b * Cell(8, 6));
    // Passing true empties the other slots, here the sword's, before the treasure is set; false
    // left the sword in place. The list keeps its 13 entries, so indexes up to 12 stay valid.
    EXPECT_TRUE(player->equipmentlist[2].id.empty());  // cleared
    EXPECT_EQ(player->equipmentlist.size(), 13u);

    player->level = 500;  // beyond the fixture's 21 levels: its last row
    items::BaseEquipmentInit(*player, false);
    EXPECT_EQ(player->equipmentlist[10].nickName, "+2宝21");
}

TEST_F(EquipmentTest, TreasureCountsTheGemsOfItsSlot) {
    player->level = 1;
    core::Item gem;
    gem.nickName = "1级暴击宝石";
    gem.hole1 = 2;
    // The treasure sits in slot 10 and so reads E11hole, one number higher, just as slot 5 reads
    // E6hole.
    player->E11hole = {gem};
    player->heart9.CurrentLevel(0);
    items::BaseEquipmentInit(*player, false);
    core::Equipment plain = player->equipmentlist[10];
    items::GetCe(plain, items::ItemState::MBShop);
    // Subtracting the power without gems leaves the gem's share, 2 * 33.33 = 66.66. The tolerance
    // covers rounding in the two float sums.
    EXPECT_NEAR(player->equipmentlist[10].ce - plain.ce, 2 * 33.33f, 0.05f);
}

}  // namespace
}  // namespace itemstest
