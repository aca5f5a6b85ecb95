// The boot of the login screen: the kept object, the channel table, the address table,
// the bridge, the music and the screen loader.
#include <gtest/gtest.h>

#include "cloud/boot/game_config.hpp"
#include "cloud/boot/loading.hpp"
#include "cloud/boot/native_bridge.hpp"
#include "cloud/boot/login_boot.hpp"
#include "cloud/login/login_role.hpp"
#include "core/codec/encryption_code.hpp"
#include "engine/node.hpp"
#include "engine/services/device.hpp"
#include "engine/services/log.hpp"
#include "engine/widgets.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "ui/screen_hub.hpp"

namespace {

using cloudtest::Device;

// Checks what the login screen's boot reads from its packaged tables, which objects outlive a
// reload, and how the kept services behave afterwards. The table cases call the parser and the
// decompressor directly; the others start a process in SetUp, call Boot and look the live
// components up through the services. Anything the boot reads, such as a replaced address table or
// a server override, has to be in place before Boot runs.
class BootTest : public ::testing::Test {
protected:
    void SetUp() override {
        cloudtest::ResetProcessState();
        // Every request hangs: the boot is looked at before any reply.
        http.SetHandler([](const engine::HttpRequest&) { return engine::FakeHttpClient::Hang(); });
        device.StartProcess(http);
    }
    void TearDown() override { device.EndProcess(); }

    // Declared before the device, so it is destroyed after the device that was started with it.
    engine::FakeHttpClient http;
    Device device;
};

// The text is split at #: the first element is the number of the wanted line, counted from 1, and
// the rest are the lines. Here 2 picks the second line, whose seven comma-separated columns are
// trimmed, the line break after the last one included, except for the prefix.
TEST(ChannelTable, SelectedLineFillsTheChannelRecord) {
    ui::ChannelRecord op;
    std::string error;
    ASSERT_TRUE(
        cloud::LoginBoot::ReadChannel("2#x,y,0,0,1,2,3# c ,p ,1,1, 7 ,g,l\n", "T2", op, &error))
        << error;
    EXPECT_EQ(op.plat, "c");
    EXPECT_EQ(op.prefix, "p ") << "the prefix is kept as written";
    EXPECT_TRUE(op.addGroup);
    EXPECT_TRUE(op.addContackGM);
    EXPECT_EQ(op.gmQQ, "7");
    EXPECT_EQ(op.ggroup, "g");
    EXPECT_EQ(op.url, "l");
    EXPECT_EQ(op.up, "");

    // The record is reused with both switches still on from the first read, so this also shows
    // that a read turns them off: "true" and "2" do not count as 1.
    ASSERT_TRUE(cloud::LoginBoot::ReadChannel("1#a,b,true,2,q,g,u", "T2", op, &error));
    EXPECT_FALSE(op.addGroup) << "only \"1\" switches a button on";
    EXPECT_FALSE(op.addContackGM);
}

TEST(ChannelTable, BrokenTablesNameTheTableAndTheLine) {
    struct Row {
        const char* text;
        const char* reason;
    };
    const Row rows[] = {
        {"3#a,b,1,1,q,g,u", "selects line 3, but the table has 2 elements"},
        {"1#a,b,1,1,q,g", "line 1 has 6 columns"},
        {"x#a,b,1,1,q,g,u", "element 0 \"x\" is not the index"},
        {"", "element 0 \"\" is not the index"},
    };
    for (const Row& r : rows) {
        ui::ChannelRecord op;
        // A marker value: a failed read must leave the caller's record as it was.
        op.plat = "unchanged";
        std::string error;
        EXPECT_FALSE(cloud::LoginBoot::ReadChannel(r.text, "T2", op, &error)) << r.text;
        EXPECT_EQ(error.rfind("T2: ", 0), 0u) << error;
        EXPECT_NE(error.find(r.reason), std::string::npos) << r.text << ": " << error;
        EXPECT_EQ(op.plat, "unchanged");
    }
}

TEST(AddressTable, PackedAddressIsTheLocalRoleServerOnBothPlatforms) {
    engine::Resources resources(XIUXIAN_RESOURCE_DIR);
    std::optional<std::string> text = resources.LoadText("T12");
    ASSERT_TRUE(text);
    // The table holds two packed addresses joined by a caret, and each half is unpacked by itself.
    const std::size_t caret = text->find('^');
    ASSERT_NE(caret, std::string::npos) << "other platforms, then iOS";
    EXPECT_EQ(core::EncryptionCode::DecompressString(text->substr(0, caret)),
              "https://127.0.0.1:8443/");
    EXPECT_EQ(core::EncryptionCode::DecompressString(text->substr(caret + 1)),
              "https://127.0.0.1:8443/");
}

TEST_F(BootTest, FirstBootBuildsTheKeptObjectAndSetsTheHubUp) {
    device.Boot();
    engine::Runtime& rt = device.runtime();
    engine::Node* sdk = rt.keptRoot()->Find("sdk");
    ASSERT_NE(sdk, nullptr);
    EXPECT_TRUE(sdk->kept());
    // The live lookup and the component on the kept node must be the same object, otherwise
    // callers would talk to a service the kept object does not hold.
    EXPECT_EQ(services::Services().Live<cloud::NativeBridge>(),
              sdk->GetComponent<cloud::NativeBridge>());
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>(), sdk->GetComponent<cloud::LoginRole>());
    ASSERT_NE(services::Services().Live<ui::ScreenHub>(), nullptr);
    EXPECT_EQ(services::Services().Live<ui::ScreenHub>()->node()->name, "Canvas");
    EXPECT_EQ(services::Services().Live<ui::ScreenHub>()->op.plat, "PC") << "from the packaged T2";
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>()->tran.get(),
              services::Services().Live<ui::ScreenHub>()->node());

    // The music starts muted on the normal clip; the game screen applies the choice.
    EXPECT_EQ(device.music.Playing(), "Music/Normal");
    EXPECT_TRUE(device.music.Muted());

    // The addresses come from T12, every one on the encrypted scheme.
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>()->GetloginURL(),
              "https://127.0.0.1:8443/login");
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>()->timeURL,
              "https://127.0.0.1:8443/time");
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>()->aodu,
              "https://127.0.0.1:8443/listOrder");

    // The splash goes after one second.
    engine::Node* splash = rt.Find("Canvas/FirstShow");
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->activeSelf());
    // Just past the one second, so the splash has had its time and no more.
    rt.RunSeconds(1.1);
    EXPECT_FALSE(splash->activeSelf());
}

TEST_F(BootTest, ReloadKeepsTheServiceAndRestoreDestructionBuildsANewOne) {
    device.Boot();
    cloud::LoginRole* first = services::Services().Live<cloud::LoginRole>();
    // A marker that can only disappear if the second boot fills the record again.
    services::Services().Live<ui::ScreenHub>()->op.plat = "changed";
    device.Boot();  // the login screen again, the kept object untouched
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>(), first);
    EXPECT_EQ(services::Services().Live<ui::ScreenHub>()->op.plat, "PC")
        << "the channel record is rebuilt on every boot";
    // Still one child: the second boot found the kept object and did not add another beside it.
    EXPECT_EQ(device.runtime().keptRoot()->ChildCount(), 1);

    // Destroying the node takes both of its components, the bridge and the login service, with it.
    // The step that follows lets the destruction take effect, and first must not be used from then
    // on.
    device.runtime().Destroy(first->node());
    device.runtime().Step();
    EXPECT_EQ(services::Services().Live<cloud::NativeBridge>(), nullptr)
        << "a destroyed bridge counts as absent";
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>(), nullptr);
    device.Boot();
    ASSERT_NE(services::Services().Live<cloud::LoginRole>(), nullptr);
    EXPECT_NE(services::Services().Live<cloud::NativeBridge>(), nullptr);
    EXPECT_EQ(device.runtime().keptRoot()->ChildCount(), 1);
}

// The override is given as plain http without a final slash; the boot turns it into https and adds
// the slash, so that "getRole" can be appended directly. It has to be set before Boot, which
// builds the addresses.
TEST_F(BootTest, ServerOptionReplacesThePackedAddressAndIsEncrypted) {
    services::Services().cloud().SetServerOverride("http://10.0.0.5:9000");
    device.Boot();
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>()->baseAddress(),
              "https://10.0.0.5:9000/");
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>()->getRoleURL,
              "https://10.0.0.5:9000/getRole");
    // A short run lets the login chain send its first request, which goes to the replaced address.
    device.runtime().RunSeconds(0.1);
    ASSERT_FALSE(http.Requests().empty());
    EXPECT_EQ(http.Requests()[0]->Url(), "https://10.0.0.5:9000/getRole");
}

TEST_F(BootTest, MissingOrGarbledAddressTableIsReportedAndNothingIsSent) {
    // A null stands for a table that is absent; the other two are present but cannot be unpacked,
    // and all three must end in the same report.
    const char* cases[] = {nullptr, "not base64 at all", "H4sIAAAAAAAAA8soKSk"};
    for (const char* t12 : cases) {
        // A new client starts with an empty request list, so each case counts only its own
        // requests; it also drops the handler, which is why that is set again.
        http = engine::FakeHttpClient{};
        http.SetHandler([](const engine::HttpRequest&) { return engine::FakeHttpClient::Hang(); });
        device.resources.SetText("T12", t12 ? std::optional<std::string>(t12) : std::nullopt);
        // Started again after the table was swapped, so that the boot of this process reads the
        // new text.
        device.StartProcess(http);
        device.Boot();
        device.runtime().RunSeconds(0.5);
        const std::string label = t12 ? t12 : "(missing)";
        EXPECT_TRUE(http.Requests().empty()) << label;
        EXPECT_TRUE(services::Services().Live<cloud::LoginRole>()->chainEnded()) << label;
        EXPECT_EQ(device.LastDialog().rfind("服务器地址读取失败：\"T12\"", 0), 0u)
            << label << ": " << device.LastDialog();
    }
}

// The count of started clips goes from 1 at boot, stays there for "Normal", which is already
// playing, rises to 2 for "Battle" and to 3 for an unknown name, which starts the current clip
// over.
TEST_F(BootTest, MusicSwitchesOnlyWhenTheClipChanges) {
    device.Boot();
    cloud::LoginRole* role = services::Services().Live<cloud::LoginRole>();
    ASSERT_EQ(device.music.Started().size(), 1u);
    role->PlayMusicByName("Normal");
    EXPECT_EQ(device.music.Started().size(), 1u) << "the normal clip is not restarted";
    role->PlayMusicByName("Battle");
    EXPECT_EQ(device.music.Playing(), "Music/Battle");
    role->PlayMusicByName("Other");
    EXPECT_EQ(device.music.Started().size(), 3u) << "any other name restarts the current clip";
    EXPECT_EQ(device.music.Playing(), "Music/Battle");

    // The argument does not set the state: each call flips it. The boot left the music muted, so
    // the first call with true makes it audible.
    role->MuteMusic(true);
    EXPECT_FALSE(device.music.Muted());
    role->MuteMusic(true);
    EXPECT_TRUE(device.music.Muted()) << "two flips return to the first state";
    // Called while muted, this leaves the music muted, so it does not flip the way MuteMusic does.
    role->MUTBG();
    EXPECT_TRUE(device.music.Muted());
}

TEST_F(BootTest, BridgeAnswersAtOnceOnTheDesktop) {
    device.Boot();
    cloud::NativeBridge* sdk = services::Services().Live<cloud::NativeBridge>();
    ASSERT_NE(sdk, nullptr);
    int calls = 0;
    std::string got = "unset";
    // The callback runs before ReqEnterGame returns, with an empty text, so the locals it captures
    // by reference are still alive and the count can be checked on the next line.
    sdk->ReqEnterGame([&](const std::string& t) {
        ++calls;
        got = t;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, "");
    EXPECT_FALSE(sdk->isLogining);
    sdk->ReqEnterGame(nullptr);  // an empty callback is replaced, not called
    sdk->RespEnterGame("1");
    EXPECT_EQ(calls, 1) << "the desktop never calls back from the native side";

    // With nothing written to the clipboard yet, a read gives the fixed text "log" instead of an
    // empty one.
    EXPECT_EQ(sdk->RequestReadClipboard(), "log");
    sdk->RequestWriteClipboard("道友");
    EXPECT_EQ(device.clipboard.Get(), "道友");
    EXPECT_EQ(sdk->RequestReadClipboard(), "道友");

    EXPECT_FALSE(device.quit.Requested());
    sdk->ReqQuitGame();
    EXPECT_TRUE(device.quit.Requested());
    EXPECT_FALSE(cloud::GameConfig::androidHaveSdk());
    EXPECT_EQ(cloud::GameConfig::channel, 3);
}

TEST_F(BootTest, DeviceIdentifierStoredOnceWinsOverTheSystem) {
    device.Boot();
    EXPECT_EQ(cloud::NativeBridge::getDevideId(), device.deviceId);
    EXPECT_EQ(device.settings.GetString(engine::kDeviceIdSetting), device.deviceId);
    // The system's identifier changes after one has been stored. The stored one must still win,
    // because the account is derived from it and would change as well.
    device.runtime().services().deviceId = "another-machine";
    EXPECT_EQ(cloud::NativeBridge::getDevideId(), device.deviceId);
}

TEST_F(BootTest, GuardedLoadRunsOnceAndReportsAMissingScreen) {
    device.Boot();
    auto* loading =
        services::Services().Live<ui::ScreenHub>()->node()->GetComponent<cloud::Loading>();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->loadName, "Start 2");

    engine::LogCapture log;
    loading->loadName = "No Such Screen";
    loading->startGame2();
    // A failed load has to clear this flag, or the guard would refuse every later attempt; the
    // same component loads the right screen just below.
    EXPECT_FALSE(loading->isLoading);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "场景加载异常"));
    EXPECT_TRUE(log.Contains("[提示] 加载失败，请重试"));

    loading->loadName = "Start 2";
    loading->startGame2();
    EXPECT_TRUE(loading->isLoading);
    // Cleared so that the warning found next can only come from the second call.
    log.Clear();
    loading->startGame2();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warn, "已在加载场景，请勿重复点击"));
    // startGame2 only begins the load; the change of screen happens in the next step, and the flag
    // guards the time between.
    device.runtime().Step();
    EXPECT_TRUE(device.OnGameScreen());
}

}  // namespace
