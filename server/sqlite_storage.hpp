// The SQLite backend of Storage: one database file in WAL mode, so the operator's
// commands can read and write while the server runs. The schema carries its version in
// user_version; a file of a newer schema is refused rather than misread.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "server/storage.hpp"

struct sqlite3;

namespace server {

class SqliteStorage final : public Storage {
public:
    static constexpr int kSchemaVersion = 2;

    // Opens or creates the database; throws std::runtime_error naming the file and the
    // reason when it cannot.
    explicit SqliteStorage(const std::filesystem::path& file);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    std::optional<RoleRecord> FindRole(std::string_view account, int32_t area) override;
    std::optional<RoleRecord> FindRoleById(int64_t roleId) override;
    CreateOutcome CreateRole(RoleRecord& record) override;
    bool SaveOwn(int64_t roleId, const OwnSave& save) override;
    bool SaveShared(int64_t roleId, const std::string& playerData1,
                    const std::optional<std::string>& playerData2, int64_t time,
                    HistoryKeep keep) override;
    SharedWrite SaveSharedIf(int64_t roleId, const std::string& expected,
                             const std::string& playerData1,
                             const std::optional<std::string>& unmerged, int64_t time,
                             HistoryKeep keep) override;
    void SetLastIp(int64_t roleId, const std::string& ip) override;
    void SetPasswordHash(int64_t roleId, const std::string& hash) override;
    bool SetCredits(int64_t roleId, double current, double max) override;
    bool SetBanned(int64_t roleId, bool banned) override;
    std::vector<RoleRecord> ListRoles(std::optional<int32_t> area) override;

    void PutToken(const std::string& tokenHash, int64_t roleId, int64_t expires) override;
    std::optional<int64_t> TokenRole(const std::string& tokenHash, int64_t now) override;
    void PurgeTokens(int64_t now) override;

    void PutOneTimePassword(int64_t roleId, const std::string& hash, int64_t expires) override;
    bool ConsumeOneTimePassword(int64_t roleId, const std::string& hash, int64_t now) override;

    void PutRank(const RankRow& row) override;
    std::vector<RankRow> TopRanks(RankColumn column, const std::vector<int32_t>& areas,
                                  int limit) override;

    std::vector<HistoryEntry> History(int64_t roleId) override;
    std::vector<HistoryEntry> RecentValues(int64_t roleId, int64_t since, std::size_t newest,
                                           const std::vector<std::string>& digests) override;
    bool Rollback(int64_t roleId, int64_t historyId, int64_t time, HistoryKeep keep) override;

    int SchemaVersion();

private:
    void Migrate();
    bool ReplaceShared(int64_t roleId, const std::string& playerData1,
                       const std::optional<std::string>& playerData2, int64_t time,
                       HistoryKeep keep);

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    // One connection, one request at a time: every statement is short, and SQLite's own
    // locking then only has to deal with the operator's separate process.
    std::mutex mutex_;
};

}  // namespace server
