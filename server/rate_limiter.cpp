/*
 * Keeps two in-memory limits per key, each table under its own mutex, with the time passed in by
 * the caller. Blocked only reads the counts that Fail raises, while Take decides and charges in
 * one locked step.
 */
#include "server/rate_limiter.hpp"

#include <algorithm>

#include "server/key_table.hpp"

namespace server {

bool RateLimiter::Blocked(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key);
    if (it == windows_.end()) return false;
    // With a window of 60, a first failure at 100 counts through 159 and lapses at 160; later
    // failures don't extend it.
    if (now - it->second.start >= window_) return false;
    return it->second.count >= limit_;
}

void RateLimiter::Fail(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(key);
    if (it == windows_.end()) {
        if (windows_.size() >= maxKeys_) Trim(now);
        windows_[key] = Window{now, 1};
        return;
    }
    if (now - it->second.start >= window_) {
        it->second = Window{now, 1};
    } else {
        ++it->second.count;
    }
}

std::size_t RateLimiter::KeyCount() {
    std::lock_guard lock(mutex_);
    return windows_.size();
}

// Runs with mutex_ already held by Fail; locking again here would deadlock.
void RateLimiter::Trim(int64_t now) {
    TrimKeyTable(
        windows_, maxKeys_, [](const auto& e) { return e.start; },
        [&](const auto& e) { return now - e.start >= window_; });
}

bool UploadRate::Take(const std::string& key, int64_t now) {
    std::lock_guard lock(mutex_);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        if (buckets_.size() >= maxKeys_) {
            // Full buckets are the same as none.
            std::erase_if(buckets_, [&](const auto& kv) {
                return kv.second.tokens + static_cast<double>(now - kv.second.last) * perSecond_ >=
                       burst_;
            });
            if (buckets_.size() >= maxKeys_) buckets_.clear();
        }
        it = buckets_.emplace(key, Bucket{burst_, now}).first;
    }
    Bucket& b = it->second;
    // A clock that stands still or steps back adds nothing and leaves last alone, so no second is
    // credited twice.
    if (now > b.last) {
        b.tokens = std::min(burst_, b.tokens + static_cast<double>(now - b.last) * perSecond_);
        b.last = now;
    }
    // Fractions stay in the bucket: at 30 per minute, one second adds 0.5, so an empty bucket
    // passes again after two.
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

}  // namespace server
