/*
 * Runs a real game server on the loopback address for each test and talks to it over HTTP as a
 * player's client would. ServerFixture stacks storage, service and HTTP server, on SQLite in a
 * temporary folder or, when an environment variable names a database, on PostgreSQL in a schema of
 * its own. SetUp must come before StartServer, and StartServer before the request helpers, which
 * connect to the port it stores. Requests made through Post and Get leave their bodies in a shared
 * list, and TearDown searches that list for passwords. Beside the fixture stand seeded builders of
 * save strings and a load driver for tests that kill the server.
 */
#include "tests/server/harness.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <random>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>
#include <libpq-fe.h>
#include <nlohmann/json.hpp>

#include "core/wire/fixed_accounts.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/save/save_strings.hpp"
#include "server/credentials.hpp"
#include "server/data_folder.hpp"
#include "server/postgres_storage.hpp"

namespace servertest {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "xiuxian-server-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, so the string must be mutable and
    // path_ can only be taken from it afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload is used so that a failed removal cannot throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// Null means the tests run on SQLite; a variable that is set but empty counts as unset.
const char* PostgresUnderTest() {
    const char* conninfo = std::getenv("XIUXIAN_TEST_POSTGRES");
    return conninfo && *conninfo ? conninfo : nullptr;
}

namespace {
// Runs one statement on a connection of its own and throws if it fails. Only PGRES_COMMAND_OK
// passes, so it suits statements without rows, such as CREATE and DROP; a SELECT would be reported
// as a failure.
void RunOnce(const std::string& conninfo, const std::string& sql) {
    PGconn* c = PQconnectdb(conninfo.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        // The message belongs to the connection, so it is copied before PQfinish frees it. A
        // failed connection needs PQfinish as well.
        std::string why = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("test database: " + why);
    }
    // Swallows server notices, such as the list of objects that DROP ... CASCADE takes along,
    // which libpq would otherwise print to stderr.
    PQsetNoticeProcessor(
        c, [](void*, const char*) {}, nullptr);
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    std::string why = ok ? "" : PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok) throw std::runtime_error("test database: " + why);
}
}  // namespace

// The random name keeps test processes that share one database apart. If CREATE fails the
// constructor throws, so there is no destructor run and nothing to drop.
TestSchema::TestSchema(const std::string& conninfo)
    : conninfo_(conninfo), name_("test_" + server::ToHex(server::RandomBytes(8))) {
    RunOnce(conninfo_, "CREATE SCHEMA " + name_);
    // Each connection opened with this string starts with search_path set to the schema, so
    // unqualified table names resolve there. The option is appended as keyword=value, so conninfo
    // must be in that form and not a URI.
    schemaConnInfo_ = conninfo_ + " options='-c search_path=" + name_ + "'";
}

TestSchema::~TestSchema() {
    try {
        // An exception leaving a destructor would end the process, so a failed drop is turned into
        // a test failure instead.
        RunOnce(conninfo_, "DROP SCHEMA " + name_ + " CASCADE");
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// Depends on SetUp having made schema_ under the same PostgresUnderTest condition. Both kinds of
// storage outlive StopServer, one as a file in dir_ and the other as the schema, so a restarted
// server finds the earlier data.
std::unique_ptr<server::Storage> ServerFixture::MakeStorage() {
    const char* postgres = PostgresUnderTest();
    if (!postgres) return std::make_unique<server::SqliteStorage>(dir_.Path() / "roles.sqlite3");
    return std::make_unique<server::PostgresStorage>(schema_->ConnInfo());
}

// Empties the folder but keeps it, since dir_ still owns the path. The new schema has a new name,
// so a storage made earlier still points at the dropped one: stop the server before this and start
// it again after.
void ServerFixture::WipeData() {
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path()))
        std::filesystem::remove_all(entry.path());
    if (schema_) {
        schema_.reset();
        schema_ = std::make_unique<TestSchema>(PostgresUnderTest());
    }
}

// Derived from the account name alone, so seeding, logging in and the search for leaked passwords
// agree without shared state. Accounts that are not writable get no entry.
std::map<std::string, std::string> TestFixedPasswords() {
    std::map<std::string, std::string> out;
    for (const core::FixedAccount& f : core::FixedAccounts())
        if (f.writable) out[std::string(f.account)] = "fixed-" + std::string(f.account);
    return out;
}

std::string SaveString(const std::string& json) {
    return core::EncryptionCode::CompressString(json);
}

namespace {
// mt19937 gives the same sequence for a seed everywhere, so equal seeds build equal saves. Adding
// or reordering draws in a builder changes what follows.
std::string Noise(std::mt19937& rng, std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += static_cast<char>('a' + rng() % 26);
    return out;
}
}  // namespace

// The nick and the noise share one field, so a different nick makes a different save even with the
// same seed. Random letters compress poorly, which lets noise set the size of the save.
std::string RoleSave(const std::string& nick, std::size_t noise, unsigned seed) {
    std::mt19937 rng(seed);
    auto player = std::make_unique<core::Player>();
    player->artstr = nick + Noise(rng, noise);
    return core::BuildRoleString(*player);
}

std::string EquipmentBagSave(std::size_t pieces, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<core::Equipment> bag(pieces);
    for (core::Equipment& e : bag) {
        e.id = std::to_string(rng());
        e.nickName = "灵剑" + Noise(rng, 8);
    }
    return core::BuildEquipmentBagString(bag);
}

std::string ItemBagSave(std::size_t stacks, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<core::Item> bag(stacks);
    for (core::Item& i : bag) {
        i.id = std::to_string(rng());
        i.nickName = "灵石" + Noise(rng, 6);
        // Counts run from 0 to 999, so an empty stack can occur, and a float holds each of them
        // exactly.
        i.count = static_cast<float>(rng() % 1000);
    }
    return core::BuildItemBagString(bag);
}

namespace {
// Walks objects and arrays to any depth. A "password" key passes only with an empty string: null
// or a number fails too, and {"a":[{"password":"x"}]} is false. JSON held inside a string value is
// not opened.
bool Blank(const nlohmann::json& j) {
    if (j.is_object()) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "password" &&
                !(it.value().is_string() && it.value().get<std::string>().empty()))
                return false;
            if (!Blank(it.value())) return false;
        }
    } else if (j.is_array()) {
        for (const auto& e : j)
            if (!Blank(e)) return false;
    }
    return true;
}
}  // namespace

bool PasswordsBlank(const std::string& json) {
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    // A reply that is not JSON has no password field to judge; TearDown's plain text search still
    // covers it.
    if (parsed.is_discarded()) return true;
    return Blank(parsed);
}

void ServerFixture::SetUp() {
    // Cheap hashing keeps the suite fast; the encoding and the checks are the same.
    settings_.passwordCost = server::PasswordCost{1 << 10, 8, 1};
    // Most tests register many accounts from the one loopback address.
    settings_.maxRegistrationsPerAddress = 100000;
    httpOptions_.threads = 16;
    httpOptions_.ioThreads = 2;
    for (const auto& [account, password] : TestFixedPasswords()) secrets_.push_back(password);
    // Before any server starts, in whichever process: a server forked off uses it too.
    if (const char* postgres = PostgresUnderTest())
        schema_ = std::make_unique<TestSchema>(postgres);
}

// Each layer keeps using the one before it, so the order is storage, service, HTTP server. Call
// StopServer before starting again, because assigning storage_ destroys the old storage while the
// old service would still refer to it.
void ServerFixture::StartServer(bool tls) {
    tls_ = tls;
    storage_ = MakeStorage();
    service_ = std::make_unique<server::RoleService>(*storage_, clock_, settings_);
    server::SeedSettings seed;
    seed.newestArea = 3;
    service_->Seed(seed, TestFixedPasswords());
    server::HttpOptions options = httpOptions_;
    options.host = "127.0.0.1";
    // Port 0 lets the system pick a free port, so parallel test runs do not collide; Start returns
    // the one chosen.
    options.port = 0;
    options.tls = tls;
    if (tls) {
        server::DataFolder folder{dir_.Path()};
        folder.EnsureCertificate(options.host);
        options.certFile = folder.Certificate();
        options.keyFile = folder.Key();
    }
    http_ = std::make_unique<server::HttpServer>(*service_, options);
    port_ = http_->Start();
}

// Takes the layers down in reverse, so none outlives what it refers to. Calling it twice is
// harmless, as TearDown does after a test that stopped the server itself.
void ServerFixture::StopServer() {
    http_.reset();
    service_.reset();
    storage_.reset();
}

void ServerFixture::TearDown() {
    // The server goes before the schema, so its storage is gone by the time the schema is dropped.
    StopServer();
    schema_.reset();
    // No reply of the whole test may carry a password, in a "password" field or anywhere.
    for (const std::string& body : replies_) {
        EXPECT_TRUE(PasswordsBlank(body))
            << "a reply carries a password field: " << body.substr(0, 300);
        for (const std::string& secret : secrets_) {
            // An empty secret would be found at position 0 of any body and fail every reply.
            if (secret.empty()) continue;
            EXPECT_EQ(body.find(secret), std::string::npos)
                << "a reply carries the password \"" << secret << "\": " << body.substr(0, 300);
        }
    }
}

void BindSource(httplib::ClientImpl& client, const std::string& source) {
    if (source.empty()) return;
    // The callback runs later, when the client opens its socket, so source is captured by value.
    client.set_socket_options([source](int sock) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = 0;
        if (inet_pton(AF_INET, source.c_str(), &local.sin_addr) != 1 ||
            bind(sock, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
            ADD_FAILURE() << "cannot send from " << source;
    });
}

std::unique_ptr<httplib::ClientImpl> ServerFixture::MakeClient() {
    std::unique_ptr<httplib::ClientImpl> client;
    if (tls_) {
        auto ssl = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
        // The client trusts the certificate StartServer put in the data folder and verifies
        // against it, so a TLS test also fails if that certificate does not fit 127.0.0.1.
        ssl->set_ca_cert_path((dir_.Path() / "cert.pem").c_str());
        ssl->enable_server_certificate_verification(true);
        client = std::move(ssl);
    } else {
        client = std::make_unique<httplib::ClientImpl>("127.0.0.1", port_);
    }
    BindSource(*client, source_);
    return client;
}

Reply ServerFixture::PostRaw(const std::string& endpoint, const std::string& body,
                             const std::string& contentType) {
    std::unique_ptr<httplib::ClientImpl> client = MakeClient();
    client->set_read_timeout(30, 0);
    httplib::Result r = client->Post(("/" + endpoint).c_str(), body, contentType.c_str());
    Reply reply;
    // No HTTP reply arrived at all: only the error is filled in, and nothing joins replies_.
    if (!r) {
        reply.error = httplib::to_string(r.error());
        return reply;
    }
    reply.status = r->status;
    reply.body = r->body;
    replies_.push_back(r->body);
    return reply;
}

Reply ServerFixture::Post(const std::string& endpoint, const std::string& body) {
    return PostRaw(endpoint, body, "application/x-www-form-urlencoded");
}

Reply ServerFixture::Get(const std::string& endpoint) {
    std::unique_ptr<httplib::ClientImpl> client = MakeClient();
    httplib::Result r = client->Get(("/" + endpoint).c_str());
    Reply reply;
    if (!r) {
        reply.error = httplib::to_string(r.error());
        return reply;
    }
    reply.status = r->status;
    reply.body = r->body;
    replies_.push_back(r->body);
    return reply;
}

core::PCode ServerFixture::Register(const std::string& account, const std::string& password,
                                    int32_t area, const std::string& pd1, const std::string& pd2,
                                    const std::string& pd3) {
    // Recorded before the request goes out, so the reply to the registration itself is searched as
    // well.
    secrets_.push_back(password);
    core::PlayerData p;
    p.account = account;
    p.password = password;
    p.areaId = area;
    p.nick_name = "2.2.80Android";
    p.playerData1 = pd1;
    p.playerData2 = pd2;
    p.playerData3 = pd3;
    p.message = "1";
    Reply r = PostRecord("role", p);
    core::PCode code;
    // A marker that no caller will take for "200" if the body cannot be parsed.
    code.code = "unread";
    EXPECT_EQ(r.status, 200) << r.error;
    EXPECT_TRUE(core::FromJson(std::string_view(r.body), code).ok) << r.body;
    return code;
}

core::PGData ServerFixture::Login(const std::string& account, const std::string& password,
                                  int32_t area) {
    core::PlayerData p;
    p.account = account;
    p.password = password;
    p.areaId = area;
    Reply r = PostRecord("login", p);
    core::PGData data;
    data.code = 0;
    EXPECT_EQ(r.status, 200) << r.error;
    // A failed parse may have filled part of the record, so the code is set back to 0. Unlike in
    // Register this is no test failure by itself; callers see it in the code.
    if (!core::FromJson(std::string_view(r.body), data).ok) data.code = 0;
    return data;
}

std::string ServerFixture::NewPlayer(const std::string& account, int32_t area,
                                     const std::string& password) {
    core::PCode reg = Register(account, password, area);
    EXPECT_EQ(reg.code, "200") << reg.message;
    core::PGData login = Login(account, password, area);
    EXPECT_EQ(login.code, 200) << login.message;
    return login.token;
}

// The account must be one of the writable fixed ones, since at() throws for others.
core::PGData ServerFixture::FixedLogin(const std::string& account, int32_t area) {
    core::PlayerData me;
    me.account = account;
    me.password = TestFixedPasswords().at(account);
    me.areaId = area;
    core::PGData login;
    EXPECT_TRUE(core::FromJson(std::string_view(Send("login", me)), login).ok) << account;
    return login;
}

// Logs in afresh as the fixed account on each call and sends two tokens, that of the fixed account
// and the player's own. The code is returned unchecked, so tests can expect a refusal too.
std::string ServerFixture::UploadShared(const WirePlayer& by, const std::string& account,
                                        int32_t area, int32_t type, const std::string& json) {
    const core::PGData login = FixedLogin(account, area);
    core::PGSave save;
    save.playerData1 = core::EncryptionCode::CompressString(json);
    core::UpShared up;
    up.update = core::ToJson(save);
    up.account = core::UpdateTypeAccount(type, 1, by.account);
    up.token = login.token;
    up.ownToken = by.token;
    up.base = by.tag;
    core::PCode code;
    EXPECT_TRUE(core::FromJson(std::string_view(Send("update", up)), code).ok) << account;
    return code.code;
}

core::PCode ServerFixture::Upload(const std::string& token, const std::string& account,
                                  const std::string& payloadJson, const std::string& endpoint,
                                  const std::string& ownToken) {
    core::UpShared up;
    up.update = payloadJson;
    up.account = account;
    up.token = token;
    up.ownToken = ownToken;
    Reply r = PostRecord(endpoint, up);
    core::PCode code;
    code.code = "unread";
    EXPECT_EQ(r.status, 200) << r.error;
    EXPECT_TRUE(core::FromJson(std::string_view(r.body), code).ok) << r.body;
    return code;
}

// Runs one thread per writer until the server stops answering. Afterwards acknowledged holds the
// last role string the server confirmed, which must have survived, and inFlight one sent without a
// confirmation, which may or may not have been stored. The result can exceed acksBeforeKill,
// because other writers may still be confirmed while kill runs.
int UploadUntilKilled(std::vector<SaveWriter>& writers, int port, int acksBeforeKill,
                      const std::function<void()>& kill) {
    const std::string bag = EquipmentBagSave(3), items = ItemBagSave(3);
    std::atomic<int> acks{0};
    std::atomic<bool> killed{false};
    std::vector<std::thread> threads;
    for (SaveWriter& w : writers)
        threads.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            for (int round = 0; round < 100000; ++round) {
                core::PGSave s;
                s.playerData1 = RoleSave(w.account + "-" + std::to_string(round));
                s.playerData2 = bag;
                s.playerData3 = items;
                core::UpRole up;
                up.update = core::ToJson(s);
                up.account = w.account;
                up.token = w.token;
                // Set before sending: if the server dies during the request, the test still knows
                // which save was under way.
                w.inFlight = s.playerData1;
                auto r =
                    client.Post("/update", core::ToJson(up), "application/x-www-form-urlencoded");
                core::PCode code;
                if (!r || !core::FromJson(std::string_view(r->body), code).ok)
                    return;  // the server is gone
                if (code.code != "200") continue;
                w.acknowledged = s.playerData1;
                w.inFlight.clear();
                // The atomic increment gives each thread a different count, so with acksBeforeKill
                // at 5 only the fifth confirmation calls kill, on that writer's own thread. A
                // value of 0 never matches.
                if (++acks == acksBeforeKill && !killed.exchange(true)) kill();
            }
        });
    for (auto& t : threads) t.join();
    return acks.load();
}

}  // namespace servertest
