// A live role, a bag, an engine with a scripted random source and small equipment
// tables whose cells name their own row and column, with every message of the bag
// recorded instead of shown.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/records/live_role.hpp"
#include "data/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "items/equipment_tables.hpp"
#include "items/knapsack.hpp"
#include "items/knapsack_seams.hpp"

namespace itemstest {

// Cell N of data row r of the fixture tables holds N * 1000 + r (defence, column 4, also
// a fraction so that its whole part shows), so any stat read back names the row and the
// column it came from.
inline float Cell(int column, int row) {
    float v = static_cast<float>(column * 1000 + row);
    return column == 4 ? v + 0.75f : v;
}

inline std::string TableText(int rows, int columns, int headerRows, const std::string& namePrefix) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c) text += ',';
            if (r < headerRows) {
                text += "head";
            } else if (c == 0) {
                text += std::to_string(r);
            } else if (c == 2) {
                text += namePrefix + std::to_string(r);
            } else {
                char cell[32];
                std::snprintf(cell, sizeof cell, "%g", static_cast<double>(Cell(c, r)));
                text += cell;
            }
        }
        text += "#\n";
    }
    return text;
}

inline std::shared_ptr<EquipmentTables> FixtureTables() {
    auto tables = std::make_shared<EquipmentTables>();
    // 40 rows: row 26 is the reward pieces' row, row 32 the first god-gear row.
    EXPECT_TRUE(EquipmentTables::ParseEquipment(TableText(40, 19, 0, "行"), tables->equipment).ok);
    EXPECT_TRUE(
        EquipmentTables::ParseSpecialBase(TableText(22, 34, 1, "宝"), tables->specialBase).ok);
    EXPECT_TRUE(
        EquipmentTables::ParseSpecialBase2(TableText(32, 34, 2, "器"), tables->specialBase2).ok);
    return tables;
}

inline Item LibraryItem(std::string id, std::string name, float yBprice = 0, float bigtype = 2,
                        float madeType = 0) {
    Item item;
    item.id = std::move(id);
    item.nickName = std::move(name);
    item.introduce = "介绍:" + item.nickName;
    item.yBprice = yBprice;
    item.bigtype = bigtype;
    item.madeType = madeType;
    return item;
}

class BagFixture : public ::testing::Test {
protected:
    engine::ScriptedRandom random;
    std::unique_ptr<engine::Runtime> runtime;
    std::shared_ptr<Player> player = std::make_shared<Player>();
    std::unique_ptr<LiveRole::Scope> scope;
    std::unique_ptr<Knapsack> bag;
    std::vector<Item> library;
    std::vector<std::string> shown;  // "Q025 数量不足", "tip:...", "roll:..."
    int gemRecycling = 0;
    int equipmentRecycling = 0;
    int quits = 0;
    int detailClosed = 0;
    int attributeRuns = 0;
    std::vector<std::string> panelCalls;
    int idCounter = 0;

    void SetUp() override {
        random.SetFailureHandler([](const std::string& m) { ADD_FAILURE() << m; });
        engine::Services services;
        services.random = &random;
        runtime = std::make_unique<engine::Runtime>(services);
        scope = std::make_unique<LiveRole::Scope>(player);
        player->nickName = "张三";
        player->log.maxItemBagCount = 500;
        bag = std::make_unique<Knapsack>();
        EquipmentTables::Set(FixtureTables());

        library = {
            LibraryItem("6000101", "面包"),
            LibraryItem("6000505", "玄星石"),
            LibraryItem("6009999", "五行金刚符"),
            LibraryItem("6000301", "100元宝", 100),
            LibraryItem("6000302", "1000元宝", 1000),
            LibraryItem("9001001", "1级攻击宝石", 0, 3, 52),
            LibraryItem("9001195", "洪荒攻击宝石", 0, 3, 195),
        };
        ResetKnapsackSeams();
        KnapsackSeams::QuestionLog = [this](int32_t code, const std::string& text) {
            char prefix[8];
            std::snprintf(prefix, sizeof prefix, "Q%03d ", code);
            shown.push_back(prefix + text);
        };
        KnapsackSeams::ShowTip = [this](const std::string& text) {
            shown.push_back("tip:" + text);
        };
        KnapsackSeams::ShowRollTip = [this](const std::string& text) {
            shown.push_back("roll:" + text);
        };
        KnapsackSeams::GetItem = [this](const std::string& key,
                                        int32_t type) -> std::optional<Item> {
            for (const Item& item : library) {
                if ((type == 0 ? item.nickName : item.id) == key) return item;
            }
            return std::nullopt;
        };
        KnapsackSeams::GetID = [this] { return "id-" + std::to_string(++idCounter); };
        KnapsackSeams::ClearGemsAuto = [this] { ++gemRecycling; };
        KnapsackSeams::ClearEquipmentAuto = [this] { ++equipmentRecycling; };
        KnapsackSeams::QuitGame = [this] { ++quits; };
        KnapsackSeams::CloseDetailView = [this](const Equipment*) { ++detailClosed; };
        KnapsackSeams::CalculateBaseAttribute = [this](Player&) { ++attributeRuns; };
        KnapsackSeams::OpenKnapsack = [this](bool e, int32_t b, int32_t p) {
            panelCalls.push_back("open " + std::to_string(e) + " " + std::to_string(b) + " " +
                                 std::to_string(p));
        };
        KnapsackSeams::SaveGame = [this](bool cloud) {
            panelCalls.push_back(cloud ? "save cloud" : "save local");
        };
    }

    void TearDown() override {
        ResetKnapsackSeams();
        EquipmentTables::Set(nullptr);
        bag.reset();
        scope.reset();
        runtime.reset();
    }

    const Item& Lib(const std::string& name) const {
        for (const Item& item : library) {
            if (item.nickName == name) return item;
        }
        throw std::runtime_error("no library item " + name);
    }
    // A stack in the bag, as it would be after earlier grants.
    Item& Stack(const std::string& name, float count) {
        Item s = Lib(name);
        s.count = count;
        bag->itemList.push_back(s);
        return bag->itemList.back();
    }
    const Item* Find(const std::string& name) const {
        for (const Item& s : bag->itemList) {
            if (s.nickName == name) return &s;
        }
        return nullptr;
    }
    std::string Shown() const {
        std::string all;
        for (const auto& s : shown) all += s + "\n";
        return all;
    }
};

inline Equipment Piece(const std::string& id, const std::string& name, int slot, float level) {
    Equipment e;
    e.id = id;
    e.nickName = name;
    e.madeType = static_cast<float>(slot);
    e.level = level;
    e.bigtype = 1;
    return e;
}

}  // namespace itemstest
