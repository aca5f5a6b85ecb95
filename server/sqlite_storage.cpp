#include "server/sqlite_storage.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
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
    int Type(int c) { return sqlite3_column_type(stmt_, c); }
    std::string Blob(int c) {
        const void* b = sqlite3_column_blob(stmt_, c);
        return b ? std::string(static_cast<const char*>(b),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c)))
                 : std::string();
    }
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

// A role's identity, in the main database.
constexpr const char* kRoleColumns =
    "role_id, account, area, password_hash, nick_name, role_type, last_ip, banned, created";

RoleRecord ReadRole(Statement& s) {
    RoleRecord r;
    r.roleId = s.Int(0);
    r.account = s.Text(1);
    r.area = static_cast<int32_t>(s.Int(2));
    r.passwordHash = s.Text(3);
    r.nickName = s.Text(4);
    r.roleType = static_cast<int32_t>(s.Int(5));
    r.lastIp = s.Text(6);
    r.banned = s.Int(7) != 0;
    r.created = s.Int(8);
    return r;
}

// What an upload changes with the save strings, in the role's save database.
constexpr const char* kSavesColumns =
    "pd1, pd2, pd3, time, current_dl, max_dl, role_nick, role_level, app_version";

void ReadSavesRow(Statement& s, RoleRecord& r) {
    r.playerData1 = s.Text(0);
    r.playerData2 = s.Text(1);
    r.playerData3 = s.Text(2);
    r.time = s.Int(3);
    r.currentDownLoad = s.Real(4);
    r.maxDownLoad = s.Real(5);
    r.roleNick = s.Text(6);
    r.roleLevel = s.Text(7);
    r.appVersion = s.Text(8);
}

}  // namespace

// One database file: its writing connection with the queue of writes waiting for a
// shared commit, its reading connections and its checkpoint thread.
class SqliteStorage::Database {
public:
    Database(const std::filesystem::path& file, bool fullSync, int pageSize) : file_(file) {
        writer_ = std::make_unique<Connection>();
        writer_->db = Open(file);
        // Only a file without tables takes a page size; an existing one keeps its own.
        if (pageSize > 0)
            Exec(writer_->db, ("PRAGMA page_size=" + std::to_string(pageSize)).c_str());
        Exec(writer_->db, "PRAGMA journal_mode=WAL");
        // FULL: the WAL is synced at every commit, so an acknowledged write survives a
        // power cut (NORMAL syncs only at checkpoints).
        Exec(writer_->db, fullSync ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        Exec(writer_->db, "PRAGMA foreign_keys=ON");
        // A WAL that grew past this (a long read holding the checkpoint back) is cut back
        // when it starts over, so the disk gets the space again.
        Exec(writer_->db, ("PRAGMA journal_size_limit=" + std::to_string(kWalKeepBytes)).c_str());
        committer_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "srv-commit");
            CommitLoop();
        });
    }
    ~Database() {
        {
            std::lock_guard lock(queueMutex_);
            committerStopping_ = true;
        }
        committerWake_.notify_one();
        if (committer_.joinable()) committer_.join();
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
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::filesystem::path& File() const { return file_; }
    // The writing connection, for the schema work before serving starts.
    Connection& Writer() { return *writer_; }

    // Opens the reading connections and starts the checkpoint thread: after the schema
    // is in place, so no cached statement of theirs holds an old one.
    void Serve(int readers) {
        // A write's savepoint keeps its statement journal in memory (one write's pages):
        // as a file it was created and deleted at every commit. Only from here on, so the
        // schema work's statements over whole tables keep theirs on disk.
        Exec(writer_->db, "PRAGMA temp_store=MEMORY");
        for (int i = 0; i < std::max(1, readers); ++i) {
            auto c = std::make_unique<Connection>();
            c->db = Open(file_);
            readers_.push_back(std::move(c));
        }
        checkpointer_ = std::make_unique<Connection>();
        checkpointer_->db = Open(file_);
        // A connection finds the database in WAL mode only once it has read it; until
        // then a checkpoint through it does nothing at all.
        Exec(checkpointer_->db, "SELECT count(*) FROM sqlite_master");
        int pageSize = 4096;
        {
            Statement s(*writer_, "PRAGMA page_size");
            if (s.Step()) pageSize = static_cast<int>(s.Int(0));
        }
        checkpointPages_ = std::max<int64_t>(64, kCheckpointBytes / std::max(512, pageSize));
        // Commits only note the WAL's size; the checkpoint thread does the copying.
        sqlite3_wal_autocheckpoint(writer_->db, 0);
        sqlite3_wal_hook(
            writer_->db,
            [](void* self, sqlite3*, const char*, int pages) {
                auto* d = static_cast<Database*>(self);
                {
                    std::lock_guard lock(d->checkpointMutex_);
                    d->walPages_ = pages;
                }
                if (pages >= d->checkpointPages_) d->checkpointWake_.notify_one();
                return SQLITE_OK;
            },
            this);
        checkpointThread_ = std::thread([this] {
            pthread_setname_np(pthread_self(), "srv-checkpoint");
            Checkpoints();
        });
    }

    // A reading connection, held for the duration of one call.
    class ReadLease {
    public:
        explicit ReadLease(Connection& c) : c_(c), lock_(c.mutex) {}
        Connection& operator*() { return c_; }

    private:
        Connection& c_;
        std::unique_lock<std::mutex> lock_;
    };

    ReadLease Reader() {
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

    // Runs fn on the writing connection inside a shared commit; returns once that commit
    // is durable. An exception of fn undoes fn's own changes only and is rethrown here.
    // fn must not write to this same database again (it would wait for itself).
    void Write(const std::function<void(Connection&)>& fn) {
        PendingWrite mine;
        mine.fn = &fn;
        std::unique_lock lock(queueMutex_);
        Queue(mine);
        mine.wake.wait(lock, [&] { return mine.done; });
        if (mine.error) std::rethrow_exception(mine.error);
    }

    // The same without waiting: `then` is called on the commit thread once the commit is
    // durable, with the exception fn or the commit threw, if any. `then` must not throw.
    void WriteThen(std::function<void(Connection&)> fn,
                   std::function<void(std::exception_ptr)> then) {
        auto w = std::make_unique<PendingWrite>();
        w->owned = std::move(fn);
        w->fn = &w->owned;
        w->then = std::move(then);
        std::lock_guard lock(queueMutex_);
        Queue(*w);  // a throw here leaves it ours to free
        w.release();
    }

    int64_t Commits() const { return commits_; }
    int64_t Writes() const { return writes_; }

private:
    struct PendingWrite {
        const std::function<void(Connection&)>* fn = nullptr;
        std::exception_ptr error;
        // A waiting write: woken under queueMutex_ once done.
        bool done = false;
        std::condition_variable wake;
        // A write nobody waits for: the commit thread owns it and calls `then`.
        std::function<void(Connection&)> owned;
        std::function<void(std::exception_ptr)> then;
    };

    // Under queueMutex_. The commit thread is woken only from its wait: while it commits
    // it takes what queued meanwhile on its own.
    void Queue(PendingWrite& w) {
        queue_.push_back(&w);
        if (committerIdle_) committerWake_.notify_one();
    }

    // The commits have a thread of their own rather than one of the waiting writers
    // leading them: a writer's thread shares its core with the request work around it,
    // so a commit it led went only as fast as its share of that core, and every other
    // write of the database waited on it.
    void CommitLoop() {
        std::vector<PendingWrite*> batch;
        std::vector<PendingWrite*> unwaited;
        std::unique_lock lock(queueMutex_);
        for (;;) {
            committerIdle_ = true;
            committerWake_.wait(lock, [&] { return committerStopping_ || !queue_.empty(); });
            committerIdle_ = false;
            if (queue_.empty()) return;
            batch.clear();
            batch.swap(queue_);
            lock.unlock();
            CommitBatch(batch);
            lock.lock();
            unwaited.clear();
            for (PendingWrite* w : batch) {
                if (w->then) {
                    unwaited.push_back(w);
                } else {
                    w->done = true;
                    w->wake.notify_one();
                }
            }
            if (unwaited.empty()) continue;
            lock.unlock();
            for (PendingWrite* w : unwaited) {
                std::unique_ptr<PendingWrite> owned(w);
                try {
                    w->then(w->error);
                } catch (...) {
                    // Broke its promise not to throw: the commit thread carries on.
                }
            }
            lock.lock();
        }
    }

    void CommitBatch(std::vector<PendingWrite*>& batch) {
        std::lock_guard lock(writer_->mutex);
        Connection& c = *writer_;
        try {
            Transaction t(c.db);
            for (PendingWrite* w : batch) {
                Statement(c, "SAVEPOINT one_write").Run();
                try {
                    (*w->fn)(c);
                    Statement(c, "RELEASE one_write").Run();
                } catch (...) {
                    w->error = std::current_exception();
                    sqlite3_exec(c.db, "ROLLBACK TO one_write", nullptr, nullptr, nullptr);
                    sqlite3_exec(c.db, "RELEASE one_write", nullptr, nullptr, nullptr);
                }
            }
            t.Commit();
            commits_.fetch_add(1, std::memory_order_relaxed);
            writes_.fetch_add(static_cast<int64_t>(batch.size()), std::memory_order_relaxed);
            CatchUp();
        } catch (...) {
            // The commit itself failed: nothing of the batch is durable, so every writer
            // hears of it.
            std::exception_ptr e = std::current_exception();
            for (PendingWrite* w : batch)
                if (!w->error) w->error = e;
        }
    }

    // The checkpoint thread copies the WAL back while writes go on, but the WAL starts
    // over from its beginning only when a commit finds all of it copied, which a steady
    // stream of commits never lets happen: it would grow without end. So once it holds
    // a few rounds of the thread's work, the committing writer finishes the copy itself
    // (little is left by then) before the next commit, which then starts the WAL over.
    void CatchUp() {
        int64_t pages = 0;
        {
            std::lock_guard lock(checkpointMutex_);
            pages = walPages_;
        }
        if (pages < 4 * checkpointPages_) return;
        // One checkpoint at a time: the thread's, under way, would make this one give up.
        std::lock_guard run(checkpointRun_);
        sqlite3_wal_checkpoint_v2(writer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
    }

    void Checkpoints() {
        std::unique_lock lock(checkpointMutex_);
        while (!stopping_) {
            checkpointWake_.wait(lock, [&] { return stopping_ || walPages_ >= checkpointPages_; });
            if (stopping_) return;
            walPages_ = 0;
            lock.unlock();
            // Passive: copies what no reader still needs and never waits for a lock, so a
            // busy database only postpones it to the next round.
            {
                std::lock_guard run(checkpointRun_);
                sqlite3_wal_checkpoint_v2(checkpointer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                          nullptr, nullptr);
            }
            lock.lock();
        }
    }

    std::filesystem::path file_;
    std::unique_ptr<Connection> writer_;
    std::vector<std::unique_ptr<Connection>> readers_;
    std::atomic<unsigned> nextReader_{0};

    std::mutex queueMutex_;
    std::vector<PendingWrite*> queue_;
    std::condition_variable committerWake_;  // under queueMutex_
    bool committerIdle_ = false;
    bool committerStopping_ = false;
    std::thread committer_;

    std::unique_ptr<Connection> checkpointer_;
    std::thread checkpointThread_;
    std::mutex checkpointMutex_;
    std::mutex checkpointRun_;  // held while a checkpoint runs
    std::condition_variable checkpointWake_;
    int64_t checkpointPages_ = 2048;
    int64_t walPages_ = 0;  // the WAL's size at the last commit
    bool stopping_ = false;
    std::atomic<int64_t> commits_{0};
    std::atomic<int64_t> writes_{0};
};

namespace {

int UserVersion(Connection& c) {
    Statement s(c, "PRAGMA user_version");
    return s.Step() ? static_cast<int>(s.Int(0)) : 0;
}

void RefuseNewer(int version, int ours) {
    if (version > ours)
        throw std::runtime_error("schema version " + std::to_string(version) +
                                 " is newer than this server's " + std::to_string(ours));
}

// The cached statements must not hold the schema while it changes.
void DropStatements(Connection& c) {
    for (auto& [sql, stmt] : c.statements) sqlite3_finalize(stmt);
    c.statements.clear();
}

// A save database: the big rows, so larger pages than the main database's keep a
// late-game upload to a few pages.
constexpr int kSavesPageSize = 16384;

void MigrateSaves(Connection& c) {
    const int version = UserVersion(c);
    RefuseNewer(version, SqliteStorage::kSavesSchemaVersion);
    if (version == SqliteStorage::kSavesSchemaVersion) return;
    DropStatements(c);
    Transaction t(c.db);
    Exec(c.db, R"sql(
CREATE TABLE saves(
  role_id INTEGER PRIMARY KEY,
  pd1 TEXT NOT NULL DEFAULT '',
  pd2 TEXT NOT NULL DEFAULT '',
  pd3 TEXT NOT NULL DEFAULT '',
  time INTEGER NOT NULL DEFAULT 0,
  current_dl REAL NOT NULL DEFAULT 1,
  max_dl REAL NOT NULL DEFAULT 1,
  role_nick TEXT NOT NULL DEFAULT '',
  role_level TEXT NOT NULL DEFAULT '',
  app_version TEXT NOT NULL DEFAULT '');
CREATE TABLE history(
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  role_id INTEGER NOT NULL,
  replaced_at INTEGER NOT NULL,
  pd1 TEXT NOT NULL,
  unmerged INTEGER NOT NULL DEFAULT 0,
  digest BLOB);
CREATE INDEX history_role ON history(role_id, id);
CREATE INDEX history_time ON history(role_id, replaced_at);
CREATE INDEX history_digest ON history(role_id, digest);
)sql");
    Exec(c.db,
         ("PRAGMA user_version=" + std::to_string(SqliteStorage::kSavesSchemaVersion)).c_str());
    t.Commit();
}

}  // namespace

std::filesystem::path SqliteStorage::SavesFile(const std::filesystem::path& file, int k) {
    std::filesystem::path out = file;
    out.replace_filename(file.stem().string() + "-saves" + std::to_string(k) +
                         file.extension().string());
    return out;
}

SqliteStorage::SqliteStorage(const std::filesystem::path& file, int readers, bool fullSync,
                             int saveDatabases)
    : file_(file) {
    try {
        main_ = std::make_unique<Database>(file, fullSync, 0);
        Migrate(saveDatabases, fullSync);
        // A token must never outlive its role's ban (the token check reads the token
        // alone); one issued by a login racing a ban before that was made impossible goes.
        Exec(main_->Writer().db,
             "DELETE FROM tokens WHERE role_id IN (SELECT role_id FROM roles WHERE banned != 0)");
        main_->Serve(readers);
        for (auto& d : saves_) d->Serve(std::max(2, readers / 2));
    } catch (const std::exception& e) {
        saves_.clear();
        main_.reset();
        throw std::runtime_error(file.string() + ": " + e.what());
    }
}

SqliteStorage::~SqliteStorage() = default;

int64_t SqliteStorage::Commits() const {
    int64_t n = main_->Commits();
    for (const auto& d : saves_) n += d->Commits();
    return n;
}

int64_t SqliteStorage::Writes() const {
    int64_t n = main_->Writes();
    for (const auto& d : saves_) n += d->Writes();
    return n;
}

int SqliteStorage::SchemaVersion() {
    auto c = main_->Reader();
    return UserVersion(*c);
}

void SqliteStorage::Migrate(int saveDatabases, bool fullSync) {
    Connection& w = main_->Writer();
    sqlite3* db = w.db;
    int version = UserVersion(w);
    RefuseNewer(version, kSchemaVersion);
    if (version < 3) {
        DropStatements(w);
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
        // Development builds once marked a file 2 when it had the ranking indexes but not
        // yet the history columns; the columns are therefore judged by the table itself.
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
        // A ranking reads the best rows of an area by one value straight off an index,
        // instead of sorting every ranked row of the area.
        Exec(db, R"sql(
CREATE INDEX IF NOT EXISTS ranks_level ON ranks(area, level DESC, updated, role_id);
CREATE INDEX IF NOT EXISTS ranks_ce ON ranks(area, ce DESC, updated, role_id);
CREATE INDEX IF NOT EXISTS ranks_pvp ON ranks(area, pvp DESC, updated, role_id);
CREATE INDEX IF NOT EXISTS ranks_endles ON ranks(area, endles DESC, updated, role_id);
CREATE INDEX IF NOT EXISTS ranks_answer ON ranks(area, answer DESC, updated, role_id);
PRAGMA user_version=3;
)sql");
        t.Commit();
        version = 3;
    }
    // The count of save databases: fixed when the main database reaches schema 4.
    int count = std::clamp(saveDatabases, 1, 64);
    if (version >= 4) {
        Statement s(w, "SELECT value FROM meta WHERE key = 'save_databases'");
        if (!s.Step() || s.Int(0) < 1 || s.Int(0) > 64)
            throw std::runtime_error("the count of save databases is missing or out of range");
        count = static_cast<int>(s.Int(0));
    }
    for (int k = 0; k < count; ++k) {
        // Once the saves have moved out, a missing save database means lost saves: serving
        // its roles with empty ones would hand every player a fresh start.
        if (version >= 4 && !std::filesystem::exists(SavesFile(file_, k)))
            throw std::runtime_error(SavesFile(file_, k).string() +
                                     " is missing: it holds the saves of this database's roles");
        auto d = std::make_unique<Database>(SavesFile(file_, k), fullSync, kSavesPageSize);
        try {
            MigrateSaves(d->Writer());
        } catch (const std::exception& e) {
            throw std::runtime_error(d->File().string() + ": " + e.what());
        }
        saves_.push_back(std::move(d));
    }
    if (version < 4) MoveSavesOut();
}

// Schema 3 to 4: every role's save fields and shared-record history go to its save
// database, then leave the main one. The copies commit first and replace what a copy
// interrupted before left there, so a move cut short is redone whole at the next start
// (the main database still holds everything until its own commit).
void SqliteStorage::MoveSavesOut() {
    Connection& w = main_->Writer();
    {
        std::vector<std::unique_ptr<Transaction>> copies;
        for (auto& d : saves_) copies.push_back(std::make_unique<Transaction>(d->Writer().db));
        {
            Statement s(w, std::string("SELECT role_id, ") + kSavesColumns + " FROM roles");
            while (s.Step()) {
                const int64_t roleId = s.Int(0);
                Connection& c = SavesOf(roleId).Writer();
                Statement put(c,
                              "INSERT OR REPLACE INTO saves(role_id, pd1, pd2, pd3, time, "
                              "current_dl, max_dl, role_nick, role_level, app_version) "
                              "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
                put.Bind(1, roleId);
                for (int i = 0; i < 9; ++i) {
                    const int type = s.Type(i + 1);
                    if (type == SQLITE_INTEGER)
                        put.Bind(i + 2, s.Int(i + 1));
                    else if (type == SQLITE_FLOAT)
                        put.Bind(i + 2, s.Real(i + 1));
                    else
                        put.Bind(i + 2, std::string_view(s.Text(i + 1)));
                }
                put.Run();
            }
        }
        {
            Statement s(w, "SELECT id, role_id, replaced_at, pd1, unmerged, digest FROM history");
            while (s.Step()) {
                const int64_t roleId = s.Int(1);
                Connection& c = SavesOf(roleId).Writer();
                Statement put(c,
                              "INSERT OR REPLACE INTO history(id, role_id, replaced_at, pd1, "
                              "unmerged, digest) VALUES(?1,?2,?3,?4,?5,?6)");
                put.Bind(1, s.Int(0)).Bind(2, roleId).Bind(3, s.Int(2)).Bind(4, s.Text(3));
                put.Bind(5, s.Int(4));
                if (s.Type(5) != SQLITE_NULL) put.BindBlob(6, s.Blob(5));
                put.Run();
            }
        }
        for (auto& t : copies) t->Commit();
    }
    DropStatements(w);
    for (auto& d : saves_) DropStatements(d->Writer());
    Transaction t(w.db);
    Exec(w.db, R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
DROP TABLE history;
ALTER TABLE roles DROP COLUMN pd1;
ALTER TABLE roles DROP COLUMN pd2;
ALTER TABLE roles DROP COLUMN pd3;
ALTER TABLE roles DROP COLUMN time;
ALTER TABLE roles DROP COLUMN current_dl;
ALTER TABLE roles DROP COLUMN max_dl;
ALTER TABLE roles DROP COLUMN role_nick;
ALTER TABLE roles DROP COLUMN role_level;
ALTER TABLE roles DROP COLUMN app_version;
)sql");
    {
        Statement s(w, "INSERT OR REPLACE INTO meta(key, value) VALUES('save_databases', ?1)");
        s.Bind(1, static_cast<int64_t>(saves_.size()));
        s.Run();
    }
    Exec(w.db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    t.Commit();
    DropStatements(w);
}

bool SqliteStorage::RoleExists(int64_t roleId) {
    auto c = main_->Reader();
    Statement s(*c, "SELECT 1 FROM roles WHERE role_id = ?1");
    s.Bind(1, roleId);
    return s.Step();
}

void SqliteStorage::ReadSaves(RoleRecord& r) {
    auto c = SavesOf(r.roleId).Reader();
    Statement s(*c, std::string("SELECT ") + kSavesColumns + " FROM saves WHERE role_id = ?1");
    s.Bind(1, r.roleId);
    if (s.Step()) ReadSavesRow(s, r);
}

bool SqliteStorage::EnsureSavesRow(Connection& c, int64_t roleId) {
    {
        Statement s(c, "SELECT 1 FROM saves WHERE role_id = ?1");
        s.Bind(1, roleId);
        if (s.Step()) return true;
    }
    // A role whose registration stopped between its two commits: its saves start empty.
    if (!RoleExists(roleId)) return false;
    Statement s(c, "INSERT INTO saves(role_id) VALUES(?1)");
    s.Bind(1, roleId);
    s.Run();
    return true;
}

std::optional<RoleRecord> SqliteStorage::FindRole(std::string_view account, int32_t area) {
    std::optional<RoleRecord> r;
    {
        auto c = main_->Reader();
        Statement s(*c, std::string("SELECT ") + kRoleColumns +
                            " FROM roles WHERE account = ?1 AND area = ?2");
        s.Bind(1, account).Bind(2, area);
        if (!s.Step()) return std::nullopt;
        r = ReadRole(s);
    }
    ReadSaves(*r);
    return r;
}

std::optional<RoleRecord> SqliteStorage::FindRoleById(int64_t roleId) {
    std::optional<RoleRecord> r;
    {
        auto c = main_->Reader();
        Statement s(*c, std::string("SELECT ") + kRoleColumns + " FROM roles WHERE role_id = ?1");
        s.Bind(1, roleId);
        if (!s.Step()) return std::nullopt;
        r = ReadRole(s);
    }
    ReadSaves(*r);
    return r;
}

CreateOutcome SqliteStorage::CreateRole(RoleRecord& r) {
    CreateOutcome outcome = CreateOutcome::Created;
    main_->Write([&](Connection& c) {
        Statement s(c,
                    "INSERT INTO roles(account, area, password_hash, nick_name, role_type, "
                    "last_ip, banned, created) VALUES(?1,?2,?3,?4,?5,?6,?7,?8)");
        s.Bind(1, r.account).Bind(2, r.area).Bind(3, r.passwordHash).Bind(4, r.nickName);
        s.Bind(5, r.roleType).Bind(6, r.lastIp).Bind(7, int64_t{r.banned ? 1 : 0});
        s.Bind(8, r.created);
        if (s.Run() == SQLITE_CONSTRAINT) {
            outcome = CreateOutcome::Duplicate;
            return;
        }
        r.roleId = sqlite3_last_insert_rowid(c.db);
    });
    if (outcome == CreateOutcome::Duplicate) return outcome;
    SavesOf(r.roleId).Write([&](Connection& c) {
        Statement s(c,
                    "INSERT OR REPLACE INTO saves(role_id, pd1, pd2, pd3, time, current_dl, "
                    "max_dl, role_nick, role_level, app_version) "
                    "VALUES(?1,?2,?3,?4,?5,?6,?7,?8,?9,?10)");
        s.Bind(1, r.roleId).Bind(2, r.playerData1).Bind(3, r.playerData2).Bind(4, r.playerData3);
        s.Bind(5, r.time).Bind(6, r.currentDownLoad).Bind(7, r.maxDownLoad).Bind(8, r.roleNick);
        s.Bind(9, r.roleLevel).Bind(10, r.appVersion);
        s.Run();
    });
    return outcome;
}

bool SqliteStorage::WriteOwnSave(Connection& c, int64_t roleId, const OwnSave& v) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1 && !EnsureSavesRow(c, roleId)) return false;
        // Credits used only ever grow: an upload cannot hand back restores already
        // taken.
        Statement s(c,
                    "UPDATE saves SET pd1 = ?2, pd2 = ?3, pd3 = ?4, current_dl = "
                    "MAX(current_dl, ?5), role_nick = ?6, role_level = ?7, app_version = ?8, "
                    "time = ?9 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, v.playerData1).Bind(3, v.playerData2).Bind(4, v.playerData3);
        s.Bind(5, v.currentDownLoad).Bind(6, v.roleNick).Bind(7, v.roleLevel);
        s.Bind(8, v.appVersion).Bind(9, v.time);
        s.Run();
        if (sqlite3_changes(c.db) == 1) return true;
    }
    return false;
}

bool SqliteStorage::SaveOwn(int64_t roleId, const OwnSave& v) {
    bool changed = false;
    SavesOf(roleId).Write([&](Connection& c) { changed = WriteOwnSave(c, roleId, v); });
    return changed;
}

void SqliteStorage::SaveOwnThen(int64_t roleId, OwnSave v, SavedThen done) {
    struct Upload {
        OwnSave save;
        bool changed = false;
    };
    auto upload = std::make_shared<Upload>();
    upload->save = std::move(v);
    SavesOf(roleId).WriteThen(
        [this, roleId, upload](Connection& c) {
            upload->changed = WriteOwnSave(c, roleId, upload->save);
        },
        [upload, done = std::move(done)](std::exception_ptr error) {
            done(upload->changed && !error, error);
        });
}

bool SqliteStorage::ReplaceShared(Connection& c, int64_t roleId, const std::string& pd1,
                                  const std::optional<std::string>& pd2, int64_t time,
                                  HistoryKeep keep) {
    if (!EnsureSavesRow(c, roleId)) return false;
    std::string old;
    {
        Statement s(c, "SELECT pd1 FROM saves WHERE role_id = ?1");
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
        Statement s(c, "UPDATE saves SET pd1 = ?2, pd2 = ?3, time = ?4 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, pd1).Bind(3, *pd2).Bind(4, time);
        s.Run();
    } else {
        Statement s(c, "UPDATE saves SET pd1 = ?2, time = ?3 WHERE role_id = ?1");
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
    {
        Statement s(c,
                    "DELETE FROM history WHERE id IN (SELECT id FROM (SELECT id, SUM(length(pd1)) "
                    "OVER (ORDER BY id DESC) AS held, ROW_NUMBER() OVER (ORDER BY id DESC) AS n "
                    "FROM history WHERE role_id = ?1) WHERE held > ?2 AND n > 1)");
        s.Bind(1, roleId).Bind(2, static_cast<int64_t>(keep.bytes));
        s.Run();
    }
    return true;
}

bool SqliteStorage::SaveShared(int64_t roleId, const std::string& pd1,
                               const std::optional<std::string>& pd2, int64_t time,
                               HistoryKeep keep) {
    bool ok = false;
    SavesOf(roleId).Write(
        [&](Connection& c) { ok = ReplaceShared(c, roleId, pd1, pd2, time, keep); });
    return ok;
}

SharedWrite SqliteStorage::SaveSharedIf(int64_t roleId, const std::string& expected,
                                        const std::string& pd1,
                                        const std::optional<std::string>& unmerged, int64_t time,
                                        HistoryKeep keep) {
    // The comparison runs on the writing connection inside the commit, so no other write
    // can come between it and the replacement.
    SharedWrite outcome = SharedWrite::Saved;
    SavesOf(roleId).Write([&](Connection& c) {
        if (!EnsureSavesRow(c, roleId)) {
            outcome = SharedWrite::Missing;
            return;
        }
        {
            Statement s(c, "SELECT pd1 = ?2 FROM saves WHERE role_id = ?1");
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
    main_->Write([&](Connection& c) {
        Statement s(c, "UPDATE roles SET last_ip = ?2 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, ip);
        s.Run();
    });
}

void SqliteStorage::SetPasswordHash(int64_t roleId, const std::string& hash) {
    main_->Write([&](Connection& c) {
        Statement s(c, "UPDATE roles SET password_hash = ?2 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, hash);
        s.Run();
    });
}

bool SqliteStorage::SetCredits(int64_t roleId, double current, double max) {
    bool changed = false;
    SavesOf(roleId).Write([&](Connection& c) {
        if (!EnsureSavesRow(c, roleId)) return;
        Statement s(c, "UPDATE saves SET current_dl = ?2, max_dl = ?3 WHERE role_id = ?1");
        s.Bind(1, roleId).Bind(2, current).Bind(3, max);
        s.Run();
        changed = sqlite3_changes(c.db) == 1;
    });
    return changed;
}

bool SqliteStorage::SetBanned(int64_t roleId, bool banned) {
    bool changed = false;
    main_->Write([&](Connection& c) {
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
    std::vector<RoleRecord> out;
    {
        auto c = main_->Reader();
        std::string sql = std::string("SELECT ") + kRoleColumns + " FROM roles";
        if (area) sql += " WHERE area = ?1";
        sql += " ORDER BY role_id";
        Statement s(*c, sql);
        if (area) s.Bind(1, *area);
        while (s.Step()) out.push_back(ReadRole(s));
    }
    for (RoleRecord& r : out) ReadSaves(r);
    return out;
}

void SqliteStorage::PutToken(const std::string& tokenHash, int64_t roleId, int64_t expires) {
    main_->Write([&](Connection& c) {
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
    auto c = main_->Reader();
    Statement s(*c, "SELECT role_id FROM tokens WHERE token_hash = ?1 AND expires > ?2");
    s.BindBlob(1, tokenHash).Bind(2, now);
    if (!s.Step()) return std::nullopt;
    return s.Int(0);
}

std::optional<RoleRecord> SqliteStorage::TokenOwner(const std::string& tokenHash, int64_t now) {
    auto c = main_->Reader();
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
    main_->Write([&](Connection& c) {
        Statement s(c, "DELETE FROM tokens WHERE expires <= ?1");
        s.Bind(1, now);
        s.Run();
        Statement o(c, "DELETE FROM one_time_passwords WHERE expires <= ?1");
        o.Bind(1, now);
        o.Run();
    });
}

void SqliteStorage::PutOneTimePassword(int64_t roleId, const std::string& hash, int64_t expires) {
    main_->Write([&](Connection& c) {
        Statement s(
            c,
            "INSERT OR REPLACE INTO one_time_passwords(role_id, hash, expires) VALUES(?1,?2,?3)");
        s.Bind(1, roleId).BindBlob(2, hash).Bind(3, expires);
        s.Run();
    });
}

bool SqliteStorage::ConsumeOneTimePassword(int64_t roleId, const std::string& hash, int64_t now) {
    bool consumed = false;
    main_->Write([&](Connection& c) {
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
    main_->Write([&](Connection& c) {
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
    std::string col = RankColumnName(column);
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
    auto c = main_->Reader();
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
    auto c = SavesOf(roleId).Reader();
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
    auto c = SavesOf(roleId).Reader();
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
    SavesOf(roleId).Write([&](Connection& c) {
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
