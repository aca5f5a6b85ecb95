#include "server/sqlite_storage.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include <pthread.h>
#include <sqlite3.h>

#include "server/credentials.hpp"

namespace server {

// One SQLite connection with its prepared statements, used by one thread at a time.
struct SqliteStorage::Connection {
    sqlite3* db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
    std::mutex mutex;
    ~Connection() {
        for (auto& [sql, stmt] : statements) sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
};

namespace {

using Connection = SqliteStorage::Connection;

// A prepared statement of the connection's cache, reset and unbound when done.
class Statement {
public:
    Statement(Connection& c, const std::string& sql) : db_(c.db) {
        auto it = c.statements.find(sql);
        if (it != c.statements.end()) {
            stmt_ = it->second;
            return;
        }
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()),
                               SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
        c.statements.emplace(sql, stmt_);
    }
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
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
        if (rc != SQLITE_OK)
            throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db_));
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

bool HasColumn(sqlite3* db, const std::string& table, const std::string& column) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "PRAGMA table_info(" + table + ")";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(std::string("database: ") + sqlite3_errmsg(db));
    bool found = false;
    while (!found && sqlite3_step(stmt) == SQLITE_ROW) {
        const unsigned char* name = sqlite3_column_text(stmt, 1);
        found = name && column == reinterpret_cast<const char*>(name);
    }
    sqlite3_finalize(stmt);
    return found;
}

sqlite3* Open(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(file.string().c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::string reason = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw std::runtime_error(file.string() + ": " + reason);
    }
    sqlite3_busy_timeout(db, 5000);
    return db;
}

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

}  // namespace

SqliteStorage::SqliteStorage(const std::filesystem::path& file, int readers, bool fullSync)
    : file_(file) {
    writer_ = std::make_unique<Connection>();
    try {
        writer_->db = Open(file);
        Exec(writer_->db, "PRAGMA journal_mode=WAL");
        // FULL: the WAL is synced at every commit, so an acknowledged write survives a
        // power cut (NORMAL syncs only at checkpoints).
        Exec(writer_->db, fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        Exec(writer_->db, "PRAGMA foreign_keys=ON");
        Migrate();
        // A token must never outlive its role's ban (the token check reads the token
        // alone); one issued by a login racing a ban before that was made impossible goes.
        Exec(writer_->db,
             "DELETE FROM tokens WHERE role_id IN (SELECT role_id FROM roles WHERE banned != 0)");
        for (int i = 0; i < std::max(1, readers); ++i) {
            auto c = std::make_unique<Connection>();
            c->db = Open(file);
            readers_.push_back(std::move(c));
        }
        checkpointer_ = std::make_unique<Connection>();
        checkpointer_->db = Open(file);
    } catch (const std::exception& e) {
        readers_.clear();
        checkpointer_.reset();
        writer_.reset();
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    // Commits only note the WAL's size; the checkpoint thread does the copying.
    sqlite3_wal_autocheckpoint(writer_->db, 0);
    sqlite3_wal_hook(
        writer_->db,
        [](void* self, sqlite3*, const char*, int pages) {
            auto* s = static_cast<SqliteStorage*>(self);
            {
                std::lock_guard lock(s->checkpointMutex_);
                s->walPages_ = pages;
            }
            if (pages >= kCheckpointPages) s->checkpointWake_.notify_one();
            return SQLITE_OK;
        },
        this);
    checkpointThread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "srv-checkpoint");
        Checkpoints();
    });
}

SqliteStorage::~SqliteStorage() {
    {
        std::lock_guard lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_one();
    if (checkpointThread_.joinable()) checkpointThread_.join();
    // What is left in the WAL goes into the database file now.
    if (writer_ && writer_->db)
        sqlite3_wal_checkpoint_v2(writer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
}

void SqliteStorage::Checkpoints() {
    std::unique_lock lock(checkpointMutex_);
    while (!stopping_) {
        checkpointWake_.wait(lock, [&] { return stopping_ || walPages_ >= kCheckpointPages; });
        if (stopping_) return;
        walPages_ = 0;
        lock.unlock();
        // Passive: copies what no reader still needs and never waits for a lock, so a
        // busy database only postpones it to the next round.
        sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
        lock.lock();
    }
}

struct SqliteStorage::PendingWrite {
    const std::function<void(Connection&)>* fn;
    std::exception_ptr error;
    bool done = false;
};

class SqliteStorage::ReadLease {
public:
    explicit ReadLease(Connection& c) : c_(c), lock_(c.mutex) {}
    Connection& operator*() { return c_; }

private:
    Connection& c_;
    std::unique_lock<std::mutex> lock_;
};

SqliteStorage::ReadLease SqliteStorage::Reader() {
    // Take a free connection if one is; otherwise wait for the next in turn.
    const std::size_t n = readers_.size();
    const std::size_t start = nextReader_.fetch_add(1, std::memory_order_relaxed) % n;
    for (std::size_t k = 0; k < n; ++k) {
        Connection& c = *readers_[(start + k) % n];
        if (c.mutex.try_lock()) {
            c.mutex.unlock();  // ReadLease locks it again; a race only means a short wait
            return ReadLease(c);
        }
    }
    return ReadLease(*readers_[start]);
}

void SqliteStorage::Write(const std::function<void(Connection&)>& fn) {
    PendingWrite mine{&fn, nullptr, false};
    std::unique_lock lock(queueMutex_);
    queue_.push_back(&mine);
    while (!mine.done) {
        if (committing_) {
            committed_.wait(lock);
            continue;
        }
        committing_ = true;
        std::vector<PendingWrite*> batch;
        batch.swap(queue_);
        lock.unlock();
        CommitBatch(batch);
        lock.lock();
        for (PendingWrite* w : batch) w->done = true;
        committing_ = false;
        committed_.notify_all();
    }
    if (mine.error) std::rethrow_exception(mine.error);
}

void SqliteStorage::CommitBatch(std::vector<PendingWrite*>& batch) {
    std::lock_guard lock(writer_->mutex);
    sqlite3* db = writer_->db;
    try {
        Transaction t(db);
        for (PendingWrite* w : batch) {
            Exec(db, "SAVEPOINT one_write");
            try {
                (*w->fn)(*writer_);
                Exec(db, "RELEASE one_write");
            } catch (...) {
                w->error = std::current_exception();
                sqlite3_exec(db, "ROLLBACK TO one_write", nullptr, nullptr, nullptr);
                sqlite3_exec(db, "RELEASE one_write", nullptr, nullptr, nullptr);
            }
        }
        t.Commit();
        commits_.fetch_add(1, std::memory_order_relaxed);
        writes_.fetch_add(static_cast<int64_t>(batch.size()), std::memory_order_relaxed);
    } catch (...) {
        // The commit itself failed: nothing of the batch is durable, so every writer
        // hears of it.
        std::exception_ptr e = std::current_exception();
        for (PendingWrite* w : batch)
            if (!w->error) w->error = e;
    }
}

int SqliteStorage::SchemaVersion() {
    ReadLease c = Reader();
    Statement s(*c, "PRAGMA user_version");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

void SqliteStorage::Migrate() {
    sqlite3* db = writer_->db;
    int version = 0;
    {
        Statement s(*writer_, "PRAGMA user_version");
        if (s.Step()) version = static_cast<int>(s.Int(0));
    }
    if (version > kSchemaVersion)
        throw std::runtime_error("schema version " + std::to_string(version) +
                                 " is newer than this server's " + std::to_string(kSchemaVersion));
    if (version == kSchemaVersion) return;
    // The cached PRAGMA statement must not hold the schema while it changes.
    for (auto& [sql, stmt] : writer_->statements) sqlite3_finalize(stmt);
    writer_->statements.clear();
    Transaction t(db);
    if (version < 1) {
        Exec(db, R"sql(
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
    // Development builds once marked a file 2 when it had the ranking indexes but not yet
    // the history columns; the columns are therefore judged by the table itself.
    if (version < 2 || !HasColumn(db, "history", "unmerged")) {
        // Unmerged uploads are kept beside the replaced values; the history is trimmed
        // by age, so its time needs an index; a value is found again by its digest
        // (entries of the first schema have none).
        Exec(db, R"sql(
ALTER TABLE history ADD COLUMN unmerged INTEGER NOT NULL DEFAULT 0;
ALTER TABLE history ADD COLUMN digest BLOB;
CREATE INDEX history_time ON history(role_id, replaced_at);
CREATE INDEX history_digest ON history(role_id, digest);
)sql");
    }
    if (version < 3) {
        // A ranking reads the best rows of an area by one value straight off an index,
        // instead of sorting every ranked row of the area.
        Exec(db, R"sql(
CREATE INDEX IF NOT EXISTS ranks_level ON ranks(area, level DESC, updated, role_id);
CREATE INDEX IF NOT EXISTS ranks_ce ON ranks(area, ce DESC, updated, role_id);
CREATE INDEX IF NOT EXISTS ranks_pvp ON ranks(area, pvp DESC, updated, role_id);
CREATE INDEX IF NOT EXISTS ranks_endles ON ranks(area, endles DESC, updated, role_id);
CREATE INDEX IF NOT EXISTS ranks_answer ON ranks(area, answer DESC, updated, role_id);
)sql");
    }
    Exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    t.Commit();
}

std::optional<RoleRecord> SqliteStorage::FindRole(std::string_view account, int32_t area) {
    ReadLease c = Reader();
    Statement s(
        *c, std::string("SELECT ") + kRoleColumns + " FROM roles WHERE account = ?1 AND area = ?2");
    s.Bind(1, account).Bind(2, area);
    if (!s.Step()) return std::nullopt;
    return ReadRole(s);
}

std::optional<RoleRecord> SqliteStorage::FindRoleById(int64_t roleId) {
    ReadLease c = Reader();
    Statement s(*c, std::string("SELECT ") + kRoleColumns + " FROM roles WHERE role_id = ?1");
    s.Bind(1, roleId);
    if (!s.Step()) return std::nullopt;
    return ReadRole(s);
}

CreateOutcome SqliteStorage::CreateRole(RoleRecord& r) {
    CreateOutcome outcome = CreateOutcome::Created;
    Write([&](Connection& c) {
        Statement s(
            c,
            "INSERT INTO roles(account, area, password_hash, nick_name, role_type, pd1, pd2, "
            "pd3, time, last_ip, current_dl, max_dl, banned, role_nick, role_level, "
            "app_version, created) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,"
            "?16,?17)");
        s.Bind(1, r.account).Bind(2, r.area).Bind(3, r.passwordHash).Bind(4, r.nickName);
        s.Bind(5, r.roleType).Bind(6, r.playerData1).Bind(7, r.playerData2).Bind(8, r.playerData3);
        s.Bind(9, r.time).Bind(10, r.lastIp).Bind(11, r.currentDownLoad).Bind(12, r.maxDownLoad);
        s.Bind(13, int64_t{r.banned ? 1 : 0}).Bind(14, r.roleNick).Bind(15, r.roleLevel);
        s.Bind(16, r.appVersion).Bind(17, r.created);
        if (s.Run() == SQLITE_CONSTRAINT) {
            outcome = CreateOutcome::Duplicate;
            return;
        }
        r.roleId = sqlite3_last_insert_rowid(c.db);
    });
    return outcome;
}

bool SqliteStorage::SaveOwn(int64_t roleId, const OwnSave& v) {
    bool changed = false;
    Write([&](Connection& c) {
        // Credits used only ever grow: an upload cannot hand back restores already taken.
        Statement s(
            c,
            "UPDATE roles SET pd1 = ?2, pd2 = ?3, pd3 = ?4, current_dl = MAX(current_dl, ?5), "
            "role_nick = ?6, role_level = ?7, app_version = ?8, time = ?9 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, v.playerData1).Bind(3, v.playerData2).Bind(4, v.playerData3);
        s.Bind(5, v.currentDownLoad).Bind(6, v.roleNick).Bind(7, v.roleLevel).Bind(8, v.appVersion);
        s.Bind(9, v.time);
        s.Run();
        changed = sqlite3_changes(c.db) == 1;
    });
    return changed;
}

bool SqliteStorage::ReplaceShared(Connection& c, int64_t roleId, const std::string& pd1,
                                  const std::optional<std::string>& pd2, int64_t time,
                                  HistoryKeep keep) {
    std::string old;
    {
        Statement s(c, "SELECT pd1 FROM roles WHERE role_id = ?1");
        s.Bind(1, roleId);
        if (!s.Step()) return false;
        old = s.Text(0);
    }
    {
        Statement s(
            c, "INSERT INTO history(role_id, replaced_at, pd1, digest) VALUES(?1, ?2, ?3, ?4)");
        s.Bind(1, roleId).Bind(2, time).Bind(3, old).BindBlob(4, Sha256(old));
        s.Run();
    }
    if (pd2) {
        Statement s(c, "UPDATE roles SET pd1 = ?2, pd2 = ?3, time = ?4 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, pd1).Bind(3, *pd2).Bind(4, time);
        s.Run();
    } else {
        Statement s(c, "UPDATE roles SET pd1 = ?2, time = ?3 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, pd1).Bind(3, time);
        s.Run();
    }
    {
        Statement s(c,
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
    bool ok = false;
    Write([&](Connection& c) { ok = ReplaceShared(c, roleId, pd1, pd2, time, keep); });
    return ok;
}

SharedWrite SqliteStorage::SaveSharedIf(int64_t roleId, const std::string& expected,
                                        const std::string& pd1,
                                        const std::optional<std::string>& unmerged, int64_t time,
                                        HistoryKeep keep) {
    // The comparison runs on the writing connection inside the commit, so no other write
    // can come between it and the replacement.
    SharedWrite outcome = SharedWrite::Saved;
    Write([&](Connection& c) {
        {
            Statement s(c, "SELECT pd1 = ?2 FROM roles WHERE role_id = ?1");
            s.Bind(1, roleId).Bind(2, expected);
            if (!s.Step()) {
                outcome = SharedWrite::Missing;
                return;
            }
            if (s.Int(0) == 0) {
                outcome = SharedWrite::Stale;
                return;
            }
        }
        if (unmerged) {
            Statement s(
                c,
                "INSERT INTO history(role_id, replaced_at, pd1, unmerged) VALUES(?1, ?2, ?3, 1)");
            s.Bind(1, roleId).Bind(2, time).Bind(3, *unmerged);
            s.Run();
        }
        if (!ReplaceShared(c, roleId, pd1, std::nullopt, time, keep))
            outcome = SharedWrite::Missing;
    });
    return outcome;
}

void SqliteStorage::SetLastIp(int64_t roleId, const std::string& ip) {
    Write([&](Connection& c) {
        Statement s(c, "UPDATE roles SET last_ip = ?2 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, ip);
        s.Run();
    });
}

void SqliteStorage::SetPasswordHash(int64_t roleId, const std::string& hash) {
    Write([&](Connection& c) {
        Statement s(c, "UPDATE roles SET password_hash = ?2 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, hash);
        s.Run();
    });
}

bool SqliteStorage::SetCredits(int64_t roleId, double current, double max) {
    bool changed = false;
    Write([&](Connection& c) {
        Statement s(c, "UPDATE roles SET current_dl = ?2, max_dl = ?3 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, current).Bind(3, max);
        s.Run();
        changed = sqlite3_changes(c.db) == 1;
    });
    return changed;
}

bool SqliteStorage::SetBanned(int64_t roleId, bool banned) {
    bool changed = false;
    Write([&](Connection& c) {
        Statement s(c, "UPDATE roles SET banned = ?2 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, int64_t{banned ? 1 : 0});
        s.Run();
        changed = sqlite3_changes(c.db) == 1;
        if (banned && changed) {
            // A ban also ends the sessions the role already has.
            Statement d(c, "DELETE FROM tokens WHERE role_id = ?1");
            d.Bind(1, roleId);
            d.Run();
        }
    });
    return changed;
}

std::vector<RoleRecord> SqliteStorage::ListRoles(std::optional<int32_t> area) {
    ReadLease c = Reader();
    std::string sql = std::string("SELECT ") + kRoleColumns + " FROM roles";
    if (area) sql += " WHERE area = ?1";
    sql += " ORDER BY role_id";
    Statement s(*c, sql);
    if (area) s.Bind(1, *area);
    std::vector<RoleRecord> out;
    while (s.Step()) out.push_back(ReadRole(s));
    return out;
}

void SqliteStorage::PutToken(const std::string& tokenHash, int64_t roleId, int64_t expires) {
    Write([&](Connection& c) {
        // Inside the commit, so a ban committed after the login read the role still keeps
        // the token out.
        Statement s(c,
                    "INSERT OR REPLACE INTO tokens(token_hash, role_id, expires) SELECT ?1, ?2, ?3 "
                    "WHERE EXISTS (SELECT 1 FROM roles WHERE role_id = ?2 AND banned = 0)");
        s.BindBlob(1, tokenHash).Bind(2, roleId).Bind(3, expires);
        s.Run();
    });
}

std::optional<int64_t> SqliteStorage::TokenRole(const std::string& tokenHash, int64_t now) {
    ReadLease c = Reader();
    Statement s(*c, "SELECT role_id FROM tokens WHERE token_hash = ?1 AND expires > ?2");
    s.BindBlob(1, tokenHash).Bind(2, now);
    if (!s.Step()) return std::nullopt;
    return s.Int(0);
}

std::optional<RoleRecord> SqliteStorage::TokenOwner(const std::string& tokenHash, int64_t now) {
    ReadLease c = Reader();
    // Only the columns stored ahead of the save strings: those after them would be read
    // by walking the strings' overflow pages.
    Statement s(*c,
                "SELECT r.role_id, r.account, r.area, r.nick_name, r.role_type FROM tokens t "
                "JOIN roles r ON r.role_id = t.role_id WHERE t.token_hash = ?1 AND t.expires > ?2");
    s.BindBlob(1, tokenHash).Bind(2, now);
    if (!s.Step()) return std::nullopt;
    RoleRecord r;
    r.roleId = s.Int(0);
    r.account = s.Text(1);
    r.area = static_cast<int32_t>(s.Int(2));
    r.nickName = s.Text(3);
    r.roleType = static_cast<int32_t>(s.Int(4));
    return r;
}

void SqliteStorage::PurgeTokens(int64_t now) {
    Write([&](Connection& c) {
        Statement s(c, "DELETE FROM tokens WHERE expires <= ?1");
        s.Bind(1, now);
        s.Run();
        Statement o(c, "DELETE FROM one_time_passwords WHERE expires <= ?1");
        o.Bind(1, now);
        o.Run();
    });
}

void SqliteStorage::PutOneTimePassword(int64_t roleId, const std::string& hash, int64_t expires) {
    Write([&](Connection& c) {
        Statement s(
            c,
            "INSERT OR REPLACE INTO one_time_passwords(role_id, hash, expires) VALUES(?1,?2,?3)");
        s.Bind(1, roleId).BindBlob(2, hash).Bind(3, expires);
        s.Run();
    });
}

bool SqliteStorage::ConsumeOneTimePassword(int64_t roleId, const std::string& hash, int64_t now) {
    bool consumed = false;
    Write([&](Connection& c) {
        // Matching on the digest inside SQL is fine: the digest of a guess reveals nothing
        // about the stored one, so there is no timing to learn from.
        Statement s(
            c, "DELETE FROM one_time_passwords WHERE role_id = ?1 AND hash = ?2 AND expires > ?3");
        s.Bind(1, roleId).BindBlob(2, hash).Bind(3, now);
        s.Run();
        consumed = sqlite3_changes(c.db) == 1;
    });
    return consumed;
}

void SqliteStorage::PutRank(const RankRow& r) {
    Write([&](Connection& c) {
        Statement s(
            c,
            "INSERT OR REPLACE INTO ranks(role_id, area, nick_name, icon_path, artstr, level, "
            "ce, pvp, endles, answer, updated) VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11)");
        s.Bind(1, r.roleId)
            .Bind(2, r.area)
            .Bind(3, r.nickName)
            .Bind(4, r.iconPath)
            .Bind(5, r.artstr);
        s.Bind(6, r.level).Bind(7, r.ce).Bind(8, r.pvp).Bind(9, r.endles).Bind(10, r.answer);
        s.Bind(11, r.updated);
        s.Run();
    });
}

std::vector<RankRow> SqliteStorage::TopRanks(RankColumn column, const std::vector<int32_t>& areas,
                                             int limit) {
    std::vector<RankRow> out;
    if (areas.empty() || limit <= 0) return out;
    std::string col = ColumnName(column);
    // One ordered index scan per area, merged by the outer sort (at most four areas of
    // `limit` rows each).
    std::string sql;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (i) sql += " UNION ALL ";
        sql +=
            "SELECT * FROM (SELECT role_id, area, nick_name, icon_path, artstr, level, ce, pvp, "
            "endles, answer, updated FROM ranks WHERE area = ?" +
            std::to_string(i + 2) + " ORDER BY " + col +
            " DESC, updated ASC, role_id ASC LIMIT ?1)";
    }
    sql += " ORDER BY " + col + " DESC, updated ASC, role_id ASC LIMIT ?1";
    ReadLease c = Reader();
    Statement s(*c, sql);
    s.Bind(1, int64_t{limit});
    int i = 2;
    for (int32_t a : areas) s.Bind(i++, a);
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
    ReadLease c = Reader();
    Statement s(*c,
                "SELECT id, role_id, replaced_at, pd1, unmerged FROM history WHERE role_id = ?1 "
                "ORDER BY id DESC");
    s.Bind(1, roleId);
    std::vector<HistoryEntry> out;
    while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(2), s.Text(3), s.Int(4) != 0});
    return out;
}

std::vector<HistoryEntry> SqliteStorage::RecentValues(int64_t roleId, int64_t since,
                                                      std::size_t newest,
                                                      const std::vector<std::string>& digests) {
    std::string sql =
        "SELECT id, role_id, replaced_at, pd1 FROM history WHERE role_id = ?1 AND replaced_at >= "
        "?2 "
        "AND unmerged = 0 AND (id IN (SELECT id FROM history WHERE role_id = ?1 AND unmerged = 0 "
        "ORDER BY id DESC LIMIT ?3)";
    if (!digests.empty()) {
        sql += " OR digest IN (";
        for (std::size_t i = 0; i < digests.size(); ++i) sql += i ? ",?" : "?";
        sql += ")";
    }
    sql += ") ORDER BY id DESC";
    ReadLease c = Reader();
    Statement s(*c, sql);
    s.Bind(1, roleId).Bind(2, since).Bind(3, static_cast<int64_t>(newest));
    int i = 4;
    for (const std::string& d : digests) s.BindBlob(i++, d);
    std::vector<HistoryEntry> out;
    while (s.Step()) out.push_back({s.Int(0), s.Int(1), s.Int(2), s.Text(3), false});
    return out;
}

bool SqliteStorage::Rollback(int64_t roleId, int64_t historyId, int64_t time, HistoryKeep keep) {
    bool ok = false;
    Write([&](Connection& c) {
        std::string value;
        {
            Statement s(c, "SELECT pd1 FROM history WHERE id = ?1 AND role_id = ?2");
            s.Bind(1, historyId).Bind(2, roleId);
            if (!s.Step()) return;
            value = s.Text(0);
        }
        ok = ReplaceShared(c, roleId, value, std::nullopt, time, keep);
    });
    return ok;
}

}  // namespace server
