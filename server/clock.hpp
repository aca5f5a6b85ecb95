// The server's notion of now, injected so that token expiry and login limits can be
// tested without waiting.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace server {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t Now() const = 0;
};

class SystemClock final : public Clock {
public:
    int64_t Now() const override {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
};

// A clock that starts at a given instant and runs on from there at the pace of the
// machine's steady clock: the server option "--start-time" for tests whose outcome
// depends on the hour of the day (the game's midnight locks), never used by default.
class StartedClock final : public Clock {
public:
    explicit StartedClock(int64_t start)
        : start_(start), began_(std::chrono::steady_clock::now()) {}
    int64_t Now() const override {
        return start_ + std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::steady_clock::now() - began_)
                            .count();
    }

private:
    int64_t start_;
    std::chrono::steady_clock::time_point began_;
};

// A clock that moves only when told; safe to read from request threads.
class ManualClock final : public Clock {
public:
    explicit ManualClock(int64_t now) : now_(now) {}
    int64_t Now() const override { return now_.load(); }
    void Set(int64_t now) { now_.store(now); }
    void Advance(int64_t seconds) { now_.fetch_add(seconds); }

private:
    std::atomic<int64_t> now_;
};

}  // namespace server
