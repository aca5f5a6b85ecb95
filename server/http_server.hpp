// The HTTP side of the role server: cpp-httplib over TLS (or plain HTTP on loopback for
// tests of the application), one route per endpoint, request bodies read with a hard
// size cap whatever their Content-Type says. Bodies are never logged.
#pragma once

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "server/role_service.hpp"

namespace httplib {
class Server;
}

namespace server {

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8443;  // 0: any free port
    bool tls = true;
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
    int threads = 96;  // a connection holds a thread while it is kept alive
    bool accessLog = false;
};

class HttpServer {
public:
    // Throws std::runtime_error when the TLS files do not load.
    HttpServer(RoleService& service, HttpOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and listens; returns the port. Throws when the address cannot be bound.
    int Bind();
    // Serves until Stop (blocking).
    void Run();
    // Binds, then serves on a thread of its own; returns the port.
    int Start();
    void Stop();
    int Port() const { return port_; }

private:
    void Routes();

    RoleService& service_;
    HttpOptions options_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    std::atomic<bool> loopDone_{false};
    std::atomic<int> listenSocket_{-1};
    int port_ = 0;
};

// Whether the text is a loopback address (127.0.0.0/8, ::1 or "localhost").
bool IsLoopbackHost(const std::string& host);

}  // namespace server
