// The guild against the real role server, played through the app's composition on the
// packaged game screen: a stored role of level 400 joins the guild and donates from the
// treasury building as a player presses it, while a second player, on the wire as its own
// client sends it, joins and donates between the first one's read of the document and its
// upload. Both donations stand. And a donation whose upload is refused or fails takes no
// gold, no contribution and no day's mark from the role. Two members hitting the guild
// boss at once both count the same way.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "cloud/login/login_role.hpp"
#include "combat/register.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/save/save_strings.hpp"
#include "core/wire/wire_records.hpp"
#include "data/save/player_info.hpp"
#include "engine/driver.hpp"
#include "engine/node.hpp"
#include "engine/script.hpp"
#include "guild/gang_boss.hpp"
#include "guild/gang_join.hpp"
#include "items/register.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/composed_game_fixture.hpp"
#include "tests/server/harness.hpp"
#include "tests/support/scripted_services.hpp"

namespace {

using cloudtest::Device;
using cloudtest::RecordingHttp;

constexpr const char* kGuild = "HVCDK4309";
constexpr float kGold = 5e15f;
// The "100兆" tier: 100 units of 1e12 gold, as the 32-bit float the game keeps.
constexpr float kDonation = 100.0f * 1e12f;

// The second player: its own account and token, and the requests its game would send.
struct Wire {
    std::string token;
    int32_t roleId = 0;
};

class GuildServerTest : public cloudtest::ComposedGameFixture {
protected:
    GuildServerTest() : ComposedGameFixture("dev-guild-01") {}
    void SetUp() override {
        GameServerFixture::SetUp();
        ComposeGame();
        PlantRole();
        ASSERT_NO_FATAL_FAILURE(StartGame());
        Run("settle\nclick Notice/Return\n", "the notice board");
    }

    // A level-400 role with 5,000兆 gold, saved a moment before the server's clock.
    void PlantRole() {
        auto role = NewRole(400);
        role->Gold(kGold);
        role->log.signlist = {"2024-03-01 08:00"};
        role->log.exittime = "2026-01-01 08:00";
        ComposedGameFixture::PlantRole(*role);
    }

    bool Click(const std::string& path) {
        engine::Driver driver(player.runtime());
        std::string error;
        const bool ok = driver.Click(path, &error);
        if (!ok) ADD_FAILURE() << path << ": " << error;
        return ok;
    }

    // The role panel's guild page, the join, the treasury building, its donation page and
    // the "100兆" tier; the confirmation is left open.
    void JoinAndAskToDonate() {
        Run("click DownFunction/Role\n"
            "click \"UpFunction/FunctionBar_Role/Button (5)\"\n"
            "settle\n"
            "click Role/Gang/Content/GangList/Join\n"
            "settle\n"
            "expect-contains Canvas/Dialog/Image/Text 恭喜你加入本帮\n"
            "click Canvas/Dialog/Return\n"
            "click Role/Gang/Content/GangList/Builds\n"
            "click Role/Gang/Build/Buildings/Gold\n"
            "click Role/Gang/Build/Donate\n"
            "click Role/Gang/Build/Donate/DonatePanel/10\n"
            "expect-contains Canvas/Dialog/Image/Text 放入帮会金库吗\n",
            "join and ask to donate");
    }

    // Reads of the guild document by the game so far.
    std::size_t GuildReads() const {
        std::size_t n = 0;
        for (const std::string& body : http->BodiesTo("getRole"))
            if (body.find(kGuild) != std::string::npos) ++n;
        return n;
    }
    // Uploads of the guild document by the game so far.
    std::size_t GuildUploads() const {
        std::size_t n = 0;
        for (const std::string& body : http->BodiesTo("update"))
            if (body.find(kGuild) != std::string::npos) ++n;
        return n;
    }
    // Confirms the donation and runs the game until its read of the document has come
    // back (the upload follows after a short pause).
    void ConfirmUntilRead() {
        const std::size_t before = GuildReads();
        ASSERT_TRUE(Click("Canvas/Dialog/Return"));
        ASSERT_TRUE(player.RunUntil(
            [&] { return GuildReads() > before && player.runtime().PendingRequests() == 0; }));
    }
    void RunToTheEnd() {
        ASSERT_TRUE(player.RunUntil([&] { return player.runtime().PendingRequests() == 0; }));
        Run("settle 3\n", "the upload");
    }

    // --- The second player's requests, as its game sends them ---------------------------
    template <class T>
    bool Post(const std::string& endpoint, const T& request, std::string& body) {
        std::unique_ptr<httplib::ClientImpl> client = MakeClient();
        auto r = client->Post(("/" + endpoint).c_str(), core::ToJson(request),
                              "application/x-www-form-urlencoded");
        if (!r || r->status != 200) return false;
        body = r->body;
        return true;
    }
    Wire Second() {
        Wire w;
        w.token = NewPlayer("second-player", 1);
        w.roleId = Login("second-player", "pw123456", 1).roleInfo.roleId;
        return w;
    }
    // The guild document as the player reads it, and the tag of that read.
    core::Gang ReadGuild(const Wire& w, std::string& tag) {
        core::PGRole q;
        q.account = kGuild;
        q.areaId = "1";
        q.token = w.token;
        std::string body;
        core::PlayerData reply;
        core::Gang g;
        EXPECT_TRUE(Post("getRole", q, body) && core::FromJson(std::string_view(body), reply).ok);
        tag = core::SaveStringTag(reply.playerData1);
        EXPECT_TRUE(
            core::FromJson(
                std::string_view(core::EncryptionCode::DecompressString(reply.playerData1)), g)
                .ok);
        return g;
    }
    // Logs in as the guild's account and uploads `g` for the player, made from `base`.
    std::string Upload(const Wire& w, const core::Gang& g, const std::string& base) {
        core::PlayerData me;
        me.account = kGuild;
        me.password = servertest::TestFixedPasswords().at(kGuild);
        me.areaId = 1;
        std::string body;
        core::PGData login;
        EXPECT_TRUE(Post("login", me, body) && core::FromJson(std::string_view(body), login).ok);
        core::PGSave save;
        save.playerData1 = core::EncryptionCode::CompressString(core::ToJson(g));
        core::UpShared up;
        up.update = core::ToJson(save);
        up.account = kGuild;
        up.token = login.token;
        up.ownToken = w.token;
        up.base = base;
        core::PCode code;
        if (Post("update", up, body)) core::FromJson(std::string_view(body), code);
        return code.code;
    }
    void SecondJoins(const Wire& w) {
        std::string tag;
        core::Gang g = ReadGuild(w, tag);
        core::GangGroup row;
        row.id = std::to_string(w.roleId);
        row.nickname = "白鹤";
        row.aAttack = "2019-05-23";
        g.gangNumberList.push_back(row);
        ASSERT_EQ(Upload(w, g, tag), "200");
    }
    void SecondDonates(const Wire& w) {
        std::string tag;
        core::Gang g = ReadGuild(w, tag);
        g.gangGoldCurrent += static_cast<double>(kDonation);
        for (core::GangGroup& m : g.gangNumberList)
            if (m.id == std::to_string(w.roleId)) {
                m.contribution += 1000000;
                m.allCon += 1000000;
            }
        ASSERT_EQ(Upload(w, g, tag), "200");
    }

    core::Gang Stored() {
        core::Gang g;
        EXPECT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::DecompressString(
                                       storage_->FindRole(kGuild, 1)->playerData1)),
                                   g)
                        .ok);
        return g;
    }
    static const core::GangGroup* RowOf(const core::Gang& g, const std::string& id) {
        for (const core::GangGroup& m : g.gangNumberList)
            if (m.id == id) return &m;
        return nullptr;
    }
    // The role keeps its gold, its contribution and its day's chance to donate.
    void ExpectNothingTaken(const std::string& why) {
        const core::Player& p = core::LiveRole::Get();
        EXPECT_EQ(p.Gold(), kGold) << why;
        EXPECT_EQ(p.log.gx, 0) << why;
        EXPECT_FALSE(p.log.donate) << why;
        EXPECT_TRUE(p.ll.empty()) << why;
        for (const std::string& d : player.Dialogs())
            EXPECT_EQ(d.find("捐献成功"), std::string::npos) << why << ": " << d;
    }
};

TEST_F(GuildServerTest, TwoPlayersDonatingAtOnceBothCount) {
    const Wire second = Second();
    SecondJoins(second);
    JoinAndAskToDonate();
    ConfirmUntilRead();
    // The second player's whole donation lands between the game's read and its upload.
    SecondDonates(second);
    RunToTheEnd();

    const core::Gang g = Stored();
    EXPECT_EQ(g.gangGoldCurrent, 2.0 * static_cast<double>(kDonation));
    const core::GangGroup* mine = RowOf(g, core::LiveRole::Get().id);
    const core::GangGroup* theirs = RowOf(g, std::to_string(second.roleId));
    ASSERT_TRUE(mine && theirs);
    EXPECT_EQ(mine->contribution, 1000000);
    EXPECT_EQ(mine->allCon, 1000000);
    EXPECT_EQ(theirs->contribution, 1000000);
    const core::Player& p = core::LiveRole::Get();
    EXPECT_EQ(p.Gold(), kGold - kDonation);
    EXPECT_EQ(p.log.gx, 1000000);
    EXPECT_TRUE(p.log.donate);
    EXPECT_NE(player.LastDialog().find("捐献成功，失去金币"), std::string::npos)
        << player.LastDialog();
}

// A master raises the guild level between the game's read and its upload: the game's copy
// is now a level behind the server's, and its upload is refused before it is sent.
TEST_F(GuildServerTest, ADonationTheGuildRefusesTakesNothing) {
    const Wire second = Second();
    JoinAndAskToDonate();
    ConfirmUntilRead();
    std::string tag;
    core::Gang g = ReadGuild(second, tag);
    g.gangBuild.Level += 1;
    ASSERT_EQ(Upload(second, g, tag), "200");
    RunToTheEnd();
    EXPECT_EQ(Stored().gangGoldCurrent, 0.0) << "the treasury got nothing";
    EXPECT_EQ(player.LastDialog(), cloud::LoginRole::kGangDataError);
    ExpectNothingTaken("a refused upload");
}

// Two members hit the boss at once: the game's fight and the second player's, uploaded
// between the game's read of the document and its upload, both count: both rows keep
// their rounds and damage, and the boss's share loses both.
TEST_F(GuildServerTest, TwoMembersHittingTheBossAtOnceBothCount) {
    const Wire second = Second();
    SecondJoins(second);
    {
        // The boss is fresh and its date far off: no divine punishment ends this cycle.
        std::string tag;
        core::Gang g = ReadGuild(second, tag);
        g.next = "2099-01-01 00:00";
        ASSERT_EQ(Upload(second, g, tag), "200");
    }
    // A member attacks on the day of its sign-in.
    Run("click Top/SettingPanel\n"
        "click TopPanel/SettingPanel/Sign\n"
        "settle 20\n"
        "expect-contains Canvas/Dialog/Image/Text 更新成功\n"
        "click Canvas/Dialog/Return\n"
        "click DownFunction/Role\n"
        "click \"UpFunction/FunctionBar_Role/Button (5)\"\n"
        "settle\n"
        "click Role/Gang/Content/GangList/Join\n"
        "settle\n"
        "expect-contains Canvas/Dialog/Image/Text 恭喜你加入本帮\n"
        "click Canvas/Dialog/Return\n"
        "click Role/Gang/Content/GangList/Boss\n"
        "expect-active Role/Gang/Boss\n",
        "join and open the boss tab");
    const std::size_t before = GuildReads(), uploads = GuildUploads();
    ASSERT_TRUE(Click("Role/Gang/Boss/Button"));
    ASSERT_TRUE(player.RunUntil(
        [&] { return GuildReads() > before && player.runtime().PendingRequests() == 0; }));
    // The second member's whole fight lands between the game's read and its upload.
    const float max = guild::BossMaxHp(1);
    constexpr float kTheirs = 3.0e8f;
    {
        std::string tag;
        core::Gang g = ReadGuild(second, tag);
        for (core::GangGroup& m : g.gangNumberList)
            if (m.id == std::to_string(second.roleId)) {
                m.cycleHit += kTheirs;
                m.dayHit += kTheirs;
                m.cycleCount += 30;
                m.dayCount += 30;
            }
        g.mIndex -= kTheirs / max;
        ASSERT_EQ(Upload(second, g, tag), "200");
    }
    // The upload, then the replay of the fight (a line each 0.2 s) once the server took it.
    ASSERT_TRUE(player.RunUntil(
        [&] { return GuildUploads() > uploads && player.runtime().PendingRequests() == 0; }));
    Run("wait 20\n"
        "expect-active Role/Gang/Boss/Boss/Return\n"
        "expect-contains Role/Gang/Boss/Boss/FightLog/Viewport/Content 本次累计输出\n",
        "the replay");

    const core::Gang g = Stored();
    const core::GangGroup* mine = RowOf(g, core::LiveRole::Get().id);
    const core::GangGroup* theirs = RowOf(g, std::to_string(second.roleId));
    ASSERT_TRUE(mine && theirs);
    EXPECT_GT(mine->cycleCount, 0);
    EXPECT_EQ(mine->cycleCount, mine->dayCount);
    EXPECT_EQ(theirs->cycleCount, 30);
    EXPECT_EQ(theirs->cycleHit, kTheirs);
    EXPECT_NEAR(g.mIndex, 1.0 - (mine->cycleHit + kTheirs) / max, 1e-5);
    EXPECT_TRUE(g.numberOfWIN.empty()) << "the boss lives on";
}

// The boss opening tells "开启成功" only once the server stored the opened boss.
class GuildBossOpening : public GuildServerTest {
protected:
    // The last boss fell; the role joins and confirms the opening of a level-10 boss; the
    // game's read has come back.
    void ConfirmOpening() {
        const Wire second = Second();
        std::string tag;
        core::Gang g = ReadGuild(second, tag);
        g.mIndex = -0.5f;
        ASSERT_EQ(Upload(second, g, tag), "200");
        Run("click DownFunction/Role\n"
            "click \"UpFunction/FunctionBar_Role/Button (5)\"\n"
            "settle\n"
            "click Role/Gang/Content/GangList/Join\n"
            "settle\n"
            "click Canvas/Dialog/Return\n",
            "join");
        // The masters' boss-level field ends its edit with this text.
        guild::PanelOfScreen()->ChangBossLV("10");
        ASSERT_NE(player.LastDialog().find("是否确认开启10级的Boss"), std::string::npos);
        ConfirmUntilRead();
    }
    bool ToldOpened() {
        for (const std::string& d : player.Dialogs())
            if (d == "开启成功") return true;
        return false;
    }
};

TEST_F(GuildBossOpening, StoredOpeningIsTold) {
    ConfirmOpening();
    RunToTheEnd();
    EXPECT_TRUE(ToldOpened());
    const core::Gang g = Stored();
    EXPECT_EQ(g.copyLV, 10);
    EXPECT_EQ(g.mIndex, 1.0f);
    EXPECT_EQ(g.openBoss.back(), core::LiveRole::Get().id + "_10");
}

TEST_F(GuildBossOpening, FailedUploadTellsNoOpening) {
    ConfirmOpening();
    StopServer();
    RunToTheEnd();
    EXPECT_FALSE(ToldOpened());
}

// The server is gone after the game's read: the upload fails on the wire.
TEST_F(GuildServerTest, ADonationWhoseUploadFailsTakesNothing) {
    JoinAndAskToDonate();
    ConfirmUntilRead();
    StopServer();
    RunToTheEnd();
    ExpectNothingTaken("a failed upload");
}

}  // namespace
