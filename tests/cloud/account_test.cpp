// The device account: derivation from the device identifier, the one-shot override,
// the second account, and the area rules.
#include <gtest/gtest.h>

#include "app/composition.hpp"
#include "cloud/login/login_role.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "tests/cloud/cloud_test_support.hpp"
#include "tests/support/build_settings.hpp"
#include "ui/screen_hub.hpp"

namespace {

using cloudtest::Device;

// Pins how the login service turns a device identifier into an account and password, and how much
// of the account the screen shows. Most cases put a LoginRole on a bare node and call
// GetAccountPass, which reads the one-shot keys and the stored area from the device's settings and
// fills pdd; the screen cases boot the login screen and use the live service and hub. Process
// state is reset before each test, and requests hang, so no reply can change a result.
class AccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        cloudtest::ResetProcessState();
        http.SetHandler([](const engine::HttpRequest&) { return engine::FakeHttpClient::Hang(); });
    }
    // A service on a node of its own, never started: derivation only.
    cloud::LoginRole& Service(Device& d) {
        // The process has to be started first, because the node is created in the runtime it
        // brings up. The returned reference belongs to that runtime and must not be used after the
        // Device is gone.
        d.StartProcess(http);
        engine::Node* n = d.runtime().CreateNode("sdk");
        return *n->AddComponent<cloud::LoginRole>();
    }
    engine::FakeHttpClient http;
};

// Bytes at even positions feed the account and those at odd positions the password, each written
// as its decimal code. For "abc", 97 and 99 give 9799 and 98 gives the password; the mark X then
// closes the account, even when nothing stands before it.
TEST_F(AccountTest, DerivationTakesByteCodesAlternatelyUntilBothPassSixCharacters) {
    struct Row {
        const char* device;
        const char* account;
        const char* password;
        const char* why;
    };
    const Row rows[] = {
        // 48 50 52 54 at the even places, 49 51 53 55 at the odd ones; both exceed six
        // characters at byte 7 and the rest is never read.
        {"0123456789abcdef", "48505254X", "49515355", "both stop at the same step"},
        {"abc", "9799X", "98", "three bytes: two codes and one, nothing padded"},
        {"", "X", "", "no identifier"},
        // The account passes six characters first; it keeps growing with the password.
        {"a1b2c3d4e5", "979899100X", "49505152", "three-digit codes"},
        // Bytes, not characters: U+4ED9 is E4 BB 99.
        {"\xe4\xbb\x99", "228153X", "187", "UTF-8 bytes"},
    };
    for (const Row& r : rows) {
        // A fresh device for each row keeps the settings of one identifier away from the next.
        Device d(r.device);
        cloud::LoginRole& role = Service(d);
        role.GetAccountPass(false);
        EXPECT_EQ(role.pdd.account, r.account) << r.why;
        EXPECT_EQ(role.pdd.password, r.password) << r.why;
        EXPECT_EQ(role.shownAccount(), r.account) << r.why;
    }
}

// The second account is built as 48505254X followed by 49515355, 17 characters, and cut to 15,
// which leaves 495153 of the password after the mark. The password field itself is not cut.
TEST_F(AccountTest, SecondAccountIsTheFirstWithThePasswordCutToFifteen) {
    Device d;
    cloud::LoginRole& role = Service(d);
    role.GetAccountPass(true);
    EXPECT_EQ(role.pdd.account, "48505254X495153");
    EXPECT_EQ(role.pdd.password, "49515355");
    EXPECT_EQ(role.shownAccount(), "48505254X") << "the screen never shows password characters";

    Device shortId("abc");
    cloud::LoginRole& other = Service(shortId);
    other.rere = true;  // a wrong password asked for it once: every later derivation too
    other.GetAccountPass(false);
    EXPECT_EQ(other.pdd.account, "9799X98") << "shorter than 15: nothing cut";
}

TEST_F(AccountTest, OneShotOverrideIsUsedOnceAndCleared) {
    Device d;
    d.settings.SetString("Macc", "77777777X123456");
    d.settings.SetString("Mpas", "one-time-pass");
    cloud::LoginRole& role = Service(d);
    role.GetAccountPass(false);
    EXPECT_EQ(role.pdd.account, "77777777X123456");
    EXPECT_EQ(role.pdd.password, "one-time-pass");
    EXPECT_EQ(role.shownAccount(), "77777777X") << "the account up to its mark only";
    EXPECT_TRUE(role.oneTimeLogin());
    EXPECT_FALSE(d.settings.HasKey("Macc"));
    EXPECT_FALSE(d.settings.HasKey("Mpas"));
    // The first derivation removed both keys, so this one finds no override; it also has to clear
    // the one-time flag, or the device's own account would still count as a one-time login.
    role.GetAccountPass(false);
    EXPECT_EQ(role.pdd.account, "48505254X") << "the next derivation is the device's again";
    EXPECT_FALSE(role.oneTimeLogin());

    // Half an override is none; a password alone is still taken out of the settings.
    d.settings.SetString("Macc", "only-the-account");
    role.GetAccountPass(false);
    EXPECT_EQ(role.pdd.account, "48505254X");
    EXPECT_EQ(d.settings.GetString("Macc", ""), "only-the-account");
    // The account key left over from the step above must go first, or the password stored next
    // would complete the pair and be used as an override.
    d.settings.DeleteKey("Macc");
    d.settings.SetString("Mpas", "only-the-password");
    role.GetAccountPass(false);
    EXPECT_EQ(role.pdd.password, "49515355");
    EXPECT_FALSE(role.oneTimeLogin());
    EXPECT_FALSE(d.settings.HasKey("Mpas"));

    // The one-time account is used whole, even where the second account is asked for.
    d.settings.SetString("Macc", "77777777X123456");
    d.settings.SetString("Mpas", "one-time-pass");
    role.GetAccountPass(true);
    EXPECT_EQ(role.pdd.account, "77777777X123456");
}

TEST_F(AccountTest, AreaRules) {
    struct Row {
        int32_t stored;
        bool testBuild;
        int32_t expected;
    };
    // A stored area of zero or below falls back to MaxArea, here 57. A positive one is kept even
    // above that maximum, as 12345 shows, and a test build uses 0 whatever is stored.
    const Row rows[] = {
        {0, false, 57},        {-3, false, 57}, {4, false, 4},    {31, false, 31},
        {12345, false, 12345}, {0, true, 0},    {12345, true, 0}, {9, true, 0},
    };
    for (const Row& r : rows) {
        Device d;
        testsupport::ChangeBuild([&](services::BuildSettings& b) { b.testBuild = r.testBuild; });
        d.settings.SetInt("SERVER", r.stored);
        cloud::LoginRole& role = Service(d);
        // Set before the derivation, which reads it as the fallback area.
        role.MaxArea = 57;
        role.GetAccountPass(false);
        EXPECT_EQ(role.pdd.areaId, r.expected)
            << "stored " << r.stored << (r.testBuild ? " test build" : "");
    }
    // The build settings are shared by the whole process, so the shipped ones are put back before
    // the merge checks and for later tests.
    services::Services().SetBuild(app::ShippedBuild());

    struct MergeRow {
        const char* area;
        bool rank;
        const char* merged;
    };
    // Area 4 is folded into 3, and a rank query names both as "3,4". Area 2 keeps its own number
    // and becomes "1,2" only for a rank query; 3 and 5 pass through unchanged.
    const MergeRow merges[] = {{"4", true, "3,4"}, {"4", false, "3"}, {"2", true, "1,2"},
                               {"2", false, "2"},  {"5", true, "5"},  {"3", true, "3"}};
    for (const MergeRow& m : merges) {
        // Merge rewrites its argument in place, so each row works on a copy.
        std::string a = m.area;
        cloud::LoginRole::Merge(a, m.rank);
        EXPECT_EQ(a, m.merged) << m.area << (m.rank ? " rank" : "");
    }
    int32_t four = 4, five = 5;
    cloud::LoginRole::Merge(four);
    cloud::LoginRole::Merge(five);
    EXPECT_EQ(four, 3);
    EXPECT_EQ(five, 5);
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.iPhone = true; });
    int32_t ios = 4;
    cloud::LoginRole::Merge(ios);
    EXPECT_EQ(ios, 4) << "iOS keeps its areas apart";
    services::Services().SetBuild(app::ShippedBuild());
}

// On the login screen the account button shows the first account; its copy action and
// the account list carry it too, never the second account's password tail.
TEST_F(AccountTest, LoginScreenShowsAndCopiesOnlyTheFirstAccount) {
    Device d;
    d.StartProcess(http);
    d.Boot();
    cloud::LoginRole* role = services::Services().Live<cloud::LoginRole>();
    ASSERT_NE(role, nullptr);
    // The second account is derived on purpose: its password tail is then in pdd.account, and the
    // checks below show that the button, the list and the clipboard leave it out.
    role->GetAccountPass(true);
    engine::Runtime& rt = d.runtime();
    engine::Node* button = rt.Find("Canvas/Button (2)");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Find("Text")->GetComponent<engine::Text>()->text, "48505254X");
    const std::string list =
        rt.Find("Canvas/ShowTip222/Content")->GetComponent<engine::Text>()->text;
    EXPECT_NE(list.find("\n48505254X"), std::string::npos) << list;
    EXPECT_EQ(rt.Find("Canvas/ShowTip222/Title")->GetComponent<engine::Text>()->text, "0 1");

    button->GetComponent<engine::Button>()->onClick.Invoke();
    EXPECT_EQ(d.clipboard.Get(), "如果游戏进不去就复制给群主解决\n48505254X");
    EXPECT_EQ(d.LastDialog(), "复制成功。\n如果游戏进不去就复制给群主解决");
    for (const std::string& dialog : d.Dialogs())
        EXPECT_EQ(dialog.find("49515355"), std::string::npos) << dialog;
    // This is the shorter, six-character tail that the second account carries after its mark, so a
    // copy of the whole pdd.account would be caught as well.
    EXPECT_EQ(d.clipboard.Get().find("495153"), std::string::npos);
}

TEST_F(AccountTest, HubTestTextFollowsTheMarkInBothAccounts) {
    Device d;
    // The screen's own XML is reused with one attribute changed, and it has to be registered
    // before Boot loads the screen. If the tag were not found, replace would throw
    // std::out_of_range, so the test cannot run on unchanged XML by mistake.
    d.resources.AddXml("Screens/Start 1", [] {
        engine::Resources packaged(XIUXIAN_RESOURCE_DIR);
        std::string xml = *packaged.LoadXml("Screens/Start 1");
        const std::string from = "<SelectServer testSTR=\"\"/>";
        xml.replace(xml.find(from), from.size(), "<SelectServer testSTR=\"qz\"/>");
        return xml;
    }());
    d.StartProcess(http);
    d.Boot();
    EXPECT_EQ(services::Services().Live<ui::ScreenHub>()->testSTR, "qz");
    services::Services().Live<cloud::LoginRole>()->GetAccountPass(true);
    // The hub's text counts towards the limit: 48505254X and qz take 11 of the 15 characters,
    // which leaves room for only four of the password, 4951.
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>()->pdd.account, "48505254Xqz4951");
    // The shown account therefore cannot simply end at the X; it runs on through the hub's text
    // and stops before the password characters.
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>()->shownAccount(), "48505254Xqz");
}

TEST_F(AccountTest, StoredTestAreaAsksToSwitch) {
    Device d;
    d.settings.SetInt("SERVER", 12345);
    d.StartProcess(http);
    d.Boot();
    // Outside a test build the stored 12345 is kept as the area, and the derivation only puts up
    // the request to switch.
    services::Services().Live<cloud::LoginRole>()->GetAccountPass(false);
    EXPECT_EQ(services::Services().Live<cloud::LoginRole>()->pdd.areaId, 12345);
    EXPECT_EQ(d.LastDialog(), "需要切换到测试区");
}

TEST_F(AccountTest, RoleRecordTakesTheLoginData) {
    Device d;
    cloud::LoginRole& role = Service(d);
    role.pdd.last_ip = "127.0.0.1";
    role.pdd.areaId = 3;
    role.pdd.roleId = 1024;
    role.pdd.account = "48505254X495153";
    core::Player p;
    // getDATA writes into the player it is given. The numeric role id becomes the text "1024", and
    // the account is copied whole, password tail included.
    role.getDATA(p);
    EXPECT_EQ(p.ip, "127.0.0.1");
    EXPECT_EQ(p.Server(), 3);
    EXPECT_EQ(p.id, "1024");
    EXPECT_EQ(p.account, "48505254X495153");
}

}  // namespace
