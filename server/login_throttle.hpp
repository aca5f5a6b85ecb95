// Failed logins slow their key down instead of locking it: past a number of free
// failures, each failure makes the key wait before its next check, twice as long as the
// one before, up to a cap; a quiet spell forgets the failures. Keys are accounts (known
// or not, counted alike, so a guesser learns nothing from the limit) and addresses.
// Memory is bounded: past maxKeys the forgotten keys go, then the oldest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace server {

struct ThrottleRule {
    int freeFailures = 5;    // failures that cost no wait
    int64_t firstDelay = 2;  // seconds after the first failure past the free ones
    int64_t maxDelay = 900;  // the longest wait
    int64_t forget = 3600;   // seconds without failures after which the count starts over
};

// The wait after `failures` failures under the rule (0 while they are free).
int64_t ThrottleDelay(const ThrottleRule& rule, int failures);

class LoginThrottle {
public:
    explicit LoginThrottle(ThrottleRule rule, std::size_t maxKeys = 100000)
        : rule_(rule), maxKeys_(maxKeys) {}

    // Seconds the key must still wait before a password is checked for it; 0: now.
    int64_t Wait(const std::string& key, int64_t now);
    void Fail(const std::string& key, int64_t now);
    // A success ends the key's count (used for the owner's own device only: an account's
    // count across addresses is the guesser's, and outlives the owner's logins).
    void Clear(const std::string& key);
    std::size_t KeyCount();

private:
    struct Entry {
        int failures = 0;
        int64_t last = 0;       // time of the last failure
        int64_t notBefore = 0;  // no check before this time
    };
    void Trim(int64_t now);

    ThrottleRule rule_;
    std::size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Entry> entries_;
};

}  // namespace server
