/*
 * Turns failures counted per key into a time before which the key must wait. Fail counts a failure
 * and sets notBefore from ThrottleDelay; Wait only reads it. Both treat an entry without failures
 * for rule_.forget seconds as new. One mutex guards the table, and Trim relies on its caller
 * holding it.
 */
#include "server/login_throttle.hpp"

#include <algorithm>

#include "server/key_table.hpp"

namespace server {

int64_t ThrottleDelay(const ThrottleRule& rule, int failures) {
    const int past = failures - rule.freeFailures;
    if (past <= 0) return 0;
    int64_t delay = rule.firstDelay;
    // With the default rule the sixth failure gives 2 seconds, the eighth 8, and the fifteenth
    // reaches 1024, which the cap cuts to 900.
    for (int i = 1; i < past && delay < rule.maxDelay; ++i) delay *= 2;
    return std::min(delay, rule.maxDelay);
}

int64_t LoginThrottle::Wait(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end() || now - it->second.last >= rule_.forget) return 0;
    return std::max<int64_t>(0, it->second.notBefore - now);
}

void LoginThrottle::Fail(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        if (entries_.size() >= maxKeys_) Trim(now);
        it = entries_.emplace(key, Entry{}).first;
    }
    Entry& e = it->second;
    if (now - e.last >= rule_.forget) e.failures = 0;
    ++e.failures;
    e.last = now;
    e.notBefore = now + ThrottleDelay(rule_, e.failures);
}

void LoginThrottle::Clear(const std::string& key) {
    std::lock_guard lock(mutex_);
    entries_.erase(key);
}

std::size_t LoginThrottle::KeyCount() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void LoginThrottle::Trim(int64_t now) {
    TrimKeyTable(
        entries_, maxKeys_, [](const auto& e) { return e.last; },
        [&](const auto& e) { return now - e.last >= rule_.forget; });
}

}  // namespace server
