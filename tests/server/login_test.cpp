// Accounts, login and reads, as the game's boot chain meets them.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include "core/codec/encryption_code.hpp"
#include "core/text/text.hpp"
#include "server/certificate.hpp"
#include "tests/server/harness.hpp"

namespace servertest {
namespace {

core::PGRole NoticeRequest(const std::string& area, const std::string& token) {
    core::PGRole r;
    r.account = "MpxkrdLaetzeg";
    r.areaId = area;
    r.token = token;
    return r;
}

class LoginFlow : public ServerFixture {};

// The boot as the game runs it, over TLS trusted through the generated certificate: the
// newest area from the notice of area 1, a first login that the server does not know,
// the registration, the login, and the notice of the player's area.
TEST_F(LoginFlow, BootChainOverHttps) {
    StartServer(/*tls=*/true);

    Reply first = PostRecord("getRole", NoticeRequest("1", ""));
    ASSERT_EQ(first.status, 200) << first.error;
    ASSERT_GT(first.body.size(), 30u);
    core::PlayerData noticeAccount;
    ASSERT_TRUE(core::FromJson(std::string_view(first.body), noticeAccount).ok);
    ASSERT_NE(noticeAccount.playerData1.find("H4sIAA"), std::string::npos);
    EXPECT_GE(noticeAccount.time, kStart);
    core::PGSave notice;
    ASSERT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::DecompressString(
                                   noticeAccount.playerData1)),
                               notice)
                    .ok);
    std::string text = core::EncryptionCode::DecompressString(notice.playerData1);
    EXPECT_EQ(core::SplitCopies(text, "^")[1], "3");  // the newest area the boot reads
    EXPECT_EQ(notice.playerData2, "2.2.80");
    EXPECT_GE(core::SplitCopies(text, "￥").size(), 5u);
    EXPECT_GE(core::SplitCopies(core::SplitCopies(text, "￥")[0], "^").size(), 6u);

    const std::string account = "4850525456X";
    core::PGData unknown = Login(account, "49515355", 3);
    EXPECT_NE(unknown.code, 200);
    EXPECT_NE(unknown.message.find("服务器查询异常"), std::string::npos) << unknown.message;

    const std::string second = account + "4951535";  // the second derived account
    core::PCode reg = Register(second, "49515355", 3);
    EXPECT_EQ(reg.code, "200") << reg.message;
    EXPECT_GE(reg.time, kStart);

    core::PGData login = Login(second, "49515355", 3);
    ASSERT_EQ(login.code, 200) << login.message;
    EXPECT_EQ(login.token.size(), 64u);
    EXPECT_EQ(login.time, kStart);
    EXPECT_EQ(login.roleInfo.account, second);
    EXPECT_EQ(login.roleInfo.password, "");
    EXPECT_EQ(login.roleInfo.areaId, 3);
    EXPECT_EQ(login.roleInfo.notice, R"({"currentDownLoad":1,"maxDownLoad":1})");
    EXPECT_EQ(login.roleInfo.last_ip, "127.0.0.1");
    EXPECT_GT(login.roleInfo.roleId, 0);

    Reply areaNotice = PostRecord("getRole", NoticeRequest("3", login.token));
    core::PlayerData n3;
    ASSERT_TRUE(core::FromJson(std::string_view(areaNotice.body), n3).ok) << areaNotice.body;
    EXPECT_NE(n3.playerData1.find("H4sIAA"), std::string::npos);
    core::YCNotice switches;
    ASSERT_TRUE(core::FromJson(std::string_view(n3.playerData2), switches).ok) << n3.playerData2;
    EXPECT_EQ(switches.maxArea, 3);
    EXPECT_EQ(n3.account, "");  // not the reader's own record

    Reply time = Get("time");
    core::GTime t;
    ASSERT_TRUE(core::FromJson(std::string_view(time.body), t).ok) << time.body;
    EXPECT_EQ(t.code, 200);
    EXPECT_EQ(t.time, kStart);
}

TEST_F(LoginFlow, AClientThatDoesNotTrustTheCertificateIsRefused) {
    StartServer(/*tls=*/true);
    // A client that trusts some other certificate, not the one this server made.
    TempDir other;
    server::GenerateSelfSignedCertificate(other.Path() / "cert.pem", other.Path() / "key.pem",
                                          {"127.0.0.1"}, {});
    httplib::SSLClient untrusting("127.0.0.1", port_);
    untrusting.set_ca_cert_path((other.Path() / "cert.pem").c_str());
    untrusting.enable_server_certificate_verification(true);
    httplib::Result r = untrusting.Get("/time");
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error(), httplib::Error::SSLServerVerification);
    httplib::Client plain("127.0.0.1", port_);  // plain HTTP on the TLS port gets nothing
    EXPECT_FALSE(plain.Get("/time"));
}

TEST_F(LoginFlow, RefusalsCarryThePhrasesTheGameLooksFor) {
    StartServer();
    std::string token = NewPlayer("alice", 1, "right-pass");
    core::PGData wrong = Login("alice", "wrong-pass", 1);
    EXPECT_EQ(wrong.code, 401);
    EXPECT_NE(wrong.message.find("账号或密码错误"), std::string::npos) << wrong.message;
    EXPECT_EQ(wrong.token, "");
    core::PGData otherArea = Login("alice", "right-pass", 2);  // records are keyed by area too
    EXPECT_NE(otherArea.message.find("服务器查询异常"), std::string::npos);
    Reply malformed = Post("login", "{not json");
    core::PGData m;
    ASSERT_TRUE(core::FromJson(std::string_view(malformed.body), m).ok) << malformed.body;
    EXPECT_EQ(m.code, 400);
    EXPECT_GT(malformed.body.size(), 30u);  // long enough to be read as a login reply
    Reply deep = Post("login", std::string(100000, '['));
    ASSERT_TRUE(core::FromJson(std::string_view(deep.body), m).ok) << deep.body;
    EXPECT_EQ(m.code, 400);
}

TEST_F(LoginFlow, DuplicateRegistrationLeavesTheStoredRecordUntouched) {
    StartServer();
    const std::string pd1 = RoleSave("first");
    const std::string pd2 = EquipmentBagSave(1), pd3 = ItemBagSave(2);
    ASSERT_EQ(Register("bob", "bob-pass", 1, pd1, pd2, pd3).code, "200");
    core::PCode again =
        Register("bob", "another-pass", 1, SaveString("{}"), SaveString(""), SaveString(""));
    EXPECT_NE(again.code, "200");
    EXPECT_NE(again.message.find("账号重复"), std::string::npos) << again.message;
    core::PGData login = Login("bob", "bob-pass", 1);
    ASSERT_EQ(login.code, 200);
    EXPECT_EQ(login.roleInfo.playerData1, pd1);
    EXPECT_EQ(login.roleInfo.playerData2, pd2);
    EXPECT_EQ(login.roleInfo.playerData3, pd3);
    EXPECT_EQ(Login("bob", "another-pass", 1).code, 401);
}

TEST_F(LoginFlow, RegistrationValidatesWhatItStores) {
    StartServer();
    struct Row {
        const char* name;
        std::string account, password, pd1;
        int32_t area;
        const char* code;
        const char* mentions;
    };
    const Row rows[] = {
        {"empty account", "", "pw-1234567", "", 1, "400", "account"},
        {"control character", "a\nb", "pw-1234567", "", 1, "400", "account"},
        {"empty password", "acc", "", "", 1, "400", "password"},
        {"negative area", "acc", "pw-1234567", "", -1, "400", "areaId"},
        {"corrupt save", "acc", "pw-1234567", "H4sIAAAA-not-base64", 1, "400", "playerData1"},
        // A fixed account's name is taken in every area, also where it has no record.
        {"notice account elsewhere", "MpxkrdLaetzeg", "pw-1234567", "", 99, "403", ""},
        {"guild account elsewhere", "HVCDK4309", "pw-1234567", "", 2, "403", ""},
    };
    for (const Row& row : rows) {
        core::PCode c = Register(row.account, row.password, row.area, row.pd1);
        EXPECT_EQ(c.code, row.code) << row.name << ": " << c.message;
        EXPECT_NE(c.message.find(row.mentions), std::string::npos) << row.name << ": " << c.message;
    }
    EXPECT_EQ(Login("MpxkrdLaetzeg", "pw-1234567", 99).code, 404);
}

TEST_F(LoginFlow, ABannedAccountGetsAnEmptyBodyAndItsTokensEnd) {
    StartServer();
    std::string token = NewPlayer("carol", 1);
    core::PGData login = Login("carol", "pw123456", 1);
    ASSERT_TRUE(service_->SetBanned(login.roleInfo.roleId, true).ok);
    core::PlayerData p;
    p.account = "carol";
    p.password = "pw123456";
    p.areaId = 1;
    Reply banned = PostRecord("login", p);
    EXPECT_EQ(banned.status, 200);
    EXPECT_EQ(banned.body, "");
    core::PGRole own;
    own.account = "carol";
    own.areaId = "1";
    own.token = token;
    core::PlayerData reply;
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", own).body), reply).ok);
    EXPECT_NE(reply.message.find("token"), std::string::npos) << reply.message;
    ASSERT_TRUE(service_->SetBanned(login.roleInfo.roleId, false).ok);
    EXPECT_EQ(Login("carol", "pw123456", 1).code, 200);
}

// Failed logins slow down rather than lock: an account's failures count from every
// address, a name nobody holds counts alike, each failure past the free ones makes the
// next check wait longer, and the owner's own device is held to its own count only.
TEST_F(LoginFlow, FailedLoginsSlowTheGuesserWithoutLockingTheOwnerOut) {
    settings_.accountThrottle = {3, 2, 60, 3600};
    settings_.addressThrottle = {6, 2, 60, 3600};
    settings_.deviceThrottle = {3, 2, 60, 3600};
    StartServer();
    NewPlayer("dave", 1, "dave-pass");  // logs in from 127.0.0.1: its known device
    NewPlayer("erin", 1, "erin-pass");
    // Guesses at dave from three other addresses: the free ones and one more are
    // checked, then every address waits, even with the right password.
    int checked = 0;
    for (int i = 0; i < 6; ++i) {
        source_ = "127.0.0." + std::to_string(2 + i % 3);
        core::PGData r = Login("dave", "guess", 1);
        if (r.code == 401) ++checked;
    }
    EXPECT_EQ(checked, 4);
    core::PGData held = Login("dave", "dave-pass", 1);
    EXPECT_EQ(held.code, 429);
    EXPECT_EQ(held.message.find("账号或密码错误"), std::string::npos)
        << "a wait must not send the game into its second-account retry";
    EXPECT_NE(held.message.find("登录失败次数过多，请稍后再试"), std::string::npos) << held.message;
    // The owner, from the device it plays on, is not kept out; nor is anybody else.
    source_ = "";
    EXPECT_EQ(Login("dave", "dave-pass", 1).code, 200);
    EXPECT_EQ(Login("erin", "erin-pass", 1).code, 200);
    // The wait grows: 2 s lets one more guess be checked, then 4 s are needed.
    source_ = "127.0.0.2";
    clock_.Advance(2);
    EXPECT_EQ(Login("dave", "guess", 1).code, 401);
    EXPECT_EQ(Login("dave", "guess", 1).code, 429);
    clock_.Advance(3);
    EXPECT_EQ(Login("dave", "guess", 1).code, 429);
    clock_.Advance(1);
    EXPECT_EQ(Login("dave", "guess", 1).code, 401);
    // A name nobody holds is counted like a held one: its answers stay "unknown" until
    // the wait, which reads as any other.
    source_ = "127.0.0.6";
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Login("nobody", "guess", 1).code, 404) << i;
    EXPECT_EQ(Login("nobody", "guess", 1).code, 429);
    // An address that failed too often waits for every account it did not log in
    // before; fixed accounts (their passwords ship with the game) only so.
    source_ = "127.0.0.7";
    for (int i = 0; i < 7; ++i) Login("guess" + std::to_string(i), "x", 1);
    EXPECT_EQ(Login("erin", "erin-pass", 1).code, 429);
    EXPECT_EQ(Login("SuoNa", "fixed-SuoNa", 7).code, 429);
    // A quiet hour forgets it all.
    clock_.Advance(3600);
    EXPECT_EQ(Login("SuoNa", "fixed-SuoNa", 7).code, 200);
    source_ = "127.0.0.3";
    EXPECT_EQ(Login("dave", "dave-pass", 1).code, 200);
}

// Under the server's own rule: 20 addresses guessing one account at once get a handful
// of guesses checked, not 200, and the owner's device logs in meanwhile.
TEST_F(LoginFlow, GuessesFromManyAddressesAreCheckedAFewTimesOnly) {
    StartServer();
    NewPlayer("frank", 1, "frank-pass");
    int checked = 0, waited = 0;
    for (int address = 0; address < 20; ++address) {
        source_ = "127.0.1." + std::to_string(address + 1);
        for (int i = 0; i < 10; ++i) {
            const int32_t code = Login("frank", "guess" + std::to_string(i), 1).code;
            checked += code == 401;
            waited += code == 429;
        }
    }
    std::cout << "[ login ] 200 guesses from 20 addresses: " << checked << " checked, " << waited
              << " told to wait\n";
    RecordProperty("guesses checked", checked);
    EXPECT_EQ(checked + waited, 200);
    EXPECT_LE(checked, settings_.accountThrottle.freeFailures + 1);
    source_ = "";
    EXPECT_EQ(Login("frank", "frank-pass", 1).code, 200);
}

TEST_F(LoginFlow, ManyTokensOfOneAccountAreValidAtOnceUntilTheyExpire) {
    settings_.tokenLifetime = 3600;
    StartServer();
    core::PGData a = Login("HVCDK4309", "fixed-HVCDK4309", 1);
    core::PGData b = Login("HVCDK4309", "fixed-HVCDK4309", 1);
    ASSERT_EQ(a.code, 200);
    ASSERT_EQ(b.code, 200);
    EXPECT_NE(a.token, b.token);
    core::PGRole read = NoticeRequest("1", a.token);
    read.account = "YHYFGEKU3";
    read.areaId = "6";
    for (const std::string& token : {a.token, b.token}) {
        read.token = token;
        core::PlayerData r;
        ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", read).body), r).ok);
        EXPECT_NE(r.playerData1.find("H4sIAA"), std::string::npos);
    }
    clock_.Advance(3599);
    EXPECT_EQ(Upload(a.token, "HVCDK4309", core::ToJson(core::PGSave{})).code,
              "400");  // still valid: refused only for content
    clock_.Advance(1);
    core::PCode expired = Upload(a.token, "HVCDK4309", core::ToJson(core::PGSave{}));
    EXPECT_EQ(expired.code, "401");
    EXPECT_NE(expired.message.find("token"), std::string::npos) << expired.message;
}

TEST_F(LoginFlow, EveryReadButTheNoticeNeedsAToken) {
    StartServer();
    std::string token = NewPlayer("frank", 1);
    core::PGRole guild = NoticeRequest("1", "");
    guild.account = "HVCDK4309";
    core::PlayerData r;
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", guild).body), r).ok);
    EXPECT_EQ(r.playerData1, "");
    EXPECT_NE(r.message.find("token"), std::string::npos);
    guild.token = std::string(64, 'a');  // well-formed, never issued
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", guild).body), r).ok);
    EXPECT_NE(r.message.find("token"), std::string::npos);
    guild.token = token;
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", guild).body), r).ok);
    EXPECT_NE(r.playerData1.find("H4sIAA"), std::string::npos);

    core::PGRole order;
    order.token = "1";
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("listOrder", order).body), r).ok);
    EXPECT_NE(r.message.find("token"), std::string::npos);

    core::PGRank rank;
    rank.areaId = "1";
    rank.rankType = "level";
    Reply q = PostRecord("getRank", rank);
    EXPECT_LE(q.body.size(), 30u) << "the game must read a refused ranking as a failure: "
                                  << q.body;
}

TEST_F(LoginFlow, AnotherPlayersRecordHidesAccountAddressAndCredits) {
    StartServer();
    const std::string pd1 = RoleSave("grace");
    ASSERT_EQ(Register("grace", "grace-pass", 1, pd1, SaveString(""), SaveString("")).code, "200");
    core::PGData grace = Login("grace", "grace-pass", 1);
    std::string viewer = NewPlayer("heidi", 1);

    core::PPR byId;
    byId.token = viewer;
    byId.roleId = grace.roleInfo.roleId;
    core::PlayerData seen;
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", byId).body), seen).ok);
    // The role save goes out with its identity fields blanked and packed again: the same
    // record (this one has no identity to blank), not the same bytes.
    EXPECT_EQ(nlohmann::json::parse(core::EncryptionCode::DecompressString(seen.playerData1)),
              nlohmann::json::parse(core::EncryptionCode::DecompressString(pd1)));
    EXPECT_EQ(seen.account, "");
    EXPECT_EQ(seen.last_ip, "");
    EXPECT_EQ(seen.notice, "");
    EXPECT_EQ(seen.time, kStart);  // a read carries the server's time

    byId.token = grace.token;  // the owner sees its own record whole
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", byId).body), seen).ok);
    EXPECT_EQ(seen.account, "grace");
    EXPECT_NE(seen.notice, "");

    byId.token = viewer;
    byId.roleId = 987654;
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", byId).body), seen).ok);
    EXPECT_EQ(seen.playerData1, "");
    EXPECT_NE(seen.message.find("服务器查询异常"), std::string::npos);
}

// The game copies the account name (most of the derived password) and the last address
// into the saved role; a viewer gets the save without them, the owner gets it whole.
TEST_F(LoginFlow, AnotherPlayersSaveStringCarriesNoAccountOrAddress) {
    StartServer();
    const nlohmann::json role = {
        {"nickName", "韩立"},
        {"level", 150.5},
        {"ip", "203.0.113.7"},
        {"account", "4850525456X4951535"},
        {"password", "49515355"},
        {"ce2", 1.5e19},
        {"id", "1"},
        {"pc", {{"account", "4850525456X4951535"}, {"passwor", "4951"}, {"level", 3}}},
        {"log", {{"account", "4850525456X"}, {"lv", 10010}}}};
    const std::string pd1 = SaveString(role.dump());
    ASSERT_EQ(Register("judy2", "judy-pass", 1, pd1, EquipmentBagSave(1), ItemBagSave(1)).code,
              "200");
    core::PGData owner = Login("judy2", "judy-pass", 1);
    std::string viewer = NewPlayer("mallory2", 1);

    core::PPR byId;
    byId.token = viewer;
    byId.roleId = owner.roleInfo.roleId;
    core::PlayerData seen;
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", byId).body), seen).ok);
    ASSERT_NE(seen.playerData1.find("H4sIAA"), std::string::npos);
    nlohmann::json served =
        nlohmann::json::parse(core::EncryptionCode::DecompressString(seen.playerData1));
    nlohmann::json expected = role;
    expected["ip"] = "";
    expected["account"] = "";
    expected["password"] = "";
    expected["pc"]["account"] = "";
    expected["pc"]["passwor"] = "";
    expected["log"]["account"] = "";
    EXPECT_EQ(served, expected);
    EXPECT_EQ(seen.playerData1.find("203.0.113.7"), std::string::npos);

    core::PGRole byName;  // the same by account name
    byName.account = "judy2";
    byName.areaId = "1";
    byName.token = viewer;
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", byName).body), seen).ok);
    EXPECT_EQ(nlohmann::json::parse(core::EncryptionCode::DecompressString(seen.playerData1)),
              expected);

    byId.token = owner.token;  // the owner's own download is the save as uploaded
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("getRole", byId).body), seen).ok);
    EXPECT_EQ(seen.playerData1, pd1);
    EXPECT_EQ(Login("judy2", "judy-pass", 1).roleInfo.playerData1, pd1);
}

TEST_F(LoginFlow, AdminLoginIsClosedToClients) {
    StartServer();
    core::PGData grace;
    NewPlayer("ivan", 1);
    core::DataDelete request;
    request.roleId = "1";
    request.secret = "anything";
    core::PGLogin reply;
    ASSERT_TRUE(core::FromJson(std::string_view(PostRecord("adminLogin", request).body), reply).ok);
    EXPECT_EQ(reply.code, 403);
    EXPECT_EQ(reply.roleInfo.account, "");
    EXPECT_EQ(reply.token, "");
}

TEST_F(LoginFlow, TestBuildsPlayInAreaZeroAndTheTestArea) {
    StartServer();
    for (int32_t area : {0, 12345}) {
        Reply notice = PostRecord("getRole", NoticeRequest(std::to_string(area), ""));
        core::PlayerData n;
        ASSERT_TRUE(core::FromJson(std::string_view(notice.body), n).ok);
        EXPECT_NE(n.playerData1.find("H4sIAA"), std::string::npos) << area;
        EXPECT_EQ(Register("tester", "tester-pass", area).code, "200") << area;
        EXPECT_EQ(Login("tester", "tester-pass", area).code, 200) << area;
    }
}

TEST_F(LoginFlow, NoticeAccountCannotBeLoggedInto) {
    StartServer();
    EXPECT_EQ(Login("MpxkrdLaetzeg", "", 1).code, 401);
    EXPECT_EQ(Login("MpxkrdLaetzeg", "guess", 1).code, 401);
}

// The rule itself: the wait after n failures, and what a key is told over time.
TEST(LoginThrottleRule, WaitsGrowFromTheFreeFailuresToTheCap) {
    const server::ThrottleRule rule{5, 2, 900, 3600};
    const std::pair<int, int64_t> delays[] = {{0, 0}, {1, 0},    {5, 0},    {6, 2},    {7, 4},
                                              {8, 8}, {13, 256}, {14, 512}, {15, 900}, {60, 900}};
    for (auto [failures, wait] : delays)
        EXPECT_EQ(server::ThrottleDelay(rule, failures), wait) << failures << " failures";

    server::LoginThrottle throttle({2, 10, 40, 100});
    struct Step {
        int64_t at;
        bool fail;      // a failure at this time (else only a look)
        int64_t waits;  // what Wait answers at this time, before the failure
    };
    const Step steps[] = {
        {0, true, 0},    {1, true, 0},     // free
        {2, true, 0},    {2, false, 10},   // the third costs 10 s
        {11, false, 1},  {12, true, 0},    // then 20 s
        {31, false, 1},  {32, true, 0},    // then 40 s, the cap
        {72, true, 0},   {112, false, 0},  // still 40 s; a wait is over by itself
        {212, false, 0}, {212, true, 0},   // 100 s of quiet: the count starts over
        {212, false, 0}, {213, true, 0},  {213, false, 0}, {214, true, 0}, {214, false, 10},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(throttle.Wait("k", s.at), s.waits) << "at " << s.at;
        if (s.fail) throttle.Fail("k", s.at);
    }
    EXPECT_EQ(throttle.Wait("other", 214), 0) << "keys count apart";
    throttle.Clear("k");
    EXPECT_EQ(throttle.Wait("k", 214), 0);
}

// A registration carries the saves of a role just begun: one of a played role's size is
// refused and stores nothing, so registrations cannot fill the disk (at most 20 an hour
// per address, each at most three strings of the limit). The role's saves reach the
// cloud by its uploads.
TEST_F(LoginFlow, ARegistrationCarriesOnlyANewRolesSaves) {
    StartServer();
    const std::string big = RoleSave("大号", 400000);
    ASSERT_GT(big.size(), settings_.registrationLimits.maxSaveStringBytes);
    core::PCode refused = Register("bulky", "pw123456", 1, big);
    EXPECT_EQ(refused.code, "413") << refused.message;
    EXPECT_FALSE(storage_->FindRole("bulky", 1));
    const std::string fresh = RoleSave("新人");
    ASSERT_LE(fresh.size(), settings_.registrationLimits.maxSaveStringBytes);
    EXPECT_EQ(Register("newbie", "pw123456", 1, fresh, EquipmentBagSave(0), ItemBagSave(0)).code,
              "200");
    // Its uploads are held to the limits of a played role.
    const std::string token = Login("newbie", "pw123456", 1).token;
    core::PGSave save;
    save.playerData1 = big;
    save.playerData2 = EquipmentBagSave(0);
    save.playerData3 = ItemBagSave(0);
    EXPECT_EQ(Upload(token, "newbie", core::ToJson(save)).code, "200");
}

}  // namespace
}  // namespace servertest
