/*
 * Runs the curl client against real local HTTP and HTTPS servers, then checks the scripted
 * FakeHttpClient that stands in for it elsewhere. In both, Get and Post hand back a shared request
 * that is still pending; Poll completes it and runs its OnDone callback on the caller's thread.
 * Tests therefore start a request, drive the client with Finish or PollUntil, and then read
 * status, text and error. LocalServer answers on its own threads, so the values it records for the
 * tests are guarded by a mutex.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "engine/http/http_client.hpp"
#include "engine/services/log.hpp"
#include "tests/engine_services/temp_folder.hpp"
#include "tests/engine_services/test_certificate.hpp"

namespace engine {
namespace {

using testing::TempFolder;

// A role-server stand-in on a loopback port, in its own threads (the client under test
// has none). "/slow" holds its reply until the test releases it.
class LocalServer {
public:
    // Routes are registered before the accept thread starts, so the route tables do not change
    // while requests are being served.
    explicit LocalServer(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
        server_->Get("/time", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("{\"code\":2,\"time\":1709611200}", "application/json");
        });
        server_->Post("/login", [this](const httplib::Request& req, httplib::Response& res) {
            {
                // Recorded before the reply is sent, so a test that has received the reply can
                // rely on these values. The inner block frees the lock before the reply is built.
                std::lock_guard<std::mutex> lock(mutex_);
                lastContentType_ = req.get_header_value("Content-Type");
                lastBody_ = req.body;
                // httplib returns an empty string for an absent header, so an empty lastExpect_
                // after a request means that none was sent.
                lastExpect_ = req.get_header_value("Expect");
            }
            res.set_content("echo:" + req.body, "text/plain");
        });
        server_->Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("server fault", "text/plain");
        });
        server_->Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "text/plain");
        });
        server_->Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock<std::mutex> lock(mutex_);
            // The predicate covers both a spurious wake-up and a release that happened before this
            // handler began to wait.
            released_.wait(lock, [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        // The system picks a free port, so parallel test runs do not collide. A failed bind leaves
        // no positive port, which the wait below skips and tests check through Port().
        port_ = server_->bind_to_any_port("127.0.0.1");
        // Bound and listening already: connections queue until the accept loop runs.
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        // stop() is lost on a server whose accept loop has not begun, so wait for it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (port_ > 0 && !server_->is_running() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    }
    ~LocalServer() {
        {
            // Release comes first: a handler still blocked in "/slow" would keep the server thread
            // from finishing, and join() below would hang.
            std::lock_guard<std::mutex> lock(mutex_);
            release_ = true;
        }
        released_.notify_all();
        server_->stop();
        // A std::thread destroyed while still joinable ends the whole process, so the join cannot
        // be left out.
        thread_.join();
    }

    int Port() const { return port_; }
    std::string Url(const std::string& scheme, const std::string& path) const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string LastContentType() {
        // The return value is copied while the lock is held, so the caller never touches the
        // shared string.
        std::lock_guard<std::mutex> lock(mutex_);
        return lastContentType_;
    }
    std::string LastBody() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastBody_;
    }
    std::string LastExpect() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lastExpect_;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = -1;
    std::mutex mutex_;
    std::condition_variable released_;
    // Guarded by mutex_, as are the last-request strings; set once by the destructor and never
    // cleared.
    bool release_ = false;
    std::string lastContentType_, lastBody_, lastExpect_;
};

// Polls as the frame loop would, until the condition holds or 10 s of real time pass.
// WaitForActivity only waits for the sockets, never for a fixed time.
bool PollUntil(HttpClient& client, const std::function<bool()>& condition) {
    // The steady clock is used because a change of the system time must not stretch or cut the
    // limit.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // Waiting before polling avoids a busy loop. The condition is tested ahead of both, so a
        // request that is already done needs no further poll.
        client.WaitForActivity(50);
        client.Poll();
    }
    return true;
}

// False means that the time limit passed with the request still open, so callers assert on it
// before they read any result.
bool Finish(HttpClient& client, const std::shared_ptr<HttpRequest>& request) {
    return PollUntil(client, [&] { return request->Done(); });
}

// A port on which nothing listens: bound, so no one else takes it, but never listening.
class ClosedPort {
public:
    ClosedPort() {
        // The socket is held open for the object's lifetime, since closing it would let another
        // process take the port and answer.
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the system for a free one; getsockname below then reads which it chose.
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        // The address holds the port in network byte order, while a URL needs the host's number.
        port_ = ntohs(addr.sin_port);
    }
    ~ClosedPort() { ::close(fd_); }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

const HttpHeaders kFormHeader = {{"Content-Type", "application/x-www-form-urlencoded"}};

// gtest builds a new fixture for each test, so the port and the recorded values are never shared
// between tests. Clients are local to the test bodies and therefore end before the server does.
class PlainHttp : public ::testing::Test {
protected:
    LocalServer server{std::make_unique<httplib::Server>()};
};

TEST_F(PlainHttp, GetDeliversStatusAndTextOnlyThroughPoll) {
    ASSERT_GT(server.Port(), 0);
    CurlHttpClient client;
    auto request = client.Get(server.Url("http", "/time"));
    EXPECT_FALSE(request->Done()) << "nothing happens before the frame loop polls";
    // The request counts as in flight from the call itself, even though no poll has started any
    // transfer.
    EXPECT_EQ(client.InFlight(), 1u);
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->ErrorKind(), HttpErrorKind::None);
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Text(), "{\"code\":2,\"time\":1709611200}");
    EXPECT_EQ(client.InFlight(), 0u);
}

TEST_F(PlainHttp, PostSendsBodyAndHeaders) {
    CurlHttpClient client;
    // The nick is a multi-byte UTF-8 character, so the body length must be counted in bytes; a
    // character count would cut the end off.
    const std::string body = "{\"account\":\"4850X\",\"nick\":\"仙\"}";
    auto request = client.Post(server.Url("http", "/login"), body, kFormHeader);
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->Text(), "echo:" + body);
    EXPECT_EQ(server.LastBody(), body);
    EXPECT_EQ(server.LastContentType(), "application/x-www-form-urlencoded");
}

TEST_F(PlainHttp, LargePostGoesWithoutAContinueHandshake) {
    // A save upload is tens of kilobytes; it must not wait for a "100 Continue".
    CurlHttpClient client;
    // libcurl can add an Expect header of its own to large bodies, and then hold the body back
    // until the server answers or a wait runs out.
    const std::string body = "{\"playerData1\":\"H4sIAA" + std::string(40000, 'x') + "\"}";
    auto request =
        client.Post(server.Url("http", "/login"), body, {{"Content-Type", "text/plain"}});
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(server.LastBody(), body);
    // Empty here means that the request arrived without the header.
    EXPECT_EQ(server.LastExpect(), "");
}

TEST_F(PlainHttp, EmptyPostBodyIsSent) {
    CurlHttpClient client;
    // The reply "echo:" comes from the POST handler alone, so it proves that the request went out
    // as a POST with no body.
    auto request = client.Post(server.Url("http", "/login"), "", kFormHeader);
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Text(), "echo:");
}

// Error() speaks of the transport and Status() of the server's answer. A 500 therefore leaves the
// error empty and keeps the reply text for the caller to judge.
TEST_F(PlainHttp, AnErrorStatusIsATransportSuccess) {
    CurlHttpClient client;
    auto request = client.Get(server.Url("http", "/missing"));
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(request->Status(), 500);
    EXPECT_EQ(request->Text(), "server fault");
}

TEST_F(PlainHttp, ManyRequestsAtOnceAndCallbacksThatStartMore) {
    CurlHttpClient client;
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (int i = 0; i < 5; ++i) {
        // The bodies "0" to "4" tie each reply to its request, whatever order they finish in.
        requests.push_back(client.Post(server.Url("http", "/login"), std::to_string(i)));
    }
    int calls = 0;
    std::shared_ptr<HttpRequest> chained;
    requests[2]->OnDone([&](HttpRequest& done) {
        ++calls;
        EXPECT_TRUE(done.Done());
        // This starts a request from inside Poll(), so the client must allow its set of requests
        // to grow while it is delivering results.
        chained = client.Get(server.Url("http", "/time"));  // a reply that asks for more
    });
    EXPECT_EQ(client.InFlight(), 5u);
    // chained stays null until the callback has run, hence the test before the call.
    ASSERT_TRUE(PollUntil(client, [&] { return chained && chained->Done(); }));
    // The chained request can finish before some of the first five, so the rest are waited for
    // separately.
    ASSERT_TRUE(PollUntil(client, [&] { return client.InFlight() == 0; }));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(requests[i]->Text(), "echo:" + std::to_string(i)) << "request " << i;
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(chained->Status(), 200);
    // A callback set after the end runs at once.
    requests[0]->OnDone([&](HttpRequest&) { ++calls; });
    EXPECT_EQ(calls, 2);
}

TEST_F(PlainHttp, ATimeOutIsReportedAsAnError) {
    HttpOptions options;
    // 300 ms turns up in the message as "0.3 s". "/slow" never answers by itself, so the time-out
    // is the one way for this request to end.
    options.timeoutMs = 300;
    CurlHttpClient client(options);
    LogCapture log;
    auto request = client.Get(server.Url("http", "/slow"));
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->ErrorKind(), HttpErrorKind::Timeout);
    // rfind with position 0 is a prefix test; the detail after the colon is left open because it
    // comes from the library.
    EXPECT_EQ(request->Error().rfind("timed out after 0.3 s: ", 0), 0u) << request->Error();
    EXPECT_EQ(request->Text(), "");
    EXPECT_TRUE(log.Contains(LogLevel::Warn, "/slow failed: timed out")) << log.Text();
}

TEST_F(PlainHttp, AnOversizedReplyIsCut) {
    HttpOptions options;
    // "/big" sends 5000 bytes, well over this limit. The part received is dropped rather than
    // handed over, so Text() is empty and cannot be taken for a full reply.
    options.maxReplyBytes = 1000;
    CurlHttpClient client(options);
    LogCapture log;
    auto request = client.Get(server.Url("http", "/big"));
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->ErrorKind(), HttpErrorKind::TooLarge);
    EXPECT_EQ(request->Error(), "reply larger than 1000 bytes");
    EXPECT_EQ(request->Text(), "");
}

TEST_F(PlainHttp, HeaderWithALineBreakIsRefusedUnsent) {
    CurlHttpClient client;
    // Sent as it is, the CR LF would end the header and turn the rest of the value into a second
    // header of its own.
    auto request = client.Post(server.Url("http", "/login"), "body",
                               {{"Content-Type", "text/plain\r\nX-Injected: 1"}});
    // Even an error known before any network traffic is held back until Poll(), so callers see the
    // same order of events for every outcome.
    EXPECT_FALSE(request->Done());
    client.Poll();
    ASSERT_TRUE(request->Done());
    EXPECT_EQ(request->ErrorKind(), HttpErrorKind::Invalid);
    // The message names the header but leaves out its value.
    EXPECT_EQ(request->Error(), "invalid header \"Content-Type\"");
    // lastBody_ still has its initial empty value because the handler never ran.
    EXPECT_EQ(server.LastBody(), "") << "nothing reached the server";
}

TEST_F(PlainHttp, ShuttingTheClientDownEndsWhatIsInFlight) {
    std::shared_ptr<HttpRequest> request;
    bool called = false;
    {
        // The inner scope destroys the client while the request, held by the outer shared pointer,
        // lives on to be inspected.
        CurlHttpClient client;
        // "/slow" cannot reply before the server is released, so the request is certain to be
        // unfinished when the client goes.
        request = client.Get(server.Url("http", "/slow"));
        request->OnDone([&](HttpRequest&) { called = true; });
        client.Poll();
    }
    ASSERT_TRUE(request->Done());
    EXPECT_EQ(request->ErrorKind(), HttpErrorKind::Cancelled);
    EXPECT_FALSE(called) << "no game code runs during shutdown";
}

TEST(HttpTransport, ARefusedConnectionIsReportedAsAnError) {
    ClosedPort closed;
    CurlHttpClient client;
    LogCapture log;
    auto request = client.Get("http://127.0.0.1:" + std::to_string(closed.Port()) + "/time");
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->ErrorKind(), HttpErrorKind::Connect);
    // Leaving out the first letter matches both "Connect" and "connect".
    EXPECT_NE(request->Error().find("onnect"), std::string::npos) << request->Error();
    // No reply arrived, so the status keeps 0, which no HTTP server sends.
    EXPECT_EQ(request->Status(), 0);
}

TEST(HttpTransport, OnlyWebSchemesAreFetched) {
    CurlHttpClient client;
    LogCapture log;
    // libcurl can read local files through this scheme. The empty text below shows that no
    // contents were delivered.
    auto request = client.Get("file:///etc/passwd");
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->ErrorKind(), HttpErrorKind::Invalid) << request->Error();
    EXPECT_EQ(request->Text(), "");
}

// ---- HTTPS ----

class TlsHttp : public ::testing::Test {
protected:
    // The certificate is written before the server loads it. A fatal failure here makes gtest skip
    // the test body, so the tests may use server without a null check.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(testing::MakeSelfSignedCertificate(
            {{"localhost"}, {"127.0.0.1"}}, dir / "server.pem", dir / "server.key", &error))
            << error;
        auto ssl = std::make_unique<httplib::SSLServer>((dir / "server.pem").c_str(),
                                                        (dir / "server.key").c_str());
        ASSERT_TRUE(ssl->is_valid()) << "the generated certificate did not load";
        server = std::make_unique<LocalServer>(std::move(ssl));
        ASSERT_GT(server->Port(), 0);
    }
    // Declared ahead of server, so the server is stopped before the folder with its key and
    // certificate is removed.
    TempFolder dir;
    std::unique_ptr<LocalServer> server;
};

TEST_F(TlsHttp, GetAndPostWithTheTrustedCertificate) {
    HttpOptions options;
    // A self-signed certificate is its own issuer, so naming it as the CA file is enough to make
    // the chain verify.
    options.caFile = dir / "server.pem";
    CurlHttpClient client(options);
    auto get = client.Get(server->Url("https", "/time"));
    auto post = client.Post(server->Url("https", "/login"), "{\"account\":\"a\"}", kFormHeader);
    // Both requests are open on one client, and the polls made for the first may move the second
    // along too.
    ASSERT_TRUE(Finish(client, get));
    ASSERT_TRUE(Finish(client, post));
    EXPECT_EQ(get->Error(), "");
    EXPECT_EQ(get->Status(), 200);
    EXPECT_EQ(get->Text(), "{\"code\":2,\"time\":1709611200}");
    EXPECT_EQ(post->Error(), "");
    EXPECT_EQ(post->Text(), "echo:{\"account\":\"a\"}");

    // By name as well as by address.
    auto byName = client.Get("https://localhost:" + std::to_string(server->Port()) + "/time");
    ASSERT_TRUE(Finish(client, byName));
    EXPECT_EQ(byName->Error(), "");
}

TEST_F(TlsHttp, AnUntrustedCertificateIsRefused) {
    std::string error;
    // Issued for the same name and address as the server's, so the refusal must come from missing
    // trust and not from a host mismatch.
    ASSERT_TRUE(testing::MakeSelfSignedCertificate({{"localhost"}, {"127.0.0.1"}},
                                                   dir / "other.pem", dir / "other.key", &error))
        << error;
    struct Case {
        const char* name;
        std::string caFile;
    };
    const Case cases[] = {
        {"the system's certificates", ""},
        {"another self-signed certificate", dir / "other.pem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpOptions options;
        // An empty path selects the system's certificates, which do not include one generated for
        // this test.
        options.caFile = c.caFile;
        CurlHttpClient client(options);
        LogCapture log;
        auto request = client.Get(server->Url("https", "/time"));
        ASSERT_TRUE(Finish(client, request));
        EXPECT_EQ(request->ErrorKind(), HttpErrorKind::Tls) << request->Error();
        EXPECT_FALSE(request->Error().empty());
        EXPECT_EQ(request->Text(), "");
    }
}

TEST_F(TlsHttp, ACertificateForAnotherHostIsRefused) {
    // Trusted, but issued for another name: host verification must still refuse it.
    std::string error;
    // The certificate carries no address entry, while the request below goes to 127.0.0.1.
    ASSERT_TRUE(testing::MakeSelfSignedCertificate({{"other.example"}, {}}, dir / "wrong.pem",
                                                   dir / "wrong.key", &error))
        << error;
    auto ssl = std::make_unique<httplib::SSLServer>((dir / "wrong.pem").c_str(),
                                                    (dir / "wrong.key").c_str());
    ASSERT_TRUE(ssl->is_valid());
    LocalServer wrong(std::move(ssl));
    HttpOptions options;
    // Trusting this very certificate rules out a chain error and leaves the host check as the one
    // reason to refuse.
    options.caFile = dir / "wrong.pem";
    CurlHttpClient client(options);
    LogCapture log;
    auto request = client.Get(wrong.Url("https", "/time"));
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->ErrorKind(), HttpErrorKind::Tls) << request->Error();
    // The error has to name the host that was asked for.
    EXPECT_NE(request->Error().find("127.0.0.1"), std::string::npos) << request->Error();
}

TEST_F(TlsHttp, AMissingCaFileIsAnError) {
    HttpOptions options;
    // Nothing is written under this name. The client can still be constructed; the failure is
    // reported by the request, and the client does not fall back to other certificates.
    options.caFile = dir / "absent.pem";
    CurlHttpClient client(options);
    LogCapture log;
    auto request = client.Get(server->Url("https", "/time"));
    ASSERT_TRUE(Finish(client, request));
    EXPECT_EQ(request->ErrorKind(), HttpErrorKind::Tls) << request->Error();
}

// ---- FakeHttpClient ----

TEST(FakeHttpClient, AnswersByAddressInOrderAndRecords) {
    FakeHttpClient http;
    // Queued answers are used up in order and come before the standing one: the three posts below
    // get "first", the 500 with "second", and then "always".
    http.Answer("https://s/login", FakeHttpClient::Ok("first"));
    http.Answer("https://s/login", FakeHttpClient::Status(500, "second"));
    http.AnswerAlways("https://s/login", FakeHttpClient::Ok("always"));
    http.AnswerAlways("https://s/time",
                      FakeHttpClient::Failure("Cannot connect to destination host"));

    auto a = http.Post("https://s/login", "A", kFormHeader);
    auto b = http.Post("https://s/login", "B");
    auto c = http.Post("https://s/login", "C");
    auto t = http.Get("https://s/time");
    EXPECT_FALSE(a->Done()) << "replies come with a poll, as from a real network";
    // The fake must not finish a request inside Post or Get, or code that relies on a pending
    // state would pass here and break with the real client.
    EXPECT_EQ(http.InFlight(), 4u);
    http.Poll();
    EXPECT_EQ(http.InFlight(), 0u);
    EXPECT_EQ(a->Text(), "first");
    EXPECT_EQ(b->Status(), 500);
    EXPECT_EQ(b->Text(), "second");
    EXPECT_EQ(c->Text(), "always");
    EXPECT_EQ(t->Error(), "Cannot connect to destination host");
    // Failure was given a message alone, so Connect is the kind that a scripted failure gets by
    // default.
    EXPECT_EQ(t->ErrorKind(), HttpErrorKind::Connect);
    // Requests are kept in the order they were made and remain readable after completion,
    // including their bodies and headers.
    ASSERT_EQ(http.Requests().size(), 4u);
    EXPECT_EQ(http.Requests()[0]->Body(), "A");
    EXPECT_EQ(http.Requests()[0]->Headers().at("Content-Type"),
              "application/x-www-form-urlencoded");
    EXPECT_EQ(http.RequestsTo("https://s/login").size(), 3u);
    // Both queued replies were consumed, and the standing answers do not count as left over.
    EXPECT_EQ(http.Unused(), 0u);
}

TEST(FakeHttpClient, DelayedHungAndUnexpectedRequests) {
    FakeHttpClient http;
    FakeHttpClient::Reply slow = FakeHttpClient::Ok("slow");
    // The reply skips two polls and comes with the third; a reply without this setting comes with
    // the first.
    slow.afterPolls = 2;
    http.Answer("u/slow", slow);
    http.Answer("u/fast", FakeHttpClient::Ok("fast"));
    http.Answer("u/never", FakeHttpClient::Hang());
    auto s = http.Get("u/slow");
    auto f = http.Get("u/fast");
    auto n = http.Get("u/never");
    http.Poll();
    EXPECT_TRUE(f->Done());
    EXPECT_FALSE(s->Done());
    http.Poll();
    EXPECT_FALSE(s->Done());
    http.Poll();
    EXPECT_TRUE(s->Done()) << "the later reply arrives after the earlier one";
    // Ten further polls change nothing for the hung request, so it is the one still counted in
    // flight below.
    for (int i = 0; i < 10; ++i) http.Poll();
    EXPECT_FALSE(n->Done());
    EXPECT_EQ(http.InFlight(), 1u);

    LogCapture log;
    auto unexpected = http.Post("u/other", "x");
    http.Poll();
    // A request without a scripted answer fails at once and logs an error, so a gap in a test's
    // script shows up instead of looking like a slow network.
    EXPECT_EQ(unexpected->Error(), "FakeHttpClient: no reply scripted for POST u/other");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no reply scripted for POST u/other"));
}

TEST(FakeHttpClient, HandlerSeesTheRequest) {
    FakeHttpClient http;
    // The handler is asked before the standing answers, and nullopt passes the request on to them.
    // The first body contains "account" and gets the token; "{}" does not and gets "fallback".
    http.SetHandler([](const HttpRequest& r) -> std::optional<FakeHttpClient::Reply> {
        if (r.Body().find("\"account\"") == std::string::npos) return std::nullopt;
        return FakeHttpClient::Ok("token-for:" + r.Body());
    });
    http.AnswerAlways("u", FakeHttpClient::Ok("fallback"));
    auto a = http.Post("u", "{\"account\":1}");
    auto b = http.Post("u", "{}");
    http.Poll();
    EXPECT_EQ(a->Text(), "token-for:{\"account\":1}");
    EXPECT_EQ(b->Text(), "fallback");
}

TEST(HttpRequest, ACallbackThatThrowsDoesNotEscape) {
    FakeHttpClient http;
    http.Answer("u", FakeHttpClient::Ok("x"));
    auto r = http.Get("u");
    // Poll() catches what a callback throws and logs its text, so one faulty callback cannot break
    // the frame loop, and the request still counts as done.
    r->OnDone([](HttpRequest&) { throw std::runtime_error("handler bug"); });
    LogCapture log;
    EXPECT_NO_THROW(http.Poll());
    EXPECT_TRUE(r->Done());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "handler bug"));
}

}  // namespace
}  // namespace engine
