#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "server/credentials.hpp"
#include "server/sqlite_storage.hpp"
#include "tests/server/harness.hpp"

namespace servertest {
namespace {

using namespace server;

RoleRecord Role(const std::string& account, int32_t area) {
    RoleRecord r;
    r.account = account;
    r.area = area;
    r.passwordHash = "h";
    return r;
}

TEST(SqliteStorage, KeysRecordsByAccountAndAreaWithUniqueIds) {
    TempDir dir;
    SqliteStorage s(dir.Path() / "db");
    RoleRecord a = Role("acc", 1), b = Role("acc", 2), dup = Role("acc", 1);
    ASSERT_EQ(s.CreateRole(a), CreateOutcome::Created);
    ASSERT_EQ(s.CreateRole(b), CreateOutcome::Created);
    EXPECT_NE(a.roleId, b.roleId);
    dup.playerData1 = "other";
    EXPECT_EQ(s.CreateRole(dup), CreateOutcome::Duplicate);
    EXPECT_EQ(s.FindRole("acc", 1)->roleId, a.roleId);
    EXPECT_EQ(s.FindRole("acc", 1)->playerData1, "");
    EXPECT_FALSE(s.FindRole("acc", 3));
    EXPECT_EQ(s.FindRoleById(b.roleId)->area, 2);
}

TEST(SqliteStorage, SchemaIsVersionedAndANewerFileIsRefused) {
    TempDir dir;
    std::filesystem::path file = dir.Path() / "db";
    {
        SqliteStorage s(file);
        EXPECT_EQ(s.SchemaVersion(), SqliteStorage::kSchemaVersion);
    }
    {
        SqliteStorage again(file);  // reopening keeps the data and the version
        EXPECT_EQ(again.SchemaVersion(), SqliteStorage::kSchemaVersion);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=99", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    try {
        SqliteStorage newer(file);
        FAIL() << "a newer schema was opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(file.string()), std::string::npos) << e.what();
    }
}

TEST(SqliteStorage, TokensExpireAndUsedCreditsNeverShrink) {
    TempDir dir;
    SqliteStorage s(dir.Path() / "db");
    RoleRecord r = Role("p", 1);
    s.CreateRole(r);
    s.PutToken("hash", r.roleId, 100);
    EXPECT_EQ(s.TokenRole("hash", 99), r.roleId);
    EXPECT_FALSE(s.TokenRole("hash", 100));  // expiry is exclusive
    s.SetCredits(r.roleId, 3, 5);
    OwnSave save;
    save.currentDownLoad = 1;  // a client claiming fewer restores used than it has
    ASSERT_TRUE(s.SaveOwn(r.roleId, save));
    EXPECT_EQ(s.FindRoleById(r.roleId)->currentDownLoad, 3);
    save.currentDownLoad = 4;
    s.SaveOwn(r.roleId, save);
    EXPECT_EQ(s.FindRoleById(r.roleId)->currentDownLoad, 4);
    EXPECT_EQ(s.FindRoleById(r.roleId)->maxDownLoad, 5);
}

// The token check reads the token alone, so a banned role must hold none: a ban ends
// them, none is issued after it (a login that read the role before the ban included),
// and one left in a file from before is dropped when the file is opened.
TEST(SqliteStorage, ABannedRoleHoldsNoToken) {
    TempDir dir;
    const std::filesystem::path file = dir.Path() / "db";
    int64_t roleId = 0;
    {
        SqliteStorage s(file);
        RoleRecord r = Role("p", 1);
        s.CreateRole(r);
        roleId = r.roleId;
        s.PutToken("before", roleId, 100);
        ASSERT_TRUE(s.SetBanned(roleId, true));
        EXPECT_FALSE(s.TokenRole("before", 1));
        s.PutToken("after", roleId, 100);  // the racing login
        EXPECT_FALSE(s.TokenRole("after", 1));
        EXPECT_FALSE(s.TokenOwner("after", 1));
        ASSERT_TRUE(s.SetBanned(roleId, false));
        s.PutToken("unbanned", roleId, 100);
        EXPECT_EQ(s.TokenRole("unbanned", 1), roleId);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const std::string ban = "UPDATE roles SET banned = 1 WHERE role_id = " + std::to_string(roleId);
    ASSERT_EQ(sqlite3_exec(db, ban.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    SqliteStorage reopened(file);
    EXPECT_FALSE(reopened.TokenRole("unbanned", 1));
}

TEST(SqliteStorage, TheTokensOwnerComesWithItsIdentity) {
    TempDir dir;
    SqliteStorage s(dir.Path() / "db");
    RoleRecord r = Role("owner", 3);
    r.nickName = "道友";
    r.roleType = 2;
    r.playerData1 = std::string(100000, 'x');  // far beyond one page
    s.CreateRole(r);
    s.PutToken("t", r.roleId, 100);
    std::optional<RoleRecord> owner = s.TokenOwner("t", 1);
    ASSERT_TRUE(owner);
    EXPECT_EQ(owner->roleId, r.roleId);
    EXPECT_EQ(owner->account, "owner");
    EXPECT_EQ(owner->area, 3);
    EXPECT_EQ(owner->nickName, "道友");
    EXPECT_EQ(owner->roleType, 2);
    EXPECT_FALSE(owner->banned);
    EXPECT_EQ(owner->playerData1, "");  // the save strings stay unread
    EXPECT_FALSE(s.TokenOwner("t", 100));
}

TEST(SqliteStorage, SharedHistoryIsBoundedAndRollbackKeepsTheReplacedValue) {
    TempDir dir;
    SqliteStorage s(dir.Path() / "db");
    RoleRecord r = Role("HVCDK4309", 1);
    r.playerData1 = "v0";
    s.CreateRole(r);
    for (int i = 1; i <= 5; ++i)
        s.SaveShared(r.roleId, "v" + std::to_string(i), std::nullopt, i, server::HistoryKeep{3, 0});
    std::vector<HistoryEntry> h = s.History(r.roleId);
    ASSERT_EQ(h.size(), 3u);  // v2, v3, v4 kept; v0 and v1 dropped
    EXPECT_EQ(h[0].playerData1, "v4");
    EXPECT_EQ(h[2].playerData1, "v2");
    ASSERT_TRUE(s.Rollback(r.roleId, h[2].id, 10, server::HistoryKeep{3, 0}));
    EXPECT_EQ(s.FindRoleById(r.roleId)->playerData1, "v2");
    EXPECT_EQ(s.History(r.roleId)[0].playerData1, "v5");
    EXPECT_FALSE(s.Rollback(r.roleId, 999999, 11, server::HistoryKeep{3, 0}));
}

// A burst of uploads keeps every value of the last day; only older ones beyond the
// newest `count` are let go.
TEST(SqliteStorage, SharedHistoryKeepsTheLastDayWhateverTheBurst) {
    TempDir dir;
    SqliteStorage s(dir.Path() / "db");
    RoleRecord r = Role("YHYFGEKU3", 6);
    r.playerData1 = "v0";
    s.CreateRole(r);
    const HistoryKeep keep{5, 86400};
    const int64_t day0 = 1000000;
    s.SaveShared(r.roleId, "good", std::nullopt, day0, keep);
    for (int i = 0; i < 200; ++i)
        s.SaveShared(r.roleId, "burst" + std::to_string(i), std::nullopt, day0 + 3600 + i, keep);
    std::vector<HistoryEntry> h = s.History(r.roleId);
    ASSERT_EQ(h.size(), 201u);
    EXPECT_EQ(h.back().playerData1, "v0");
    EXPECT_EQ(h[h.size() - 2].playerData1, "good");
    EXPECT_EQ(s.RecentValues(r.roleId, day0 + 3600, 1000, {}).size(), 200u);
    EXPECT_EQ(s.RecentValues(r.roleId, 0, 10, {}).size(), 10u);
    // Beyond the newest, a value is found by its digest.
    std::vector<HistoryEntry> found = s.RecentValues(r.roleId, 0, 10, {server::Sha256("good")});
    ASSERT_EQ(found.size(), 11u);
    EXPECT_EQ(found.back().playerData1, "good");
    // A day and more later, the next write trims to the newest five.
    s.SaveShared(r.roleId, "later", std::nullopt, day0 + 3600 + 86400 + 200, keep);
    h = s.History(r.roleId);
    ASSERT_EQ(h.size(), 5u);
    EXPECT_EQ(h[0].playerData1, "burst199");
}

// A write made from a value that has changed meanwhile does not land; an unmerged upload
// joins the history beside the replaced value.
TEST(SqliteStorage, ConditionalSharedWrites) {
    TempDir dir;
    SqliteStorage s(dir.Path() / "db");
    RoleRecord r = Role("DeifyRank", 7);
    r.playerData1 = "a";
    s.CreateRole(r);
    EXPECT_EQ(s.SaveSharedIf(r.roleId, "x", "b", std::nullopt, 10, {}), SharedWrite::Stale);
    EXPECT_EQ(s.FindRoleById(r.roleId)->playerData1, "a");
    EXPECT_EQ(s.SaveSharedIf(r.roleId, "a", "merged", std::string("raw"), 11, {}),
              SharedWrite::Saved);
    EXPECT_EQ(s.FindRoleById(r.roleId)->playerData1, "merged");
    std::vector<HistoryEntry> h = s.History(r.roleId);
    ASSERT_EQ(h.size(), 2u);
    EXPECT_FALSE(h[0].unmerged);
    EXPECT_EQ(h[0].playerData1, "a");
    EXPECT_TRUE(h[1].unmerged);
    EXPECT_EQ(h[1].playerData1, "raw");
    EXPECT_EQ(s.RecentValues(r.roleId, 0, 10, {}).size(), 1u);  // unmerged uploads are no values
    EXPECT_EQ(s.SaveSharedIf(987654, "a", "b", std::nullopt, 12, {}), SharedWrite::Missing);
}

// A main database as schema 3 left it: every role's save fields in its row, the shared
// records' history beside them. The role is a shared record ("SuoNa", 7) whose value
// "new" replaced "old" at time 5, with a ranking row, and a player whose own save sits
// in the row.
void WriteSchema3(const std::filesystem::path& file) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    const char* sql = R"sql(
PRAGMA journal_mode=WAL;
CREATE TABLE roles(
  role_id INTEGER PRIMARY KEY AUTOINCREMENT, account TEXT NOT NULL, area INTEGER NOT NULL,
  password_hash TEXT NOT NULL DEFAULT '', nick_name TEXT NOT NULL DEFAULT '',
  role_type INTEGER NOT NULL DEFAULT 0, pd1 TEXT NOT NULL DEFAULT '',
  pd2 TEXT NOT NULL DEFAULT '', pd3 TEXT NOT NULL DEFAULT '', time INTEGER NOT NULL DEFAULT 0,
  last_ip TEXT NOT NULL DEFAULT '', current_dl REAL NOT NULL DEFAULT 1,
  max_dl REAL NOT NULL DEFAULT 1, banned INTEGER NOT NULL DEFAULT 0,
  role_nick TEXT NOT NULL DEFAULT '', role_level TEXT NOT NULL DEFAULT '',
  app_version TEXT NOT NULL DEFAULT '', created INTEGER NOT NULL DEFAULT 0,
  UNIQUE(account, area));
CREATE TABLE tokens(token_hash BLOB PRIMARY KEY,
  role_id INTEGER NOT NULL REFERENCES roles(role_id), expires INTEGER NOT NULL) WITHOUT ROWID;
CREATE INDEX tokens_expires ON tokens(expires);
CREATE TABLE one_time_passwords(role_id INTEGER PRIMARY KEY REFERENCES roles(role_id),
  hash BLOB NOT NULL, expires INTEGER NOT NULL);
CREATE TABLE ranks(role_id INTEGER PRIMARY KEY REFERENCES roles(role_id),
  area INTEGER NOT NULL, nick_name TEXT NOT NULL, icon_path INTEGER NOT NULL,
  artstr TEXT NOT NULL, level INTEGER NOT NULL, ce REAL NOT NULL, pvp INTEGER NOT NULL,
  endles REAL NOT NULL, answer INTEGER NOT NULL, updated INTEGER NOT NULL);
CREATE INDEX ranks_area ON ranks(area);
CREATE TABLE history(id INTEGER PRIMARY KEY AUTOINCREMENT,
  role_id INTEGER NOT NULL REFERENCES roles(role_id), replaced_at INTEGER NOT NULL,
  pd1 TEXT NOT NULL, unmerged INTEGER NOT NULL DEFAULT 0, digest BLOB);
CREATE INDEX history_role ON history(role_id, id);
CREATE INDEX history_time ON history(role_id, replaced_at);
CREATE INDEX history_digest ON history(role_id, digest);
CREATE INDEX ranks_level ON ranks(area, level DESC, updated, role_id);
CREATE INDEX ranks_ce ON ranks(area, ce DESC, updated, role_id);
CREATE INDEX ranks_pvp ON ranks(area, pvp DESC, updated, role_id);
CREATE INDEX ranks_endles ON ranks(area, endles DESC, updated, role_id);
CREATE INDEX ranks_answer ON ranks(area, answer DESC, updated, role_id);
INSERT INTO roles(role_id, account, area, password_hash, pd1, time) VALUES(3, 'SuoNa', 7, 'h', 'new', 5);
INSERT INTO roles(role_id, account, area, password_hash, pd1, pd2, pd3, time, current_dl, max_dl,
  role_nick, role_level, app_version, created)
  VALUES(6, 'player', 1, 'h', 'p1', 'p2', 'p3', 9, 2, 5, '韩立', '120', '2.2.80', 4);
INSERT INTO history(id, role_id, replaced_at, pd1, digest) VALUES(11, 3, 5, 'old', NULL);
INSERT INTO ranks VALUES(3, 7, 'n', 0, '', 120, 0, 0, 0, 0, 1);
PRAGMA user_version=3;
)sql";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Files of every older schema open, keep their history and rows, and gain what the
// schemas after theirs added: the history's unmerged flag and digest (2), the ranking
// indexes (3), the save databases (4). One case is a file marked 2 that has the ranking
// indexes but not the history columns, as early development builds wrote it.
TEST(SqliteStorage, OlderSchemasAreMigrated) {
    const char* kDropRankIndexes =
        "DROP INDEX ranks_level; DROP INDEX ranks_ce; DROP INDEX ranks_pvp; DROP INDEX "
        "ranks_endles;"
        "DROP INDEX ranks_answer;";
    const char* kFirstHistory =
        "CREATE TABLE h1(id INTEGER PRIMARY KEY AUTOINCREMENT, role_id INTEGER NOT NULL "
        "REFERENCES roles(role_id), replaced_at INTEGER NOT NULL, pd1 TEXT NOT NULL);"
        "INSERT INTO h1 SELECT id, role_id, replaced_at, pd1 FROM history;"
        "DROP TABLE history; ALTER TABLE h1 RENAME TO history;"
        "CREATE INDEX history_role ON history(role_id, id);";
    struct Case {
        const char* name;
        bool firstHistory;  // the history of schema 1: no flag, digest or time index
        bool rankIndexes;
        int version;
    };
    const Case cases[] = {
        {"schema 1", true, false, 1},
        {"schema 2", false, false, 2},
        {"marked 2 with ranking indexes only", true, true, 2},
        {"schema 3", false, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::filesystem::path file = dir.Path() / "db";
        WriteSchema3(file);
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
            std::string back;
            if (!c.rankIndexes) back += kDropRankIndexes;
            if (c.firstHistory) back += kFirstHistory;
            back += "PRAGMA user_version=" + std::to_string(c.version) + ";";
            ASSERT_EQ(sqlite3_exec(db, back.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            sqlite3_close(db);
        }
        {
            SqliteStorage s(file, 8, true, 3);
            EXPECT_EQ(s.SchemaVersion(), SqliteStorage::kSchemaVersion);
            EXPECT_EQ(s.SaveDatabases(), 3);
            std::optional<RoleRecord> player = s.FindRole("player", 1);
            ASSERT_TRUE(player);
            EXPECT_EQ(player->roleId, 6);
            EXPECT_EQ(player->playerData1, "p1");
            EXPECT_EQ(player->playerData2, "p2");
            EXPECT_EQ(player->playerData3, "p3");
            EXPECT_EQ(player->time, 9);
            EXPECT_EQ(player->currentDownLoad, 2);
            EXPECT_EQ(player->maxDownLoad, 5);
            EXPECT_EQ(player->roleNick, "韩立");
            EXPECT_EQ(player->roleLevel, "120");
            EXPECT_EQ(player->appVersion, "2.2.80");
            EXPECT_EQ(player->created, 4);
            const int64_t roleId = 3;
            EXPECT_EQ(s.FindRoleById(roleId)->playerData1, "new");
            std::vector<HistoryEntry> h = s.History(roleId);
            ASSERT_EQ(h.size(), 1u);
            EXPECT_EQ(h[0].id, 11);
            EXPECT_EQ(h[0].playerData1, "old");
            EXPECT_FALSE(h[0].unmerged);
            EXPECT_EQ(s.SaveSharedIf(roleId, "new", "newer", std::string("raw"), 6, {}),
                      SharedWrite::Saved);
            std::vector<HistoryEntry> after = s.History(roleId);
            ASSERT_EQ(after.size(), 3u);
            EXPECT_TRUE(after[1].unmerged);
            EXPECT_GT(after[0].id, 11);  // new entries come after the moved ones
            // The value just replaced is found again by its digest.
            EXPECT_EQ(s.RecentValues(roleId, 0, 0, {Sha256("new")}).size(), 1u);
            std::vector<RankRow> top = s.TopRanks(RankColumn::Level, {7}, 10);
            ASSERT_EQ(top.size(), 1u);
            EXPECT_EQ(top[0].roleId, roleId);
        }
        {
            // Reopened with another count asked for: the database keeps its own.
            SqliteStorage again(file, 8, true, 5);
            EXPECT_EQ(again.SaveDatabases(), 3);
            EXPECT_EQ(again.FindRoleById(3)->playerData1, "newer");
            EXPECT_EQ(again.FindRole("player", 1)->playerData3, "p3");
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // The main database keeps the ranking indexes and no longer holds saves or history.
        ASSERT_EQ(sqlite3_prepare_v2(
                      db,
                      "SELECT (SELECT count(*) FROM sqlite_master WHERE type = 'index' AND name IN "
                      "('ranks_level','ranks_ce','ranks_pvp','ranks_endles','ranks_answer')), "
                      "(SELECT count(*) FROM sqlite_master WHERE name = 'history'), "
                      "(SELECT count(*) FROM pragma_table_info('roles') WHERE name IN "
                      "('pd1','pd2','pd3','time','current_dl','max_dl'))",
                      -1, &st, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
        EXPECT_EQ(sqlite3_column_int(st, 0), 5);
        EXPECT_EQ(sqlite3_column_int(st, 1), 0);
        EXPECT_EQ(sqlite3_column_int(st, 2), 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

// A move to the save databases cut short (the copies committed, the main database not
// yet changed) is redone whole at the next start: nothing is lost or doubled.
TEST(SqliteStorage, AnInterruptedMoveOfTheSavesIsRedone) {
    TempDir dir;
    const std::filesystem::path file = dir.Path() / "db";
    WriteSchema3(file);
    {
        SqliteStorage s(file, 8, true, 2);  // moves them
    }
    {
        // Take the main database back to schema 3 with its rows, as if its commit had
        // not happened; the save databases keep their copies.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "DROP TABLE roles; DROP TABLE tokens; DROP TABLE ranks; "
                               "DROP TABLE one_time_passwords; DROP TABLE meta;",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
        std::filesystem::remove(file);
        std::filesystem::remove(file.string() + "-wal");
        std::filesystem::remove(file.string() + "-shm");
        WriteSchema3(file);
    }
    SqliteStorage s(file, 8, true, 2);
    EXPECT_EQ(s.FindRole("player", 1)->playerData2, "p2");
    std::vector<HistoryEntry> h = s.History(3);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].playerData1, "old");
}

// Roles spread over the save databases; each role's saves, credits and history stay its
// own, and a role whose save row went missing (registration cut between its two commits)
// reads as empty saves and takes the next upload.
TEST(SqliteStorage, SavesSpreadOverTheirDatabasesStayEachRolesOwn) {
    TempDir dir;
    const std::filesystem::path file = dir.Path() / "db";
    std::vector<int64_t> ids;
    {
        SqliteStorage s(file, 8, true, 3);
        for (int i = 0; i < 7; ++i) {
            RoleRecord r = Role("r" + std::to_string(i), 1);
            r.playerData1 = "start" + std::to_string(i);
            ASSERT_EQ(s.CreateRole(r), CreateOutcome::Created);
            ids.push_back(r.roleId);
        }
        for (int i = 0; i < 7; ++i) {
            OwnSave o;
            o.playerData1 = "own" + std::to_string(i);
            o.playerData2 = "bag" + std::to_string(i);
            o.time = 100 + i;
            ASSERT_TRUE(s.SaveOwn(ids[static_cast<std::size_t>(i)], o));
            ASSERT_TRUE(s.SetCredits(ids[static_cast<std::size_t>(i)], 1, 2 + i));
        }
        ASSERT_TRUE(s.SaveShared(ids[0], "shared", std::nullopt, 200, {}));
        EXPECT_FALSE(s.SaveOwn(987654, OwnSave{}));
        EXPECT_FALSE(s.SetCredits(987654, 1, 1));
        EXPECT_FALSE(s.SaveShared(987654, "x", std::nullopt, 1, {}));
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(std::filesystem::exists(SqliteStorage::SavesFile(file, k)));
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(
            sqlite3_open(SqliteStorage::SavesFile(file, static_cast<int>(ids[1] % 3)).c_str(), &db),
            SQLITE_OK);
        const std::string drop = "DELETE FROM saves WHERE role_id = " + std::to_string(ids[1]);
        ASSERT_EQ(sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    SqliteStorage s(file);
    std::vector<RoleRecord> all = s.ListRoles(std::nullopt);
    ASSERT_EQ(all.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        const RoleRecord& r = all[static_cast<std::size_t>(i)];
        EXPECT_EQ(r.roleId, ids[static_cast<std::size_t>(i)]);
        if (i == 1) {
            EXPECT_EQ(r.playerData1, "");
            EXPECT_EQ(r.maxDownLoad, 1);
            continue;
        }
        EXPECT_EQ(r.playerData1, i == 0 ? "shared" : "own" + std::to_string(i));
        EXPECT_EQ(r.playerData2, "bag" + std::to_string(i));
        EXPECT_EQ(r.time, i == 0 ? 200 : 100 + i);
        EXPECT_EQ(r.maxDownLoad, 2 + i);
    }
    EXPECT_EQ(s.History(ids[0]).size(), 1u);
    EXPECT_TRUE(s.History(ids[2]).empty());
    OwnSave again;
    again.playerData1 = "back";
    ASSERT_TRUE(s.SaveOwn(ids[1], again));
    EXPECT_EQ(s.FindRoleById(ids[1])->playerData1, "back");
}

// A save database gone missing is refused at open rather than served as empty saves.
TEST(SqliteStorage, AMissingSaveDatabaseIsRefused) {
    TempDir dir;
    const std::filesystem::path file = dir.Path() / "db";
    { SqliteStorage s(file, 8, true, 2); }
    const std::filesystem::path gone = SqliteStorage::SavesFile(file, 1);
    std::filesystem::remove(gone);
    try {
        SqliteStorage s(file);
        FAIL() << "opened without its save database";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find(gone.string()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(std::filesystem::exists(gone));  // nothing was created in its place
}

// Under a steady stream of uploads the WAL is copied back into the database and starts
// over, so its file stays bounded instead of holding every upload since the start.
TEST(SqliteStorage, TheWalStaysBoundedUnderSteadyUploads) {
    TempDir dir;
    const std::filesystem::path file = dir.Path() / "db";
    SqliteStorage s(file, 2, false, 1);
    RoleRecord r = Role("steady", 1);
    ASSERT_EQ(s.CreateRole(r), CreateOutcome::Created);
    std::string bag(30000, 'x');
    const std::filesystem::path wal = SqliteStorage::SavesFile(file, 0).string() + "-wal";
    std::uintmax_t largest = 0;
    for (int i = 0; i < 2500; ++i) {  // some 75 MB of save strings
        bag[static_cast<std::size_t>(i) % bag.size()] = static_cast<char>('a' + i % 26);
        OwnSave o;
        o.playerData2 = bag;
        o.time = i;
        ASSERT_TRUE(s.SaveOwn(r.roleId, o));
        std::error_code ec;
        largest = std::max(largest, std::filesystem::file_size(wal, ec));
    }
    EXPECT_LT(largest, std::uintmax_t{48} << 20);
    EXPECT_GT(std::filesystem::file_size(SqliteStorage::SavesFile(file, 0)), 30000u);
    EXPECT_EQ(s.FindRoleById(r.roleId)->playerData2, bag);
}

TEST(SqliteStorage, ValuesFromRequestsAreBoundNotSpliced) {
    TempDir dir;
    SqliteStorage s(dir.Path() / "db");
    RoleRecord r = Role("x'); DROP TABLE roles; --", 1);
    ASSERT_EQ(s.CreateRole(r), CreateOutcome::Created);
    EXPECT_TRUE(s.FindRole("x'); DROP TABLE roles; --", 1));
    EXPECT_EQ(s.ListRoles(std::nullopt).size(), 1u);
}

// An upload whose thread does not wait: its answer comes once, after the save is durable
// (it reads back in that answer already), "not saved" for a role without a row, and the
// writes waited for and those not waited for share the commits without mixing them up.
// Writes still queued when the storage closes are committed and answered first.
TEST(SqliteStorage, UnwaitedSavesAnswerOnceWhenDurable) {
    TempDir dir;
    const std::filesystem::path file = dir.Path() / "db";
    constexpr int kRoles = 6, kRounds = 40;
    auto text = [](const char* what, int role, int round) {
        char t[32];
        std::snprintf(t, sizeof t, "%s%d-%03d", what, role, round);  // sorts as it counts
        return std::string(t);
    };
    std::vector<int64_t> unwaited, waited;
    std::mutex mutex;
    std::condition_variable answeredAll;
    std::vector<int> answers(kRoles * kRounds, 0);
    int answered = 0, readBack = 0, missing = -1;
    {
        SqliteStorage s(file, 8, true, 3);
        for (int i = 0; i < 2 * kRoles; ++i) {
            RoleRecord r = Role("u" + std::to_string(i), 1);
            ASSERT_EQ(s.CreateRole(r), CreateOutcome::Created);
            (i % 2 ? waited : unwaited).push_back(r.roleId);
        }
        std::vector<std::thread> threads;
        for (int i = 0; i < kRoles; ++i)
            threads.emplace_back([&, i] {
                const int64_t role = unwaited[static_cast<std::size_t>(i)];
                for (int round = 0; round < kRounds; ++round) {
                    if (round % 3 == 0) {
                        OwnSave w;
                        w.playerData1 = text("w", i, round);
                        EXPECT_TRUE(s.SaveOwn(waited[static_cast<std::size_t>(i)], w));
                    }
                    OwnSave o;
                    o.playerData1 = text("r", i, round);
                    const std::string expected = o.playerData1;
                    const auto slot = static_cast<std::size_t>(i * kRounds + round);
                    s.SaveOwnThen(role, std::move(o),
                                  [&, role, expected, slot](bool saved, std::exception_ptr e) {
                                      // Committed: a read finds this save, or a later one
                                      // of the same role.
                                      std::optional<RoleRecord> now = s.FindRoleById(role);
                                      std::lock_guard lock(mutex);
                                      if (saved && !e && now && now->playerData1 >= expected)
                                          ++readBack;
                                      ++answers[slot];
                                      if (++answered == kRoles * kRounds) answeredAll.notify_all();
                                  });
                }
            });
        for (std::thread& t : threads) t.join();
        {
            std::unique_lock lock(mutex);
            ASSERT_TRUE(answeredAll.wait_for(lock, std::chrono::seconds(60),
                                             [&] { return answered == kRoles * kRounds; }));
        }
        s.SaveOwnThen(987654, OwnSave{}, [&](bool saved, std::exception_ptr e) {
            std::lock_guard lock(mutex);
            missing = saved ? 1 : e ? 2 : 0;
        });
        // Queued last: the closing storage commits and answers it at the latest.
        OwnSave last;
        last.playerData1 = "last";
        s.SaveOwnThen(unwaited[0], last, [](bool, std::exception_ptr) {});
    }
    EXPECT_EQ(readBack, kRoles * kRounds);
    for (int n : answers) EXPECT_EQ(n, 1);
    EXPECT_EQ(missing, 0);
    SqliteStorage again(file);
    EXPECT_EQ(again.FindRoleById(unwaited[0])->playerData1, "last");
    for (int i = 0; i < kRoles; ++i) {
        if (i > 0) {
            EXPECT_EQ(again.FindRoleById(unwaited[static_cast<std::size_t>(i)])->playerData1,
                      text("r", i, kRounds - 1));
        }
        EXPECT_EQ(again.FindRoleById(waited[static_cast<std::size_t>(i)])->playerData1,
                  text("w", i, (kRounds - 1) / 3 * 3));
    }
}

}  // namespace
}  // namespace servertest
