/*
 * Keeps in process memory what request handling must remember between calls: throttles and rate
 * limits, known devices, login bindings, who was served which record, record locks and ranking
 * generations. Each group sits behind its own mutex, so work on one does not wait for another.
 * Limiters and record locks are created on first use and then used outside the mutex that guards
 * their slot. The larger tables are capped by dropping entries, so a caller must cope with one
 * that is gone.
 */
#include <algorithm>

#include "server/server_state.hpp"

namespace server {

// The rule counts only on the first call for a scope; later calls get the throttle already built,
// whatever rule they pass. The reference outlives the lock because the slot, once filled, is not
// replaced.
LoginThrottle& LocalState::Throttle(ThrottleScope scope, const ThrottleRule& rule) {
    std::lock_guard lock(limitersMutex_);
    std::unique_ptr<LoginThrottle>& t = throttles_[static_cast<std::size_t>(scope)];
    if (!t) t = std::make_unique<LoginThrottle>(rule);
    return *t;
}

int64_t LocalState::ThrottleWait(ThrottleScope scope, const ThrottleRule& rule,
                                 const std::string& key, int64_t now) {
    return Throttle(scope, rule).Wait(key, now);
}

void LocalState::ThrottleFail(ThrottleScope scope, const ThrottleRule& rule, const std::string& key,
                              int64_t now) {
    Throttle(scope, rule).Fail(key, now);
}

// There is no rule here to build a throttle from, so a scope that has none yet is left alone: it
// has no failures to clear.
void LocalState::ThrottleClear(ThrottleScope scope, const std::string& key) {
    std::unique_lock lock(limitersMutex_);
    LoginThrottle* t = throttles_[static_cast<std::size_t>(scope)].get();
    lock.unlock();
    if (t) t->Clear(key);
}

bool LocalState::RegistrationsBlocked(const std::string& key, int limit, int64_t window,
                                      int64_t now) {
    std::unique_lock lock(limitersMutex_);
    // Limit and window are fixed by whichever comes first, this call or CountRegistration.
    if (!registrations_) registrations_ = std::make_unique<RateLimiter>(limit, window);
    RateLimiter& r = *registrations_;
    lock.unlock();
    return r.Blocked(key, now);
}

void LocalState::CountRegistration(const std::string& key, int limit, int64_t window, int64_t now) {
    std::unique_lock lock(limitersMutex_);
    if (!registrations_) registrations_ = std::make_unique<RateLimiter>(limit, window);
    RateLimiter& r = *registrations_;
    lock.unlock();
    r.Fail(key, now);
}

bool LocalState::TakeUpload(UploadScope scope, const std::string& key, double perMinute,
                            double burst, int64_t now) {
    std::unique_lock lock(limitersMutex_);
    std::unique_ptr<UploadRate>& u = uploads_[static_cast<std::size_t>(scope)];
    if (!u) u = std::make_unique<UploadRate>(perMinute, burst);
    UploadRate& rate = *u;
    lock.unlock();
    return rate.Take(key, now);
}

bool LocalState::KnownDevice(int64_t roleId, const std::string& peer) {
    std::lock_guard lock(devicesMutex_);
    auto it = devices_.find(roleId);
    return it != devices_.end() &&
           std::find(it->second.begin(), it->second.end(), peer) != it->second.end();
}

void LocalState::RememberDevice(int64_t roleId, const std::string& peer, int64_t /*now*/) {
    constexpr std::size_t kPerAccount = 8, kAccounts = 100000;
    std::lock_guard lock(devicesMutex_);
    // A new account arriving at a full table empties it, so every account's devices are unknown
    // until remembered again.
    if (devices_.size() >= kAccounts && !devices_.count(roleId)) devices_.clear();
    std::vector<std::string>& seen = devices_[roleId];
    // Removing the peer before appending it keeps the list ordered by last use. With eight held, a
    // known peer leaves seven and nothing is lost, while a ninth peer pushes out the front one.
    std::erase(seen, peer);
    if (seen.size() >= kPerAccount) seen.erase(seen.begin());
    seen.push_back(peer);
}

void LocalState::BindLogin(const std::string& tokenHash, const std::string& valueDigest,
                           int64_t expires) {
    std::lock_guard lock(bindingMutex_);
    if (logins_.size() >= 100000) {
        // Bindings outlive nothing but their tokens: the oldest-ending go first.
        int64_t soonest = expires;
        // With stored ends 50, 50 and 70 and a new one of 60, the cut is 50 and two go. If all
        // stored ones end after the new one, none matches and the table is cleared below.
        for (const auto& kv : logins_) soonest = std::min(soonest, kv.second.expires);
        std::erase_if(logins_, [&](const auto& kv) { return kv.second.expires <= soonest; });
        if (logins_.size() >= 100000) logins_.clear();
    }
    logins_[tokenHash] = Binding{valueDigest, expires};
}

std::string LocalState::LoginBinding(const std::string& tokenHash, int64_t now) {
    std::lock_guard lock(bindingMutex_);
    auto it = logins_.find(tokenHash);
    // Unknown and ended bindings both give an empty string; one ending exactly at now has ended,
    // as in Purge.
    if (it == logins_.end() || it->second.expires <= now) return {};
    return it->second.digest;
}

void LocalState::NoteServed(int64_t recordId, int64_t playerId, const std::string& digest,
                            int64_t now, int64_t window) {
    std::lock_guard lock(servedMutex_);
    auto& readers = served_[recordId];
    // The cap is per record, and a reader already listed is overwritten without trimming.
    if (readers.size() >= 100000 && !readers.count(playerId)) {
        std::erase_if(readers, [&](const auto& kv) { return now - kv.second.time >= window; });
        if (readers.size() >= 100000) readers.clear();
    }
    readers[playerId] = Served{digest, now};
}

std::unordered_map<int64_t, std::string> LocalState::ServedTo(int64_t recordId,
                                                              const std::vector<int64_t>& players) {
    std::unordered_map<int64_t, std::string> out;
    std::lock_guard lock(servedMutex_);
    auto readers = served_.find(recordId);
    if (readers == served_.end()) return out;
    // Players with no entry are left out of the result, and an entry's age is not checked.
    for (int64_t player : players)
        if (auto it = readers->second.find(player); it != readers->second.end())
            out[player] = it->second.digest;
    return out;
}

namespace {
class HeldMutex final : public ServerState::Held {
public:
    explicit HeldMutex(std::mutex& m) : lock_(m) {}

private:
    std::lock_guard<std::mutex> lock_;
};
}  // namespace

// The returned object holds the record until destroyed, which must happen on the thread that took
// it. Taking the same record twice on one thread is not allowed, as the mutex is not recursive.
std::unique_ptr<ServerState::Held> LocalState::LockRecord(int64_t recordId) {
    std::mutex* m = nullptr;
    {
        std::lock_guard lock(recordLocksMutex_);
        std::unique_ptr<std::mutex>& slot = recordLocks_[recordId];
        if (!slot) slot = std::make_unique<std::mutex>();
        // The mutex lives on the heap, so the pointer survives a growing table. Waiting on it
        // after the table lock is released keeps one busy record from blocking the others.
        m = slot.get();
    }
    return std::make_unique<HeldMutex>(*m);
}

std::vector<uint64_t> LocalState::RankGenerations(const std::vector<int32_t>& areas) {
    std::vector<uint64_t> out;
    std::shared_lock lock(rankMutex_);
    for (int32_t a : areas) {
        auto g = rankGenerations_.find(a);
        // An area never changed reads as 0, and its first RankChanged makes it 1. Results follow
        // the order of the areas asked for.
        out.push_back(g == rankGenerations_.end() ? 0 : g->second);
    }
    return out;
}

void LocalState::RankChanged(int32_t area) {
    std::unique_lock lock(rankMutex_);
    ++rankGenerations_[area];
}

void LocalState::Purge(int64_t now, int64_t /*horizon*/) {
    std::lock_guard lock(bindingMutex_);
    std::erase_if(logins_, [&](const auto& kv) { return kv.second.expires <= now; });
}

}  // namespace server
