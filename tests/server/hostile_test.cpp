// Hostile clients against the real server: every kind of bad input gets a clean error
// and leaves the server up, the reference data intact and the database whole; memory
// stays within the budget under amplification requests; slow and flooding connections
// leave other clients served; and a server killed under write load loses no
// acknowledged save.
//
// Sizes are kept small for the normal run; XIUXIAN_SERVER_STRESS=N multiplies the
// counts (connections, requests, saves before the kill) for a longer run by hand.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "core/codec/encryption_code.hpp"
#include "core/records/item.hpp"
#include "core/records/player.hpp"
#include "server/forwarding_storage.hpp"
#include "server/record_check.hpp"
#include "tests/server/alloc_counter.hpp"
#include "tests/server/harness.hpp"

namespace servertest {
namespace {

int Stress() {
    const char* s = std::getenv("XIUXIAN_SERVER_STRESS");
    int n = s ? std::atoi(s) : 1;
    return n < 1 ? 1 : std::min(n, 100);
}

std::string Integrity(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return "cannot open";
    std::string result;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<std::string*>(out) += values[0] ? values[0] : "";
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

// ---- the record check agrees with the reader ----

// The check of an item record's text refuses exactly what the reader refuses, and with
// the reader's own message unless the text is not JSON at all.
::testing::AssertionResult CheckAgreesWithReader(const std::string& text) {
    core::Item read;
    const core::JsonResult reads = core::FromJson(std::string_view(text), read);
    const std::string check = server::recordcheck::CheckRecordText<core::Item>(text);
    if (check.empty() != reads.ok)
        return ::testing::AssertionFailure() << "the check says \"" << check << "\", the reader "
                                             << (reads.ok ? "reads it" : "\"" + reads.error + "\"");
    if (!reads.ok && reads.error.rfind("not JSON", 0) != 0 && check != reads.error)
        return ::testing::AssertionFailure()
               << "the check says \"" << check << "\", the reader \"" << reads.error << "\"";
    return ::testing::AssertionSuccess();
}

TEST(RecordCheck, AcceptsExactlyWhatTheReaderReads) {
    const char* cases[] = {
        "{}",
        R"({"id":"a","count":3,"use":true})",
        R"({"id":null,"count":2.5e3})",
        R"({"count":"three"})",
        R"({"smalltype":1.5})",
        R"({"smalltype":3000000000})",
        R"({"count":1e40})",
        R"({"use":null})",
        R"({"use":1})",
        R"({"unknown":[1,{"a":[2,null]}],"id":"x"})",
        R"({"id":"a\u0023b"})",
        "[1]",
        "5",
        R"({"id":"a"} x)",
        "{\"id\":\"\xff\"}",
        R"({"id":"a","id":"b"})",
    };
    for (const char* text : cases) {
        core::Item item;
        const bool reads = core::FromJson(std::string_view(text), item).ok;
        const std::string check = server::recordcheck::CheckRecordText<core::Item>(text);
        EXPECT_EQ(check.empty(), reads) << text << ": " << check;
    }
    // Nested records and lists of the role record, and a wrong kind deep inside.
    auto player = std::make_unique<core::Player>();
    const std::string role = core::ToJson(*player);
    EXPECT_EQ(server::recordcheck::CheckRecordText<core::Player>(role), "");
    const std::string vlBroken = R"({"vl":["a",5]})";
    EXPECT_FALSE(core::FromJson(std::string_view(vlBroken), *player).ok);
    EXPECT_EQ(server::recordcheck::CheckRecordText<core::Player>(vlBroken),
              "vl[1]: expected a text");
}

// A record as the writer writes it is walked in declaration order, and anything else
// falls back to the walk by key: both must agree with the reader, refusals naming the
// same field as the reader does.
TEST(RecordCheck, TheWritersTextAndEveryDepartureFromItCheckAsTheReaderReads) {
    core::Item item;
    item.id = "10319";
    item.nickName = "妖丹";
    item.count = 374;
    const std::string written = core::ToJson(item);
    struct Case {
        const char* find;
        const char* replace;
    };
    const Case cases[] = {
        {"", ""},                                           // as written
        {R"("id":"10319")", R"("id":10319)"},               // the first field of a wrong kind
        {R"("lockItem":false)", R"("lockItem":0)"},         // the last one
        {R"("smalltype":0)", R"("smalltype":1.5)"},         // a fraction for a whole number
        {R"("smalltype":0)", R"("smalltype":3000000000)"},  // beyond its range
        {R"("smalltype":0)", R"("smalltype":-999999999)"},  // nine digits fit
        {R"("smalltype":0)", R"("smalltype":01)"},          // not JSON
        {R"("count":374)", R"("count":1e40)"},              // beyond a float
        {R"("count":374)", R"("count":12345678.5)"},
        {R"("count":374)", R"("count":-0)"},
        {R"("gemid":"")", R"("gemid":"","extra":[1,{"a":null}])"},   // an unknown key inside
        {R"("lockItem":false})", R"("lockItem":false,"extra":1})"},  // and at the end
        {R"("lockItem":false})", R"("lockItem":false,"id":5})"},     // a repeated key
        {R"("level":0)", R"("level": 0)"},                           // spaced
        {R"("id":)", R"("\u0069d":)"},                               // an escaped key
        {R"("gemid":"","nickName":"妖丹")", R"("nickName":"妖丹","gemid":"")"},  // out of order
        {R"(,"sale":0)", ""},                                                    // a key missing
        {R"("nickName":"妖丹")", "\"nickName\":\"\xff\""},                       // not UTF-8
        {R"("nickName":"妖丹")", R"("nickName":"a\"b\n")"},                      // escapes
        {R"("use":false)", R"("use":null)"},
        {R"("lockItem":false})", R"("lockItem":false)"},  // cut short
    };
    for (const Case& c : cases) {
        std::string text = written;
        if (*c.find) {
            const std::size_t at = text.find(c.find);
            ASSERT_NE(at, std::string::npos) << c.find;
            text.replace(at, std::strlen(c.find), c.replace);
        }
        EXPECT_TRUE(CheckAgreesWithReader(text)) << text;
    }
    // A field deep in the role record, in a text otherwise as written.
    auto player = std::make_unique<core::Player>();
    std::string role = core::ToJson(*player);
    const std::string deep = R"("maxClearedXianJieLevel":0)";
    const std::size_t at = role.find(deep);
    ASSERT_NE(at, std::string::npos);
    role.replace(at, deep.size(), R"("maxClearedXianJieLevel":"x")");
    const core::JsonResult reads = core::FromJson(std::string_view(role), *player);
    ASSERT_FALSE(reads.ok);
    EXPECT_EQ(server::recordcheck::CheckRecordText<core::Player>(role), reads.error);
}

// The in-order walk reads the usual short whole numbers on a fast path of its own: every
// other spelling of a number, valid or not, must still check as the reader reads it, for
// a whole-number field and for a float field alike.
TEST(RecordCheck, NumbersOfEveryShapeCheckAsTheReaderReads) {
    core::Item item;
    item.id = "10319";
    item.count = 374;
    const std::string written = core::ToJson(item);
    const char* numbers[] = {
        "0",        "7",        "-0",         "-7",         "00",          "01",         "-01",
        "-",        "--1",      "+1",         "1.",         "1.5",         "0.0",        "1e2",
        "1E+2",     "1e-2",     "12-3",       "123456789",  "-999999999",  "1234567890", "9999999",
        "99999999", "16777217", "2147483647", "2147483648", "-2147483649", "1.0e40",     "0x10",
        "1a",       "7 ",       "\"7\"",      "true",       "null"};
    for (const char* field : {R"("smalltype":0)", R"("count":374)"}) {
        const std::size_t at = written.find(field);
        ASSERT_NE(at, std::string::npos) << field;
        const std::string key = std::string(field).substr(0, std::string(field).find(':') + 1);
        for (const char* number : numbers) {
            std::string text = written;
            text.replace(at, std::strlen(field), key + number);
            EXPECT_TRUE(CheckAgreesWithReader(text)) << key << number;
        }
    }
}

// Short texts are passed on a fast path of their own too: every kind of byte a text may
// or may not hold, at either side of where that path hands over to the reader's check.
TEST(RecordCheck, TextsOfEveryShapeCheckAsTheReaderReads) {
    core::Item item;
    item.id = "10319";
    item.nickName = "妖丹";
    const std::string written = core::ToJson(item);
    const std::string field = R"("nickName":"妖丹")";
    const std::size_t at = written.find(field);
    ASSERT_NE(at, std::string::npos);
    std::vector<std::string> texts = {"",
                                      "a",
                                      "妖丹",
                                      "\xe4\xb8",  // cut short
                                      "\xe4\xb8"
                                      "a",                 // a continuation byte missing
                                      "\xed\xa0\x80",      // a surrogate
                                      "\xed\x9f\xbf",      // just below them
                                      "\xe0\x80\x80",      // overlong
                                      "\xe0\xa0\x80",      // the first three-byte sequence
                                      "\xef\xbf\xbf",      // the last one
                                      "\xc3\xa9",          // two bytes
                                      "\xf0\x9f\x98\x80",  // four bytes
                                      "\xf4\x90\x80\x80",  // past U+10FFFF
                                      "\xff",
                                      "\x80",
                                      "\x01",
                                      "\x7f",
                                      "a\\\"b",
                                      "a\\u0041",
                                      "a\\q",
                                      "#"};
    // Longer texts, ending at and around the length passed without the reader.
    for (std::size_t n = 8; n <= 13; ++n) {
        std::string t;
        for (std::size_t k = 0; k < n; ++k) t += "丹";
        texts.push_back(t);
        texts.push_back(t + "\xff");
        texts.push_back("ab" + t);
        texts.push_back(std::string(3 * n, 'x'));
        texts.push_back(std::string(3 * n, 'x') + "\x01");
    }
    for (const std::string& value : texts) {
        std::string text = written;
        text.replace(at, field.size(), "\"nickName\":\"" + value + "\"");
        EXPECT_TRUE(CheckAgreesWithReader(text)) << value;
    }
}

// Texts one byte away from the writer's (a byte changed, dropped or added anywhere: in a
// key, in its comma, in a value) check as the reader reads them, whichever walk meets
// the change, and up to the very end of the text.
TEST(RecordCheck, TextsOneByteAwayFromTheWritersCheckAsTheReaderReads) {
    core::Item item;
    item.id = "10319";
    item.nickName = "妖丹";
    item.count = 374;
    item.smalltype = -12;
    const std::string written = core::ToJson(item);
    const char bytes[] = "0123456789-+.eE \"x{}[],:n#\\";
    std::mt19937 rng(5);
    for (int round = 0; round < 4000; ++round) {
        std::string text = written;
        const std::size_t at = rng() % text.size();
        const char b = bytes[rng() % (sizeof bytes - 1)];
        switch (rng() % 3) {
            case 0:
                text[at] = b;
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                text.insert(at, 1, b);
                break;
        }
        ASSERT_TRUE(CheckAgreesWithReader(text)) << text;
    }
}

// ---- the hostile-input table ----

class Hostile : public ServerFixture {
protected:
    // Starts the role server in a process of its own, for a test that caps or kills that
    // process: plain HTTP on a loopback port the server picks (set in port_). `prepare`
    // runs first in the child. The caller ends the process.
    void ForkServer(pid_t& child, const std::function<void()>& prepare = {}) {
        int ports[2];
        ASSERT_EQ(::pipe(ports), 0);
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ports[0]);
            if (prepare) prepare();
            std::unique_ptr<server::Storage> storage = MakeStorage();
            server::RoleService service(*storage, clock_, settings_);
            service.Seed(server::SeedSettings{}, TestFixedPasswords());
            server::HttpOptions options = httpOptions_;
            options.tls = false;
            options.host = "127.0.0.1";
            options.port = 0;
            server::HttpServer http(service, options);
            int port = http.Start();
            if (::write(ports[1], &port, sizeof port) != sizeof port) ::_exit(1);
            for (;;) ::pause();
        }
        ::close(ports[1]);
        ASSERT_EQ(::read(ports[0], &port_, sizeof port_), static_cast<ssize_t>(sizeof port_));
        ::close(ports[0]);
    }
};

std::string ZeroList(std::size_t bytes) {
    std::string s = "[0";
    s.reserve(bytes + 2);
    while (s.size() + 2 < bytes) s += ",0";
    return s + "]";
}

// Base64 of a gzip member whose trailer says `claimed` bytes whatever it holds.
std::string LyingSave(const std::string& text, uint32_t claimed) {
    std::string gz = core::EncryptionCode::Compress(text);
    for (int i = 0; i < 4; ++i)
        gz[gz.size() - 4 + static_cast<std::size_t>(i)] = static_cast<char>(claimed >> (8 * i));
    return core::EncryptionCode::ToBase64(gz);
}

TEST_F(Hostile, EveryKindOfBadInputGetsACleanErrorAndChangesNothing) {
    settings_.maxBodyBytes = 8 << 20;
    settings_.limits.maxDecompressedBytes = 4 << 20;
    StartServer();
    const std::string refRole = RoleSave("reference", 2000), refBag = EquipmentBagSave(20),
                      refItems = ItemBagSave(20);
    std::string refToken = NewPlayer("reference", 1);
    core::PGSave ref;
    ref.playerData1 = refRole;
    ref.playerData2 = refBag;
    ref.playerData3 = refItems;
    ASSERT_EQ(Upload(refToken, "reference", core::ToJson(ref)).code, "200");
    std::string token = NewPlayer("mallory", 1);
    const std::size_t roles = storage_->ListRoles(std::nullopt).size();

    auto save = [&](const std::string& pd1, const std::string& pd2, const std::string& pd3) {
        core::PGSave s;
        s.playerData1 = pd1;
        s.playerData2 = pd2;
        s.playerData3 = pd3;
        core::UpRole up;
        up.update = core::ToJson(s);
        up.account = "mallory";
        up.token = token;
        return core::ToJson(up);
    };
    auto login = [](const std::string& account, const std::string& area) {
        return R"({"account":")" + account + R"(","password":"x","areaId":)" + area + "}";
    };
    const std::string goodRole = RoleSave("m"), goodBag = EquipmentBagSave(1),
                      goodItems = ItemBagSave(1);
    std::string deep(100000, '[');

    struct Case {
        const char* kind;
        std::string endpoint;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"SQL in a field", "login", login("x' OR '1'='1", "1")},
        {"SQL in a field", "getRank",
         R"({"token":")" + token + R"(","areaId":"1) OR 1=1 --","rankType":"level"})"},
        {"SQL in a field", "getRank",
         R"({"token":")" + token + R"(","areaId":"1","rankType":"level; DROP TABLE ranks"})"},
        {"SQL in a field", "getRole",
         R"({"account":"reference","areaId":"1 OR 1=1","token":")" + token + "\"}"},
        {"path traversal", "update", save(goodRole, goodBag, "../../../../etc/passwd")},
        {"gzip bomb", "update",
         save(core::EncryptionCode::CompressString(std::string(64 << 20, '0')), goodBag,
              goodItems)},
        {"gzip bomb", "update",
         save(LyingSave(std::string(16 << 20, ' '), 100), goodBag, goodItems)},
        {"gzip bomb", "update",
         save(core::EncryptionCode::CompressString(ZeroList(2 << 20)), goodBag, goodItems)},
        {"deep JSON", "login", deep},
        {"deep JSON", "getRole", deep},
        {"deep JSON", "update",
         save(core::EncryptionCode::CompressString(deep), goodBag, goodItems)},
        {"bad UTF-8", "login", "{\"account\":\"\xff\xfe\",\"password\":\"x\",\"areaId\":1}"},
        {"bad UTF-8", "role", "{\"account\":\"a\xc0\xaf\",\"password\":\"x\",\"areaId\":1}"},
        {"huge number", "login", login("reference", "1e400")},
        {"huge number", "getRole", R"({"roleId":99999999999999999999,"token":")" + token + "\"}"},
        {"huge number", "updateRank",
         R"({"update":"{\"level\":1e20,\"areaId\":1}","account":"mallory","token":")" + token +
             "\"}"},
        {"not its record", "update",
         save(core::EncryptionCode::CompressString("[0,0,0]"), goodBag, goodItems)},
        {"not its record", "update",
         save(core::EncryptionCode::CompressString("5"), goodBag, goodItems)},
        {"not its record", "update",
         save(goodRole, core::EncryptionCode::CompressString("[1]#"), goodItems)},
        {"not its record", "update",
         save(goodRole, goodBag, core::EncryptionCode::CompressString(R"({"count":"many"}#)"))},
        {"not JSON", "update", "\x00\x01\x02 junk"},
    };
    for (const Case& c : cases) {
        Reply r = Post(c.endpoint, c.body);
        ASSERT_EQ(r.status, 200) << c.kind << " " << c.endpoint << ": " << r.error;
        core::PCode code;
        core::PGData data;
        core::PlayerData role;
        bool refused;
        if (c.endpoint == "login") {
            refused = core::FromJson(std::string_view(r.body), data).ok && data.code != 200;
        } else if (c.endpoint == "getRole") {
            refused = core::FromJson(std::string_view(r.body), role).ok && !role.message.empty() &&
                      role.account.empty();
        } else if (c.endpoint == "getRank") {
            refused = r.body.size() <= 30;  // what the game reads as a refused ranking
        } else {
            refused = core::FromJson(std::string_view(r.body), code).ok && code.code != "200" &&
                      !code.message.empty();
        }
        EXPECT_TRUE(refused) << c.kind << " " << c.endpoint << ": " << r.body.substr(0, 200);
    }

    // HTTP-level junk on raw connections: an error status or a closed connection.
    const std::vector<std::string> junk = {
        "GARBAGE\r\n\r\n",
        "GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n",
        "POST /update HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n",
        "POST /update HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n",
        "POST /update HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n",
        std::string("POST /up\0date HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", 56),
        "GET /time HTTP/1.1\r\n" + std::string(100000, 'X') + ": y\r\n\r\n",
    };
    for (const std::string& request : junk) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        timeval tv{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buf[64] = {};
        ssize_t n = ::recv(fd, buf, sizeof buf - 1, 0);
        ::close(fd);
        std::string head(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
        EXPECT_TRUE(n <= 0 || head.rfind("HTTP/1.1 4", 0) == 0 || head.rfind("HTTP/1.0 4", 0) == 0)
            << request.substr(0, 60) << " -> " << head;
    }

    EXPECT_EQ(Get("time").status, 200);
    core::PGData after = Login("reference", "pw123456", 1);
    ASSERT_EQ(after.code, 200);
    EXPECT_EQ(after.roleInfo.playerData1, refRole);
    EXPECT_EQ(after.roleInfo.playerData2, refBag);
    EXPECT_EQ(after.roleInfo.playerData3, refItems);
    EXPECT_EQ(storage_->ListRoles(std::nullopt).size(), roles)
        << "no account was created by the junk";
    StopServer();
    if (!PostgresUnderTest()) {
        EXPECT_EQ(Integrity(dir_.Path() / "roles.sqlite3"), "ok");
    }
}

// ---- strict framing ----

// Sends request on a fresh connection (left open for writing, as a client waiting for
// its answer leaves it) and reads until a reply's head is in or the server closes.
struct RawAnswer {
    std::string text;
    double seconds = 0;
};
RawAnswer Exchange(int port, const std::string& request) {
    RawAnswer out;
    const auto start = std::chrono::steady_clock::now();
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return out;
    }
    timeval tv{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    for (std::size_t sent = 0; sent < request.size();) {
        ssize_t n = ::send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;  // refused mid-body: the answer may still be there to read
        sent += static_cast<std::size_t>(n);
    }
    char buf[4096];
    auto complete = [&out] {
        const std::size_t end = out.text.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        const std::size_t at = out.text.find("Content-Length: ");
        if (at == std::string::npos || at > end) return true;
        return out.text.size() >= end + 4 + std::stoul(out.text.substr(at + 16));
    };
    while (!complete()) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return out;
}

std::string Hex(std::size_t n) {
    char text[32];
    std::snprintf(text, sizeof text, "%zx", n);
    return text;
}

std::string Chunked(std::size_t bytes) {
    std::string body;
    const std::string chunk(16384, 'a');
    for (std::size_t n = 0; n < bytes; n += chunk.size()) body += "4000\r\n" + chunk + "\r\n";
    return body + "0\r\n\r\n";
}

// A request whose framing could be read two ways, or that carries a body where none
// belongs, is answered 400 at once, before any of its body is waited for; a chunked body
// past the cap gets the refusal a stated length past it gets. Each answer comes well
// within the idle time-out and never as a bare close.
TEST_F(Hostile, AmbiguousFramingIsRefusedAtOnce) {
    settings_.maxBodyBytes = 64 * 1024;
    StartServer();
    const std::string login = R"({"account":"nobody","password":"x","areaId":1})";
    const std::string head = "POST /login HTTP/1.1\r\nHost: x\r\n";
    const std::string length = "Content-Length: " + std::to_string(login.size()) + "\r\n";
    struct Case {
        const char* name;
        std::string request;
        const char* status;  // the reply's status line starts so
        const char* body;    // and its body holds this
    };
    const std::vector<Case> cases = {
        {"two different lengths", head + length + "Content-Length: 4\r\n\r\n" + login,
         "HTTP/1.1 400", "Content-Length"},
        {"a length that is no number", head + "Content-Length: 0x10\r\n\r\n" + login,
         "HTTP/1.1 400", ""},
        {"identity then chunked",
         head + "Transfer-Encoding: identity, chunked\r\n\r\n" + Chunked(100), "HTTP/1.1 400",
         "Transfer-Encoding"},
        {"an unknown coding", head + "Transfer-Encoding: gzip\r\n\r\n" + login, "HTTP/1.1 400",
         "Transfer-Encoding"},
        {"two coding headers",
         head + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(100),
         "HTTP/1.1 400", "Transfer-Encoding"},
        {"a coding beside a length",
         head + "Transfer-Encoding: chunked\r\n" + length + "\r\n" + Chunked(100), "HTTP/1.1 400",
         "Transfer-Encoding"},
        {"a GET with a body", "GET /time HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello",
         "HTTP/1.1 400", "body"},
        {"a GET with a chunked body",
         "GET /time HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n" + Chunked(100),
         "HTTP/1.1 400", "body"},
        {"a chunked body past the cap",
         head + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(80 * 1024), "HTTP/1.1 200", "413"},
        {"a chunked body far past the cap",
         head + "Transfer-Encoding: chunked\r\n\r\n" + Chunked(4 << 20), "HTTP/1.1 200", "413"},
        // What stays accepted: one length stated twice alike, a GET with an empty one, and
        // a chunked body within the cap.
        {"one length twice", head + length + length + "\r\n" + login, "HTTP/1.1 200", "404"},
        {"a GET with length 0", "GET /time HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n",
         "HTTP/1.1 200", "time"},
        {"a chunked body within the cap",
         head + "Transfer-Encoding: chunked\r\n\r\n" + Hex(login.size()) + "\r\n" + login +
             "\r\n0\r\n\r\n",
         "HTTP/1.1 200", "404"},
    };
    for (const Case& c : cases) {
        const RawAnswer a = Exchange(port_, c.request);
        EXPECT_EQ(a.text.rfind(c.status, 0), 0u) << c.name << ": " << a.text.substr(0, 200);
        EXPECT_LT(a.seconds, 5.0) << c.name << ": answered only after " << a.seconds << " s";
        if (*c.body != '\0') {
            // The body follows the head: read what came with it.
            EXPECT_NE(a.text.find(c.body), std::string::npos) << c.name << ": " << a.text;
        }
    }
    EXPECT_EQ(Get("time").status, 200);
}

// ---- registration is limited per address ----

TEST_F(Hostile, RegistrationIsLimitedPerAddress) {
    settings_.maxRegistrationsPerAddress = 3;
    settings_.registrationWindow = 3600;
    StartServer();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Register("reg" + std::to_string(i), "pw123456", 1).code, "200");
    core::PCode refused = Register("reg3", "pw123456", 1);
    EXPECT_EQ(refused.code, "429");
    EXPECT_FALSE(storage_->FindRole("reg3", 1)) << "a refused registration creates nothing";
    // A duplicate does not count against the address; the window passing frees it.
    clock_.Advance(3601);
    EXPECT_EQ(Register("reg3", "pw123456", 1).code, "200");
}

// ---- memory stays within the budget ----

TEST_F(Hostile, AmplificationRequestsStayWithinTheMemoryBudget) {
    settings_.maxBodyBytes = 4 << 20;
    settings_.limits.maxSaveStringBytes = 1 << 20;
    settings_.limits.maxDecompressedBytes = 8 << 20;
    settings_.memoryBudgetBytes = 24 << 20;
    httpOptions_.threads = 16;
    StartServer();
    std::string token = NewPlayer("amp", 1);
    // A body of a few bytes per element, and an upload inflating 200-fold, each of a
    // kind whose document tree would cost many times its size.
    const std::string listBody = R"({"a":)" + ZeroList((4 << 20) - 64) + "}";
    std::string emptyTexts = R"({"vl":[""")";
    while (emptyTexts.size() + 8 < (8u << 20)) emptyTexts += R"(,"")";
    core::PGSave s;
    s.playerData1 = core::EncryptionCode::CompressString(emptyTexts + "]}");
    s.playerData2 = EquipmentBagSave(1);
    s.playerData3 = ItemBagSave(1);
    core::UpRole up;
    up.update = core::ToJson(s);
    up.account = "amp";
    up.token = token;
    const std::string uploadBody = core::ToJson(up);
    ASSERT_LT(uploadBody.size(), 200000u);

    const std::size_t before = AllocCounter::Live();
    AllocCounter::ResetPeak();
    const int clients = 16 * Stress();
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            AllocCounter::MarkClientThread();
            httplib::Client client("127.0.0.1", port_);
            client.set_read_timeout(60, 0);
            const bool list = c % 2 == 0;
            auto r = client.Post(list ? "/getRole" : "/update", list ? listBody : uploadBody,
                                 "application/x-www-form-urlencoded");
            if (r && r->status == 200) ++answered;
        });
    for (auto& t : threads) t.join();
    const std::size_t peak = AllocCounter::Peak() - before;
    RecordProperty("peak_bytes", std::to_string(peak));
    EXPECT_EQ(answered.load(), clients);
    // The budget, plus what a handler holds beside it (replies, records, statements).
    EXPECT_LT(peak, settings_.memoryBudgetBytes + (8u << 20)) << "peak " << peak;
    EXPECT_EQ(Get("time").status, 200);
}

// ---- memory under an address-space cap ----

// The child's memory as the kernel counts it, in MiB: "VmPeak" (address space at most)
// and "VmHWM" (resident at most).
long StatusMiB(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0) return std::atol(line.c_str() + prefix.size()) / 1024;
    return -1;
}

// A connection that asks for one reply and then reads nothing: its reply waits in the
// server for as long as the connection stays.
int SlowReader(int port, const char* source, const std::string& request) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0 ||
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(request.size())) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The server in a process capped at 4 GiB of address space, with the production
// settings (real password cost, budget, threads), under what a hostile player did to
// it: shared uploads inflating to 30 MiB of documents several at once, and 240
// connections each asking for a 9 MB save and never reading it. Throughout, the other
// players log in, save and register.
TEST_F(Hostile, UnderAnAddressSpaceCapHostileLoadsLeaveEveryoneServed) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer's shadow memory does not fit under the cap";
#endif
#if !defined(__OPTIMIZE__)
    // Six 30 MiB inflations and 240 readers are answered within the clients' minute by
    // the server as it ships, not by an unoptimised build on a busy machine.
    GTEST_SKIP() << "the loads are sized for an optimised server";
#endif
    // The cap is measured for a storage that reads records in place; the database
    // client's own buffers (a record's reply, copied again into its result) are outside
    // the memory budget.
    if (PostgresUnderTest()) GTEST_SKIP() << "the cap is sized for the SQLite storage";
    constexpr rlim_t kCap = rlim_t{4} << 30;
    settings_ = server::ServiceSettings{};
    httpOptions_ = server::HttpOptions{};
    httpOptions_.idleTimeoutSeconds = 60;  // the slow readers stay for the whole test
    pid_t child = -1;
    ASSERT_NO_FATAL_FAILURE(ForkServer(child, [&] {
        rlimit cap{kCap, kCap};
        if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(2);
        server::TuneProcessMemory();
    }));
    struct Reap {
        pid_t pid;
        ~Reap() {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    } reap{child};

    auto post = [this](const std::string& endpoint, const std::string& body) {
        httplib::Client client("127.0.0.1", port_);
        client.set_read_timeout(60, 0);
        client.set_write_timeout(60, 0);
        auto r = client.Post(("/" + endpoint).c_str(), body, "application/x-www-form-urlencoded");
        return r && r->status == 200 ? r->body : std::string();
    };
    auto login = [&](const std::string& account, const std::string& password, int32_t area) {
        core::PlayerData p;
        p.account = account;
        p.password = password;
        p.areaId = area;
        core::PGData d;
        d.code = 0;
        if (!core::FromJson(std::string_view(post("login", core::ToJson(p))), d).ok) d.code = 0;
        return d;
    };
    auto enroll = [&](const std::string& account, const std::string& pd1, const std::string& pd2,
                      const std::string& pd3) -> std::string {
        core::PlayerData p;
        p.account = account;
        p.password = "pw-" + account;
        p.areaId = 1;
        p.nick_name = "2.2.80Android";
        p.playerData1 = pd1;
        p.playerData2 = pd2;
        p.playerData3 = pd3;
        p.message = "1";
        core::PCode code;
        core::FromJson(std::string_view(post("role", core::ToJson(p))), code);
        return code.code == "200" ? code.code : code.code + " " + code.message;
    };
    auto save = [&](const std::string& account, const std::string& token, int round) {
        core::PGSave s;
        s.playerData1 = RoleSave(account + "-" + std::to_string(round));
        s.playerData2 = EquipmentBagSave(3);
        s.playerData3 = ItemBagSave(3);
        core::UpRole up;
        up.update = core::ToJson(s);
        up.account = account;
        up.token = token;
        core::PCode code;
        core::FromJson(std::string_view(post("update", core::ToJson(up))), code);
        return code.code;
    };

    // Twelve players, and one with a save near the largest the checks let through (a
    // role string at the size cap, bags at the inflated cap): about 5.6 MB.
    const int players = 12;
    for (int i = 0; i < players; ++i)
        ASSERT_EQ(enroll("player" + std::to_string(i), RoleSave("p"), EquipmentBagSave(2),
                         ItemBagSave(2)),
                  "200");
    const std::string bigRole = RoleSave("big", 5'000'000, 7);
    const std::string bigBag = EquipmentBagSave(26'000, 8);
    const std::string bigItems = ItemBagSave(40'000, 9);
    const std::size_t bigBytes = bigRole.size() + bigBag.size() + bigItems.size();
    RecordProperty("big_save_bytes", std::to_string(bigBytes));
    ASSERT_GT(bigBytes, 5'000'000u);
    // A registration carries only what a new role can be: the big save is uploaded.
    ASSERT_EQ(enroll("big", RoleSave("b"), EquipmentBagSave(1), ItemBagSave(1)), "200");
    {
        core::PGSave s;
        s.playerData1 = bigRole;
        s.playerData2 = bigBag;
        s.playerData3 = bigItems;
        core::UpRole up;
        up.update = core::ToJson(s);
        up.account = "big";
        up.token = login("big", "pw-big", 1).token;
        core::PCode code;
        core::FromJson(std::string_view(post("update", core::ToJson(up))), code);
        ASSERT_EQ(code.code, "200") << code.message;
    }
    const std::string readerToken = login("player0", "pw-player0", 1).token;
    ASSERT_FALSE(readerToken.empty());

    // Shared uploads whose text inflates to 30 MiB of empty objects, four at once.
    std::string guildToken, fresh;
    {
        core::PGData fixed = login("HVCDK4309", "fixed-HVCDK4309", 1);
        ASSERT_EQ(fixed.code, 200) << fixed.message;
        guildToken = fixed.token;
        fresh = core::EncryptionCode::DecompressString(fixed.roleInfo.playerData1);
    }
    std::string padded = fresh;
    ASSERT_EQ(padded.back(), '}');
    padded.pop_back();
    padded += R"(,"pad":[{})";
    padded.reserve(30u << 20);
    while (padded.size() < (30u << 20)) padded += ",{}";
    padded += "]}";
    core::PGSave bomb;
    bomb.playerData1 = core::EncryptionCode::CompressString(padded);
    std::string().swap(padded);
    core::UpRole bombUp;
    bombUp.update = core::ToJson(bomb);
    bombUp.account = "HVCDK4309";
    bombUp.token = guildToken;
    const std::string bombBody = core::ToJson(bombUp);
    RecordProperty("inflating_upload_bytes", std::to_string(bombBody.size()));
    std::map<std::string, int> bombAnswers;
    {
        std::mutex m;
        std::vector<std::thread> uploads;
        for (int i = 0; i < 6; ++i)
            uploads.emplace_back([&] {
                core::PCode c;
                c.code = "no reply";
                core::FromJson(std::string_view(post("update", bombBody)), c);
                std::lock_guard lock(m);
                ++bombAnswers[c.code];
            });
        for (auto& t : uploads) t.join();
    }
    for (const auto& [code, n] : bombAnswers) {
        RecordProperty("inflating_uploads_" + code, std::to_string(n));
        EXPECT_TRUE(code == "200" || code == "413" || code == "503") << n << " answered " << code;
    }

    // 240 readers of the big save from four addresses, none reading its reply.
    core::PGRole ask;
    ask.account = "big";
    ask.areaId = "1";
    ask.token = readerToken;
    const std::string askBody = core::ToJson(ask);
    const std::string askRequest =
        "POST /getRole HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(askBody.size()) + "\r\n\r\n" + askBody;
    std::vector<int> readers;
    const char* sources[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    for (int i = 0; i < 240; ++i) {
        int fd = SlowReader(port_, sources[i % 4], askRequest);
        if (fd >= 0) readers.push_back(fd);
    }
    EXPECT_EQ(readers.size(), 240u);
    // Every reader's request has been answered (or refused) once the server has sent
    // something to each; what it holds for them is then what it holds.
    int started = 0;
    for (int fd : readers) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 30000) == 1) ++started;
    }
    EXPECT_EQ(started, static_cast<int>(readers.size()));

    // With all of that held: every player logs in and saves, and six newcomers register.
    std::atomic<int> loggedIn{0}, saved{0}, registered{0};
    {
        std::vector<std::thread> clients;
        for (int i = 0; i < players; ++i)
            clients.emplace_back([&, i] {
                const std::string account = "player" + std::to_string(i);
                core::PGData d = login(account, "pw-" + account, 1);
                if (d.code != 200) {
                    ADD_FAILURE() << account << " login: " << d.code << " " << d.message;
                    return;
                }
                ++loggedIn;
                if (save(account, d.token, 1) == "200") ++saved;
            });
        for (int i = 0; i < 6; ++i)
            clients.emplace_back([&, i] {
                if (enroll("newcomer" + std::to_string(i), RoleSave("n"), EquipmentBagSave(1),
                           ItemBagSave(1)) == "200")
                    ++registered;
            });
        for (auto& t : clients) t.join();
    }
    const long peak = StatusMiB(child, "VmPeak"), resident = StatusMiB(child, "VmHWM");
    RecordProperty("server_address_space_peak_mib", std::to_string(peak));
    RecordProperty("server_resident_peak_mib", std::to_string(resident));
    std::printf("big save %zu bytes; inflating upload %zu bytes;", bigBytes, bombBody.size());
    for (const auto& [code, n] : bombAnswers) std::printf(" %d answered %s;", n, code.c_str());
    std::printf(" server peak: %ld MiB of address space, %ld MiB resident\n", peak, resident);
    EXPECT_EQ(loggedIn.load(), players);
    EXPECT_EQ(saved.load(), players);
    EXPECT_EQ(registered.load(), 6);
    for (int fd : readers) ::close(fd);
    // The existing players' passwords still read right, and nothing locked them out.
    core::PGData again = login("player5", "pw-player5", 1);
    EXPECT_EQ(again.code, 200) << again.message;
}

// ---- slow and flooding connections ----

struct Tls {
    SSL_CTX* ctx = nullptr;
    Tls() {
        ctx = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_verify(ctx, SSL_VERIFY_NONE, nullptr);
    }
    ~Tls() { SSL_CTX_free(ctx); }
};

struct TlsConnection {
    int fd = -1;
    SSL* ssl = nullptr;
    ~TlsConnection() {
        if (ssl) SSL_free(ssl);
        if (fd >= 0) ::close(fd);
    }
};

// Connects from `source` and finishes the TLS handshake; false when refused.
bool Connect(TlsConnection& c, Tls& tls, const char* source, int port) {
    c.fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source, &from.sin_addr);
    if (::bind(c.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) return false;
    timeval tv{5, 0};
    ::setsockopt(c.fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(c.fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(c.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return false;
    c.ssl = SSL_new(tls.ctx);
    SSL_set_fd(c.ssl, c.fd);
    return SSL_connect(c.ssl) == 1;
}

TEST_F(Hostile, SlowAndFloodingConnectionsLeaveOtherClientsServed) {
    httpOptions_.requestDeadlineMs = 3000;
    httpOptions_.maxConnectionsPerAddress = 64;
    StartServer(/*tls=*/true);
    Tls tls;
    // 120 connections that finish TLS and send the start of a head, then nothing more.
    std::vector<std::unique_ptr<TlsConnection>> slow;
    int accepted = 0;
    // Past the first connection's deadline the server may rightly have freed its slot, so
    // only connections made before it show the limit.
    const auto cutoff = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(httpOptions_.requestDeadlineMs);
    for (int i = 0; i < 120 * Stress() && std::chrono::steady_clock::now() < cutoff; ++i) {
        auto c = std::make_unique<TlsConnection>();
        if (Connect(*c, tls, "127.0.0.1", port_) && SSL_write(c->ssl, "GET /ti", 7) == 7)
            ++accepted;
        slow.push_back(std::move(c));
    }
    EXPECT_GE(accepted, 1);
    EXPECT_LE(accepted, 64) << "the limit per address holds";
    // And one connection flooding headers.
    TlsConnection flood;
    ASSERT_TRUE(Connect(flood, tls, "127.0.0.3", port_));
    std::thread flooder([&] {
        AllocCounter::MarkClientThread();
        std::string head = "GET /time HTTP/1.1\r\nHost: x\r\n";
        for (int i = 0; i < 200000; ++i) head += "X-" + std::to_string(i) + ": y\r\n";
        SSL_write(flood.ssl, head.data(), static_cast<int>(head.size()));
    });

    // Another client still gets the time within a second.
    TlsConnection other;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(Connect(other, tls, "127.0.0.2", port_));
    const std::string get = "GET /time HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    ASSERT_EQ(SSL_write(other.ssl, get.data(), static_cast<int>(get.size())),
              static_cast<int>(get.size()));
    char buf[512] = {};
    int n = SSL_read(other.ssl, buf, sizeof buf - 1);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, 12), "HTTP/1.1 200");
    EXPECT_LT(ms, 1000.0);

    // The flood is refused, and the slow heads are cut at the deadline.
    flooder.join();
    n = SSL_read(flood.ssl, buf, sizeof buf - 1);
    EXPECT_TRUE(n <= 0 || std::string(buf, 10) == "HTTP/1.1 4") << std::string(buf, n > 0 ? n : 0);
    for (auto& c : slow) {
        if (c->ssl == nullptr) continue;
        n = SSL_read(c->ssl, buf, sizeof buf - 1);  // blocks until the server closes (5 s at most)
        EXPECT_LE(n, 0) << "a slow head outlived the deadline";
        break;
    }
}

// Stopping while clients keep connecting, with the connection slots taken and given back
// all the time: the stop must never end the process (quiescing the daemon from another
// thread raced its event threads over the listening socket and aborted now and then), and
// requests that reach a handler after the stop are asked to come back.
TEST_F(Hostile, StoppingWhileClientsKeepConnectingNeverAborts) {
    httpOptions_.maxConnections = 8;
    httpOptions_.maxConnectionsPerAddress = 8;
    for (int round = 0; round < 12; ++round) {
        StartServer();
        const int port = port_;
        std::atomic<int> answered{0};
        std::atomic<int> notOk{0};
        std::atomic<bool> done{false};
        std::vector<std::thread> clients;
        for (int t = 0; t < 6; ++t) {
            clients.emplace_back([&, port, t] {
                AllocCounter::MarkClientThread();
                while (!done) {
                    httplib::Client client("127.0.0.1", port);
                    client.set_keep_alive(false);
                    auto r = t % 2 == 0 ? client.Get("/time")
                                        : client.Post("/getRank", "{}", "application/json");
                    if (!r) continue;
                    ++answered;
                    // Even a request refused for the stop is an application answer.
                    if (r->status != 200) ++notOk;
                }
            });
        }
        // The stop comes while requests are in flight: after this round's share of answers,
        // or at the time limit, which fails the round (the server stopped answering).
        const int wanted = std::min(20 * (round + 1), 400);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (answered < wanted && std::chrono::steady_clock::now() < limit) {
            std::this_thread::yield();
        }
        const int before = answered;
        StopServer();
        done = true;
        for (std::thread& c : clients) c.join();
        ASSERT_GE(before, wanted) << "round " << round << ": the server stopped answering";
        EXPECT_EQ(notOk, 0) << "round " << round;
    }
}

// A storage whose answers to uploads wait until the test lets them go, on the commit
// thread that would give them.
class HeldAnswers final : public server::ForwardingStorage {
public:
    using ForwardingStorage::ForwardingStorage;
    void SaveOwnThen(int64_t roleId, server::OwnSave save, SavedThen done) override {
        real_.SaveOwnThen(roleId, std::move(save),
                          [this, done = std::move(done)](bool saved, std::exception_ptr e) {
                              {
                                  std::unique_lock lock(mutex_);
                                  ++held_;
                                  changed_.notify_all();
                                  changed_.wait(lock, [&] { return released_; });
                              }
                              done(saved, e);
                          });
    }
    bool WaitHeld(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return held_ >= n; });
    }
    void Release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool released_ = false;
};

// An upload's answer comes from the storage once its commit is made, after the handler
// thread is done with it: a stop in the meantime waits for that answer before it closes
// the connections (resuming the connection of a stopped server would be a use after
// free), and the save it answers for is in the database.
TEST_F(Hostile, AStopWaitsForTheAnswersOfUploadsBeingCommitted) {
    std::unique_ptr<server::Storage> storage = MakeStorage();
    server::Storage& real = *storage;
    HeldAnswers held(real);
    server::RoleService service(held, clock_, settings_);
    service.Seed(server::SeedSettings{}, TestFixedPasswords());
    server::HttpOptions options = httpOptions_;
    options.tls = false;
    options.port = 0;
    server::HttpServer http(service, options);
    port_ = http.Start();
    const std::string token = NewPlayer("held1", 1);
    core::PGSave save;
    save.playerData1 = RoleSave("held1-upload");
    save.playerData2 = EquipmentBagSave(2);
    save.playerData3 = ItemBagSave(2);
    std::thread client([&] {
        AllocCounter::MarkClientThread();
        core::UpRole up;
        up.update = core::ToJson(save);
        up.account = "held1";
        up.token = token;
        // Answered, or cut by the stop: either will do.
        MakeClient()->Post("/update", core::ToJson(up), "application/x-www-form-urlencoded");
    });
    ASSERT_TRUE(held.WaitHeld(1));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        http.Stop();
        stopped = true;
    });
    for (int i = 0; i < 20000 && !stopped; ++i) std::this_thread::yield();
    EXPECT_FALSE(stopped) << "the stop went ahead of an upload's answer";
    held.Release();
    stopper.join();
    client.join();
    EXPECT_EQ(real.FindRole("held1", 1)->playerData1, save.playerData1);
}

// ---- killed under write load ----

TEST_F(Hostile, AKilledServerKeepsEveryAcknowledgedSave) {
    const int clients = 8;
    const int acksBeforeKill = 150 * Stress();
    // The server, in a process of its own that the test kills.
    pid_t child = -1;
    ASSERT_NO_FATAL_FAILURE(ForkServer(child));

    std::vector<SaveWriter> writers(clients);
    for (int c = 0; c < clients; ++c) {
        writers[static_cast<std::size_t>(c)].account = "writer" + std::to_string(c);
        writers[static_cast<std::size_t>(c)].token =
            NewPlayer(writers[static_cast<std::size_t>(c)].account, 1);
    }
    const int acks =
        UploadUntilKilled(writers, port_, acksBeforeKill, [&] { ::kill(child, SIGKILL); });
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_GE(acks, acksBeforeKill);

    // After a restart each role holds its last acknowledged save, or the one sent after
    // it that was written without its answer arriving.
    if (!PostgresUnderTest()) {
        EXPECT_EQ(Integrity(dir_.Path() / "roles.sqlite3"), "ok");
    }
    StartServer();
    for (const SaveWriter& w : writers) {
        std::optional<server::RoleRecord> r = storage_->FindRole(w.account, 1);
        ASSERT_TRUE(r);
        if (w.acknowledged.empty()) continue;
        EXPECT_TRUE(w.Kept(r->playerData1)) << w.account;
    }
}

}  // namespace
}  // namespace servertest
