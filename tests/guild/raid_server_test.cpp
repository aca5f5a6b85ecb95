// A team raid of three clients against the real role server. Each client sends what the
// game's raid routines send (its own read of the raid record, the fixed account's login,
// the upload made from its read) and applies the raid's own rules between them. Two of
// them attack from the same read and upload in turn: the server's merge and the share
// that comes from the record's own hits count each member's damage exactly once, and the
// copy is cleared. Each member then claims the reward once; a second claim pays nothing.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/records/log_setting.hpp"
#include "core/records/shared_raids.hpp"
#include "core/save/save_strings.hpp"
#include "core/wire/fixed_accounts.hpp"
#include "core/wire/wire_records.hpp"
#include "engine/services/random.hpp"
#include "ui/panel_kit.hpp"
#include "guild/city_boss.hpp"
#include "guild/team_raid_rules.hpp"
#include "data/services/game_calendar.hpp"
#include "cloud/login/login_role.hpp"
#include "combat/register.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "data/services/game_services.hpp"
#include "engine/driver.hpp"
#include "engine/node.hpp"
#include "engine/script.hpp"
#include "engine/widgets.hpp"
#include "items/register.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/cloud/composed_game_fixture.hpp"
#include "tests/server/harness.hpp"
#include "tests/support/build_settings.hpp"
#include "tests/support/scripted_services.hpp"

namespace {

using namespace std::chrono;

constexpr const char* kRaid = "30918427X208813";
constexpr int32_t kRaidType = 8;

// One player's client: its account, its token, its server role id, the tag of its last
// read, and its role fields.
struct Client : servertest::WirePlayer {
    core::LogSetting log;  // bossCopy2, bcCount, bcHelp
};

class RaidWire : public cloudtest::ComposedGameFixture {
protected:
    RaidWire() : ComposedGameFixture("dev-raid-01") {}
    Client Join(const std::string& account) { return ComposedGameFixture::Join<Client>(account); }

    // The game clock of the server's present (its seconds read as UTC+8).
    guild::raid::GameTime Now() const { return local_seconds{seconds{clock_.Now()}} + hours{8}; }

    // The raid routine's read with the player's own token.
    core::TeamBoss Read(Client& c) {
        core::PGRole q;
        q.account = kRaid;
        q.areaId = "1";
        q.token = c.token;
        core::PlayerData reply;
        EXPECT_TRUE(core::FromJson(std::string_view(Send("getRole", q)), reply).ok);
        c.tag = core::SaveStringTag(reply.playerData1);
        std::optional<core::TeamBoss> record =
            guild::raid::ReadRecord(core::EncryptionCode::DecompressString(reply.playerData1));
        EXPECT_TRUE(record) << "the raid record reads";
        return record ? *record : core::TeamBoss{};
    }

    // The raid routine's upload: the fixed account's login, then the copy made from the
    // client's last read. The server's code.
    std::string Upload(const Client& c, core::TeamBoss record, bool dropAged = true) {
        if (dropAged) guild::raid::DropAgedCopies(record, Now());
        return UploadShared(c, kRaid, 1, kRaidType, core::ToJson(record));
    }

    core::TeamBoss Stored() {
        std::optional<core::TeamBoss> record = guild::raid::ReadRecord(
            core::EncryptionCode::DecompressString(storage_->FindRole(kRaid, 1)->playerData1));
        EXPECT_TRUE(record);
        return record ? *record : core::TeamBoss{};
    }

    // One attempt of client c on the copy keyed `captain` of `record` (state 0), or on the
    // new copy `made` (state 1): the membership, the member entry and the fight of 30
    // strikes of `perStrike` each. False when the rules stop the attempt before a fight.
    bool Attempt(Client& c, core::TeamBoss& record, const std::string& captain, float perStrike,
                 const core::BOSSItem* made = nullptr) {
        if (c.log.bossCopy2 != guild::raid::kNoTeam) return false;
        if (made) record.boss.push_back(*made);
        core::BOSSItem* dog = guild::raid::FindCopy(record, captain);
        if (!dog) return false;
        c.log.bossCopy2 = dog->captain.id;
        const std::string id = std::to_string(c.roleId);
        if (guild::raid::MemberOf(*dog, id)) return false;
        core::PlayerHit member;
        member.id = id;
        member.di = "role-" + id;
        member.nick = c.account;
        dog->lsp.push_back(member);
        guild::raid::Fighter role;
        role.attack2 = perStrike;
        role.critTime = 1000;
        role.finalHit = 1;
        role.maxHp2 = 1e9f;
        role.roleRecordId = member.di;
        role.ce = 2e12f;
        engine::ScriptedRandom random;
        for (int i = 0; i < 30; ++i) random.Float(1.0f).Float(0.001f);
        guild::raid::FightCopy(*dog, id, role, random);
        return true;
    }

    // The reward claim of client c on a fresh read: true when it paid.
    bool Claim(Client& c) {
        core::TeamBoss record = Read(c);
        guild::raid::Claim claim =
            guild::raid::ClaimReward(record, c.log.bossCopy2, c.log.bcCount, Now(), false);
        if (claim.leaveTeam) c.log.bossCopy2 = guild::raid::kNoTeam;
        if (claim.kind != guild::raid::Claim::Kind::Granted) return false;
        if (claim.countUsed) c.log.bcCount -= 1;
        return true;
    }
};

class RaidServerTest : public RaidWire {};

TEST_F(RaidServerTest, ThreeMembersEachHitOnceAndEachClaimOnce) {
    Client a = Join("raid-a"), b = Join("raid-b"), c = Join("raid-c");
    const float max = guild::raid::MonsterMaxHp(0);

    // The captain makes a copy for six (three are needed) and deals 20%.
    core::TeamBoss record = Read(a);
    guild::raid::CaptainOf captain{guild::raid::FreeCaptainKey(record, a.roleId), a.account, 2e12f,
                                   1};
    const core::BOSSItem made =
        guild::raid::NewCopy(6, 0, guild::raid::DifficultyOf(0).text, "三人行", captain, Now());
    ASSERT_TRUE(Attempt(a, record, captain.id, max / 150, &made));
    ASSERT_EQ(Upload(a, record), "200");
    EXPECT_NEAR(Stored().boss.at(0).mIndex, 0.8, 1e-5);

    // Two members read the same record, fight, and upload in turn.
    core::TeamBoss seenByB = Read(b);
    core::TeamBoss seenByC = Read(c);
    ASSERT_TRUE(Attempt(b, seenByB, captain.id, max / 100));  // 30%
    ASSERT_TRUE(Attempt(c, seenByC, captain.id, max / 50));   // 60%
    ASSERT_EQ(Upload(b, seenByB), "200");
    ASSERT_EQ(Upload(c, seenByC), "200");

    core::TeamBoss stored = Stored();
    ASSERT_EQ(stored.boss.size(), 1u);
    const core::BOSSItem& copy = stored.boss[0];
    ASSERT_EQ(copy.lsp.size(), 3u) << "every member's entry stands";
    double hits = 0;
    for (const core::PlayerHit& h : copy.lsp) hits += h.hit;
    EXPECT_NEAR(hits / max, 1.1, 1e-4);
    for (const auto& [who, share] : {std::pair{&a, 0.2}, std::pair{&b, 0.3}, std::pair{&c, 0.6}}) {
        bool found = false;
        for (const core::PlayerHit& m : copy.lsp)
            if (m.id == std::to_string(who->roleId)) {
                found = true;
                EXPECT_NEAR(m.hit / max, share, 1e-4) << who->account;
            }
        EXPECT_TRUE(found) << who->account;
    }
    // The share is what the three hits leave: each counted once.
    EXPECT_NEAR(copy.mIndex, 1 - hits / max, 1e-4);
    EXPECT_LE(copy.mIndex, 0) << "cleared";

    // A member cannot hit the copy a second time.
    core::TeamBoss again = Read(b);
    EXPECT_FALSE(Attempt(b, again, captain.id, max));

    // Each member claims once; a second claim finds no team.
    for (Client* m : {&a, &b, &c}) {
        SCOPED_TRACE(m->account);
        EXPECT_TRUE(Claim(*m));
        EXPECT_EQ(m->log.bossCopy2, guild::raid::kNoTeam);
        EXPECT_EQ(m->log.bcCount, 2);
        EXPECT_FALSE(Claim(*m));
        EXPECT_EQ(m->log.bcCount, 2);
    }
}

// A copy 25 hours old leaves the record at the next upload, whoever makes it; the new
// copy of that upload stands and is listed first.
TEST_F(RaidServerTest, OldCopiesLeaveAtTheNextUpload) {
    Client a = Join("raid-a"), b = Join("raid-b");
    core::TeamBoss record = Read(a);
    guild::raid::CaptainOf first{guild::raid::FreeCaptainKey(record, a.roleId), a.account, 2e12f,
                                 1};
    record.boss.push_back(
        guild::raid::NewCopy(6, 0, guild::raid::DifficultyOf(0).text, "旧队", first, Now()));
    ASSERT_EQ(Upload(a, record), "200");

    clock_.Advance(25 * 3600);
    record = Read(b);
    ASSERT_EQ(record.boss.size(), 1u);
    guild::raid::CaptainOf second{guild::raid::FreeCaptainKey(record, b.roleId), b.account, 2e12f,
                                  1};
    record.boss.push_back(
        guild::raid::NewCopy(6, 0, guild::raid::DifficultyOf(0).text, "新队", second, Now()));
    ASSERT_EQ(Upload(b, record), "200");
    core::TeamBoss stored = Stored();
    ASSERT_EQ(stored.boss.size(), 1u);
    EXPECT_EQ(stored.boss[0].title, "新队");

    // An older client's upload that still carries the old copy does not bring it back.
    record = Read(a);
    record.boss.insert(record.boss.begin(),
                       guild::raid::NewCopy(6, 0, "x", "旧队", first, Now() - hours(25)));
    EXPECT_EQ(Upload(a, record, false), "200");
    EXPECT_EQ(Stored().boss.size(), 1u);
}

// --- The game as the third member ------------------------------------------------------

// The game, through its composition on the packaged game screen, joins the guild (the
// raid needs the guild copy), then the raid page: it joins a copy another player made by
// its list entry, fights, uploads; a third player clears the copy; the game claims the
// reward once and its second claim pays nothing.
class RaidGameTest : public RaidWire {
protected:
    void SetUp() override {
        GameServerFixture::SetUp();
        ComposeGame();
        // A player's game: a developer build (a test build) logs in to area 0, away from
        // the copies the wire players made in area 1.
        testsupport::UsePlayersBuild();
        PlantRole();
        ASSERT_NO_FATAL_FAILURE(StartGame());
        Run("settle\nclick Notice/Return\n", "the notice board");
    }

    // A level-400 role with its magic treasure that has signed in on twenty days.
    void PlantRole() {
        auto role = NewRole(400);
        for (int d = 1; d <= 20; ++d)
            role->log.signlist.push_back("2025-11-" + std::string(d < 10 ? "0" : "") +
                                         std::to_string(d));
        role->log.exittime = "2026-01-01 08:00";
        ComposedGameFixture::PlantRole(*role);
    }

    Client Game() {
        Client c;
        cloud::LoginRole* login = services::Services().Live<cloud::LoginRole>();
        EXPECT_TRUE(login);
        if (login) c.roleId = login->pdd.roleId;
        return c;
    }
};

TEST_F(RaidGameTest, TheGameJoinsFightsAndClaimsOnce) {
    Run("click DownFunction/Role\n"
        "click \"UpFunction/FunctionBar_Role/Button (5)\"\n"
        "settle\n"
        "click Role/Gang/Content/GangList/Join\n"
        "settle\n"
        "expect-contains Canvas/Dialog/Image/Text 恭喜你加入本帮\n"
        "click Canvas/Dialog/Return\n",
        "join the guild");
    const float max = guild::raid::MonsterMaxHp(0);
    Client b = Join("raid-b"), c = Join("raid-c");
    core::TeamBoss record = Read(b);
    guild::raid::CaptainOf captain{guild::raid::FreeCaptainKey(record, b.roleId), b.account, 2e12f,
                                   1};
    const core::BOSSItem made =
        guild::raid::NewCopy(6, 0, guild::raid::DifficultyOf(0).text, "三人行", captain, Now());
    ASSERT_TRUE(Attempt(b, record, captain.id, max / 100, &made));
    ASSERT_EQ(Upload(b, record), "200");

    // The outer domain's door opens the page; the rest is pressed as a player presses it.
    core::Player& role = core::LiveRole::Get();
    const int32_t helps = role.log.bcHelp, rewards = role.log.bcCount;
    ASSERT_EQ(role.log.bossCopy2, "1");
    services::Services().panels().Open("Boss", {});
    Settle();
    Run("expect-contains \"Fight/CityPanel/Boss/Viewport/Content/GemItem0 (0)/Text (1)\" 三人行\n"
        "expect-contains \"Fight/CityPanel/Boss/Viewport/Content/GemItem0 (0)/Text (1)\" 1/6\n"
        "click \"Fight/CityPanel/Boss/Viewport/Content/GemItem0 (0)/Button\"\n"
        "expect-contains Canvas/Dialog/Image/Text 是否要加入\n"
        "click Canvas/Dialog/Return\n",
        "join the copy");
    Settle();
    EXPECT_EQ(role.log.bossCopy2, captain.id);
    EXPECT_EQ(role.log.bcHelp, helps - 1) << "an accepted upload uses a participation";
    core::TeamBoss stored = Stored();
    ASSERT_EQ(stored.boss.size(), 1u);
    ASSERT_EQ(stored.boss[0].lsp.size(), 2u);
    const core::PlayerHit& mine = stored.boss[0].lsp[1];
    EXPECT_EQ(mine.id, std::to_string(Game().roleId));
    EXPECT_GT(mine.hit, 0);
    EXPECT_NEAR(stored.boss[0].mIndex, 1 - (0.3 * max + mine.hit) / max, 1e-5);
    EXPECT_TRUE(ui::kit::Shown("BossLog")) << "the fight screen plays the fight";

    // The third member clears the copy.
    record = Read(c);
    ASSERT_TRUE(Attempt(c, record, captain.id, max / 30));
    ASSERT_EQ(Upload(c, record), "200");
    stored = Stored();
    ASSERT_EQ(stored.boss[0].lsp.size(), 3u);
    double hits = 0;
    for (const core::PlayerHit& h : stored.boss[0].lsp) hits += h.hit;
    EXPECT_NEAR(stored.boss[0].mIndex, 1 - hits / max, 1e-4) << "each hit counted once";
    EXPECT_LE(stored.boss[0].mIndex, 0);

    const float fragments = BagCount("神器の碎片");
    Run("click BossLog/Return\nclick Fight/CityPanel/Boss/GetReward\n", "claim");
    Settle();
    EXPECT_NE(player.LastDialog().find("成功战胜了"), std::string::npos) << player.LastDialog();
    EXPECT_EQ(BagCount("神器の碎片"), fragments + 10);
    EXPECT_EQ(role.log.bcCount, rewards - 1);
    EXPECT_EQ(role.log.bossCopy2, "1");
    Run("click Canvas/Dialog/Return\nclick Fight/CityPanel/Boss/GetReward\n", "claim again");
    Settle();
    EXPECT_EQ(player.LastDialog(), guild::raid::kNoReward);
    EXPECT_EQ(BagCount("神器の碎片"), fragments + 10);
    EXPECT_EQ(role.log.bcCount, rewards - 1);
    // The other two claim once each as well.
    for (Client* m : {&b, &c}) {
        EXPECT_TRUE(Claim(*m)) << m->account;
        EXPECT_FALSE(Claim(*m)) << m->account;
    }
}

// The city boss, as a player without a guild attacks it: the row is the login's role id,
// the attack is stored with today's day and pays magic coins; the next attack of the
// same day (a new life of the page) finds that row and is refused.
TEST_F(RaidGameTest, CityBossOnceADayByTheLoginsRoleId) {
    core::Player& role = core::LiveRole::Get();
    const float coins = role.kkb();
    services::Services().panels().Open("WorldBoss", {});
    Run("click Fight/CityPanel/WorldBoss/Fight\n", "attack");
    Settle();
    std::optional<server::RoleRecord> r = storage_->FindRole("48207316X9City2", 1);
    ASSERT_TRUE(r);
    core::CityWolrdBoss stored;
    ASSERT_TRUE(
        core::FromJson(std::string_view(core::EncryptionCode::DecompressString(r->playerData1)),
                       stored)
            .ok);
    ASSERT_EQ(stored.numberlist.size(), 1u);
    const core::CityGroup& row = stored.numberlist[0];
    EXPECT_EQ(row.id, Game().roleId);
    EXPECT_EQ(row.nick, "青云子");
    const int64_t day = services::calendar::DaysSinceEventEpoch(services::calendar::Now());
    EXPECT_EQ(row.aAttack, std::to_string(day) + "-");
    EXPECT_GT(role.kkb(), coins) << "an accepted upload pays magic coins";
    EXPECT_TRUE(ui::kit::Shown("NewLog"));
    // The button stays off for this page's life.
    engine::Node* fightButton = ui::kit::At("Fight/CityPanel/WorldBoss/Fight");
    ASSERT_TRUE(fightButton);
    EXPECT_FALSE(fightButton->GetComponent<engine::Button>()->interactable);

    guild::CityBoss* page = guild::CityPanelOfScreen();
    ASSERT_TRUE(page);
    const float paid = role.kkb();
    page->StartCoroutine(page->WaitOV());
    Settle();
    EXPECT_EQ(player.LastDialog(), "一天只能攻打一次，请明日再来");
    EXPECT_EQ(role.kkb(), paid);

    // The ranking of one scoring row (none: a role below 1e16 scores nothing).
    Run("click Canvas/Dialog/Return\nclick NewLog/Return\nclick Fight/CityPanel/WorldBoss/Rank\n",
        "ranking");
    Settle();
    EXPECT_EQ(ui::kit::TextOf("Fight/CityPanel/WorldBoss/Rank/Scroll View/Viewport/Content/Text"),
              "<color=red>NULL</color>");
}

}  // namespace
