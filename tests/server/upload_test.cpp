// Cloud saves and shared records: what is acknowledged reads back unchanged, and what a
// token may not write, or what does not check out, is refused and changes nothing.
#include <atomic>
#include <random>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/codec/encryption_code.hpp"
#include "core/records/shared_world.hpp"
#include "tests/server/harness.hpp"

namespace servertest {
namespace {

// Builds a complete player save around three parts that the caller has already encoded. The
// default notice, one restore used of one allowed, equals what the server holds for a new player,
// so tests that leave it alone claim no change in credits. The other fields are fixed filler that
// no test here reads back.
core::PGSave OwnSave(const std::string& pd1, const std::string& pd2, const std::string& pd3,
                     const std::string& notice = R"({"currentDownLoad":1,"maxDownLoad":1})") {
    core::PGSave s;
    s.playerData1 = pd1;
    s.playerData2 = pd2;
    s.playerData3 = pd3;
    s.notice = notice;
    s.version = "韩立";
    s.reCloud = "150";
    s.reward = "2.2.80Android";
    s.readNum = "1767225600";
    return s;
}

// Encodes the record into playerData1 and leaves the other parts at their defaults, because a
// shared record that also fills playerData2 is refused with 400.
std::string SharedEnvelope(const std::string& recordJson) {
    core::PGSave s;
    s.playerData1 = SaveString(recordJson);
    return core::ToJson(s);
}

// Reads the row straight from storage instead of through a login, so a before and after comparison
// does not depend on what the server chooses to answer. The account must already have a row in
// that area, since the lookup result is dereferenced at once.
std::string StoredShared(ServerFixture& f, server::Storage& storage, const std::string& account,
                         int32_t area) {
    (void)f;
    return core::EncryptionCode::DecompressString(storage.FindRole(account, area)->playerData1);
}

class Uploads : public ServerFixture {};

TEST_F(Uploads, ACloudSaveReadsBackByteForByte) {
    StartServer();
    // NewPlayer returns the token for uploads; the later logins rely on it having set the password
    // to pw123456.
    std::string token = NewPlayer("judy", 2);
    const std::string pd1 = RoleSave("韩立", 60000, 1), pd2 = EquipmentBagSave(500, 2),
                      pd3 = ItemBagSave(800, 3);
    // Guards the premise: the round trip has to be shown on a large encoded part, not a trivial
    // one.
    ASSERT_GT(pd1.size(), 30000u);
    // Moves the clock off the registration time, so a stored time of kStart would show up as
    // wrong.
    clock_.Advance(90000);
    core::PCode ok = ServerFixture::Upload(token, "judy", core::ToJson(OwnSave(pd1, pd2, pd3)));
    ASSERT_EQ(ok.code, "200") << ok.message;
    EXPECT_EQ(ok.time, kStart + 90000);

    // Two periods are 169720, so login time minus upload time divides to 2. Had the row kept its
    // registration time, the gap would be 259720 and the quotient 3.
    clock_.Advance(84860 * 2);
    core::PGData login = Login("judy", "pw123456", 2);
    ASSERT_EQ(login.code, 200);
    EXPECT_EQ(login.roleInfo.playerData1, pd1);
    EXPECT_EQ(login.roleInfo.playerData2, pd2);
    EXPECT_EQ(login.roleInfo.playerData3, pd3);
    // The stored time is the upload's, so the game's offline count sees two periods.
    EXPECT_EQ(login.roleInfo.time, kStart + 90000);
    EXPECT_EQ((login.time - login.roleInfo.time) / 84860, 2);
}

TEST_F(Uploads, RestoreCreditsAreTheServers) {
    StartServer();
    std::string token = NewPlayer("ken", 1);
    // Granting credits goes by role id, not by account name, and a login is where the test learns
    // it.
    int64_t roleId = Login("ken", "pw123456", 1).roleInfo.roleId;
    const std::string s = SaveString("{}");
    // The client tries to hand itself ten restores and to forget one it used.
    core::PCode c = ServerFixture::Upload(
        token, "ken", core::ToJson(OwnSave(s, s, s, R"({"currentDownLoad":0,"maxDownLoad":10})")));
    ASSERT_EQ(c.code, "200") << c.message;
    // The upload succeeds, yet its claim of 0 used out of 10 leaves no trace: the count does not
    // go down and the maximum does not go up.
    EXPECT_EQ(Login("ken", "pw123456", 1).roleInfo.notice,
              R"({"currentDownLoad":1,"maxDownLoad":1})");
    // A grant made on the server side raises only the maximum, from 1 to 2; the used count stays
    // at 1.
    ASSERT_TRUE(service_->GrantCredits(roleId, 1).ok);
    EXPECT_EQ(Login("ken", "pw123456", 1).roleInfo.notice,
              R"({"currentDownLoad":1,"maxDownLoad":2})");
    // A restore spends one: the upload that follows carries it.
    ServerFixture::Upload(
        token, "ken", core::ToJson(OwnSave(s, s, s, R"({"currentDownLoad":2,"maxDownLoad":2})")));
    // Going from 1 used to 2 stays within the granted maximum of 2, so this change from the client
    // is kept.
    EXPECT_EQ(Login("ken", "pw123456", 1).roleInfo.notice,
              R"({"currentDownLoad":2,"maxDownLoad":2})");
    // An unreadable notice fails the whole upload, and the message must name the field at fault.
    core::PCode bad =
        ServerFixture::Upload(token, "ken", core::ToJson(OwnSave(s, s, s, "not json")));
    EXPECT_EQ(bad.code, "400");
    EXPECT_NE(bad.message.find("notice"), std::string::npos) << bad.message;
}

TEST_F(Uploads, ATokenWritesOnlyWhatItOwns) {
    StartServer();
    const std::string mine = SaveString(R"({"who":"mallory"})");
    const std::string theirs = SaveString(R"({"who":"niaj"})");
    // Registers the victim with known parts, so the comparison at the end can tell them from
    // mallory's.
    ASSERT_EQ(Register("niaj", "niaj-pass", 1, theirs, theirs, theirs).code, "200");
    std::string token = NewPlayer("mallory", 1);
    std::string gangBefore = StoredShared(*this, *storage_, "HVCDK4309", 1);

    struct Row {
        const char* name;
        std::string token, account, payload, endpoint;
    };
    // The fixed accounts log in with "fixed-" plus their name, each in its own area, and get
    // tokens just as players do.
    core::PGData guild = Login("HVCDK4309", "fixed-HVCDK4309", 1);
    core::PGData seaBoss = Login("PoMieACC1000", "fixed-PoMieACC1000", 222);
    ASSERT_EQ(guild.code, 200);
    ASSERT_EQ(seaBoss.code, 200);
    // Each row pairs a genuine token with a target it may not write. The payloads are well formed,
    // so the expected 403 speaks of ownership and not of a bad body. The last row names the
    // token's own account: a fixed account may not have a rank row even for itself.
    const Row rows[] = {
        {"player names another player", token, "niaj", core::ToJson(OwnSave(mine, mine, mine)),
         "update"},
        {"player names the guild account", token, "HVCDK4309", SharedEnvelope("{}"), "update"},
        {"guild token names the world boss", guild.token, "YHYFGEKU3",
         SharedEnvelope(core::ToJson(core::WorldBoss{})), "update"},
        {"guild token names a player", guild.token, "niaj", core::ToJson(OwnSave(mine, mine, mine)),
         "update"},
        {"sea boss under the partner-mode name the client does not send", seaBoss.token, "TEAMCOPY",
         SharedEnvelope("{}"), "update"},
        {"player rank row for another player", token, "niaj", core::ToJson(core::PCRank{}),
         "updateRank"},
        {"fixed account rank row", guild.token, "HVCDK4309", core::ToJson(core::PCRank{}),
         "updateRank"},
    };
    for (const Row& row : rows) {
        core::PCode c = ServerFixture::Upload(row.token, row.account, row.payload, row.endpoint);
        EXPECT_EQ(c.code, "403") << row.name << ": " << c.message;
    }
    // Checked after all rows have run, so a row that answered 403 but still wrote would be caught
    // here.
    core::PGData niaj = Login("niaj", "niaj-pass", 1);
    EXPECT_EQ(niaj.roleInfo.playerData1, theirs);
    EXPECT_EQ(StoredShared(*this, *storage_, "HVCDK4309", 1), gangBefore);
}

TEST_F(Uploads, SharedRecordsLandInTheAccountOfTheToken) {
    StartServer();
    // The faction war uploads under the name "SanGUO" with the token of its own account;
    // the brawl's record of "SanGUO" must not be touched.
    std::string brawlBefore = StoredShared(*this, *storage_, "SanGUO", 7);
    // Each upload signs its player up: a row of its own, which is what a player writes.
    const std::string own = NewPlayer("signer", 222);
    const int32_t roleId = Login("signer", "pw123456", 222).roleInfo.roleId;
    // Adds the signer to the record's player list and returns the new text. A missing list is
    // created by the push; a "player" value of another type would throw.
    auto signedUp = [&](const std::string& record) {
        nlohmann::json j = nlohmann::json::parse(record);
        j["player"].push_back({{"id", roleId}, {"nick", "甲"}});
        return j.dump();
    };
    core::PGData war = Login("FYZB0001", "fixed-FYZB0001", 222);
    ASSERT_EQ(war.code, 200);
    // Starts from the record the server handed out, so the sign-up is the only change the upload
    // carries.
    const std::string warRecord =
        signedUp(core::EncryptionCode::DecompressString(war.roleInfo.playerData1));
    core::PCode c =
        ServerFixture::Upload(war.token, "SanGUO", SharedEnvelope(warRecord), "update", own);
    ASSERT_EQ(c.code, "200") << c.message;
    // The token decides where the record lands: the text is under FYZB0001 in area 222, although
    // the upload named "SanGUO".
    EXPECT_EQ(StoredShared(*this, *storage_, "FYZB0001", 222), warRecord);
    EXPECT_EQ(StoredShared(*this, *storage_, "SanGUO", 7), brawlBefore);

    core::PGData sea = Login("PoMieACC1000", "fixed-PoMieACC1000", 222);
    // The sea boss's row records one fight of the server's today.
    nlohmann::json seaJson = nlohmann::json::parse(
        signedUp(core::EncryptionCode::DecompressString(sea.roleInfo.playerData1)));
    // Entry 0 is the signer's own only while the list was empty before the sign-up. The date is
    // written by hand and must match the day the test clock stands on.
    seaJson["player"][0]["time"] = {"2026/01/01"};
    const std::string seaRecord = seaJson.dump();
    ASSERT_EQ(
        ServerFixture::Upload(sea.token, "UBVEUAIW", SharedEnvelope(seaRecord), "update", own).code,
        "200");
    // Reads back through a login this time, which shows that the next client is given the record
    // uploaded under the name UBVEUAIW.
    core::PGData again = Login("PoMieACC1000", "fixed-PoMieACC1000", 222);
    EXPECT_EQ(core::EncryptionCode::DecompressString(again.roleInfo.playerData1), seaRecord);

    // Last upload wins, as the game expects of shared records.
    core::Gang gang;
    // Both uploads use one token with no login between them, so the second must replace the first
    // without a fresh session.
    gang.gangNickname = "青云门";
    core::PGData g = Login("HVCDK4310", "fixed-HVCDK4310", 1);
    ASSERT_EQ(ServerFixture::Upload(g.token, "HVCDK4310", SharedEnvelope(core::ToJson(gang))).code,
              "200");
    gang.gangNickname = "天音寺";
    ASSERT_EQ(ServerFixture::Upload(g.token, "HVCDK4310", SharedEnvelope(core::ToJson(gang))).code,
              "200");
    core::Gang stored;
    ASSERT_TRUE(
        core::FromJson(std::string_view(StoredShared(*this, *storage_, "HVCDK4310", 1)), stored)
            .ok);
    EXPECT_EQ(stored.gangNickname, "天音寺");
}

TEST_F(Uploads, UploadsThatDoNotCheckOutAreRefusedAndChangeNothing) {
    // Limits have to be set before StartServer. This one is 1048576 bytes, a 64th of what the bomb
    // below unpacks to.
    settings_.limits.maxDecompressedBytes = 1 << 20;
    StartServer();
    std::string token = NewPlayer("olivia", 1);
    const std::string good = SaveString("{}");
    // Gives olivia a known good save, which the refused uploads must leave in place.
    ASSERT_EQ(ServerFixture::Upload(token, "olivia", core::ToJson(OwnSave(good, good, good))).code,
              "200");
    core::PGData world = Login("YHYFGEKU3", "fixed-YHYFGEKU3", 6);
    std::string worldBefore = StoredShared(*this, *storage_, "YHYFGEKU3", 6);

    // 64 MiB of zeros: a few kilobytes on the wire, far past the inflation cap.
    const std::string bomb = core::EncryptionCode::CompressString(std::string(64 << 20, '0'));
    // Fewer than 200000 encoded characters stand for 67108864, a ratio of more than 335 to one.
    ASSERT_LT(bomb.size(), 200000u);
    // Encoded properly, so it unpacks without trouble and can fail only when its content is
    // parsed.
    std::string notJson = SaveString("this is not JSON");
    struct Row {
        const char* name;
        std::string token, account, payload;
        // Text the refusal must contain. It ties each row to the check it is meant to reach; a 400
        // given for another reason fails the test.
        const char* mentions;
    };
    core::PGSave wrongType;
    wrongType.playerData1 = SaveString(R"({"copyLV":"ten"})");
    // The copied playerData1 is replaced with a valid world boss, which leaves the filled
    // playerData2 as the only thing wrong.
    core::PGSave withBags = wrongType;
    withBags.playerData1 = SaveString(core::ToJson(core::WorldBoss{}));
    withBags.playerData2 = good;
    const Row rows[] = {
        {"gzip bomb", token, "olivia", core::ToJson(OwnSave(bomb, good, good)), "playerData1"},
        {"not base64", token, "olivia", core::ToJson(OwnSave(good, "H4sIAA!!!", good)),
         "playerData2"},
        {"not JSON inside", token, "olivia", core::ToJson(OwnSave(good, good, notJson)),
         "playerData3"},
        {"empty part would wipe the save", token, "olivia", core::ToJson(OwnSave(good, "", good)),
         "playerData2"},
        {"payload not a PGSave", token, "olivia", "[1,2]", "update"},
        {"world boss of the wrong shape", world.token, "YHYFGEKU3", core::ToJson(wrongType),
         "copyLV"},
        {"world boss bomb", world.token, "YHYFGEKU3",
         [&] {
             // Built by hand because SharedEnvelope would encode the bomb a second time, and
             // unpacking it once would then yield only the short encoded text.
             core::PGSave s;
             s.playerData1 = bomb;
             return core::ToJson(s);
         }(),
         "playerData1"},
        {"shared record with bag strings", world.token, "YHYFGEKU3", core::ToJson(withBags),
         "playerData2"},
    };
    for (const Row& row : rows) {
        core::PCode c = ServerFixture::Upload(row.token, row.account, row.payload);
        EXPECT_EQ(c.code, "400") << row.name << ": " << c.message;
        EXPECT_NE(c.message.find(row.mentions), std::string::npos) << row.name << ": " << c.message;
    }
    EXPECT_EQ(Login("olivia", "pw123456", 1).roleInfo.playerData1, good);
    EXPECT_EQ(StoredShared(*this, *storage_, "YHYFGEKU3", 6), worldBefore);
}

TEST_F(Uploads, AnOversizedBodyGetsTheRefusalTheGameReads) {
    // A limit of 65536 bytes, set before the server starts.
    settings_.maxBodyBytes = 64 * 1024;
    StartServer();
    std::string token = NewPlayer("peggy", 1);
    const std::string s = SaveString("{}");
    ASSERT_EQ(ServerFixture::Upload(token, "peggy", core::ToJson(OwnSave(s, s, s))).code, "200");
    core::PGSave big = OwnSave(s, s, s);
    // This part alone is 71686 characters, so the body is over the limit before any JSON is
    // wrapped round it.
    big.playerData1 = "H4sIAA" + std::string(70 * 1024, 'A');
    core::UpRole up;
    up.update = core::ToJson(big);
    up.account = "peggy";
    up.token = token;
    // Posts directly to see the HTTP status as well: the refusal travels as status 200 with the
    // code 413 inside the body.
    Reply r = PostRecord("update", up);
    ASSERT_EQ(r.status, 200) << r.error;
    core::PCode c;
    ASSERT_TRUE(core::FromJson(std::string_view(r.body), c).ok) << r.body;
    EXPECT_EQ(c.code, "413");
    EXPECT_NE(c.message.find("数据过大"), std::string::npos) << c.message;
    EXPECT_EQ(Login("peggy", "pw123456", 1).roleInfo.playerData1, s);

    // The same limit on login must answer in the login reply's own shape, where the code is a
    // number and not a string.
    core::PlayerData login;
    login.account = std::string(70 * 1024, 'x');
    Reply l = PostRecord("login", login);
    core::PGData d;
    ASSERT_TRUE(core::FromJson(std::string_view(l.body), d).ok) << l.body;
    EXPECT_EQ(d.code, 413);
    // A body sent gzip-encoded is taken as it comes, never inflated: no bomb goes off,
    // and the bytes are refused as what they are, not JSON.
    httplib::Client raw("127.0.0.1", port_);
    // Unpacked, this would be 50331648 spaces, far over the limit. Expecting 400 and not 413 below
    // is what shows that the body was judged as sent.
    const std::string zipped = core::EncryptionCode::Compress(std::string(48 << 20, ' '));
    ASSERT_LT(zipped.size(), settings_.maxBodyBytes);  // refused for what it is, not its size
    auto bomb = raw.Post("/update", httplib::Headers{{"Content-Encoding", "gzip"}}, zipped,
                         "application/x-www-form-urlencoded");
    // The result is empty when the transport fails, so it must be checked before its body is read.
    ASSERT_TRUE(bomb);
    ASSERT_TRUE(core::FromJson(std::string_view(bomb->body), c).ok) << bomb->body;
    EXPECT_EQ(c.code, "400");
    // The server goes on serving after closing those connections.
    EXPECT_EQ(Get("time").status, 200);
}

TEST_F(Uploads, ABodyIsJsonWhateverItsContentTypeSays) {
    StartServer();
    std::string token = NewPlayer("quinn", 1);
    core::PlayerData p;
    p.account = "quinn";
    p.password = "pw123456";
    p.areaId = 1;
    // The same login body goes out under each type, so only the header can make a difference.
    for (const char* type :
         {"application/json", "text/plain", "application/x-www-form-urlencoded"}) {
        Reply r = PostRaw("login", core::ToJson(p), type);
        core::PGData d;
        ASSERT_TRUE(core::FromJson(std::string_view(r.body), d).ok) << type;
        EXPECT_EQ(d.code, 200) << type;
    }
    // A form body beyond the HTTP library's own form limit of 8 KiB still reaches us.
    const std::string role = RoleSave("quinn", 20000, 9), bag = EquipmentBagSave(200, 9);
    // Makes sure the role part by itself passes 8192 bytes; otherwise the form limit would not be
    // put to the test.
    ASSERT_GT(role.size(), 8192u);
    EXPECT_EQ(
        ServerFixture::Upload(token, "quinn", core::ToJson(OwnSave(role, bag, ItemBagSave(50, 9))))
            .code,
        "200");
}

}  // namespace
}  // namespace servertest

namespace servertest {
namespace {

// Many players saving at once: every acknowledged save is the one the next login returns.
TEST_F(Uploads, ConcurrentSavesAreNeitherLostNorCrossed) {
    StartServer();
    constexpr int kPlayers = 12, kRounds = 15;
    std::vector<std::string> tokens;
    // All tokens are collected before the first thread starts. The threads then only read the
    // vector, so it needs no lock.
    for (int p = 0; p < kPlayers; ++p) tokens.push_back(NewPlayer("c" + std::to_string(p), 1));
    std::atomic<int> mismatches{0}, refused{0};
    std::vector<std::thread> threads;
    // The player index is captured by value because the loop goes on changing it; the rest is
    // captured by reference and outlives the threads, which are joined below.
    for (int p = 0; p < kPlayers; ++p)
        threads.emplace_back([&, p] {
            httplib::Client client("127.0.0.1", port_);
            const std::string account = "c" + std::to_string(p);
            for (int round = 0; round < kRounds; ++round) {
                // The text is unique to player and round, such as {"player":3,"round":7}, so both
                // a stale save and another player's save differ from it.
                const std::string s = SaveString("{\"player\":" + std::to_string(p) +
                                                 ",\"round\":" + std::to_string(round) + "}");
                core::UpRole up;
                up.update = core::ToJson(OwnSave(s, s, s));
                up.account = account;
                up.token = tokens[p];
                auto r =
                    client.Post("/update", core::ToJson(up), "application/x-www-form-urlencoded");
                core::PCode code;
                if (!r || !core::FromJson(std::string_view(r->body), code).ok ||
                    code.code != "200") {
                    // A refused save makes no promise about what the next login returns, so it is
                    // counted apart and the login is skipped.
                    ++refused;
                    continue;
                }
                // Only this thread writes this account, so the login must return exactly the save
                // just acknowledged.
                core::PlayerData me;
                me.account = account;
                me.password = "pw123456";
                me.areaId = 1;
                auto l =
                    client.Post("/login", core::ToJson(me), "application/x-www-form-urlencoded");
                core::PGData login;
                // A failed or unreadable login counts as a mismatch too. Comparing the first and
                // third parts also catches a row put together from two different saves.
                if (!l || !core::FromJson(std::string_view(l->body), login).ok ||
                    login.roleInfo.playerData1 != s || login.roleInfo.playerData3 != s)
                    ++mismatches;
            }
        });
    // The join comes before the counters are read, so the totals cover all 180 rounds.
    for (auto& t : threads) t.join();
    EXPECT_EQ(refused.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace servertest
