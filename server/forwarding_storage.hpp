// A storage that passes every call on to another: the base of a stand-in that changes
// only a few of them (the benchmarks drop saves with it, the tests hold answers back).
#pragma once

#include "server/storage.hpp"

namespace server {

class ForwardingStorage : public Storage {
public:
    // Keeps only a reference, so the real storage must outlive this object.
    explicit ForwardingStorage(Storage& real) : real_(real) {}

    std::optional<RoleRecord> FindRole(std::string_view account, int32_t area) override {
        return real_.FindRole(account, area);
    }
    std::optional<RoleRecord> FindRoleById(int64_t roleId) override {
        return real_.FindRoleById(roleId);
    }
    // The record goes on by reference, so whatever the real storage writes into it reaches the
    // caller.
    CreateOutcome CreateRole(RoleRecord& record) override { return real_.CreateRole(record); }
    bool SaveOwn(int64_t roleId, const OwnSave& save) override {
        return real_.SaveOwn(roleId, save);
    }
    // Both save and done are moved on, so an override must not use them after forwarding. To hold
    // an answer back, it wraps done in a callback of its own and forwards that.
    void SaveOwnThen(int64_t roleId, OwnSave save, SavedThen done) override {
        real_.SaveOwnThen(roleId, std::move(save), std::move(done));
    }
    bool SaveShared(int64_t roleId, const std::string& playerData1,
                    const std::optional<std::string>& playerData2, int64_t time,
                    HistoryKeep keep) override {
        return real_.SaveShared(roleId, playerData1, playerData2, time, keep);
    }
    // The expected text and playerData1 are neighbours of the same type, so swapping them would
    // still compile.
    SharedWrite SaveSharedIf(int64_t roleId, const std::string& expected,
                             const std::string& playerData1,
                             const std::optional<std::string>& unmerged, int64_t time,
                             HistoryKeep keep) override {
        return real_.SaveSharedIf(roleId, expected, playerData1, unmerged, time, keep);
    }
    void SetLastIp(int64_t roleId, const std::string& ip) override { real_.SetLastIp(roleId, ip); }
    void SetPasswordHash(int64_t roleId, const std::string& hash) override {
        real_.SetPasswordHash(roleId, hash);
    }
    bool SetCredits(int64_t roleId, double current, double max) override {
        return real_.SetCredits(roleId, current, max);
    }
    bool SetBanned(int64_t roleId, bool banned) override { return real_.SetBanned(roleId, banned); }
    std::vector<RoleRecord> ListRoles(std::optional<int32_t> area) override {
        return real_.ListRoles(area);
    }
    void PutToken(const std::string& tokenHash, int64_t roleId, int64_t expires) override {
        real_.PutToken(tokenHash, roleId, expires);
    }
    std::optional<int64_t> TokenRole(const std::string& tokenHash, int64_t now) override {
        return real_.TokenRole(tokenHash, now);
    }
    std::optional<RoleRecord> TokenOwner(const std::string& tokenHash, int64_t now) override {
        return real_.TokenOwner(tokenHash, now);
    }
    void PurgeTokens(int64_t now) override { real_.PurgeTokens(now); }
    void PutOneTimePassword(int64_t roleId, const std::string& hash, int64_t expires) override {
        real_.PutOneTimePassword(roleId, hash, expires);
    }
    bool ConsumeOneTimePassword(int64_t roleId, const std::string& hash, int64_t now) override {
        return real_.ConsumeOneTimePassword(roleId, hash, now);
    }
    void PutRank(const RankRow& row) override { real_.PutRank(row); }
    std::vector<RankRow> TopRanks(RankColumn column, const std::vector<int32_t>& areas,
                                  int limit) override {
        return real_.TopRanks(column, areas, limit);
    }
    std::vector<HistoryEntry> History(int64_t roleId) override { return real_.History(roleId); }
    std::vector<HistoryEntry> RecentValues(int64_t roleId, int64_t since, std::size_t newest,
                                           const std::vector<std::string>& digests) override {
        return real_.RecentValues(roleId, since, newest, digests);
    }
    // The role, the history entry and the time share one type, so only their order tells them
    // apart.
    bool Rollback(int64_t roleId, int64_t historyId, int64_t time, HistoryKeep keep) override {
        return real_.Rollback(roleId, historyId, time, keep);
    }
    // Hands out the real storage's own pointer, so work done through it bypasses the overrides of
    // a derived class.
    ServerState* SharedState() override { return real_.SharedState(); }

protected:
    // Protected so that an override in a derived class can still reach the real storage.
    Storage& real_;
};

}  // namespace server
