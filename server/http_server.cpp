#include "server/http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/resource.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_set>
#include <vector>

namespace server {

void TuneProcessMemory() {
    const int processors = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    mallopt(M_ARENA_MAX, std::clamp(processors / 2, 2, 8));
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) == 0) {
        pthread_attr_setstacksize(&attributes, std::size_t{2} << 20);
        pthread_setattr_default_np(&attributes);
        pthread_attr_destroy(&attributes);
    }
}

bool IsLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

namespace {

using Steady = std::chrono::steady_clock;
constexpr const char* kJson = "application/json; charset=utf-8";

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Handler threads: complete requests wait here for one.
class WorkQueue {
public:
    explicit WorkQueue(int threads) {
        for (int i = 0; i < std::max(1, threads); ++i)
            threads_.emplace_back([this] {
                // Named so that an operator's process listing tells the server's threads apart.
                pthread_setname_np(pthread_self(), "srv-handler");
                // Below the event threads, which carry every connection's TLS and the
                // short requests: a core busy checking uploads must not hold up the
                // replies of a whole event thread's connections. (Only lowers the
                // priority, which needs no privilege; a refusal just leaves it equal.)
                setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 5);
                Loop();
            });
    }
    ~WorkQueue() { Stop(); }
    // Queues `job` after `before` ran under the queue's lock, so the job cannot start
    // before it (a connection is suspended before its handler may resume it). Once the
    // queue stops, neither runs and the answer is false.
    bool Submit(const std::function<void()>& before, std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
            before();
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
        return true;
    }
    // Runs what was queued, then ends the threads.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
        threads_.clear();
    }

private:
    void Loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
                if (jobs_.empty()) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            try {
                job();
            } catch (...) {
                // Out of memory past every handler's own catch: the thread goes on.
            }
        }
    }
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

// What the server knows of one connection, for the request deadline. The socket is
// held through a duplicate descriptor, so shutting it down can never reach a socket
// that took over a closed one's number.
struct ConnectionState {
    int fd = -1;
    Steady::time_point since;  // connection start, or the request line of its current request
    bool first = true;         // no request answered yet: the handshake counts too
    bool inRequest = false;    // a request line has arrived and its reply has not been sent
    bool handling = false;     // a complete request is being answered: the deadline rests
};

enum class Route { Time, Post, NotFound, WrongMethod };

struct Request {
    Route route = Route::NotFound;
    std::string endpoint;
    std::string peer;
    std::string method, path;
    std::string body;
    MemoryBudget::Lease lease;       // the body, and the texts read out of it
    MemoryBudget::Lease replyLease;  // the reply, until it is sent
    MemoryBudget::Lease replyShare;  // the same bytes, of the share replies may hold
    bool discard = false;  // refused already: the body is read and dropped, then `reply` sent
    bool started = false;  // handed to a handler thread
    bool done = false;     // reply ready
    int status = 200;
    bool close = false;
    std::string reply;
};

std::string PeerOf(MHD_Connection* c) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    if (info == nullptr || info->client_addr == nullptr) return {};
    char text[INET6_ADDRSTRLEN] = {};
    const sockaddr* a = info->client_addr;
    if (a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    else if (a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text,
                  sizeof text);
    return text;
}

intptr_t Processors() { return std::max<intptr_t>(1, std::thread::hardware_concurrency()); }

// Half the processors: the event threads' work per request is short, and more of them
// only meant more threads preempting each other and the handlers, each stalling all its
// connections while it waited for a core.
intptr_t IoThreads(int asked) {
    if (asked > 0) return asked;
    return std::clamp<intptr_t>((Processors() + 1) / 2, 1, 64);
}

// One per processor: an upload check is all CPU and its commit is waited for by no
// thread, so more threads would only share the cores and stretch every check alike.
intptr_t UploadThreads(int asked) {
    if (asked > 0) return asked;
    return std::clamp<intptr_t>(Processors(), 1, 256);
}

// How a request frames its body, from its headers: every Content-Length and
// Transfer-Encoding it carries, so that one it does not agree with itself on is refused
// before anything of its body is read.
struct Framing {
    std::vector<std::string> lengths;
    std::vector<std::string> codings;
};

MHD_Result NoteFraming(void* cls, MHD_ValueKind, const char* key, const char* value) {
    auto* f = static_cast<Framing*>(cls);
    if (key == nullptr) return MHD_YES;
    if (::strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0)
        f->lengths.emplace_back(value ? value : "");
    else if (::strcasecmp(key, MHD_HTTP_HEADER_TRANSFER_ENCODING) == 0)
        f->codings.emplace_back(value ? value : "");
    return MHD_YES;
}

std::string_view TrimSpace(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Why the request's framing is refused, or "" when its body (if any) can be read as
// it says. Only one length, stated once (or repeated identically), in plain digits;
// only the chunked coding, alone, and never beside a length; and no body at all on a
// request that takes none.
std::string FramingFault(MHD_Connection* c, bool takesBody) {
    Framing f;
    MHD_get_connection_values(c, MHD_HEADER_KIND, &NoteFraming, &f);
    for (const std::string& length : f.lengths) {
        const std::string_view n = TrimSpace(length);
        if (n.empty() || n.size() > 19 ||
            !std::all_of(n.begin(), n.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
            return "Content-Length is not a number";
        if (n != TrimSpace(f.lengths.front())) return "conflicting Content-Length headers";
    }
    if (!f.codings.empty()) {
        if (f.codings.size() > 1) return "more than one Transfer-Encoding header";
        if (::strcasecmp(std::string(TrimSpace(f.codings.front())).c_str(), "chunked") != 0)
            return "unsupported Transfer-Encoding";
        if (!f.lengths.empty()) return "both Transfer-Encoding and Content-Length";
    }
    if (!takesBody) {
        const bool body =
            !f.codings.empty() ||
            (!f.lengths.empty() &&
             TrimSpace(f.lengths.front()).find_first_not_of('0') != std::string_view::npos);
        if (body) return "a body on a request that takes none";
    }
    return {};
}

ConnectionState* StateOf(MHD_Connection* c) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<ConnectionState*>(info->socket_context) : nullptr;
}

}  // namespace

struct HttpServer::Impl {
    RoleService& service;
    HttpOptions options;
    std::string cert, key;
    MHD_Daemon* daemon = nullptr;
    std::unique_ptr<WorkQueue> work;     // every request but the uploads
    std::unique_ptr<WorkQueue> uploads;  // a player's own saves: a check of ~1 ms of CPU each

    // Requests handed to a handler whose connection has not resumed yet: an upload's
    // answer can come from the storage after every handler thread has ended.
    std::mutex inFlightMutex;
    std::condition_variable inFlightDone;
    int inFlight = 0;

    std::mutex connectionsMutex;
    std::unordered_set<ConnectionState*> connections;
    std::thread sweeper;
    std::mutex sweeperMutex;
    std::condition_variable sweeperWake;
    bool stopping = false;

    // Replies waiting for their readers hold at most half the budget, so that readers
    // who never read cannot leave the other requests (a login's hash, an upload's
    // check) without room.
    MemoryBudget replies;

    Impl(RoleService& s, HttpOptions o)
        : service(s), options(std::move(o)), replies(s.Budget().Limit() / 2) {}

    // ---- the request deadline ----

    void Sweep() {
        const auto deadline = std::chrono::milliseconds(std::max(1, options.requestDeadlineMs));
        const auto period = std::min<std::chrono::milliseconds>(
            std::chrono::milliseconds(250),
            std::max<std::chrono::milliseconds>(deadline / 4, std::chrono::milliseconds(5)));
        std::unique_lock wait(sweeperMutex);
        while (!stopping) {
            sweeperWake.wait_for(wait, period);
            const auto now = Steady::now();
            std::lock_guard lock(connectionsMutex);
            // A kept-alive connection between requests is left to the idle time-out, so a
            // request is never cut just as it arrives.
            for (ConnectionState* c : connections)
                if ((c->first || c->inRequest) && !c->handling && now - c->since > deadline &&
                    c->fd >= 0)
                    ::shutdown(c->fd, SHUT_RDWR);  // the event thread then closes it
        }
    }

    static void Notify(void* cls, MHD_Connection* c, void** socketContext,
                       MHD_ConnectionNotificationCode code) {
        auto* self = static_cast<Impl*>(cls);
        try {
            if (code == MHD_CONNECTION_NOTIFY_STARTED) {
                auto state = std::make_unique<ConnectionState>();
                const MHD_ConnectionInfo* info =
                    MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
                if (info) state->fd = ::fcntl(info->connect_fd, F_DUPFD_CLOEXEC, 0);
                state->since = Steady::now();
                std::lock_guard lock(self->connectionsMutex);
                self->connections.insert(state.get());
                *socketContext = state.release();
            } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
                auto* state = static_cast<ConnectionState*>(*socketContext);
                if (state == nullptr) return;
                {
                    std::lock_guard lock(self->connectionsMutex);
                    self->connections.erase(state);
                }
                if (state->fd >= 0) ::close(state->fd);
                delete state;
                *socketContext = nullptr;
            }
        } catch (...) {
            // Out of memory while noting a connection: it just has no deadline.
        }
    }

    static void Completed(void* cls, MHD_Connection* c, void** requestContext,
                          MHD_RequestTerminationCode) {
        auto* self = static_cast<Impl*>(cls);
        delete static_cast<Request*>(*requestContext);
        *requestContext = nullptr;
        if (ConnectionState* state = StateOf(c)) {
            std::lock_guard lock(self->connectionsMutex);
            state->since = Steady::now();
            state->first = false;
            state->inRequest = false;
            state->handling = false;
        }
    }

    // Called when a request line has arrived.
    static void* RequestLine(void* cls, const char*, MHD_Connection* c) {
        auto* self = static_cast<Impl*>(cls);
        if (ConnectionState* state = StateOf(c)) {
            std::lock_guard lock(self->connectionsMutex);
            if (!state->first) state->since = Steady::now();
            state->inRequest = true;
        }
        return nullptr;
    }

    // ---- requests ----

    static MHD_Result Reply(MHD_Connection* c, int status, std::string body, bool close) {
        // The response owns the text, moved in rather than copied: a reply of a large
        // save is held once while it is sent, however slowly its reader takes it.
        auto* text = new std::string(std::move(body));
        MHD_Response* r = MHD_create_response_from_buffer_with_free_callback_cls(
            text->size(), text->data(),
            [](void* owned) { delete static_cast<std::string*>(owned); }, text);
        if (r == nullptr) {
            delete text;
            return MHD_NO;
        }
        MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, kJson);
        if (close) MHD_add_response_header(r, MHD_HTTP_HEADER_CONNECTION, "close");
        MHD_Result ok = MHD_queue_response(c, static_cast<unsigned>(status), r);
        MHD_destroy_response(r);
        return ok;
    }

    MHD_Result Finish(MHD_Connection* c, Request& req) {
        if (options.accessLog)
            std::fprintf(stderr, "%s %s %s %d %zu\n", req.peer.c_str(), req.method.c_str(),
                         req.path.c_str(), req.status, req.reply.size());
        return Reply(c, req.status, std::move(req.reply), req.close);
    }

    // A reply is held until its reader has taken it all, so its bytes come from the
    // budget like the request's: without room it is replaced by the busy answer (a few
    // bytes, held outside it).
    void Keep(Request& req, std::string reply) {
        req.lease.Release();
        req.replyLease = MemoryBudget::Lease(&service.Budget());
        req.replyShare = MemoryBudget::Lease(&replies);
        if (!req.replyShare.GrowTo(reply.size()) || !req.replyLease.GrowTo(reply.size())) {
            req.replyShare.Release();
            std::string().swap(reply);
            reply = service.Busy(req.endpoint);
            req.close = true;
        }
        req.reply = std::move(reply);
    }

    // Has the service answer req, handing `give` the reply: at once, or (an upload) from
    // the storage once it is durable. Once the answer is handed over the request may be
    // answered and gone, so what the service reads of it is taken out first; the body
    // goes as soon as the service is done with it.
    template <class Give>
    void Answer(Request& req, Give give) {
        const std::string endpoint = req.endpoint, peer = req.peer;
        const std::string body = std::move(req.body);
        std::string().swap(req.body);
        // A throw means the answer was never given.
        try {
            service.HandleThen(endpoint, body, peer, give);
            return;
        } catch (const std::bad_alloc&) {
            // Memory ran out outside the budget's reach: a state of the machine, not of the
            // request, so the client is asked to come back.
            req.close = true;
            try {
                give(service.Busy(endpoint));
                return;
            } catch (const std::bad_alloc&) {
                // No room even for the busy answer's text: the status says it (an empty
                // body with a success status would read to the game as a banned account).
                req.status = 503;
                give(std::string());
                return;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "xiuxian-server: %s failed: %s\n", endpoint.c_str(), e.what());
        } catch (...) {
        }
        give(service.InternalError(endpoint));
    }

    // On the event thread: the service answers before returning.
    void Handle(Request& req) {
        Answer(req, [this, &req](std::string reply) { Keep(req, std::move(reply)); });
    }

    // On a handler thread: the connection resumes with the reply, whichever thread gives it.
    void HandleThenResume(MHD_Connection* c, Request* req) {
        Answer(*req, [this, c, req](std::string reply) {
            try {
                Keep(*req, std::move(reply));
            } catch (...) {
                // Not even the busy answer could be made: the connection closes with none,
                // but it is resumed, so it is not held for ever.
                req->reply.clear();
                req->status = 503;
                req->close = true;
            }
            req->done = true;
            MHD_resume_connection(c);
            std::lock_guard lock(inFlightMutex);
            if (--inFlight == 0) inFlightDone.notify_all();
        });
    }

    MHD_Result First(MHD_Connection* c, const char* url, const char* method, Request& req) {
        req.method = method;
        req.path = url;
        req.peer = PeerOf(c);
        const bool post = req.method == MHD_HTTP_METHOD_POST;
        const bool get = req.method == MHD_HTTP_METHOD_GET || req.method == MHD_HTTP_METHOD_HEAD;
        std::string_view path = req.path;
        if (path == "/time") {
            req.route = get ? Route::Time : Route::WrongMethod;
        } else if (path.size() > 1 && RoleService::IsPostEndpoint(path.substr(1))) {
            req.route = post ? Route::Post : Route::WrongMethod;
            req.endpoint = std::string(path.substr(1));
        }
        if (req.route == Route::NotFound) return Reply(c, 404, "{}", true);
        if (req.route == Route::WrongMethod) return Reply(c, 405, "{}", true);
        // Refused before its body is read, so no guess at where it ends is ever made (and
        // no client waits for an answer that would come only once it stopped sending).
        if (std::string fault = FramingFault(c, req.route == Route::Post); !fault.empty())
            return Reply(c, 400, R"({"code":400,"message":")" + fault + R"("})", true);
        if (req.route == Route::Time) return MHD_YES;
        const std::size_t limit = service.Settings().maxBodyBytes;
        if (const char* length =
                MHD_lookup_connection_value(c, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH)) {
            unsigned long long n = std::strtoull(length, nullptr, 10);
            // A refusal is sent once the body has been read (and dropped): a client still
            // sending when the connection closes would never see it. Far too large a body
            // is not waited for.
            if (n > 2 * limit) return Reply(c, 200, service.TooLarge(req.endpoint), true);
            if (n > limit) return Refuse(req, service.TooLarge(req.endpoint));
            req.lease = MemoryBudget::Lease(&service.Budget());
            // Event threads never wait: without room now the client is asked to come back.
            if (!req.lease.GrowTo(3 * static_cast<std::size_t>(n)))
                return Refuse(req, service.Busy(req.endpoint));
            req.body.reserve(static_cast<std::size_t>(n));
        } else {
            req.lease = MemoryBudget::Lease(&service.Budget());
        }
        return MHD_YES;
    }

    static MHD_Result Refuse(Request& req, std::string reply) {
        req.discard = true;
        req.reply = std::move(reply);
        req.close = true;
        req.lease.Release();
        return MHD_YES;
    }

    MHD_Result Upload(Request& req, const char* data, std::size_t n) {
        const std::size_t limit = service.Settings().maxBodyBytes;
        // A refused body is dropped as it comes, however long: it costs no memory, and the
        // request deadline bounds how long it may take.
        if (req.discard) return MHD_YES;
        if (req.body.size() + n > limit) {
            // A body without a stated length (chunked) past the cap: no reply can be queued
            // in the middle of a body, so the rest is dropped as it comes and the refusal
            // goes once it ends (a body far past the cap is not waited for). A body longer
            // than its stated length cannot happen: the daemon stops reading at it.
            std::string().swap(req.body);
            Refuse(req, service.TooLarge(req.endpoint));
            return MHD_YES;
        }
        const std::size_t need = 3 * (req.body.size() + n);
        if (need > req.lease.Bytes() && !req.lease.GrowTo(std::max(need, 2 * req.lease.Bytes())))
            return MHD_NO;
        req.body.append(data, n);
        return MHD_YES;
    }

    static MHD_Result Access(void* cls, MHD_Connection* c, const char* url, const char* method,
                             const char*, const char* uploadData, std::size_t* uploadSize,
                             void** requestContext) {
        auto* self = static_cast<Impl*>(cls);
        try {
            auto* req = static_cast<Request*>(*requestContext);
            if (req == nullptr) {
                auto fresh = std::make_unique<Request>();
                req = fresh.get();
                *requestContext = fresh.release();
                return self->First(c, url, method, *req);
            }
            if (*uploadSize > 0) {
                MHD_Result r = self->Upload(*req, uploadData, *uploadSize);
                *uploadSize = 0;
                return r;
            }
            if (req->done) {
                // Back from the handler: the idle time-out starts again now, not from
                // before the wait (which could close the connection on its reply).
                MHD_set_connection_option(
                    c, MHD_CONNECTION_OPTION_TIMEOUT,
                    static_cast<unsigned>(std::max(1, self->options.idleTimeoutSeconds)));
                return self->Finish(c, *req);
            }
            if (req->discard) {
                req->done = true;
                return self->Finish(c, *req);
            }
            if (ConnectionState* state = StateOf(c)) {
                std::lock_guard lock(self->connectionsMutex);
                state->handling = true;
            }
            if (req->route == Route::Time) {
                req->reply = self->service.Time();
                req->done = true;
                return self->Finish(c, *req);
            }
            if (req->endpoint == "getRank") {
                // A ranking is a token check and a cached board: cheaper than the two
                // thread hand-offs of the handler path, so the event thread answers it.
                self->Handle(*req);
                req->done = true;
                return self->Finish(c, *req);
            }
            if (req->started) return MHD_YES;
            req->started = true;
            // The connection waits suspended (no thread) while a handler thread answers.
            WorkQueue& queue = req->endpoint == "update" ? *self->uploads : *self->work;
            const bool queued = queue.Submit(
                [self, c] {
                    MHD_suspend_connection(c);
                    std::lock_guard lock(self->inFlightMutex);
                    ++self->inFlight;
                },
                [self, c, req] { self->HandleThenResume(c, req); });
            if (!queued) {
                // The server is stopping: the client is asked to come back.
                req->reply = self->service.Busy(req->endpoint);
                std::string().swap(req->body);
                req->lease.Release();
                req->close = true;
                req->done = true;
                return self->Finish(c, *req);
            }
            return MHD_YES;
        } catch (...) {
            // Allocation failure (or worse) ends this connection, never the process.
            return MHD_NO;
        }
    }
};

HttpServer::HttpServer(RoleService& service, HttpOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {
    // A client that goes away mid-reply must cost an error code, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (impl_->options.tls) {
        impl_->cert = ReadFile(impl_->options.certFile);
        impl_->key = ReadFile(impl_->options.keyFile);
        if (impl_->cert.empty() || impl_->key.empty())
            throw std::runtime_error("TLS: cannot load " + impl_->options.certFile.string() +
                                     " and " + impl_->options.keyFile.string());
    }
}

HttpServer::~HttpServer() { Stop(); }

int HttpServer::Start() {
    Impl& s = *impl_;
    // Every connection is a descriptor (two, with the deadline's duplicate).
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    sockaddr_in v4{};
    sockaddr_in6 v6{};
    const sockaddr* address = nullptr;
    std::string host = s.options.host == "localhost" ? "127.0.0.1" : s.options.host;
    unsigned flags =
        MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_TURBO;
    if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(static_cast<uint16_t>(s.options.port));
        address = reinterpret_cast<const sockaddr*>(&v4);
    } else if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(static_cast<uint16_t>(s.options.port));
        address = reinterpret_cast<const sockaddr*>(&v6);
        flags |= MHD_USE_IPv6;
    } else {
        throw std::runtime_error("cannot bind " + s.options.host + ": not a numeric address");
    }
    if (s.options.tls) flags |= MHD_USE_TLS;
    s.work = std::make_unique<WorkQueue>(s.options.threads);
    s.uploads =
        std::make_unique<WorkQueue>(static_cast<int>(UploadThreads(s.options.uploadThreads)));
    std::vector<MHD_OptionItem> items = {
        {MHD_OPTION_SOCK_ADDR, 0, const_cast<sockaddr*>(address)},
        {MHD_OPTION_THREAD_POOL_SIZE, IoThreads(s.options.ioThreads), nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, std::max(1, s.options.maxConnections), nullptr},
        {MHD_OPTION_PER_IP_CONNECTION_LIMIT, std::max(1, s.options.maxConnectionsPerAddress),
         nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, std::max(1, s.options.idleTimeoutSeconds), nullptr},
        {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(s.options.connectionMemoryBytes),
         nullptr},
        {MHD_OPTION_LISTEN_BACKLOG_SIZE, 1024, nullptr},
        {MHD_OPTION_SIGPIPE_HANDLED_BY_APP, 1, nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&Impl::Completed), &s},
        {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&Impl::Notify), &s},
        {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&Impl::RequestLine), &s},
    };
    if (s.options.tls) {
        items.push_back({MHD_OPTION_HTTPS_MEM_CERT, 0, s.cert.data()});
        items.push_back({MHD_OPTION_HTTPS_MEM_KEY, 0, s.key.data()});
        items.push_back({MHD_OPTION_HTTPS_PRIORITIES, 0,
                         const_cast<char*>("NORMAL:-VERS-ALL:+VERS-TLS1.3:+VERS-TLS1.2")});
    }
    items.push_back({MHD_OPTION_END, 0, nullptr});
    s.daemon = MHD_start_daemon(flags, 0, nullptr, nullptr, &Impl::Access, &s, MHD_OPTION_ARRAY,
                                items.data(), MHD_OPTION_END);
    if (s.daemon == nullptr) {
        s.work.reset();
        s.uploads.reset();
        throw std::runtime_error("cannot serve on " + s.options.host + ":" +
                                 std::to_string(s.options.port) +
                                 " (address in use, or the TLS files were refused)");
    }
    const MHD_DaemonInfo* info = MHD_get_daemon_info(s.daemon, MHD_DAEMON_INFO_BIND_PORT);
    port_ = info ? info->port : s.options.port;
    s.stopping = false;
    s.sweeper = std::thread([&s] {
        pthread_setname_np(pthread_self(), "srv-deadline");
        s.Sweep();
    });
    return port_;
}

void HttpServer::Stop() {
    Impl& s = *impl_;
    if (s.daemon == nullptr) return;
    // The handlers finish what they hold and resume their connections (an upload's once
    // it is committed), and later requests are refused by the stopped queues, so no
    // connection is suspended when the daemon closes them all. (The daemon's own quiescing races
    // its event threads over the listening socket and can abort the process.)
    s.work->Stop();
    s.uploads->Stop();
    {
        // Uploads still being committed resume their connections from the storage.
        std::unique_lock lock(s.inFlightMutex);
        s.inFlightDone.wait(lock, [&] { return s.inFlight == 0; });
    }
    MHD_stop_daemon(s.daemon);
    s.daemon = nullptr;
    s.work.reset();
    s.uploads.reset();
    {
        std::lock_guard lock(s.sweeperMutex);
        s.stopping = true;
    }
    s.sweeperWake.notify_all();
    if (s.sweeper.joinable()) s.sweeper.join();
}

}  // namespace server
