// Load on the role server over loopback TLS: 256 clients on kept-alive connections run
// each route in turn for XIUXIAN_BENCH_SECONDS (default 5 s) per route, "time" first as
// the floor the HTTP and TLS layers set. Reports requests per second and the 99th
// percentile latency of every route side by side, the commits the database made for
// the writes (group commit at synchronous=FULL), and fails when any request fails or an
// acknowledged save does not read back afterwards.
//
// The cloud save is a late-game one: a role record, an equipment bag and an item bag of
// about 630 KB of JSON together, each string checked by the server on every upload.
//
// Only 127.0.0.1 is ever contacted; every loop is bounded in time and in count.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/wire/wire_records.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/save/save_strings.hpp"
#include "server/clock.hpp"
#include "server/data_folder.hpp"
#include "server/http_server.hpp"
#include "server/role_service.hpp"
#include "server/save_check.hpp"
#include "server/sqlite_storage.hpp"
#include "bench/server/late_game_save.hpp"
#include "bench/server/temp_dir.hpp"

namespace {

const int kClients = [] {
    const char* s = std::getenv("XIUXIAN_BENCH_CLIENTS");
    int n = s ? std::atoi(s) : 256;
    return n > 0 && n <= 1024 ? n : 256;
}();
constexpr long kMaxRequestsPerClient = 2000000;
const char* kForm = "application/x-www-form-urlencoded";

double Seconds() {
    if (const char* s = std::getenv("XIUXIAN_BENCH_SECONDS")) {
        double v = std::atof(s);
        if (v > 0 && v <= 600) return v;
    }
    return 5;
}

struct Server {
    TempDir dir;
    server::SystemClock clock;
    std::unique_ptr<server::SqliteStorage> storage;
    std::unique_ptr<server::RoleService> service;
    std::unique_ptr<server::HttpServer> http;
    int port = 0;
    SSL_CTX* context = nullptr;  // the measured clients' TLS, trusting the server's certificate

    Server() {
        server::DataFolder folder{dir.path};
        // XIUXIAN_BENCH_SYNC=normal measures what synchronous=FULL costs (never for serving).
        const char* sync = std::getenv("XIUXIAN_BENCH_SYNC");
        // XIUXIAN_BENCH_SAVE_DBS: the count of save databases (the server's default else).
        const char* dbs = std::getenv("XIUXIAN_BENCH_SAVE_DBS");
        storage = std::make_unique<server::SqliteStorage>(
            folder.Database(), 8, !(sync && std::string(sync) == "normal"),
            dbs ? std::max(1, std::atoi(dbs)) : server::SqliteStorage::kDefaultSaveDatabases);
        server::ServiceSettings settings;
        settings.maxRegistrationsPerAddress = 100000;  // every client is 127.0.0.1
        service = std::make_unique<server::RoleService>(*storage, clock, settings);
        service->Seed(server::SeedSettings{}, folder.FixedPasswords());
        folder.EnsureCertificate("127.0.0.1");
        server::HttpOptions options;
        options.port = 0;
        options.certFile = folder.Certificate();
        options.keyFile = folder.Key();
        options.maxConnectionsPerAddress = 4 * kClients;
        if (const char* t = std::getenv("XIUXIAN_BENCH_THREADS"))
            options.threads = std::max(1, std::atoi(t));
        if (const char* t = std::getenv("XIUXIAN_BENCH_UPLOAD_THREADS"))
            options.uploadThreads = std::max(1, std::atoi(t));
        if (const char* t = std::getenv("XIUXIAN_BENCH_IO_THREADS"))
            options.ioThreads = std::max(1, std::atoi(t));
        options.accessLog = std::getenv("XIUXIAN_BENCH_ACCESS_LOG") != nullptr;
        http = std::make_unique<server::HttpServer>(*service, options);
        port = http->Start();
        context = SSL_CTX_new(TLS_client_method());
        if (context == nullptr ||
            SSL_CTX_load_verify_locations(context, (dir.path / "cert.pem").c_str(), nullptr) != 1)
            std::abort();
        SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);
        SSL_CTX_set_min_proto_version(context, TLS1_2_VERSION);
    }
    ~Server() { SSL_CTX_free(context); }
    std::unique_ptr<httplib::SSLClient> Client() const {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port);
        c->set_ca_cert_path((dir.path / "cert.pem").c_str());
        c->enable_server_certificate_verification(true);
        c->set_keep_alive(true);
        c->set_tcp_nodelay(true);
        // Long enough for the setup, where every client waits its turn for the slow hash.
        c->set_read_timeout(300, 0);
        return c;
    }
};

// The measured requests go through this client rather than the general one used for
// the setup: it sends each request in one write and reads the reply in as few reads as
// the TLS records allow, with no poll before each read, so the clients, which share this
// machine with the server (players' machines would not), take less of its CPU.
class LeanClient {
public:
    LeanClient(SSL_CTX* ctx, int port) : ctx_(ctx), port_(port) {}
    ~LeanClient() { Close(); }
    LeanClient(const LeanClient&) = delete;
    LeanClient& operator=(const LeanClient&) = delete;

    // One request on the kept-alive connection (opened again when the server closed it);
    // false when no whole reply came.
    bool Send(const std::string& request, int& status, std::string& body) {
        if (ssl_ == nullptr && !Open()) return false;
        if (!WriteAll(request)) {
            // The server may have closed the kept-alive connection meanwhile: once more.
            Close();
            if (!Open() || !WriteAll(request)) return false;
        }
        return ReadReply(status, body);
    }

    static std::string Get(const std::string& path) {
        return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    }
    static std::string Post(const std::string& path, const std::string& body) {
        return "POST " + path +
               " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
               "application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body;
    }

private:
    bool Open() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) return false;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int one = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // Bounded: a reply that never comes ends the request, not the benchmark.
        timeval limit{60, 0};
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            Close();
            return false;
        }
        ssl_ = SSL_new(ctx_);
        if (ssl_ == nullptr || SSL_set_fd(ssl_, fd_) != 1 ||
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_), "127.0.0.1") != 1 ||
            SSL_connect(ssl_) != 1) {
            Close();
            return false;
        }
        buffer_.clear();
        return true;
    }
    void Close() {
        if (ssl_ != nullptr) SSL_free(ssl_);
        ssl_ = nullptr;
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    bool WriteAll(const std::string& data) {
        std::size_t done = 0;
        while (done < data.size()) {
            const int n =
                SSL_write(ssl_, data.data() + done,
                          static_cast<int>(std::min<std::size_t>(data.size() - done, 1 << 30)));
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool More() {
        char chunk[64 * 1024];
        const int n = SSL_read(ssl_, chunk, sizeof chunk);
        if (n <= 0) return false;
        buffer_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
    bool ReadReply(int& status, std::string& body) {
        std::size_t end;
        while ((end = buffer_.find("\r\n\r\n")) == std::string::npos)
            if (buffer_.size() > 64 * 1024 || !More()) return Fail();
        const std::string_view head(buffer_.data(), end);
        if (head.size() < 12 || head.substr(0, 9) != "HTTP/1.1 ") return Fail();
        status = std::atoi(std::string(head.substr(9, 3)).c_str());
        std::size_t length = 0;
        bool close = false;
        for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
            const std::size_t next = head.find("\r\n", at + 2);
            std::string line(head.substr(
                at + 2, next == std::string_view::npos ? std::string_view::npos : next - at - 2));
            for (char& ch : line)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            if (line.rfind("content-length:", 0) == 0)
                length = std::strtoull(line.c_str() + 15, nullptr, 10);
            else if (line.rfind("connection:", 0) == 0 && line.find("close") != std::string::npos)
                close = true;
            at = next;
        }
        const std::size_t start = end + 4;
        while (buffer_.size() < start + length)
            if (!More()) return Fail();
        body.assign(buffer_, start, length);
        buffer_.erase(0, start + length);
        if (close) Close();
        return true;
    }
    bool Fail() {
        Close();
        return false;
    }

    SSL_CTX* ctx_;
    int port_;
    int fd_ = -1;
    SSL* ssl_ = nullptr;
    std::string buffer_;  // what was read past the last reply
};

double P99(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1,
                      static_cast<std::size_t>(static_cast<double>(v.size()) * 0.99))];
}

// CPU seconds so far: of the server's own threads (the HTTP layer's event threads, the
// handlers, the storage's), and of the whole process, clients included.
double ServerCpuSeconds() {
    double total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("MHD-", 0) != 0 && name.rfind("srv-", 0) != 0) continue;
        std::ifstream sched(task.path() / "schedstat");
        double ns = 0;
        if (sched >> ns) total += ns / 1e9;
    }
    return total;
}

double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Busy and total CPU time of the whole machine (other processes included), in ticks.
std::pair<double, double> MachineTicks() {
    std::ifstream stat("/proc/stat");
    std::string cpu;
    double v[8] = {};
    stat >> cpu;
    for (double& x : v) stat >> x;
    const double idle = v[3] + v[4];
    double all = 0;
    for (double x : v) all += x;
    return {all - idle, all};
}

// What one phase used: CPU per request of the server and of the clients, and how busy
// the machine was (a machine busy with other work leaves both fewer cores).
struct Usage {
    double serverUsPerRequest = 0, clientUsPerRequest = 0;
    double processCores = 0, machineBusy = 0;
};

struct Player_ {
    core::PlayerData login;
    std::string token;
    std::string acknowledged;  // the last playerData1 the server answered "200" for
    // This player's requests, built once: escaping 30 KB into a request each time would
    // cost the clients more CPU than the server spends on it.
    std::vector<std::string> uploadRequests;
    std::string rankRequests[2];  // by combat power, by level
    std::string listOrderRequest, loginRequest;
};

// Runs request(client, player) on every client until the deadline; returns the
// requests per second and fills the p99 and the failures.
double Phase(Server& srv, std::vector<Player_>& players,
             std::vector<std::unique_ptr<LeanClient>>& clients,
             const std::function<bool(LeanClient&, Player_&, long)>& request, double& p99,
             long& failures, Usage& usage) {
    std::mutex mutex;
    std::vector<double> all;
    long total = 0;
    failures = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds());
    const auto start = std::chrono::steady_clock::now();
    const double server0 = ServerCpuSeconds(), process0 = ProcessCpuSeconds();
    const auto machine0 = MachineTicks();
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            std::vector<double> mine;
            long n = 0, failed = 0;
            while (std::chrono::steady_clock::now() < deadline && n < kMaxRequestsPerClient) {
                auto t0 = std::chrono::steady_clock::now();
                bool ok = false;
                try {
                    ok = request(*clients[static_cast<std::size_t>(c)],
                                 players[static_cast<std::size_t>(c)], n);
                } catch (const std::exception&) {
                }
                mine.push_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                        .count());
                ++n;
                if (!ok) ++failed;
            }
            std::lock_guard lock(mutex);
            all.insert(all.end(), mine.begin(), mine.end());
            total += n;
            failures += failed;
        });
    for (auto& t : threads) t.join();
    (void)srv;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double server = ServerCpuSeconds() - server0, process = ProcessCpuSeconds() - process0;
    const auto machine1 = MachineTicks();
    const double n = static_cast<double>(std::max<long>(1, total));
    usage.serverUsPerRequest = server / n * 1e6;
    usage.clientUsPerRequest = (process - server) / n * 1e6;
    usage.processCores = process / elapsed;
    const double ticks = machine1.second - machine0.second;
    usage.machineBusy = ticks > 0 ? (machine1.first - machine0.first) / ticks : 0;
    p99 = P99(all);
    return static_cast<double>(total) / elapsed;
}

void BM_Routes(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Server srv;
        std::vector<Player_> players(kClients);
        std::vector<std::unique_ptr<httplib::SSLClient>> clients;
        for (int c = 0; c < kClients; ++c) clients.push_back(srv.Client());
        long setupFailures = 0;
        std::mutex mutex;
        // Register and log in (scrypt at the production cost happens here), and put a row
        // on the boards.
        std::vector<std::thread> setup;
        for (int c = 0; c < kClients; ++c)
            setup.emplace_back([&, c] {
                Player_& p = players[static_cast<std::size_t>(c)];
                p.login.account = "bench" + std::to_string(c) + "X";
                p.login.password = "4850525456" + std::to_string(c);
                p.login.areaId = 1;
                auto& client = *clients[static_cast<std::size_t>(c)];
                client.Post("/role", core::ToJson(p.login), kForm);
                core::PGData d;
                auto r = client.Post("/login", core::ToJson(p.login), kForm);
                bool ok = r && core::FromJson(std::string_view(r->body), d).ok && d.code == 200;
                p.token = d.token;
                core::UpRole up;
                core::PCRank row;
                row.areaId = 1;
                row.nick_name = "道友" + std::to_string(c);
                row.level = 100 + c % 97;  // the boards take levels 100 to 949
                row.ce = c * 13.5;
                up.update = core::ToJson(row);
                up.account = p.login.account;
                up.token = p.token;
                auto u = client.Post("/updateRank", core::ToJson(up), kForm);
                core::PCode code;
                ok = ok && u && core::FromJson(std::string_view(u->body), code).ok &&
                     code.code == "200";
                if (!ok) {
                    std::lock_guard lock(mutex);
                    if (++setupFailures == 1)
                        std::fprintf(stderr, "setup of %s: login %s, updateRank %s\n",
                                     p.login.account.c_str(),
                                     r ? r->body.substr(0, 120).c_str()
                                       : httplib::to_string(r.error()).c_str(),
                                     u ? u->body.substr(0, 120).c_str()
                                       : httplib::to_string(u.error()).c_str());
                }
            });
        for (auto& t : setup) t.join();
        if (setupFailures > 0) std::fprintf(stderr, "setup: %ld clients failed\n", setupFailures);
        std::size_t jsonBytes = 0, packedBytes = 0;
        std::vector<std::string> uploads;  // prepared bodies, so clients spend no time building
        std::vector<std::string> firstStrings;
        for (unsigned v = 0; v < 8; ++v) {
            core::PGSave save = LateGameSave(v + 1, jsonBytes, packedBytes);
            firstStrings.push_back(save.playerData1);
            uploads.push_back(core::ToJson(save));
        }
        for (Player_& p : players) {
            for (const std::string& update : uploads) {
                core::UpRole up;
                up.update = update;
                up.account = p.login.account;
                up.token = p.token;
                p.uploadRequests.push_back(LeanClient::Post("/update", core::ToJson(up)));
            }
            for (int k = 0; k < 2; ++k) {
                core::PGRank q;
                q.token = p.token;
                q.areaId = "1";
                q.rankType = k ? "level" : "ce";
                p.rankRequests[k] = LeanClient::Post("/getRank", core::ToJson(q));
            }
            core::PGRole q;
            q.token = p.token;
            p.listOrderRequest = LeanClient::Post("/listOrder", core::ToJson(q));
            p.loginRequest = LeanClient::Post("/login", core::ToJson(p.login));
        }
        // The setup's connections go; the measured requests have their own.
        clients.clear();
        std::vector<std::unique_ptr<LeanClient>> lean;
        for (int c = 0; c < kClients; ++c)
            lean.push_back(std::make_unique<LeanClient>(srv.context, srv.port));
        // Profilers attach from here on: what follows is the measured load only.
        std::fprintf(stderr, "setup done\n");
        state.ResumeTiming();

        struct Route {
            const char* name;
            std::function<bool(LeanClient&, Player_&, long)> request;
        };
        const std::string timeRequest = LeanClient::Get("/time");
        const std::vector<Route> routes = {
            {"time",
             [&](LeanClient& c, Player_&, long) {
                 int status = 0;
                 std::string body;
                 return c.Send(timeRequest, status, body) && status == 200;
             }},
            {"update",
             [&](LeanClient& c, Player_& p, long n) {
                 const std::size_t v = static_cast<std::size_t>(n) % uploads.size();
                 int status = 0;
                 std::string body;
                 const bool sent = c.Send(p.uploadRequests[v], status, body);
                 core::PCode code;
                 bool ok = sent && status == 200 &&
                           core::FromJson(std::string_view(body), code).ok && code.code == "200";
                 if (ok) p.acknowledged = firstStrings[v];
                 static std::atomic<bool> told{false};
                 if (!ok && !told.exchange(true))
                     std::fprintf(stderr, "update failed: %s\n",
                                  sent ? body.substr(0, 160).c_str() : "no reply");
                 return ok;
             }},
            {"getRank",
             [](LeanClient& c, Player_& p, long n) {
                 int status = 0;
                 std::string body;
                 if (!c.Send(p.rankRequests[n % 2], status, body) || status != 200) return false;
                 // Every reply is a ranking of rows; one in 64 is read whole (reading 100
                 // rows costs a client more than the server spends answering).
                 if (body.rfind(R"({"code":"200","rank":[{"rank":1,)", 0) != 0) return false;
                 if (n % 64 != 0) return true;
                 core::QueryValue v;
                 return core::FromJson(std::string_view(body), v).ok && v.code == "200" &&
                        !v.rank.empty();
             }},
            // The handler path's floor: a token check and a short reply.
            {"listOrder",
             [](LeanClient& c, Player_& p, long) {
                 int status = 0;
                 std::string body;
                 return c.Send(p.listOrderRequest, status, body) && status == 200;
             }},
            {"login",
             [](LeanClient& c, Player_& p, long) {
                 int status = 0;
                 std::string body;
                 core::PGData d;
                 return c.Send(p.loginRequest, status, body) && status == 200 &&
                        core::FromJson(std::string_view(body), d).ok && d.code == 200;
             }},
        };
        long failures = setupFailures;
        // XIUXIAN_BENCH_ROUTES=update,getRank runs only those (for profiling one route).
        const char* only = std::getenv("XIUXIAN_BENCH_ROUTES");
        for (const Route& route : routes) {
            if (only && std::string(only).find(route.name) == std::string::npos) continue;
            double p99 = 0;
            long failed = 0;
            const int64_t commits = srv.storage->Commits(), writes = srv.storage->Writes();
            Usage usage;
            double rate = Phase(srv, players, lean, route.request, p99, failed, usage);
            state.counters[std::string(route.name) + "_per_s"] = rate;
            state.counters[std::string(route.name) + "_p99_ms"] = p99;
            if (failed > 0)
                state.counters[std::string(route.name) + "_failed"] = static_cast<double>(failed);
            state.counters[std::string(route.name) + "_server_us"] = usage.serverUsPerRequest;
            std::fprintf(stderr,
                         "%-9s %8.0f req/s  p99 %8.2f ms  failed %ld  | CPU per request: server "
                         "%6.0f us, clients %6.0f us | process %4.1f cores, machine %3.0f%% busy\n",
                         route.name, rate, p99, failed, usage.serverUsPerRequest,
                         usage.clientUsPerRequest, usage.processCores, 100 * usage.machineBusy);
            if (route.name == std::string("update")) {
                const double c = static_cast<double>(srv.storage->Commits() - commits);
                state.counters["update_writes_per_commit"] =
                    c > 0 ? static_cast<double>(srv.storage->Writes() - writes) / c : 0;
            }
            failures += failed;
        }
        // Every acknowledged save must be what the server holds now.
        long lost = 0;
        for (Player_& p : players) {
            if (p.acknowledged.empty()) continue;
            std::optional<server::RoleRecord> r = srv.storage->FindRole(p.login.account, 1);
            if (!r || r->playerData1 != p.acknowledged) ++lost;
        }
        state.counters["save_json_kb"] = static_cast<double>(jsonBytes) / 1000.0;
        state.counters["save_packed_kb"] = static_cast<double>(packedBytes) / 1000.0;
        state.counters["setup_failed"] = static_cast<double>(setupFailures);
        state.counters["failed"] = static_cast<double>(failures);
        state.counters["lost_saves"] = static_cast<double>(lost);
        if (failures > 0 || lost > 0) {
            state.SkipWithError("requests failed or saves were lost");
            break;
        }
    }
}

// CPU of the server's check of one late-game upload's three save strings.
void BM_LateGameSaveCheck(benchmark::State& state) {
    server::SystemClock clock;
    std::size_t jsonBytes = 0, packedBytes = 0;
    core::PGSave save = LateGameSave(7, jsonBytes, packedBytes);
    server::MemoryBudget budget(std::size_t{1} << 30);
    server::UploadLimits limits;
    for (auto _ : state) {
        for (auto [field, value] : {std::pair{"playerData1", &save.playerData1},
                                    std::pair{"playerData2", &save.playerData2},
                                    std::pair{"playerData3", &save.playerData3}}) {
            server::SaveCheck c = server::CheckOwnSaveString(field, *value, limits, budget);
            if (!c.ok) state.SkipWithError(c.error.c_str());
        }
    }
    state.counters["save_json_kb"] = static_cast<double>(jsonBytes) / 1000.0;
    state.counters["save_packed_kb"] = static_cast<double>(packedBytes) / 1000.0;
}

// The part of that check that only decodes and inflates the three strings: the rest of
// the check is the walk over their text.
void BM_LateGameSaveInflate(benchmark::State& state) {
    std::size_t jsonBytes = 0, packedBytes = 0;
    core::PGSave save = LateGameSave(7, jsonBytes, packedBytes);
    server::MemoryBudget budget(std::size_t{1} << 30);
    server::UploadLimits limits;
    for (auto _ : state) {
        for (const std::string* value : {&save.playerData1, &save.playerData2, &save.playerData3}) {
            server::InflatedText t =
                server::InflateSaveString(*value, limits.maxDecompressedBytes, budget);
            if (!t.ok) state.SkipWithError(t.error.c_str());
            benchmark::DoNotOptimize(t.text.data());
        }
    }
}

}  // namespace

BENCHMARK(BM_LateGameSaveInflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LateGameSaveCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Routes)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

namespace {
// The storage alone: late-game own saves from many threads into one database, so the
// writer's serial part shows without the HTTP and check costs around it.
void BM_StorageOwnSaves(benchmark::State& state) {
    static std::unique_ptr<TempDir> dir;
    static std::unique_ptr<server::SqliteStorage> storage;
    static std::vector<server::OwnSave> saves;
    static std::vector<int64_t> roles;
    if (state.thread_index() == 0) {
        dir = std::make_unique<TempDir>();
        const char* sync = std::getenv("XIUXIAN_BENCH_SYNC");
        storage = std::make_unique<server::SqliteStorage>(dir->path / "roles.db", 8,
                                                          !(sync && std::string(sync) == "normal"));
        saves.clear();
        for (unsigned v = 0; v < 8; ++v) {
            std::size_t j = 0, p = 0;
            core::PGSave s = LateGameSave(v + 1, j, p);
            server::OwnSave o;
            o.playerData1 = s.playerData1;
            o.playerData2 = s.playerData2;
            o.playerData3 = s.playerData3;
            o.roleNick = "道友";
            o.roleLevel = "300";
            o.appVersion = "2.2.80";
            saves.push_back(std::move(o));
        }
        roles.clear();
        for (int i = 0; i < 256; ++i) {
            server::RoleRecord r;
            r.account = "store" + std::to_string(i);
            r.area = 1;
            storage->CreateRole(r);
            roles.push_back(r.roleId);
        }
    }
    long n = 0;
    for (auto _ : state) {
        const std::size_t who =
            static_cast<std::size_t>(state.thread_index() + n * state.threads()) % roles.size();
        server::OwnSave s = saves[static_cast<std::size_t>(n) % saves.size()];
        s.time = n;
        if (!storage->SaveOwn(roles[who], s)) state.SkipWithError("save refused");
        ++n;
    }
    state.SetItemsProcessed(n);
    if (state.thread_index() == 0) {
        state.counters["writes_per_commit"] =
            storage->Commits() > 0
                ? static_cast<double>(storage->Writes()) / static_cast<double>(storage->Commits())
                : 0;
    }
}
}  // namespace

BENCHMARK(BM_StorageOwnSaves)->Threads(1)->Threads(64)->UseRealTime()->MinTime(3);
