/*
 * Carries web requests along with the frame loop: Get and Post only start or queue a request, and
 * Poll moves the work on and finishes the requests that have ended. The real client drives
 * libcurl's multi interface, while the fake one takes its replies from a script; both hand back
 * the same shared request object, which holds the result and at most one callback. Failures take
 * the same path as replies, so a caller learns of them from the finished request and not from the
 * call that made it. Each Poll first gathers what has ended and runs callbacks afterwards, because
 * a callback may start further requests.
 */
#include "engine/http/http_client.hpp"

#include <curl/curl.h>

#include <cstdio>
#include <exception>

#include "engine/services/log.hpp"

namespace engine {

const char* HttpErrorKindName(HttpErrorKind kind) {
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // added later without a name here.
    switch (kind) {
        case HttpErrorKind::None:
            return "none";
        case HttpErrorKind::Connect:
            return "connect";
        case HttpErrorKind::Timeout:
            return "timeout";
        case HttpErrorKind::Tls:
            return "tls";
        case HttpErrorKind::TooLarge:
            return "too-large";
        case HttpErrorKind::Invalid:
            return "invalid";
        case HttpErrorKind::Cancelled:
            return "cancelled";
        case HttpErrorKind::Other:
            return "other";
    }
    return "?";
}

// ---- HttpRequest ----

HttpRequest::HttpRequest(std::string method, std::string url, std::string body, HttpHeaders headers)
    : method_(std::move(method)),
      url_(std::move(url)),
      body_(std::move(body)),
      headers_(std::move(headers)) {}

namespace {

// A callback is game code; whatever it throws must not unwind the frame loop.
void RunCallback(const std::function<void(HttpRequest&)>& callback, HttpRequest& request) {
    try {
        callback(request);
    } catch (const std::exception& e) {
        Log::Error("web reply handler for " + request.Url() + " failed: " + e.what());
    } catch (...) {
        Log::Error("web reply handler for " + request.Url() + " failed");
    }
}

}  // namespace

// There is one callback slot: a second call before the end replaces the first callback. On a
// finished request the callback runs at once, inside this call. A request that Start turned down
// is not finished until the next Poll, so its caller still has time to attach a callback.
void HttpRequest::OnDone(std::function<void(HttpRequest&)> callback) {
    if (done_) {
        // Calling an empty std::function throws, which would be logged as a failed handler.
        if (callback) RunCallback(callback, *this);
        return;
    }
    onDone_ = std::move(callback);
}

void HttpRequest::Finish(long status, std::string text, std::string error, HttpErrorKind kind,
                         bool runCallback) {
    // The first result stands; later calls change nothing and run nothing.
    if (done_) return;
    status_ = status;
    text_ = std::move(text);
    error_ = std::move(error);
    // The error text decides whether the request failed. Without text the kind becomes None
    // whatever was passed; with text and kind None it becomes Other, so a failure never reads as
    // None.
    kind_ = error_.empty() ? HttpErrorKind::None
                           : (kind == HttpErrorKind::None ? HttpErrorKind::Other : kind);
    // Set before the callback runs, so an OnDone call made from within it fires immediately
    // instead of being stored and never called.
    done_ = true;
    // Moved to a local so that whatever the callback captured, perhaps this very request, is
    // released when Finish returns. With runCallback false it is dropped uncalled.
    std::function<void(HttpRequest&)> callback = std::move(onDone_);
    onDone_ = nullptr;
    if (runCallback && callback) RunCallback(callback, *this);
}

// ---- CurlHttpClient ----

struct CurlHttpClient::Transfer {
    // Keeps the request, and with it the body libcurl reads from, alive until the transfer is
    // gone.
    std::shared_ptr<HttpRequest> request;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string reply;
    std::size_t cap = 0;
    bool tooLarge = false;
    int timeoutMs = 0;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
        // The handle goes first because it still refers to the header list and the error buffer.
        // It must already be out of the multi handle by then.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

namespace {

void GlobalInit() {
    // The initialiser of a local static runs once per process, so further clients do not repeat
    // it.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

// A NUL counts as well: the text goes to libcurl through c_str() and would be cut short there.
bool HasLineBreak(const std::string& s) {
    return s.find('\r') != std::string::npos || s.find('\n') != std::string::npos ||
           s.find('\0') != std::string::npos;
}

// Whole seconds print plainly and others with up to three significant digits: 30000 gives "30 s",
// 1500 gives "1.5 s".
std::string Seconds(int ms) {
    char buf[32];
    if (ms % 1000 == 0) {
        std::snprintf(buf, sizeof buf, "%d s", ms / 1000);
    } else {
        std::snprintf(buf, sizeof buf, "%.3g s", ms / 1000.0);
    }
    return buf;
}

// Tls also covers local trouble such as an unreadable CA file, not just a bad server certificate.
// A write error lands in Other, so Poll has to correct the kind when the reply limit caused it.
HttpErrorKind KindOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpErrorKind::None;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpErrorKind::Connect;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpErrorKind::Timeout;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ENGINE_INITFAILED:
            return HttpErrorKind::Tls;
        case CURLE_FILESIZE_EXCEEDED:
            return HttpErrorKind::TooLarge;
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            return HttpErrorKind::Invalid;
        default:
            return HttpErrorKind::Other;
    }
}

}  // namespace

// Without a multi handle the object can still be used: Start queues each request as rejected and
// Poll finishes it with that reason.
CurlHttpClient::CurlHttpClient(HttpOptions options) : options_(std::move(options)) {
    GlobalInit();
    multi_ = curl_multi_init();
    if (multi_ == nullptr)
        Log::Error("web client: curl_multi_init failed; every request will fail");
}

CurlHttpClient::~CurlHttpClient() {
    for (auto& [easy, transfer] : transfers_) {
        // Each easy handle must leave the multi handle before the clear below destroys its
        // Transfer, and the multi handle itself is cleaned up last.
        if (multi_) curl_multi_remove_handle(static_cast<CURLM*>(multi_), static_cast<CURL*>(easy));
        // No callbacks now: whatever they would touch may be going away too.
        transfer->request->Finish(0, "", "cancelled: the web client was shut down",
                                  HttpErrorKind::Cancelled, false);
    }
    transfers_.clear();
    for (auto& [request, why] : rejected_) {
        request->Finish(0, "", why, HttpErrorKind::Invalid, false);
    }
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::shared_ptr<HttpRequest> CurlHttpClient::Get(const std::string& url,
                                                 const HttpHeaders& headers) {
    return Start(std::make_shared<HttpRequest>("GET", url, "", headers));
}

std::shared_ptr<HttpRequest> CurlHttpClient::Post(const std::string& url, const std::string& body,
                                                  const HttpHeaders& headers) {
    return Start(std::make_shared<HttpRequest>("POST", url, body, headers));
}

// Always returns the request, even when it cannot be started. A rejected one waits with its reason
// for the next Poll, so no callback runs inside Get or Post. Returning early also destroys the
// local Transfer, which frees the handle and headers made so far.
std::shared_ptr<HttpRequest> CurlHttpClient::Start(std::shared_ptr<HttpRequest> request) {
    auto reject = [&](const std::string& why) {
        rejected_.emplace_back(request, why);
        return request;
    };
    if (multi_ == nullptr) return reject("web client unavailable (curl_multi_init failed)");
    // An empty value is allowed, but an empty name is not, nor is a colon in the name, since the
    // first colon ends the name on the wire.
    for (const auto& [name, value] : request->Headers()) {
        // A line break would smuggle further header lines (or a body) into the request.
        if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
            name.find(':') != std::string::npos) {
            return reject("invalid header \"" + name + "\"");
        }
    }
    if (HasLineBreak(request->Url())) return reject("invalid address");

    // Lives on the heap because libcurl keeps raw pointers to it and to its error buffer; moving
    // the unique_ptr into the map leaves the object where it is.
    auto transfer = std::make_unique<Transfer>();
    transfer->request = request;
    transfer->cap = options_.maxReplyBytes;
    transfer->timeoutMs = options_.timeoutMs;
    CURL* easy = curl_easy_init();
    if (easy == nullptr) return reject("curl_easy_init failed");
    transfer->easy = easy;

    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_URL, request->Url().c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Keeps libcurl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 requires the certificate to match the host name; the option above checks only
    // the chain of trust.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, options_.caFile.c_str());
    // This limit spans the whole transfer, connecting included, so a slow connection uses up time
    // the reply would have had.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options_.timeoutMs));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.timeoutMs));
    // Ends a transfer early when the server announces too large a size. A reply of unannounced
    // length is caught by the write callback instead.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(options_.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(
        easy, CURLOPT_WRITEFUNCTION,
        +[](char* data, size_t size, size_t count, void* user) -> size_t {
            auto* t = static_cast<Transfer*>(user);
            const size_t n = size * count;
            // The limit itself is still allowed: with a cap of 10 and 8 bytes held, 2 more are
            // kept, while 3 more end the transfer.
            if (t->reply.size() + n > t->cap) {
                t->tooLarge = true;
                return 0;  // ends the transfer with a write error
            }
            t->reply.append(data, n);
            return n;
        });
    if (request->Method() == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // With the size given, libcurl does not look for a terminating NUL, so a body may contain
        // zero bytes.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request->Body().size()));
        // libcurl keeps this pointer and makes no copy, so the body must not change or go away
        // before the transfer ends.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->Body().c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    bool hasExpect = false;
    for (const auto& [name, value] : request->Headers()) {
        if (curl_strequal(name.c_str(), "Expect")) hasExpect = true;
        // To libcurl "Name:" means remove that header, while "Name;" sends it with an empty value.
        const std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* next = curl_slist_append(transfer->headers, line.c_str());
        // On failure the old list is untouched and still owned by the Transfer, so it is assigned
        // only after this check.
        if (next == nullptr) return reject("out of memory for the headers");
        transfer->headers = next;
    }
    // Large bodies would otherwise wait for a "100 Continue" the server may never send.
    if (!hasExpect) {
        // The bare colon removes the Expect header libcurl might add. If the append fails, the
        // request simply goes out without this change.
        curl_slist* next = curl_slist_append(transfer->headers, "Expect:");
        if (next != nullptr) transfer->headers = next;
    }
    if (transfer->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    const CURLMcode added = curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    if (added != CURLM_OK)
        return reject(std::string("cannot start: ") + curl_multi_strerror(added));
    // Stored only once the multi handle has accepted it. Poll finds the Transfer again by its easy
    // handle.
    transfers_[easy] = std::move(transfer);
    return request;
}

void CurlHttpClient::Poll() {
    struct Ended {
        std::shared_ptr<HttpRequest> request;
        long status;
        std::string text;
        std::string error;
        HttpErrorKind kind;
    };
    std::vector<Ended> ended;
    // Every request turned down by Start is reported as Invalid, whatever the reason.
    for (auto& [request, why] : rejected_) {
        ended.push_back({request, 0, "", why, HttpErrorKind::Invalid});
    }
    // Emptied before any callback runs, so a request rejected during one stays queued for the next
    // Poll.
    rejected_.clear();

    if (multi_ != nullptr && !transfers_.empty()) {
        CURLM* multi = static_cast<CURLM*>(multi_);
        int running = 0;
        // Does what can be done without waiting. Even after an error here, the messages of
        // finished transfers are still read below.
        const CURLMcode rc = curl_multi_perform(multi, &running);
        if (rc != CURLM_OK) Log::Error(std::string("web client: ") + curl_multi_strerror(rc));
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            // Copied out now, because the message is no longer valid once its handle is removed
            // from the multi handle.
            const CURLcode result = msg->data.result;
            auto it = transfers_.find(easy);
            if (it == transfers_.end()) continue;
            // Owned by this loop pass from here on: the handle can still be queried below, and it
            // is cleaned up when the pass ends.
            std::unique_ptr<Transfer> t = std::move(it->second);
            transfers_.erase(it);
            curl_multi_remove_handle(multi, easy);

            // An HTTP error status is not a failed transfer: a 404 arrives with CURLE_OK, its
            // status and body kept and no error text.
            long status = 0;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
            std::string error;
            HttpErrorKind kind = KindOf(result);
            if (result != CURLE_OK) {
                const std::string detail =
                    t->errorBuffer[0] != '\0' ? t->errorBuffer : curl_easy_strerror(result);
                // Two ways lead here: an announced size over the limit gives
                // CURLE_FILESIZE_EXCEEDED, while the write callback sets tooLarge and leaves a
                // plain write error.
                if (t->tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
                    kind = HttpErrorKind::TooLarge;
                    error = "reply larger than " + std::to_string(t->cap) + " bytes";
                } else if (kind == HttpErrorKind::Timeout) {
                    error = "timed out after " + Seconds(t->timeoutMs) + ": " + detail;
                } else {
                    error = detail;
                }
                Log::Warn("web request " + t->request->Method() + " " + t->request->Url() +
                          " failed: " + error);
            }
            // A failed transfer loses its partial text but keeps its status: a timeout halfway
            // through a 200 reply ends with status 200, empty text and the error.
            ended.push_back(
                {t->request, status, result == CURLE_OK ? std::move(t->reply) : "", error, kind});
        }
    }
    // Callbacks last: they may start new requests.
    for (Ended& e : ended) {
        e.request->Finish(e.status, std::move(e.text), std::move(e.error), e.kind);
    }
}

// Rejected requests count until Poll has reported them, so a caller waiting for zero does not miss
// their callbacks. Requests whose callbacks are running no longer count.
std::size_t CurlHttpClient::InFlight() const { return transfers_.size() + rejected_.size(); }

// Only waits, until a transfer has something to do or the time is up; Poll does the work. It
// returns at once when rejections are ready to report, and also without transfers, where
// curl_multi_poll would sleep for the full timeout.
void CurlHttpClient::WaitForActivity(int timeoutMs) {
    if (multi_ == nullptr || !rejected_.empty() || transfers_.empty()) return;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, timeoutMs, nullptr);
}

// ---- FakeHttpClient ----

std::shared_ptr<HttpRequest> FakeHttpClient::Get(const std::string& url,
                                                 const HttpHeaders& headers) {
    return Add(std::make_shared<HttpRequest>("GET", url, "", headers));
}

std::shared_ptr<HttpRequest> FakeHttpClient::Post(const std::string& url, const std::string& body,
                                                  const HttpHeaders& headers) {
    return Add(std::make_shared<HttpRequest>("POST", url, body, headers));
}

std::shared_ptr<HttpRequest> FakeHttpClient::Add(std::shared_ptr<HttpRequest> request) {
    // Kept for RequestsTo after the answer too, whereas the pending entry goes once the request
    // finishes.
    requests_.push_back(request);
    Pending p;
    p.request = request;
    pending_.push_back(std::move(p));
    return request;
}

// Each queued reply serves one request to exactly this address, in the order added.
void FakeHttpClient::Answer(const std::string& url, Reply reply) {
    queued_[url].push_back(std::move(reply));
}

// Serves any number of requests; a second call for the same address replaces the first.
void FakeHttpClient::AnswerAlways(const std::string& url, Reply reply) {
    always_[url] = std::move(reply);
}

// Queued replies come first, then the handler, then the standing reply. With A queued and B
// standing, three requests to one address get A, B, B, provided no handler steps in.
FakeHttpClient::Reply FakeHttpClient::Decide(const HttpRequest& request) {
    auto q = queued_.find(request.Url());
    if (q != queued_.end() && !q->second.empty()) {
        Reply r = std::move(q->second.front());
        q->second.pop_front();
        return r;
    }
    if (handler_) {
        // A handler that returns no value passes the request on to the standing replies.
        if (std::optional<Reply> r = handler_(request)) return *r;
    }
    auto a = always_.find(request.Url());
    if (a != always_.end()) return a->second;
    // A request nobody expected is a fault of the test or of the code under test.
    const std::string why =
        "FakeHttpClient: no reply scripted for " + request.Method() + " " + request.Url();
    Log::Error(why);
    return Failure(why, HttpErrorKind::Other);
}

void FakeHttpClient::Poll() {
    // Replies are decided in request order, each on the first Poll after its request.
    std::vector<std::shared_ptr<HttpRequest>> ready;
    std::vector<Reply> replies;
    for (std::size_t i = 0; i < pending_.size();) {
        Pending& p = pending_[i];
        // Decided once and kept, so replies scripted later do not alter a request that is already
        // waiting.
        if (!p.decided) {
            p.reply = Decide(*p.request);
            p.decided = true;
        }
        // The count is compared before it is raised: from zero, afterPolls 0 finishes on the first
        // Poll and 2 on the third. A hanging reply stays pending however often Poll runs.
        if (!p.reply.hang && p.polls++ >= p.reply.afterPolls) {
            ready.push_back(p.request);
            replies.push_back(p.reply);
            pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
            // The erase has moved the next entry to this index, so it must not advance.
            continue;
        }
        ++i;
    }
    // Finished only after the scan, because a callback may add to pending_ and upset the loop
    // above. A reply with error text loses its body, as with the real client.
    for (std::size_t i = 0; i < ready.size(); ++i) {
        Reply& r = replies[i];
        ready[i]->Finish(r.status, r.error.empty() ? r.text : "", r.error,
                         r.error.empty() ? HttpErrorKind::None : r.kind);
    }
}

std::vector<std::shared_ptr<HttpRequest>> FakeHttpClient::RequestsTo(const std::string& url) const {
    std::vector<std::shared_ptr<HttpRequest>> out;
    for (const auto& r : requests_) {
        if (r->Url() == url) out.push_back(r);
    }
    return out;
}

// Counts queued replies that no request has taken; standing replies and the handler are left out.
// Zero at the end of a test means every Answer was used.
std::size_t FakeHttpClient::Unused() const {
    std::size_t n = 0;
    for (const auto& [url, q] : queued_) n += q.size();
    return n;
}

}  // namespace engine
