// Shared records against the real server: each fixed account's cycle as the game runs
// it (read, log in as the fixed account, upload), what a client may not change, and many
// players changing one record at once without erasing each other's changes.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <latch>
#include <random>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/codec/encryption_code.hpp"
#include "core/records/shared_world.hpp"
#include "core/wire/partner_records.hpp"
#include "server/sqlite_storage.hpp"
#include "tests/server/harness.hpp"

namespace servertest {
namespace {

// One player's connection, usable from its own thread.
struct Player {
    std::string account;
    std::string token;
    int32_t roleId = 0;
    int32_t area = 1;
};

class SharedUploads : public ServerFixture {
protected:
    void Fresh(bool merge) {
        StopServer();
        WipeData();
        settings_.mergeSharedUploads = merge;
        // Every test player connects from 127.0.0.1, where real players each have an
        // address of their own: the limit of connections per address is not under test.
        httpOptions_.maxConnectionsPerAddress = 1024;
        StartServer();
    }

    Player Make(const std::string& account, int32_t area = 1) {
        Player p;
        p.account = account;
        p.area = area;
        p.token = NewPlayer(account, area);
        p.roleId = Login(account, "pw123456", area).roleInfo.roleId;
        return p;
    }

    template <class T>
    static bool PostVia(httplib::ClientImpl& http, const std::string& endpoint, const T& request,
                        std::string& body) {
        auto r = http.Post(("/" + endpoint).c_str(), core::ToJson(request),
                           "application/x-www-form-urlencoded");
        if (!r || r->status != 200) return false;
        body = r->body;
        return true;
    }

    // The record's JSON text as a player reads it with its own token; "" on failure.
    // tag: the tag of the save string read, which the game names as its upload's origin.
    static std::string Read(httplib::ClientImpl& http, const Player& p, const std::string& account,
                            int32_t area, std::string* tag = nullptr) {
        core::PGRole q;
        q.account = account;
        q.areaId = std::to_string(area);
        q.token = p.token;
        std::string body;
        core::PlayerData reply;
        if (!PostVia(http, "getRole", q, body) || !core::FromJson(std::string_view(body), reply).ok)
            return "";
        core::CodecResult<std::string> text =
            core::EncryptionCode::TryDecompressString(reply.playerData1);
        if (tag) *tag = core::SaveStringTag(reply.playerData1);
        return text.ok ? text.value : "";
    }

    // Logs in as the fixed account: its token and the fresh copy's JSON text.
    static bool LogIn(httplib::ClientImpl& http, const std::string& account, int32_t area,
                      std::string& token, std::string& fresh, std::string* tag = nullptr) {
        core::PlayerData me;
        me.account = account;
        me.password = "fixed-" + account;
        me.areaId = area;
        std::string body;
        core::PGData reply;
        if (!PostVia(http, "login", me, body) ||
            !core::FromJson(std::string_view(body), reply).ok || reply.code != 200)
            return false;
        token = reply.token;
        core::CodecResult<std::string> text =
            core::EncryptionCode::TryDecompressString(reply.roleInfo.playerData1);
        fresh = text.ok ? text.value : "";
        if (tag) *tag = core::SaveStringTag(reply.roleInfo.playerData1);
        return text.ok;
    }

    // An upload as the game sends it: for player `as` (its own token with it) and naming
    // the value it was changed from; without a player, as an older client sends it.
    static core::PCode Send(httplib::ClientImpl& http, const std::string& token,
                            const std::string& alias, const std::string& recordJson,
                            const Player* as = nullptr, const std::string& base = "") {
        core::PGSave save;
        save.playerData1 = core::EncryptionCode::CompressString(recordJson);
        core::UpShared up;
        up.update = core::ToJson(save);
        up.account = alias;
        up.token = token;
        if (as) up.ownToken = as->token;
        up.base = base;
        std::string body;
        core::PCode code;
        code.code = "no reply";
        if (PostVia(http, "update", up, body)) core::FromJson(std::string_view(body), code);
        return code;
    }

    template <class T>
    T Stored(const std::string& account, int32_t area) {
        T record{};
        EXPECT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::DecompressString(
                                       storage_->FindRole(account, area)->playerData1)),
                                   record)
                        .ok);
        return record;
    }

    static core::GangGroup RowOf(const Player& p) {
        core::GangGroup row;
        row.id = std::to_string(p.roleId);
        row.nickname = p.account;
        row.server = std::to_string(p.area);
        row.idt = 1;
        return row;
    }

    static core::GangGroup* Find(std::vector<core::GangGroup>& rows, int32_t roleId) {
        for (core::GangGroup& r : rows)
            if (r.id == std::to_string(roleId)) return &r;
        return nullptr;
    }

    // A guild join as the game makes it: the fresh copy of the login gets the row.
    static bool Join(httplib::ClientImpl& http, const Player& p) {
        std::string token, fresh, tag;
        if (!LogIn(http, "HVCDK4309", 1, token, fresh, &tag)) return false;
        core::Gang gang;
        if (!core::FromJson(std::string_view(fresh), gang).ok) return false;
        if (!Find(gang.gangNumberList, p.roleId)) gang.gangNumberList.push_back(RowOf(p));
        return Send(http, token, "HVCDK4309", core::ToJson(gang), &p, tag).code == "200";
    }

    // A donation of one to the guild funds, on the copy read earlier (a local-copy upload).
    static bool Donate(httplib::ClientImpl& http, const Player& p) {
        core::Gang local;
        std::string tag;
        if (!core::FromJson(std::string_view(Read(http, p, "HVCDK4309", 1, &tag)), local).ok)
            return false;
        local.gangGoldCurrent += 1;
        core::GangGroup* row = Find(local.gangNumberList, p.roleId);
        if (!row) return false;
        row->contribution += 1;
        row->allCon += 1;
        std::string token, fresh;
        if (!LogIn(http, "HVCDK4309", 1, token, fresh)) return false;
        return Send(http, token, "HVCDK4309", core::ToJson(local), &p, tag).code == "200";
    }

    // One world-boss hit on the copy read earlier.
    static bool Hit(httplib::ClientImpl& http, const Player& p) {
        core::WorldBoss local;
        std::string tag;
        if (!core::FromJson(std::string_view(Read(http, p, "YHYFGEKU3", 6, &tag)), local).ok)
            return false;
        core::GangGroup* row = Find(local.gangNumberList, p.roleId);
        if (!row) {
            local.gangNumberList.push_back(RowOf(p));
            row = &local.gangNumberList.back();
        }
        row->allHit += 100;
        row->cycleHit += 100;
        row->allCount += 1;
        local.mIndex -= 0.01f;
        std::string token, fresh;
        if (!LogIn(http, "YHYFGEKU3", 6, token, fresh)) return false;
        return Send(http, token, "YHYFGEKU3", core::ToJson(local), &p, tag).code == "200";
    }

    // A donation of one to the funds and one to a building, on the copy read earlier,
    // and nothing else: players who donate at once upload equal records. named: sent
    // as the game sends it (own token, the read's tag); else as an older client does.
    static bool AddOne(httplib::ClientImpl& http, const Player& p, bool named) {
        core::Gang local;
        std::string tag;
        if (!core::FromJson(std::string_view(Read(http, p, "HVCDK4309", 1, &tag)), local).ok)
            return false;
        local.gangGoldCurrent += 1;
        local.gangBuild.goldAttack += 1;
        std::string token, fresh;
        if (!LogIn(http, "HVCDK4309", 1, token, fresh)) return false;
        return Send(http, token, "HVCDK4309", core::ToJson(local), named ? &p : nullptr,
                    named ? tag : "")
                   .code == "200";
    }
    static bool AddOneNamed(httplib::ClientImpl& http, const Player& p) {
        return AddOne(http, p, true);
    }
    static bool AddOneUnnamed(httplib::ClientImpl& http, const Player& p) {
        return AddOne(http, p, false);
    }

    // Runs op rounds times for every player, all players at once; returns the refusals.
    // The players' requests go to the servers of loadPorts_ in turn (the test's own
    // server when there are none).
    int Concurrently(const std::vector<Player>& players, int rounds,
                     bool (*op)(httplib::ClientImpl&, const Player&)) {
        std::atomic<int> refused{0};
        std::latch start(static_cast<std::ptrdiff_t>(players.size()));
        std::vector<std::thread> threads;
        std::size_t next = 0;
        for (const Player& p : players)
            threads.emplace_back(
                [&, p, port = loadPorts_.empty() ? port_ : loadPorts_[next++ % loadPorts_.size()]] {
                    httplib::ClientImpl http("127.0.0.1", port);
                    http.set_read_timeout(60, 0);
                    start.arrive_and_wait();
                    for (int i = 0; i < rounds; ++i)
                        if (!op(http, p)) ++refused;
                });
        for (auto& t : threads) t.join();
        return refused.load();
    }

    struct Loss {
        int expected = 0;
        int lost = 0;
    };

    std::vector<int> loadPorts_;

    // The three bursts: 50 joins, 50 x 10 fund increments, 50 boss hits. A serial run
    // lands every one of them, so what is missing at the end was lost. servers: how many
    // server processes over the test's database take the bursts (0: the test's own
    // server does).
    std::map<std::string, Loss> Bursts(bool merge, int servers = 0) {
        constexpr int kPlayers = 50, kDonations = 10;
        std::map<std::string, Loss> out;
        Fresh(merge);
        std::vector<std::unique_ptr<ServerProcess>> processes;
        loadPorts_.clear();
        for (int i = 0; i < servers; ++i) {
            processes.push_back(std::make_unique<ServerProcess>(
                schema_->ConnInfo(), dir_.Path() / ("server" + std::to_string(i))));
            loadPorts_.push_back(processes.back()->Port());
        }
        std::vector<Player> players;
        for (int i = 0; i < kPlayers; ++i) players.push_back(Make("burst" + std::to_string(i)));

        EXPECT_EQ(Concurrently(players, 1, &Join), 0);
        core::Gang gang = Stored<core::Gang>("HVCDK4309", 1);
        int joined = 0;
        for (const Player& p : players) joined += Find(gang.gangNumberList, p.roleId) ? 1 : 0;
        out["joins"] = {kPlayers, kPlayers - joined};

        // The donations start from a guild all players are in, joined one after another.
        httplib::ClientImpl http("127.0.0.1", port_);
        for (const Player& p : players) EXPECT_TRUE(Join(http, p));
        const double fundsBefore = Stored<core::Gang>("HVCDK4309", 1).gangGoldCurrent;
        EXPECT_EQ(Concurrently(players, kDonations, &Donate), 0);
        gang = Stored<core::Gang>("HVCDK4309", 1);
        out["fund increments"] = {
            kPlayers * kDonations,
            kPlayers * kDonations - static_cast<int>(gang.gangGoldCurrent - fundsBefore)};
        for (const Player& p : players) {
            if (!merge) break;
            core::GangGroup* row = Find(gang.gangNumberList, p.roleId);
            EXPECT_NE(row, nullptr) << p.account;
            if (!row) continue;
            EXPECT_EQ(row->contribution, kDonations) << p.account;
            EXPECT_EQ(row->allCon, kDonations) << p.account;
        }

        EXPECT_EQ(Concurrently(players, 1, &Hit), 0);
        core::WorldBoss boss = Stored<core::WorldBoss>("YHYFGEKU3", 6);
        int hits = 0;
        for (const Player& p : players)
            if (core::GangGroup* row = Find(boss.gangNumberList, p.roleId)) hits += row->allCount;
        out["boss hits"] = {kPlayers, kPlayers - hits};
        if (merge) {
            EXPECT_NEAR(boss.mIndex, 1 - 0.01 * kPlayers, 1e-4);
        }
        loadPorts_.clear();
        return out;
    }
};

// The same bursts spread over two server processes sharing one PostgreSQL database: the
// merges of one record queue across both, so again nothing is lost.
TEST_F(SharedUploads, TwoServersOverOneDatabaseLoseNothing) {
    if (!PostgresUnderTest()) GTEST_SKIP() << "needs XIUXIAN_TEST_POSTGRES (scripts/test sets it)";
    // The server processes run on the system's clock: the tokens this test's server
    // hands out must be live on it.
    clock_.Set(server::SystemClock().Now());
    for (const auto& [name, loss] : Bursts(true, 2)) {
        std::cout << "[ shared ] two servers, " << name << ": lost " << loss.lost << " of "
                  << loss.expected << "\n";
        EXPECT_EQ(loss.lost, 0) << name;
    }
}

TEST_F(SharedUploads, ConcurrentReadModifyUploadsLoseNothing) {
    std::map<std::string, Loss> lastWins = Bursts(false);
    std::map<std::string, Loss> merged = Bursts(true);
    for (const auto& [name, loss] : merged) {
        const Loss& before = lastWins[name];
        std::cout << "[ shared ] " << name << ": last upload wins lost " << before.lost << " of "
                  << before.expected << ", merged lost " << loss.lost << " of " << loss.expected
                  << "\n";
        RecordProperty(name + " lost (last upload wins)", before.lost);
        RecordProperty(name + " lost (merged)", loss.lost);
        EXPECT_EQ(loss.lost, 0) << name;
    }
}

// For every fixed account a player can write: read with the own token, log in as the
// fixed account, upload the changed record; the change is what the next reader gets.
TEST_F(SharedUploads, EachFixedAccountsCycle) {
    StartServer();
    httplib::ClientImpl http("127.0.0.1", port_);
    const Player p = Make("cycler", 7);
    struct Row {
        const char* account;
        int32_t area;
        const char* alias;
        std::function<std::string(const std::string&)> change;  // of the read JSON text
        std::function<bool(const std::string&)> landed;         // on the stored JSON text
    };
    auto withJson = [](std::function<void(nlohmann::json&)> f) {
        return [f](const std::string& text) {
            nlohmann::json j = nlohmann::json::parse(text);
            f(j);
            return j.dump();
        };
    };
    const Row rows[] = {
        {"HVCDK4309", 1, "HVCDK4309", withJson([&](nlohmann::json& j) {
             j["gangNumberList"].push_back(nlohmann::json::parse(core::ToJson(RowOf(p))));
         }),
         [&](const std::string& t) {
             return t.find("\"nickname\":\"cycler\"") != std::string::npos;
         }},
        {"HVCDK4310", 1, "HVCDK4310",
         withJson([](nlohmann::json& j) { j["gangNotice"] = "新帮规"; }),
         [](const std::string& t) { return t.find("新帮规") != std::string::npos; }},
        {"YHYFGEKU3", 6, "YHYFGEKU3", withJson([&](nlohmann::json& j) {
             nlohmann::json row = nlohmann::json::parse(core::ToJson(RowOf(p)));
             row["allHit"] = 500;
             j["gangNumberList"].push_back(row);
             j["mIndex"] = 0.9;
         }),
         [](const std::string& t) {
             return t.find("\"nickname\":\"cycler\"") != std::string::npos;
         }},
        {"48207316X9City2", 1, "48207316X9City2", withJson([&](nlohmann::json& j) {
             j["numberlist"].push_back({{"server", 7},
                                        {"nick", "cycler"},
                                        {"id", p.roleId},
                                        {"lv", 600},
                                        {"art", "天山"},
                                        {"aAttack", "2000-"},
                                        {"hit", 70},
                                        {"cNum", 70},
                                        {"cANum", 70}});
             j["cHp"] = 0.93;
         }),
         [](const std::string& t) { return t.find("\"nick\":\"cycler\"") != std::string::npos; }},
        {"30918427X208813", 1, "30918427X208813", withJson([&](nlohmann::json& j) {
             j["boss"].push_back(
                 {{"nickname", "10级"},
                  {"mIndex", 0.8},
                  {"id", 0},
                  {"title", "cycler的队伍"},
                  {"maxPeople", 6},
                  {"minPeople", 3},
                  {"kill", ""},
                  {"lsp",
                   {{{"id", std::to_string(p.roleId)},
                     {"di", "1"},
                     {"hit", 20},
                     {"nick", "cycler"}}}},
                  {"captain", {{"id", "c1"}, {"masterNick", "cycler"}, {"ce", 1}, {"area", 7}}},
                  {"error", false},
                  {"cTime", "2026-01-01 08:00:00"}});
         }),
         [](const std::string& t) { return t.find("cycler的队伍") != std::string::npos; }},
        {"DeifyRank", 7, "DeifyRank", withJson([&](nlohmann::json& j) {
             core::DeifyGroup row;
             row.id = p.roleId;
             row.nick = "cycler";
             row.ce = 9.7e18;
             j["numberlist"].push_back(nlohmann::json::parse(core::ToJson(row)));
         }),
         [](const std::string& t) { return t.find("\"nick\":\"cycler\"") != std::string::npos; }},
        {"SuoNa", 7, "SuoNa", withJson([&](nlohmann::json& j) {
             j["radioID"] = std::to_string(p.roleId);
             j["effectiveTime"] = "2026-1-1-0-1-0";
         }),
         [](const std::string& t) { return t.find("2026-1-1-0-1-0") != std::string::npos; }},
        {"SanGUO", 7, "SanGUO", withJson([&](nlohmann::json& j) {
             core::SanGuoPerson me;
             me.id = std::to_string(p.roleId);
             me.nick = "cycler";
             j["zha"]["numberlist"].push_back(nlohmann::json::parse(core::ToJson(me)));
         }),
         [](const std::string& t) { return t.find("\"nick\":\"cycler\"") != std::string::npos; }},
        {"FYZB0001", 222, "SanGUO", withJson([&](nlohmann::json& j) {
             core::FengYunPlayer me;
             me.id = p.roleId;
             me.nick = "cycler";
             me.sign = 1;
             j["player"].push_back(nlohmann::json::parse(core::ToJson(me)));
             j["reset"] = false;
         }),
         [](const std::string& t) { return t.find("\"nick\":\"cycler\"") != std::string::npos; }},
        {"PoMieACC1000", 222, "UBVEUAIW", withJson([&](nlohmann::json& j) {
             core::NiHongPlayer me;
             me.id = p.roleId;
             me.nick = "cycler";
             me.Whit = 33;
             me.time = {"2026/01/01"};  // the server's today under the test clock
             j["player"].push_back(nlohmann::json::parse(core::ToJson(me)));
         }),
         [](const std::string& t) { return t.find("\"nick\":\"cycler\"") != std::string::npos; }},
    };
    for (const Row& row : rows) {
        std::string tag;
        std::string read = Read(http, p, row.account, row.area, &tag);
        ASSERT_FALSE(read.empty()) << row.account;
        std::string token, fresh;
        ASSERT_TRUE(LogIn(http, row.account, row.area, token, fresh)) << row.account;
        EXPECT_EQ(fresh, read) << row.account;
        core::PCode c = Send(http, token, row.alias, row.change(read), &p, tag);
        EXPECT_EQ(c.code, "200") << row.account << ": " << c.message;
        std::string stored = Read(http, p, row.account, row.area);
        EXPECT_TRUE(row.landed(stored)) << row.account << ": " << stored;
    }
}

// The switches and texts of the trumpet record, and the maintenance switches of the
// other records, are the operator's: an upload that changes them is refused whole.
TEST_F(SharedUploads, ClientsCannotFlipTheOperatorsSwitches) {
    StartServer();
    httplib::ClientImpl http("127.0.0.1", port_);
    const Player p = Make("flipper", 7);
    const core::SuoNaType before = Stored<core::SuoNaType>("SuoNa", 7);
    struct Row {
        const char* name;
        const char* account;
        int32_t area;
        std::function<void(nlohmann::json&)> change;
    };
    const Row rows[] = {
        {"maintenance on", "SuoNa", 7, [](nlohmann::json& j) { j["error"] = true; }},
        {"prefix", "SuoNa", 7, [](nlohmann::json& j) { j["prefix"] = "假冒"; }},
        {"suffix", "SuoNa", 7, [](nlohmann::json& j) { j["suffix"] = "下线了"; }},
        {"named members", "SuoNa", 7,
         [](nlohmann::json& j) { j["numberlist"].push_back("冠名-我-1"); }},
        {"world boss switch", "YHYFGEKU3", 6, [](nlohmann::json& j) { j["sw"] = false; }},
        {"brawl switch", "SanGUO", 7, [](nlohmann::json& j) { j["error"] = true; }},
    };
    for (const Row& row : rows) {
        const std::string storedBefore = storage_->FindRole(row.account, row.area)->playerData1;
        std::string token, fresh;
        ASSERT_TRUE(LogIn(http, row.account, row.area, token, fresh));
        nlohmann::json j = nlohmann::json::parse(fresh);
        row.change(j);
        core::PCode c = Send(http, token, row.account, j.dump());
        EXPECT_EQ(c.code, "403") << row.name << ": " << c.message;
        EXPECT_EQ(storage_->FindRole(row.account, row.area)->playerData1, storedBefore) << row.name;
    }
    // The operator sets the switch; a trumpet upload made from the copy read before that
    // keeps it set, and the announcement lands.
    std::string token, fresh;
    ASSERT_TRUE(LogIn(http, "SuoNa", 7, token, fresh));
    ASSERT_TRUE(service_->SetMaintenance(true, std::nullopt).ok);
    nlohmann::json j = nlohmann::json::parse(fresh);
    j["radioID"] = std::to_string(p.roleId);
    EXPECT_EQ(Send(http, token, "SuoNa", j.dump()).code, "200");
    core::SuoNaType after = Stored<core::SuoNaType>("SuoNa", 7);
    EXPECT_TRUE(after.error);
    EXPECT_EQ(after.radioID, std::to_string(p.roleId));
    EXPECT_EQ(after.prefix, before.prefix);
}

// A player's rows are the player's: nobody else's upload adds, changes or removes them.
TEST_F(SharedUploads, RowsBelongToThePlayersWhoUpload) {
    StartServer();
    httplib::ClientImpl http("127.0.0.1", port_);
    const Player victim = Make("victim");
    ASSERT_TRUE(Join(http, victim));
    // The other player plays from somewhere else, so its logins act for it alone.
    source_ = "127.0.0.2";
    const Player thief = Make("thief");
    std::unique_ptr<httplib::ClientImpl> away = MakeClient();
    ASSERT_TRUE(Join(*away, thief));
    const std::string stored = storage_->FindRole("HVCDK4309", 1)->playerData1;

    struct Row {
        const char* name;
        std::function<void(core::Gang&)> change;
    };
    const Row rows[] = {
        {"takes the contribution",
         [&](core::Gang& g) { Find(g.gangNumberList, victim.roleId)->contribution = 999999; }},
        {"takes the row over",
         [&](core::Gang& g) { Find(g.gangNumberList, victim.roleId)->nickname = "thief"; }},
        {"removes the row",
         [&](core::Gang& g) {
             std::erase_if(g.gangNumberList, [&](const core::GangGroup& r) {
                 return r.id == std::to_string(victim.roleId);
             });
         }},
        {"adds a row for someone else",
         [&](core::Gang& g) {
             core::GangGroup other = RowOf(victim);
             other.id = "424242";
             g.gangNumberList.push_back(other);
         }},
        {"promotes itself with the victim's post",
         [&](core::Gang& g) { Find(g.gangNumberList, victim.roleId)->idt = 9; }},
    };
    for (const Row& row : rows) {
        core::Gang local;
        ASSERT_TRUE(core::FromJson(std::string_view(Read(*away, thief, "HVCDK4309", 1)), local).ok);
        row.change(local);
        std::string token, fresh;
        ASSERT_TRUE(LogIn(*away, "HVCDK4309", 1, token, fresh));
        core::PCode c = Send(*away, token, "HVCDK4309", core::ToJson(local), &thief);
        EXPECT_EQ(c.code, "403") << row.name << ": " << c.message;
        EXPECT_EQ(storage_->FindRole("HVCDK4309", 1)->playerData1, stored) << row.name;
    }
    // Its own row it changes, and the reset of a day's counters is anyone's.
    core::Gang local;
    ASSERT_TRUE(core::FromJson(std::string_view(Read(*away, thief, "HVCDK4309", 1)), local).ok);
    Find(local.gangNumberList, thief.roleId)->contribution = 7;
    std::string token, fresh;
    ASSERT_TRUE(LogIn(*away, "HVCDK4309", 1, token, fresh));
    EXPECT_EQ(Send(*away, token, "HVCDK4309", core::ToJson(local), &thief).code, "200");
    core::Gang after = Stored<core::Gang>("HVCDK4309", 1);
    ASSERT_NE(Find(after.gangNumberList, thief.roleId), nullptr);
    EXPECT_EQ(Find(after.gangNumberList, thief.roleId)->contribution, 7);

    // The deification ranking: one's own row only, one row per upload.
    ASSERT_TRUE(LogIn(*away, "DeifyRank", 7, token, fresh));
    core::DeifyBase deify;
    core::DeifyGroup mine;
    mine.id = thief.roleId;
    mine.nick = "thief";
    deify.numberlist.push_back(mine);
    EXPECT_EQ(Send(*away, token, "DeifyRank", core::ToJson(deify), &thief).code, "200");
    core::DeifyGroup forged = mine;
    forged.id = victim.roleId;
    forged.ce = 1;
    deify.numberlist.push_back(forged);
    core::PCode c = Send(*away, token, "DeifyRank", core::ToJson(deify), &thief);
    EXPECT_EQ(c.code, "403") << c.message;
    EXPECT_EQ(Stored<core::DeifyBase>("DeifyRank", 7).numberlist.size(), 1u);
}

// What cannot be merged is not lost: both values stay in the history.
TEST_F(SharedUploads, AnUploadThatCannotBeMergedIsKeptInTheHistory) {
    StartServer();
    httplib::ClientImpl http("127.0.0.1", port_);
    const Player p = Make("noter");
    ASSERT_TRUE(Join(http, p));
    // The player changes its row and the notice on the copy it read; meanwhile another
    // upload changes the notice too.
    core::Gang local;
    ASSERT_TRUE(core::FromJson(std::string_view(Read(http, p, "HVCDK4309", 1)), local).ok);
    core::Gang other = local;
    other.gangNotice = "甲的公告";
    std::string token, fresh;
    ASSERT_TRUE(LogIn(http, "HVCDK4309", 1, token, fresh));
    ASSERT_EQ(Send(http, token, "HVCDK4309", core::ToJson(other)).code, "200");
    local.gangNotice = "乙的公告";
    Find(local.gangNumberList, p.roleId)->contribution = 5;
    ASSERT_TRUE(LogIn(http, "HVCDK4309", 1, token, fresh));
    ASSERT_EQ(Send(http, token, "HVCDK4309", core::ToJson(local), &p).code, "200");
    core::Gang stored = Stored<core::Gang>("HVCDK4309", 1);
    EXPECT_EQ(stored.gangNotice, "乙的公告");  // the later upload, as before
    EXPECT_EQ(Find(stored.gangNumberList, p.roleId)->contribution, 5);
    int64_t roleId = storage_->FindRole("HVCDK4309", 1)->roleId;
    bool firstKept = false, secondKept = false;
    for (const server::HistoryEntry& h : storage_->History(roleId)) {
        std::string text = core::EncryptionCode::DecompressString(h.playerData1);
        firstKept = firstKept || (!h.unmerged && text.find("甲的公告") != std::string::npos);
        secondKept = secondKept || (h.unmerged && text.find("乙的公告") != std::string::npos);
    }
    EXPECT_TRUE(firstKept);
    EXPECT_TRUE(secondKept);
    // The operator sees which entry is which and can put either back.
    std::string listing = service_->ListHistory("HVCDK4309", 1).text;
    EXPECT_NE(listing.find("unmerged upload"), std::string::npos) << listing;
}

// A shared upload is merged as documents many times the size of its text; that memory
// comes from the budget, so a record whose documents could never fit is refused whole
// (it compresses to a small body, so the body's own limit does not stop it), while an
// ordinary upload under the same budget goes through.
TEST_F(SharedUploads, AnUploadsDocumentsComeFromTheMemoryBudget) {
    settings_.memoryBudgetBytes = 4 << 20;
    StartServer();
    httplib::ClientImpl http("127.0.0.1", port_);
    const std::string before = storage_->FindRole("SuoNa", 7)->playerData1;
    std::string token, fresh;
    ASSERT_TRUE(LogIn(http, "SuoNa", 7, token, fresh));
    nlohmann::json padded = nlohmann::json::parse(fresh);
    padded["pad"] = nlohmann::json::array();
    for (int i = 0; i < 70000; ++i) padded["pad"].push_back(nlohmann::json::object());
    core::PCode c = Send(http, token, "SuoNa", padded.dump());
    EXPECT_EQ(c.code, "413") << c.message;
    EXPECT_EQ(storage_->FindRole("SuoNa", 7)->playerData1, before);
    EXPECT_EQ(Send(http, token, "SuoNa", fresh).code, "200");
    // Every lease is given back, the last reply's once the server has seen it sent.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (service_->Budget().InUse() != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_EQ(service_->Budget().InUse(), 0u);
}

// Players who add the same amount at the same moment upload records equal to each other;
// every accepted upload still counts. Checked at 50 players donating 10 times and at 200
// players at once, the second time with every other processor kept busy meanwhile. An
// older client, which names neither itself nor the value it changed, is measured beside
// them: the server can only guess its origin.
TEST_F(SharedUploads, EqualIncrementsOfManyPlayersAllCount) {
    struct Run {
        const char* name;
        int players;
        int rounds;
        bool busy;
        bool named;
    };
    const Run runs[] = {{"50 x 10", 50, 10, false, true},
                        {"200 x 1, machine busy", 200, 1, true, true},
                        {"50 x 10, older clients", 50, 10, false, false}};
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        Fresh(true);
        std::vector<Player> players;
        for (int i = 0; i < run.players; ++i) players.push_back(Make("eq" + std::to_string(i)));
        const core::Gang before = Stored<core::Gang>("HVCDK4309", 1);
        std::atomic<bool> done{false};
        std::vector<std::thread> burners;
        if (run.busy)
            for (unsigned i = 0; i + 1 < std::max(2u, std::thread::hardware_concurrency()); ++i)
                burners.emplace_back([&] {
                    volatile uint64_t x = 0;
                    while (!done.load(std::memory_order_relaxed)) x = x * 31 + 7;
                });
        const int refused =
            Concurrently(players, run.rounds, run.named ? &AddOneNamed : &AddOneUnnamed);
        done = true;
        for (auto& t : burners) t.join();
        const core::Gang after = Stored<core::Gang>("HVCDK4309", 1);
        const int accepted = run.players * run.rounds - refused;
        const int funds = static_cast<int>(after.gangGoldCurrent - before.gangGoldCurrent);
        const int built = after.gangBuild.goldAttack - before.gangBuild.goldAttack;
        std::cout << "[ shared ] equal increments, " << run.name << ": " << accepted
                  << " accepted, funds lost " << accepted - funds << ", building lost "
                  << accepted - built << "\n";
        RecordProperty(std::string(run.name) + " lost", accepted - funds);
        if (!run.named) continue;
        EXPECT_EQ(refused, 0);
        EXPECT_EQ(funds, accepted);
        EXPECT_EQ(built, accepted);
    }
}

// Two players behind one address (a household router, a carrier's NAT): what one may
// write is its own, whatever the other's fixed-account login shares with it.
TEST_F(SharedUploads, PlayersBehindOneAddressCannotRewriteEachOthersRows) {
    StartServer();
    httplib::ClientImpl http("127.0.0.1", port_);
    const Player a = Make("alpha");
    const Player b = Make("bravo");
    ASSERT_TRUE(Join(http, a));
    {
        std::string tag;
        core::Gang local;
        ASSERT_TRUE(
            core::FromJson(std::string_view(Read(http, a, "HVCDK4309", 1, &tag)), local).ok);
        Find(local.gangNumberList, a.roleId)->contribution = 500;
        std::string token, fresh;
        ASSERT_TRUE(LogIn(http, "HVCDK4309", 1, token, fresh));
        ASSERT_EQ(Send(http, token, "HVCDK4309", core::ToJson(local), &a, tag).code, "200");
    }
    const std::string stored = storage_->FindRole("HVCDK4309", 1)->playerData1;
    // B, from the same address, reads the guild, logs in as the guild account and
    // uploads A's row under another nickname with contribution 0: as the game would
    // (its own token named), and as an older client (no player named).
    for (const bool named : {true, false}) {
        std::string tag;
        core::Gang local;
        ASSERT_TRUE(
            core::FromJson(std::string_view(Read(http, b, "HVCDK4309", 1, &tag)), local).ok);
        core::GangGroup* row = Find(local.gangNumberList, a.roleId);
        ASSERT_NE(row, nullptr);
        row->nickname = "bravo";
        row->contribution = 0;
        std::string token, fresh;
        ASSERT_TRUE(LogIn(http, "HVCDK4309", 1, token, fresh));
        core::PCode c = Send(http, token, "HVCDK4309", core::ToJson(local), named ? &b : nullptr,
                             named ? tag : "");
        EXPECT_EQ(c.code, "403") << (named ? "named: " : "older client: ") << c.message;
        EXPECT_EQ(storage_->FindRole("HVCDK4309", 1)->playerData1, stored);
    }
    // A token that is not a live player's names nobody.
    std::string token, fresh;
    ASSERT_TRUE(LogIn(http, "HVCDK4309", 1, token, fresh));
    Player forged = b;
    forged.token = std::string(64, 'a');
    EXPECT_EQ(Send(http, token, "HVCDK4309", fresh, &forged).code, "401");
    Player fixedAsPlayer = b;
    fixedAsPlayer.token = token;
    EXPECT_EQ(Send(http, token, "HVCDK4309", fresh, &fixedAsPlayer).code, "401");
    const core::Gang after = Stored<core::Gang>("HVCDK4309", 1);
    ASSERT_NE(Find(const_cast<std::vector<core::GangGroup>&>(after.gangNumberList), a.roleId),
              nullptr);
}

// The guild's masters: a member cannot make itself master, and without being one it
// sets nobody's post; the notice's masters and a founder of a guild with none can.
TEST_F(SharedUploads, OnlyMastersMakeMastersAndSetPosts) {
    StartServer();
    httplib::ClientImpl http("127.0.0.1", port_);
    const Player chief = Make("chief");
    const Player member = Make("member");
    const Player other = Make("other");
    for (const Player* p : {&chief, &member, &other}) ASSERT_TRUE(Join(http, *p));
    auto upload = [&](const Player& p, const std::function<void(core::Gang&)>& change) {
        std::string tag;
        core::Gang local;
        EXPECT_TRUE(
            core::FromJson(std::string_view(Read(http, p, "HVCDK4309", 1, &tag)), local).ok);
        change(local);
        std::string token, fresh;
        EXPECT_TRUE(LogIn(http, "HVCDK4309", 1, token, fresh));
        return Send(http, token, "HVCDK4309", core::ToJson(local), &p, tag);
    };
    auto entry = [](const Player& p) { return p.account + "_" + std::to_string(p.roleId); };
    // The founder of a guild without masters names itself.
    EXPECT_EQ(upload(chief, [&](core::Gang& g) { g.Master = {entry(chief)}; }).code, "200");
    const std::string stored = storage_->FindRole("HVCDK4309", 1)->playerData1;
    core::PCode c = upload(member, [&](core::Gang& g) { g.Master.push_back(entry(member)); });
    EXPECT_EQ(c.code, "403") << "self-promotion: " << c.message;
    c = upload(member, [&](core::Gang& g) { Find(g.gangNumberList, other.roleId)->idt = 9; });
    EXPECT_EQ(c.code, "403") << "a member sets a post: " << c.message;
    c = upload(member, [&](core::Gang& g) { g.Master = {entry(member)}; });
    EXPECT_EQ(c.code, "403") << "the chief replaced: " << c.message;
    EXPECT_EQ(storage_->FindRole("HVCDK4309", 1)->playerData1, stored);
    // A master's entry rewritten (its colour, as every client writes it) is anyone's.
    EXPECT_EQ(upload(member,
                     [&](core::Gang& g) {
                         g.Master = {"<color=red>" + chief.account + "</color>_" +
                                     std::to_string(chief.roleId)};
                     })
                  .code,
              "200");
    // The chief sets a post and promotes the member.
    EXPECT_EQ(
        upload(chief, [&](core::Gang& g) { Find(g.gangNumberList, other.roleId)->idt = 6; }).code,
        "200");
    EXPECT_EQ(upload(chief, [&](core::Gang& g) { g.Master.push_back(entry(member)); }).code, "200");
    core::Gang after = Stored<core::Gang>("HVCDK4309", 1);
    EXPECT_EQ(Find(after.gangNumberList, other.roleId)->idt, 6);
    EXPECT_EQ(after.Master.size(), 2u);
}

// The city boss, the team raids, the faction war and the sea boss: another player's
// row is neither changed nor removed, the record is not wiped, and what the record's
// creator keeps (the boss's level, the switches, a raid copy's make-up) stays; each
// player's own part goes through.
TEST_F(SharedUploads, EveryRecordKindKeepsItsWriteRules) {
    StartServer();
    httplib::ClientImpl http("127.0.0.1", port_);
    const Player victim = Make("victim", 7);
    const Player thief = Make("thief", 7);
    auto cycle = [&](const Player& p, const std::string& account, int32_t area,
                     const std::string& alias, const std::function<void(nlohmann::json&)>& f) {
        std::string tag;
        nlohmann::json j = nlohmann::json::parse(Read(http, p, account, area, &tag));
        f(j);
        std::string token, fresh;
        EXPECT_TRUE(LogIn(http, account, area, token, fresh));
        return Send(http, token, alias, j.dump(), &p, tag);
    };
    auto id = [](const Player& p) { return p.roleId; };
    auto idText = [](const Player& p) { return std::to_string(p.roleId); };
    // A player's own row in a record's player list: the row as filled, with its id and name.
    auto addOwnRow = [&](nlohmann::json& j, const Player& p, auto row) {
        row.id = id(p);
        row.nick = p.account;
        j["player"].push_back(nlohmann::json::parse(core::ToJson(row)));
    };
    struct Kind {
        const char* account;
        int32_t area;
        const char* alias;
        std::function<void(nlohmann::json&, const Player&)> own;  // the game's own change
        std::vector<std::pair<const char*, std::function<void(nlohmann::json&)>>> hostile;
    };
    const Kind kinds[] = {
        {"48207316X9City2",
         1,
         "48207316X9City2",
         [&](nlohmann::json& j, const Player& p) {
             j["numberlist"].push_back({{"server", 7},
                                        {"nick", p.account},
                                        {"id", id(p)},
                                        {"lv", 600},
                                        {"art", "天山"},
                                        {"aAttack", "2000-"},
                                        {"hit", 50},
                                        {"cNum", 50},
                                        {"cANum", 50}});
             j["cHp"] = j["cHp"].get<double>() - 0.01;
         },
         {{"changes another's damage", [&](nlohmann::json& j) { j["numberlist"][0]["hit"] = 0; }},
          {"puts its own row in another's place",
           [&](nlohmann::json& j) {
               j["numberlist"][0]["id"] = id(thief);
               j["numberlist"][0]["nick"] = thief.account;
           }},
          {"sets the boss's level", [&](nlohmann::json& j) { j["lv"] = 99; }},
          {"closes the boss", [&](nlohmann::json& j) { j["error"] = true; }}}},
        {"30918427X208813",
         1,
         "30918427X208813",
         [&](nlohmann::json& j, const Player& p) {
             if (j["boss"].empty())
                 j["boss"].push_back({{"nickname", "10级"},
                                      {"mIndex", 1},
                                      {"id", 0},
                                      {"title", "队伍"},
                                      {"maxPeople", 6},
                                      {"minPeople", 3},
                                      {"kill", ""},
                                      {"lsp", nlohmann::json::array()},
                                      {"captain", {{"id", "cap1"}, {"masterNick", p.account}}},
                                      {"error", false},
                                      {"cTime", "2026-01-01 08:00:00"}});
             j["boss"][0]["lsp"].push_back(
                 {{"id", idText(p)}, {"di", "1"}, {"hit", 10}, {"nick", p.account}});
             j["boss"][0]["mIndex"] = j["boss"][0]["mIndex"].get<double>() - 0.1;
         },
         {{"changes another's hit", [&](nlohmann::json& j) { j["boss"][0]["lsp"][0]["hit"] = 0; }},
          {"removes the copy", [&](nlohmann::json& j) { j["boss"] = nlohmann::json::array(); }},
          {"retitles the copy", [&](nlohmann::json& j) { j["boss"][0]["title"] = "我的"; }},
          {"takes the captaincy",
           [&](nlohmann::json& j) { j["boss"][0]["captain"]["id"] = "cap2"; }},
          {"closes the copy", [&](nlohmann::json& j) { j["boss"][0]["error"] = true; }}}},
        {"FYZB0001",
         222,
         "SanGUO",
         [&](nlohmann::json& j, const Player& p) {
             core::FengYunPlayer me;
             me.sign = 1;
             addOwnRow(j, p, me);
             j["reset"] = false;
         },
         {{"changes another's sign-up", [&](nlohmann::json& j) { j["player"][0]["sign"] = 2; }},
          {"puts its own sign-up in another's place",
           [&](nlohmann::json& j) {
               j["player"][0]["id"] = id(thief);
               j["player"][0]["nick"] = thief.account;
           }},
          {"closes the war", [&](nlohmann::json& j) { j["erro"] = true; }}}},
        {"PoMieACC1000",
         222,
         "UBVEUAIW",
         [&](nlohmann::json& j, const Player& p) {
             core::NiHongPlayer me;
             me.Whit = 40;
             me.time = {"2026/01/01"};  // the server's today under the test clock
             addOwnRow(j, p, me);
         },
         {{"changes another's damage", [&](nlohmann::json& j) { j["player"][0]["Whit"] = 0; }},
          {"removes another's row",
           [&](nlohmann::json& j) { j["player"] = nlohmann::json::array(); }},
          {"sets the boss's hit points", [&](nlohmann::json& j) { j["hp"] = 1; }}}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.account);
        core::PCode c =
            cycle(victim, k.account, k.area, k.alias, [&](nlohmann::json& j) { k.own(j, victim); });
        ASSERT_EQ(c.code, "200") << c.message;
        const std::string stored = storage_->FindRole(k.account, k.area)->playerData1;
        for (const auto& [name, change] : k.hostile) {
            c = cycle(thief, k.account, k.area, k.alias, change);
            EXPECT_EQ(c.code, "403") << name << ": " << c.message;
            EXPECT_EQ(storage_->FindRole(k.account, k.area)->playerData1, stored) << name;
        }
        // The whole record wiped, by an older client too.
        std::string token, fresh;
        ASSERT_TRUE(LogIn(http, k.account, k.area, token, fresh));
        for (const Player* as : {&thief, static_cast<const Player*>(nullptr)}) {
            c = Send(http, token, k.alias, "{}", as);
            EXPECT_EQ(c.code, "403") << "wiped: " << c.message;
        }
        EXPECT_EQ(storage_->FindRole(k.account, k.area)->playerData1, stored);
        // The thief's own part goes through beside the victim's.
        c = cycle(thief, k.account, k.area, k.alias, [&](nlohmann::json& j) { k.own(j, thief); });
        EXPECT_EQ(c.code, "200") << c.message;
    }
}

// A flood of shared uploads, each replacing a large part of the guild record: the rates
// per player and per record refuse most of it, the history keeps its byte budget, and
// the databases' logs are cut back, so the folder grows by a bounded amount however
// long the flood goes on. (Before the bounds, every upload was kept for a day: four
// clients grew the disk by hundreds of MiB a minute.)
TEST_F(SharedUploads, AFloodOfSharedUploadsGrowsTheDiskByABoundedAmount) {
    // A smaller history budget than the server's 8 MiB, so a short flood passes it.
    settings_.sharedHistory.bytes = std::size_t{2} << 20;
    StartServer();
    httplib::ClientImpl http("127.0.0.1", port_);
    std::vector<Player> players;
    for (int i = 0; i < 4; ++i) players.push_back(Make("flood" + std::to_string(i)));
    auto folderBytes = [&] {
        std::uintmax_t n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.Path()))
            if (e.is_regular_file()) n += e.file_size();
        return n;
    };
    auto largestWal = [&] {
        std::uintmax_t n = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.Path()))
            if (e.is_regular_file() && e.path().string().ends_with("-wal"))
                n = std::max<std::uintmax_t>(n, e.file_size());
        return n;
    };
    const std::uintmax_t before = folderBytes();
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> letter('a', 'z');
    constexpr int kRounds = 120;  // seconds of flood on the server's clock
    int accepted = 0, refused = 0;
    std::size_t uploadBytes = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (const Player& p : players) {
            std::string tag;
            core::Gang local;
            ASSERT_TRUE(
                core::FromJson(std::string_view(Read(http, p, "HVCDK4309", 1, &tag)), local).ok);
            local.gangNotice.clear();
            for (int i = 0; i < 40000; ++i)
                local.gangNotice.push_back(static_cast<char>(letter(rng)));
            std::string token, fresh;
            ASSERT_TRUE(LogIn(http, "HVCDK4309", 1, token, fresh));
            const std::string json = core::ToJson(local);
            uploadBytes = core::EncryptionCode::CompressString(json).size();
            const core::PCode c = Send(http, token, "HVCDK4309", json, &p, tag);
            ASSERT_TRUE(c.code == "200" || c.code == "429") << c.code << ": " << c.message;
            (c.code == "200" ? accepted : refused) += 1;
        }
        clock_.Advance(1);
    }
    const std::uintmax_t grown = folderBytes() - before;
    const std::uintmax_t wal = largestWal();
    std::cout << "[ shared ] flood of " << players.size() * kRounds << " uploads of "
              << uploadBytes / 1024 << " KiB over " << kRounds << " s: " << accepted
              << " accepted, " << refused << " refused; the folder grew by " << grown / 1024
              << " KiB (unbounded: " << accepted * uploadBytes / 1024 << " KiB), largest log "
              << wal / 1024 << " KiB\n";
    RecordProperty("disk growth KiB", static_cast<int>(grown / 1024));
    // Each player's burst and then its steady rate; the record's own rate on top.
    EXPECT_LE(accepted, static_cast<int>(players.size()) * (60 + kRounds * 30 / 60 + 1));
    EXPECT_GT(refused, 0);
    // The history's budget, the current value, and the logs cut back to their limit.
    const std::uintmax_t bound =
        settings_.sharedHistory.bytes + server::SqliteStorage::kWalKeepBytes * 2 + (4u << 20);
    EXPECT_LE(grown, bound);
    EXPECT_LE(wal, static_cast<std::uintmax_t>(server::SqliteStorage::kWalKeepBytes) +
                       4 * server::SqliteStorage::kCheckpointBytes);
    std::size_t held = 0;
    for (const server::HistoryEntry& h :
         storage_->History(storage_->FindRole("HVCDK4309", 1)->roleId))
        held += h.playerData1.size();
    EXPECT_LE(held, settings_.sharedHistory.bytes);
}

}  // namespace
}  // namespace servertest
