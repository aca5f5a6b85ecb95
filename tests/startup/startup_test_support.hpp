// The game screen "Start 2" over the packaged resources, with fake platform services
// (seeded random, manual clock, settings in memory), a data folder of its own for the
// save file, and every static of the game put back between tests: the live role, the
// cached save strings, the managers' hooks.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <source_location>
#include <sstream>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "core/save/save_strings.hpp"
#include "engine/driver.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/files.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/services/settings.hpp"
#include "engine/widgets.hpp"
#include "items/knapsack.hpp"
#include "tests/support/build_settings.hpp"
#include "ui/screen_hub.hpp"
#include "ui/register.hpp"
#include "ui/ui_manager.hpp"
#include "tests/support/scripted_services.hpp"
#include "tests/support/memory_save_settings.hpp"

namespace startuptest {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        for (;;) {
            path_ =
                std::filesystem::temp_directory_path() /
                ("xiuxian-startup-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
            if (std::filesystem::create_directories(path_)) break;
        }
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

using testsupport::MemorySaveSettings;

// A stored role that wears its magic treasure (every real role does) and a sword.
inline core::Player StoredRole(float level = 120) {
    core::Player p;
    p.id = "1234567890";
    p.nickName = "老玩家";
    p.level = level;
    p.Gold(12345);
    p.yB(6789);
    p.log.version = "2.2.80";
    p.maxExp = 1000;
    p.Exp(456);
    core::Equipment treasure;
    treasure.id = "T1";
    treasure.type = "法宝";
    treasure.nickName = "青铜宝镜";
    treasure.madeType = 10;
    treasure.use = true;
    p.equipmentlist[10] = treasure;
    core::Equipment sword;
    sword.id = "W1";
    sword.nickName = "青锋剑";
    sword.qualityName = "★★★";
    sword.madeType = 2;
    sword.use = true;
    sword.attack2 = 100;
    p.equipmentlist[2] = sword;
    return p;
}

inline std::vector<core::Equipment> SomePieces() {
    core::Equipment a;
    a.id = "B1";
    a.nickName = "铁戒";
    a.madeType = 0;
    a.level = 30;
    core::Equipment b;
    b.id = "B2";
    b.nickName = "布衣";
    b.madeType = 5;
    b.level = 40;
    return {a, b};
}

inline std::vector<core::Item> SomeStacks() {
    core::Item bread;
    bread.id = "6000101";
    bread.nickName = "面包";
    bread.count = 5;
    core::Item burger;
    burger.id = "6000102";
    burger.nickName = "汉堡";
    burger.count = 2;
    return {bread, burger};
}

class GameScreenTest : public ::testing::Test {
protected:
    std::unique_ptr<testsupport::ComposedGame> game;
    TempFolder folder;
    engine::Resources resources{XIUXIAN_RESOURCE_DIR};
    engine::SeededRandom random{7};
    engine::ManualClock clock{1710468000000, 8 * 3600};
    engine::MemorySettings settings;
    engine::DiskFiles files;
    engine::MemoryClipboard clipboard;
    engine::SilentMusic music;
    engine::QuitRequest quit;
    MemorySaveSettings saveSettings;
    std::unique_ptr<engine::Runtime> rt;
    std::unique_ptr<engine::Driver> driver;
    std::vector<core::SaveStrings> uploads;
    // The game clock: 2024-03-15 10:00 on the UTC+8 wall clock.
    std::chrono::local_seconds gameNow =
        std::chrono::local_days{std::chrono::year{2024} / 3 / 15} + std::chrono::hours(10);

    std::filesystem::path SavePath() const { return folder.path() / "data2.xml"; }

    void SetUp() override {
        static const bool registered = [] {
            ui::RegisterUiComponents();
            return true;
        }();
        (void)registered;
        game.reset();  // a scope must end before the next one begins
        game = std::make_unique<testsupport::ComposedGame>();
        core::LiveRole::Set(nullptr);
        services::Services().localSave().Reset();
        services::Services().localSave().SetPath("");
        services::Services().localSave().Configure(folder.path().string(), &saveSettings);
        game->cloud->nowtimeFn = [this] { return gameNow; };
        game->cloud->UpdateRoleFn = [this](const core::SaveStrings& s) { uploads.push_back(s); };
        // The activity hall's time check finds the server (its offline case is a test).
        game->cloud->GoSeverEquipStrongFn = [](engine::Node&) {};
    }

    void TearDown() override {
        driver.reset();
        rt.reset();
        core::LiveRole::Set(nullptr);
        services::Services().localSave().Reset();
        services::Services().localSave().SetPath("");
        game.reset();
    }

    // Writes the three strings into the save file, as an earlier run left them.
    void WriteSave(const std::string& player, const std::string& equipment,
                   const std::string& bag) {
        services::Services().localSave().GetFilepath("data2.xml");
        ASSERT_TRUE(services::Services().localSave().SaveGame(player, equipment, bag).ok);
        services::Services().localSave().Reset();
    }
    void WriteSave(const core::Player& role, const std::vector<core::Equipment>& pieces = {},
                   const std::vector<core::Item>& stacks = {}) {
        const core::SaveStrings s = core::BuildSaveStrings(role, pieces, stacks);
        WriteSave(s.player, s.equipment, s.bag);
    }

    // Reads the save file as the login does and opens the game screen; one frame runs,
    // in which start-up happens.
    void Open(bool readLikeTheLogin = true, const std::function<void()>& beforeStart = {}) {
        if (readLikeTheLogin) {
            const data::SaveFileResult read = services::Services().localSave().ReadGame(true);
            ASSERT_TRUE(read.ok) << read.error;
        }
        engine::Services s;
        s.random = &random;
        s.clock = &clock;
        s.settings = &settings;
        s.files = &files;
        s.resources = &resources;
        s.clipboard = &clipboard;
        s.music = &music;
        s.quit = &quit;
        s.dataFolder = folder.path().string();
        s.deviceId = "device-0001";
        rt = std::make_unique<engine::Runtime>(s);
        driver = std::make_unique<engine::Driver>(*rt);
        std::string error;
        ASSERT_TRUE(rt->LoadScreenNow("Start 2", &error)) << error;
        if (beforeStart) beforeStart();
        rt->Step();
    }

    ui::UIManager& ui() { return *services::Services().Live<ui::UIManager>(); }
    ui::ScreenHub& hub() { return *services::Services().Live<ui::ScreenHub>(); }

    bool Active(const std::string& path) {
        auto on = driver->IsActive(path);
        EXPECT_TRUE(on.has_value()) << "no node " << path;
        return on.value_or(false);
    }
    std::string Text(const std::string& path) {
        return driver->ReadRawText(path).value_or("(no label)");
    }
    // The text of the newest dialog, "" when none is open.
    std::string Dialog() {
        engine::Node* go = hub().go.get();
        if (!go || !go->activeInHierarchy()) return "";
        engine::Node* label = go->Find("Image/Text");
        auto* t = label ? label->GetComponent<engine::Text>() : nullptr;
        return t ? t->text : "";
    }
    // Closes the message on top, if one is shown, as a player does: a tap on it, or its
    // 取消 when it is a prompt that a tap cannot close. Returns what it said ("" when
    // none was shown).
    std::string Dismiss(std::source_location at = std::source_location::current()) {
        engine::Node* go = driver->Resolve("Dialog");
        if (!go || !go->activeInHierarchy()) return "";
        engine::Node* label = go->Find("Image/Text");
        auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
        const std::string said = text ? text->text : "";
        auto* tap = go->GetComponent<engine::Button>();
        const std::string path = tap && tap->interactable ? "Dialog" : "Dialog/Close";
        std::string error;
        EXPECT_TRUE(driver->Click(path, &error)) << error << " (line " << at.line() << ")";
        driver->Frames(1);
        return said;
    }
    // A press as a player makes it: a message shown over the control (a dialog the
    // control is not part of) is read and tapped away first. The driver itself refuses
    // presses through a dialog; this is the player closing it.
    bool PastMessages(const std::string& path, const std::function<bool()>& press) {
        // One message may lie on another: each is closed in turn, a few at most.
        for (int closed = 0;; ++closed) {
            if (press()) return true;
            engine::Node* go = driver->Resolve("Dialog");
            engine::Node* target = driver->Resolve(path);
            if (closed == 5 || !go || !go->activeInHierarchy() || !target) return false;
            for (engine::Node* n = target; n; n = n->parent()) {
                if (n == go) return false;
            }
            Dismiss();
        }
    }
    // Frames run after each Press, for the panel's answer to it.
    int framesAfterPress = 0;
    // A press as a player makes it, past the messages on top; a failure names the line
    // of the call.
    void Press(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages(path, &error)) << error << " (line " << at.line() << ")";
        if (framesAfterPress > 0) driver->Frames(framesAfterPress);
    }
    core::Player& Role() { return core::LiveRole::Get(); }
    bool PressPastMessages(const std::string& path, std::string* error) {
        return PastMessages(path, [&] { return driver->Click(path, error); });
    }
    bool TypePastMessages(const std::string& path, const std::string& text, std::string* error) {
        return PastMessages(path, [&] { return driver->Type(path, text, error); });
    }
    bool TogglePastMessages(const std::string& path, bool on, std::string* error) {
        return PastMessages(path, [&] { return driver->SetToggle(path, on, error); });
    }
    std::string BigLog() {
        engine::Text* log = hub().Content();
        return log ? log->text : "";
    }

    // Names the new character and enters the game.
    void NameAndEnter(const std::string& name, bool male = true) {
        driver->Seconds(1.6);  // the enter button is locked for 1.5 s
        std::string error;
        ASSERT_TRUE(driver->Type("StartGame/SureNickname/InputFieldName", name, &error)) << error;
        ASSERT_TRUE(driver->SetToggle("StartGame/Enter/SEX", male, &error)) << error;
        ASSERT_TRUE(driver->Click("StartGame/Enter", &error)) << error;
        driver->Frames(1);
    }

    // The role stored in the save file now.
    std::shared_ptr<core::Player> StoredNow() {
        const std::string keepPlayer = services::Services().localSave().player,
                          keepEquipment = services::Services().localSave().equipment,
                          keepBag = services::Services().localSave().bag;
        std::shared_ptr<core::Player> out;
        if (services::Services().localSave().ReadGame(true).ok) {
            auto read = core::ReadRoleString(services::Services().localSave().player);
            if (read.ok) out = read.value;
        }
        services::Services().localSave().player = keepPlayer;
        services::Services().localSave().equipment = keepEquipment;
        services::Services().localSave().bag = keepBag;
        return out;
    }
};

}  // namespace startuptest
