#pragma once
// The web client: GET, and POST with a text body and headers, over HTTP and HTTPS.
// Nothing blocks and no thread is started: requests are driven by Poll(), which the
// frame loop calls once a frame, and a stepped task waits for Done(). A request ends
// with the reply's status and text, or with an error text when the transport failed
// (no connection, time-out, refused certificate, oversized reply). An HTTP error
// status (404, 500) is a transport success: Error() is empty and Status() tells.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

using HttpHeaders = std::map<std::string, std::string>;

enum class HttpErrorKind {
    None,
    Connect,    // no connection: refused, unreachable, unknown host
    Timeout,    // the request took longer than its time-out
    Tls,        // the certificate or the TLS hand-shake was refused
    TooLarge,   // the reply exceeded the size cap
    Invalid,    // the request itself was malformed (address, header)
    Cancelled,  // the client went away first
    Other,      // anything else the transport reported (connection lost, ...)
};
const char* HttpErrorKindName(HttpErrorKind kind);

class HttpRequest {
public:
    HttpRequest(std::string method, std::string url, std::string body, HttpHeaders headers);

    const std::string& Method() const { return method_; }
    const std::string& Url() const { return url_; }
    const std::string& Body() const { return body_; }
    const HttpHeaders& Headers() const { return headers_; }

    bool Done() const { return done_; }
    // The HTTP status of the reply; 0 when none arrived.
    long Status() const { return status_; }
    // The reply body.
    const std::string& Text() const { return text_; }
    // Empty on transport success, the transport's error text otherwise.
    const std::string& Error() const { return error_; }
    HttpErrorKind ErrorKind() const { return kind_; }

    // Called once, from Poll() on the frame loop, when the request ends; at once when
    // it has ended already. Replaces an earlier callback.
    void OnDone(std::function<void(HttpRequest&)> callback);

    // For clients: ends the request. Later calls are ignored.
    void Finish(long status, std::string text, std::string error, HttpErrorKind kind,
                bool runCallback = true);

private:
    std::string method_, url_, body_;
    HttpHeaders headers_;
    bool done_ = false;
    long status_ = 0;
    std::string text_;
    std::string error_;
    HttpErrorKind kind_ = HttpErrorKind::None;
    std::function<void(HttpRequest&)> onDone_;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    virtual std::shared_ptr<HttpRequest> Get(const std::string& url,
                                             const HttpHeaders& headers = {}) = 0;
    virtual std::shared_ptr<HttpRequest> Post(const std::string& url, const std::string& body,
                                              const HttpHeaders& headers = {}) = 0;
    // Moves the transfers on and ends the finished ones; never blocks.
    virtual void Poll() = 0;
    virtual std::size_t InFlight() const = 0;
    // Blocks up to timeoutMs until a transfer has something to do (returns at once when
    // none is in flight). For drivers with nothing else to do than wait for the
    // network; the frame loop itself never calls it.
    virtual void WaitForActivity(int timeoutMs) { (void)timeoutMs; }
};

struct HttpOptions {
    // PEM file of the certificates to trust (the local role server's self-signed one);
    // empty: the system's. Peer and host name are always verified.
    std::string caFile;
    // Per request, from start to the last byte of the reply.
    int timeoutMs = 20000;
    // A longer reply ends the request with a TooLarge error.
    std::size_t maxReplyBytes = 32u << 20;
};

// libcurl's multi interface, driven by Poll().
class CurlHttpClient : public HttpClient {
public:
    explicit CurlHttpClient(HttpOptions options = {});
    ~CurlHttpClient() override;
    CurlHttpClient(const CurlHttpClient&) = delete;
    CurlHttpClient& operator=(const CurlHttpClient&) = delete;

    std::shared_ptr<HttpRequest> Get(const std::string& url,
                                     const HttpHeaders& headers = {}) override;
    std::shared_ptr<HttpRequest> Post(const std::string& url, const std::string& body,
                                      const HttpHeaders& headers = {}) override;
    void Poll() override;
    std::size_t InFlight() const override;
    void WaitForActivity(int timeoutMs) override;

    // Applies to requests started afterwards.
    HttpOptions& Options() { return options_; }

private:
    struct Transfer;
    std::shared_ptr<HttpRequest> Start(std::shared_ptr<HttpRequest> request);

    HttpOptions options_;
    void* multi_ = nullptr;  // CURLM*
    std::map<void*, std::unique_ptr<Transfer>> transfers_;
    // Requests refused before they reached the network; they end at the next Poll.
    std::vector<std::pair<std::shared_ptr<HttpRequest>, std::string>> rejected_;
};

// Scripted replies for tests. Every request is recorded; replies are delivered by
// Poll(), as a real network would, never during Get() or Post().
class FakeHttpClient : public HttpClient {
public:
    struct Reply {
        long status = 200;
        std::string text;
        std::string error;  // non-empty: a transport error
        HttpErrorKind kind = HttpErrorKind::None;
        int afterPolls = 0;  // delivered at this many Polls after the first one
        bool hang = false;   // never answered
    };
    static Reply Ok(std::string text) { return Status(200, std::move(text)); }
    static Reply Status(long status, std::string text = "") {
        Reply r;
        r.status = status;
        r.text = std::move(text);
        return r;
    }
    static Reply Failure(std::string error, HttpErrorKind kind = HttpErrorKind::Connect) {
        Reply r;
        r.status = 0;
        r.error = std::move(error);
        r.kind = kind;
        return r;
    }
    static Reply Hang() {
        Reply r;
        r.hang = true;
        return r;
    }
    // Decides the reply for a request; none passes it on to the per-address replies.
    using Handler = std::function<std::optional<Reply>(const HttpRequest&)>;

    std::shared_ptr<HttpRequest> Get(const std::string& url,
                                     const HttpHeaders& headers = {}) override;
    std::shared_ptr<HttpRequest> Post(const std::string& url, const std::string& body,
                                      const HttpHeaders& headers = {}) override;
    void Poll() override;
    std::size_t InFlight() const override { return pending_.size(); }

    // One reply for the next request to the address (queued in order).
    void Answer(const std::string& url, Reply reply);
    // The reply for every request to the address once its queued ones are used.
    void AnswerAlways(const std::string& url, Reply reply);
    void SetHandler(Handler handler) { handler_ = std::move(handler); }

    // Every request made, in order (also those still pending).
    const std::vector<std::shared_ptr<HttpRequest>>& Requests() const { return requests_; }
    // The requests made to an address, in order.
    std::vector<std::shared_ptr<HttpRequest>> RequestsTo(const std::string& url) const;
    // Replies queued with Answer() and not used yet.
    std::size_t Unused() const;

private:
    struct Pending {
        std::shared_ptr<HttpRequest> request;
        bool decided = false;
        Reply reply;
        int polls = 0;
    };
    std::shared_ptr<HttpRequest> Add(std::shared_ptr<HttpRequest> request);
    Reply Decide(const HttpRequest& request);

    std::map<std::string, std::deque<Reply>> queued_;
    std::map<std::string, Reply> always_;
    Handler handler_;
    std::vector<Pending> pending_;
    std::vector<std::shared_ptr<HttpRequest>> requests_;
};

}  // namespace engine
