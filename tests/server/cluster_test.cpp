// Several server processes over one PostgreSQL database answer as one server: a limit
// counted through one holds through the other, a ranking uploaded through one is read
// through the other, and a process killed while it takes uploads loses none it
// acknowledged. The players are made through the test's own server over the same
// database; the requests under test go to the real executables only.
#include <atomic>
#include <memory>
#include <signal.h>
#include <thread>
#include <vector>

#include <httplib.h>

#include "tests/server/harness.hpp"

namespace servertest {
namespace {

class Cluster : public ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        if (!PostgresUnderTest())
            GTEST_SKIP() << "needs XIUXIAN_TEST_POSTGRES (scripts/test sets it)";
        // The processes run on the system's clock: the tokens made here must be live there.
        clock_.Set(server::SystemClock().Now());
        StartServer();
        ownPort_ = port_;
    }

    std::unique_ptr<ServerProcess> Spawn(const std::string& name) {
        return std::make_unique<ServerProcess>(schema_->ConnInfo(), dir_.Path() / name);
    }

    // The requests of the harness's helpers go to the server on port, from source.
    void Through(int port, const std::string& source = "") {
        port_ = port;
        source_ = source;
    }

    core::QueryValue TopLevels(const std::string& token) {
        core::PGRank q;
        q.token = token;
        q.areaId = "1";
        q.rankType = "level";
        q.limit = 100;
        Reply r = PostRecord("getRank", q);
        core::QueryValue v;
        v.code = "unread";
        EXPECT_TRUE(core::FromJson(std::string_view(r.body), v).ok) << r.body;
        return v;
    }

    core::PCode UploadLevel(const std::string& token, const std::string& account, int32_t level) {
        core::PCRank row;
        row.nick_name = account;
        row.icon_path = "1";
        row.level = level;
        row.areaId = 1;
        return Upload(token, account, core::ToJson(row), "updateRank");
    }

    int ownPort_ = 0;
};

TEST_F(Cluster, ALoginLimitHoldsAcrossTheServers) {
    const std::string right = "guarded-pass";
    NewPlayer("guarded", 1, right);
    auto a = Spawn("a"), b = Spawn("b");
    // A guesser elsewhere: the account's free failures, then one more, half of them
    // through each server. Counted apart, neither server would have seen enough.
    const int freeFailures = server::ServiceSettings{}.accountThrottle.freeFailures;
    for (int i = 0; i <= freeFailures; ++i) {
        Through(i % 2 ? b->Port() : a->Port(), "127.0.0.9");
        EXPECT_EQ(Login("guarded", "wrong-guess", 1).code, 401) << "guess " << i;
    }
    // Now the account waits, through either server, even with the right password from a
    // third address.
    for (int port : {a->Port(), b->Port()}) {
        Through(port, "127.0.0.10");
        EXPECT_EQ(Login("guarded", right, 1).code, 429) << "through port " << port;
    }
}

TEST_F(Cluster, ARankingWrittenThroughOneServerIsReadThroughTheOther) {
    const std::string token = NewPlayer("ranker", 1);
    const int32_t roleId = Login("ranker", "pw123456", 1).roleInfo.roleId;
    auto a = Spawn("a"), b = Spawn("b");
    // Each server reads (and keeps) the board first; an upload through the other must
    // still reach its next reader.
    for (int port : {a->Port(), b->Port()}) {
        Through(port);
        EXPECT_TRUE(TopLevels(token).rank.empty());
    }
    const int32_t levels[] = {500, 600};
    for (int k = 0; k < 2; ++k) {
        const int writer = k == 0 ? a->Port() : b->Port();
        const int reader = k == 0 ? b->Port() : a->Port();
        Through(writer);
        ASSERT_EQ(UploadLevel(token, "ranker", levels[k]).code, "200");
        Through(reader);
        core::QueryValue board = TopLevels(token);
        ASSERT_EQ(board.rank.size(), 1u) << "round " << k;
        EXPECT_EQ(board.rank[0].roleId, roleId);
        EXPECT_EQ(board.rank[0].value, static_cast<float>(levels[k]));
    }
}

TEST_F(Cluster, AServerKilledDuringUploadsLosesNoAcknowledgedSave) {
    constexpr int kWriters = 8, kAcksBeforeKill = 120;
    std::vector<SaveWriter> writers(kWriters);
    for (int i = 0; i < kWriters; ++i) {
        writers[static_cast<std::size_t>(i)].account = "killed" + std::to_string(i);
        writers[static_cast<std::size_t>(i)].token =
            NewPlayer(writers[static_cast<std::size_t>(i)].account, 1);
    }
    auto doomed = Spawn("doomed"), survivor = Spawn("survivor");
    const int acks =
        UploadUntilKilled(writers, doomed->Port(), kAcksBeforeKill, [&] { doomed->Kill(); });
    ASSERT_GE(acks, kAcksBeforeKill);
    // The other server answers for every role: its last acknowledged save, or the one
    // sent after it that was written without its answer arriving.
    Through(survivor->Port());
    for (const SaveWriter& w : writers) {
        core::PGRole q;
        q.account = w.account;
        q.areaId = "1";
        q.token = w.token;
        core::PlayerData mine;
        ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", q).body), mine).ok);
        if (w.acknowledged.empty()) continue;
        EXPECT_TRUE(w.Kept(mine.playerData1)) << w.account;
    }
}

}  // namespace
}  // namespace servertest
