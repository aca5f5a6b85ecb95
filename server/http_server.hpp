// The HTTP side of the role server, on libmicrohttpd: event threads (epoll, half the
// processors unless told otherwise) read and write every connection, so an idle
// kept-alive connection or a slow one holds no thread; complete requests go to pools of
// handler threads, which run the application and its database calls while the
// connection waits suspended. Uploads of a player's own saves have a pool of their own:
// their check is all CPU, and their commit resumes the connection, holding no thread. TLS (GnuTLS)
// or plain HTTP on loopback for tests of the application.
//
// What one client can take is bounded: connections per address and in all; a request's
// head must fit the per-connection memory (which bounds both header count and size);
// head and body must arrive within the request deadline, and a silent connection is
// closed after the idle time-out. Bodies are read with a hard size cap whatever their
// Content-Type says, their memory taken from the service's budget before they are read,
// and never logged.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "server/role_service.hpp"

namespace server {

struct HttpOptions {
    std::string host = "127.0.0.1";
    int port = 8443;  // 0: any free port
    bool tls = true;
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
    // Handler threads for every request but uploads of a player's own saves: these wait
    // on their database calls (a login's commit, a read) and on handing the connection
    // back, so a core keeps several busy.
    int threads = 128;
    // Handler threads checking uploads of a player's own saves, which then wait for their
    // commit holding no thread: 0 for one per processor.
    int uploadThreads = 0;
    // Event threads reading and writing the connections, with their TLS and the short
    // requests answered in place: 0 for half the processors.
    int ioThreads = 0;
    int maxConnections = 20000;
    int maxConnectionsPerAddress = 64;
    int idleTimeoutSeconds = 15;    // a connection silent this long is closed
    int requestDeadlineMs = 20000;  // head and body of a request must arrive within it,
                                    // from its request line (the first: from connecting)
    std::size_t connectionMemoryBytes = 64 * 1024;  // per connection; the head must fit
    bool accessLog = false;
};

class HttpServer {
public:
    // Throws std::runtime_error when the TLS files do not read.
    HttpServer(RoleService& service, HttpOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds and starts serving on threads of its own; returns the port. Throws when the
    // address cannot be bound or the TLS files are refused.
    int Start();
    // Stops accepting, lets the requests being handled finish, closes every connection.
    void Stop();
    int Port() const { return port_; }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    int port_ = 0;
};

// Sets the process up to serve within a bounded address space: a few allocator arenas
// (each reserves 64 MiB of address space, and a thread may otherwise make its own),
// large blocks mapped and given back whole, and thread stacks of 2 MiB (the default
// 8 MiB times every handler thread is a large share of a capped process). Threads
// started before the call keep theirs.
void TuneProcessMemory();

// Whether the text is a loopback address (127.0.0.0/8, ::1 or "localhost").
bool IsLoopbackHost(const std::string& host);

}  // namespace server
