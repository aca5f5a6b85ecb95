// The PostgreSQL storage itself, against the database under test: its schema version,
// texts kept byte for byte however they are encoded, values bound rather than spliced,
// and no message carrying the connection's password.
#include <gtest/gtest.h>

#include <libpq-fe.h>

#include "server/postgres_storage.hpp"
#include "tests/server/harness.hpp"

namespace servertest {
namespace {

using server::PostgresStorage;

// Runs one statement in the schema.
void Exec(const std::string& conninfo, const std::string& sql) {
    // Only for statements that return no rows: a SELECT would answer PGRES_TUPLES_OK and fail the
    // check below. ASSERT_EQ returns from this function alone, so the calling test goes on after a
    // failed connection.
    PGconn* c = PQconnectdb(conninfo.c_str());
    ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
    PGresult* r = PQexec(c, sql.c_str());
    EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
}

TEST(PostgresStorage, NoMessageCarriesThePassword) {
    const std::string secret = "Sec-ret-1234567";
    // Nobody listens on port 1; and, when a database is under test, a wrong password.
    std::vector<std::string> attempts{"host=127.0.0.1 port=1 user=nobody password=" + secret +
                                      " dbname=none connect_timeout=5"};
    // The appended keyword needs the setting to be in key=value form. libpq lets a later keyword
    // override an earlier one, so this password wins over one already given.
    if (const char* pg = PostgresUnderTest())
        attempts.push_back(std::string(pg) + " password=" + secret);
    for (const std::string& conninfo : attempts) {
        try {
            // The constructor itself connects, so a bad connection shows up here as an exception.
            PostgresStorage s(conninfo, 1);
            ADD_FAILURE() << "connected with a wrong password";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).find(secret), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("cannot connect"), std::string::npos) << e.what();
        }
    }
    // Both libpq forms, the URI and the key=value list, count as connection strings; a plain file
    // path does not.
    EXPECT_TRUE(PostgresStorage::IsConnectionString("postgresql://u@h/db"));
    EXPECT_TRUE(PostgresStorage::IsConnectionString("host=h dbname=db"));
    EXPECT_FALSE(PostgresStorage::IsConnectionString("/srv/roles.sqlite3"));
}

class PostgresSchema : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running, so the bodies can use schema_
        // without a null check.
        if (!PostgresUnderTest()) GTEST_SKIP() << "needs XIUXIAN_TEST_POSTGRES";
        schema_ = std::make_unique<TestSchema>(PostgresUnderTest());
    }
    std::unique_ptr<TestSchema> schema_;
};

TEST_F(PostgresSchema, IsVersionedAndANewerOneIsRefused) {
    server::RoleRecord r;
    r.account = "keeper";
    r.area = 2;
    {
        PostgresStorage s(schema_->ConnInfo(), 2);
        EXPECT_EQ(s.SchemaVersion(), PostgresStorage::kSchemaVersion);
        // Nothing else sets r.roleId, so the id compared after reopening comes from this call.
        ASSERT_EQ(s.CreateRole(r), server::CreateOutcome::Created);
    }
    {
        // The block above has closed the first storage, so what is found here was read back from
        // the database.
        PostgresStorage again(schema_->ConnInfo(), 2);  // reopening keeps data and version
        EXPECT_EQ(again.SchemaVersion(), PostgresStorage::kSchemaVersion);
        ASSERT_TRUE(again.FindRole("keeper", 2));
        EXPECT_EQ(again.FindRole("keeper", 2)->roleId, r.roleId);
    }
    Exec(schema_->ConnInfo(), "UPDATE schema_version SET version = 99");
    try {
        PostgresStorage newer(schema_->ConnInfo(), 1);
        ADD_FAILURE() << "a newer schema was opened";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos) << e.what();
    }
}

TEST_F(PostgresSchema, TextsAreKeptByteForByteAndBoundNotSpliced) {
    PostgresStorage s(schema_->ConnInfo(), 2);
    // The first text needs its length, 10, because a plain literal would end at the zero byte. The
    // others hold bytes that are not valid UTF-8, a quote that would end a spliced string, and
    // look-alikes of parameters and escapes.
    const std::string odd[] = {
        std::string("nul\0inside", 10),
        "\xff\xfe not UTF-8 \xc3",
        "x'); DROP TABLE roles; --",
        "$1 $2 \\x00 %s",
    };
    for (const std::string& text : odd) {
        server::RoleRecord r;
        r.account = text;
        r.area = 1;
        r.nickName = text;
        r.playerData1 = text;
        ASSERT_EQ(s.CreateRole(r), server::CreateOutcome::Created);
        std::optional<server::RoleRecord> back = s.FindRole(text, 1);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->account, text);
        EXPECT_EQ(back->nickName, text);
        EXPECT_EQ(back->playerData1, text);
        EXPECT_EQ(s.CreateRole(r), server::CreateOutcome::Duplicate);
    }
    // Four rows: the DROP TABLE text was stored and not run, and the refused duplicates added
    // nothing.
    EXPECT_EQ(s.ListRoles(1).size(), std::size(odd));
}

}  // namespace
}  // namespace servertest
