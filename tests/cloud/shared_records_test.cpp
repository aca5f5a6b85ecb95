// The records all players share, against the real role server: the read, fixed-account
// login and upload cycle for every fixed account, the trumpet record whose maintenance
// switch only the operator sets (and which closes the game through "Start 5" whatever
// the broadcast switch says), and the rank upload's gates and area merge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "cloud/login/deify_rank.hpp"
#include "cloud/login/login_role.hpp"
#include "core/wire/fixed_accounts.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/records/shared_world.hpp"
#include "data/services/game_services.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/game_server_fixture.hpp"
#include "tests/server/harness.hpp"

namespace {

using cloudtest::Device;
using cloudtest::RecordingHttp;

engine::Task Marked(engine::Task inner, std::shared_ptr<bool> ended) {
    co_await std::move(inner);
    *ended = true;
}

class SharedRecordsTest : public cloudtest::GameServerFixture {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        services::Services().cloud().SetServerOverride(ServerUrl());
        services::Services().cloud().SetFixedPasswords(servertest::TestFixedPasswords());
        secrets_.push_back("49515355");
        ASSERT_NO_FATAL_FAILURE(BootAndLogin(phone));
        role->nickName = "青云子";
        role->level = 600;
        role->Server(phone.service()->pdd.areaId);
        core::LiveRole::Set(role);
    }
    void TearDown() override {
        core::LiveRole::Set(nullptr);
        phone.EndProcess();
        GameServerFixture::TearDown();
    }
    // Runs a routine of the service to its end.
    void Run(engine::Task task) {
        auto ended = std::make_shared<bool>(false);
        phone.service()->StartCoroutine(Marked(std::move(task), ended));
        ASSERT_TRUE(
            phone.RunUntil([&] { return *ended && phone.runtime().PendingRequests() == 0; }));
    }
    std::string StoredJson(const std::string& account, int32_t area) {
        std::optional<server::RoleRecord> r = storage_->FindRole(account, area);
        EXPECT_TRUE(r) << account;
        return r ? core::EncryptionCode::DecompressString(r->playerData1) : std::string();
    }
    // What the operator's maintenance command leaves in the trumpet record.
    void SetMaintenance(bool on) {
        std::optional<server::RoleRecord> r = storage_->FindRole("SuoNa", 7);
        ASSERT_TRUE(r);
        core::SuoNaType record;
        ASSERT_TRUE(
            core::FromJson(std::string_view(core::EncryptionCode::DecompressString(r->playerData1)),
                           record)
                .ok);
        record.error = on;
        ASSERT_TRUE(storage_->SaveShared(r->roleId,
                                         core::EncryptionCode::CompressString(core::ToJson(record)),
                                         std::nullopt, kStart, server::HistoryKeep{}));
    }
    std::string LastUploadAccount() {
        std::vector<core::UpRole> ups = Uploads();
        return ups.empty() ? std::string() : ups.back().account;
    }
    std::vector<core::UpRole> Uploads() {
        std::vector<core::UpRole> out;
        for (const std::string& body : http->BodiesTo("update")) {
            core::UpRole up;
            EXPECT_TRUE(core::FromJson(std::string_view(body), up).ok);
            out.push_back(up);
        }
        return out;
    }

    Device phone;
    std::shared_ptr<core::Player> role = std::make_shared<core::Player>();
};

// Every writable fixed account: the login as that account returns its record, and the
// upload of that record, unchanged, under its update type is taken and stored again.
TEST_F(SharedRecordsTest, CycleOfEveryFixedAccountLogsInAndUploadsItsRecord) {
    for (const core::FixedAccount& fixed : core::FixedAccounts()) {
        if (!fixed.writable) continue;
        SCOPED_TRACE(std::string(fixed.account));
        const std::string before = StoredJson(std::string(fixed.account), fixed.area);
        std::optional<bool> result;
        std::string seen;
        const std::size_t uploads = Uploads().size();
        // The second guild document belongs to the areas above 30.
        const int32_t ownArea = phone.service()->pdd.areaId;
        if (fixed.account == "HVCDK4310") phone.service()->pdd.areaId = 31;
        Run(phone.service()->SharedCycle(
            std::string(fixed.account), fixed.area, fixed.updateType, "9", "ZZZ\n", 0, false,
            [&](std::string& json) {
                seen = json;
                return true;
            },
            [&](bool accepted) { result = accepted; }));
        ASSERT_TRUE(result);
        EXPECT_TRUE(*result) << phone.LastDialog();
        EXPECT_EQ(LastUploadAccount(),
                  core::UpdateTypeAccount(fixed.updateType, phone.service()->pdd.areaId,
                                          phone.service()->pdd.account));
        phone.service()->pdd.areaId = ownArea;
        EXPECT_EQ(seen, before) << "the login hands out the stored record";
        std::vector<core::UpRole> ups = Uploads();
        ASSERT_EQ(ups.size(), uploads + 1);
        EXPECT_NE(ups.back().token, phone.service()->token)
            << "the fixed login's token, not the player's";
        EXPECT_FALSE(phone.service()->token.empty());
    }
}

// A wrong password is the server's refusal, shown as the routine's digit; nothing is sent.
TEST_F(SharedRecordsTest, RefusedFixedLoginShowsTheDigitAndUploadsNothing) {
    std::map<std::string, std::string> passwords = servertest::TestFixedPasswords();
    passwords["DeifyRank"] = "wrong-password";
    services::Services().cloud().SetFixedPasswords(passwords);
    std::optional<bool> result;
    Run(phone.service()->SharedCycle("DeifyRank", 7, 9, "9", "CCC\n", 0, false, {},
                                     [&](bool accepted) { result = accepted; }));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_TRUE(Uploads().empty());
    EXPECT_FALSE(phone.Dialogs().empty());
}

// The read by the player's own token of each record that is read that way.
TEST_F(SharedRecordsTest, OwnTokenReadsReturnTheStoredRecords) {
    struct Case {
        const char* account;
        const char* area;
    };
    for (const Case& c : {Case{"HVCDK4309", "1"}, Case{"YHYFGEKU3", "6"},
                          Case{"48207316X9City2", "1"}, Case{"30918427X208813", "1"}}) {
        SCOPED_TRACE(c.account);
        auto out = std::make_shared<cloud::LoginRole::SharedReply>();
        Run(phone.service()->ReadShared(c.account, c.area, "7", "7", out, true));
        ASSERT_TRUE(out->ok) << phone.LastDialog();
        EXPECT_EQ(out->json, StoredJson(c.account, std::stoi(c.area)));
        EXPECT_TRUE(out->token.empty());
    }
}

// The maintenance switch is the operator's: a client upload that sets it is refused with
// the tagged tip, and the stored record keeps it off.
TEST_F(SharedRecordsTest, ClientUploadThatFlipsTheMaintenanceSwitchIsRefused) {
    std::optional<bool> result;
    Run(phone.service()->SharedCycle(
        "SuoNa", 7, 10, "9", "CCC\n", 0, false,
        [](std::string& json) {
            core::SuoNaType record;
            if (!core::FromJson(std::string_view(json), record).ok) return false;
            record.error = true;
            json = core::ToJson(record);
            return true;
        },
        [&](bool accepted) { result = accepted; }));
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    core::SuoNaType stored;
    ASSERT_TRUE(core::FromJson(std::string_view(StoredJson("SuoNa", 7)), stored).ok);
    EXPECT_FALSE(stored.error);
}

// With the switch set by the operator the periodic check shows its message, loads
// "Start 5" two seconds later and quits three seconds after that, without a save, even
// when the role has turned broadcasts off.
TEST_F(SharedRecordsTest, MaintenanceClosesTheGameThroughStart5WhateverTheBroadcastSwitch) {
    SetMaintenance(true);
    role->xo.suona = false;
    phone.service()->StartCoroutine(phone.service()->SharedTimerIEnumerator());
    ASSERT_TRUE(
        phone.RunUntil([&] { return phone.service() && phone.service()->maintenanceExit; }));
    const std::vector<std::string> dialogs = phone.Dialogs();
    ASSERT_FALSE(dialogs.empty());
    EXPECT_NE(dialogs.back().find("系统正在维护中，游戏将会在3秒内强制退出"), std::string::npos)
        << dialogs.back();
    EXPECT_FALSE(phone.quit.Requested());
    ASSERT_TRUE(phone.RunUntil([&] { return phone.runtime().screenName() == "Start 5"; }));
    EXPECT_FALSE(phone.quit.Requested()) << "the quit comes 3 s after the screen";
    ASSERT_TRUE(phone.RunUntil([&] { return phone.quit.Requested(); }));
}

// Without maintenance the check does nothing visible, and with broadcasts off it makes
// no trumpet poll: one login only.
TEST_F(SharedRecordsTest, CheckWithoutMaintenanceLeavesTheGameRunning) {
    role->xo.suona = false;
    const std::size_t logins = http->BodiesTo("login").size();
    Run(phone.service()->SharedTimerIEnumerator());
    EXPECT_FALSE(phone.service()->maintenanceExit);
    EXPECT_EQ(http->BodiesTo("login").size(), logins + 1);
    EXPECT_FALSE(phone.quit.Requested());
    role->xo.suona = true;
    Run(phone.service()->SharedTimerIEnumerator());
    EXPECT_EQ(http->BodiesTo("login").size(), logins + 3) << "the trumpet poll logs in too";
}

// The trumpet poll with the switch set only shows its message; the game goes on.
TEST_F(SharedRecordsTest, TrumpetPollUnderMaintenanceOnlyWarns) {
    SetMaintenance(true);
    Run(phone.service()->GetSuoNaIEnumerator());
    ASSERT_FALSE(phone.Dialogs().empty());
    EXPECT_EQ(phone.LastDialog(), "系统正在维护中，请关注群内公告或者游戏公告13");
    EXPECT_FALSE(phone.service()->maintenanceExit);
    EXPECT_FALSE(phone.quit.Requested());
}

// The rank upload's level gate, on the fractional level.
TEST_F(SharedRecordsTest, RankUploadGatesOnTheLevel) {
    struct Case {
        float level;
        bool sent;
    };
    for (const Case& c :
         {Case{99.9f, false}, Case{100, true}, Case{949, true}, Case{949.5f, false}}) {
        SCOPED_TRACE(c.level);
        role->level = c.level;
        const std::size_t before = http->BodiesTo("updateRank").size();
        Run(phone.service()->UpdateRankIEnumerator(false));
        EXPECT_EQ(http->BodiesTo("updateRank").size(), before + (c.sent ? 1 : 0));
        if (!c.sent) {
            EXPECT_EQ(phone.LastDialog(), "100级以上才可以进入排行榜");
        }
    }
    role->level = 150.7f;
    Run(phone.service()->UpdateRankIEnumerator(false));
    core::UpRole up;
    ASSERT_TRUE(core::FromJson(std::string_view(http->BodiesTo("updateRank").back()), up).ok);
    core::PCRank row;
    ASSERT_TRUE(core::FromJson(std::string_view(up.update), row).ok);
    EXPECT_EQ(row.level, 150);
    EXPECT_EQ(row.nick_name, "青云子");
}

// The leaderboard's update button goes through the composed cloud face: the own row is
// uploaded and the server's answer told; without the cloud service nothing can start.
TEST_F(SharedRecordsTest, TheRankFacesUploadSendsTheOwnRow) {
    role->level = 320;
    const std::size_t before = http->BodiesTo("updateRank").size();
    ASSERT_TRUE(services::Services().cloud().UpdateRank());
    ASSERT_TRUE(phone.RunUntil([&] {
        return http->BodiesTo("updateRank").size() == before + 1 &&
               phone.runtime().PendingRequests() == 0 &&
               phone.LastDialog().rfind("更新成功", 0) == 0;
    })) << phone.LastDialog();
    core::UpRole up;
    ASSERT_TRUE(core::FromJson(std::string_view(http->BodiesTo("updateRank").back()), up).ok);
    core::PCRank row;
    ASSERT_TRUE(core::FromJson(std::string_view(up.update), row).ok);
    EXPECT_EQ(row.level, 320);
    Run(phone.service()->GetRankEnumerator(1, nullptr));
    ASSERT_EQ(phone.service()->lgr.size(), 1u);
    EXPECT_EQ(phone.service()->lgr[0].nickName, "青云子");

    phone.EndProcess();
    EXPECT_FALSE(services::Services().cloud().UpdateRank()) << "no cloud service, no upload";
}

// The query finds the player's own place and keeps it; an area-4 player's row is ranked
// together with area 3's, and a player missing from the rows is kept at 100.
TEST_F(SharedRecordsTest, RankQueryKeepsTheOwnPlaceAndMergesAreas) {
    role->level = 300;
    Run(phone.service()->UpdateRankIEnumerator(false));
    Run(phone.service()->GetRankEnumerator(1, nullptr));
    EXPECT_EQ(role->log.lv, 1);
    ASSERT_EQ(phone.service()->lgr.size(), 1u);
    EXPECT_EQ(phone.service()->lgr[0].roleId, phone.service()->pdd.roleId);

    // A stronger player of area 4 uploads its row; area 4 is ranked as area 3.
    const std::string other = NewPlayer("other-player-4", 4);
    core::PCRank stronger;
    stronger.nick_name = "强者";
    stronger.level = 800;
    stronger.areaId = 3;
    core::PCode taken = Upload(other, "other-player-4", core::ToJson(stronger), "updateRank");
    ASSERT_EQ(taken.code, "200") << taken.message;

    role->Server(4);
    Run(phone.service()->GetRankEnumerator(1, nullptr));
    core::PGRank query;
    ASSERT_TRUE(core::FromJson(std::string_view(http->BodiesTo("getRank").back()), query).ok);
    EXPECT_EQ(query.areaId, "3,4");
    EXPECT_EQ(query.rankType, "level");
    EXPECT_EQ(query.limit, 100);
    ASSERT_EQ(phone.service()->pdd.areaId, 3);
    ASSERT_EQ(phone.service()->lgr.size(), 2u);
    EXPECT_EQ(phone.service()->lgr[0].nickName, "强者");
    EXPECT_EQ(role->log.lv, 2);

    // Area 1 has no rows: the player is not among them and is kept at place 100.
    role->Server(1);
    Run(phone.service()->GetRankEnumerator(3, nullptr));
    EXPECT_TRUE(phone.service()->lgr.empty());
    EXPECT_EQ(role->log.sky, 100);
    EXPECT_EQ(role->log.lv, 2) << "another type's place is untouched";
}

// --- Boss records ---------------------------------------------------------------------

cloud::GameTime LocalTime(int y, unsigned m, unsigned d, int h, int min) {
    return std::chrono::local_days{std::chrono::year{y} / m / d} + std::chrono::hours{h} +
           std::chrono::minutes{min};
}

// In the first 168 hours from 00:00 of the first sign-in day the world boss is the
// packaged one, without a request; from then on the server's record of "YHYFGEKU3".
TEST_F(SharedRecordsTest, WorldBossOfTheFirstWeekIsThePackagedOne) {
    // The game time is 2026-01-01 08:00 (the server's clock, UTC+8).
    role->log.signlist = {"2025-12-29"};
    const std::size_t reads = http->BodiesTo("getRole").size();
    Run(phone.service()->GetOverloadIEnumerator());
    EXPECT_EQ(http->BodiesTo("getRole").size(), reads) << "no request in the first week";
    ASSERT_TRUE(phone.service()->wb);
    // Authored below the upload's level guard, and a copy of it is never uploaded, even
    // one raised past the guard: it would replace the boss all players share.
    EXPECT_LE(phone.service()->wb->copyLV, 9);
    EXPECT_FALSE(phone.service()->wb->sw);
    role->level = 600;
    const std::size_t uploads = Uploads().size();
    phone.service()->wb->copyLV = 10;
    Run(phone.service()->UpdateOverloadEnumerator());
    EXPECT_EQ(Uploads().size(), uploads);

    role->log.signlist = {"2025-12-25"};  // 176 hours before
    Run(phone.service()->GetOverloadIEnumerator());
    std::vector<std::string> bodies = http->BodiesTo("getRole");
    ASSERT_EQ(bodies.size(), reads + 1);
    core::PGRole query;
    ASSERT_TRUE(core::FromJson(std::string_view(bodies.back()), query).ok);
    EXPECT_EQ(query.account, "YHYFGEKU3");
    EXPECT_EQ(query.areaId, "6");
    EXPECT_EQ(query.token, phone.service()->token);
    ASSERT_TRUE(phone.service()->wb);
    EXPECT_EQ(core::ToJson(*phone.service()->wb), StoredJson("YHYFGEKU3", 6));
}

// The upload of the panel's copy: refused below level 150 and for a copy below level
// 10, taken at 10; what the player changed is stored.
TEST_F(SharedRecordsTest, WorldBossUploadGuardsAndStoresThePanelsCopy) {
    role->log.signlist = {"2025-12-01"};
    Run(phone.service()->GetOverloadIEnumerator());
    ASSERT_TRUE(phone.service()->wb);
    core::WorldBoss& wb = *phone.service()->wb;
    // A notice long enough that the compressed record passes the 500-character floor.
    std::string notice;
    for (int i = 0; i < 200; ++i) notice += std::to_string(i * 7919 % 1009) + "道";
    wb.gangNotice = notice;

    role->level = 149;
    Run(phone.service()->UpdateOverloadEnumerator());
    EXPECT_EQ(phone.LastDialog(), "150级以上才可以参加此活动");
    role->level = 600;
    wb.copyLV = 9;
    Run(phone.service()->UpdateOverloadEnumerator());
    EXPECT_EQ(phone.LastDialog(), "账号异常，请联系群主");
    EXPECT_TRUE(Uploads().empty());

    wb.copyLV = 10;
    Run(phone.service()->UpdateOverloadEnumerator());
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads().back().account, "YHYFGEKU3");
    core::WorldBoss stored;
    ASSERT_TRUE(core::FromJson(std::string_view(StoredJson("YHYFGEKU3", 6)), stored).ok);
    EXPECT_EQ(stored.copyLV, 10);
    EXPECT_EQ(stored.gangNotice, notice);
}

// The city boss reads nothing in the first hour after 00:00 of the first sign-in day.
TEST_F(SharedRecordsTest, CityBossWaitsOutTheFirstSignInHour) {
    role->log.signlist = {"2026-01-01"};
    // A record whose level its creator has not set yet.
    std::optional<server::RoleRecord> city = storage_->FindRole("48207316X9City2", 1);
    ASSERT_TRUE(city);
    ASSERT_TRUE(storage_->SaveShared(city->roleId,
                                     core::EncryptionCode::CompressString(R"({"lv":0})"),
                                     std::nullopt, kStart, server::HistoryKeep{}));
    const std::size_t reads = http->BodiesTo("getRole").size();
    phone.service()->clock.nowtime = LocalTime(2026, 1, 1, 0, 40);
    Run(phone.service()->GetCityIEnumerator());
    EXPECT_EQ(http->BodiesTo("getRole").size(), reads);
    EXPECT_FALSE(phone.service()->cwb);
    phone.service()->clock.nowtime = LocalTime(2026, 1, 1, 1, 0);
    Run(phone.service()->GetCityIEnumerator());
    EXPECT_EQ(http->BodiesTo("getRole").size(), reads + 1);
    ASSERT_TRUE(phone.service()->cwb);
    EXPECT_EQ(*phone.service()->cwb, StoredJson("48207316X9City2", 1));
    // A copy without a level is refused.
    Run(phone.service()->UpdateCityEnumerator());
    EXPECT_EQ(phone.LastDialog(), "账号异常，请联系群主");
    EXPECT_TRUE(Uploads().empty());
}

TEST(CityBossReward, FollowsTheCombatPowerBands) {
    EXPECT_FLOAT_EQ(cloud::LoginRole::CityReward(1e9), 25);
    EXPECT_NEAR(cloud::LoginRole::CityReward(1e11),
                (std::pow(100.0, 1000.0 / 2300 + 1) + 127) * 0.25, 0.01);
    EXPECT_NEAR(cloud::LoginRole::CityReward(1e11), 216.89, 0.01);
    EXPECT_FLOAT_EQ(cloud::LoginRole::CityReward(1e31), cloud::LoginRole::CityReward(1e30));
    EXPECT_FLOAT_EQ(cloud::LoginRole::CityReward(2e12), (20000.0f / 50 + 3279) * 0.25f);
}

// The raid boss needs the guild copy; with it an accepted upload uses one participation.
TEST_F(SharedRecordsTest, RaidBossNeedsTheGuildAndUsesAParticipation) {
    role->log.signlist = {"2025-12-01"};
    const std::size_t reads = http->BodiesTo("getRole").size();
    const std::size_t logins = http->BodiesTo("login").size();
    const std::size_t dialogs = phone.Dialogs().size();
    Run(phone.service()->GetBOSSIEnumerator());
    Run(phone.service()->UpdateBOSSEnumerator());
    EXPECT_EQ(http->BodiesTo("getRole").size(), reads) << "silent without a guild copy";
    EXPECT_EQ(http->BodiesTo("login").size(), logins);
    EXPECT_TRUE(Uploads().empty());
    EXPECT_EQ(phone.Dialogs().size(), dialogs);

    phone.service()->gang = core::Gang{};
    Run(phone.service()->GetBOSSIEnumerator());
    ASSERT_TRUE(phone.service()->tboss);
    EXPECT_EQ(role->log.bcHelp, 5);
    Run(phone.service()->UpdateBOSSEnumerator());
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads().back().account, "30918427X208813");
    EXPECT_EQ(role->log.bcHelp, 4);

    role->level = 249;
    Run(phone.service()->GetBOSSIEnumerator());
    EXPECT_EQ(phone.LastDialog(), "250级以上才可以参加此活动");
}

// --- Guild sync ---------------------------------------------------------------------------

core::GangGroup Member(const std::string& id, const std::string& nick, int32_t allCon = 0) {
    core::GangGroup m;
    m.id = id;
    m.nickname = nick;
    m.allCon = allCon;
    return m;
}

// Areas up to 30 share "HVCDK4309", the areas above share "HVCDK4310".
TEST_F(SharedRecordsTest, GuildReadFollowsTheAreaGroup) {
    role->log.signlist = {"2025-12-01"};
    for (const auto& [area, account] : {std::pair{30, "HVCDK4309"}, std::pair{31, "HVCDK4310"}}) {
        phone.service()->pdd.areaId = area;
        Run(phone.service()->GetGangIEnumerator());
        core::PGRole query;
        ASSERT_TRUE(core::FromJson(std::string_view(http->BodiesTo("getRole").back()), query).ok);
        EXPECT_EQ(query.account, account);
        EXPECT_EQ(query.areaId, "1");
        ASSERT_TRUE(phone.service()->gang) << phone.LastDialog();
        EXPECT_EQ(core::ToJson(*phone.service()->gang), StoredJson(account, 1));
    }
}

// The level guard: the local copy may stand at the server's guild level or one above;
// any other difference drops the local copy. Each case reads the guild anew, so it runs
// against the level the case before left on the server.
TEST_F(SharedRecordsTest, GuildUploadLevelGuard) {
    role->log.signlist = {"2025-12-01"};
    struct Case {
        int32_t ahead;  // local level minus the server's
        bool sent;
    };
    for (const Case& c : {Case{0, true}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        SCOPED_TRACE(c.ahead);
        Run(phone.service()->GetGangIEnumerator());
        ASSERT_TRUE(phone.service()->gang);
        const int32_t server = phone.service()->gang->gangBuild.Level;
        phone.service()->gang->gangBuild.Level = server + c.ahead;
        const std::size_t before = Uploads().size();
        Run(phone.service()->UpdateGangEnumerator({}, 0));
        EXPECT_EQ(Uploads().size(), before + (c.sent ? 1 : 0));
        if (c.sent) {
            core::Gang stored;
            ASSERT_TRUE(core::FromJson(std::string_view(StoredJson("HVCDK4309", 1)), stored).ok);
            EXPECT_EQ(stored.gangBuild.Level, server + c.ahead);
        } else {
            EXPECT_EQ(phone.LastDialog(), cloud::LoginRole::kGangDataError);
            EXPECT_FALSE(phone.service()->gang) << "a refused copy is dropped";
        }
    }
}

// A join appends the role's row to the fresh copy and uploads it; a second join finds
// the row and completes without an upload.
TEST_F(SharedRecordsTest, GuildJoinAddsTheRowOnceAndCompletesOnTheRole) {
    role->log.signlist = {"2025-12-01"};
    role->id = std::to_string(phone.service()->pdd.roleId);
    Run(phone.service()->GetGangIEnumerator());
    ASSERT_TRUE(phone.service()->gang);
    Run(phone.service()->UpdateGangEnumerator({}, 3));
    ASSERT_EQ(Uploads().size(), 1u);
    core::Gang stored;
    ASSERT_TRUE(core::FromJson(std::string_view(StoredJson("HVCDK4309", 1)), stored).ok);
    ASSERT_EQ(stored.gangNumberList.size(), 1u);
    EXPECT_EQ(stored.gangNumberList[0].id, role->id);
    EXPECT_EQ(stored.gangNumberList[0].idt, 1);
    EXPECT_EQ(stored.gangNumberList[0].aAttack, "2019-05-23");
    EXPECT_EQ(role->gang, stored.gangId);
    EXPECT_NE(phone.LastDialog().find("恭喜你加入本帮"), std::string::npos);

    Run(phone.service()->UpdateGangEnumerator({}, 3));
    EXPECT_EQ(Uploads().size(), 1u) << "already listed: nothing uploaded";
    ASSERT_TRUE(core::FromJson(std::string_view(StoredJson("HVCDK4309", 1)), stored).ok);
    EXPECT_EQ(stored.gangNumberList.size(), 1u);
}

// The masters come from the notice's fourth piece, the chief's entry first.
TEST_F(SharedRecordsTest, MastersFollowTheNoticeWithTheChiefFirst) {
    core::PGSave notice;
    notice.playerData1 = core::EncryptionCode::CompressString("a￥b￥c￥ 12-34 ￥e");
    phone.service()->notice = notice;
    phone.service()->gang = core::Gang{};
    core::Gang& g = *phone.service()->gang;
    g.mIndex = 1;
    g.gangNumberList = {Member("34", "乙"), Member("12", "甲"), Member("56", "丙", 2000000)};
    phone.service()->AddMaster();
    ASSERT_EQ(g.Master.size(), 2u);
    EXPECT_EQ(g.Master[0], "<color=red>甲</color>_12");
    EXPECT_EQ(g.Master[1], "<color=orange>乙</color>_34");

    // Nobody named: the first member above 1,000,000 lifetime contribution, alone.
    g.gangNumberList = {Member("7", "丁", 1000000), Member("8", "戊"), Member("9", "己", 1000001),
                        Member("10", "庚", 5000000)};
    phone.service()->AddMaster();
    ASSERT_EQ(g.Master.size(), 1u);
    EXPECT_EQ(g.Master[0], "己_9");
}

// --- Trumpet and deification ranking ------------------------------------------------------

// The operator's trumpet record: named members and the current announcement.
void PutTrumpet(server::Storage& storage, const std::vector<std::string>& members,
                const std::string& radioID, const std::string& effectiveTime) {
    std::optional<server::RoleRecord> r = storage.FindRole("SuoNa", 7);
    ASSERT_TRUE(r);
    core::SuoNaType record;
    record.numberlist = members;
    record.radioID = radioID;
    record.effectiveTime = effectiveTime;
    ASSERT_TRUE(storage.SaveShared(r->roleId,
                                   core::EncryptionCode::CompressString(core::ToJson(record)),
                                   std::nullopt, 1767225600, server::HistoryKeep{}));
}

// An announcement is shown until its moment (game time 08:00:00 here), once while it is
// remembered, and forgotten 103 s after its showing.
TEST_F(SharedRecordsTest, TrumpetPollShowsTheCurrentAnnouncementOnce) {
    PutTrumpet(*storage_, {"宗主-云中子-777"}, "777", "2026-1-1-8-0-1");
    const std::string text = "宗主冠名大佬 云中子 已上线";
    auto ended = std::make_shared<bool>(false);
    phone.service()->StartCoroutine(Marked(phone.service()->GetSuoNaIEnumerator(), ended));
    ASSERT_TRUE(phone.RunUntil([&] { return phone.service()->radioUp == text; }))
        << "shown and remembered";
    const double shownAt = phone.runtime().time().time;
    ASSERT_TRUE(phone.RunUntil([&] { return phone.service()->radioUp.empty(); }));
    EXPECT_NEAR(phone.runtime().time().time - shownAt, 103, 0.5)
        << "forgotten 103 s after the showing";
    ASSERT_TRUE(phone.RunUntil([&] { return *ended && phone.runtime().PendingRequests() == 0; }));
    ASSERT_TRUE(phone.service()->suona);
    EXPECT_EQ(phone.service()->suona->radioID, "777");

    // While remembered the same text is not shown again.
    phone.service()->radioUp = text;
    const std::size_t logins = http->BodiesTo("login").size();
    Run(phone.service()->GetSuoNaIEnumerator());
    EXPECT_EQ(http->BodiesTo("login").size(), logins + 1);
    EXPECT_EQ(phone.service()->radioUp, text) << "not shown, so not forgotten either";

    // At the moment itself it is over.
    phone.service()->radioUp.clear();
    PutTrumpet(*storage_, {"宗主-云中子-777"}, "777", "2026-1-1-8-0-0");
    Run(phone.service()->GetSuoNaIEnumerator());
    EXPECT_EQ(phone.service()->radioUp, "");
}

// A named member's own poll announces it once per run: the fresh copy gets its id and a
// moment one minute ahead, and the other members' entries stay.
TEST_F(SharedRecordsTest, NamedMemberAnnouncesItselfOncePerRun) {
    const std::string own = std::to_string(phone.service()->pdd.roleId);
    PutTrumpet(*storage_, {"宗主-云中子-777", "长老-青云子-" + own}, "777", "2020-1-1-0-0-0");
    role->level = 300;
    role->log.signCount = 30;
    Run(phone.service()->GetSuoNaIEnumerator());
    ASSERT_TRUE(phone.RunUntil(
        [&] { return Uploads().size() == 1 && phone.runtime().PendingRequests() == 0; }));
    ASSERT_TRUE(phone.RunLogin());
    core::SuoNaType stored;
    ASSERT_TRUE(core::FromJson(std::string_view(StoredJson("SuoNa", 7)), stored).ok);
    EXPECT_EQ(stored.radioID, own);
    EXPECT_EQ(stored.effectiveTime, "2026-1-1-8-1-0");
    EXPECT_EQ(stored.numberlist.size(), 2u);
    EXPECT_TRUE(phone.service()->alreadySuona);
    Run(phone.service()->GetSuoNaIEnumerator());
    ASSERT_TRUE(phone.RunLogin());
    EXPECT_EQ(Uploads().size(), 1u) << "once per run of the app";
}

// Entry thresholds of the deification ranking, then the row and its refresh.
TEST_F(SharedRecordsTest, DeificationRowEntersAtTheThresholds) {
    struct Case {
        float level;
        int32_t signs;
        double vip;
        bool enters;
    };
    for (const Case& c : {Case{499, 30, 3e7, false}, Case{500, 29, 3e7, false},
                          Case{500, 30, 29999999, false}, Case{500, 30, 3e7, true}}) {
        SCOPED_TRACE(c.level);
        role->level = c.level;
        role->log.signCount = c.signs;
        role->vipscore = c.vip;
        role->ce2 = 1e20;
        const std::size_t before = Uploads().size();
        Run(phone.service()->UpdateDeifyEnumerator());
        EXPECT_EQ(Uploads().size(), before + (c.enters ? 1 : 0));
    }
    core::DeifyBase stored;
    ASSERT_TRUE(core::FromJson(std::string_view(StoredJson("DeifyRank", 7)), stored).ok);
    const auto own = std::find_if(
        stored.numberlist.begin(), stored.numberlist.end(),
        [&](const core::DeifyGroup& g) { return g.id == phone.service()->pdd.roleId; });
    ASSERT_NE(own, stored.numberlist.end());
    EXPECT_EQ(own->nick, "青云子");
    EXPECT_DOUBLE_EQ(own->ce, 1e20);
    EXPECT_EQ(own->lv, 500);
    const std::size_t rows = stored.numberlist.size();

    role->ce2 = 2e20;
    Run(phone.service()->UpdateDeifyEnumerator());
    ASSERT_TRUE(core::FromJson(std::string_view(StoredJson("DeifyRank", 7)), stored).ok);
    EXPECT_EQ(stored.numberlist.size(), rows) << "refreshed, not added again";

    // The read fills the panel's copy; below level 350 it is refused.
    Run(phone.service()->GetDeifyIEnumerator());
    ASSERT_TRUE(phone.service()->deify);
    EXPECT_EQ(core::ToJson(*phone.service()->deify), StoredJson("DeifyRank", 7));
    role->level = 349;
    Run(phone.service()->GetDeifyIEnumerator());
    EXPECT_EQ(phone.LastDialog(), "350级以上才可以参加此活动");
}

core::DeifyGroup Deified(int32_t id, int32_t server, double ce, const std::string& nick) {
    core::DeifyGroup g;
    g.id = id;
    g.server = server;
    g.ce = ce;
    g.nick = nick;
    g.lv = 600;
    return g;
}

// The ranking text: rows above 9.6e18 only, highest first with ties in list order, the
// role's rank in the header, test builds showing area 0 alone.
TEST(DeifyText, RanksTheStrongRowsAndNamesTheRolesPlace) {
    core::DeifyBase db;
    db.numberlist = {Deified(1, 2, 9.6e18, "平"), Deified(2, 3, 2e19, "甲"),
                     Deified(3, 4, 3e19, "乙"), Deified(4, 5, 2e19, "丙"),
                     Deified(5, 0, 5e19, "测")};
    const std::string text = cloud::LoginRole::DeifyText(db, &db.numberlist[3], 3, false);
    EXPECT_EQ(text.rfind(std::string(27, ' ') + "<size=60><color=orange>封神榜</color></size>", 0),
              0u);
    EXPECT_NE(text.find("当前全服战力排行为第 3 名"), std::string::npos) << text;
    const std::size_t first = text.find("第1名 <color=red>4区"),
                      second = text.find("第2名 <color=red>3区"),
                      third = text.find("第3名 <color=red>5区");
    ASSERT_NE(first, std::string::npos) << text;
    ASSERT_NE(second, std::string::npos) << "equal ce keeps the list order";
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(text.find("平"), std::string::npos) << "exactly 9.6e18 is not listed";
    EXPECT_EQ(text.find("测"), std::string::npos) << "area 0 only in a test build";
    EXPECT_NE(text.find("[<color=#00c0ffff>安卓</color>]"), std::string::npos);

    EXPECT_NE(cloud::LoginRole::DeifyText(db, nullptr, 3, false).find("第 0 名"),
              std::string::npos);
    EXPECT_NE(cloud::LoginRole::DeifyText(db, &db.numberlist[4], 3, true).find("第 1 名"),
              std::string::npos);
    EXPECT_EQ(cloud::LoginRole::DeifyText(core::DeifyBase{}, nullptr, 0, false),
              "<color=red>NULL</color>");
}

// The page counts the rows above 9.6e18, at most 3000 (the scroll is 35 units a row),
// and finds the role's own row by its id.
TEST(DeifyRankPage, CountsTheStrongRowsAndFindsTheOwnRow) {
    core::DeifyBase db;
    db.numberlist = {Deified(1, 2, 9.6e18, "平"), Deified(2, 3, 2e19, "甲"),
                     Deified(3, 4, 3e19, "乙")};
    EXPECT_EQ(cloud::DeifyRank::RankNum(db), 2) << "exactly 9.6e18 is not counted";
    EXPECT_EQ(cloud::DeifyRank::RowOf(db, 3), &db.numberlist[2]);
    EXPECT_EQ(cloud::DeifyRank::RowOf(db, 9), nullptr);
    core::DeifyBase many;
    many.numberlist.assign(3005, Deified(7, 1, 2e19, "众"));
    EXPECT_EQ(cloud::DeifyRank::RankNum(many), 3000);
}

// The game's own uploads of the city boss, the team raid, the faction war and the sea
// boss: each writes the player's own row, names the player by its own token and the value
// it changed, and is taken; a forged change of another's row by the same client is not.
TEST_F(SharedRecordsTest, TheGamesOwnUploadsOfEveryRecordKindAreTaken) {
    role->log.signlist = {"2025-12-01"};
    cloud::LoginRole& service = *phone.service();
    const std::string me = std::to_string(service.pdd.roleId);
    auto parsed = [](const std::string& text) { return nlohmann::json::parse(text); };

    // City boss: the fight adds the player's row and damage to the copy read.
    Run(service.GetCityIEnumerator());
    ASSERT_TRUE(service.cwb);
    nlohmann::json city = parsed(*service.cwb);
    city["numberlist"].push_back({{"server", service.pdd.areaId},
                                  {"nick", role->nickName},
                                  {"id", service.pdd.roleId},
                                  {"lv", 600},
                                  {"art", "天山"},
                                  {"aAttack", "1970-"},
                                  {"hit", 80},
                                  {"cNum", 80},
                                  {"cANum", 80}});
    city["cHp"] = 0.9;
    service.cwb = city.dump();
    Run(service.UpdateCityEnumerator());
    EXPECT_NE(StoredJson("48207316X9City2", 1).find(role->nickName), std::string::npos)
        << phone.LastDialog();
    ASSERT_FALSE(Uploads().empty());
    core::UpShared sent;
    ASSERT_TRUE(core::FromJson(std::string_view(http->BodiesTo("update").back()), sent).ok);
    EXPECT_EQ(sent.ownToken, service.token) << "the player's own token goes with the upload";
    EXPECT_EQ(sent.base.size(), 16u) << "and the tag of the value it changed";

    // Team raid: the player joins a copy with its damage row.
    std::optional<server::RoleRecord> raid = storage_->FindRole("30918427X208813", 1);
    ASSERT_TRUE(raid);
    const std::string copy =
        R"({"boss":[{"nickname":"10级","mIndex":1,"id":0,"title":"甲队","maxPeople":6,)"
        R"("minPeople":3,"kill":"","lsp":[],"captain":{"id":"cap","masterNick":"甲","ce":0,)"
        R"("area":1},"error":false,"cTime":"2026-01-01 08:00:00"}]})";
    ASSERT_TRUE(storage_->SaveShared(raid->roleId, core::EncryptionCode::CompressString(copy),
                                     std::nullopt, kStart, server::HistoryKeep{}));
    service.gang = core::Gang{};
    Run(service.GetBOSSIEnumerator());
    ASSERT_TRUE(service.tboss);
    nlohmann::json team = parsed(*service.tboss);
    team["boss"][0]["lsp"].push_back(
        {{"id", me}, {"di", "1"}, {"hit", 12}, {"nick", role->nickName}});
    team["boss"][0]["mIndex"] = 0.75;
    service.tboss = team.dump();
    Run(service.UpdateBOSSEnumerator());
    nlohmann::json storedTeam = parsed(StoredJson("30918427X208813", 1));
    ASSERT_EQ(storedTeam["boss"][0]["lsp"].size(), 1u) << phone.LastDialog();
    EXPECT_NEAR(storedTeam["boss"][0]["mIndex"].get<double>(), 0.75, 1e-6);
    // The same routine with another member's hit rewritten is refused.
    team = storedTeam;
    team["boss"][0]["lsp"].push_back({{"id", "424242"}, {"di", "2"}, {"hit", 1}, {"nick", "乙"}});
    service.tboss = team.dump();
    Run(service.UpdateBOSSEnumerator());
    EXPECT_EQ(parsed(StoredJson("30918427X208813", 1)), storedTeam);

    // Faction war and sea boss: the fresh copy of the login gets the player's row.
    struct Partner {
        const char* account;
        int32_t type;
        nlohmann::json row;
    };
    const Partner partners[] = {
        {"FYZB0001",
         12,
         {{"lv", 600},
          {"id", service.pdd.roleId},
          {"ce", 1000},
          {"nick", role->nickName},
          {"kill", 0},
          {"server", 1},
          {"sign", 1},
          {"icon", "1"}}},
        {"PoMieACC1000",
         11,
         {{"lv", 600},
          {"id", service.pdd.roleId},
          {"nick", role->nickName},
          {"score", 0},
          {"server", 1},
          {"round", 0},
          {"Whit", 30},
          {"time", {"2026/01/01"}}}},
    };
    for (const Partner& p : partners) {
        SCOPED_TRACE(p.account);
        std::optional<bool> result;
        Run(service.SharedCycle(
            p.account, 222, p.type, "9", "CCC\n", 0, false,
            [&](std::string& json) {
                nlohmann::json j = nlohmann::json::parse(json);
                j["player"].push_back(p.row);
                json = j.dump();
                return true;
            },
            [&](bool accepted) { result = accepted; }));
        ASSERT_TRUE(result);
        EXPECT_TRUE(*result) << phone.LastDialog();
        EXPECT_NE(StoredJson(p.account, 222).find(role->nickName), std::string::npos);
    }
}

}  // namespace
