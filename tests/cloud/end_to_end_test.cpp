// The whole road of a player's progress through the cloud, driven as a player drives
// it: a fresh data folder boots through the login screen against the role server,
// names a character on the game screen, plays until the periodic cloud save at 50 s has
// gone up, and a second data folder of the same device then boots and plays that role.
#include <gtest/gtest.h>

#include "cloud/login/login_role.hpp"
#include "combat/register.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/driver.hpp"
#include "engine/script.hpp"
#include "items/register.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/game_server_fixture.hpp"
#include "tests/server/harness.hpp"
#include "tests/support/build_settings.hpp"
#include "tests/support/scripted_services.hpp"

namespace {

using cloudtest::Device;
using cloudtest::RecordingHttp;

class EndToEndTest : public cloudtest::GameServerFixture {
protected:
    std::unique_ptr<testsupport::ComposedGame> game;
    void SetUp() override {
        GameServerFixture::SetUp();
        secrets_.push_back("49515355");
        for (Device* d : {&phone, &tablet}) d->resources.RemoveXml("Screens/Start 2");
        // The whole game screen: the bag and the fight tab too.
        game.reset();  // a scope must end before the next one begins
        game = std::make_unique<testsupport::ComposedGame>();
        testsupport::UsePlayersBuild();
        // The settings of this run belong to the composition just made.
        services::Services().cloud().SetServerOverride(ServerUrl());
        items::RegisterItemsComponents();
        combat::RegisterCombatComponents();
    }
    void TearDown() override {
        phone.EndProcess();
        tablet.EndProcess();
        game.reset();
        GameServerFixture::TearDown();
    }
    // A script of player actions; "settle" also waits out the short pause before each
    // request, so the network is quiet when the next line runs.
    void Play(Device& d, const std::string& script, const std::string& label) {
        engine::Driver driver(d.runtime());
        std::string text;
        for (std::size_t start = 0; start < script.size();) {
            std::size_t end = script.find('\n', start);
            if (end == std::string::npos) end = script.size();
            const std::string line = script.substr(start, end - start);
            start = end + 1;
            if (line == "settle") {
                ASSERT_TRUE(d.RunUntil([&] {
                    return d.runtime().PendingRequests() == 0 &&
                           (!d.service() || d.service()->chainEnded());
                })) << label;
                d.runtime().RunSeconds(0.2);
                ASSERT_TRUE(d.RunUntil([&] { return d.runtime().PendingRequests() == 0; }))
                    << label;
                continue;
            }
            engine::ScriptResult r = engine::RunScript(driver, line, label);
            ASSERT_TRUE(r.ok) << label << ": " << line << ": " << r.message;
        }
    }

    Device phone{"dev-0123456789"};
    Device tablet{"dev-0123456789"};
};

TEST_F(EndToEndTest, RoleNamedOnOneDataFolderIsPlayedOnAnotherOfTheSameDevice) {
    phone.StartProcess(*http);
    phone.Boot();
    Play(phone,
         "settle\n"
         "wait 2\n"
         "expect-active StartGame/SureNickname\n"
         "type StartGame/SureNickname/InputFieldName 青云子\n"
         "toggle StartGame/Enter/SEX on\n"
         "click StartGame/Enter\n"
         "wait 3\n"
         "expect-inactive StartGame\n"
         "expect-contains Top/nickname 青云子\n"
         "expect-contains Dialog/Image/Text 村里的希望哟\n"
         "click Dialog/Return\n"
         "click UpFunction/FunctionBar_Fight/Button\n"
         "click Fight/NormalLevel/NormalLevelItem0\n"
         "click Fight/Tip/Sure\n"
         "expect-active Fight/BGClick\n",
         "first data folder");
    ASSERT_NE(core::LiveRole::Find(), nullptr);
    // The cloud save starts at level 20, a good hour of fights away for a new character;
    // the role is put there while it fights its first stage.
    core::LiveRole::Get().level = 20;
    const std::size_t uploadsBefore = http->BodiesTo("update").size();
    Play(phone, "wait 50\nsettle\nexpect-active Fight/BGClick\n",
         "first data folder, fighting to the periodic save");
    ASSERT_EQ(http->BodiesTo("update").size(), uploadsBefore + 1) << "the 50 s cloud save went up";
    phone.EndProcess();

    tablet.StartProcess(*http);
    tablet.Boot();
    Play(tablet,
         "settle\n"
         "wait 3\n"
         "expect-inactive StartGame\n"
         "expect-contains Top/nickname 青云子\n",
         "second data folder");
    ASSERT_NE(core::LiveRole::Find(), nullptr);
    EXPECT_EQ(core::LiveRole::Get().nickName, "青云子");
    EXPECT_EQ(core::LiveRole::Get().level, 20);
    EXPECT_TRUE(core::LiveRole::Get().log.yc2) << "adopted from the cloud";
}

}  // namespace
