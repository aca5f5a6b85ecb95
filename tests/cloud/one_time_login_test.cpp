// The operator's one-time login against the real role server: the operator command
// hands out a one-time password for another player's role, a device that has a role
// of its own logs in with it through "Macc"/"Mpas" and plays that player's cloud save.
// What must never happen is the device's own role being played, saved or uploaded as
// that player's.
#include <gtest/gtest.h>

#include <sstream>

#include "cloud/login/login_role.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "core/save/save_strings.hpp"
#include "combat/register.hpp"
#include "engine/driver.hpp"
#include "engine/script.hpp"
#include "items/register.hpp"
#include "server/commands.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/game_server_fixture.hpp"
#include "tests/server/harness.hpp"
#include "ui/ui_manager.hpp"

namespace {

using cloudtest::Device;
using cloudtest::RecordingHttp;

struct Role {
    std::shared_ptr<core::Player> player = std::make_shared<core::Player>();
    std::vector<core::Item> items;

    Role(const std::string& nick, float level, const std::string& exittime) {
        player->nickName = nick;
        player->level = level;
        player->log.exittime = exittime;
        // A role the game screen saves wears its magic treasure.
        player->equipmentlist.resize(11);
        player->equipmentlist[10].use = true;
        core::Item pill;
        pill.id = "1001";
        pill.nickName = nick + "的丹药";
        pill.count = level;
        items.push_back(pill);
    }
    core::SaveStrings Strings() const { return core::BuildSaveStrings(*player, {}, items); }
};

// What the operator's command printed.
struct OneTime {
    std::string account;
    int32_t area = 0;
    std::string password;
};

std::string LineAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos) return {};
    const std::size_t from = at + label.size();
    return text.substr(from, text.find('\n', from) - from);
}

// The role's name in a role string, or why there is none.
std::string NickOf(const std::string& roleString) {
    core::CodecResult<std::shared_ptr<core::Player>> role = core::ReadRoleString(roleString);
    if (!role.ok || !role.value) return "(none: " + role.error + ")";
    return role.value->nickName;
}

// The role in a device's save file, read while no process of it runs.
std::string NickOnDisk(Device& d, const std::string& file) {
    services::Services().localSave().Configure(d.data.Path().string(), nullptr);
    services::Services().localSave().SetPath((d.data.Path() / file).string());
    services::Services().localSave().Reset();
    data::SaveFileResult read = services::Services().localSave().ReadGame(false);
    EXPECT_TRUE(read.ok) << read.error;
    const std::string nick = NickOf(services::Services().localSave().player);
    services::Services().localSave().Reset();
    services::Services().localSave().SetPath("");
    return nick;
}

class OneTimeLoginTest : public cloudtest::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        services::Services().cloud().SetServerOverride(ServerUrl());
        services::Services().localSave().SetPath("");
    }
    void TearDown() override {
        phone.EndProcess();
        owner.EndProcess();
        services::Services().localSave().SetPath("");
        GameServerFixture::TearDown();
    }
    // The role as the game screen plays it: saved to the current local save file and
    // uploaded as the cloud save.
    void PlayAndSave(Device& d, const Role& role) {
        core::LiveRole::Set(role.player);
        const core::SaveStrings s = role.Strings();
        data::SaveFileResult written =
            services::Services().localSave().SaveGame(s.player, s.equipment, s.bag);
        ASSERT_TRUE(written.ok) << written.error;
        const std::size_t before = http->BodiesTo("update").size();
        d.service()->StartCoroutine(
            d.service()->UpdateRoleIEnumerator(s.player, s.equipment, s.bag, "", false));
        ASSERT_TRUE(d.RunLogin());
        core::LiveRole::Set(nullptr);
        ASSERT_EQ(http->BodiesTo("update").size(), before + 1);
        std::shared_ptr<engine::HttpRequest> last;
        for (const auto& r : http->Requests())
            if (r->Url().ends_with("/update")) last = r;
        core::PCode reply;
        ASSERT_TRUE(core::FromJson(std::string_view(last->Text()), reply).ok) << last->Text();
        ASSERT_EQ(reply.code, "200") << reply.message;
    }
    // A local save in the device's data folder before its next boot.
    static void PlantLocalSave(Device& d, const Role& role) {
        services::Services().localSave().Configure(d.data.Path().string(), nullptr);
        services::Services().localSave().GetFilepath("data2.xml");
        const core::SaveStrings s = role.Strings();
        data::SaveFileResult written =
            services::Services().localSave().SaveGame(s.player, s.equipment, s.bag);
        ASSERT_TRUE(written.ok) << written.error;
        services::Services().localSave().Reset();
        services::Services().localSave().SetPath("");
    }
    // The owner's device registers, logs in and uploads its role; returns its record.
    server::RoleRecord OwnerWithCloudSave(const Role& role) {
        BootAndLogin(owner);
        PlayAndSave(owner, role);
        const std::string account = owner.service()->pdd.account;
        const int32_t area = owner.service()->pdd.areaId;
        owner.EndProcess();
        return Record(account, area);
    }
    server::RoleRecord Record(const std::string& account, int32_t area) {
        std::optional<server::RoleRecord> r = storage_->FindRole(account, area);
        EXPECT_TRUE(r) << account << " in area " << area;
        return r.value_or(server::RoleRecord{});
    }
    // The operator's command, as the operator runs it against the data folder.
    OneTime Impersonate(int64_t roleId) {
        std::ostringstream out, err;
        const int status = server::RunCommand(
            {"impersonate", "--data", dir_.Path().string(), "--role-id", std::to_string(roleId)},
            out, err);
        EXPECT_EQ(status, 0) << err.str();
        OneTime t;
        t.account = LineAfter(out.str(), "account: ");
        t.area = std::atoi(LineAfter(out.str(), "area: ").c_str());
        t.password = LineAfter(out.str(), "one-time password: ");
        EXPECT_FALSE(t.account.empty()) << out.str();
        EXPECT_FALSE(t.password.empty()) << out.str();
        secrets_.push_back(t.password);
        return t;
    }
    static void Store(Device& d, const OneTime& t) {
        d.settings.SetString("Macc", t.account);
        d.settings.SetString("Mpas", t.password);
        d.settings.SetInt("SERVER", t.area);
    }

    Device owner{"fedcba9876543210"};  // the player whose role the operator looks at
    Device phone;                      // the operator's device, with a role of its own
};

// The device's own role is newer by its exit time and never adopted a cloud save, so an
// ordinary login would keep it; the one-time login plays the owner's role all the same,
// and every save of that play goes to the owner's record with the owner's role.
TEST_F(OneTimeLoginTest, DeviceWithItsOwnSavePlaysTheTargetsRoleAndNeverUploadsItsOwn) {
    const Role target("目标", 45, "2026-01-01 10:00");
    const server::RoleRecord before = OwnerWithCloudSave(target);

    const Role own("本机", 30, "2026-01-03 10:00");
    PlantLocalSave(phone, own);
    BootAndLogin(phone);
    PlayAndSave(phone, own);
    const std::string ownAccount = phone.service()->pdd.account;
    const int32_t ownArea = phone.service()->pdd.areaId;
    const server::RoleRecord ownBefore = Record(ownAccount, ownArea);
    phone.EndProcess();

    const OneTime t = Impersonate(before.roleId);
    ASSERT_EQ(t.account, before.account);
    Store(phone, t);
    const std::size_t uploads = http->BodiesTo("update").size();
    BootAndLogin(phone);

    cloud::LoginRole& service = *phone.service();
    EXPECT_TRUE(service.oneTimeLogin());
    EXPECT_EQ(service.pdd.account, before.account);
    EXPECT_EQ(service.pdd.roleId, before.roleId);
    EXPECT_EQ(service.pdd.password, "") << "the spent password is not kept even in memory";
    EXPECT_FALSE(phone.settings.HasKey("Mpas")) << "the password left the stored settings";
    EXPECT_FALSE(phone.settings.HasKey("Macc"));
    EXPECT_EQ(NickOf(services::Services().localSave().player), "目标")
        << "the owner's role is played";
    EXPECT_TRUE(services::Services().localSave().player == target.Strings().player);
    EXPECT_TRUE(services::Services().localSave().bag == target.Strings().bag);
    EXPECT_EQ(http->BodiesTo("update").size(), uploads) << "the login itself uploads nothing";
    EXPECT_EQ(Record(t.account, t.area).currentDownLoad, before.currentDownLoad)
        << "the operator's look is not the player's restore";

    // The play of this process: saved and uploaded under the owner's account.
    const Role played("目标", 46, "2026-01-04 10:00");
    PlayAndSave(phone, played);
    core::UpRole up;
    ASSERT_TRUE(core::FromJson(std::string_view(http->BodiesTo("update").back()), up).ok);
    EXPECT_EQ(up.account, before.account);
    const server::RoleRecord after = Record(t.account, t.area);
    EXPECT_EQ(NickOf(after.playerData1), "目标");
    EXPECT_TRUE(after.playerData1 == played.Strings().player);
    EXPECT_TRUE(after.playerData3 == played.Strings().bag);
    EXPECT_EQ(after.roleNick, "目标");
    EXPECT_TRUE(Record(ownAccount, ownArea).playerData1 == ownBefore.playerData1)
        << "the device's own record is not touched either";
    // Every upload that reached the owner's record carried the owner's role.
    for (const std::string& body : http->BodiesTo("update")) {
        core::UpRole each;
        ASSERT_TRUE(core::FromJson(std::string_view(body), each).ok);
        core::PGSave save;
        ASSERT_TRUE(core::FromJson(std::string_view(each.update), save).ok);
        if (each.account == before.account) {
            EXPECT_EQ(save.version, "目标");
        }
    }
    phone.EndProcess();

    EXPECT_EQ(NickOnDisk(phone, "data2.xml"), "本机") << "the device's own save is kept";
    EXPECT_EQ(NickOnDisk(phone, "data2-role" + std::to_string(before.roleId) + ".xml"), "目标");

    // The next ordinary boot is the device's own again.
    BootAndLogin(phone);
    EXPECT_FALSE(phone.service()->oneTimeLogin());
    EXPECT_EQ(phone.service()->pdd.account, ownAccount);
    EXPECT_EQ(NickOf(services::Services().localSave().player), "本机");
}

// A one-time login that cannot play the owner's cloud save stops on the login screen:
// the device neither falls back to its own accounts nor registers one, and the owner's
// record stays as it was.
TEST_F(OneTimeLoginTest, OneTimeLoginThatCannotPlayTheTargetsSaveStopsOnTheLoginScreen) {
    const server::RoleRecord withSave = OwnerWithCloudSave(Role("目标", 45, "2026-01-01 10:00"));
    NewPlayer("no-save-yet", withSave.area, "no-save-pass");
    const server::RoleRecord withoutSave = Record("no-save-yet", withSave.area);
    PlantLocalSave(phone, Role("本机", 30, "2026-01-03 10:00"));

    struct Row {
        const char* what;
        int64_t roleId;
        bool spend;  // the password was used once already
        const char* dialogStart;
        std::vector<std::string> requests;  // endpoints asked during the boot
    };
    const Row rows[] = {
        {"spent password",
         withSave.roleId,
         true,
         "一次性登录失败：账号或密码错误",
         {"getRole", "login"}},
        {"no cloud save", withoutSave.roleId, false, "-账号", {"getRole", "login", "getRole"}},
    };
    for (const Row& r : rows) {
        const OneTime t = Impersonate(r.roleId);
        if (r.spend) {
            ASSERT_EQ(Login(t.account, t.password, t.area).code, 200) << r.what;
        }
        const server::RoleRecord before = Record(t.account, t.area);
        Store(phone, t);
        const std::size_t requests = http->Requests().size();
        phone.StartProcess(*http);
        phone.Boot();
        ASSERT_TRUE(phone.RunLogin()) << r.what;
        EXPECT_FALSE(phone.OnGameScreen()) << r.what;
        EXPECT_EQ(phone.LastDialog().rfind(r.dialogStart, 0), 0u)
            << r.what << ": " << phone.LastDialog();
        EXPECT_FALSE(phone.settings.HasKey("Mpas")) << r.what;
        std::vector<std::string> asked;
        for (std::size_t i = requests; i < http->Requests().size(); ++i) {
            const std::string& url = http->Requests()[i]->Url();
            asked.push_back(url.substr(url.find_last_of('/') + 1));
        }
        EXPECT_EQ(asked, r.requests)
            << r.what << ": one login, no second account, no registration, no upload";
        const server::RoleRecord after = Record(t.account, t.area);
        EXPECT_TRUE(after.playerData1 == before.playerData1) << r.what;
        EXPECT_EQ(after.currentDownLoad, before.currentDownLoad) << r.what;
        phone.EndProcess();
        EXPECT_EQ(NickOnDisk(phone, "data2.xml"), "本机") << r.what;
    }
}

// The packaged game screen, whole: what it plays after a one-time login is the
// account's role, and its own saves leave the device's save file alone.
TEST_F(OneTimeLoginTest, RealGameScreenPlaysTheTargetsRoleAndKeepsTheDevicesSaveFile) {
    const server::RoleRecord target = OwnerWithCloudSave(Role("目标", 45, "2026-01-01 10:00"));
    PlantLocalSave(phone, Role("本机", 30, "2026-01-03 10:00"));
    phone.resources.RemoveXml("Screens/Start 2");
    items::RegisterItemsComponents();
    combat::RegisterCombatComponents();

    Store(phone, Impersonate(target.roleId));
    phone.StartProcess(*http);
    phone.Boot();
    ASSERT_TRUE(phone.RunLogin());
    engine::Driver driver(phone.runtime());
    engine::ScriptResult r = engine::RunScript(driver, "wait 2\n", "game screen");
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(phone.runtime().screenName(), "Start 2") << phone.LastDialog();
    ASSERT_NE(core::LiveRole::Find(), nullptr);
    EXPECT_EQ(core::LiveRole::Get().nickName, "目标");
    ASSERT_NE(services::Services().Live<ui::UIManager>(), nullptr);
    services::Services().Live<ui::UIManager>()->SaveGame(false);
    phone.EndProcess();
    EXPECT_EQ(NickOnDisk(phone, "data2.xml"), "本机");
    EXPECT_EQ(NickOnDisk(phone, "data2-role" + std::to_string(target.roleId) + ".xml"), "目标");
}

}  // namespace
