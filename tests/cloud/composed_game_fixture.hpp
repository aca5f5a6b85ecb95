// The game, through the app's composition on the packaged game screen, against the test's
// own role server: one device (the player), a stored role planted in its data folder as
// the game saves it, the login chain to the game screen, and scripts pressed as a
// pointer presses. The server's wire players (servertest::ServerFixture) stand beside it.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "combat/register.hpp"
#include "core/records/item.hpp"
#include "core/records/player.hpp"
#include "core/save/save_strings.hpp"
#include "data/save/player_info.hpp"
#include "data/services/game_services.hpp"
#include "engine/driver.hpp"
#include "engine/script.hpp"
#include "items/register.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/game_server_fixture.hpp"
#include "tests/server/harness.hpp"
#include "tests/support/scripted_services.hpp"

namespace cloudtest {

class ComposedGameFixture : public GameServerFixture {
protected:
    explicit ComposedGameFixture(std::string deviceId) : player(std::move(deviceId)) {}

    // The player's process ends before the composition and the server.
    void TearDown() override {
        player.EndProcess();
        game.reset();
        GameServerFixture::TearDown();
    }

    // A new composition over the packaged game screen, the cloud service pointed at the
    // server with the fixed accounts' passwords, the items' and the fights' components
    // registered. What a test installs over it comes after.
    void ComposeGame() {
        player.resources.RemoveXml("Screens/Start 2");
        game.reset();  // a scope must end before the next one begins
        game = std::make_unique<testsupport::ComposedGame>();
        services::Services().cloud().SetServerOverride(ServerUrl());
        services::Services().cloud().SetFixedPasswords(servertest::TestFixedPasswords());
        items::RegisterItemsComponents();
        combat::RegisterCombatComponents();
    }

    // A role of `level` named 青云子 that wears its magic treasure, for a test to shape.
    static std::shared_ptr<core::Player> NewRole(int32_t level) {
        auto role = std::make_shared<core::Player>();
        role->nickName = "青云子";
        role->level = level;
        role->equipmentlist[10].use = true;
        role->equipmentlist[10].nickName = "青铜宝镜";
        return role;
    }
    // The role's save in the player's data folder, written as the game writes it.
    void PlantRole(const core::Player& role) {
        services::Services().localSave().Configure(player.data.Path().string(), nullptr);
        services::Services().localSave().GetFilepath("data2.xml");
        const core::SaveStrings saves = core::BuildSaveStrings(role, {}, {});
        data::SaveFileResult written =
            services::Services().localSave().SaveGame(saves.player, saves.equipment, saves.bag);
        ASSERT_TRUE(written.ok) << written.error;
        services::Services().localSave().Reset();
    }

    // A start of the game's process: the login screen, the login chain to the game screen.
    void StartGame() { BootAndLogin(player); }

    void Run(const std::string& script, const std::string& label) {
        engine::Driver driver(player.runtime());
        engine::ScriptResult r = engine::RunScript(driver, script, label);
        ASSERT_TRUE(r.ok) << label << " line " << r.line << ": " << r.message;
    }
    // The replies the game waits for, then twelve frames; `rounds` times, for what the
    // replies set going.
    void Settle(int rounds = 1) {
        for (int i = 0; i < rounds; ++i) {
            ASSERT_TRUE(player.RunUntil([&] { return player.runtime().PendingRequests() == 0; }));
            Run("settle 12\n", "settle");
        }
    }
    float BagCount(const std::string& name) {
        const core::Item* stack = services::Services().bag().GetBagItem(name);
        return stack ? stack->count : 0;
    }
    // The game's role id on the server; 0 before its login.
    int32_t GameRoleId() {
        cloud::LoginRole* login = services::Services().Live<cloud::LoginRole>();
        return login ? login->pdd.roleId : 0;
    }

    std::unique_ptr<testsupport::ComposedGame> game;
    Device player;
};

}  // namespace cloudtest
