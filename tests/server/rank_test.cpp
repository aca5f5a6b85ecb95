/*
 * Uploads ranking rows for test players and checks what a getRank request answers: the order, the
 * limit, the areas, the time and the refusals. UploadRow and Query wrap the two sides, and refused
 * queries are posted directly so that the raw reply can be measured. The server must be started
 * before players are made, since the uploads need the tokens that NewPlayer returns. The clock
 * moves only when a test advances it, so reply times are exact offsets from kStart and the order
 * of first uploads is certain.
 */
#include "tests/server/harness.hpp"

namespace servertest {
namespace {

class Rank : public ServerFixture {
protected:
    // Derives the other ranked values from level and ce, so a board's numbers can be worked out:
    // level 900 gives pvp 9000 and answer 4. The icon goes up as the text "7" and comes back as
    // the number 7.
    core::PCode UploadRow(const std::string& token, const std::string& account, int32_t area,
                          int32_t level, float ce, const std::string& nick) {
        core::PCRank row;
        row.nick_name = nick;
        row.icon_path = "7";
        row.artstr = "少林";
        row.level = level;
        row.ce = ce;
        row.pvp = level * 10;
        row.endles = ce / 2;
        row.answer = level % 7;
        row.areaId = area;
        return Upload(token, account, core::ToJson(row), "updateRank");
    }
    core::QueryValue Query(const std::string& token, const std::string& areas,
                           const std::string& type, int32_t limit = 100) {
        core::PGRank q;
        q.token = token;
        q.areaId = areas;
        q.rankType = type;
        q.limit = limit;
        Reply r = PostRecord("getRank", q);
        core::QueryValue v;
        // Set before parsing, so a reply that cannot be read is not mistaken for a "200".
        v.code = "unread";
        EXPECT_TRUE(core::FromJson(std::string_view(r.body), v).ok) << r.body;
        return v;
    }
};

TEST_F(Rank, RowsComeBestFirstOverTheListedAreas) {
    StartServer();
    struct Player {
        const char* account;
        int32_t area;
        int32_t level;
        float ce;
    };
    // r2 leads by level and r3 by ce, so a board sorted by the wrong column shows. r4 beats them
    // all but is in area 3, so it would come first if the area filter failed.
    const Player players[] = {
        {"r1", 1, 300, 5e6f},
        {"r2", 2, 500, 1e6f},
        {"r3", 1, 400, 9e6f},
        {"r4", 3, 900, 1e9f},
    };
    std::string token;
    for (const Player& p : players) {
        // Keeps the last token only. The queries below are therefore asked by r4 of area 3, which
        // shows that a player may read boards of other areas.
        token = NewPlayer(p.account, p.area);
        ASSERT_EQ(UploadRow(token, p.account, p.area, p.level, p.ce, p.account).code, "200");
        clock_.Advance(1);
    }
    core::QueryValue byLevel = Query(token, "1,2", "level");
    EXPECT_EQ(byLevel.code, "200");
    // Four uploads, each followed by one second.
    EXPECT_EQ(byLevel.time, kStart + 4);
    ASSERT_EQ(byLevel.rank.size(), 3u);  // area 3 is not asked for
    const char* expected[] = {"r2", "r3", "r1"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(byLevel.rank[i].rank, i + 1);
        EXPECT_EQ(byLevel.rank[i].nickName, expected[i]) << i;
        EXPECT_EQ(byLevel.rank[i].iconPath, 7);
        EXPECT_EQ(byLevel.rank[i].artstr, "少林");
    }
    EXPECT_EQ(byLevel.rank[0].value, 500.0f);
    EXPECT_EQ(byLevel.rank[0].areaId, 2);

    core::QueryValue byCe = Query(token, "1", "ce");
    ASSERT_EQ(byCe.rank.size(), 2u);
    EXPECT_EQ(byCe.rank[0].nickName, "r3");
    EXPECT_EQ(byCe.rank[0].value, 9e6f);
    EXPECT_EQ(Query(token, "1", "answer").rank.size(), 2u);
    EXPECT_EQ(Query(token, "3", "pvp").rank[0].value, 9000.0f);
}

TEST_F(Rank, TheLimitHoldsAndAReuploadReplacesTheRow) {
    StartServer();
    std::vector<std::string> tokens;
    // Five players more than a reply may hold. p0 to p4 share level 100 and the rest have 100 + i,
    // so p104 leads with 204 and the hundred rows end at p5 with 105.
    for (int i = 0; i < 105; ++i) {
        std::string account = "p" + std::to_string(i);
        tokens.push_back(NewPlayer(account, 1));
        ASSERT_EQ(UploadRow(tokens.back(), account, 1, 100 + (i < 5 ? 0 : i), 1, account).code,
                  "200");
        clock_.Advance(1);
    }
    core::QueryValue all = Query(tokens[0], "1", "level", 1000);
    ASSERT_EQ(all.rank.size(), 100u);  // never more than 100 rows
    EXPECT_EQ(all.rank[0].nickName, "p104");
    EXPECT_EQ(all.rank[99].rank, 100);
    core::QueryValue few = Query(tokens[0], "1", "level", 3);
    ASSERT_EQ(few.rank.size(), 3u);
    // p3 stood at level 100, outside the first hundred; 940 puts it ahead of p104's 204.
    ASSERT_EQ(UploadRow(tokens[3], "p3", 1, 940, 1, "p3").code,
              "200");  // re-upload replaces the row
    core::QueryValue top = Query(tokens[0], "1", "level", 2);
    EXPECT_EQ(top.rank[0].nickName, "p3");
    EXPECT_EQ(top.rank[1].nickName, "p104");
}

TEST_F(Rank, AKeptBoardAnswersWithTheTimeOfEachRequestUntilAnUploadChangesIt) {
    StartServer();
    std::string a = NewPlayer("kept-a", 1), b = NewPlayer("kept-b", 1);
    ASSERT_EQ(UploadRow(a, "kept-a", 1, 300, 1, "a").code, "200");
    core::PGRank q;
    q.token = a;
    q.areaId = "1";
    q.rankType = "level";
    // Fills the kept board. The next request comes seven seconds later with no upload between, so
    // only the time may differ.
    const Reply first = PostRecord("getRank", q);
    clock_.Advance(7);
    const Reply again = PostRecord("getRank", q);  // from the kept board
    core::QueryValue v;
    ASSERT_TRUE(core::FromJson(std::string_view(again.body), v).ok) << again.body;
    EXPECT_EQ(again.body, core::ToJson(v));  // exactly as the writer writes the reply
    EXPECT_EQ(v.time, kStart + 7);
    ASSERT_EQ(v.rank.size(), 1u);
    // Compares all that stands before the last "time" key. Searching from the end finds the
    // reply's own field even if a row held the same text.
    EXPECT_EQ(first.body.substr(0, first.body.rfind("\"time\":")),
              again.body.substr(0, again.body.rfind("\"time\":")));
    // An upload to the area: the next request reads the board afresh.
    ASSERT_EQ(UploadRow(b, "kept-b", 1, 400, 1, "b").code, "200");
    const Reply changed = PostRecord("getRank", q);
    ASSERT_TRUE(core::FromJson(std::string_view(changed.body), v).ok) << changed.body;
    ASSERT_EQ(v.rank.size(), 2u);
    EXPECT_EQ(v.rank[0].nickName, "b");
    EXPECT_EQ(changed.body, core::ToJson(v));
}

TEST_F(Rank, EqualValuesAreOrderedByFirstUpload) {
    StartServer();
    std::string a = NewPlayer("tie-a", 1), b = NewPlayer("tie-b", 1);
    // tie-b uploads first although tie-a was created first and sorts first by name, so only the
    // upload order can put b on top.
    ASSERT_EQ(UploadRow(b, "tie-b", 1, 200, 1, "b").code, "200");
    clock_.Advance(5);
    ASSERT_EQ(UploadRow(a, "tie-a", 1, 200, 1, "a").code, "200");
    core::QueryValue q = Query(a, "1", "level");
    ASSERT_EQ(q.rank.size(), 2u);
    EXPECT_EQ(q.rank[0].nickName, "b");
    EXPECT_EQ(q.rank[1].nickName, "a");
}

TEST_F(Rank, UploadsAndQueriesAreValidated) {
    StartServer();
    std::string token = NewPlayer("area4", 4);
    // Area 4 is filed under 3 (merged); any other area is refused.
    EXPECT_EQ(UploadRow(token, "area4", 3, 150, 1, "x").code, "200");
    EXPECT_EQ(UploadRow(token, "area4", 4, 150, 1, "x").code, "200");
    EXPECT_EQ(UploadRow(token, "area4", 5, 150, 1, "x").code, "403");
    core::PCRank bad;
    // Level and area are valid here, so the icon, which must read as a number, is the only cause
    // for the 400.
    bad.icon_path = "seven";
    bad.level = 150;
    bad.areaId = 4;
    core::PCode c = Upload(token, "area4", core::ToJson(bad), "updateRank");
    EXPECT_EQ(c.code, "400");
    EXPECT_NE(c.message.find("icon_path"), std::string::npos) << c.message;

    // artstr is a field of the row but not one that can be ranked by. The type has to be one of
    // the known names, so the SQL text is refused like any other unknown word.
    for (const char* type : {"artstr", "", "level; DROP TABLE ranks"}) {
        core::PGRank q;
        q.token = token;
        q.areaId = "4";
        q.rankType = type;
        Reply r = PostRecord("getRank", q);
        // Thirty bytes are too few for a board with a row in it, so this shows that none was sent
        // without fixing the wording of the refusal.
        EXPECT_LE(r.body.size(), 30u) << type << ": " << r.body;
    }
    // Among these are a letter, a list ending in a comma and a list of five areas.
    for (const char* areas : {"a", "1,", "1,2,3,4,5", ""}) {
        core::PGRank q;
        q.token = token;
        q.areaId = areas;
        q.rankType = "level";
        Reply r = PostRecord("getRank", q);
        EXPECT_LE(r.body.size(), 30u) << areas << ": " << r.body;
    }
    // The player uploaded under area 3 and then under area 4, yet has one row: the two are not
    // counted as separate entries.
    EXPECT_EQ(Query(token, "3,4", "level").rank.size(), 1u);
}

// The rankings take roles of level 100 to 949, the range the game enters them from.
TEST_F(Rank, OnlyLevelsTheGameRanksAreTaken) {
    StartServer();
    std::string token = NewPlayer("gate", 2);
    const struct {
        int32_t level;
        // Both ends of the range are taken and their neighbours refused. The refused 950 and -5
        // come after the accepted 949, so the board read at the end would show it if either had
        // been stored.
        const char* code;
    } rows[] = {{99, "403"}, {100, "200"}, {949, "200"}, {950, "403"}, {-5, "403"}};
    for (const auto& row : rows) {
        core::PCode c = UploadRow(token, "gate", 2, row.level, 1, "g");
        EXPECT_EQ(c.code, row.code) << row.level << ": " << c.message;
        if (c.code == std::string("403")) {
            EXPECT_NE(c.message.find("100级以上才可以进入排行榜"), std::string::npos) << c.message;
        }
    }
    core::QueryValue q = Query(token, "1,2", "level");  // area 2 reads with area 1 (merged)
    ASSERT_EQ(q.rank.size(), 1u);
    EXPECT_EQ(q.rank[0].value, 949);  // the refused rows changed nothing
    EXPECT_EQ(q.rank[0].areaId, 2);
}

}  // namespace
}  // namespace servertest
