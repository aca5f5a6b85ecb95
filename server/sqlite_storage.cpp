#include "server/sqlite_storage.hpp"

#include <stdexcept>
#include <string>

#include <sqlite3.h>

#include "server/credentials.hpp"

namespace server {
namespace {

class Statement {
public:
    Statement(sqlite3* db, std::string_view sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
            SQLITE_OK)
            throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int i, int64_t v) {
        Check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    Statement& Bind(int i, int32_t v) { return Bind(i, static_cast<int64_t>(v)); }
    Statement& Bind(int i, double v) {
        Check(sqlite3_bind_double(stmt_, i, v));
        return *this;
    }
    Statement& Bind(int i, std::string_view v) {
        Check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& BindBlob(int i, std::string_view v) {
        Check(sqlite3_bind_blob(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // True while a row is ready.
    bool Step() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    }
    // Runs to the end; returns the SQLite result code (SQLITE_DONE or a constraint error).
    int Run() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE || rc == SQLITE_CONSTRAINT) return rc;
        if (rc == SQLITE_ROW) return SQLITE_DONE;
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    }
    int64_t Int(int c) { return sqlite3_column_int64(stmt_, c); }
    double Real(int c) { return sqlite3_column_double(stmt_, c); }
    std::string Text(int c) {
        const unsigned char* t = sqlite3_column_text(stmt_, c);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)))
                 : std::string();
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("database: " + text);
    }
}

// Rolls back unless committed, so an exception inside leaves nothing half-written.
class Transaction {
public:
    explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        Exec(db_, "COMMIT");
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

constexpr const char* kRoleColumns =
    "role_id, account, area, password_hash, nick_name, role_type, pd1, pd2, pd3, time, last_ip, "
    "current_dl, max_dl, banned, role_nick, role_level, app_version, created";

RoleRecord ReadRole(Statement& s) {
    RoleRecord r;
    r.roleId = s.Int(0);
    r.account = s.Text(1);
    r.area = static_cast<int32_t>(s.Int(2));
    r.passwordHash = s.Text(3);
    r.nickName = s.Text(4);
    r.roleType = static_cast<int32_t>(s.Int(5));
    r.playerData1 = s.Text(6);
    r.playerData2 = s.Text(7);
    r.playerData3 = s.Text(8);
    r.time = s.Int(9);
    r.lastIp = s.Text(10);
    r.currentDownLoad = s.Real(11);
    r.maxDownLoad = s.Real(12);
    r.banned = s.Int(13) != 0;
    r.roleNick = s.Text(14);
    r.roleLevel = s.Text(15);
    r.appVersion = s.Text(16);
    r.created = s.Int(17);
    return r;
}

const char* ColumnName(RankColumn c) {
    // A fixed list of identifiers: a ranking name from a request never reaches the SQL text.
    switch (c) {
        case RankColumn::Level: return "level";
        case RankColumn::Ce: return "ce";
        case RankColumn::Pvp: return "pvp";
        case RankColumn::Endles: return "endles";
        case RankColumn::Answer: return "answer";
    }
    return "level";
}

}  // namespace

SqliteStorage::SqliteStorage(const std::filesystem::path& file) : file_(file) {
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
    if (sqlite3_open_v2(file.string().c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error(file.string() + ": " + reason);
    }
    try {
        sqlite3_busy_timeout(db_, 5000);
        Exec(db_, "PRAGMA journal_mode=WAL");
        Exec(db_, "PRAGMA synchronous=NORMAL");
        Exec(db_, "PRAGMA foreign_keys=ON");
        Migrate();
    } catch (const std::exception& e) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

SqliteStorage::~SqliteStorage() { sqlite3_close(db_); }

int SqliteStorage::SchemaVersion() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "PRAGMA user_version");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

void SqliteStorage::Migrate() {
    int version = 0;
    {
        Statement s(db_, "PRAGMA user_version");
        if (s.Step()) version = static_cast<int>(s.Int(0));
    }
    if (version > kSchemaVersion)
        throw std::runtime_error("schema version " + std::to_string(version) +
                                 " is newer than this server's " + std::to_string(kSchemaVersion));
    if (version == kSchemaVersion) return;
    Transaction t(db_);
    if (version < 1) {
        Exec(db_, R"sql(
CREATE TABLE roles(
  role_id INTEGER PRIMARY KEY AUTOINCREMENT,
  account TEXT NOT NULL,
  area INTEGER NOT NULL,
  password_hash TEXT NOT NULL DEFAULT '',
  nick_name TEXT NOT NULL DEFAULT '',
  role_type INTEGER NOT NULL DEFAULT 0,
  pd1 TEXT NOT NULL DEFAULT '',
  pd2 TEXT NOT NULL DEFAULT '',
  pd3 TEXT NOT NULL DEFAULT '',
  time INTEGER NOT NULL DEFAULT 0,
  last_ip TEXT NOT NULL DEFAULT '',
  current_dl REAL NOT NULL DEFAULT 1,
  max_dl REAL NOT NULL DEFAULT 1,
  banned INTEGER NOT NULL DEFAULT 0,
  role_nick TEXT NOT NULL DEFAULT '',
  role_level TEXT NOT NULL DEFAULT '',
  app_version TEXT NOT NULL DEFAULT '',
  created INTEGER NOT NULL DEFAULT 0,
  UNIQUE(account, area));
CREATE TABLE tokens(
  token_hash BLOB PRIMARY KEY,
  role_id INTEGER NOT NULL REFERENCES roles(role_id),
  expires INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX tokens_expires ON tokens(expires);
CREATE TABLE one_time_passwords(
  role_id INTEGER PRIMARY KEY REFERENCES roles(role_id),
  hash BLOB NOT NULL,
  expires INTEGER NOT NULL);
CREATE TABLE ranks(
  role_id INTEGER PRIMARY KEY REFERENCES roles(role_id),
  area INTEGER NOT NULL,
  nick_name TEXT NOT NULL,
  icon_path INTEGER NOT NULL,
  artstr TEXT NOT NULL,
  level INTEGER NOT NULL,
  ce REAL NOT NULL,
  pvp INTEGER NOT NULL,
  endles REAL NOT NULL,
  answer INTEGER NOT NULL,
  updated INTEGER NOT NULL);
CREATE INDEX ranks_area ON ranks(area);
CREATE TABLE history(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  role_id INTEGER NOT NULL REFERENCES roles(role_id),
  replaced_at INTEGER NOT NULL,
  pd1 TEXT NOT NULL);
CREATE INDEX history_role ON history(role_id, id);
)sql");
    }
    if (version < 2) {
        // Unmerged uploads are kept beside the replaced values; the history is trimmed
        // by age, so its time needs an index; a value is found again by its digest
        // (entries of the first schema have none).
        Exec(db_, R"sql(
ALTER TABLE history ADD COLUMN unmerged INTEGER NOT NULL DEFAULT 0;
ALTER TABLE history ADD COLUMN digest BLOB;
CREATE INDEX history_time ON history(role_id, replaced_at);
CREATE INDEX history_digest ON history(role_id, digest);
)sql");
    }
    Exec(db_, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    t.Commit();
}

std::optional<RoleRecord> SqliteStorage::FindRole(std::string_view account, int32_t area) {
    std::lock_guard lock(mutex_);
    Statement s(db_, std::string("SELECT ") + kRoleColumns +
                         " FROM roles WHERE account = ?1 AND area = ?2");
    s.Bind(1, account).Bind(2, area);
    if (!s.Step()) return std::nullopt;
    return ReadRole(s);
}

std::optional<RoleRecord> SqliteStorage::FindRoleById(int64_t roleId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, std::string("SELECT ") + kRoleColumns + " FROM roles WHERE role_id = ?1");
    s.Bind(1, roleId);
    if (!s.Step()) return std::nullopt;
    return ReadRole(s);
}

CreateOutcome SqliteStorage::CreateRole(RoleRecord& r) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT INTO roles(account, area, password_hash, nick_name, role_type, pd1, pd2, "
                "pd3, time, last_ip, current_dl, max_dl, banned, role_nick, role_level, "
                "app_version, created) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,"
                "?16,?17)");
    s.Bind(1, r.account).Bind(2, r.area).Bind(3, r.passwordHash).Bind(4, r.nickName);
    s.Bind(5, r.roleType).Bind(6, r.playerData1).Bind(7, r.playerData2).Bind(8, r.playerData3);
    s.Bind(9, r.time).Bind(10, r.lastIp).Bind(11, r.currentDownLoad).Bind(12, r.maxDownLoad);
    s.Bind(13, int64_t{r.banned ? 1 : 0}).Bind(14, r.roleNick).Bind(15, r.roleLevel);
    s.Bind(16, r.appVersion).Bind(17, r.created);
    if (s.Run() == SQLITE_CONSTRAINT) return CreateOutcome::Duplicate;
    r.roleId = sqlite3_last_insert_rowid(db_);
    return CreateOutcome::Created;
}

bool SqliteStorage::SaveOwn(int64_t roleId, const OwnSave& v) {
    std::lock_guard lock(mutex_);
    // Credits used only ever grow: an upload cannot hand back restores already taken.
    Statement s(db_,
                "UPDATE roles SET pd1 = ?2, pd2 = ?3, pd3 = ?4, current_dl = MAX(current_dl, ?5), "
                "role_nick = ?6, role_level = ?7, app_version = ?8, time = ?9 WHERE role_id = ?1");
    s.Bind(1, roleId).Bind(2, v.playerData1).Bind(3, v.playerData2).Bind(4, v.playerData3);
    s.Bind(5, v.currentDownLoad).Bind(6, v.roleNick).Bind(7, v.roleLevel).Bind(8, v.appVersion);
    s.Bind(9, v.time);
    s.Run();
    return sqlite3_changes(db_) == 1;
}

bool SqliteStorage::ReplaceShared(int64_t roleId, const std::string& pd1,
                                  const std::optional<std::string>& pd2, int64_t time,
                                  HistoryKeep keep) {
    std::string old;
    {
        Statement s(db_, "SELECT pd1 FROM roles WHERE role_id = ?1");
        s.Bind(1, roleId);
        if (!s.Step()) return false;
        old = s.Text(0);
    }
    {
        Statement s(db_,
                    "INSERT INTO history(role_id, replaced_at, pd1, digest) VALUES(?1, ?2, ?3, ?4)");
        s.Bind(1, roleId).Bind(2, time).Bind(3, old).BindBlob(4, Sha256(old));
        s.Run();
    }
    if (pd2) {
        Statement s(db_, "UPDATE roles SET pd1 = ?2, pd2 = ?3, time = ?4 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, pd1).Bind(3, *pd2).Bind(4, time);
        s.Run();
    } else {
        Statement s(db_, "UPDATE roles SET pd1 = ?2, time = ?3 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, pd1).Bind(3, time);
        s.Run();
    }
    {
        Statement s(db_,
                    "DELETE FROM history WHERE role_id = ?1 AND replaced_at < ?3 AND id NOT IN "
                    "(SELECT id FROM history WHERE role_id = ?1 ORDER BY id DESC LIMIT ?2)");
        s.Bind(1, roleId).Bind(2, static_cast<int64_t>(keep.count)).Bind(3, time - keep.seconds);
        s.Run();
    }
    return true;
}

bool SqliteStorage::SaveShared(int64_t roleId, const std::string& pd1,
                               const std::optional<std::string>& pd2, int64_t time,
                               HistoryKeep keep) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    if (!ReplaceShared(roleId, pd1, pd2, time, keep)) return false;
    t.Commit();
    return true;
}

SharedWrite SqliteStorage::SaveSharedIf(int64_t roleId, const std::string& expected,
                                        const std::string& pd1,
                                        const std::optional<std::string>& unmerged, int64_t time,
                                        HistoryKeep keep) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    {
        Statement s(db_, "SELECT pd1 = ?2 FROM roles WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, expected);
        if (!s.Step()) return SharedWrite::Missing;
        if (s.Int(0) == 0) return SharedWrite::Stale;
    }
    if (unmerged) {
        Statement s(db_,
                    "INSERT INTO history(role_id, replaced_at, pd1, unmerged) VALUES(?1, ?2, ?3, 1)");
        s.Bind(1, roleId).Bind(2, time).Bind(3, *unmerged);
        s.Run();
    }
    if (!ReplaceShared(roleId, pd1, std::nullopt, time, keep)) return SharedWrite::Missing;
    t.Commit();
    return SharedWrite::Saved;
}

void SqliteStorage::SetLastIp(int64_t roleId, const std::string& ip) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "UPDATE roles SET last_ip = ?2 WHERE role_id = ?1");
    s.Bind(1, roleId).Bind(2, ip);
    s.Run();
}

void SqliteStorage::SetPasswordHash(int64_t roleId, const std::string& hash) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "UPDATE roles SET password_hash = ?2 WHERE role_id = ?1");
    s.Bind(1, roleId).Bind(2, hash);
    s.Run();
}

bool SqliteStorage::SetCredits(int64_t roleId, double current, double max) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "UPDATE roles SET current_dl = ?2, max_dl = ?3 WHERE role_id = ?1");
    s.Bind(1, roleId).Bind(2, current).Bind(3, max);
    s.Run();
    return sqlite3_changes(db_) == 1;
}

bool SqliteStorage::SetBanned(int64_t roleId, bool banned) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "UPDATE roles SET banned = ?2 WHERE role_id = ?1");
    s.Bind(1, roleId).Bind(2, int64_t{banned ? 1 : 0});
    s.Run();
    bool changed = sqlite3_changes(db_) == 1;
    if (banned && changed) {
        // A ban also ends the sessions the role already has.
        Statement d(db_, "DELETE FROM tokens WHERE role_id = ?1");
        d.Bind(1, roleId);
        d.Run();
    }
    return changed;
}

std::vector<RoleRecord> SqliteStorage::ListRoles(std::optional<int32_t> area) {
    std::lock_guard lock(mutex_);
    std::string sql = std::string("SELECT ") + kRoleColumns + " FROM roles";
    if (area) sql += " WHERE area = ?1";
    sql += " ORDER BY role_id";
    Statement s(db_, sql);
    if (area) s.Bind(1, *area);
    std::vector<RoleRecord> out;
    while (s.Step()) out.push_back(ReadRole(s));
    return out;
}

void SqliteStorage::PutToken(const std::string& tokenHash, int64_t roleId, int64_t expires) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "INSERT OR REPLACE INTO tokens(token_hash, role_id, expires) VALUES(?1,?2,?3)");
    s.BindBlob(1, tokenHash).Bind(2, roleId).Bind(3, expires);
    s.Run();
}

std::optional<int64_t> SqliteStorage::TokenRole(const std::string& tokenHash, int64_t now) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT role_id FROM tokens WHERE token_hash = ?1 AND expires > ?2");
    s.BindBlob(1, tokenHash).Bind(2, now);
    if (!s.Step()) return std::nullopt;
    return s.Int(0);
}

void SqliteStorage::PurgeTokens(int64_t now) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "DELETE FROM tokens WHERE expires <= ?1");
    s.Bind(1, now);
    s.Run();
    Statement o(db_, "DELETE FROM one_time_passwords WHERE expires <= ?1");
    o.Bind(1, now);
    o.Run();
}

void SqliteStorage::PutOneTimePassword(int64_t roleId, const std::string& hash, int64_t expires) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT OR REPLACE INTO one_time_passwords(role_id, hash, expires) VALUES(?1,?2,?3)");
    s.Bind(1, roleId).BindBlob(2, hash).Bind(3, expires);
    s.Run();
}

bool SqliteStorage::ConsumeOneTimePassword(int64_t roleId, const std::string& hash, int64_t now) {
    std::lock_guard lock(mutex_);
    // Matching on the digest inside SQL is fine: the digest of a guess reveals nothing
    // about the stored one, so there is no timing to learn from.
    Statement s(db_,
                "DELETE FROM one_time_passwords WHERE role_id = ?1 AND hash = ?2 AND expires > ?3");
    s.Bind(1, roleId).BindBlob(2, hash).Bind(3, now);
    s.Run();
    return sqlite3_changes(db_) == 1;
}

void SqliteStorage::PutRank(const RankRow& r) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT OR REPLACE INTO ranks(role_id, area, nick_name, icon_path, artstr, level, "
                "ce, pvp, endles, answer, updated) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)");
    s.Bind(1, r.roleId).Bind(2, r.area).Bind(3, r.nickName).Bind(4, r.iconPath).Bind(5, r.artstr);
    s.Bind(6, r.level).Bind(7, r.ce).Bind(8, r.pvp).Bind(9, r.endles).Bind(10, r.answer);
    s.Bind(11, r.updated);
    s.Run();
}

std::vector<RankRow> SqliteStorage::TopRanks(RankColumn column, const std::vector<int32_t>& areas,
                                             int limit) {
    std::lock_guard lock(mutex_);
    std::vector<RankRow> out;
    if (areas.empty() || limit <= 0) return out;
    std::string sql =
        "SELECT role_id, area, nick_name, icon_path, artstr, level, ce, pvp, endles, answer, "
        "updated FROM ranks WHERE area IN (";
    for (std::size_t i = 0; i < areas.size(); ++i) sql += i ? ",?" : "?";
    std::string col = ColumnName(column);
    sql += ") ORDER BY " + col + " DESC, updated ASC, role_id ASC LIMIT ?";
    Statement s(db_, sql);
    int i = 1;
    for (int32_t a : areas) s.Bind(i++, a);
    s.Bind(i, int64_t{limit});
    while (s.Step()) {
        RankRow r;
        r.roleId = s.Int(0);
        r.area = static_cast<int32_t>(s.Int(1));
        r.nickName = s.Text(2);
        r.iconPath = static_cast<int32_t>(s.Int(3));
        r.artstr = s.Text(4);
        r.level = static_cast<int32_t>(s.Int(5));
        r.ce = s.Real(6);
        r.pvp = s.Int(7);
        r.endles = s.Real(8);
        r.answer = static_cast<int32_t>(s.Int(9));
        r.updated = s.Int(10);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<HistoryEntry> SqliteStorage::History(int64_t roleId) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT id, role_id, replaced_at, pd1, unmerged FROM history WHERE role_id = ?1 "
                "ORDER BY id DESC");
    s.Bind(1, roleId);
    std::vector<HistoryEntry> out;
    while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(2), s.Text(3), s.Int(4) != 0});
    return out;
}

std::vector<HistoryEntry> SqliteStorage::RecentValues(int64_t roleId, int64_t since, std::size_t newest,
                                                      const std::vector<std::string>& digests) {
    std::lock_guard lock(mutex_);
    std::string sql =
        "SELECT id, role_id, replaced_at, pd1 FROM history WHERE role_id = ?1 AND replaced_at >= ?2 "
        "AND unmerged = 0 AND (id IN (SELECT id FROM history WHERE role_id = ?1 AND unmerged = 0 "
        "ORDER BY id DESC LIMIT ?3)";
    if (!digests.empty()) {
        sql += " OR digest IN (";
        for (std::size_t i = 0; i < digests.size(); ++i) sql += i ? ",?" : "?";
        sql += ")";
    }
    sql += ") ORDER BY id DESC";
    Statement s(db_, sql);
    s.Bind(1, roleId).Bind(2, since).Bind(3, static_cast<int64_t>(newest));
    int i = 4;
    for (const std::string& d : digests) s.BindBlob(i++, d);
    std::vector<HistoryEntry> out;
    while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(2), s.Text(3), false});
    return out;
}

bool SqliteStorage::Rollback(int64_t roleId, int64_t historyId, int64_t time, HistoryKeep keep) {
    std::lock_guard lock(mutex_);
    Transaction t(db_);
    std::string value;
    {
        Statement s(db_, "SELECT pd1 FROM history WHERE id = ?1 AND role_id = ?2");
        s.Bind(1, historyId).Bind(2, roleId);
        if (!s.Step()) return false;
        value = s.Text(0);
    }
    if (!ReplaceShared(roleId, value, std::nullopt, time, keep)) return false;
    t.Commit();
    return true;
}

}  // namespace server
