// A live role, a bag, an engine with a scripted random source and small equipment
// tables whose cells name their own row and column, in a services context of the
// fixture's own where every message, save, panel call and recycling of the bag is
// recorded instead of carried out.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/config/load_config.hpp"
#include "data/progression/attribute_tables.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "data/services/not_built.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "items/equipment_tables.hpp"
#include "items/knapsack.hpp"
#include "tests/support/scripted_hub.hpp"
#include "ui/services.hpp"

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

inline std::shared_ptr<items::EquipmentTables> FixtureTables() {
    auto tables = std::make_shared<items::EquipmentTables>();
    // 40 rows: row 26 is the reward pieces' row, row 32 the first god-gear row.
    EXPECT_TRUE(
        items::EquipmentTables::ParseEquipment(TableText(40, 19, 0, "行"), tables->equipment).ok);
    EXPECT_TRUE(
        items::EquipmentTables::ParseSpecialBase(TableText(22, 34, 1, "宝"), tables->specialBase)
            .ok);
    EXPECT_TRUE(
        items::EquipmentTables::ParseSpecialBase2(TableText(32, 34, 2, "器"), tables->specialBase2)
            .ok);
    return tables;
}

inline core::Item LibraryItem(std::string id, std::string name, float yBprice = 0,
                              float bigtype = 2, float madeType = 0) {
    core::Item item;
    item.id = std::move(id);
    item.nickName = std::move(name);
    item.introduce = "介绍:" + item.nickName;
    item.yBprice = yBprice;
    item.bigtype = bigtype;
    item.madeType = madeType;
    return item;
}

// The test's own small library, in its order.
class LibraryCatalogue : public services::Catalogue {
public:
    explicit LibraryCatalogue(std::vector<core::Item>& library) : library_(library) {}
    std::optional<core::Item> GetItem(std::string_view key, int type) override {
        for (const core::Item& item : library_) {
            if ((type == 0 ? item.nickName : item.id) == key) return item;
        }
        return std::nullopt;
    }
    const core::Item* FindItem(const std::function<bool(const core::Item&)>& accept) override {
        for (const core::Item& item : library_) {
            if (accept(item)) return &item;
        }
        return nullptr;
    }
    // The tables a test made current (`LoadConfig::MakeCurrent`); none by default.
    data::LoadConfig* tables() override { return services::Services().Live<data::LoadConfig>(); }

private:
    std::vector<core::Item>& library_;
};

// Piece ids "id-1", "id-2", ...; the units of a stack that may be taken at once by the
// game screen's own rule (`base`).
class CountingScreen : public services::NotBuiltGameScreen {
public:
    CountingScreen(int& idCounter, std::shared_ptr<services::GameScreen> base)
        : idCounter_(idCounter), base_(std::move(base)) {}
    std::string GetID() override { return "id-" + std::to_string(++idCounter_); }
    int32_t LimitCount(const core::Item& item) override { return base_->LimitCount(item); }

private:
    int& idCounter_;
    std::shared_ptr<services::GameScreen> base_;
};

class CountingWorkshop : public services::Workshop {
public:
    CountingWorkshop(int& gems, int& equipment) : gems_(gems), equipment_(equipment) {}
    void ClearGemsAuto() override { ++gems_; }
    void ClearEquipmentAuto() override { ++equipment_; }
    void Register() override {}
    void OpenMake() override {}
    void EventALL() override {}
    void HeadWeap_1(bool) override {}
    void FunctionCoat_1(bool) override {}
    void Mounts_1(bool) override {}

protected:
    int& gems_;
    int& equipment_;
};

// The emergency quit, counted instead of closing the app.
class QuitCounter : public services::NotBuiltCloud {
public:
    explicit QuitCounter(int& quits) : quits_(quits) {}
    void ReqQuitGame() override { ++quits_; }

private:
    int& quits_;
};

// Saves as lines of `calls`: "save cloud" / "save local".
class RecordingSaves : public services::NotBuiltSaveTrigger {
public:
    explicit RecordingSaves(std::vector<std::string>& calls) : calls_(calls) {}
    void SaveGame(bool cloud) override { calls_.push_back(cloud ? "save cloud" : "save local"); }

private:
    std::vector<std::string>& calls_;
};

// The bag panel's reopened pages as lines of `calls`: "open isEquipment bigtype p".
class RecordingKnapsackPanel : public services::Panel {
public:
    explicit RecordingKnapsackPanel(std::vector<std::string>& calls) : calls_(calls) {}
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs& args) override {
        std::string line = "open";
        for (int32_t n : args.numbers) line += " " + std::to_string(n);
        calls_.push_back(line);
    }

private:
    std::vector<std::string>& calls_;
};

// Counts the closings of the detail view.
class ClosingCounter : public services::Panel {
public:
    explicit ClosingCounter(int& closed) : closed_(closed) {}
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs& args) override {
        if (args.text == "close") ++closed_;
    }

private:
    int& closed_;
};

class BagFixture : public ::testing::Test {
protected:
    std::unique_ptr<services::GameServices::Scope> context;
    // The hub's messages, each a line of `shown`; its `selllog` switch is on unless a
    // test scripts it.
    std::shared_ptr<testsupport::ScriptedHub> hub;
    engine::ScriptedRandom random;
    std::unique_ptr<engine::Runtime> runtime;
    std::shared_ptr<core::Player> player = std::make_shared<core::Player>();
    std::unique_ptr<core::LiveRole::Scope> scope;
    std::unique_ptr<items::Knapsack> bag;
    std::vector<core::Item> library;
    std::vector<std::string> shown;  // "Q025 数量不足", "tip:...", "roll:..."
    int gemRecycling = 0;
    int equipmentRecycling = 0;
    int quits = 0;
    int detailClosed = 0;
    // The recomputations of the role's attributes: each begins by reading the sect table,
    // whose source here counts the reads and serves nothing.
    int attributeRuns = 0;
    std::vector<std::string> panelCalls;
    int idCounter = 0;

    void SetUp() override {
        context = std::make_unique<services::GameServices::Scope>();
        random.SetFailureHandler([](const std::string& m) { ADD_FAILURE() << m; });
        engine::Services services;
        services.random = &random;
        runtime = std::make_unique<engine::Runtime>(services);
        scope = std::make_unique<core::LiveRole::Scope>(player);
        player->nickName = "张三";
        player->log.maxItemBagCount = 500;
        bag = std::make_unique<items::Knapsack>();
        items::EquipmentTables::Set(FixtureTables());

        library = {
            LibraryItem("6000101", "面包"),
            LibraryItem("6000505", "玄星石"),
            LibraryItem("6009999", "五行金刚符"),
            LibraryItem("6000301", "100元宝", 100),
            LibraryItem("6000302", "1000元宝", 1000),
            LibraryItem("9001001", "1级攻击宝石", 0, 3, 52),
            LibraryItem("9001195", "洪荒攻击宝石", 0, 3, 195),
        };
        // The game screen's own rules where the test does not watch.
        ui::InstallUiServices(Context());
        hub = std::make_shared<testsupport::ScriptedHub>();
        hub->RecordTipsInto(shown);
        // The hub shows one text twice: as a dialog and as a rolling tip.
        hub->ShowTipALLFn = [this](const std::string& content) -> engine::Node* {
            hub->ShowTip(content, 0);
            hub->ShowRollTip(content);
            return nullptr;
        };
        hub->QuestionLogFn = [this](int32_t code, const std::string& content) {
            char prefix[8];
            std::snprintf(prefix, sizeof prefix, "Q%03d ", code);
            shown.push_back(prefix + content);
        };
        Context().Install(std::shared_ptr<services::Hub>(hub));
        Context().Install(std::make_shared<LibraryCatalogue>(library));
        std::shared_ptr<services::GameScreen> screen =
            Context().Install(std::shared_ptr<services::GameScreen>());
        Context().Install(std::make_shared<CountingScreen>(idCounter, screen));
        Context().Install(std::make_shared<CountingWorkshop>(gemRecycling, equipmentRecycling));
        Context().Install(std::make_shared<QuitCounter>(quits));
        Context().Install(std::make_shared<RecordingSaves>(panelCalls));
        Context().panels().Add("DetailView", std::make_shared<ClosingCounter>(detailClosed));
        Context().panels().Add("Knapsack", std::make_shared<RecordingKnapsackPanel>(panelCalls));
        data::progression::SetSectTableSource([this]() -> std::optional<std::string> {
            ++attributeRuns;
            return std::nullopt;
        });
    }

    void TearDown() override {
        data::progression::SetSectTableSource(nullptr);
        items::EquipmentTables::Set(nullptr);
        bag.reset();
        scope.reset();
        runtime.reset();
        hub.reset();
        context.reset();
    }

    services::GameServices& Context() { return **context; }
    const core::Item& Lib(const std::string& name) const {
        for (const core::Item& item : library) {
            if (item.nickName == name) return item;
        }
        throw std::runtime_error("no library item " + name);
    }
    // A stack in the bag, as it would be after earlier grants.
    core::Item& Stack(const std::string& name, float count) {
        core::Item s = Lib(name);
        s.count = count;
        bag->itemList.push_back(s);
        return bag->itemList.back();
    }
    const core::Item* Find(const std::string& name) const {
        for (const core::Item& s : bag->itemList) {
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

inline core::Equipment Piece(const std::string& id, const std::string& name, int slot,
                             float level) {
    core::Equipment e;
    e.id = id;
    e.nickName = name;
    e.madeType = static_cast<float>(slot);
    e.level = level;
    e.bigtype = 1;
    return e;
}

}  // namespace itemstest
