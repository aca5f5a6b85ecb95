// What the role server keeps, behind an interface narrow enough that a second backend
// (PostgreSQL for an operator who outgrows one machine) only has to implement these
// calls. Every call is safe to make from several request threads at once, and a call
// that writes returns only once what it wrote is durable (it survives a power cut).
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace server {

class ServerState;

// One role record: a player's account in one area, or a fixed account's.
struct RoleRecord {
    int64_t roleId = 0;
    std::string account;
    int32_t area = 0;
    std::string passwordHash;  // empty: no password login (the notice account)
    std::string nickName;      // given at registration: app version and platform
    int32_t roleType = 0;
    std::string playerData1, playerData2, playerData3;
    int64_t time = 0;  // last registration or upload, seconds since 1970
    std::string lastIp;
    double currentDownLoad =
        1;  // restores used: the stored count is kept when larger  // restore credits used
    double maxDownLoad = 1;  // restore credits allowed; only the operator raises it
    bool banned = false;
    // From the last own cloud save, for the operator's listing.
    std::string roleNick, roleLevel, appVersion;
    int64_t created = 0;
};

// What an own cloud save changes.
struct OwnSave {
    std::string playerData1, playerData2, playerData3;
    double currentDownLoad = 1;  // restores used: the stored count is kept when larger
    std::string roleNick, roleLevel, appVersion;
    int64_t time = 0;
};

// One ranking row; a role has at most one, carrying all five ranked values.
struct RankRow {
    int64_t roleId = 0;
    int32_t area = 0;
    std::string nickName;
    int32_t iconPath = 0;
    std::string artstr;
    int32_t level = 0;
    double ce = 0;
    int64_t pvp = 0;
    double endles = 0;
    int32_t answer = 0;
    int64_t updated = 0;
};

enum class RankColumn { Level, Ce, Pvp, Endles, Answer };

// The rankings table's column of each ranking: a fixed list of identifiers, so a ranking
// name from a request never reaches an SQL text.
constexpr const char* RankColumnName(RankColumn c) {
    switch (c) {
        case RankColumn::Level:
            return "level";
        case RankColumn::Ce:
            return "ce";
        case RankColumn::Pvp:
            return "pvp";
        case RankColumn::Endles:
            return "endles";
        case RankColumn::Answer:
            return "answer";
    }
    return "level";
}

// One earlier value of a shared record, or an upload that was merged with changes it
// did not know of and is kept as it came.
struct HistoryEntry {
    int64_t id = 0;  // unique within its role
    int64_t roleId = 0;
    int64_t replacedAt = 0;  // when this value was replaced (or the upload arrived)
    std::string playerData1;
    bool unmerged = false;  // an upload as it came, never the record's value
};

// Which history entries of a record stay: every one younger than `seconds`, and the
// newest `count` whatever their age. A burst of uploads therefore cannot push out the
// values of the last day.
// Which replaced values of a shared record are kept: the newest `count`, and younger
// ones up to `seconds` old, but never more than `bytes` of them together (the newest
// is always kept), so no rate of uploads fills the disk.
struct HistoryKeep {
    std::size_t count = 256;
    int64_t seconds = 24 * 3600;
    std::size_t bytes = std::size_t{8} << 20;
};

enum class SharedWrite { Saved, Stale, Missing };

enum class CreateOutcome { Created, Duplicate };

class Storage {
public:
    virtual ~Storage() = default;

    virtual std::optional<RoleRecord> FindRole(std::string_view account, int32_t area) = 0;
    virtual std::optional<RoleRecord> FindRoleById(int64_t roleId) = 0;
    // Inserts the record with a new role id (written into record.roleId) unless
    // (account, area) exists; then nothing changes.
    virtual CreateOutcome CreateRole(RoleRecord& record) = 0;
    virtual bool SaveOwn(int64_t roleId, const OwnSave& save) = 0;
    // SaveOwn with its answer given to `done` once the save is durable, from whichever
    // thread finished it: whether the role's row was there, and the exception the save
    // threw, if it did. `done` must not throw. A storage without a commit thread of its
    // own answers before returning.
    using SavedThen = std::function<void(bool saved, std::exception_ptr error)>;
    virtual void SaveOwnThen(int64_t roleId, OwnSave save, SavedThen done) {
        bool saved = false;
        try {
            saved = SaveOwn(roleId, save);
        } catch (...) {
            done(false, std::current_exception());
            return;
        }
        done(saved, nullptr);
    }
    // Replaces playerData1 (and, for the notice account, playerData2), keeping the
    // replaced value in the record's history, trimmed as `keep` says.
    virtual bool SaveShared(int64_t roleId, const std::string& playerData1,
                            const std::optional<std::string>& playerData2, int64_t time,
                            HistoryKeep keep) = 0;
    // The same for a merged upload, but only while playerData1 still is `expected`
    // (Stale otherwise, and nothing changes); `unmerged`, when given, joins the history
    // as an unmerged entry beside the replaced value.
    virtual SharedWrite SaveSharedIf(int64_t roleId, const std::string& expected,
                                     const std::string& playerData1,
                                     const std::optional<std::string>& unmerged, int64_t time,
                                     HistoryKeep keep) = 0;
    virtual void SetLastIp(int64_t roleId, const std::string& ip) = 0;
    virtual void SetPasswordHash(int64_t roleId, const std::string& hash) = 0;
    virtual bool SetCredits(int64_t roleId, double current, double max) = 0;
    virtual bool SetBanned(int64_t roleId, bool banned) = 0;
    virtual std::vector<RoleRecord> ListRoles(std::optional<int32_t> area) = 0;

    // Tokens are kept only as their SHA-256, so a copy of the database logs nobody in.
    virtual void PutToken(const std::string& tokenHash, int64_t roleId, int64_t expires) = 0;
    // A token is never issued to a banned role, and a ban ends the role's tokens in the
    // same commit: a live token alone says that its role may act.
    virtual std::optional<int64_t> TokenRole(const std::string& tokenHash, int64_t now) = 0;
    // The role a live token belongs to, with its identity only (role id, account, area,
    // nickname, role type): the rest of the record, the save strings above all, stays
    // unread.
    virtual std::optional<RoleRecord> TokenOwner(const std::string& tokenHash, int64_t now) = 0;
    virtual void PurgeTokens(int64_t now) = 0;

    // One-time passwords, likewise kept as their SHA-256; one per role at a time.
    virtual void PutOneTimePassword(int64_t roleId, const std::string& hash, int64_t expires) = 0;
    // Removes and reports the role's one-time password when hash matches and it has not
    // expired.
    virtual bool ConsumeOneTimePassword(int64_t roleId, const std::string& hash, int64_t now) = 0;

    virtual void PutRank(const RankRow& row) = 0;
    // Best rows of the areas by the column, highest first; equal values in upload order.
    virtual std::vector<RankRow> TopRanks(RankColumn column, const std::vector<int32_t>& areas,
                                          int limit) = 0;

    // Every entry, newest first.
    virtual std::vector<HistoryEntry> History(int64_t roleId) = 0;
    // The values (not the unmerged uploads) replaced at `since` or later, newest first:
    // the newest `newest` of them, and any other whose SHA-256 is one of `digests`.
    virtual std::vector<HistoryEntry> RecentValues(int64_t roleId, int64_t since,
                                                   std::size_t newest,
                                                   const std::vector<std::string>& digests) = 0;
    // Puts the history entry back as playerData1; the value it replaces joins the history.
    virtual bool Rollback(int64_t roleId, int64_t historyId, int64_t time, HistoryKeep keep) = 0;

    // The state that decides replies (see server_state.hpp) when the storage keeps it
    // for every server sharing it; null when one process owns the storage, which then
    // keeps that state in its own memory.
    virtual ServerState* SharedState() { return nullptr; }
};

}  // namespace server
