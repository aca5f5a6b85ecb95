// The role server as an operator scales it out: xiuxian-server processes over SQLite (one
// process) and over one PostgreSQL database (1, 2 and 4 processes), each run measured
// on the same three routes: own-save uploads, ranking reads and "time". Clients on
// kept-alive plain-HTTP loopback connections go to the processes in turn for
// XIUXIAN_BENCH_SECONDS (default 2 s) per route; the table prints requests per second
// and the 99th percentile latency of every route side by side, and the run fails when
// a request fails.
//
// PostgreSQL is used when XIUXIAN_TEST_POSTGRES holds a connection string (run it as
// "scripts/with-postgres build/release/bench/server/bench_cluster"); without one only
// the SQLite row is measured. Only 127.0.0.1 is contacted; every loop is bounded.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <libpq-fe.h>

#include "bench/server/late_game_save.hpp"
#include "bench/server/temp_dir.hpp"
#include "core/wire/wire_records.hpp"
#include "server/clock.hpp"
#include "server/credentials.hpp"
#include "server/data_folder.hpp"
#include "server/postgres_storage.hpp"
#include "server/role_service.hpp"
#include "server/sqlite_storage.hpp"
#include "tests/support/server_child.hpp"

namespace {

// Each client is one thread with its own connection and its own player. Measure spreads them by
// index, so one process serves all 32 and four processes serve 8 each.
constexpr int kClients = 32;
constexpr long kMaxRequestsPerClient = 1000000;
// The bodies sent under this type are JSON text from core::ToJson, not key=value pairs.
const char* kForm = "application/x-www-form-urlencoded";

// Text that is no number gives 0 from atof, so it falls back to 2 just as zero, negative values
// and values above 60 do. Measure reads this for both the deadline and the rate, so the two agree
// as long as the environment stays unchanged.
double Seconds() {
    if (const char* s = std::getenv("XIUXIAN_BENCH_SECONDS")) {
        const double v = std::atof(s);
        if (v > 0 && v <= 60) return v;
    }
    return 2;
}

// Runs one statement on a connection of its own. Success means PGRES_COMMAND_OK, so a statement
// that returns rows would count as failed. PQfinish also runs after a failed connect, because
// libpq hands out an object to free even then.
bool Run(const std::string& conninfo, const std::string& sql) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        // By default libpq prints notices to stderr, and DROP SCHEMA ... CASCADE raises them for
        // the objects it takes along; on a terminal they would land between the table's rows.
        PQsetNoticeProcessor(
            c, [](void*, const char*) {}, nullptr);
        PGresult* r = PQexec(c, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    PQfinish(c);
    return ok;
}

// One xiuxian-server process over `conninfo` (SQLite in `data` when empty); stopped when
// destroyed.
std::unique_ptr<testsupport::ServerChild> StartProcess(const std::filesystem::path& data,
                                                       const std::string& conninfo) {
    // Port 0 leaves the choice of a free port to the system, so several processes can run side by
    // side; the caller asks the child for the real one through Port().
    std::vector<std::string> args{XIUXIAN_SERVER_BINARY, "serve",        "--data",
                                  data.string(),         "--plain-http", "--host",
                                  "127.0.0.1",           "--port",       "0"};
    if (!conninfo.empty()) {
        args.push_back("--database");
        args.push_back(conninfo);
    }
    return std::make_unique<testsupport::ServerChild>(args);
}

struct Player {
    std::string account, token;
};

// The name selects the request and the reply check in Measure, and the other fields are its
// results. A name other than "saves" or "time" is sent to /getRank.
struct Route {
    const char* name;
    double perSecond = 0;
    double p99Ms = 0;
    long failed = 0;
};

// Players made through a service of this process over the storage (cheap hashing: the
// logins are not what is measured), each with a ranking row.
std::vector<Player> MakePlayers(server::Storage& storage, const server::DataFolder& folder) {
    server::SystemClock clock;
    server::ServiceSettings settings;
    settings.passwordCost = server::PasswordCost{1 << 10, 8, 1};
    settings.maxRegistrationsPerAddress = 100000;
    server::RoleService service(storage, clock, settings);
    service.Seed(server::SeedSettings{}, folder.FixedPasswords());
    std::vector<Player> players;
    for (int i = 0; i < kClients; ++i) {
        Player p;
        p.account = "load" + std::to_string(i);
        core::PlayerData reg;
        reg.account = p.account;
        reg.password = "pw-" + p.account;
        reg.areaId = 1;
        // The order matters: the account must exist before the login, and the login supplies the
        // token that updateRank sends. One record serves both registration and login, so the
        // credentials match.
        service.Handle("role", core::ToJson(reg), "127.0.0.1");
        core::PGData login;
        core::FromJson(std::string_view(service.Handle("login", core::ToJson(reg), "127.0.0.1")),
                       login);
        p.token = login.token;
        core::PCRank row;
        row.nick_name = p.account;
        row.icon_path = "1";
        // Levels run from 100 to 131, a different one for each player, so the level ranking has no
        // ties.
        row.level = 100 + i;
        row.areaId = 1;
        core::UpRole up;
        up.update = core::ToJson(row);
        up.account = p.account;
        up.token = p.token;
        service.Handle("updateRank", core::ToJson(up), "127.0.0.1");
        players.push_back(std::move(p));
    }
    return players;
}

// Every client sends its route's request again and again for the time given.
void Measure(Route& route, const std::vector<int>& ports, const std::vector<Player>& players,
             const std::string& saveBody) {
    // One list per client, sized before the threads start, lets each thread append without a lock;
    // only the failure count is shared, and it is atomic.
    std::vector<std::vector<double>> latencies(players.size());
    std::atomic<long> failed{0};
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(Seconds()));
    std::vector<std::thread> threads;
    const std::string name = route.name;
    for (std::size_t i = 0; i < players.size(); ++i)
        threads.emplace_back([&, i] {
            // With four ports, client 5 goes to ports[1]. The index is captured by value because
            // the loop moves on while the thread runs; the captured references stay valid because
            // the threads are joined before Measure returns.
            httplib::Client client("127.0.0.1", ports[i % ports.size()]);
            client.set_keep_alive(true);
            // A request's head and body go out in two writes: without this each waits
            // for the delayed acknowledgement of the first.
            client.set_tcp_nodelay(true);
            client.set_read_timeout(60, 0);
            const Player& p = players[i];
            // Built once before the loop, so the latencies don't include writing the JSON. It
            // stays empty for "time", which is a GET.
            std::string body;
            if (name == "saves") {
                core::UpRole up;
                // The save is already JSON text and goes in as a string field, so ToJson escapes
                // it a second time.
                up.update = saveBody;
                up.account = p.account;
                up.token = p.token;
                body = core::ToJson(up);
            } else if (name == "rankings") {
                core::PGRank q;
                q.token = p.token;
                q.areaId = "1";
                q.rankType = "level";
                q.limit = 100;
                body = core::ToJson(q);
            }
            for (long n = 0; n < kMaxRequestsPerClient && std::chrono::steady_clock::now() < end;
                 ++n) {
                const auto start = std::chrono::steady_clock::now();
                httplib::Result r = name == "time"    ? client.Get("/time")
                                    : name == "saves" ? client.Post("/update", body, kForm)
                                                      : client.Post("/getRank", body, kForm);
                // The result is tested first because it holds no response when the connection
                // failed. Status 200 alone is not enough for the two POST routes: a save must also
                // carry "200" in its body and a ranking the "rank" key.
                const bool ok =
                    r && r->status == 200 &&
                    (name != "saves" || r->body.find("\"200\"") != std::string::npos) &&
                    (name != "rankings" || r->body.find("\"rank\"") != std::string::npos);
                if (!ok) ++failed;
                // Failed requests are timed and counted too, so the figures of a route mean
                // something only when its failure count is zero.
                latencies[i].push_back(std::chrono::duration<double, std::milli>(
                                           std::chrono::steady_clock::now() - start)
                                           .count());
            }
        });
    for (auto& t : threads) t.join();
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    route.perSecond = static_cast<double>(all.size()) / Seconds();
    // With 200 samples this takes index 198, the second largest; a single sample is its own
    // percentile, and no samples give 0.
    route.p99Ms = all.empty() ? 0 : all[std::min(all.size() - 1, all.size() * 99 / 100)];
    route.failed = failed.load();
}

// The backend text is printed, goes into the counter names and is compared with "PostgreSQL" to
// choose the storage, so its spelling must match in all places.
struct Setup {
    const char* backend;
    int processes;
};

void BM_ScaleOut(benchmark::State& state) {
    const char* postgres = std::getenv("XIUXIAN_TEST_POSTGRES");
    std::vector<Setup> setups{{"SQLite", 1}};
    if (postgres && *postgres)
        for (int n : {1, 2, 4}) setups.push_back({"PostgreSQL", n});
    std::size_t jsonBytes = 0, packedBytes = 0;
    const std::string saveBody = core::ToJson(LateGameSave(7, jsonBytes, packedBytes));
    long failures = 0;
    for (auto _ : state) {
        std::printf("%-10s %5s | %10s %9s | %10s %9s | %10s %9s\n", "backend", "procs", "saves/s",
                    "p99 ms", "rankings/s", "p99 ms", "time/s", "p99 ms");
        for (const Setup& setup : setups) {
            // A new folder for every setup, so no row starts with data left by the one before. It
            // is declared ahead of the storage and the processes and therefore outlives them.
            TempDir dir;
            server::DataFolder folder{dir.path};
            // Both stay empty for SQLite: an empty conninfo makes StartProcess leave out
            // --database, and an empty schema skips the DROP below.
            std::string conninfo, schema;
            std::vector<Player> players;
            if (std::string(setup.backend) == "PostgreSQL") {
                // Six random bytes become 12 hex digits, which keeps runs sharing a database apart
                // and gives a name that needs no quoting in SQL.
                schema = "bench_" + server::ToHex(server::RandomBytes(6));
                if (!Run(postgres, "CREATE SCHEMA " + schema)) {
                    state.SkipWithError("cannot create a schema in the database");
                    return;
                }
                // Every connection opened with this string resolves unqualified table names in the
                // new schema. Appending works for the keyword=value form of a connection string,
                // not for the URI form.
                conninfo = std::string(postgres) + " options='-c search_path=" + schema + "'";
                server::PostgresStorage storage(conninfo, 2);
                players = MakePlayers(storage, folder);
            } else {
                server::SqliteStorage storage(folder.Database());
                players = MakePlayers(storage, folder);
            }
            Route routes[] = {{"saves"}, {"rankings"}, {"time"}};
            {
                // This block's end stops the servers, which must happen before the schema is
                // dropped and the folder removed: open transactions could hold locks that DROP
                // SCHEMA waits for.
                std::vector<std::unique_ptr<testsupport::ServerChild>> processes;
                std::vector<int> ports;
                for (int i = 0; i < setup.processes; ++i) {
                    try {
                        processes.push_back(StartProcess(folder.dir, conninfo));
                    } catch (const std::exception& e) {
                        std::fprintf(stderr, "%s\n", e.what());
                        state.SkipWithError("a server process did not start");
                        return;
                    }
                    ports.push_back(processes.back()->Port());
                }
                for (Route& r : routes) {
                    Measure(r, ports, players, saveBody);
                    failures += r.failed;
                }
            }
            if (!schema.empty()) Run(postgres, "DROP SCHEMA " + schema + " CASCADE");
            std::printf("%-10s %5d | %10.0f %9.2f | %10.0f %9.2f | %10.0f %9.2f\n", setup.backend,
                        setup.processes, routes[0].perSecond, routes[0].p99Ms, routes[1].perSecond,
                        routes[1].p99Ms, routes[2].perSecond, routes[2].p99Ms);
            // Gives names such as "PostgreSQL_4_saves_per_s", so the setups don't overwrite each
            // other's counters.
            const std::string key =
                std::string(setup.backend) + "_" + std::to_string(setup.processes) + "_";
            state.counters[key + "saves_per_s"] = routes[0].perSecond;
            state.counters[key + "rankings_per_s"] = routes[1].perSecond;
            state.counters[key + "time_per_s"] = routes[2].perSecond;
        }
        if (!postgres || !*postgres)
            std::printf(
                "PostgreSQL: not measured (set XIUXIAN_TEST_POSTGRES, or run through "
                "scripts/with-postgres)\n");
        std::printf("a save is %zu KB of JSON, %zu KB packed; %d clients\n", jsonBytes / 1000,
                    packedBytes / 1000, kClients);
    }
    // Checked after the table is printed, so the figures remain visible when the run is marked as
    // failed.
    if (failures > 0) state.SkipWithError("requests failed");
}
// One iteration already covers all setups: with PostgreSQL that is 4 setups of 3 routes at 2 s,
// about 24 s of load by default, and 6 s with SQLite alone.
BENCHMARK(BM_ScaleOut)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
