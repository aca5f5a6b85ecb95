// The harness's own checks must catch what they are there to catch.
#include "tests/server/harness.hpp"

#include "core/codec/encryption_code.hpp"

namespace servertest {
namespace {

TEST(Harness, PasswordsBlankFindsNestedPasswords) {
    struct Row {
        const char* name;
        const char* json;
        bool blank;
    };
    const Row rows[] = {
        {"empty password at top", R"({"password":""})", true},
        {"password at top", R"({"password":"x"})", false},
        {"inside roleInfo", R"({"code":200,"roleInfo":{"password":"secret"}})", false},
        {"inside a list", R"({"rank":[{"password":"a"}]})", false},
        {"password as a number", R"({"password":5})", false},
        {"no password key", R"({"code":"200"})", true},
        {"empty body of a ban", "", true},
    };
    for (const Row& row : rows) EXPECT_EQ(PasswordsBlank(row.json), row.blank) << row.name;
}

TEST(Harness, SaveStringIsWhatTheGameAccepts) {
    std::string s = SaveString(R"({"a":1})");
    EXPECT_NE(s.find("H4sIAA"), std::string::npos);
    EXPECT_EQ(core::EncryptionCode::DecompressString(s), R"({"a":1})");
}

class HarnessWire : public ServerFixture {};

// The wire players of the game-level tests stand on these two: a player that can read,
// and the fixed account's login that every shared-record upload starts with.
TEST_F(HarnessWire, JoinLogsInANewPlayerAndFixedLoginAFixedAccount) {
    StartServer();
    const WirePlayer p = Join("harness-player");
    EXPECT_GT(p.roleId, 0);
    EXPECT_EQ(p.Id(), std::to_string(p.roleId));
    EXPECT_FALSE(p.token.empty());
    EXPECT_EQ(p.account, "harness-player");

    const core::PGData fixed = FixedLogin("30918427X208813", 1);
    EXPECT_EQ(fixed.code, 200);
    EXPECT_FALSE(fixed.token.empty());
    EXPECT_NE(fixed.token, p.token);
}

}  // namespace
}  // namespace servertest
