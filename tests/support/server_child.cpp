/*
 * Starts a server as a child process with its standard output on a pipe and learns its port from
 * the first line it prints. The constructor forks, waits for that line and either leaves a running
 * child behind or throws. After that pid_ stands for the child and output_ for the read end of the
 * pipe. Kill and Stop wait for the child before they set pid_ to -1, so a second call, or the
 * destructor's Stop, returns at once.
 */
#include "tests/support/server_child.hpp"

#include <chrono>
#include <csignal>
#include <stdexcept>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

ServerChild::ServerChild(const std::vector<std::string>& args) {
    if (args.empty()) throw std::runtime_error("no server executable given");
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which outlive the exec. The array is built
    // before the fork, so the child has nothing to allocate.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        throw std::runtime_error("fork failed");
    }
    if (pid_ == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    output_ = pipeEnds[0];
    // "xiuxian-server listening on http://127.0.0.1:PORT/"
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (said.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{output_, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        char buffer[256];
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        // Zero means the child closed its output, as when execv fails and it exits with 127.
        if (n <= 0) break;
        said.append(buffer, static_cast<std::size_t>(n));
    }
    const std::string mark = "http://127.0.0.1:";
    const std::size_t at = said.find(mark);
    if (at == std::string::npos) {
        // A constructor that throws gets no destructor call, so the child and the pipe are cleaned
        // up here.
        Kill();
        ::close(output_);
        output_ = -1;
        throw std::runtime_error("the server process did not start: \"" + said + "\"");
    }
    // stoi stops at the slash: "8080/" gives 8080.
    port_ = std::stoi(said.substr(at + mark.size()));
}

void ServerChild::Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
}

bool ServerChild::Stop() {
    if (pid_ <= 0) return true;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            Kill();
            return false;
        }
        // The poll also serves as the pause between two looks at the child.
        pollfd p{output_, POLLIN, 0};
        ::poll(&p, 1, 50);  // its "stopping", or the wait for its end
        if (p.revents & POLLIN) {
            char buffer[256];
            const ssize_t n = ::read(output_, buffer, sizeof buffer);
            (void)n;
        }
    }
    pid_ = -1;
    return true;
}

ServerChild::~ServerChild() {
    Stop();
    if (output_ >= 0) ::close(output_);
}

}  // namespace testsupport
