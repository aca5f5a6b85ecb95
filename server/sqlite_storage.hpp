// The SQLite backend of Storage: one database file in WAL mode, so the operator's
// commands can read and write while the server runs. The schema carries its version in
// user_version; a file of a newer schema is refused rather than misread.
//
// Durability: synchronous=FULL, so a commit is on disk before the call that made it
// returns. An fsync per write would cap the server at a few hundred writes a second, so
// writes share commits: every write joins a queue, and whichever writer finds no commit
// under way runs all queued writes in one transaction (each in a savepoint of its own,
// so one failing write does not undo the others) and wakes their writers after the one
// fsync. Reads go to a few connections of their own and never wait for an fsync, and
// the WAL is copied back into the database file by a thread of its own (a passive
// checkpoint, which never holds up a writer) once it has grown by a few megabytes.
#pragma once

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/storage.hpp"

struct sqlite3;

namespace server {

class SqliteStorage final : public Storage {
public:
    static constexpr int kSchemaVersion = 3;
    // WAL pages (of 4 KiB) after which the checkpoint thread copies them back.
    static constexpr int kCheckpointPages = 2048;

    // Opens or creates the database; throws std::runtime_error naming the file and the
    // reason when it cannot.
    // fullSync false (synchronous=NORMAL) is for measuring what durability costs only:
    // acknowledged writes can then be lost at a power cut.
    explicit SqliteStorage(const std::filesystem::path& file, int readers = 8,
                           bool fullSync = true);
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
    std::optional<RoleRecord> TokenOwner(const std::string& tokenHash, int64_t now) override;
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
    // Commits so far, and writes they carried (for the load benchmark's report).
    int64_t Commits() const { return commits_; }
    int64_t Writes() const { return writes_; }

    struct Connection;

private:
    struct PendingWrite;
    void Migrate();
    bool ReplaceShared(Connection& c, int64_t roleId, const std::string& playerData1,
                       const std::optional<std::string>& playerData2, int64_t time,
                       HistoryKeep keep);
    // Runs fn on the writing connection inside a shared commit; returns once that commit
    // is durable. An exception of fn undoes fn's own changes only and is rethrown here.
    void Write(const std::function<void(Connection&)>& fn);
    void CommitBatch(std::vector<PendingWrite*>& batch);
    // A reading connection, held for the duration of one call.
    class ReadLease;
    ReadLease Reader();

    std::filesystem::path file_;
    std::unique_ptr<Connection> writer_;
    std::vector<std::unique_ptr<Connection>> readers_;
    std::atomic<unsigned> nextReader_{0};

    std::mutex queueMutex_;
    std::condition_variable committed_;
    std::vector<PendingWrite*> queue_;
    bool committing_ = false;

    void Checkpoints();
    std::unique_ptr<Connection> checkpointer_;
    std::thread checkpointThread_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    int walPages_ = 0;  // the WAL's size at the last commit
    bool stopping_ = false;
    std::atomic<int64_t> commits_{0};
    std::atomic<int64_t> writes_{0};
};

}  // namespace server
