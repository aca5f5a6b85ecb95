// Load on the role server over loopback TLS: 64 clients, each logging in, uploading its
// cloud save and reading a ranking in a loop, for 20 s (XIUXIAN_BENCH_SECONDS changes
// it); and the same clients fetching the server time, the floor the HTTP and TLS layers
// set. Reports requests per second and the 99th-percentile latency, and fails when an
// acknowledged save does not read back at the next login or at the end.
//
// Only 127.0.0.1 is ever contacted; every loop is bounded in time and in count.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "cloud/wire/fixed_accounts.hpp"
#include "cloud/wire/wire_records.hpp"
#include "data/codec/encryption_code.hpp"
#include "server/clock.hpp"
#include "server/data_folder.hpp"
#include "server/http_server.hpp"
#include "server/role_service.hpp"
#include "server/sqlite_storage.hpp"

namespace {

constexpr int kClients = 64;
constexpr long kMaxRequestsPerClient = 200000;

double Seconds() {
    if (const char* s = std::getenv("XIUXIAN_BENCH_SECONDS")) {
        double v = std::atof(s);
        if (v > 0 && v <= 600) return v;
    }
    return 20;
}

struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "xiuxian-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        path = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// One running server with its data folder, certificate and fixed accounts.
struct Server {
    TempDir dir;
    server::SystemClock clock;
    std::unique_ptr<server::SqliteStorage> storage;
    std::unique_ptr<server::RoleService> service;
    std::unique_ptr<server::HttpServer> http;
    int port = 0;

    Server() {
        server::DataFolder folder{dir.path};
        storage = std::make_unique<server::SqliteStorage>(folder.Database());
        service = std::make_unique<server::RoleService>(*storage, clock, server::ServiceSettings{});
        service->Seed(server::SeedSettings{}, folder.FixedPasswords());
        folder.EnsureCertificate("127.0.0.1");
        server::HttpOptions options;
        options.port = 0;
        options.certFile = folder.Certificate();
        options.keyFile = folder.Key();
        http = std::make_unique<server::HttpServer>(*service, options);
        port = http->Start();
    }
    std::unique_ptr<httplib::SSLClient> Client() const {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        c->set_ca_cert_path((dir.path / "cert.pem").c_str());
        c->enable_server_certificate_verification(true);
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);
        c->set_read_timeout(30, 0);
        return c;
    }
};

const char* kForm = "application/x-www-form-urlencoded";

// A save string like a role's: varied JSON, so that it stays tens of kilobytes packed.
std::string SaveString(std::mt19937& rng, int entries) {
    std::string json = "[";
    for (int i = 0; i < entries; ++i)
        json += (i ? "," : "") + std::string("{\"id\":\"") + std::to_string(rng()) + "\",\"count\":" +
                std::to_string(rng() % 100000) + "}";
    return EncryptionCode::CompressString(json + "]");
}

struct Totals {
    std::mutex mutex;
    std::vector<double> latencies;  // milliseconds
    std::vector<double> byKind[3];  // login, update, getRank
    long requests = 0;
    long failures = 0;
    long lost = 0;
    void Add(std::vector<double>& mine, long req, long fail, long lost_) {
        std::lock_guard lock(mutex);
        latencies.insert(latencies.end(), mine.begin(), mine.end());
        requests += req;
        failures += fail;
        lost += lost_;
    }
};

double P99(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * 0.99))];
}

void Report(benchmark::State& state, Totals& totals, double elapsed) {
    const char* kinds[3] = {"p99_login_ms", "p99_update_ms", "p99_getRank_ms"};
    for (int k = 0; k < 3; ++k)
        if (!totals.byKind[k].empty()) state.counters[kinds[k]] = P99(totals.byKind[k]);
    std::sort(totals.latencies.begin(), totals.latencies.end());
    double p99 = totals.latencies.empty()
                     ? 0
                     : totals.latencies[std::min(totals.latencies.size() - 1,
                                                 static_cast<std::size_t>(totals.latencies.size() * 0.99))];
    double p50 = totals.latencies.empty() ? 0 : totals.latencies[totals.latencies.size() / 2];
    state.counters["requests_per_s"] = static_cast<double>(totals.requests) / elapsed;
    state.counters["p50_ms"] = p50;
    state.counters["p99_ms"] = p99;
    state.counters["requests"] = static_cast<double>(totals.requests);
    state.counters["failed"] = static_cast<double>(totals.failures);
    state.counters["lost_saves"] = static_cast<double>(totals.lost);
    if (totals.failures > 0 || totals.lost > 0) state.SkipWithError("requests failed or saves were lost");
}

template <class F>
bool Timed(std::vector<double>& latencies, F&& request) {
    auto start = std::chrono::steady_clock::now();
    bool ok = request();
    latencies.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return ok;
}

void BM_LoginSaveRank(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Server srv;
        // Register the players first (scrypt at the production cost happens here).
        std::vector<std::thread> setup;
        for (int c = 0; c < kClients; ++c)
            setup.emplace_back([&, c] {
                PlayerData p;
                p.account = "bench" + std::to_string(c) + "X";
                p.password = "4850525456" + std::to_string(c);
                p.areaId = 1;
                srv.Client()->Post("/role", ToJson(p), kForm);
            });
        for (auto& t : setup) t.join();
        state.ResumeTiming();

        Totals totals;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds());
        auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                std::mt19937 rng(static_cast<unsigned>(c + 1));
                auto client = srv.Client();
                std::vector<double> latencies;
                long requests = 0, failures = 0, lost = 0;
                PlayerData me;
                me.account = "bench" + std::to_string(c) + "X";
                me.password = "4850525456" + std::to_string(c);
                me.areaId = 1;
                std::string acknowledged;  // last save the server answered "200" for
                while (std::chrono::steady_clock::now() < deadline && requests < kMaxRequestsPerClient) {
                    PGData login;
                    bool ok = Timed(latencies, [&] {
                        auto r = client->Post("/login", ToJson(me), kForm);
                        return r && r->status == 200 && FromJson(std::string_view(r->body), login).ok &&
                               login.code == 200;
                    });
                    ++requests;
                    if (!ok) {
                        ++failures;
                        continue;
                    }
                    if (!acknowledged.empty() && login.roleInfo.playerData1 != acknowledged) ++lost;

                    PGSave save;
                    save.playerData1 = SaveString(rng, 400);
                    save.playerData2 = SaveString(rng, 100);
                    save.playerData3 = SaveString(rng, 200);
                    save.notice = login.roleInfo.notice;
                    UpRole up;
                    up.update = ToJson(save);
                    up.account = me.account;
                    up.token = login.token;
                    PCode code;
                    ok = Timed(latencies, [&] {
                        auto r = client->Post("/update", ToJson(up), kForm);
                        return r && r->status == 200 && FromJson(std::string_view(r->body), code).ok &&
                               code.code == "200";
                    });
                    ++requests;
                    if (ok) acknowledged = save.playerData1;
                    else ++failures;

                    PGRank q;
                    q.token = login.token;
                    q.areaId = "1";
                    q.rankType = "level";
                    ok = Timed(latencies, [&] {
                        auto r = client->Post("/getRank", ToJson(q), kForm);
                        QueryValue v;
                        return r && r->status == 200 && FromJson(std::string_view(r->body), v).ok &&
                               v.code == "200";
                    });
                    ++requests;
                    if (!ok) ++failures;
                }
                // The last acknowledged save must be what the server holds now.
                if (!acknowledged.empty()) {
                    auto r = client->Post("/login", ToJson(me), kForm);
                    PGData final;
                    if (!r || !FromJson(std::string_view(r->body), final).ok ||
                        final.roleInfo.playerData1 != acknowledged)
                        ++lost;
                }
                {
                    std::lock_guard lock(totals.mutex);
                    // The loop posts login, update and getRank in turn.
                    for (std::size_t i = 0; i < latencies.size(); ++i) totals.byKind[i % 3].push_back(latencies[i]);
                }
                totals.Add(latencies, requests, failures, lost);
            });
        for (auto& t : clients) t.join();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        Report(state, totals, elapsed);
        state.ResumeTiming();
    }
}

void BM_TimeFloor(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Server srv;
        state.ResumeTiming();
        Totals totals;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds());
        auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&] {
                auto client = srv.Client();
                std::vector<double> latencies;
                long requests = 0, failures = 0;
                while (std::chrono::steady_clock::now() < deadline && requests < kMaxRequestsPerClient) {
                    bool ok = Timed(latencies, [&] {
                        auto r = client->Get("/time");
                        return r && r->status == 200;
                    });
                    ++requests;
                    if (!ok) ++failures;
                }
                totals.Add(latencies, requests, failures, 0);
            });
        for (auto& t : clients) t.join();
        double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        Report(state, totals, elapsed);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_LoginSaveRank)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_TimeFloor)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
