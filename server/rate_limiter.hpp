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

// Requests per key at a steady rate with room for a burst (a bucket of `burst` tokens
// refilled at perMinute): a key over it is refused until tokens come back. Bounded like
// the failure counts.
class UploadRate {
public:
    UploadRate(double perMinute, double burst, std::size_t maxKeys = 100000)
        : perSecond_(perMinute / 60), burst_(burst), maxKeys_(maxKeys) {}

    // Takes one token; false (and nothing taken) when the key has none left.
    bool Take(const std::string& key, int64_t now);

private:
    struct Bucket {
        double tokens = 0;
        int64_t last = 0;
    };

    double perSecond_;
    double burst_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace server
