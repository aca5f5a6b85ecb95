// The cloud save against the real role server: the upload, the one-time adoption on a
// device whose local record never adopted one, the restore within its credits, another
// role's save; and with scripted replies the cases the server will not produce.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>

#include "cloud/login/login_role.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "core/save/save_strings.hpp"
#include "engine/services/log.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/game_server_fixture.hpp"
#include "tests/server/harness.hpp"
#include "ui/screen_hub.hpp"

namespace {

using cloudtest::Device;
using cloudtest::RecordingHttp;

// The account the fixture's device logs in as: Stored() looks the role up under it, and the upload
// test expects it in the request.
constexpr const char* kSecond = "48505254X495153";

// A role with something in both bags, so a lost bag shows.
struct Role {
    std::shared_ptr<core::Player> player = std::make_shared<core::Player>();
    std::vector<core::Equipment> equipment;
    std::vector<core::Item> items;

    // Each test picks the three values the cloud logic reports or compares: the name tells a local
    // role from a cloud one, the level goes into the upload as text, and exittime decides which of
    // two saves is older. The bags are the same for every Role.
    Role(const std::string& nick, float level, const std::string& exittime) {
        player->nickName = nick;
        player->level = level;
        player->log.exittime = exittime;
        player->LingShi(12345);
        core::Equipment sword;
        sword.id = "e-1";
        sword.nickName = "青锋剑";
        sword.qualityName = "★★★☆☆☆☆☆☆";
        sword.madein = "#3 试炼";
        equipment.push_back(sword);
        core::Item pill;
        pill.id = "1001";
        pill.nickName = "筑基丹";
        pill.count = 7;
        items.push_back(pill);
        core::Item stone;
        stone.id = "52001";
        stone.nickName = "1级宝石";
        // A fractional count, so the adoption test's comparison of the second item also covers a
        // count that is not whole.
        stone.count = 3.5f;
        items.push_back(stone);
    }
    // Builds the strings from the player's present state at each call. The player is shared with
    // LiveRole, so a change made to the live role shows up here too; tests that compare uploads
    // with this rely on the role staying as it was.
    core::SaveStrings Strings() const { return core::BuildSaveStrings(*player, equipment, items); }
};

// Reads in binary so two saves compare byte for byte. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Uses EXPECT because ASSERT cannot return from a function with a value: text that does not parse
// fails the test but still yields a Notice.
core::Notice CreditsOf(const std::string& json) {
    core::Notice n;
    EXPECT_TRUE(core::FromJson(std::string_view(json), n).ok) << json;
    return n;
}

class CloudSaveTest : public cloudtest::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        // The address comes from the base fixture, so its SetUp runs first; without the override
        // the logins would not be directed at this test's server.
        services::Services().cloud().SetServerOverride(ServerUrl());
        secrets_.push_back("49515355");
    }
    void TearDown() override {
        // Each runtime keeps a raw pointer to the HTTP client it was started with, so both end
        // before the base class tears its part down.
        phone.EndProcess();
        tablet.EndProcess();
        GameServerFixture::TearDown();
    }
    // The role as the game screen would play it, uploaded as the cloud save.
    void Upload(Device& d, const Role& role) {
        // The role is live only while the upload runs. RunLogin waits until the coroutine has left
        // the scheduler, so clearing it afterwards cannot take the role away halfway through.
        core::LiveRole::Set(role.player);
        const core::SaveStrings s = role.Strings();
        // The final false marks this as the player's own upload. The adoption's upload passes true
        // and leaves the client's clock alone.
        d.service()->StartCoroutine(
            d.service()->UpdateRoleIEnumerator(s.player, s.equipment, s.bag, "", false));
        // A failed ASSERT ends only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(d.RunLogin());
        core::LiveRole::Set(nullptr);
        // The recorder keeps the requests of the whole test in order, so with several uploads the
        // last match is the one just made.
        std::vector<std::shared_ptr<engine::HttpRequest>> ups;
        for (const auto& r : http->Requests())
            if (r->Url().ends_with("/update")) ups.push_back(r);
        ASSERT_FALSE(ups.empty());
        // The server's verdict is the code inside the reply's JSON, so a refusal would go
        // unnoticed if only the arrival of an answer were checked.
        core::PCode reply;
        ASSERT_TRUE(core::FromJson(std::string_view(ups.back()->Text()), reply).ok)
            << ups.back()->Text();
        ASSERT_EQ(reply.code, "200") << reply.message;
    }
    // A missing role fails the test and yields an empty record, so callers can read fields without
    // checking an optional.
    server::RoleRecord Stored() {
        std::optional<server::RoleRecord> r = storage_->FindRole(kSecond, 3);
        EXPECT_TRUE(r);
        return r.value_or(server::RoleRecord{});
    }
    // Plants a local save in a device's data folder before its next boot.
    static void PlantLocalSave(Device& d, const Role& role) {
        cloudtest::TempDir* unused = nullptr;
        (void)unused;
        // The save service is shared by the whole test process, so it is first pointed at this
        // device's data2.xml. Otherwise the save would go to whichever folder was configured last.
        services::Services().localSave().Configure(d.data.Path().string(), nullptr);
        services::Services().localSave().GetFilepath("data2.xml");
        const core::SaveStrings s = role.Strings();
        data::SaveFileResult written =
            services::Services().localSave().SaveGame(s.player, s.equipment, s.bag);
        ASSERT_TRUE(written.ok) << written.error;
        // Drops what SaveGame left in the shared service, so the next boot has to take the planted
        // role from the file.
        services::Services().localSave().Reset();
    }

    Device phone;   // the device that plays first
    Device tablet;  // a fresh data folder with the same device identifier
};

TEST_F(CloudSaveTest, UploadCarriesTheRoleBothBagsAndTheClock) {
    BootAndLogin(phone);
    const Role role("青云子", 25, "2026-01-01 10:00");
    Upload(phone, role);

    std::vector<std::string> bodies = http->BodiesTo("update");
    // Exactly one body also shows that the login before it uploaded nothing.
    ASSERT_EQ(bodies.size(), 1u);
    core::UpRole up;
    ASSERT_TRUE(core::FromJson(std::string_view(bodies[0]), up).ok);
    EXPECT_EQ(up.account, kSecond);
    EXPECT_EQ(up.token, phone.service()->token);
    // The save is JSON text inside a JSON field: the request is parsed first, then its update
    // string. A change to the escaping of either layer breaks this second step.
    core::PGSave save;
    ASSERT_TRUE(core::FromJson(std::string_view(up.update), save).ok);
    const core::SaveStrings s = role.Strings();
    EXPECT_EQ(save.playerData1, s.player);
    EXPECT_EQ(save.playerData2, s.equipment);
    EXPECT_EQ(save.playerData3, s.bag);
    // The field names do not describe what they carry: version holds the nickname, reCloud the
    // level (25.0 becomes "25"), reward the build text and readNum the clock as text. The stored
    // saves depend on this mapping.
    EXPECT_EQ(save.version, "青云子");
    EXPECT_EQ(save.reCloud, "25");
    EXPECT_EQ(save.reward, "2.2.80LinuxPlayer");
    EXPECT_EQ(save.nick_name, "");
    EXPECT_EQ(save.readNum, std::to_string(kStart));
    EXPECT_EQ(save.notice, phone.service()->NOC);

    // The server keeps the strings exactly as sent, which later lets a restore hand back the same
    // text.
    server::RoleRecord stored = Stored();
    EXPECT_EQ(stored.playerData1, s.player);
    EXPECT_EQ(stored.playerData3, s.bag);
}

// A second data folder of the same device logs in, finds no local role and adopts the
// cloud save once: the same role with both bags, marked as adopted, written locally, and
// the cloud told that one more restore was used.
TEST_F(CloudSaveTest, FreshDataFolderAdoptsTheCloudSaveWithBothBags) {
    BootAndLogin(phone);
    const Role role("青云子", 25, "2026-01-01 10:00");
    Upload(phone, role);
    phone.EndProcess();
    // Both devices share one recorder, so the count before the second login is needed to single
    // out the adoption's own upload.
    const std::size_t before = http->BodiesTo("update").size();

    BootAndLogin(tablet);
    core::LoadedSave loaded = core::ReadSaveStrings(core::SaveStrings{
        services::Services().localSave().player, services::Services().localSave().equipment,
        services::Services().localSave().bag});
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_TRUE(loaded.player);
    EXPECT_TRUE(loaded.player->log.yc2);
    // A copy of the player, because role.player must stay unmarked: role.Strings() is compared
    // further down with an upload that lacks the mark.
    core::Player expected = *role.player;
    expected.log.yc2 = true;
    // Comparing the JSON text covers every field that is written to a save, without naming them
    // one by one.
    EXPECT_EQ(core::ToJson(*loaded.player), core::ToJson(expected));
    ASSERT_EQ(loaded.equipmentList.size(), 1u);
    EXPECT_EQ(core::ToJson(loaded.equipmentList[0]), core::ToJson(role.equipment[0]));
    ASSERT_EQ(loaded.itemList.size(), 2u);
    EXPECT_EQ(core::ToJson(loaded.itemList[1]), core::ToJson(role.items[1]));

    // The local file holds the adopted role.
    services::Services().localSave().Reset();
    // After the Reset the strings come from the file again, so this cannot pass merely because the
    // adoption left them in memory.
    ASSERT_TRUE(services::Services().localSave().ReadGame(true).ok);
    core::CodecResult<std::shared_ptr<core::Player>> onDisk =
        core::ReadRoleString(services::Services().localSave().player);
    ASSERT_TRUE(onDisk.ok && onDisk.value);
    EXPECT_TRUE(onDisk.value->log.yc2);
    EXPECT_EQ(services::Services().localSave().bag, role.Strings().bag);

    // The upload of the adoption: the cloud strings as they came, one more credit used.
    std::vector<std::string> bodies = http->BodiesTo("update");
    ASSERT_EQ(bodies.size(), before + 1);
    core::UpRole up;
    ASSERT_TRUE(core::FromJson(std::string_view(bodies.back()), up).ok);
    core::PGSave save;
    ASSERT_TRUE(core::FromJson(std::string_view(up.update), save).ok);
    // The mark belongs to the data folder that adopted, not to the cloud save. If it were
    // uploaded, the cloud text would differ from what the phone sent.
    EXPECT_EQ(save.playerData1, role.Strings().player) << "without the adoption mark";
    EXPECT_EQ(save.version, "青云子") << "no live role yet: the uploaded role names itself";
    EXPECT_EQ(save.reCloud, "25");
    // Credits start at {1, 1}, so one adoption makes currentDownLoad 2, first in the uploaded
    // notice and then in the server's record.
    EXPECT_EQ(CreditsOf(save.notice).currentDownLoad, 2);
    EXPECT_EQ(Stored().currentDownLoad, 2);
}

TEST_F(CloudSaveTest, AdoptedDeviceKeepsItsLocalSaveAtTheNextLogin) {
    BootAndLogin(phone);
    Upload(phone, Role("青云子", 25, "2026-01-01 10:00"));
    phone.EndProcess();
    BootAndLogin(tablet);
    // Ending the process keeps the data folder, so the adoption mark is still on disk when the
    // tablet boots again.
    tablet.EndProcess();

    // The cloud moves on elsewhere; this device adopted once and keeps what it has.
    BootAndLogin(phone);
    Upload(phone, Role("青云子", 60, "2026-01-02 10:00"));
    phone.EndProcess();
    // Counted after the phone has finished, so that anything it uploaded is not held against the
    // tablet's login.
    const std::size_t uploads = http->BodiesTo("update").size();
    BootAndLogin(tablet);
    core::CodecResult<std::shared_ptr<core::Player>> local =
        core::ReadRoleString(services::Services().localSave().player);
    ASSERT_TRUE(local.ok && local.value);
    // The cloud role is now level 60 with a later exit time. Level 25 shows that the adoption mark
    // outweighs both: the exit time matters only for a role without the mark.
    EXPECT_EQ(local.value->level, 25);
    EXPECT_EQ(http->BodiesTo("update").size(), uploads) << "nothing adopted, nothing uploaded";
}

// A local role that never adopted is replaced only when it is older by its exit time;
// a newer local role is the player's latest play and stays.
TEST_F(CloudSaveTest, LocalRoleWithoutTheMarkIsReplacedOnlyWhenOlder) {
    struct Row {
        const char* localExit;
        bool adopted;
    };
    // The cloud role left at 10:00. A local role from 09:59 is replaced; one from the same minute
    // stays, as does a later one. An empty exit time also stays, so a role whose age is unknown is
    // not overwritten.
    const Row rows[] = {{"2026-01-01 09:59", true},
                        {"2026-01-01 10:00", false},
                        {"2026-01-01 12:00", false},
                        {"", false}};
    BootAndLogin(phone);
    Upload(phone, Role("云端", 40, "2026-01-01 10:00"));
    phone.EndProcess();
    for (const Row& r : rows) {
        // A new device per row means a new data folder, so no mark or copy carries over. The first
        // row's adoption uploads the cloud strings unchanged, so the later rows still meet the
        // same cloud save.
        Device d;
        PlantLocalSave(d, Role("本地", 30, r.localExit));
        const std::filesystem::path save = d.data.Path() / "data2.xml";
        // Taken before the boot, because the login may overwrite the file; the copy is later
        // compared with this text.
        const std::string local = ReadText(save);
        BootAndLogin(d);
        core::CodecResult<std::shared_ptr<core::Player>> played =
            core::ReadRoleString(services::Services().localSave().player);
        ASSERT_TRUE(played.ok && played.value) << r.localExit;
        EXPECT_EQ(played.value->nickName, r.adopted ? "云端" : "本地")
            << "local exit \"" << r.localExit << "\"";
        EXPECT_EQ(played.value->log.yc2, r.adopted) << r.localExit;
        // What the reply replaced stays as a copy of its own; nothing replaced, no copy.
        const std::filesystem::path copy = save.string() + ".before-cloud";
        EXPECT_EQ(std::filesystem::exists(copy), r.adopted) << r.localExit;
        if (r.adopted) {
            EXPECT_EQ(ReadText(copy), local);
            EXPECT_NE(ReadText(save), local) << "the adopted save was written";
        }
        d.EndProcess();
    }
}

TEST_F(CloudSaveTest, RestoreWithinCreditsPlaysTheCloudSaveOnTheNextBoot) {
    BootAndLogin(phone);
    const Role cloudRole("云端", 40, "2026-01-01 10:00");
    Upload(phone, cloudRole);
    // Default credits {1, 1}: no restore.
    phone.service()->StartCoroutine(phone.service()->GetRoleInfoRead());
    ASSERT_TRUE(phone.RunLogin());
    EXPECT_EQ(phone.LastDialog(), cloud::LoginRole::kNoCreditsText);
    EXPECT_FALSE(services::Services().cloud().restoring());

    ASSERT_TRUE(service_->GrantCredits(Stored().roleId, 1).ok);  // {1, 2}: one restore
    // The credits the client holds come from its login; log in again to read them.
    phone.EndProcess();
    // The local role is a day newer than the cloud one, so an ordinary login keeps it. Only the
    // restore can then bring the cloud role back.
    PlantLocalSave(phone, Role("本地", 30, "2026-01-02 10:00"));
    BootAndLogin(phone);
    ASSERT_EQ(CreditsOf(phone.service()->NOC).maxDownLoad, 2);
    // Used only to start the request. The restore replaces the kept login object, so the lines
    // after it ask phone.service() again instead of using this pointer.
    cloud::LoginRole* before = phone.service();
    before->StartCoroutine(before->GetRoleInfoRead());
    ASSERT_TRUE(phone.RunUntil([&] { return services::Services().cloud().restoring(); }));
    phone.runtime().Step();  // the login screen again, with a new kept object
    ASSERT_NE(phone.service(), nullptr);
    // One child means the old kept object is gone; two would mean two login objects running side
    // by side.
    EXPECT_EQ(phone.runtime().keptRoot()->ChildCount(), 1);
    ASSERT_TRUE(phone.RunLogin());
    ASSERT_TRUE(phone.OnGameScreen()) << phone.LastDialog();
    core::CodecResult<std::shared_ptr<core::Player>> played =
        core::ReadRoleString(services::Services().localSave().player);
    ASSERT_TRUE(played.ok && played.value);
    EXPECT_EQ(played.value->nickName, "云端") << "the restore plays the cloud save";
    EXPECT_EQ(services::Services().localSave().bag, cloudRole.Strings().bag);
    // One use takes currentDownLoad from 1 to 2, which reaches the granted maximum of 2, so no
    // further restore is left.
    EXPECT_EQ(Stored().currentDownLoad, 2) << "the credit used reached the server";
    EXPECT_EQ(Stored().maxDownLoad, 2);
}

// The mend: a restoring login that finds no credit left keeps and plays the local save.
TEST_F(CloudSaveTest, RestoringLoginWithoutCreditsKeepsTheLocalSave) {
    BootAndLogin(phone);
    Upload(phone, Role("云端", 40, "2026-01-01 10:00"));
    phone.EndProcess();
    PlantLocalSave(phone, Role("本地", 30, "2026-01-02 10:00"));
    services::Services().cloud().SetRestoring(true);  // as after a restore request of this process
    phone.StartProcess(*http);
    // StartProcess clears the flag, as a real process start would, so it has to be set between
    // StartProcess and Boot for the login to see it.
    services::Services().cloud().SetRestoring(true);
    phone.Boot();
    ASSERT_TRUE(phone.RunLogin());
    ASSERT_TRUE(phone.OnGameScreen());
    core::CodecResult<std::shared_ptr<core::Player>> played =
        core::ReadRoleString(services::Services().localSave().player);
    ASSERT_TRUE(played.ok && played.value);
    EXPECT_EQ(played.value->nickName, "本地");
    EXPECT_EQ(Stored().currentDownLoad, 1) << "no credit used";
}

TEST_F(CloudSaveTest, AnotherRolesSaveIsFetchedByRoleId) {
    BootAndLogin(phone);
    Upload(phone, Role("青云子", 25, "2026-01-01 10:00"));
    const int32_t id = Stored().roleId;
    cloud::LoginRole* role = phone.service();
    role->StartCoroutine(role->GetRoleInfoIEnumerator(std::to_string(id)));
    // RunLogin serves for any coroutine here: it returns once no request is pending and the
    // scheduler is empty.
    ASSERT_TRUE(phone.RunLogin());
    ASSERT_TRUE(role->pl);
    EXPECT_EQ(role->pl->nickName, "青云子");
    core::PPR asked;
    ASSERT_TRUE(core::FromJson(std::string_view(http->BodiesTo("getRole").back()), asked).ok);
    EXPECT_EQ(asked.roleId, id);

    // An id without a role in this test's storage. The reply must bring the dialog and leave pl
    // untouched.
    role->StartCoroutine(role->GetRoleInfoIEnumerator("999999"));
    ASSERT_TRUE(phone.RunLogin());
    EXPECT_EQ(phone.LastDialog(), "该玩家没有在服务器存档");
    EXPECT_EQ(role->pl->nickName, "青云子") << "the last role stays";
}

// --- Scripted replies ----------------------------------------------------------------

std::string NoticeAccountReply() {
    // Two layers: the notice text is compressed into a PGSave, whose JSON is compressed again into
    // the record's playerData1. The credits in playerData2 are plain JSON. A reader has to undo
    // the layers in the opposite order.
    core::PGSave notice;
    notice.playerData1 =
        core::EncryptionCode::CompressString("公告^3^2020-1-1-2020-1-2^^^￥0￥￥0￥0");
    notice.playerData2 = "2.2.80";
    core::PlayerData record;
    record.playerData1 = core::EncryptionCode::CompressString(core::ToJson(notice));
    record.playerData2 = core::ToJson(core::YCNotice{});
    record.time = 1767225600;
    return core::ToJson(record);
}

// Runs one device on a fake HTTP client, so a test decides every reply, including none at all.
class ScriptedCloudTest : public ::testing::Test {
protected:
    void SetUp() override {
        cloudtest::ResetProcessState();
        // Set after ResetProcessState, which renews the cloud service and would drop it. The
        // scripted URLs in the tests begin with this same address.
        services::Services().cloud().SetServerOverride("https://role.test/");
    }
    void Boot() {
        device.StartProcess(fake);
        device.Boot();
    }
    // Requests made during the boot get no answer, so the login stays where it is and the clock
    // stays unset while a test runs a coroutine of its own. RunLogin would wait in vain for the
    // pending requests, so these tests use RunSeconds. A later Answer for a single URL still gets
    // through.
    void BootHanging() {
        fake.SetHandler([](const engine::HttpRequest&) { return engine::FakeHttpClient::Hang(); });
        Boot();
    }
    void TearDown() override {
        device.EndProcess();
        cloudtest::ResetProcessState();
    }
    // Returns the save inside the latest upload, or an empty one with a recorded failure if there
    // was none.
    core::PGSave LastUpload() {
        std::vector<std::shared_ptr<engine::HttpRequest>> ups =
            fake.RequestsTo("https://role.test/update");
        EXPECT_FALSE(ups.empty());
        core::UpRole up;
        core::PGSave save;
        if (ups.empty()) return save;
        EXPECT_TRUE(core::FromJson(std::string_view(ups.back()->Body()), up).ok);
        EXPECT_TRUE(core::FromJson(std::string_view(up.update), save).ok);
        return save;
    }
    // Declared before device and so destroyed after it: the device's runtime holds a raw pointer
    // to this client.
    engine::FakeHttpClient fake;
    Device device;
};

TEST_F(ScriptedCloudTest, UploadBeforeAnyClockSendsNoReadNumAndRefusalIsShown) {
    BootHanging();
    core::PCode refused;
    refused.code = "400";
    refused.message = "存档数据错误：playerData1";
    fake.Answer("https://role.test/update", engine::FakeHttpClient::Ok(core::ToJson(refused)));
    cloud::LoginRole* role = device.service();
    role->StartCoroutine(role->UpdateRoleIEnumerator("a", "b", "c", "", false));
    device.runtime().RunSeconds(0.2);
    // With no reply yet to set the clock, the field is empty rather than "0".
    EXPECT_EQ(LastUpload().readNum, "");
    // The dialog puts the clock's text in front of the server's message, here the unset clock's
    // first day of year 1.
    EXPECT_EQ(device.LastDialog(), "1/1/1 0:00:00EEE\n存档数据错误：playerData1");
}

TEST_F(ScriptedCloudTest, OnlyTheOwnUploadTakesTheReplysTime) {
    Boot();
    core::PCode ok;
    ok.code = "200";
    ok.message = "上传成功";
    ok.time = 1767225600;
    // Both uploads below need the reply, so it is scripted to repeat.
    fake.AnswerAlways("https://role.test/update", engine::FakeHttpClient::Ok(core::ToJson(ok)));
    cloud::LoginRole* role = device.service();
    // The adoption's upload goes first: after the player's own upload the clock would already be
    // set, and an untouched clock could no longer be told apart.
    role->StartCoroutine(role->UpdateRoleIEnumerator("a", "b", "c", "", true));
    device.runtime().RunSeconds(0.2);
    EXPECT_EQ(role->clock.ttttttime, 0) << "the adoption's upload leaves the clock alone";
    role->StartCoroutine(role->UpdateRoleIEnumerator("a", "b", "c", "", false));
    device.runtime().RunSeconds(0.2);
    EXPECT_EQ(role->nowtime(), cloud::FromServerSeconds(1767225600));
}

// A cloud role string of 99 characters is not even looked at; from 100 on it is read
// (and this one, not being a save, is refused with the reason and adopts nothing).
TEST_F(ScriptedCloudTest, CloudRoleShorterThanAHundredCharactersIsNeverAdopted) {
    for (std::size_t length : {99u, 100u}) {
        // Clears the replies and recorded requests of the previous pass, so the check for no
        // upload concerns this length alone.
        fake = engine::FakeHttpClient{};
        core::PGData reply;
        reply.code = 200;
        reply.message = "登录成功";
        reply.token = "t";
        reply.time = 1767225600;
        // The prefix has 6 characters, so 93 or 94 more give 99 or 100. The equipment string is
        // 206 long in both passes, leaving the role string's length as the only difference.
        reply.roleInfo.playerData1 = "H4sIAA" + std::string(length - 6, 'A');
        reply.roleInfo.playerData2 = "H4sIAA" + std::string(200, 'B');
        fake.AnswerAlways("https://role.test/getRole",
                          engine::FakeHttpClient::Ok(NoticeAccountReply()));
        fake.AnswerAlways("https://role.test/login",
                          engine::FakeHttpClient::Ok(core::ToJson(reply)));
        // Opened before the boot and renewed in each pass, so it holds only this login's messages.
        engine::LogCapture log;
        Boot();
        ASSERT_TRUE(device.RunLogin()) << length;
        EXPECT_TRUE(device.OnGameScreen()) << length << ": " << device.LastDialog();
        EXPECT_TRUE(fake.RequestsTo("https://role.test/update").empty()) << length;
        EXPECT_EQ(services::Services().localSave().player, "") << length;
        EXPECT_EQ(services::Services().localSave().equipment, "") << length;
        // Both lengths reach the game screen and adopt nothing, so this message alone tells a
        // string that was skipped from one that was read and refused.
        EXPECT_EQ(log.Contains(engine::LogLevel::Error, "cloud save: role string:"), length == 100)
            << length;
    }
}

TEST_F(ScriptedCloudTest, AccountWipeMarksTheRoleAndQuitsThreeSecondsLater) {
    BootHanging();
    auto player = std::make_shared<core::Player>();
    // Makes the player the live role until the end of the test; ResetGame marks the live role.
    core::LiveRole::Scope scope(player);
    device.service()->ResetGame();
    device.runtime().Step();
    EXPECT_TRUE(player->reset);
    EXPECT_EQ(device.LastDialog(), "清除数据完毕，3秒钟后退出游戏");
    // The first 2.9 seconds stay short of the three, and the next 0.2 go past them.
    device.runtime().RunSeconds(2.9);
    EXPECT_FALSE(device.quit.Requested());
    device.runtime().RunSeconds(0.2);
    EXPECT_TRUE(device.quit.Requested());
}

}  // namespace

namespace {

// The area switch waits on the upload's answer, and the leaderboards file each reply
// under the board they asked for, however the replies come back.
TEST_F(CloudSaveTest, AnUploadTellsItsWaiterAndRankRepliesNameTheirBoard) {
    BootAndLogin(phone);
    const Role role("青云子", 120, "2026-01-01 10:00");
    core::LiveRole::Set(role.player);
    const core::SaveStrings s = role.Strings();
    // Empty means no answer yet, which a plain bool could not tell from a refusal. The callbacks
    // write to these locals by reference, so the test waits for all of them before it goes on.
    std::optional<bool> uploaded;
    phone.service()->StartCoroutine(phone.service()->UpdateRoleIEnumerator(
        s.player, s.equipment, s.bag, "", false, [&](bool ok) { uploaded = ok; }));
    std::vector<int32_t> boards;
    // The three requests start while the upload is still under way, so their replies may come in
    // any order.
    for (int32_t type : {2, 5, 1})
        phone.service()->StartCoroutine(phone.service()->GetRankEnumerator(
            type,
            [&](int32_t asked, const std::vector<core::GetRank>&) { boards.push_back(asked); }));
    ASSERT_TRUE(phone.RunUntil([&] { return uploaded.has_value() && boards.size() == 3; }));
    EXPECT_TRUE(*uploaded);
    // Sorted because only the set of boards is promised, not the order of arrival.
    std::sort(boards.begin(), boards.end());
    EXPECT_EQ(boards, (std::vector<int32_t>{1, 2, 5}));
    const std::vector<std::string> asked = http->BodiesTo("getRank");
    ASSERT_EQ(asked.size(), 3u);

    // A refused upload says so, and nothing else waits for it.
    phone.service()->token = "not-a-token";
    // The upload sends this token, so the server refuses it. The old answer is then cleared, or
    // the wait below would end at once on the first upload's result.
    uploaded.reset();
    phone.service()->StartCoroutine(phone.service()->UpdateRoleIEnumerator(
        s.player, s.equipment, s.bag, "", false, [&](bool ok) { uploaded = ok; }));
    ASSERT_TRUE(phone.RunUntil([&] { return uploaded.has_value(); }));
    EXPECT_FALSE(*uploaded);
    core::LiveRole::Set(nullptr);
}

}  // namespace
