// The PostgreSQL backend of Storage, for an operator who runs several servers behind one
// database: every server keeps the state that decides its replies (the failed-login
// counts, the upload buckets, what each login and read was handed, the merge locks, the
// ranking generations) in the database too, through SharedState(), so that any of them
// answers as the others would and a server killed at any moment loses no write it
// acknowledged (each one is committed, with synchronous_commit as the database sets it,
// before its reply goes out).
//
// Every value goes into its statement as a bound parameter, and every text column is
// bytea: a text from a client is stored and compared byte for byte whatever its
// encoding. The schema carries its version in schema_version; a database of a newer
// schema is refused rather than misread, and servers starting together migrate one at a
// time under an advisory lock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "server/storage.hpp"

namespace server {

class PostgresStorage final : public Storage {
public:
    static constexpr int kSchemaVersion = 1;

    // conninfo: a libpq connection string ("host=... dbname=...") or a postgresql:// URI.
    // Opens `connections` connections (a broken one is opened again when next needed).
    // Throws
    // std::runtime_error with the reason when the database cannot be reached or read;
    // no message ever carries the connection's password.
    explicit PostgresStorage(const std::string& conninfo, int connections = 16);
    ~PostgresStorage() override;
    PostgresStorage(const PostgresStorage&) = delete;
    PostgresStorage& operator=(const PostgresStorage&) = delete;

    // Whether the text names a PostgreSQL database rather than a file.
    static bool IsConnectionString(const std::string& text);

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

    ServerState* SharedState() override;

    int SchemaVersion();

    class Pool;
    class State;

private:
    void Migrate();

    std::unique_ptr<Pool> pool_;
    std::unique_ptr<State> state_;
};

}  // namespace server
