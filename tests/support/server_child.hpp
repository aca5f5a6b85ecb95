#pragma once
// The role server's executable run as a child process, for the tests and benchmarks that
// need the real binary (several processes over one database, a process killed mid-way).
#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

class ServerChild {
public:
    // Runs `args` (the executable first) and waits, up to a minute, for its
    // "listening on http://127.0.0.1:PORT/" line; throws std::runtime_error with what it
    // said when it says nothing of the kind.
    explicit ServerChild(const std::vector<std::string>& args);
    ~ServerChild();
    ServerChild(const ServerChild&) = delete;
    ServerChild& operator=(const ServerChild&) = delete;

    int Port() const { return port_; }
    // SIGTERM, then up to 30 s for it to end (its output is drained meanwhile, so a
    // full pipe cannot hold it up); false when it had to be killed.
    bool Stop();
    // At once, as a crash or a power cut of its machine would.
    void Kill();

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int port_ = 0;
};

}  // namespace testsupport
