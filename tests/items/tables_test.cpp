// Loading and checking the equipment tables, and the packaged content itself.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/items/bag_fixture.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"
#include "items/equipment_make.hpp"
#include "items/equipment_tables.hpp"

namespace itemstest {
namespace {

// Checks how delimited text becomes equipment rows and what the parsers report for a bad cell, a
// short row or too few rows, first on generated text and then on the packaged resources. Load
// takes a function from path to text and fills a tables object, while a shared current table can
// be set, cleared or loaded on first use. That shared table outlives a test, so the tests that use
// it clear it as their last step. The fixture for the packaged content loads fresh tables before
// each of its tests.
TEST(EquipmentTables, ErrorsNameTheTableRowAndColumn) {
    struct Row {
        const char* label;
        std::string text;
        // The three parsers share this signature, so one loop can run them through a pointer.
        items::TableLoadResult (*parse)(std::string_view, std::vector<items::GearRow>&);
        std::string error;
    };
    std::string good = TableText(3, 19, 0, "行");
    std::string badNumber = good;
    // The replacement is as long as the original, so no other cell moves and the error must point
    // at this one.
    badNumber.replace(badNumber.find("5001"), 4, "5x01");
    // Rows end at '#' and are counted from 0. Generated text already ends with one, so the short
    // text appended to three good rows becomes row 3, and one more '#' between two texts makes an
    // empty row 1, which still counts as one column. For the treasure level, the length of a
    // one-row text is the offset where row 1 starts, so the "L" lands in its column 0.
    const Row rows[] = {
        {"a cell that is no number", badNumber, &items::EquipmentTables::ParseEquipment,
         "Config/Equipment: row 1, column 5: \"5x01\" is not a number"},
        {"a short row", good + "9,90,短#", &items::EquipmentTables::ParseEquipment,
         "Config/Equipment: row 3 has 3 columns, 19 needed"},
        {"no rows", " \n", &items::EquipmentTables::ParseEquipment,
         "Config/Equipment: has 0 rows, 1 needed"},
        {"an empty row inside", TableText(1, 19, 0, "行") + "#" + TableText(1, 19, 0, "行"),
         &items::EquipmentTables::ParseEquipment,
         "Config/Equipment: row 1 has 1 columns, 19 needed"},
        {"infinity is no number", "0,0,行0,inf,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1",
         &items::EquipmentTables::ParseEquipment,
         "Config/Equipment: row 0, column 3: \"inf\" is not a number"},
        {"a treasure row without crit resistance", TableText(3, 33, 1, "宝"),
         &items::EquipmentTables::ParseSpecialBase,
         "Config/Special_Base: row 1 has 33 columns, 34 needed"},
        {"a treasure level that is no number",
         TableText(2, 34, 1, "宝").replace(TableText(1, 34, 1, "宝").size(), 1, "L"),
         &items::EquipmentTables::ParseSpecialBase,
         "Config/Special_Base: row 1, column 0: \"L\" is not a number"},
        {"too few special rows", TableText(31, 34, 2, "器"),
         &items::EquipmentTables::ParseSpecialBase2,
         "Config/Special_Base2: has 31 rows, 32 needed"},
    };
    for (const Row& r : rows) {
        std::vector<items::GearRow> out;
        items::TableLoadResult result = r.parse(r.text, out);
        EXPECT_FALSE(result.ok) << r.label;
        // Compares just the start, so the parser may add detail after the expected part.
        EXPECT_EQ(result.error.substr(0, r.error.size()), r.error)
            << r.label << ": " << result.error;
    }
}

TEST(EquipmentTables, CellsAreTrimmedAndTheTrailingRowIgnored) {
    std::vector<items::GearRow> rows;
    std::string text = TableText(2, 19, 0, "行");
    // The space falls in the first cell and the line break after the last '#', so neither may
    // become a bad number or a third row.
    ASSERT_TRUE(items::EquipmentTables::ParseEquipment(" " + text + "\r\n", rows).ok);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Text(2), "行1");
    EXPECT_EQ(rows[1][4], Cell(4, 1));
    // A column past the 19 that the row has reads as 0.
    EXPECT_EQ(rows[1][99], 0);
}

TEST(EquipmentTables, LoadIsAllOrNothing) {
    engine::MemoryResources resources;
    resources.AddText("Config/Equipment", TableText(3, 19, 0, "行"));
    resources.AddText("Config/Special_Base", TableText(3, 34, 1, "宝"));
    auto source = [&](std::string_view path) { return resources.LoadText(path); };
    items::EquipmentTables tables;
    // Seven stands for content loaded earlier. Two of the three tables are present when the third
    // turns out to be missing, so a Load that wrote as it went would leave 3 here.
    tables.equipment.resize(7);
    items::TableLoadResult r = items::EquipmentTables::Load(source, tables);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, "Config/Special_Base2: the table is missing");
    EXPECT_EQ(tables.equipment.size(), 7u);
    resources.AddText("Config/Special_Base2", TableText(32, 34, 2, "器"));
    r = items::EquipmentTables::Load(source, tables);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(tables.equipment.size(), 3u);
    // The lookup takes a level, ten to a row: 5 gives row 0 and 29 gives row 2. In the treasure
    // table, level 100 is far past the three rows and gets the last one.
    EXPECT_EQ(tables.EquipmentRow(5).Text(2), "行0");
    EXPECT_EQ(tables.EquipmentRow(29).Text(2), "行2");
    EXPECT_EQ(tables.SpecialBaseRow(100).Text(2), "宝2");
}

TEST(EquipmentTables, TheGameLoadsThemFromItsResourcesOnFirstUse) {
    // A table left by an earlier test would otherwise be returned below in place of the error.
    items::EquipmentTables::Set(nullptr);
    engine::MemoryResources resources;
    engine::Services services;
    services.resources = &resources;
    engine::Runtime runtime(services);
    std::string error;
    engine::LogCapture log;
    EXPECT_EQ(items::EquipmentTables::Current(&error), nullptr);
    EXPECT_EQ(error, "Config/Equipment: the table is missing");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, error));
    resources.AddText("Config/Equipment", TableText(3, 19, 0, "行"));
    resources.AddText("Config/Special_Base", TableText(3, 34, 1, "宝"));
    resources.AddText("Config/Special_Base2", TableText(32, 34, 2, "器"));
    // The earlier failure is not remembered; a later call tries again and finds the tables now
    // present.
    const items::EquipmentTables* tables = items::EquipmentTables::Current(&error);
    ASSERT_NE(tables, nullptr) << error;
    EXPECT_EQ(tables->equipment.size(), 3u);
    items::EquipmentTables::Set(nullptr);
}

// --- The packaged content ------------------------------------------------------------

class PackagedTables : public ::testing::Test {
protected:
    void SetUp() override {
        resources = std::make_unique<engine::Resources>(XIUXIAN_RESOURCE_DIR);
        auto source = [this](std::string_view path) { return resources->LoadText(path); };
        items::TableLoadResult r = items::EquipmentTables::Load(source, tables);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on tables
        // that failed to load.
        ASSERT_TRUE(r.ok) << r.error;
    }
    std::unique_ptr<engine::Resources> resources;
    items::EquipmentTables tables;
};

TEST_F(PackagedTables, RowsTheGameNamesLiterally) {
    // The new character wears the reward pieces whose name holds "村里": row 26.
    EXPECT_NE(tables.EquipmentRow(260).Text(2).find("村里"), std::string::npos);
    // The outer forge finds each step by its word, rows 36 to 61 in its order; row 35
    // holds the first step's old word.
    const char* words[] = {"霸王", "咸鱼", "天仙", "金仙", "玄仙", "仙王", "仙帝", "超圣", "绝圣",
                           "霸圣", "帝圣", "神圣", "神帝", "至尊", "主宰", "天道", "轮回", "往生",
                           "混沌", "虚无", "远古", "神魔", "本源", "神罚", "永恒", "砚川", "浮舟"};
    // 27 words starting at row 35 end at row 61, hence 62 rows; stopping here also keeps the
    // indexing below in range.
    ASSERT_EQ(tables.equipment.size(), 62u);
    for (int i = 0; i < 27; ++i) {
        const std::string& name = tables.equipment[35 + i].Text(2);
        EXPECT_NE(name.find(words[i]), std::string::npos) << 35 + i << " " << name;
    }
    // God gear is told by "の": every row from the workshop's first exchange tier (320)
    // on, and none below.
    for (std::size_t r = 0; r < tables.equipment.size(); ++r) {
        bool god = tables.equipment[r].Text(2).find("の") != std::string::npos;
        // At ten levels to a row, level 320 is row 32.
        EXPECT_EQ(god, r >= 32) << r;
        // No name below the forge may be taken for one of its steps.
        if (r < 35) {
            for (const char* w : words)
                EXPECT_EQ(tables.equipment[r].Text(2).find(w), std::string::npos) << r;
        }
    }
}

TEST_F(PackagedTables, EveryRoleLevelHasATreasureRow) {
    // Levels run to the end of the level table.
    auto levels = resources->LoadText("Config/LevelUp");
    ASSERT_TRUE(levels);
    std::string text = *levels;
    // Trailing separators and line breaks are passed over first, so the '#' found next is the one
    // before the last real row. With "1,5#2,9#" the last character is the 9, the '#' before it
    // follows the 5, and stoi reads 2 and stops at the comma.
    std::size_t last = text.find_last_not_of("#\r\n ");
    std::size_t start = text.find_last_of("#", last);
    int top = std::stoi(text.substr(start == std::string::npos ? 0 : start + 1));
    // Level n sits in row n + 1, so levels 0 to top need top + 2 rows.
    ASSERT_GE(tables.specialBase.size(), static_cast<std::size_t>(top) + 2);
    for (int level = 0; level <= top; ++level) {
        EXPECT_EQ(tables.specialBase[level + 1][0], level);
    }
    ASSERT_GE(tables.specialBase2.size(), 32u);
}

TEST_F(PackagedTables, StatsGrowWithTheRowsTheyServe) {
    // Plain rows other than the village row, and the god rows, grow level by level.
    for (std::size_t r = 2; r < 62; ++r) {
        // Rows are compared with the one before, so leaving out the village row 26 means leaving
        // out 27 too. Row 32 starts the god rows, a new series.
        if (r == 26 || r == 27 || r == 32) continue;
        EXPECT_GT(tables.equipment[r][3], tables.equipment[r - 1][3]) << r;
    }
    for (std::size_t r = 2; r < tables.specialBase.size(); ++r) {
        // Neighbours may be equal here, unlike in the equipment rows.
        EXPECT_GE(tables.specialBase[r][8], tables.specialBase[r - 1][8]) << r;
    }
}

TEST_F(PackagedTables, TheNewCharactersSword) {
    engine::ScriptedRandom random;
    engine::Services services;
    services.random = &random;
    engine::Runtime runtime(services);
    auto player = std::make_shared<core::Player>();
    core::LiveRole::Scope scope(player);
    services::GameServices::Scope context;
    class FixedIds : public services::NotBuiltGameScreen {
    public:
        std::string GetID() override { return "x"; }
    };
    context->Install(std::make_shared<FixedIds>());
    items::EquipmentTables::Set(std::make_shared<items::EquipmentTables>(tables));
    // Customized is not handed a bag, yet its piece lands in this one, so the bag has to exist
    // before the call.
    items::Knapsack bag;
    core::Equipment sword;
    items::Customized(sword, 2, 260, -1, 0);
    ASSERT_EQ(bag.equipmentList.size(), 1u);
    EXPECT_EQ(bag.equipmentList[0].nickName, "村里的宝剑");
    EXPECT_EQ(bag.equipmentList[0].level, 0);
    EXPECT_GT(bag.equipmentList[0].ce, 0);

    // A god-gear exchange of the first tier is god gear.
    random.Float(3).Int(0);
    core::Equipment god;
    // The tier 320 and the level 105 are separate: the piece keeps 105 as its level.
    items::CreatEquipment(god, 5, 320, "砚川福洲", 105, true, -1, -1);
    EXPECT_TRUE(items::IsGodGear(god));
    EXPECT_EQ(god.level, 105);
    items::EquipmentTables::Set(nullptr);
}

}  // namespace
}  // namespace itemstest
