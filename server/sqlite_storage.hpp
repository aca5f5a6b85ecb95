// The SQLite backend of Storage, in WAL mode so the operator's commands can read and
// write while the server runs. Each file carries its schema version in user_version; a
// file of a newer schema is refused rather than misread.
//
// The files: the main database (accounts, tokens, rankings, one-time passwords) and a
// few save databases beside it, "<name>-saves<k><ext>", which hold each role's save
// strings, the fields an upload changes with them, and the history of its shared
// records. A role's saves live in database role_id % count; the count is fixed when the
// main database is created. SQLite takes one writer per database at a time, and a late-
// game upload writes some 30 KB, so one database would cap every upload of the server
// at what one thread can copy into one file; spread over several, uploads of different
// roles commit side by side. What has to change together (a role's saves and their
// history, a role's credits) stays in one database.
//
// Durability: synchronous=FULL, so a commit is on disk before the call that made it
// returns. An fsync per write would cap a database at a few hundred writes a second, so
// writes share commits: every write joins its database's queue, and whichever writer
// finds no commit under way runs all queued writes in one transaction (each in a
// savepoint of its own, so one failing write does not undo the others) and wakes their
// writers after the one fsync. Reads go to a few connections of their own and never wait
// for an fsync, and each WAL is copied back into its database file by a thread of its
// own (a passive checkpoint, which never holds up a writer) once it has grown by a few
// megabytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "server/storage.hpp"

struct sqlite3;

namespace server {

class SqliteStorage final : public Storage {
public:
    static constexpr int kSchemaVersion = 4;       // the main database
    static constexpr int kSavesSchemaVersion = 1;  // each save database
    static constexpr int kDefaultSaveDatabases = 8;
    // WAL bytes after which the checkpoint thread copies them back.
    static constexpr int64_t kCheckpointBytes = 2 << 20;
    // What a database's WAL file is cut back to once it starts over: nine databases
    // keep their logs this small on a small disk.
    static constexpr int64_t kWalKeepBytes = 4 << 20;

    // Opens or creates the databases; throws std::runtime_error naming the file and the
    // reason when it cannot. saveDatabases counts the save databases of a new main
    // database (an existing one keeps its own count).
    // fullSync false (synchronous=NORMAL) is for measuring what durability costs only:
    // acknowledged writes can then be lost at a power cut.
    explicit SqliteStorage(const std::filesystem::path& file, int readers = 8, bool fullSync = true,
                           int saveDatabases = kDefaultSaveDatabases);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

    std::optional<RoleRecord> FindRole(std::string_view account, int32_t area) override;
    std::optional<RoleRecord> FindRoleById(int64_t roleId) override;
    CreateOutcome CreateRole(RoleRecord& record) override;
    bool SaveOwn(int64_t roleId, const OwnSave& save) override;
    // The handler's thread goes on to other requests while the commit is made; `done`
    // runs on the save database's commit thread.
    void SaveOwnThen(int64_t roleId, OwnSave save, SavedThen done) override;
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
    int SaveDatabases() const { return static_cast<int>(saves_.size()); }
    // The file of save database k.
    static std::filesystem::path SavesFile(const std::filesystem::path& file, int k);
    // Commits so far, and writes they carried, over all databases (for the load
    // benchmark's report).
    int64_t Commits() const;
    int64_t Writes() const;

    struct Connection;
    class Database;

private:
    void Migrate(int saveDatabases, bool fullSync);
    void MoveSavesOut();
    Database& SavesOf(int64_t roleId) {
        return *saves_[static_cast<std::size_t>(roleId) % saves_.size()];
    }
    bool RoleExists(int64_t roleId);
    // Fills the save fields of r from its save database (the defaults when it has no row).
    void ReadSaves(RoleRecord& r);
    // Makes sure the role's row exists in its save database; false when the role does not.
    bool EnsureSavesRow(Connection& c, int64_t roleId);
    // Writes an upload of a role's own saves; false when the role has no row to write.
    bool WriteOwnSave(Connection& c, int64_t roleId, const OwnSave& v);
    bool ReplaceShared(Connection& c, int64_t roleId, const std::string& playerData1,
                       const std::optional<std::string>& playerData2, int64_t time,
                       HistoryKeep keep);

    std::filesystem::path file_;
    std::unique_ptr<Database> main_;
    std::vector<std::unique_ptr<Database>> saves_;
};

}  // namespace server
