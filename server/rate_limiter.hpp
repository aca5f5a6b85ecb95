// Counts failed logins per key (an account, an address) in fixed windows. A key that
// reached its limit stays refused until its window has passed. Memory is bounded: past
// maxKeys the expired windows are dropped, and if that is not enough the oldest go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

class RateLimiter {
public:
    RateLimiter(int limit, int64_t windowSeconds, std::size_t maxKeys = 100000)
        : limit_(limit), window_(windowSeconds), maxKeys_(maxKeys) {}

    bool Blocked(const std::string& key, int64_t now);
    void Fail(const std::string& key, int64_t now);
    std::size_t KeyCount();

private:
    struct Window {
        int64_t start = 0;
        int count = 0;
    };
    void Trim(int64_t now);

    int limit_;
    int64_t window_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Window> windows_;
};

}  // namespace server
