#include <sqlite3.h>

#include <gtest/gtest.h>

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

TEST(SqliteStorage, SharedHistoryIsBoundedAndRollbackKeepsTheReplacedValue) {
    TempDir dir;
    SqliteStorage s(dir.Path() / "db");
    RoleRecord r = Role("HVCDK4309", 1);
    r.playerData1 = "v0";
    s.CreateRole(r);
    for (int i = 1; i <= 5; ++i) s.SaveShared(r.roleId, "v" + std::to_string(i), std::nullopt, i, server::HistoryKeep{3, 0});
    std::vector<HistoryEntry> h = s.History(r.roleId);
    ASSERT_EQ(h.size(), 3u);  // v2, v3, v4 kept; v0 and v1 dropped
    EXPECT_EQ(h[0].playerData1, "v4");
    EXPECT_EQ(h[2].playerData1, "v2");
    ASSERT_TRUE(s.Rollback(r.roleId, h[2].id, 10, server::HistoryKeep{3, 0}));
    EXPECT_EQ(s.FindRoleById(r.roleId)->playerData1, "v2");
    EXPECT_EQ(s.History(r.roleId)[0].playerData1, "v5");
    EXPECT_FALSE(s.Rollback(r.roleId, 999999, 11, server::HistoryKeep{3, 0}));
}

TEST(SqliteStorage, ValuesFromRequestsAreBoundNotSpliced) {
    TempDir dir;
    SqliteStorage s(dir.Path() / "db");
    RoleRecord r = Role("x'); DROP TABLE roles; --", 1);
    ASSERT_EQ(s.CreateRole(r), CreateOutcome::Created);
    EXPECT_TRUE(s.FindRole("x'); DROP TABLE roles; --", 1));
    EXPECT_EQ(s.ListRoles(std::nullopt).size(), 1u);
}

}  // namespace
}  // namespace servertest
