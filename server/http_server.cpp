#include "server/http_server.hpp"

#include <chrono>
#include <cstdio>
#include <stdexcept>

#include <sys/socket.h>

#include <httplib.h>
#include <openssl/ssl.h>

namespace server {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

const char* const kPostEndpoints[] = {"login",      "role",    "getRole",    "update",
                                      "updateRank", "getRank", "adminLogin", "listOrder"};

}  // namespace

bool IsLoopbackHost(const std::string& host) {
    return host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0;
}

HttpServer::HttpServer(RoleService& service, HttpOptions options)
    : service_(service), options_(std::move(options)) {
    if (options_.tls) {
        auto tls = std::make_unique<httplib::SSLServer>(options_.certFile.c_str(),
                                                        options_.keyFile.c_str());
        if (!tls->is_valid())
            throw std::runtime_error("TLS: cannot load " + options_.certFile.string() + " and " +
                                     options_.keyFile.string());
        SSL_CTX_set_min_proto_version(tls->ssl_context(), TLS1_2_VERSION);
        server_ = std::move(tls);
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    int threads = std::max(4, options_.threads);
    server_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<size_t>(threads)); };
    server_->set_payload_max_length(service_.Settings().maxBodyBytes);
    server_->set_read_timeout(10, 0);
    server_->set_write_timeout(10, 0);
    server_->set_keep_alive_timeout(5);
    server_->set_keep_alive_max_count(1000);
    // Small request and reply pairs on kept-alive connections: without this, Nagle's
    // algorithm and delayed acknowledgements add 40 ms to every request.
    server_->set_tcp_nodelay(true);
    server_->set_socket_options([this](int sock) {
        // Address reuse for quick restarts, but not port sharing: no other process may
        // bind this port beside us.
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = sock;
    });
    if (options_.accessLog) {
        server_->set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "%s %s %s %d %zu\n", req.remote_addr.c_str(), req.method.c_str(),
                         req.path.c_str(), res.status, res.body.size());
        });
    }
    Routes();
}

HttpServer::~HttpServer() { Stop(); }

void HttpServer::Routes() {
    for (const char* name : kPostEndpoints) {
        std::string endpoint = name;
        server_->Post("/" + endpoint, [this, endpoint](const httplib::Request& req,
                                                       httplib::Response& res,
                                                       const httplib::ContentReader& reader) {
            const std::size_t limit = service_.Settings().maxBodyBytes;
            std::string body;
            bool tooLarge = false;
            // The game labels every body as a form, but it is JSON; it is read raw here so
            // that no form parsing (and its own small limit) gets in the way.
            bool complete = reader([&](const char* data, size_t n) {
                if (body.size() + n > limit) {
                    tooLarge = true;
                    return false;
                }
                body.append(data, n);
                return true;
            });
            if (!complete && res.status == 413) tooLarge = true;
            res.status = 200;
            try {
                if (tooLarge) {
                    res.set_header("Connection", "close");
                    res.set_content(service_.TooLarge(endpoint), kJson);
                    return;
                }
                if (!complete) {
                    res.status = 400;
                    res.set_header("Connection", "close");
                    return;
                }
                res.set_content(service_.Handle(endpoint, body, req.remote_addr), kJson);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "xiuxian-server: %s failed: %s\n", endpoint.c_str(), e.what());
                res.set_content(service_.InternalError(endpoint), kJson);
            }
        });
    }
    server_->Get("/time", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content(service_.Time(), kJson);
    });
}

int HttpServer::Bind() {
    if (options_.port == 0) {
        port_ = server_->bind_to_any_port(options_.host);
        if (port_ <= 0) throw std::runtime_error("cannot bind " + options_.host);
    } else {
        if (!server_->bind_to_port(options_.host, options_.port))
            throw std::runtime_error("cannot bind " + options_.host + ":" + std::to_string(options_.port));
        port_ = options_.port;
    }
    // The library listens with a backlog of 5; a burst of players connecting at once
    // would see dropped connection attempts and one-second retries. Listening again on
    // the bound socket raises the backlog.
    if (listenSocket_ >= 0) ::listen(listenSocket_, 1024);
    return port_;
}

void HttpServer::Run() { server_->listen_after_bind(); }

int HttpServer::Start() {
    int port = Bind();
    thread_ = std::thread([this] {
        server_->listen_after_bind();
        loopDone_ = true;
    });
    return port;
}

void HttpServer::Stop() {
    if (!thread_.joinable()) {
        server_->stop();
        return;
    }
    // stop() only acts once the accept loop runs; until then connections wait in the
    // listen queue, so waiting for it is short.
    while (!server_->is_running() && !loopDone_) std::this_thread::yield();
    server_->stop();
    thread_.join();
}

}  // namespace server
