// What decides a reply beside the records themselves: the failed-login counts, the
// registrations per address, the shared-upload buckets, the devices each account logged
// in from, what each fixed-account login and each player's read of a shared record was
// handed, the one-merge-at-a-time lock of a shared record and the ranking boards'
// generations. One server process over its own SQLite files keeps these in memory
// (LocalState); servers sharing one PostgreSQL database keep them in it, so that every
// process answers as the one server they stand for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/login_throttle.hpp"
#include "server/rate_limiter.hpp"

namespace server {

// The kinds of failed-login counts and of upload buckets.
enum class ThrottleScope { Account, Address, Device };
enum class UploadScope { Player, Record };

class ServerState {
public:
    virtual ~ServerState() = default;

    // Failed logins (see LoginThrottle): seconds the key must still wait.
    virtual int64_t ThrottleWait(ThrottleScope scope, const ThrottleRule& rule,
                                 const std::string& key, int64_t now) = 0;
    virtual void ThrottleFail(ThrottleScope scope, const ThrottleRule& rule, const std::string& key,
                              int64_t now) = 0;
    virtual void ThrottleClear(ThrottleScope scope, const std::string& key) = 0;

    // Registrations per address in fixed windows (see RateLimiter).
    virtual bool RegistrationsBlocked(const std::string& key, int limit, int64_t window,
                                      int64_t now) = 0;
    virtual void CountRegistration(const std::string& key, int limit, int64_t window,
                                   int64_t now) = 0;

    // Takes one token of the key's bucket (see UploadRate); false when it has none.
    virtual bool TakeUpload(UploadScope scope, const std::string& key, double perMinute,
                            double burst, int64_t now) = 0;

    // The addresses an account logged in from, the newest few.
    virtual bool KnownDevice(int64_t roleId, const std::string& peer) = 0;
    virtual void RememberDevice(int64_t roleId, const std::string& peer, int64_t now) = 0;

    // The digest of the value a fixed-account login was given, by its token's digest,
    // for as long as the token lives; "" when none.
    virtual void BindLogin(const std::string& tokenHash, const std::string& valueDigest,
                           int64_t expires) = 0;
    virtual std::string LoginBinding(const std::string& tokenHash, int64_t now) = 0;

    // The digest of the value of a shared record each player read last.
    virtual void NoteServed(int64_t recordId, int64_t playerId, const std::string& digest,
                            int64_t now, int64_t window) = 0;
    // The digests the given players were served, by player.
    virtual std::unordered_map<int64_t, std::string> ServedTo(
        int64_t recordId, const std::vector<int64_t>& players) = 0;

    // Held while one upload of the shared record is merged and written.
    class Held {
    public:
        virtual ~Held() = default;
    };
    virtual std::unique_ptr<Held> LockRecord(int64_t recordId) = 0;

    // Each area counts the ranking uploads it had; a ranking board read at the counts
    // still current is current. RankChanged is called after an upload's row is stored
    // (a state whose storage counts them in the same commit ignores it).
    virtual std::vector<uint64_t> RankGenerations(const std::vector<int32_t>& areas) = 0;
    virtual void RankChanged(int32_t area) = 0;

    // Forgets what ended before now - horizon (bindings: when their token did).
    virtual void Purge(int64_t now, int64_t horizon) = 0;
};

// The state in this process's memory, each table bounded as the limiters bound theirs.
class LocalState final : public ServerState {
public:
    int64_t ThrottleWait(ThrottleScope scope, const ThrottleRule& rule, const std::string& key,
                         int64_t now) override;
    void ThrottleFail(ThrottleScope scope, const ThrottleRule& rule, const std::string& key,
                      int64_t now) override;
    void ThrottleClear(ThrottleScope scope, const std::string& key) override;
    bool RegistrationsBlocked(const std::string& key, int limit, int64_t window,
                              int64_t now) override;
    void CountRegistration(const std::string& key, int limit, int64_t window, int64_t now) override;
    bool TakeUpload(UploadScope scope, const std::string& key, double perMinute, double burst,
                    int64_t now) override;
    bool KnownDevice(int64_t roleId, const std::string& peer) override;
    void RememberDevice(int64_t roleId, const std::string& peer, int64_t now) override;
    void BindLogin(const std::string& tokenHash, const std::string& valueDigest,
                   int64_t expires) override;
    std::string LoginBinding(const std::string& tokenHash, int64_t now) override;
    void NoteServed(int64_t recordId, int64_t playerId, const std::string& digest, int64_t now,
                    int64_t window) override;
    std::unordered_map<int64_t, std::string> ServedTo(int64_t recordId,
                                                      const std::vector<int64_t>& players) override;
    std::unique_ptr<Held> LockRecord(int64_t recordId) override;
    std::vector<uint64_t> RankGenerations(const std::vector<int32_t>& areas) override;
    void RankChanged(int32_t area) override;
    void Purge(int64_t now, int64_t horizon) override;

private:
    // The limiters are made at their first use, with the rule they are used under.
    std::mutex limitersMutex_;
    std::array<std::unique_ptr<LoginThrottle>, 3> throttles_;
    std::unique_ptr<RateLimiter> registrations_;
    std::array<std::unique_ptr<UploadRate>, 2> uploads_;
    LoginThrottle& Throttle(ThrottleScope scope, const ThrottleRule& rule);

    std::mutex devicesMutex_;
    std::unordered_map<int64_t, std::vector<std::string>> devices_;

    struct Binding {
        std::string digest;
        int64_t expires = 0;
    };
    std::mutex bindingMutex_;
    std::unordered_map<std::string, Binding> logins_;  // by token digest

    struct Served {
        std::string digest;
        int64_t time = 0;
    };
    std::mutex servedMutex_;
    std::unordered_map<int64_t, std::unordered_map<int64_t, Served>> served_;

    std::mutex recordLocksMutex_;
    std::unordered_map<int64_t, std::unique_ptr<std::mutex>> recordLocks_;

    std::shared_mutex rankMutex_;
    std::unordered_map<int32_t, uint64_t> rankGenerations_;
};

}  // namespace server
