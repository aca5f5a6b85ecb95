// A real role server on a loopback port for the tests: a temporary data folder, a
// manual clock, cheap password hashing, known fixed-account passwords, and a client that
// posts exactly what the game posts (JSON under the form content type). Every reply the
// client receives is kept, so a test can check that none of them leaks a password.
#pragma once

#include <filesystem>
#include <functional>
#include <sys/types.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>

#include "core/wire/wire_records.hpp"
#include "server/clock.hpp"
#include "server/http_server.hpp"
#include "server/role_service.hpp"
#include "server/sqlite_storage.hpp"
#include "tests/support/server_child.hpp"

namespace servertest {

// A fresh folder under the system's temporary directory, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The backend the server's tests run on: the SQLite files of the test's folder, or, when
// XIUXIAN_TEST_POSTGRES holds a libpq connection string in key=value form (scripts/test
// starts a throwaway cluster and sets it), a schema of that database made for the test.
const char* PostgresUnderTest();

// A schema of its own in the database under test, dropped at the end.
class TestSchema {
public:
    explicit TestSchema(const std::string& conninfo);
    ~TestSchema();
    TestSchema(const TestSchema&) = delete;
    TestSchema& operator=(const TestSchema&) = delete;
    // The connection string that works in the schema.
    const std::string& ConnInfo() const { return schemaConnInfo_; }

private:
    std::string conninfo_, name_, schemaConnInfo_;
};

// The xiuxian-server executable in a process of its own, serving plain HTTP on a free
// loopback port over the given database (or the data folder's own files), with the tests'
// fixed-account passwords in a data folder of its own. Stopped (SIGTERM, then SIGKILL) when
// destroyed.
class ServerProcess {
public:
    // Waits, up to a time limit, for the server to say where it listens. An empty
    // `conninfo` keeps the accounts in the data folder's own files; `extra` are further
    // options of "serve".
    ServerProcess(const std::string& conninfo, const std::filesystem::path& dataDir,
                  const std::vector<std::string>& extra = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    int Port() const;
    // Kills it at once, as a crash or a power cut of its machine would.
    void Kill();

private:
    std::unique_ptr<testsupport::ServerChild> child_;
};

// A role uploading save after save to a server that is killed under it.
struct SaveWriter {
    std::string account, token;
    std::string acknowledged;  // the last save answered "200"
    std::string inFlight;      // a save sent without its answer yet
    // The server lost nothing acknowledged when it holds one of the two afterwards.
    bool Kept(const std::string& held) const {
        return held == acknowledged || (!inFlight.empty() && held == inFlight);
    }
};

// Every writer uploads new role saves to 127.0.0.1:port, on a thread of its own, until
// the server stops answering; `kill` is called once, when `acksBeforeKill` saves in all
// were acknowledged. Returns how many were.
int UploadUntilKilled(std::vector<SaveWriter>& writers, int port, int acksBeforeKill,
                      const std::function<void()>& kill);

// Each fixed account's password in the tests.
std::map<std::string, std::string> TestFixedPasswords();

// A save string of a small JSON text.
std::string SaveString(const std::string& json);

// Save strings the game would write, with varied texts so that compression leaves them
// long: a role string whose title text is `nick` followed by `noise` random letters, an
// equipment bag of `pieces` pieces and an item bag of `stacks` stacks.
std::string RoleSave(const std::string& nick, std::size_t noise = 0, unsigned seed = 1);
std::string EquipmentBagSave(std::size_t pieces, unsigned seed = 1);
std::string ItemBagSave(std::size_t stacks, unsigned seed = 1);

// Every "password" key anywhere in the JSON text has an empty value (true for a text
// that is not JSON or is empty).
bool PasswordsBlank(const std::string& json);

// Makes client send from the loopback address source (127.0.0.2 and so on), so that
// the server sees requests from different places; empty leaves the system's choice.
void BindSource(httplib::ClientImpl& client, const std::string& source);

struct Reply {
    int status = 0;  // HTTP status; 0 when the request failed
    std::string body;
    std::string error;  // transport error
};

// A player on the wire, as its game would speak: its account, its token, its server role
// id, and the tag of its last read of a shared record.
struct WirePlayer {
    std::string account;
    std::string token;
    int32_t roleId = 0;
    std::string tag;
    std::string Id() const { return std::to_string(roleId); }
};

class ServerFixture : public ::testing::Test {
protected:
    static constexpr int64_t kStart = 1767225600;  // 2026-01-01 00:00:00 UTC

    // Tests that need other limits set them before calling StartServer.
    void SetUp() override;
    void TearDown() override;

    void StartServer(bool tls = false);
    // A storage over the test's database (another connection to the same data when one
    // is open already).
    std::unique_ptr<server::Storage> MakeStorage();
    // Empties the test's database and folder (with no server running), as if new.
    void WipeData();
    void StopServer();

    Reply Post(const std::string& endpoint, const std::string& body);
    Reply PostRaw(const std::string& endpoint, const std::string& body,
                  const std::string& contentType);
    Reply Get(const std::string& endpoint);
    // A client of the running server, sending from source_.
    std::unique_ptr<httplib::ClientImpl> MakeClient();

    template <class T>
    Reply PostRecord(const std::string& endpoint, const T& record) {
        return Post(endpoint, core::ToJson(record));
    }

    // Registers account in area with password and optional saves; returns the PCode.
    core::PCode Register(const std::string& account, const std::string& password, int32_t area,
                         const std::string& pd1 = "", const std::string& pd2 = "",
                         const std::string& pd3 = "");
    // Logs in; returns the PGData (code 0 when the reply did not read).
    core::PGData Login(const std::string& account, const std::string& password, int32_t area);
    // Registers and logs in; returns the token.
    std::string NewPlayer(const std::string& account, int32_t area,
                          const std::string& password = "pw123456");
    // A new player of area 1 with the tests' password, logged in. P is WirePlayer or a
    // type made from it that adds what a test keeps of the player.
    template <class P = WirePlayer>
    P Join(const std::string& account) {
        P p;
        p.account = account;
        p.token = NewPlayer(account, 1);
        p.roleId = Login(account, "pw123456", 1).roleInfo.roleId;
        EXPECT_GT(p.roleId, 0) << account;
        return p;
    }
    // Posts the record; a reply other than 200 fails the test. The reply's body.
    template <class T>
    std::string Send(const std::string& endpoint, const T& request) {
        Reply r = PostRecord(endpoint, request);
        EXPECT_EQ(r.status, 200) << endpoint << ": " << r.error;
        return r.body;
    }
    // The login as a fixed account (with the tests' password of it), as the game's
    // shared-record routines make it.
    core::PGData FixedLogin(const std::string& account, int32_t area);
    // The upload of a shared record the game's routines make for `by`, from its last
    // read: the fixed account's login, then `json` as the record's new text under
    // the update type `type`, with the player's own token beside. The server's code.
    std::string UploadShared(const WirePlayer& by, const std::string& account, int32_t area,
                             int32_t type, const std::string& json);
    // Posts an update of payload with the token under the account name; ownToken: the
    // uploading player's own token, which a shared upload carries beside the fixed one.
    core::PCode Upload(const std::string& token, const std::string& account,
                       const std::string& payloadJson, const std::string& endpoint = "update",
                       const std::string& ownToken = "");

    TempDir dir_;
    // The server's clock: it moves only when the test moves it, or with the game's
    // frames when a test hands it to the game's device (the long play does).
    server::ManualClock clock_{kStart};
    server::ServiceSettings settings_;
    server::HttpOptions httpOptions_;     // host, port and TLS files are set by StartServer
    std::unique_ptr<TestSchema> schema_;  // on PostgreSQL: made at the first storage
    std::unique_ptr<server::Storage> storage_;
    std::unique_ptr<server::RoleService> service_;
    std::unique_ptr<server::HttpServer> http_;
    bool tls_ = false;
    std::string source_;  // the loopback address requests are sent from; empty: the default
    int port_ = 0;
    std::vector<std::string> replies_;  // every reply body received
    std::vector<std::string> secrets_;  // passwords the replies must never carry
};

}  // namespace servertest
