// The operator's commands, run the way the operator runs them: the same binary's command
// line against the data folder.
#include <fstream>
#include <sstream>

#include <httplib.h>

#include "core/codec/encryption_code.hpp"
#include "core/records/shared_world.hpp"
#include "core/wire/wire_records.hpp"
#include "server/clock.hpp"
#include "server/commands.hpp"
#include "tests/server/harness.hpp"

namespace servertest {
namespace {

// What one command left behind. In these tests status 0 is success, 1 is a well-formed command
// that was refused, and 2 is a usage error.
struct CommandRun {
    int status;
    std::string out, err;
};

class Operator : public ServerFixture {
protected:
    // Reads the record straight from storage rather than through a login, so it shows what a
    // command really wrote. The stored text is compressed JSON, hence decompressing before
    // parsing. The role must exist, because the result of FindRole is dereferenced without a
    // check.
    template <class T>
    T Stored(const std::string& account, int32_t area) {
        T record{};
        EXPECT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::DecompressString(
                                       storage_->FindRole(account, area)->playerData1)),
                                   record)
                        .ok);
        return record;
    }
    // Runs the command in this process, on the data folder of the started server. The shared
    // options go in right after args[0], the command's name, so args must not be empty: "event
    // brawl closed" becomes "event --data <folder> brawl closed". When a schema is in use,
    // --database lands in front of --data.
    CommandRun Command(std::vector<std::string> args) {
        args.insert(args.begin() + 1, {"--data", dir_.Path().string()});
        if (schema_) args.insert(args.begin() + 1, {"--database", schema_->ConnInfo()});
        std::ostringstream out, err;
        int status = server::RunCommand(args, out, err);
        return {status, out.str(), err.str()};
    }
};

TEST_F(Operator, ImpersonationHandsOutAOneTimePassword) {
    StartServer();
    NewPlayer("rupert", 5, "rupert-pass");
    int64_t roleId = Login("rupert", "rupert-pass", 5).roleInfo.roleId;
    CommandRun r = Command({"impersonate", "--role-id", std::to_string(roleId)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("account: rupert"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("area: 5"), std::string::npos);
    EXPECT_EQ(r.out.find("rupert-pass"), std::string::npos)
        << "the real password must stay unknown";
    std::size_t at = r.out.find("one-time password: ");
    ASSERT_NE(at, std::string::npos);
    // The label "one-time password: " is 19 characters long, and the 20 after it are the password
    // itself.
    std::string otp = r.out.substr(at + 19, 20);
    secrets_.push_back(otp);
    // This login uses the password up, which is why the same call is refused with 401 just below.
    core::PGData first = Login("rupert", otp, 5);
    EXPECT_EQ(first.code, 200);
    EXPECT_EQ(first.roleInfo.account, "rupert");
    EXPECT_EQ(Login("rupert", otp, 5).code, 401);  // once only
    // Only its digest was ever stored: the database files do not hold the password.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(otp), std::string::npos) << entry.path();
    }
    // Impersonation leaves the player's own password in force beside the one-time one.
    EXPECT_EQ(Login("rupert", "rupert-pass", 5).code, 200);

    // Expiry, on the server's own clock.
    std::string late = service_->Impersonate(roleId).text;
    std::string otp2 = late.substr(late.find("one-time password: ") + 19, 20);
    secrets_.push_back(otp2);
    // Advances by exactly the lifetime, so the last instant already counts as expired.
    clock_.Advance(settings_.oneTimePasswordLifetime);
    EXPECT_EQ(Login("rupert", otp2, 5).code, 401);  // expired
}

TEST_F(Operator, NoticeAndVersionAreSetAndChecked) {
    StartServer();
    std::filesystem::path file = dir_.Path() / "notice.txt";
    auto write = [&](const std::string& text) { std::ofstream(file, std::ios::binary) << text; };
    // Field 1 of the part before the first "￥", cut at "^", is "x" here, where the accepted text
    // below has "5".
    write("公告(a(b(c(d(e(^x^y^z^w^v￥1￥2￥3￥4");  // area 1 must name the newest area
    EXPECT_EQ(Command({"notice", "--area", "1", "--version", "2.3.1", "--text-file", file.string()})
                  .status,
              1);
    // Cut at "^", the first part gives newest area 5 in field 1 and an event window of six
    // numbers, 2024-1-1-2024-12-31, in field 2. Cut at "￥", the last field is 105.
    const std::string good = "公告(a(b(c(d(e(^5^2024-1-1-2024-12-31^B^C^D￥12345￥L￥r1-r2￥105";
    // The file ends in a newline, yet the stored text is compared with good, which has none: the
    // command must drop the line end an editor leaves.
    write(good + "\n");
    CommandRun r =
        Command({"notice", "--area", "1", "--version", "2.3.1", "--text-file", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only area 1 was named on the command line. The text's newest area is 5, so the output must
    // report that area as well.
    EXPECT_NE(r.out.find("area 5"), std::string::npos)
        << "the new areas get a notice too: " << r.out;
    // The text in the file is still the good one, so only the version "v2" can cause this refusal.
    EXPECT_EQ(
        Command({"notice", "--area", "2", "--version", "v2", "--text-file", file.string()}).status,
        1);
    // This text has no "￥" at all, and the error has to name that separator so the operator can
    // see what is wrong.
    write("short^text");
    CommandRun shortText =
        Command({"notice", "--area", "2", "--version", "2.3.1", "--text-file", file.string()});
    EXPECT_EQ(shortText.status, 1);
    EXPECT_NE(shortText.err.find("￥"), std::string::npos) << shortText.err;

    // The notice is packed twice. The role's playerData1 decompresses to a PGSave in JSON; inside
    // it playerData2 is the plain version and playerData1 is compressed once more around the text.
    // The refused commands for area 2 must not have disturbed any of the three areas read here.
    for (int32_t area : {1, 4, 5}) {
        core::PGSave notice;
        ASSERT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::DecompressString(
                                       storage_->FindRole("MpxkrdLaetzeg", area)->playerData1)),
                                   notice)
                        .ok)
            << area;
        EXPECT_EQ(notice.playerData2, "2.3.1") << area;
        EXPECT_EQ(core::EncryptionCode::DecompressString(notice.playerData1), good) << area;
    }
}

// The notice's extra values go with it; a new text keeps them; values that do not read
// as the record are refused and change nothing.
TEST_F(Operator, NoticeValuesAreSetKeptAndChecked) {
    StartServer();
    std::filesystem::path file = dir_.Path() / "notice.txt";
    std::filesystem::path values = dir_.Path() / "values.json";
    const std::string good = "公告(a(b(c(d(e(^5^2024-1-1-2024-12-31^B^C^D￥12345￥L￥r1-r2￥105";
    std::ofstream(file, std::ios::binary) << good;
    // Reads the extra values of area 2 from the PGSave inside the role. Unlike the text,
    // playerData3 is plain JSON, and an empty one is accepted and gives the defaults of HVNotice.
    auto stored = [&] {
        core::PGSave notice;
        EXPECT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::DecompressString(
                                       storage_->FindRole("MpxkrdLaetzeg", 2)->playerData1)),
                                   notice)
                        .ok);
        core::HVNotice hv;
        EXPECT_TRUE(notice.playerData3.empty() ||
                    core::FromJson(std::string_view(notice.playerData3), hv).ok);
        return hv;
    };
    // Gives one value only, so that the others can be seen to keep their defaults.
    std::ofstream(values, std::ios::binary) << R"({"NHMaxHp":123456789})";
    CommandRun r = Command({"notice", "--area", "2", "--version", "2.3.1", "--text-file",
                            file.string(), "--values-file", values.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(stored().NHMaxHp, 123456789);
    EXPECT_EQ(stored().PMHP, core::HVNotice{}.PMHP) << "the values not given keep their defaults";
    // No --values-file this time: leaving the option out means keep, not reset.
    r = Command({"notice", "--area", "2", "--version", "2.3.2", "--text-file", file.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(stored().NHMaxHp, 123456789) << "a new text keeps the values";
    // A string where the record wants a number. The error must name the field, and the earlier
    // 123456789 must survive.
    std::ofstream(values, std::ios::binary) << R"({"NHMaxHp":"many"})";
    r = Command({"notice", "--area", "2", "--version", "2.3.3", "--text-file", file.string(),
                 "--values-file", values.string()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("NHMaxHp"), std::string::npos) << r.err;
    EXPECT_EQ(stored().NHMaxHp, 123456789);
}

TEST_F(Operator, MaintenanceSetsTheSwitchesTheGameReads) {
    StartServer();
    // The switch has to reach two places, both read below: the SuoNa record in area 7, and the
    // second data text of the notice role, looked at in area 2.
    ASSERT_EQ(Command({"maintenance", "on", "--versions", "-2.2.80-"}).status, 0);
    core::PGData suona = Login("SuoNa", "fixed-SuoNa", 7);
    core::SuoNaType record;
    ASSERT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::DecompressString(
                                   suona.roleInfo.playerData1)),
                               record)
                    .ok);
    EXPECT_TRUE(record.error);
    core::YCNotice switches;
    // playerData2 of this role is plain JSON, so it is parsed without decompressing, unlike the
    // login's playerData1 above.
    ASSERT_TRUE(core::FromJson(
                    std::string_view(storage_->FindRole("MpxkrdLaetzeg", 2)->playerData2), switches)
                    .ok);
    EXPECT_TRUE(switches.notVersion);
    EXPECT_EQ(switches.notVersionList, "-2.2.80-");
    ASSERT_EQ(Command({"maintenance", "off"}).status, 0);
    suona = Login("SuoNa", "fixed-SuoNa", 7);
    ASSERT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::DecompressString(
                                   suona.roleInfo.playerData1)),
                               record)
                    .ok);
    EXPECT_FALSE(record.error);
    ASSERT_TRUE(core::FromJson(
                    std::string_view(storage_->FindRole("MpxkrdLaetzeg", 2)->playerData2), switches)
                    .ok);
    EXPECT_FALSE(switches.notVersion);
    // Neither "on" nor "off", so it counts as a usage error (2) and not as a refused command (1).
    EXPECT_EQ(Command({"maintenance", "maybe"}).status, 2);
}

// The world boss and the brawl open and close by the operator's word only.
TEST_F(Operator, EventSwitchesAreTheOperators) {
    StartServer();
    // The flag reads the other way round from the command: sw true is closed and sw false is open.
    // The brawl's error flag below likewise is true when closed.
    ASSERT_TRUE(Stored<core::WorldBoss>("YHYFGEKU3", 6).sw);  // a fresh world boss is closed
    CommandRun open = Command({"event", "world-boss", "open"});
    ASSERT_EQ(open.status, 0) << open.err;
    EXPECT_FALSE(Stored<core::WorldBoss>("YHYFGEKU3", 6).sw);
    ASSERT_EQ(Command({"event", "brawl", "closed"}).status, 0);
    EXPECT_TRUE(Stored<core::ZhaTianBang>("SanGUO", 7).error);
    EXPECT_EQ(Command({"event", "city-boss", "open"}).status, 2);
    // A client's upload of the world boss keeps the switch where the operator put it.
    core::PGData boss = Login("YHYFGEKU3", "fixed-YHYFGEKU3", 6);
    // Copied while the boss is open, so this record carries sw false through both uploads below.
    core::WorldBoss record = Stored<core::WorldBoss>("YHYFGEKU3", 6);
    record.gangNotice = "来战";
    core::PGSave s;
    s.playerData1 = SaveString(core::ToJson(record));
    ASSERT_EQ(ServerFixture::Upload(boss.token, "YHYFGEKU3", core::ToJson(s)).code, "200");
    // Closes the boss between the two uploads. The second one then brings sw false against a
    // stored true, as a client holding an old copy would.
    ASSERT_EQ(Command({"event", "world-boss", "closed"}).status, 0);
    record.gangNotice = "再战";
    s.playerData1 = SaveString(core::ToJson(record));  // made from the copy with the switch open
    ASSERT_EQ(ServerFixture::Upload(boss.token, "YHYFGEKU3", core::ToJson(s)).code, "200");
    core::WorldBoss after = Stored<core::WorldBoss>("YHYFGEKU3", 6);
    // The upload is merged, not refused or taken whole: the switch stays as the operator set it,
    // while the new gangNotice is stored.
    EXPECT_TRUE(after.sw);
    EXPECT_EQ(after.gangNotice, "再战");
}

TEST_F(Operator, ASharedRecordRollsBackToAnEarlierUpload) {
    StartServer();
    // A deification upload writes the uploading player's row.
    const std::string own = NewPlayer("ranked", 7);
    // The uploaded row must carry this id, since the upload is made for the player whose own token
    // goes with it.
    const int32_t roleId = Login("ranked", "pw123456", 7).roleInfo.roleId;
    core::PGData deify = Login("DeifyRank", "fixed-DeifyRank", 7);
    // Sends one row for the player under the given nick. Two tokens travel together: the one of
    // the fixed DeifyRank login, and the player's own.
    auto upload = [&](const std::string& nick) {
        core::DeifyBase base;
        core::DeifyGroup row;
        row.id = roleId;
        row.nick = nick;
        base.numberlist.push_back(row);
        core::PGSave s;
        s.playerData1 = SaveString(core::ToJson(base));
        return ServerFixture::Upload(deify.token, "DeifyRank", core::ToJson(s), "update", own).code;
    };
    ASSERT_EQ(upload("good"), "200");
    ASSERT_EQ(upload("vandal"), "200");
    CommandRun history = Command({"history", "--account", "DeifyRank", "--area", "7"});
    ASSERT_EQ(history.status, 0) << history.err;
    // No entry is chosen, so the record goes back by one upload, from "vandal" to "good".
    ASSERT_EQ(Command({"rollback", "--account", "DeifyRank", "--area", "7"}).status, 0);
    core::DeifyBase stored;
    ASSERT_TRUE(core::FromJson(std::string_view(core::EncryptionCode::DecompressString(
                                   storage_->FindRole("DeifyRank", 7)->playerData1)),
                               stored)
                    .ok);
    // One row, not two: both uploads had the same id, so the second replaced the first instead of
    // adding to it.
    ASSERT_EQ(stored.numberlist.size(), 1u);
    EXPECT_EQ(stored.numberlist[0].nick, "good");
    // The command line is well formed but the account has no such record, hence 1 and not 2.
    EXPECT_EQ(Command({"rollback", "--account", "somebody", "--area", "1"}).status, 1);
}

TEST_F(Operator, AccountsAreListedWithoutSecretsAndBadCommandsAreUsageErrors) {
    StartServer();
    NewPlayer("sybil", 1, "sybil-pass");
    CommandRun list = Command({"accounts", "--area", "1"});
    ASSERT_EQ(list.status, 0);
    EXPECT_NE(list.out.find("sybil"), std::string::npos);
    // The test did not create this account, so the listing covers the fixed accounts as well as
    // the players.
    EXPECT_NE(list.out.find("HVCDK4309"), std::string::npos);
    // A listed password hash would show the name of its scheme, so its absence is checked as well
    // as that of the password.
    EXPECT_EQ(list.out.find("scrypt"), std::string::npos);
    EXPECT_EQ(list.out.find("sybil-pass"), std::string::npos);
    EXPECT_EQ(Command({"accounts", "--area", "x"}).status, 2);
    EXPECT_EQ(Command({"credits", "--bogus"}).status, 2);
    EXPECT_EQ(Command({"launch-missiles"}).status, 2);
    std::ostringstream out, err;
    // Called directly, because Command would add --data by itself.
    EXPECT_EQ(server::RunCommand({"accounts"}, out, err), 2);  // no data folder given
    EXPECT_NE(err.str().find("--data"), std::string::npos);
}

TEST_F(Operator, SeedingAgainKeepsWhatTheServerHolds) {
    StartServer();
    std::string token = NewPlayer("trent", 1);
    std::string before = storage_->FindRole("MpxkrdLaetzeg", 1)->playerData1;
    server::SeedSettings seed;
    seed.newestArea = 3;
    // Differs from the version seeded before, so a seed that rewrote the notice would change the
    // text compared below.
    seed.newestVersion = "9.9.9";
    auto passwords = TestFixedPasswords();
    // Passwords are the exception to keeping what is held: the one given to Seed replaces the
    // fixed account's old one, which then gets 401.
    passwords["SuoNa"] = "rotated-password";
    secrets_.push_back("rotated-password");
    service_->Seed(seed, passwords);
    EXPECT_EQ(storage_->FindRole("MpxkrdLaetzeg", 1)->playerData1, before);
    EXPECT_EQ(Login("SuoNa", "fixed-SuoNa", 7).code, 401);
    EXPECT_EQ(Login("SuoNa", "rotated-password", 7).code, 200);
    // A player's account is not in the map given to Seed, and its password still works.
    EXPECT_EQ(Login("trent", "pw123456", 1).code, 200);
}

// The test clock: the served time starts at the instant given and runs on; without the
// option it is the system's; a value that is not a time in range starts nothing.
TEST_F(Operator, StartTimeSetsTheServedClockAndIsOffByDefault) {
    // Asks a running server for its time over plain HTTP. A failed request is reported as a test
    // failure and leaves t at its default.
    auto servedTime = [](int port) {
        httplib::Client client("127.0.0.1", port);
        httplib::Result r = client.Get("/time");
        core::GTime t;
        EXPECT_TRUE(r && r->status == 200);
        if (r) {
            EXPECT_TRUE(core::FromJson(std::string_view(r->body), t).ok) << r->body;
        }
        return static_cast<int64_t>(t.time);
    };
    // 04:00 UTC on that day, as China is eight hours ahead.
    constexpr int64_t kNoon = 1781841600;  // 2026-06-19 12:00 in China
    {
        // Each server process gets a folder of its own, so the two share no data.
        ServerProcess fixed("", dir_.Path() / "fixed", {"--start-time", std::to_string(kNoon)});
        const int64_t t = servedTime(fixed.Port());
        EXPECT_GE(t, kNoon);
        // The clock runs on from the given instant, so the time that passes before the request is
        // allowed for, up to a minute.
        EXPECT_LT(t, kNoon + 60);
    }
    {
        ServerProcess plain("", dir_.Path() / "plain");
        // Taken before the request, so the served time is normally equal or slightly later; a
        // minute either way is allowed.
        const int64_t now = server::SystemClock().Now();
        const int64_t t = servedTime(plain.Port());
        EXPECT_GE(t, now - 60);
        EXPECT_LE(t, now + 60);
    }
    // Among these are a word, a negative number and a number of eleven digits. Each must come back
    // as a usage error naming the option; an accepted value would start serving instead.
    for (const char* bad : {"noon", "-5", "99999999999", ""}) {
        std::ostringstream out, err;
        EXPECT_EQ(server::RunCommand({"serve", "--data", (dir_.Path() / "bad").string(),
                                      "--plain-http", "--start-time", bad},
                                     out, err),
                  2)
            << bad;
        EXPECT_NE(err.str().find("--start-time"), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace servertest
