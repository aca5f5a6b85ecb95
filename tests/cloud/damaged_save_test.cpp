// A damaged local save on the road through the login screen: the app's own composition,
// a device booted through "Start 1" against the local role server, handing over to the
// whole game screen "Start 2". Every kind of damage must reach the player as the
// unreadable-save panel, with the file byte for byte and nothing saved or uploaded until
// the player starts anew; the offline road runs the same rows
// (tests/startup/stored_save_test.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cloud/login/login_role.hpp"
#include "combat/register.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "core/save/save_strings.hpp"
#include "engine/driver.hpp"
#include "items/register.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/game_server_fixture.hpp"
#include "tests/server/harness.hpp"
#include "tests/support/damaged_save_files.hpp"
#include "tests/support/scripted_services.hpp"

namespace {

using cloudtest::Device;
using cloudtest::RecordingHttp;

constexpr const char* kSecond = "48505254X495153";
constexpr const char* kPassword = "49515355";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A role as an earlier run left it, with its magic treasure worn as every real role has.
core::SaveStrings OldRole(const std::string& nick, const std::string& exittime) {
    core::Player p;
    p.nickName = nick;
    p.level = 120;
    p.log.version = "2.2.80";
    p.log.exittime = exittime;
    core::Equipment treasure;
    treasure.id = "T1";
    treasure.type = "法宝";
    treasure.nickName = "青铜宝镜";
    treasure.madeType = 10;
    treasure.use = true;
    p.equipmentlist[10] = treasure;
    return core::BuildSaveStrings(p, {}, {});
}

class DamagedSaveLoginTest : public cloudtest::GameServerFixture {
protected:
    std::unique_ptr<testsupport::ComposedGame> game;
    void SetUp() override {
        GameServerFixture::SetUp();
        secrets_.push_back(kPassword);
        // The packaged game screen, whole.
        device.resources.RemoveXml("Screens/Start 2");
        game.reset();  // a scope must end before the next one begins
        game = std::make_unique<testsupport::ComposedGame>();
        // The settings of this run belong to the composition just made.
        services::Services().cloud().SetServerOverride(ServerUrl());
        items::RegisterItemsComponents();
        combat::RegisterCombatComponents();
    }
    void TearDown() override {
        device.EndProcess();
        game.reset();
        GameServerFixture::TearDown();
    }

    std::filesystem::path SavePath() const { return device.data.Path() / "data2.xml"; }

    // The save file as the game writes it, left in the device's folder.
    std::string PlantSave(const core::SaveStrings& s) {
        services::Services().localSave().Configure(device.data.Path().string(), nullptr);
        services::Services().localSave().GetFilepath("data2.xml");
        const data::SaveFileResult written =
            services::Services().localSave().SaveGame(s.player, s.equipment, s.bag);
        EXPECT_TRUE(written.ok) << written.error;
        services::Services().localSave().Reset();
        services::Services().localSave().SetPath("");
        return ReadFile(SavePath());
    }
    void PlantBytes(const std::string& content) {
        { std::ofstream(SavePath(), std::ios::binary | std::ios::trunc) << content; }
        ASSERT_EQ(ReadFile(SavePath()), content);
    }

    // Boots through the login screen and lets the game screen start.
    void BootToTheGameScreen() {
        ASSERT_NO_FATAL_FAILURE(BootAndLogin(device));
        Settle(2);
    }
    // Game time passes; then whatever went out comes back.
    void Settle(double seconds) {
        engine::Driver(device.runtime()).Seconds(seconds);
        ASSERT_TRUE(device.RunUntil([&] { return device.runtime().PendingRequests() == 0; }));
    }
    bool Active(const std::string& path) {
        return engine::Driver(device.runtime()).IsActive(path).value_or(false);
    }
    std::string Text(const std::string& path) {
        return engine::Driver(device.runtime()).ReadRawText(path).value_or("(no label)");
    }
    bool Click(const std::string& path) {
        std::string error;
        const bool done = engine::Driver(device.runtime()).Click(path, &error);
        EXPECT_TRUE(done) << path << ": " << error;
        return done;
    }
    // Files beside the save that carry its name ("data2.xml.tmp", copies set aside).
    std::vector<std::string> SaveFilesBeside() const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(device.data.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("data2.xml", 0) == 0 && name != "data2.xml") out.push_back(name);
        }
        return out;
    }
    // Nothing of a role went to the server: no upload, a registration without strings,
    // and the account's record holds no save.
    void ExpectNothingUploaded(const std::string& what) {
        EXPECT_TRUE(http->BodiesTo("update").empty()) << what;
        for (const std::string& body : http->BodiesTo("role")) {
            core::PlayerData sent;
            ASSERT_TRUE(core::FromJson(std::string_view(body), sent).ok) << what;
            EXPECT_EQ(sent.playerData1, "") << what;
        }
    }
    void ExpectTheUnreadableSavePanel(const std::string& what) {
        ASSERT_TRUE(Active("LoadError")) << what << ": " << device.LastDialog();
        const std::string shown = Text("LoadError/Text");
        EXPECT_NE(shown.find("存档读取失败"), std::string::npos) << what << ": " << shown;
        EXPECT_NE(shown.find("存档文件：\"" + SavePath().string()), std::string::npos)
            << what << ": " << shown;
        EXPECT_EQ(Text("LoadError/NewGame/Text"), "重新开始") << what;
        EXPECT_FALSE(Active("StartGame"))
            << what << ": no new character without the player's choice";
        EXPECT_EQ(core::LiveRole::Find(), nullptr) << what;
    }

    Device device;
};

class DamagedSaveKindTest : public DamagedSaveLoginTest,
                            public ::testing::WithParamInterface<std::size_t> {};

TEST_P(DamagedSaveKindTest, LoginRoadAsksBeforeAnythingReplacesTheFile) {
    const std::string good = PlantSave(OldRole("老玩家", "2026-01-01 07:00"));
    const std::vector<testsupport::DamagedSaveFile> rows = testsupport::DamagedSaveFiles(good);
    ASSERT_EQ(rows.size(), testsupport::DamagedSaveFileNames().size());
    const testsupport::DamagedSaveFile& row = rows[GetParam()];
    PlantBytes(row.content);

    BootToTheGameScreen();
    ExpectTheUnreadableSavePanel(row.name);
    // The periodic cloud save (50 s, then every 300 s) and the minute saves pass.
    Settle(400);
    EXPECT_EQ(ReadFile(SavePath()), row.content) << row.name;
    EXPECT_TRUE(SaveFilesBeside().empty()) << row.name;
    ExpectNothingUploaded(row.name);

    ASSERT_TRUE(Click("LoadError/NewGame"));
    EXPECT_EQ(ReadFile(device.data.Path() / "data2.xml.unreadable"), row.content)
        << row.name << ": set aside first";
    EXPECT_TRUE(Active("StartGame/SureNickname")) << row.name;
    for (const std::string& dialog : device.Dialogs())
        EXPECT_EQ(dialog.find("配置表读取失败"), std::string::npos)
            << row.name << ": the tables load once: " << dialog;

    engine::Driver driver(device.runtime());
    driver.Seconds(1.6);  // the enter button is locked for 1.5 s
    std::string error;
    ASSERT_TRUE(driver.Type("StartGame/SureNickname/InputFieldName", "新的开始", &error)) << error;
    ASSERT_TRUE(driver.Click("StartGame/Enter", &error)) << error;
    Settle(1);
    ASSERT_NE(core::LiveRole::Find(), nullptr);
    EXPECT_EQ(core::LiveRole::Get().nickName, "新的开始");
    services::Services().localSave().Reset();
    ASSERT_TRUE(services::Services().localSave().ReadGame(true).ok) << "the new character's save";
    auto saved = core::ReadRoleString(services::Services().localSave().player);
    ASSERT_TRUE(saved.ok && saved.value) << saved.error;
    EXPECT_EQ(saved.value->nickName, "新的开始");
    EXPECT_EQ(ReadFile(device.data.Path() / "data2.xml.unreadable"), row.content) << row.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedSaveKindTest,
                         ::testing::Range<std::size_t>(0,
                                                       testsupport::DamagedSaveFileNames().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return testsupport::DamagedSaveFileNames()[info.param];
                         });

// An account whose cloud save would be adopted over a missing local role: a damaged
// local file is not a missing one, so the cloud save is not taken over it either.
TEST_F(DamagedSaveLoginTest, CloudSaveIsNotAdoptedOverADamagedFile) {
    const core::SaveStrings cloudRole = OldRole("云上的角色", "2026-01-01 09:00");
    ASSERT_EQ(
        Register(kSecond, kPassword, 3, cloudRole.player, cloudRole.equipment, cloudRole.bag).code,
        "200");
    const std::string good = PlantSave(OldRole("老玩家", "2026-01-01 07:00"));
    const std::string damaged =
        testsupport::DamagedSaveFiles(good).back().content;  // an empty role holder
    PlantBytes(damaged);

    BootToTheGameScreen();
    ExpectTheUnreadableSavePanel("cloud save waiting");
    Settle(60);
    EXPECT_EQ(ReadFile(SavePath()), damaged);
    EXPECT_TRUE(SaveFilesBeside().empty());
    EXPECT_TRUE(http->BodiesTo("update").empty());
}

// The controls of the same road: a good file loads its role, no file is a new player.
TEST_F(DamagedSaveLoginTest, GoodFileLoadsAndNoFileIsANewPlayer) {
    PlantSave(OldRole("老玩家", "2026-01-01 07:00"));
    BootToTheGameScreen();
    EXPECT_FALSE(Active("LoadError"));
    ASSERT_NE(core::LiveRole::Find(), nullptr);
    EXPECT_EQ(core::LiveRole::Get().nickName, "老玩家");
    EXPECT_FALSE(Active("StartGame"));
    device.EndProcess();

    std::filesystem::remove(SavePath());
    BootToTheGameScreen();
    EXPECT_FALSE(Active("LoadError"));
    EXPECT_TRUE(Active("StartGame/SureNickname"));
}

}  // namespace
