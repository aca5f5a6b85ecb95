// The fight tab for the stage-fight tests: a game screen with the fight node and its
// lists, the hub, the interface manager and the bag, over the packaged tables, with a
// random source the test chooses (scripted or seeded), a game clock the test moves and
// a data folder of its own for the save file.
#pragma once

#include "tests/support/scripted_services.hpp"
#include "tests/support/layered_resources.hpp"
#include "tests/support/memory_save_settings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/register.hpp"
#include "combat/start_battle.hpp"
#include "core/codec/encryption_code.hpp"
#include "data/config/load_config.hpp"
#include "core/json/fields.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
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
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace combattest {

// The packaged tables, loaded once for the whole test program.
data::LoadConfig& Tables();

// The fight node and its lists, as the game screen lays them out.
std::string FightPanelXml();
// A whole game screen around it.
std::string GameScreenXml();

using testsupport::MemorySaveSettings;

using testsupport::LayeredResources;

// A role that may be saved (its magic treasure worn) with plain fight numbers: it hits
// hard enough to matter and the chance terms are neutral.
std::shared_ptr<core::Player> FighterRole();
// A monster with plain numbers.
core::Monster PlainMonster();

class FightStage : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens the game screen and registers the fight tab as game start does.
    combat::StartBattle& Open();
    // Runs frames until the scaled play clock has moved on by this many seconds.
    void Play(double seconds);

    // The table row of a stage, by id.
    static const core::Map& Stage(const std::string& id);
    core::Player& role() { return core::LiveRole::Get(); }
    combat::StartBattle& battle() { return *services::Services().Live<combat::StartBattle>(); }
    engine::Node* Find(const std::string& path) { return driver->Resolve(path); }
    std::string Label(const std::string& path);
    bool Active(const std::string& path);
    // The newest dialog's message, or "" when none is open.
    std::string LastDialog();
    // Closes the message on top, if one is shown, as a player does: a tap on it, or its
    // 取消 when a tap cannot close it.
    void Dismiss() {
        engine::Node* go = driver->Resolve("Dialog");
        if (!go || !go->activeInHierarchy()) return;
        auto* tap = go->GetComponent<engine::Button>();
        std::string error;
        EXPECT_TRUE(driver->Click(tap && tap->interactable ? "Dialog" : "Dialog/Close", &error))
            << error;
    }
    std::string BigLog();
    // The bag stack of that name, or null.
    core::Item* Bag(const std::string& name);

    std::filesystem::path folder;
    LayeredResources resources;
    engine::MemorySettings settings;
    engine::MemoryClipboard clipboard;
    engine::QuitRequest quit;
    engine::ManualClock clock{1700000000000LL, 8 * 3600};
    engine::SeededRandom seeded{20240601};
    MemorySaveSettings saveSettings;
    engine::DiskFiles files;
    // The game clock: the server's wall clock at UTC+8.
    std::chrono::local_seconds now =
        std::chrono::local_days{std::chrono::year{2024} / 6 / 1} + std::chrono::hours(12);
    std::unique_ptr<engine::Runtime> runtime;
    std::unique_ptr<engine::Driver> driver;
    std::unique_ptr<core::LiveRole::Scope> scope;
    std::unique_ptr<testsupport::ComposedGame> game;
    // The real neighbours of the fight in a context of this test's own.
    void ComposeNeighbours();
};

}  // namespace combattest
