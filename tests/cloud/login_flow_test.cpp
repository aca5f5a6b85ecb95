// The login chain against the real role server on a loopback port (new device, later
// boot, wrong password, server down), and against scripted replies where the server
// cannot be made to misbehave (no reply, short and unreadable replies).
#include <gtest/gtest.h>

#include "cloud/login/login_role.hpp"
#include "core/codec/encryption_code.hpp"
#include "data/save/player_info.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/game_server_fixture.hpp"
#include "tests/server/harness.hpp"
#include "ui/screen_hub.hpp"

namespace {

using cloudtest::Device;
using cloudtest::RecordingHttp;
using Endpoints = std::vector<std::string>;

// kSecond begins with kFirst. The chain tries kFirst first and registers kSecond, yet the error
// dialogs checked below quote kFirst even when kSecond was the account refused.
constexpr const char* kFirst = "48505254X";
constexpr const char* kSecond = "48505254X495153";
constexpr const char* kPassword = "49515355";

// Each test lets one Device go through the chain and then compares the ordered endpoint list
// recorded by http, so an extra, lost or reordered request fails a test even if the final screen
// is right.
class LoginFlowTest : public cloudtest::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        // The base SetUp has to come first: it resets the process state and starts the server
        // whose port ServerUrl() reads. The override must then be in place before a test starts
        // the device's process.
        services::Services().cloud().SetServerOverride(ServerUrl());
        secrets_.push_back(kPassword);
    }
    void TearDown() override {
        // StartProcess was handed a reference to *http, which the base TearDown destroys, so the
        // process has to end before that call.
        device.EndProcess();
        // The client's kept-alive connections go first, so the server stops at once.
        GameServerFixture::TearDown();
    }
    // One process of the device from boot to the end of its login chain.
    void BootAndLogin() {
        // Unlike the base version of the same name, which this one hides, it does not demand the
        // game screen, so tests that expect the login to end in a dialog can use it too.
        device.StartProcess(*http);
        device.Boot();
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_TRUE(device.RunLogin()) << "the login chain did not end";
    }
    // The recorder keeps its list across the device's processes, so a count taken after one boot
    // marks where the next begins: after a first boot of 6 requests, Since(6) starts at the
    // seventh. The argument must not exceed the number of requests recorded.
    Endpoints Since(std::size_t from) const {
        Endpoints all = http->Endpoints();
        return Endpoints(all.begin() + static_cast<long>(from), all.end());
    }

    // One Device serves the whole test, so ending its process and starting another acts as a later
    // boot of the same device.
    Device device;
};

TEST_F(LoginFlowTest, NewDeviceRegistersTheSecondAccountAndEntersTheGame) {
    BootAndLogin();
    EXPECT_EQ(http->Endpoints(),
              (Endpoints{"getRole", "login", "getRole", "role", "login", "getRole"}))
        << "newest area, unknown first account, notice, registration, login, notice";
    EXPECT_TRUE(device.OnGameScreen()) << device.LastDialog();
    cloud::LoginRole* role = device.service();
    ASSERT_NE(role, nullptr);
    EXPECT_EQ(role->pdd.account, kSecond);
    EXPECT_EQ(role->pdd.areaId, 3) << "the newest area of the notice";
    EXPECT_GT(role->pdd.roleId, 1);
    EXPECT_EQ(role->pdd.last_ip, "127.0.0.1");
    EXPECT_FALSE(role->token.empty());
    EXPECT_EQ(role->nowtime(), cloud::FromServerSeconds(kStart));
    EXPECT_EQ(role->MaxArea, 3);
    ASSERT_TRUE(role->notice);
    EXPECT_EQ(role->notice->playerData2, "2.2.80");
    ASSERT_TRUE(role->kn);
    EXPECT_EQ(role->kn->maxArea, 3);
    // The area number, 区 and the notice's playerData2 joined: 3 and 2.2.80 give 3区2.2.80.
    EXPECT_EQ(role->tie, "3区2.2.80");
    EXPECT_EQ(role->lo, 0);
    EXPECT_FALSE(role->rere);

    // The registration carries the second account and this process's state.
    std::vector<std::string> registrations = http->BodiesTo("role");
    ASSERT_EQ(registrations.size(), 1u);
    core::PlayerData sent;
    ASSERT_TRUE(core::FromJson(std::string_view(registrations[0]), sent).ok);
    EXPECT_EQ(sent.account, kSecond);
    EXPECT_EQ(sent.password, kPassword);
    EXPECT_EQ(sent.message, "1");
    EXPECT_EQ(sent.nick_name, "2.2.80LinuxPlayer");
    EXPECT_EQ(sent.areaId, 3);
    EXPECT_EQ(sent.playerData1, "") << "the local save is read only after the login";

    // The account backup picture was taken once, in the gallery folder, under a name
    // that never says password.
    ASSERT_EQ(device.capture.paths.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test on the whole
    // path.
    EXPECT_EQ(
        device.capture.paths[0].rfind(device.data.Path().string() + "/gallery/砚川浮舟账号", 0), 0u)
        << device.capture.paths[0];
    EXPECT_EQ(device.capture.paths[0].find("密码"), std::string::npos);
    EXPECT_EQ(device.clipboard.Get().find(kPassword), std::string::npos);
}

TEST_F(LoginFlowTest, LaterBootFindsTheAccountTakenAndLogsInAsTheSecondAccount) {
    BootAndLogin();
    const std::size_t firstBoot = http->Endpoints().size();
    // Copied out before the process ends, so the second boot's role can be compared with it.
    const int32_t roleId = device.service()->pdd.roleId;
    device.EndProcess();

    BootAndLogin();
    // The sequence is the same as for a new device, because the first boot registered only kSecond
    // and kFirst is still unknown. The difference lies in the reply to the role request.
    EXPECT_EQ(Since(firstBoot),
              (Endpoints{"getRole", "login", "getRole", "role", "login", "getRole"}));
    core::PCode duplicate;
    // Offset 3 is the role request in the six-step sequence, counting from 0; with 6 requests in
    // the first boot it is entry 9 of the whole record.
    ASSERT_TRUE(
        core::FromJson(std::string_view(http->Requests()[firstBoot + 3]->Text()), duplicate).ok);
    EXPECT_NE(duplicate.message.find("账号重复"), std::string::npos) << duplicate.message;
    EXPECT_TRUE(device.OnGameScreen()) << device.LastDialog();
    EXPECT_EQ(device.service()->pdd.roleId, roleId) << "the same role";
    EXPECT_EQ(device.capture.paths.size(), 1u) << "no new account, no new backup picture";
}

// A wrong password for the second account is tried once more, then the player is told;
// the chain never loops.
TEST_F(LoginFlowTest, WrongPasswordForTheSecondAccountEndsInADialog) {
    // Taking kSecond in area 3, the area the chain picks, makes the chain's own registration a
    // duplicate, and the login that follows fails because kPassword is not the stored password.
    ASSERT_EQ(Register(kSecond, "someone-elses", 3).code, "200");
    BootAndLogin();
    EXPECT_EQ(http->Endpoints(),
              (Endpoints{"getRole", "login", "getRole", "role", "login", "getRole", "login"}));
    EXPECT_FALSE(device.OnGameScreen());
    EXPECT_TRUE(device.service()->rere);
    EXPECT_EQ(device.LastDialog(),
              std::string("账号或密码错误\n") + kFirst + "\n如果游戏进不去就复制给群主解决");
    // Gives a further retry five seconds to appear; the count has to stay at the seven requests
    // listed above.
    device.runtime().RunSeconds(5);
    EXPECT_EQ(http->Endpoints().size(), 7u) << "nothing more is sent";
}

TEST_F(LoginFlowTest, ServerDownGivesTheMaintenanceDialog) {
    // The override set in SetUp still names the old port, so the first getRole finds no server
    // there and the chain ends without trying a login.
    StopServer();
    BootAndLogin();
    EXPECT_EQ(http->Endpoints(), (Endpoints{"getRole"}));
    EXPECT_EQ(device.LastDialog(), "游戏正在维护中，请稍候再试\n或者联系群主解决");
    EXPECT_FALSE(device.OnGameScreen());
}

TEST_F(LoginFlowTest, OperatorOneTimeLoginEntersThatRoleOnce) {
    const std::string cloudRole = servertest::SaveString("{\"nickName\":\"目标\"}");
    ASSERT_EQ(Register("77777777X123456", "pw123456", 3, cloudRole).code, "200");
    std::optional<server::RoleRecord> target = storage_->FindRole("77777777X123456", 3);
    ASSERT_TRUE(target);
    server::RoleService::OperatorResult grant = service_->Impersonate(target->roleId);
    ASSERT_TRUE(grant.ok) << grant.text;
    const std::string marker = "one-time password: ";
    const std::size_t at = grant.text.find(marker);
    ASSERT_NE(at, std::string::npos);
    // Takes the text between the marker and the end of its line. With the 19-character marker at
    // 10 and the newline at 40, it starts at 29 and is 11 long. Without a newline the length
    // becomes huge and substr stops at the end of the text.
    const std::string once =
        grant.text.substr(at + marker.size(), grant.text.find('\n', at) - at - marker.size());
    secrets_.push_back(once);
    // The login is planted in the settings before the process starts, so the boot finds it there.
    // The account and password keys must be gone afterwards, or a later boot would find a password
    // that works only once.
    device.settings.SetString("Macc", "77777777X123456");
    device.settings.SetString("Mpas", once);
    device.settings.SetInt("SERVER", 3);

    BootAndLogin();
    EXPECT_TRUE(device.OnGameScreen()) << device.LastDialog();
    EXPECT_EQ(device.service()->pdd.roleId, target->roleId);
    EXPECT_EQ(services::Services().localSave().player, cloudRole)
        << "the role's cloud save is played";
    EXPECT_FALSE(device.settings.HasKey("Macc"));
    EXPECT_FALSE(device.settings.HasKey("Mpas"));
}

// --- Scripted replies ----------------------------------------------------------------

std::string NoticeAccountReply(int32_t time) {
    // The reply is nested: the notice text is compressed into a PGSave, whose JSON is compressed
    // again into the account record's playerData1. The record's playerData2 is plain JSON. A
    // change to one layer has to match what the login chain unpacks.
    core::PGSave notice;
    notice.playerData1 =
        core::EncryptionCode::CompressString("公告^3^2020-1-1-2020-1-2^^^￥0￥￥0￥0");
    notice.playerData2 = "2.2.80";
    core::PlayerData record;
    record.account = "MpxkrdLaetzeg";
    record.playerData1 = core::EncryptionCode::CompressString(core::ToJson(notice));
    record.playerData2 = core::ToJson(core::YCNotice{});
    record.time = time;
    return core::ToJson(record);
}

// No server runs here: the fake client answers by URL, so the scripted addresses must begin with
// the override set in SetUp.
class ScriptedLoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        cloudtest::ResetProcessState();
        services::Services().cloud().SetServerOverride("https://role.test/");
    }
    void TearDown() override {
        device.EndProcess();
        cloudtest::ResetProcessState();
    }
    // Declared before device and therefore destroyed after it, since the device's process is given
    // a reference to this client.
    engine::FakeHttpClient fake;
    Device device;
};

TEST_F(ScriptedLoginTest, UnansweredRequestIsATransportErrorAfterTwentySeconds) {
    fake.AnswerAlways("https://role.test/getRole", engine::FakeHttpClient::Hang());
    device.StartProcess(fake);
    device.Boot();
    device.runtime().RunSeconds(0.1);
    ASSERT_EQ(fake.Requests().size(), 1u);
    // The clock counts milliseconds: at 19900 the chain must still be waiting, and the further 100
    // below bring it to exactly 20000, where a single step has to end it.
    device.clock.Advance(19900);
    device.runtime().RunSeconds(0.1);
    EXPECT_TRUE(device.Dialogs().empty()) << "not yet: " << device.LastDialog();
    EXPECT_FALSE(device.service()->chainEnded());
    device.clock.Advance(100);
    device.runtime().Step();
    EXPECT_EQ(device.LastDialog(), cloud::LoginRole::kTimeoutText);
    EXPECT_TRUE(device.service()->chainEnded());
}

TEST_F(ScriptedLoginTest, TransportTimeoutOfTheClientReadsTheSame) {
    // The client reports the timeout itself, so no clock has to be advanced; the player must still
    // see the same text as when the chain's own limit runs out.
    fake.AnswerAlways(
        "https://role.test/getRole",
        engine::FakeHttpClient::Failure("Timeout was reached", engine::HttpErrorKind::Timeout));
    device.StartProcess(fake);
    device.Boot();
    ASSERT_TRUE(device.RunLogin());
    EXPECT_EQ(device.LastDialog(), cloud::LoginRole::kTimeoutText);
}

// A login reply of 30 characters or fewer is a refusal; from 31 on it is read as a
// login reply, and a reply that does not read names the field at fault.
TEST_F(ScriptedLoginTest, LoginRepliesByLength) {
    struct Row {
        std::string reply;
        std::string dialog;
    };
    const std::string thirty(30, 'x');
    const std::string thirtyOne = R"({"code":5,"message":"abcdefgh"})";
    // Guards the boundary: if an edit shortened this literal by one character, the row would
    // silently test the refusal branch instead.
    ASSERT_EQ(thirtyOne.size(), 31u);
    // The rows step over the limit: empty, 30 and 31 characters, then 43. The third reply parses
    // but carries code 5, so it ends as a data error. The last has its code in quotes, so parsing
    // fails and the dialog names that field.
    const Row rows[] = {
        {"", std::string("账号存在违规操作\n") + kFirst},
        {thirty, std::string("1账号异常1\n") + kFirst},
        {thirtyOne, std::string("-账号1数据错误1\n") + kFirst + "\n也可能是50级以下的账号没有数据"},
        {R"({"code":"200","message":"0123456789abcdef"})",
         "登录回复无法读取（login）：code: expected a number"},
    };
    for (const Row& r : rows) {
        // A fresh client drops the previous row's scripted answers and recorded requests.
        fake = engine::FakeHttpClient{};
        fake.AnswerAlways("https://role.test/getRole",
                          engine::FakeHttpClient::Ok(NoticeAccountReply(1767225600)));
        fake.Answer("https://role.test/login", engine::FakeHttpClient::Ok(r.reply));
        device.StartProcess(fake);
        device.Boot();
        ASSERT_TRUE(device.RunLogin()) << r.reply;
        // Only the beginning is compared, so a dialog may carry more text after it. If the dialog
        // is shorter than expected, substr returns what there is and the comparison fails.
        EXPECT_EQ(device.LastDialog().substr(0, r.dialog.size()), r.dialog) << "reply " << r.reply;
        EXPECT_FALSE(device.OnGameScreen());
    }
}

// While the server holds logins from this place back, the player reads the server's own
// words, not a data error, and a click on the dialog tries again.
TEST_F(ScriptedLoginTest, TooManyFailedLoginsShowTheServersTextAndOfferARetry) {
    // The refusal travels in the body of a successful HTTP reply, so the chain has to recognise it
    // by its code of 429.
    core::PGData held;
    held.code = 429;
    held.message = cloud::LoginRole::kTooManyFailures;
    held.time = 1767225600;
    const std::string thirtyOne = R"({"code":5,"message":"abcdefgh"})";
    fake.AnswerAlways("https://role.test/getRole",
                      engine::FakeHttpClient::Ok(NoticeAccountReply(1767225600)));
    // The two login answers are used up in order: the first attempt gets the hold, the attempt
    // after the click gets the 31-character reply. The different dialog at the end thus proves
    // that the second reply was read.
    fake.Answer("https://role.test/login", engine::FakeHttpClient::Ok(core::ToJson(held)));
    fake.Answer("https://role.test/login", engine::FakeHttpClient::Ok(thirtyOne));
    device.StartProcess(fake);
    device.Boot();
    ASSERT_TRUE(device.RunLogin());
    EXPECT_EQ(device.LastDialog(), std::string(cloud::LoginRole::kTooManyFailures) + "\n" +
                                       cloud::LoginRole::kTapToRetry);
    EXPECT_EQ(device.LastDialog().find("数据错误"), std::string::npos);
    EXPECT_EQ(fake.RequestsTo("https://role.test/login").size(), 1u);

    // Looked up only now, once the dialog is showing; a missing hub becomes a null dialog and
    // fails the assertion instead of being dereferenced.
    ui::ScreenHub* hub = services::Services().Live<ui::ScreenHub>();
    engine::Node* dialog = hub ? hub->go.get() : nullptr;
    ASSERT_NE(dialog, nullptr);
    dialog->GetComponent<engine::Button>()->onClick.Invoke();
    // The click starts the chain again, so it has to be run to its end a second time before the
    // requests are counted.
    ASSERT_TRUE(device.RunLogin());
    EXPECT_EQ(fake.RequestsTo("https://role.test/login").size(), 2u);
    const std::string dataError = "-账号1数据错误1";
    EXPECT_EQ(device.LastDialog().substr(0, dataError.size()), dataError);
}

TEST_F(ScriptedLoginTest, NoticeAccountWithoutASaveStringStopsTheChain) {
    // playerData1 stays empty, so there is no notice to unpack. The dialog puts the record's own
    // message in front of the error, and no login may follow the single getRole.
    core::PlayerData bare;
    bare.message = "维护中";
    bare.time = 1767225600;
    fake.AnswerAlways("https://role.test/getRole", engine::FakeHttpClient::Ok(core::ToJson(bare)));
    device.StartProcess(fake);
    device.Boot();
    ASSERT_TRUE(device.RunLogin());
    EXPECT_EQ(device.LastDialog(), "维护中-账号数据错误3");
    EXPECT_EQ(fake.Requests().size(), 1u);
}

// Registration refused for another reason: on the login screen, where no rolling tip
// can show, the refusal is a dialog.
TEST_F(ScriptedLoginTest, RefusedRegistrationIsShownOnTheLoginScreen) {
    // Code 404 for the login leads the chain on to registration, where the refusal under test is
    // given. The code is a number in this reply but a string in the registration reply below.
    core::PGData unknown;
    unknown.code = 404;
    unknown.message = "服务器查询异常";
    core::PCode refused;
    refused.code = "400";
    refused.message = "请求格式错误：account";
    fake.AnswerAlways("https://role.test/getRole",
                      engine::FakeHttpClient::Ok(NoticeAccountReply(1767225600)));
    fake.AnswerAlways("https://role.test/login", engine::FakeHttpClient::Ok(core::ToJson(unknown)));
    fake.AnswerAlways("https://role.test/role", engine::FakeHttpClient::Ok(core::ToJson(refused)));
    device.StartProcess(fake);
    device.Boot();
    ASSERT_TRUE(device.RunLogin());
    // The first line is the notice reply's time: 1767225600 is midnight UTC on 1 January 2026,
    // shown eight hours ahead.
    EXPECT_EQ(device.LastDialog(), "2026/1/1 8:00:00HHH\n请求格式错误：account");
}

}  // namespace
