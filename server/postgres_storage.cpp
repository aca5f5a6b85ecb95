/*
 * Keeps roles, sessions, ranks and value history in PostgreSQL, along with the counters and locks
 * that several servers share. The storage methods send a single statement through Pool::Run, which
 * commits on its own, or wrap several in Pool::Transaction, which starts them again after a
 * conflict. Params carries values out in binary or as array text, and Rows reads results back by
 * column type. Pool lends out a bounded set of connections, while State opens further ones for
 * record locks. The constructor migrates the schema before the object can be used.
 */
#include "server/postgres_storage.hpp"

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include <endian.h>
#include <libpq-fe.h>

#include "server/server_state.hpp"

namespace server {
namespace {

// Type ids of the parameters and results used here.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat8 = 701,
              kInt4Array = 1007, kInt8Array = 1016;

// SQLSTATEs after which a transaction is simply tried again.
bool Retryable(const std::string& state) { return state == "40001" || state == "40P01"; }

// Carries the SQLSTATE beside the message so that Transaction can tell a conflict worth repeating
// from other errors. The state is empty when libpq gave no result or no code, and such an error is
// not repeated.
class PgError : public std::runtime_error {
public:
    PgError(const std::string& what, std::string state)
        : std::runtime_error(what), state_(std::move(state)) {}
    const std::string& State() const { return state_; }

private:
    std::string state_;
};

// The parameters of one statement, each sent in binary with its type, so nothing from
// a request is ever read as SQL or reinterpreted on the way.
class Params {
public:
    Params& Int(int64_t v) {
        uint64_t be = htobe64(static_cast<uint64_t>(v));
        return Add(std::string(reinterpret_cast<const char*>(&be), 8), kInt8, 1);
    }
    Params& Int4(int32_t v) {
        uint32_t be = htobe32(static_cast<uint32_t>(v));
        return Add(std::string(reinterpret_cast<const char*>(&be), 4), kInt4, 1);
    }
    Params& Real(double v) {
        uint64_t be = htobe64(std::bit_cast<uint64_t>(v));
        return Add(std::string(reinterpret_cast<const char*>(&be), 8), kFloat8, 1);
    }
    Params& Bool(bool v) { return Add(std::string(1, v ? '\1' : '\0'), kBool, 1); }
    Params& Bytes(std::string_view v) { return Add(std::string(v), kBytea, 1); }
    // Whole-number lists go as array texts of digits only.
    Params& Ints(const std::vector<int64_t>& v) {
        // The values 4 and 9 become {4,9}. An empty list becomes {}, for which = ANY matches no
        // row.
        std::string text = "{";
        for (std::size_t i = 0; i < v.size(); ++i) text += (i ? "," : "") + std::to_string(v[i]);
        return Add(text + "}", kInt8Array, 0);
    }
    Params& Int4s(const std::vector<int32_t>& v) {
        std::string text = "{";
        for (std::size_t i = 0; i < v.size(); ++i) text += (i ? "," : "") + std::to_string(v[i]);
        return Add(text + "}", kInt4Array, 0);
    }

    int Count() const { return static_cast<int>(values_.size()); }
    const Oid* Types() const { return types_.data(); }
    const int* Formats() const { return formats_.data(); }
    const int* Lengths() const { return lengths_.data(); }
    // The pointers lead into values_, so this object must stay alive and unchanged until the
    // statement has been sent. They are collected on demand because growing values_ can move the
    // strings.
    std::vector<const char*> Values() const {
        std::vector<const char*> out;
        for (const std::string& v : values_) out.push_back(v.data());
        return out;
    }

private:
    // The four lists grow together, so the same index in each describes one parameter, and the
    // order of the chained calls is the numbering in the SQL. Format 1 marks binary, 0 text.
    Params& Add(std::string v, Oid type, int format) {
        lengths_.push_back(static_cast<int>(v.size()));
        values_.push_back(std::move(v));
        types_.push_back(type);
        formats_.push_back(format);
        return *this;
    }
    std::vector<std::string> values_;
    std::vector<Oid> types_;
    std::vector<int> formats_;
    std::vector<int> lengths_;
};

// A result in binary form, read by the type of each column.
class Rows {
public:
    explicit Rows(PGresult* r) : r_(r, PQclear) {}
    int Count() const { return PQntuples(r_.get()); }
    bool Empty() const { return Count() == 0; }
    // Rows touched by an INSERT, UPDATE or DELETE. An UPDATE counts the rows it matched even when
    // the new values equal the old, so 0 means that no row met the condition.
    int64_t Changed() const {
        const char* n = PQcmdTuples(r_.get());
        return n && *n ? std::stoll(n) : 0;
    }
    bool Null(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
    // Null reads as 0, so a caller that must tell the two apart asks Null first. The width follows
    // the type the database reports for the column, and a type not listed throws instead of
    // yielding misread bytes.
    int64_t Int(int row, int col) const {
        if (Null(row, col)) return 0;
        const char* v = PQgetvalue(r_.get(), row, col);
        switch (PQftype(r_.get(), col)) {
            case kInt8: {
                uint64_t be;
                std::memcpy(&be, v, 8);
                return static_cast<int64_t>(be64toh(be));
            }
            case kInt4: {
                uint32_t be;
                std::memcpy(&be, v, 4);
                return static_cast<int32_t>(be32toh(be));
            }
            case kInt2: {
                uint16_t be;
                std::memcpy(&be, v, 2);
                return static_cast<int16_t>(be16toh(be));
            }
            case kBool:
                return *v != 0;
            default:
                throw std::logic_error("database: column " + std::to_string(col) +
                                       " is not a whole number");
        }
    }
    double Real(int row, int col) const {
        if (Null(row, col)) return 0;
        if (PQftype(r_.get(), col) != kFloat8) return static_cast<double>(Int(row, col));
        uint64_t be;
        std::memcpy(&be, PQgetvalue(r_.get(), row, col), 8);
        return std::bit_cast<double>(be64toh(be));
    }
    // The length comes from the result and not from a terminator, so values with zero bytes come
    // back whole. Null becomes an empty string, as LoginBinding needs for a token without a
    // digest.
    std::string Bytes(int row, int col) const {
        if (Null(row, col)) return {};
        return std::string(PQgetvalue(r_.get(), row, col),
                           static_cast<std::size_t>(PQgetlength(r_.get(), row, col)));
    }

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> r_;
};

}  // namespace

// The connections, opened as requests need them up to a bound; a broken one is dropped
// when it comes back and the next request opens a fresh one.
class PostgresStorage::Pool {
public:
    Pool(std::string conninfo, int most)
        : conninfo_(std::move(conninfo)), most_(std::max(1, most)) {
        // The password, when the string holds one, is cut out of every message.
        char* error = nullptr;
        // Parsed here to reject a malformed string before connecting and to find the password that
        // Scrub hides.
        PQconninfoOption* options = PQconninfoParse(conninfo_.c_str(), &error);
        if (!options) {
            std::string why = error ? error : "out of memory";
            PQfreemem(error);
            throw std::runtime_error("PostgreSQL connection string does not read: " + Scrub(why));
        }
        for (PQconninfoOption* o = options; o->keyword; ++o)
            if (std::strcmp(o->keyword, "password") == 0 && o->val && *o->val) secret_ = o->val;
        PQconninfoFree(options);
        // Every connection is opened now: a server short of memory later still has them,
        // and a database that cannot take them all says so at the start.
        try {
            for (int i = 0; i < most_; ++i) idle_.push_back(Open());
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the
            // connections opened so far are closed here.
            for (PGconn* c : idle_) PQfinish(c);
            throw;
        }
        open_ = most_;
    }
    // Closes the idle connections only, so the leases must have ended before the pool goes.
    ~Pool() {
        for (PGconn* c : idle_) PQfinish(c);
    }

    // A message with the password, if any, blotted out.
    std::string Scrub(std::string text) const {
        if (secret_.empty()) return text;
        for (std::size_t at = text.find(secret_); at != std::string::npos;
             at = text.find(secret_, at))
            text.replace(at, secret_.size(), "***");
        return text;
    }

    // Opens a connection without touching open_: the constructor and Take do that counting
    // themselves, and HeldLock uses this for connections outside the bound. Whoever calls it has
    // to see that PQfinish ends the connection.
    PGconn* Open() {
        PGconn* c = PQconnectdb(conninfo_.c_str());
        if (!c) throw std::runtime_error("PostgreSQL: out of memory");
        if (PQstatus(c) != CONNECTION_OK) {
            std::string why = PQerrorMessage(c);
            PQfinish(c);
            while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
            throw std::runtime_error("PostgreSQL: cannot connect: " + Scrub(why));
        }
        // The database's notices (a table dropped along with another, say) are not the
        // server's to print.
        PQsetNoticeProcessor(
            c, [](void*, const char*) {}, nullptr);
        return c;
    }

    // Holds one connection for a scope and returns it on the way out, exceptions included. It can
    // be neither copied nor moved, since two holders would return the same connection twice; Take
    // constructs it directly in the caller's place.
    class Lease {
    public:
        Lease(Pool& pool, PGconn* c) : pool_(pool), c_(c) {}
        ~Lease() { pool_.Return(c_); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PGconn* operator*() const { return c_; }

    private:
        Pool& pool_;
        PGconn* c_;
    };

    // Waits without a time limit while all connections are lent. A thread that holds a lease must
    // not call this again: if every connection were held by such a thread, none would come back.
    Lease Take() {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (!idle_.empty()) {
                PGconn* c = idle_.back();
                idle_.pop_back();
                return Lease(*this, c);
            }
            // There is room here once Return has dropped a broken connection, as the constructor
            // starts with the pool full. The place is reserved before unlocking, so two threads
            // cannot both fill it, and others are not held up while Open talks to the database.
            if (open_ < most_) {
                ++open_;
                lock.unlock();
                try {
                    return Lease(*this, Open());
                } catch (...) {
                    lock.lock();
                    --open_;
                    freed_.notify_one();
                    throw;
                }
            }
            // The loop tests again after waking, as another thread may have been quicker or the
            // wake may be spurious.
            freed_.wait(lock);
        }
    }

    // Runs one statement; throws PgError with the database's reason.
    Rows Run(PGconn* c, const char* sql, const Params& p = Params()) {
        std::vector<const char*> values = p.Values();
        // PQexecParams accepts one statement per call, which is why the migrations use PQexec
        // instead. The last argument asks for binary results, the form Rows decodes. On success
        // Rows takes over the result; on failure it is cleared below, after its texts have been
        // copied.
        PGresult* r =
            PQexecParams(c, sql, p.Count(), p.Types(), values.data(), p.Lengths(), p.Formats(), 1);
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return Rows(r);
        std::string state, why;
        if (r) {
            const char* s = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            state = s ? s : "";
            why = PQresultErrorMessage(r);
            PQclear(r);
        } else {
            why = PQerrorMessage(c);
        }
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        throw PgError("database: " + Scrub(why), state);
    }

    // Without BEGIN the statement commits on its own. Inside a Transaction callback use the
    // overload with a connection: this one would take a second connection and work outside the
    // transaction.
    Rows Run(const char* sql, const Params& p = Params()) {
        Lease c = Take();
        return Run(*c, sql, p);
    }

    // Runs fn(connection) in one transaction, again from the start when the database
    // ends it for a conflict with another (a serialization failure or a deadlock).
    template <class F>
    auto Transaction(F fn) {
        // The same connection serves all attempts. fn can run more than once, so whatever it
        // changes outside the database must be fit to be done again.
        Lease c = Take();
        for (int attempt = 0;; ++attempt) {
            Run(*c, "BEGIN");
            try {
                // A void result cannot be stored, hence two branches. A value is held back until
                // COMMIT has succeeded, so the caller does not act on work that was undone.
                if constexpr (std::is_void_v<decltype(fn(*c))>) {
                    fn(*c);
                    Run(*c, "COMMIT");
                    return;
                } else {
                    auto out = fn(*c);
                    Run(*c, "COMMIT");
                    return out;
                }
            } catch (const PgError& e) {
                Abort(*c);
                // Attempts count from 0, so a conflict reaches the caller after the 21st run.
                // COMMIT can report a serialization failure too, which is why it stands inside the
                // try.
                if (!Retryable(e.State()) || attempt >= 20) throw;
            } catch (...) {
                Abort(*c);
                throw;
            }
        }
    }

private:
    // A broken connection needs no ROLLBACK, for the database undoes the work when the session
    // ends. The result is not checked here: if the connection is still in a transaction, Return
    // drops it.
    void Abort(PGconn* c) {
        if (PQstatus(c) != CONNECTION_OK) return;
        PGresult* r = PQexec(c, "ROLLBACK");
        if (r) PQclear(r);
    }

    // Runs from the lease's destructor. Either branch lets one waiter go on, with an idle
    // connection or with room to open a new one, so one wake is enough.
    void Return(PGconn* c) {
        std::lock_guard lock(mutex_);
        // A connection left inside a transaction or broken is not handed out again.
        if (PQstatus(c) != CONNECTION_OK || PQtransactionStatus(c) != PQTRANS_IDLE) {
            PQfinish(c);
            --open_;
        } else {
            idle_.push_back(c);
        }
        freed_.notify_one();
    }

    std::string conninfo_;
    std::string secret_;
    int most_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<PGconn*> idle_;
    // Connections idle, lent or being opened, at most most_. Those kept for record locks are not
    // counted.
    int open_ = 0;
};

namespace {

using Pool = PostgresStorage::Pool;

constexpr const char* kRoleColumns =
    "role_id, account, area, password_hash, nick_name, role_type, last_ip, banned, created, "
    "pd1, pd2, pd3, time, current_dl, max_dl, role_nick, role_level, app_version";

// The numbers are positions in kRoleColumns, where area is third and so column 2. A column added
// or moved there needs the same change here.
RoleRecord ReadRole(const Rows& s, int i) {
    RoleRecord r;
    r.roleId = s.Int(i, 0);
    r.account = s.Bytes(i, 1);
    r.area = static_cast<int32_t>(s.Int(i, 2));
    r.passwordHash = s.Bytes(i, 3);
    r.nickName = s.Bytes(i, 4);
    r.roleType = static_cast<int32_t>(s.Int(i, 5));
    r.lastIp = s.Bytes(i, 6);
    r.banned = s.Int(i, 7) != 0;
    r.created = s.Int(i, 8);
    r.playerData1 = s.Bytes(i, 9);
    r.playerData2 = s.Bytes(i, 10);
    r.playerData3 = s.Bytes(i, 11);
    r.time = s.Int(i, 12);
    r.currentDownLoad = s.Real(i, 13);
    r.maxDownLoad = s.Real(i, 14);
    r.roleNick = s.Bytes(i, 15);
    r.roleLevel = s.Bytes(i, 16);
    r.appVersion = s.Bytes(i, 17);
    return r;
}

// Each step takes the schema from the version before it to its own.
const char* const kMigrations[] = {
    // 1: everything of the first schema.
    R"sql(
CREATE TABLE roles(
  role_id bigserial PRIMARY KEY,
  account bytea NOT NULL,
  area integer NOT NULL,
  password_hash bytea NOT NULL DEFAULT '',
  nick_name bytea NOT NULL DEFAULT '',
  role_type integer NOT NULL DEFAULT 0,
  last_ip bytea NOT NULL DEFAULT '',
  banned boolean NOT NULL DEFAULT false,
  created bigint NOT NULL DEFAULT 0,
  pd1 bytea NOT NULL DEFAULT '',
  pd2 bytea NOT NULL DEFAULT '',
  pd3 bytea NOT NULL DEFAULT '',
  time bigint NOT NULL DEFAULT 0,
  current_dl double precision NOT NULL DEFAULT 1,
  max_dl double precision NOT NULL DEFAULT 1,
  role_nick bytea NOT NULL DEFAULT '',
  role_level bytea NOT NULL DEFAULT '',
  app_version bytea NOT NULL DEFAULT '',
  UNIQUE(account, area));
CREATE TABLE tokens(
  token_hash bytea PRIMARY KEY,
  role_id bigint NOT NULL REFERENCES roles(role_id),
  expires bigint NOT NULL,
  login_digest bytea);
CREATE INDEX tokens_expires ON tokens(expires);
CREATE INDEX tokens_role ON tokens(role_id);
CREATE TABLE one_time_passwords(
  role_id bigint PRIMARY KEY REFERENCES roles(role_id),
  hash bytea NOT NULL,
  expires bigint NOT NULL);
CREATE TABLE ranks(
  role_id bigint PRIMARY KEY REFERENCES roles(role_id),
  area integer NOT NULL,
  nick_name bytea NOT NULL,
  icon_path integer NOT NULL,
  artstr bytea NOT NULL,
  level integer NOT NULL,
  ce double precision NOT NULL,
  pvp bigint NOT NULL,
  endles double precision NOT NULL,
  answer integer NOT NULL,
  updated bigint NOT NULL);
CREATE INDEX ranks_level ON ranks(area, level DESC, updated, role_id);
CREATE INDEX ranks_ce ON ranks(area, ce DESC, updated, role_id);
CREATE INDEX ranks_pvp ON ranks(area, pvp DESC, updated, role_id);
CREATE INDEX ranks_endles ON ranks(area, endles DESC, updated, role_id);
CREATE INDEX ranks_answer ON ranks(area, answer DESC, updated, role_id);
CREATE TABLE rank_generations(
  area integer PRIMARY KEY,
  generation bigint NOT NULL);
CREATE TABLE history(
  id bigserial PRIMARY KEY,
  role_id bigint NOT NULL REFERENCES roles(role_id),
  replaced_at bigint NOT NULL,
  pd1 bytea NOT NULL,
  unmerged boolean NOT NULL DEFAULT false,
  digest bytea);
CREATE INDEX history_role ON history(role_id, id);
CREATE INDEX history_time ON history(role_id, replaced_at);
CREATE INDEX history_digest ON history(role_id, digest);
CREATE TABLE login_failures(
  scope smallint NOT NULL,
  key bytea NOT NULL,
  failures integer NOT NULL,
  last bigint NOT NULL,
  PRIMARY KEY(scope, key));
CREATE INDEX login_failures_last ON login_failures(last);
CREATE TABLE registrations(
  key bytea PRIMARY KEY,
  start bigint NOT NULL,
  count integer NOT NULL);
CREATE TABLE upload_buckets(
  scope smallint NOT NULL,
  key bytea NOT NULL,
  tokens double precision NOT NULL,
  last bigint NOT NULL,
  PRIMARY KEY(scope, key));
CREATE TABLE devices(
  role_id bigint NOT NULL,
  peer bytea NOT NULL,
  seq bigserial,
  PRIMARY KEY(role_id, peer));
CREATE TABLE served(
  record_id bigint NOT NULL,
  player_id bigint NOT NULL,
  digest bytea NOT NULL,
  time bigint NOT NULL,
  PRIMARY KEY(record_id, player_id));
)sql",
};
// Compilation stops when a step is added without raising the version, or the other way round;
// Migrate indexes the array up to that version.
static_assert(std::size(kMigrations) == PostgresStorage::kSchemaVersion);

// The key of the advisory lock the schema work runs under; records lock their own ids,
// which are positive.
constexpr int64_t kMigrationLock = -7140;

// Replaces playerData1 (and playerData2 when given), keeping the replaced value in the
// history, trimmed as keep says. The role's row must be locked by the caller.
void ReplaceShared(Pool& pool, PGconn* c, int64_t roleId, const std::string& pd1,
                   const std::optional<std::string>& pd2, int64_t time, HistoryKeep keep) {
    // The database copies the old value from the row itself, so this must come before the UPDATE
    // that overwrites it. The digest stored with it is what RecentValues can match later.
    pool.Run(c,
             "INSERT INTO history(role_id, replaced_at, pd1, digest) "
             "SELECT role_id, $2, pd1, sha256(pd1) FROM roles WHERE role_id = $1",
             Params().Int(roleId).Int(time));
    if (pd2)
        pool.Run(c, "UPDATE roles SET pd1 = $2, pd2 = $3, time = $4 WHERE role_id = $1",
                 Params().Int(roleId).Bytes(pd1).Bytes(*pd2).Int(time));
    else
        pool.Run(c, "UPDATE roles SET pd1 = $2, time = $3 WHERE role_id = $1",
                 Params().Int(roleId).Bytes(pd1).Int(time));
    // A row goes when it is both older than keep.seconds and outside the newest keep.count. With a
    // count of 10, a role with four old rows keeps all four, and twenty rows from within the time
    // stay as well.
    pool.Run(c,
             "DELETE FROM history WHERE role_id = $1 AND replaced_at < $3 AND id NOT IN "
             "(SELECT id FROM history WHERE role_id = $1 ORDER BY id DESC LIMIT $2)",
             Params().Int(roleId).Int(static_cast<int64_t>(keep.count)).Int(time - keep.seconds));
    // Adds up the sizes from the newest row backwards and drops the rows where the sum passes
    // keep.bytes. With a limit of 100 and sizes 40, 50 and 30 the sums are 40, 90 and 120, so the
    // third goes. The n > 1 test spares the newest row even when it alone is over the limit.
    pool.Run(c,
             "DELETE FROM history WHERE id IN (SELECT id FROM (SELECT id, SUM(octet_length(pd1)) "
             "OVER (ORDER BY id DESC) AS held, ROW_NUMBER() OVER (ORDER BY id DESC) AS n "
             "FROM history WHERE role_id = $1) AS h WHERE held > $2 AND n > 1)",
             Params().Int(roleId).Int(static_cast<int64_t>(keep.bytes)));
}

// Locks the role's row until the transaction ends and tells whether it exists. It has to be called
// inside a transaction, or the lock would be gone as soon as the statement finished.
bool Locked(Pool& pool, PGconn* c, int64_t roleId) {
    return !pool.Run(c, "SELECT 1 FROM roles WHERE role_id = $1 FOR UPDATE", Params().Int(roleId))
                .Empty();
}

}  // namespace

// The state of every server sharing the database, in the database.
class PostgresStorage::State final : public ServerState {
public:
    explicit State(Pool& pool) : pool_(pool) {}
    // Closing a session frees its advisory locks. Held objects refer to the slots, so they must be
    // gone before this runs.
    ~State() override {
        for (auto& [id, slot] : locks_)
            if (slot->connection) PQfinish(slot->connection);
    }

    int64_t ThrottleWait(ThrottleScope scope, const ThrottleRule& rule, const std::string& key,
                         int64_t now) override {
        // The table holds the count and the last time, and the wait is worked out on reading, so a
        // changed rule applies to old failures too. Under the default rule, 7 failures with the
        // last at second 100 mean a wait of 4, so at 101 there are 3 seconds left.
        Rows r =
            pool_.Run("SELECT failures, last FROM login_failures WHERE scope = $1 AND key = $2",
                      Params().Int(static_cast<int64_t>(scope)).Bytes(key));
        if (r.Empty()) return 0;
        const int failures = static_cast<int>(r.Int(0, 0));
        const int64_t last = r.Int(0, 1);
        if (now - last >= rule.forget) return 0;
        return std::max<int64_t>(0, last + ThrottleDelay(rule, failures) - now);
    }
    void ThrottleFail(ThrottleScope scope, const ThrottleRule& rule, const std::string& key,
                      int64_t now) override {
        // One upsert, so failures arriving together through different servers are all counted
        // under the row's lock. A gap of rule.forget or more restarts the count at 1, which is the
        // present failure.
        pool_.Run(
            "INSERT INTO login_failures AS f(scope, key, failures, last) VALUES($1, $2, 1, $3) "
            "ON CONFLICT (scope, key) DO UPDATE SET failures = CASE WHEN $3 - f.last >= $4 THEN 1 "
            "ELSE f.failures + 1 END, last = $3",
            Params().Int(static_cast<int64_t>(scope)).Bytes(key).Int(now).Int(rule.forget));
    }
    void ThrottleClear(ThrottleScope scope, const std::string& key) override {
        pool_.Run("DELETE FROM login_failures WHERE scope = $1 AND key = $2",
                  Params().Int(static_cast<int64_t>(scope)).Bytes(key));
    }

    bool RegistrationsBlocked(const std::string& key, int limit, int64_t window,
                              int64_t now) override {
        // The window starts at its first registration and does not slide: with a window of 3600
        // and a start at 1000, the key is free again at 4600 whatever came between. The counting
        // is left to CountRegistration.
        Rows r =
            pool_.Run("SELECT start, count FROM registrations WHERE key = $1", Params().Bytes(key));
        if (r.Empty() || now - r.Int(0, 0) >= window) return false;
        return r.Int(0, 1) >= limit;
    }
    void CountRegistration(const std::string& key, int /*limit*/, int64_t window,
                           int64_t now) override {
        // Both CASE expressions see the row as it was before the update, so start and count are
        // judged by the same old start and reset together. Counting goes on past the limit.
        pool_.Run(
            "INSERT INTO registrations AS r(key, start, count) VALUES($1, $2, 1) "
            "ON CONFLICT (key) DO UPDATE SET start = CASE WHEN $2 - r.start >= $3 THEN $2 ELSE "
            "r.start END, count = CASE WHEN $2 - r.start >= $3 THEN 1 ELSE r.count + 1 END",
            Params().Bytes(key).Int(now).Int(window));
    }

    bool TakeUpload(UploadScope scope, const std::string& key, double perMinute, double burst,
                    int64_t now) override {
        // A new key's insert takes its token without a check and leaves burst - 1, so a burst that
        // cannot cover one upload is refused first.
        if (burst < 1) return false;
        // One statement: the bucket is refilled, checked and taken from under its row's
        // lock, whichever server the uploads come through.
        Rows r = pool_.Run(
            "INSERT INTO upload_buckets AS b(scope, key, tokens, last) VALUES($1, $2, $3 - 1, $4) "
            "ON CONFLICT (scope, key) DO UPDATE SET tokens = LEAST($3, b.tokens + "
            "GREATEST(0, $4 - b.last)::float8 * $5) - 1, last = GREATEST(b.last, $4) "
            "WHERE LEAST($3, b.tokens + GREATEST(0, $4 - b.last)::float8 * $5) >= 1 RETURNING 1",
            Params()
                .Int(static_cast<int64_t>(scope))
                .Bytes(key)
                .Real(burst)
                .Int(now)
                .Real(perMinute / 60));
        // When the WHERE fails, the row stays untouched and RETURNING yields nothing, so a refused
        // upload takes no token and the time since last keeps counting. At 30 a minute the refill
        // is 0.5 a second: a bucket at 0 has 2 after 4 seconds, and taking one leaves 1. The
        // GREATEST calls keep a server whose clock runs behind from draining the bucket or moving
        // last back.
        return !r.Empty();
    }

    bool KnownDevice(int64_t roleId, const std::string& peer) override {
        return !pool_
                    .Run("SELECT 1 FROM devices WHERE role_id = $1 AND peer = $2",
                         Params().Int(roleId).Bytes(peer))
                    .Empty();
    }
    void RememberDevice(int64_t roleId, const std::string& peer, int64_t /*now*/) override {
        // SET seq = DEFAULT draws the next number from the sequence, so a device seen again
        // becomes the newest. The delete then keeps the role's 8 highest numbers, and a ninth
        // device pushes out the one seen least recently.
        pool_.Transaction([&](PGconn* c) {
            pool_.Run(c,
                      "INSERT INTO devices(role_id, peer) VALUES($1, $2) "
                      "ON CONFLICT (role_id, peer) DO UPDATE SET seq = DEFAULT",
                      Params().Int(roleId).Bytes(peer));
            pool_.Run(c,
                      "DELETE FROM devices WHERE role_id = $1 AND peer NOT IN (SELECT peer FROM "
                      "devices WHERE role_id = $1 ORDER BY seq DESC LIMIT 8)",
                      Params().Int(roleId));
        });
    }

    // PutToken has to come first: for an unknown token the UPDATE matches no row and nothing is
    // bound.
    void BindLogin(const std::string& tokenHash, const std::string& valueDigest,
                   int64_t /*expires*/) override {
        // Kept on the token's row: it lives and goes with the token.
        pool_.Run("UPDATE tokens SET login_digest = $2 WHERE token_hash = $1",
                  Params().Bytes(tokenHash).Bytes(valueDigest));
    }
    std::string LoginBinding(const std::string& tokenHash, int64_t now) override {
        Rows r = pool_.Run("SELECT login_digest FROM tokens WHERE token_hash = $1 AND expires > $2",
                           Params().Bytes(tokenHash).Int(now));
        // An unknown token, an expired one and one with no digest all give an empty string.
        return r.Empty() ? std::string() : r.Bytes(0, 0);
    }

    void NoteServed(int64_t recordId, int64_t playerId, const std::string& digest, int64_t now,
                    int64_t /*window*/) override {
        pool_.Run(
            "INSERT INTO served(record_id, player_id, digest, time) VALUES($1, $2, $3, $4) "
            "ON CONFLICT (record_id, player_id) DO UPDATE SET digest = $3, time = $4",
            Params().Int(recordId).Int(playerId).Bytes(digest).Int(now));
    }
    std::unordered_map<int64_t, std::string> ServedTo(
        int64_t recordId, const std::vector<int64_t>& players) override {
        // Players with no row are missing from the map rather than mapped to an empty digest.
        std::unordered_map<int64_t, std::string> out;
        if (players.empty()) return out;
        Rows r = pool_.Run(
            "SELECT player_id, digest FROM served WHERE record_id = $1 AND player_id = ANY($2)",
            Params().Int(recordId).Ints(players));
        for (int i = 0; i < r.Count(); ++i) out[r.Int(i, 0)] = r.Bytes(i, 1);
        return out;
    }

    // One upload of a record is merged at a time across every server: this process's
    // uploads of it queue on a mutex, and the one holding it takes the record's advisory
    // lock on a connection of the record's own, which the database frees should the
    // process die.
    struct LockSlot {
        // Guards connection and orders the threads of this process. The database lock alone would
        // not do that: PostgreSQL grants an advisory lock again to the session that already holds
        // it, and the threads working on one record share a session.
        std::mutex mutex;
        PGconn* connection = nullptr;
    };
    class HeldLock final : public Held {
    public:
        // lock_ is initialised before the body runs, so the connection is touched with the mutex
        // held. If the body throws, the destruction of lock_ releases the mutex.
        HeldLock(State& state, LockSlot& slot, int64_t id)
            : state_(state), slot_(slot), lock_(slot.mutex), id_(id) {
            if (!slot_.connection) slot_.connection = state_.pool_.Open();
            try {
                state_.pool_.Run(slot_.connection, "SELECT pg_advisory_lock($1)",
                                 Params().Int(id_));
            } catch (...) {
                // The connection may be broken, or may hold the lock after all. Closing it settles
                // both, and the next caller opens a fresh one.
                Drop();
                throw;
            }
        }
        // The database lock is given up in the body, before lock_ is destroyed, so the next thread
        // finds the connection free. Errors are swallowed because a destructor must not throw.
        ~HeldLock() override {
            try {
                state_.pool_.Run(slot_.connection, "SELECT pg_advisory_unlock($1)",
                                 Params().Int(id_));
            } catch (...) {
                Drop();  // the session's end frees the lock
            }
        }

    private:
        void Drop() {
            PQfinish(slot_.connection);
            slot_.connection = nullptr;
        }
        State& state_;
        LockSlot& slot_;
        // A std::mutex must be unlocked by the thread that locked it, so a Held has to be
        // destroyed on the thread that called LockRecord.
        std::lock_guard<std::mutex> lock_;
        int64_t id_;
    };
    std::unique_ptr<Held> LockRecord(int64_t recordId) override {
        LockSlot* slot = nullptr;
        {
            // Covers the lookup alone: waiting for the slot comes after this is released, so a
            // busy record does not hold up others. Slots live on the heap and stay in locks_ until
            // State ends, so the pointer survives a rehash of the map.
            std::lock_guard lock(locksMutex_);
            std::unique_ptr<LockSlot>& s = locks_[recordId];
            if (!s) s = std::make_unique<LockSlot>();
            slot = s.get();
        }
        return std::make_unique<HeldLock>(*this, *slot, recordId);
    }

    std::vector<uint64_t> RankGenerations(const std::vector<int32_t>& areas) override {
        // The result follows the order of areas, with 0 for an area that has no row. For areas 3,
        // 1, 3 where 3 is at generation 7 and 1 has none, it is 7, 0, 7.
        std::vector<uint64_t> out(areas.size(), 0);
        if (areas.empty()) return out;
        Rows r = pool_.Run("SELECT area, generation FROM rank_generations WHERE area = ANY($1)",
                           Params().Int4s(areas));
        for (int i = 0; i < r.Count(); ++i)
            for (std::size_t k = 0; k < areas.size(); ++k)
                if (areas[k] == r.Int(i, 0)) out[k] = static_cast<uint64_t>(r.Int(i, 1));
        return out;
    }
    void RankChanged(int32_t /*area*/) override {
        // Counted by PutRank in the row's own commit.
    }

    void Purge(int64_t now, int64_t horizon) override {
        // The horizon has to be at least as long as the longest forget time and window in use, as
        // a shorter one would delete counters that still hold a key back. A deleted upload bucket
        // starts again full.
        const int64_t before = now - horizon;
        pool_.Run("DELETE FROM login_failures WHERE last < $1", Params().Int(before));
        pool_.Run("DELETE FROM registrations WHERE start < $1", Params().Int(before));
        pool_.Run("DELETE FROM upload_buckets WHERE last < $1", Params().Int(before));
        pool_.Run("DELETE FROM served WHERE time < $1", Params().Int(before));
    }

private:
    Pool& pool_;
    std::mutex locksMutex_;
    std::unordered_map<int64_t, std::unique_ptr<LockSlot>> locks_;
};

bool PostgresStorage::IsConnectionString(const std::string& text) {
    // The two URI schemes count at the very start; otherwise an equals sign anywhere marks libpq's
    // key=value form.
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0 ||
           text.find('=') != std::string::npos;
}

PostgresStorage::PostgresStorage(const std::string& conninfo, int connections)
    : pool_(std::make_unique<Pool>(conninfo, connections)),
      state_(std::make_unique<State>(*pool_)) {
    Migrate();
}

PostgresStorage::~PostgresStorage() = default;

ServerState* PostgresStorage::SharedState() { return state_.get(); }

int PostgresStorage::SchemaVersion() {
    // coalesce turns the null maximum of an empty table into 0, the version before the first step.
    Rows r = pool_->Run("SELECT coalesce(max(version), 0) FROM schema_version");
    return static_cast<int>(r.Int(0, 0));
}

void PostgresStorage::Migrate() {
    pool_->Transaction([&](PGconn* c) {
        // Servers starting together queue on this lock, and the later one then reads the version
        // that the first has committed. It ends with the transaction and needs no unlock. It
        // precedes CREATE TABLE because IF NOT EXISTS alone does not keep two simultaneous
        // creations apart.
        pool_->Run(c, "SELECT pg_advisory_xact_lock($1)", Params().Int(kMigrationLock));
        pool_->Run(c, "CREATE TABLE IF NOT EXISTS schema_version(version integer NOT NULL)");
        Rows r = pool_->Run(c, "SELECT coalesce(max(version), 0) FROM schema_version");
        const int version = static_cast<int>(r.Int(0, 0));
        if (version > kSchemaVersion)
            throw std::runtime_error("database schema version " + std::to_string(version) +
                                     " is newer than this server's " +
                                     std::to_string(kSchemaVersion));
        // Entry v leads from version v to v + 1, so an empty database starts with the first entry.
        // PostgreSQL can roll back schema changes, so a failing step undoes the earlier ones as
        // well.
        for (int v = version; v < kSchemaVersion; ++v) {
            // A step holds many statements, which PQexec takes in one string. It stops at the
            // first error and returns that, so one status check covers the whole step.
            PGresult* step = PQexec(c, kMigrations[v]);
            const bool ok = step && PQresultStatus(step) == PGRES_COMMAND_OK;
            std::string why = ok ? "" : (step ? PQresultErrorMessage(step) : PQerrorMessage(c));
            if (step) PQclear(step);
            if (!ok)
                throw std::runtime_error("database: schema step " + std::to_string(v + 1) + ": " +
                                         pool_->Scrub(why));
        }
        if (version < kSchemaVersion) {
            pool_->Run(c, "DELETE FROM schema_version");
            pool_->Run(c, "INSERT INTO schema_version(version) VALUES($1)",
                       Params().Int4(kSchemaVersion));
        }
        // A token must never outlive its role's ban.
        pool_->Run(c,
                   "DELETE FROM tokens WHERE role_id IN (SELECT role_id FROM roles WHERE banned)");
    });
}

std::optional<RoleRecord> PostgresStorage::FindRole(std::string_view account, int32_t area) {
    Rows r = pool_->Run(
        (std::string("SELECT ") + kRoleColumns + " FROM roles WHERE account = $1 AND area = $2")
            .c_str(),
        Params().Bytes(account).Int4(area));
    if (r.Empty()) return std::nullopt;
    return ReadRole(r, 0);
}

std::optional<RoleRecord> PostgresStorage::FindRoleById(int64_t roleId) {
    Rows r = pool_->Run(
        (std::string("SELECT ") + kRoleColumns + " FROM roles WHERE role_id = $1").c_str(),
        Params().Int(roleId));
    if (r.Empty()) return std::nullopt;
    return ReadRole(r, 0);
}

CreateOutcome PostgresStorage::CreateRole(RoleRecord& v) {
    Rows r = pool_->Run(
        "INSERT INTO roles(account, area, password_hash, nick_name, role_type, last_ip, banned, "
        "created, pd1, pd2, pd3, time, current_dl, max_dl, role_nick, role_level, app_version) "
        "VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11,$12,$13,$14,$15,$16,$17) "
        "ON CONFLICT (account, area) DO NOTHING RETURNING role_id",
        Params()
            .Bytes(v.account)
            .Int4(v.area)
            .Bytes(v.passwordHash)
            .Bytes(v.nickName)
            .Int4(v.roleType)
            .Bytes(v.lastIp)
            .Bool(v.banned)
            .Int(v.created)
            .Bytes(v.playerData1)
            .Bytes(v.playerData2)
            .Bytes(v.playerData3)
            .Int(v.time)
            .Real(v.currentDownLoad)
            .Real(v.maxDownLoad)
            .Bytes(v.roleNick)
            .Bytes(v.roleLevel)
            .Bytes(v.appVersion));
    // DO NOTHING returns no row for an account and area already taken, so no lookup is needed
    // beforehand and two simultaneous registrations cannot both succeed. roleId is filled in on
    // success alone; the value passed in is not sent.
    if (r.Empty()) return CreateOutcome::Duplicate;
    v.roleId = r.Int(0, 0);
    return CreateOutcome::Created;
}

// Overwrites the row without a history entry, unlike SaveShared. With 5 credits used in the row,
// an upload that says 3 leaves 5 and one that says 7 stores 7. max_dl is not written, and false
// means that there is no such role.
bool PostgresStorage::SaveOwn(int64_t roleId, const OwnSave& v) {
    // Credits used only ever grow: an upload cannot hand back restores already taken.
    Rows r = pool_->Run(
        "UPDATE roles SET pd1 = $2, pd2 = $3, pd3 = $4, current_dl = GREATEST(current_dl, $5), "
        "role_nick = $6, role_level = $7, app_version = $8, time = $9 WHERE role_id = $1",
        Params()
            .Int(roleId)
            .Bytes(v.playerData1)
            .Bytes(v.playerData2)
            .Bytes(v.playerData3)
            .Real(v.currentDownLoad)
            .Bytes(v.roleNick)
            .Bytes(v.roleLevel)
            .Bytes(v.appVersion)
            .Int(v.time));
    return r.Changed() == 1;
}

bool PostgresStorage::SaveShared(int64_t roleId, const std::string& pd1,
                                 const std::optional<std::string>& pd2, int64_t time,
                                 HistoryKeep keep) {
    return pool_->Transaction([&](PGconn* c) {
        // The lock makes two savers of one role take turns, so the second puts the first one's
        // value into the history.
        if (!Locked(*pool_, c, roleId)) return false;
        ReplaceShared(*pool_, c, roleId, pd1, pd2, time, keep);
        return true;
    });
}

SharedWrite PostgresStorage::SaveSharedIf(int64_t roleId, const std::string& expected,
                                          const std::string& pd1,
                                          const std::optional<std::string>& unmerged, int64_t time,
                                          HistoryKeep keep) {
    // The row stays locked from the comparison to the commit: no other server's write
    // can come between them.
    return pool_->Transaction([&](PGconn* c) {
        // The database compares and sends back a boolean, so the stored value does not travel. No
        // row means no such role, which is kept apart from a value that differs.
        Rows r = pool_->Run(c, "SELECT pd1 = $2 FROM roles WHERE role_id = $1 FOR UPDATE",
                            Params().Int(roleId).Bytes(expected));
        if (r.Empty()) return SharedWrite::Missing;
        if (r.Int(0, 0) == 0) return SharedWrite::Stale;
        // This row is marked unmerged and has no digest, and RecentValues passes over it. It goes
        // in before ReplaceShared, whose trimming therefore counts it and sees the replaced value
        // as newer.
        if (unmerged)
            pool_->Run(c,
                       "INSERT INTO history(role_id, replaced_at, pd1, unmerged) "
                       "VALUES($1, $2, $3, true)",
                       Params().Int(roleId).Int(time).Bytes(*unmerged));
        ReplaceShared(*pool_, c, roleId, pd1, std::nullopt, time, keep);
        return SharedWrite::Saved;
    });
}

void PostgresStorage::SetLastIp(int64_t roleId, const std::string& ip) {
    pool_->Run("UPDATE roles SET last_ip = $2 WHERE role_id = $1", Params().Int(roleId).Bytes(ip));
}

void PostgresStorage::SetPasswordHash(int64_t roleId, const std::string& hash) {
    pool_->Run("UPDATE roles SET password_hash = $2 WHERE role_id = $1",
               Params().Int(roleId).Bytes(hash));
}

bool PostgresStorage::SetCredits(int64_t roleId, double current, double max) {
    // Sets both numbers outright, so unlike SaveOwn this can also lower the credits used.
    return pool_
               ->Run("UPDATE roles SET current_dl = $2, max_dl = $3 WHERE role_id = $1",
                     Params().Int(roleId).Real(current).Real(max))
               .Changed() == 1;
}

bool PostgresStorage::SetBanned(int64_t roleId, bool banned) {
    return pool_->Transaction([&](PGconn* c) {
        // The UPDATE locks the role's row until the commit. PutToken takes a share lock on the
        // same row, so under the default isolation a token is either committed before the DELETE
        // below looks for it or refused because the ban is seen.
        const bool changed = pool_
                                 ->Run(c, "UPDATE roles SET banned = $2 WHERE role_id = $1",
                                       Params().Int(roleId).Bool(banned))
                                 .Changed() == 1;
        // A ban also ends the sessions the role already has.
        if (banned && changed)
            pool_->Run(c, "DELETE FROM tokens WHERE role_id = $1", Params().Int(roleId));
        return changed;
    });
}

std::vector<RoleRecord> PostgresStorage::ListRoles(std::optional<int32_t> area) {
    std::string sql = std::string("SELECT ") + kRoleColumns + " FROM roles";
    Params p;
    // The parameter is added together with the condition that names it, so the count sent matches
    // the SQL.
    if (area) {
        sql += " WHERE area = $1";
        p.Int4(*area);
    }
    sql += " ORDER BY role_id";
    Rows r = pool_->Run(sql.c_str(), p);
    std::vector<RoleRecord> out;
    for (int i = 0; i < r.Count(); ++i) out.push_back(ReadRole(r, i));
    return out;
}

void PostgresStorage::PutToken(const std::string& tokenHash, int64_t roleId, int64_t expires) {
    // FOR SHARE is asked for outright because the foreign key check of the INSERT takes a weaker
    // lock, which an update of banned does not wait for. For a missing or banned role nothing is
    // written.
    pool_->Transaction([&](PGconn* c) {
        // The role's row is share-locked: a ban committing meanwhile is waited for and
        // seen, so no token is issued past it.
        if (pool_
                ->Run(c, "SELECT 1 FROM roles WHERE role_id = $1 AND NOT banned FOR SHARE",
                      Params().Int(roleId))
                .Empty())
            return;
        // A hash stored again gets the new role and expiry, and loses the login digest bound to it
        // before.
        pool_->Run(c,
                   "INSERT INTO tokens(token_hash, role_id, expires) VALUES($1, $2, $3) "
                   "ON CONFLICT (token_hash) DO UPDATE SET role_id = $2, expires = $3, "
                   "login_digest = NULL",
                   Params().Bytes(tokenHash).Int(roleId).Int(expires));
    });
}

std::optional<int64_t> PostgresStorage::TokenRole(const std::string& tokenHash, int64_t now) {
    // A token whose expiry equals now no longer counts, which agrees with the <= in PurgeTokens.
    Rows r = pool_->Run("SELECT role_id FROM tokens WHERE token_hash = $1 AND expires > $2",
                        Params().Bytes(tokenHash).Int(now));
    if (r.Empty()) return std::nullopt;
    return r.Int(0, 0);
}

std::optional<RoleRecord> PostgresStorage::TokenOwner(const std::string& tokenHash, int64_t now) {
    Rows s = pool_->Run(
        "SELECT r.role_id, r.account, r.area, r.nick_name, r.role_type FROM tokens t "
        "JOIN roles r ON r.role_id = t.role_id WHERE t.token_hash = $1 AND t.expires > $2",
        Params().Bytes(tokenHash).Int(now));
    if (s.Empty()) return std::nullopt;
    // Five fields are filled and the others keep RoleRecord's defaults, so the result must not be
    // used to judge a ban or a password, nor be saved as a whole role.
    RoleRecord r;
    r.roleId = s.Int(0, 0);
    r.account = s.Bytes(0, 1);
    r.area = static_cast<int32_t>(s.Int(0, 2));
    r.nickName = s.Bytes(0, 3);
    r.roleType = static_cast<int32_t>(s.Int(0, 4));
    return r;
}

void PostgresStorage::PurgeTokens(int64_t now) {
    pool_->Run("DELETE FROM tokens WHERE expires <= $1", Params().Int(now));
    pool_->Run("DELETE FROM one_time_passwords WHERE expires <= $1", Params().Int(now));
}

void PostgresStorage::PutOneTimePassword(int64_t roleId, const std::string& hash, int64_t expires) {
    // There is one row per role, so a new password replaces an earlier one that was not used.
    pool_->Run(
        "INSERT INTO one_time_passwords(role_id, hash, expires) VALUES($1, $2, $3) "
        "ON CONFLICT (role_id) DO UPDATE SET hash = $2, expires = $3",
        Params().Int(roleId).Bytes(hash).Int(expires));
}

bool PostgresStorage::ConsumeOneTimePassword(int64_t roleId, const std::string& hash, int64_t now) {
    // Checking and using up are one DELETE. Of two requests with the same password the second
    // waits for the row, finds it gone and gets false. A wrong password deletes nothing, so the
    // stored one stays.
    return pool_
               ->Run(
                   "DELETE FROM one_time_passwords WHERE role_id = $1 AND hash = $2 AND "
                   "expires > $3",
                   Params().Int(roleId).Bytes(hash).Int(now))
               .Changed() == 1;
}

void PostgresStorage::PutRank(const RankRow& v) {
    pool_->Transaction([&](PGconn* c) {
        // The former area is read before the upsert overwrites it, with the row locked so that it
        // cannot change in between. A role with no rank yet gives no row.
        Rows before = pool_->Run(c, "SELECT area FROM ranks WHERE role_id = $1 FOR UPDATE",
                                 Params().Int(v.roleId));
        pool_->Run(c,
                   "INSERT INTO ranks(role_id, area, nick_name, icon_path, artstr, level, ce, pvp, "
                   "endles, answer, updated) VALUES($1,$2,$3,$4,$5,$6,$7,$8,$9,$10,$11) "
                   "ON CONFLICT (role_id) DO UPDATE SET area = $2, nick_name = $3, icon_path = $4, "
                   "artstr = $5, level = $6, ce = $7, pvp = $8, endles = $9, answer = $10, "
                   "updated = $11",
                   Params()
                       .Int(v.roleId)
                       .Int4(v.area)
                       .Bytes(v.nickName)
                       .Int4(v.iconPath)
                       .Bytes(v.artstr)
                       .Int4(v.level)
                       .Real(v.ce)
                       .Int(v.pvp)
                       .Real(v.endles)
                       .Int4(v.answer)
                       .Int(v.updated));
        // In the same commit, every server's cached boards of the areas go stale; the
        // areas in order, so two uploads never wait on each other's.
        std::vector<int32_t> areas{v.area};
        // A role that moves leaves one board and enters another, so both are marked: from area 5
        // to 2 the sorted list is 2, 5. An unchanged area is counted once.
        if (!before.Empty() && before.Int(0, 0) != v.area)
            areas.push_back(static_cast<int32_t>(before.Int(0, 0)));
        std::sort(areas.begin(), areas.end());
        // The first change in an area stores generation 1, which differs from the 0 that
        // RankGenerations reports for an area without a row.
        for (int32_t a : areas)
            pool_->Run(c,
                       "INSERT INTO rank_generations AS g(area, generation) VALUES($1, 1) "
                       "ON CONFLICT (area) DO UPDATE SET generation = g.generation + 1",
                       Params().Int4(a));
    });
}

std::vector<RankRow> PostgresStorage::TopRanks(RankColumn column, const std::vector<int32_t>& areas,
                                               int limit) {
    std::vector<RankRow> out;
    if (areas.empty() || limit <= 0) return out;
    const std::string col = RankColumnName(column);
    // Ties go to the earlier update and then to the lower id, so equal scores keep a fixed order.
    // The same clause and the same $1 serve the inner queries and the outer one.
    const std::string order = " ORDER BY " + col + " DESC, updated ASC, role_id ASC LIMIT $1";
    // One ordered index scan per area, merged by the outer sort.
    std::string sql;
    Params p;
    p.Int(limit);
    // An area cannot supply more than limit rows to the final list, so taking that many from each
    // loses nothing: a limit of 10 over 3 areas sorts at most 30 rows. UNION ALL keeps duplicates,
    // so an area must not be named twice. Parameter 1 is the limit, hence i + 2.
    for (std::size_t i = 0; i < areas.size(); ++i) {
        if (i) sql += " UNION ALL ";
        sql +=
            "(SELECT role_id, area, nick_name, icon_path, artstr, level, ce, pvp, endles, answer, "
            "updated FROM ranks WHERE area = $" +
            std::to_string(i + 2) + order + ")";
        p.Int4(areas[i]);
    }
    sql = "SELECT * FROM (" + sql + ") AS best" + order;
    Rows s = pool_->Run(sql.c_str(), p);
    for (int i = 0; i < s.Count(); ++i) {
        RankRow r;
        r.roleId = s.Int(i, 0);
        r.area = static_cast<int32_t>(s.Int(i, 1));
        r.nickName = s.Bytes(i, 2);
        r.iconPath = static_cast<int32_t>(s.Int(i, 3));
        r.artstr = s.Bytes(i, 4);
        r.level = static_cast<int32_t>(s.Int(i, 5));
        r.ce = s.Real(i, 6);
        r.pvp = s.Int(i, 7);
        r.endles = s.Real(i, 8);
        r.answer = static_cast<int32_t>(s.Int(i, 9));
        r.updated = s.Int(i, 10);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<HistoryEntry> PostgresStorage::History(int64_t roleId) {
    // Unmerged values are listed too. The order goes by id and not by replaced_at, since two times
    // can be equal.
    Rows s = pool_->Run(
        "SELECT id, role_id, replaced_at, pd1, unmerged FROM history WHERE role_id = $1 "
        "ORDER BY id DESC",
        Params().Int(roleId));
    std::vector<HistoryEntry> out;
    for (int i = 0; i < s.Count(); ++i)
        out.push_back({s.Int(i, 0), s.Int(i, 1), s.Int(i, 2), s.Bytes(i, 3), s.Int(i, 4) != 0});
    return out;
}

std::vector<HistoryEntry> PostgresStorage::RecentValues(int64_t roleId, int64_t since,
                                                        std::size_t newest,
                                                        const std::vector<std::string>& digests) {
    // A value qualifies when it is no older than since, is not marked unmerged, and is either
    // among the newest or has one of the digests. The newest are picked before the age test, so
    // fewer can come back. The parentheses are needed because AND binds tighter than OR.
    std::string sql =
        "SELECT id, role_id, replaced_at, pd1 FROM history WHERE role_id = $1 AND replaced_at >= "
        "$2 AND NOT unmerged AND (id IN (SELECT id FROM history WHERE role_id = $1 AND NOT "
        "unmerged ORDER BY id DESC LIMIT $3)";
    Params p;
    p.Int(roleId).Int(since).Int(static_cast<int64_t>(newest));
    // An empty list must add nothing, as PostgreSQL rejects IN ().
    if (!digests.empty()) {
        sql += " OR digest IN (";
        for (std::size_t i = 0; i < digests.size(); ++i) {
            // The digests follow three fixed parameters, so two of them become $4,$5. Each has to
            // be the raw SHA-256 bytes that ReplaceShared stores, not hex text.
            sql += (i ? ",$" : "$") + std::to_string(i + 4);
            p.Bytes(digests[i]);
        }
        sql += ")";
    }
    sql += ") ORDER BY id DESC";
    Rows s = pool_->Run(sql.c_str(), p);
    std::vector<HistoryEntry> out;
    for (int i = 0; i < s.Count(); ++i)
        out.push_back({s.Int(i, 0), s.Int(i, 1), s.Int(i, 2), s.Bytes(i, 3), false});
    return out;
}

bool PostgresStorage::Rollback(int64_t roleId, int64_t historyId, int64_t time, HistoryKeep keep) {
    return pool_->Transaction([&](PGconn* c) {
        if (!Locked(*pool_, c, roleId)) return false;
        // Matching role_id as well keeps one role from receiving another's value. The value is
        // read out before ReplaceShared, whose trimming may delete this very row.
        Rows r = pool_->Run(c, "SELECT pd1 FROM history WHERE id = $1 AND role_id = $2",
                            Params().Int(historyId).Int(roleId));
        if (r.Empty()) return false;
        // The present value goes into the history on the way, so a rollback can itself be rolled
        // back. playerData2 is left as it is.
        ReplaceShared(*pool_, c, roleId, r.Bytes(0, 0), std::nullopt, time, keep);
        return true;
    });
}

}  // namespace server
