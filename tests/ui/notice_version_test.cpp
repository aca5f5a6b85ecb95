// The notice board and the values taken from the notice, the version gate, the update
// dialog, the outside links and the hub's set-up on each screen.
#include <string>
#include <vector>

#include "engine/services/log.hpp"
#include "ui/group_link_help.hpp"
#include "tests/support/build_settings.hpp"
#include "tests/ui/ui_test_support.hpp"

namespace {

using uitest::MakeNotice;
using uitest::Stage;

// The node the game screen's manager finds its paths under (its main canvas).
engine::NodeHandle ManagerCanvas() { return services::Services().Live<ui::UIManager>()->tran; }

// Cut at "￥" this gives the body, the group number 12345, the link L, then r1-r2 and 105. The body
// cut at "^" gives A, the hall-of-fame list, a date range, B, C and D; elements 0, 3, 4 and 5 make
// the board text ABCD. The list opens with "(", so its element 0 is empty and H1, H2 and H3 sit at
// 1, 4 and 5.
constexpr const char* kExample = "A^(H1(x(y(H2(H3(^2024-1-1-2024-12-31^B^C^D￥12345￥L￥r1-r2￥105";

// The cloud hooks read the fixture's own members, so a test can change notice, haveNotice or area
// at any moment and the next run or poll of the notice task sees it.
class NoticeBoard : public Stage {
protected:
    void SetUp() override {
        Stage::SetUp();
        // Hands out the member's address, not a copy. Null stands for a record that has not
        // arrived, which is a different case from a record whose playerData1 is empty.
        game->cloud->noticeFn = [this]() -> const core::PGSave* {
            return haveNotice ? &notice : nullptr;
        };
        game->cloud->areaIdFn = [this] { return area; };
    }
    // Runs the notice task on the game screen's manager root, as the start task does.
    ui::ScreenHub& ShowOnGame() {
        ui::ScreenHub& hub = OpenGame();
        // Started by hand instead of waiting for the start task. StartCoroutine runs the task up
        // to its first wait, so a notice that is already there has been applied when this returns.
        hub.StartCoroutine(hub.ShowNotice(ManagerCanvas()));
        return hub;
    }
    std::string Board() {
        return *driver->ReadRawText("Main Camera/Notice/Scroll View/Viewport/Content/Text");
    }

    core::PGSave notice = MakeNotice(kExample, "2.2.80");
    bool haveNotice = true;
    int32_t area = 5;
};

TEST_F(NoticeBoard, TheThreeCutsOfTheNotice) {
    ui::ScreenHub& hub = ShowOnGame();
    // In place before the caller's next statement.
    EXPECT_EQ(hub.op.ggroup, "12345");
    EXPECT_EQ(hub.op.url, "L");
    EXPECT_EQ(hub.GetHof(), "H1");
    EXPECT_EQ(Board(), "ABCD");
    EXPECT_TRUE(Find("Main Camera/Notice")->activeSelf());
    EXPECT_EQ(*driver->ReadRawText("Main Camera/Notice/Adder/Text"),
              "<color=blue>\n点击加群     </color>12345");
    EXPECT_FALSE(
        Find("Main Camera/Notice/AddGroup")->activeSelf());  // the channel offers no group joining
    // 0.2 s later the text's box fits the text.
    engine::Node* box = Find("Main Camera/Notice/Scroll View/Viewport/Content");
    // Moved off the origin by hand, so that the zero position below can only come from the delayed
    // fit.
    box->localPosition = engine::Vec3{5, 5, 0};
    PlayUntil(runtime->time().time + 0.25);
    EXPECT_EQ(box->localPosition, (engine::Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(box->size.y, 40.f);
    EXPECT_FLOAT_EQ(box->size.x, 700.f);
}

TEST_F(NoticeBoard, HallOfFameByArea) {
    // The rows sit on the edges of the bands: 1 to 22 take H1, 23 to 27 take H2, and 28, 0 and -1
    // fall through to H3. For area 23 the list is cut at "(" and its element 4, H2, is taken.
    const std::vector<std::pair<int32_t, const char*>> rows = {
        {1, "H1"}, {22, "H1"}, {23, "H2"}, {27, "H2"}, {28, "H3"}, {0, "H3"}, {-1, "H3"},
    };
    ui::ScreenHub& hub = OpenGame();
    for (const auto& [a, expected] : rows) {
        area = a;
        hub.StartCoroutine(hub.ShowNotice(ManagerCanvas()));
        EXPECT_EQ(hub.hof, expected) << "area " << a;
    }
}

TEST_F(NoticeBoard, ChannelWithGroupJoiningShowsTheBareNumberAndTheJoinButton) {
    ui::ScreenHub& hub = OpenGame();
    hub.op.addGroup = true;
    hub.StartCoroutine(hub.ShowNotice(ManagerCanvas()));
    EXPECT_EQ(*driver->ReadRawText("Main Camera/Notice/Adder/Text"), "12345");
    EXPECT_TRUE(Find("Main Camera/Notice/AddGroup")->activeSelf());
}

// A notice that names no group (the operator's "0") and no link: the join button stays
// hidden, and the group button says there is nothing to join instead of opening nothing.
TEST_F(NoticeBoard, ANoticeWithoutGroupOrLinkSaysSoInsteadOfOpeningNothing) {
    notice = MakeNotice("A^(H1(x(y(H2(H3(^2024-1-1-2024-12-31^B^C^D￥0￥￥r1-r2￥105", "2.2.80");
    ui::ScreenHub& hub = ShowOnGame();
    // Cleared by hand, so the group button has no link to open whatever the hub held before.
    hub.op.url.clear();
    EXPECT_FALSE(Find("Main Camera/Notice/Adder")->activeSelf());
    hub.AddGroup();
    EXPECT_EQ(DialogText(hub.go.get()), "暂无加群链接，请稍后再试");
    EXPECT_TRUE(urls.Opened().empty());
}

TEST_F(NoticeBoard, ButtonsKeepOneHandlerPerActionOverRepeatedRuns) {
    ui::ScreenHub& hub = OpenGame();
    hub.op.addGroup = true;
    // Each run sets up the panel's buttons again. If handlers piled up, the single click below
    // would open L three times instead of once.
    for (int i = 0; i < 3; ++i) hub.StartCoroutine(hub.ShowNotice(ManagerCanvas()));
    std::string error;
    ASSERT_TRUE(driver->Click("Main Camera/Notice/Adder", &error)) << error;
    EXPECT_EQ(urls.Opened(), std::vector<std::string>{"L"});
    EXPECT_EQ(hub.lg.size(), 1u);
    EXPECT_NE(DialogText(hub.go.get()).find("正在跳转中"), std::string::npos);
    ASSERT_TRUE(driver->Click("Main Camera/Notice/AddGroup"));
    EXPECT_EQ(urls.Opened().size(), 2u);
    ASSERT_TRUE(driver->Click("Main Camera/Notice/AboutGame"));
    EXPECT_EQ(DialogText(hub.go.get()), "当前版本：5区" + testsupport::Build().version);
    EXPECT_EQ(hub.lg.size(), 2u);
}

TEST_F(NoticeBoard, NoShowNoticeKeepsThePanelHiddenAndTheToggleStoresTheChoice) {
    // Stored before the task runs, which takes both the panel's visibility and the toggle's state
    // from it: 1 means panel hidden, toggle on.
    settings.SetInt("NoShowNotice", 1);
    ShowOnGame();
    EXPECT_FALSE(Find("Main Camera/Notice")->activeSelf());
    EXPECT_TRUE(Find("Main Camera/Notice/Toggle")->GetComponent<engine::Toggle>()->isOn());
    EXPECT_EQ(Board(), "ABCD");                   // filled, just not shown
    Find("Main Camera/Notice")->SetActive(true);  // the player opens it from the quick menu
    ASSERT_TRUE(driver->SetToggle("Main Camera/Notice/Toggle", false));
    EXPECT_EQ(settings.GetInt("NoShowNotice"), 0);
    ASSERT_TRUE(driver->SetToggle("Main Camera/Notice/Toggle", true));
    EXPECT_EQ(settings.GetInt("NoShowNotice"), 1);
}

TEST_F(NoticeBoard, TheBoardPollsEverySecondUntilTheNoticeArrives) {
    // In game seconds: the task starts at 1 and polls about once a second. Polls up to 3.5 find no
    // record, those up to 5.5 find one with empty playerData1, and the one near 6 finds the full
    // notice, so the board is filled by 6.6.
    haveNotice = false;
    ui::ScreenHub& hub = OpenGame();  // the start task begins the notice task after 1 s
    PlayUntil(3.5);
    EXPECT_FALSE(Find("Main Camera/Notice")->activeSelf());
    EXPECT_EQ(Board(), "(operator notice)");
    notice.playerData1.clear();  // present but empty: still waiting
    haveNotice = true;
    PlayUntil(5.5);
    EXPECT_EQ(Board(), "(operator notice)");
    notice = MakeNotice(kExample, "2.2.80");
    PlayUntil(6.6);
    EXPECT_EQ(Board(), "ABCD");
    EXPECT_EQ(hub.op.ggroup, "12345");
}

TEST_F(NoticeBoard, AGarbledNoticeShowsAnEmptyBoardAndSaysWhy) {
    notice.playerData1 = "H4sIAAAA!!garbage";
    engine::LogCapture log;
    ui::ScreenHub& hub = OpenGame();
    hub.op.ggroup = "777";
    hub.StartCoroutine(hub.ShowNotice(ManagerCanvas()));
    // Unlike a missing or empty notice, an unreadable one ends the waiting: the board is emptied
    // and the panel shown, while the group number keeps its earlier value.
    EXPECT_EQ(Board(), "");
    EXPECT_TRUE(Find("Main Camera/Notice")->activeSelf());
    EXPECT_EQ(hub.op.ggroup, "777");  // nothing readable overwrote it
    EXPECT_EQ(hub.hof, "");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warn, "notice playerData1"));
}

TEST_F(NoticeBoard, ANoticeWithoutItsLaterFieldsShowsWhatItHas) {
    struct Row {
        const char* name;
        const char* text;
        const char* board;
        const char* ggroup;
        const char* url;
    };
    // An absent field leaves the hub's value alone, but one that is present and empty overwrites
    // it. "一￥" cuts into "一" and "", so ggroup becomes empty while url, the third field, stays
    // old-url. In the body "一^^^二" elements 4 and 5 are absent, and the board is made of 0 and 3
    // alone.
    const std::vector<Row> rows = {
        {"body only", "公告", "公告", "old", "old-url"},
        {"four body fields", "一^^^二", "一二", "old", "old-url"},
        {"group number only", "一^^^二^三^四￥999", "一二三四", "999", "old-url"},
        {"ends at the yen sign", "一￥", "一", "", "old-url"},
        {"two yen fields", "一￥8￥http://g", "一", "8", "http://g"},
    };
    ui::ScreenHub& hub = OpenGame();
    for (const Row& row : rows) {
        // Put back for every row, or a value written by one row would pass for one kept by the
        // next.
        hub.op.ggroup = "old";
        hub.op.url = "old-url";
        notice = MakeNotice(row.text, "2.2.80");
        hub.StartCoroutine(hub.ShowNotice(ManagerCanvas()));
        EXPECT_EQ(Board(), row.board) << row.name;
        EXPECT_EQ(hub.op.ggroup, row.ggroup) << row.name;
        EXPECT_EQ(hub.op.url, row.url) << row.name;
    }
}

TEST_F(NoticeBoard, APanelRootWithFewerThanSixChildrenOnlyBindsTheToggle) {
    ui::ScreenHub& hub = OpenGame();
    engine::Node* small = runtime->CreateNode("Small");
    engine::Node* panel = small->CreateChild("Notice");
    auto* toggle = panel->CreateChild("Toggle")->AddComponent<engine::Toggle>();
    // With Notice these make five direct children, one short of what the task needs. Toggle hangs
    // under Notice and does not count.
    for (const char* name : {"a", "b", "c", "d"}) small->CreateChild(name);
    ASSERT_EQ(small->ChildCount(), 5);
    hub.op.ggroup = "before";
    hub.StartCoroutine(hub.ShowNotice(small));
    EXPECT_EQ(toggle->onValueChanged.ListenerCount(), 1u);
    EXPECT_EQ(hub.op.ggroup, "before");
    EXPECT_EQ(hub.hof, "");
}

TEST_F(NoticeBoard, OnIPhoneTheReviewSwitchCanHideTheBoardForOneVersion) {
    // The first part of body element 3 is the switch and its last part the version it applies to:
    // 0 with the running version hides, 1 shows. The empty elements 1 and 2 in "A^^^" keep it at
    // index 3.
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.iPhone = true; });
    // Body element 3 carries "show=..=..=version".
    notice = MakeNotice("A^^^0=x=y=" + testsupport::Build().version + "^C^D￥1￥L", "2.2.80");
    ShowOnGame();
    EXPECT_FALSE(Find("Main Camera/Notice")->activeSelf());
    EXPECT_FALSE(Find("Main Camera/DragPanel/Notice")->activeSelf());
    notice = MakeNotice("A^^^1=x=y=" + testsupport::Build().version + "^C^D￥1￥L", "2.2.80");
    // A second run on the same screen: the board and its DragPanel entry have to come back after
    // being hidden.
    services::Services().Live<ui::ScreenHub>()->StartCoroutine(
        services::Services().Live<ui::ScreenHub>()->ShowNotice(ManagerCanvas()));
    EXPECT_TRUE(Find("Main Camera/Notice")->activeSelf());
    EXPECT_TRUE(Find("Main Camera/DragPanel/Notice")->activeSelf());
}

// The start hook notes the node it is given, so an empty started means the gate let nobody in.
// oldversion is a separate answer: with no record or an unreadable version the player neither
// enters nor is marked old.
class VersionGate : public NoticeBoard {
protected:
    void SetUp() override {
        NoticeBoard::SetUp();
        game->cloud->startGameFn = [this](engine::Node& hubNode) {
            started.push_back(hubNode.name);
        };
    }
    std::vector<std::string> started;
};

TEST_F(VersionGate, VersionsCompareAsNumbersWithTheDotsRemoved) {
    struct Row {
        const char* app;
        const char* newest;
        bool enters;
        bool tooNew;  // the "版本过低" branch
    };
    // d is the app's number minus the newest one. 0 to 20 enters, below 0 gets the update dialog,
    // above 20 gets the dialog with the extra download button. So 2297 - 2277 = 20 enters and 2298
    // - 2277 = 21 does not, while 2.2.8 becomes 228 and 228 - 2277 = -2049 counts as older.
    const std::vector<Row> rows = {
        {"2.2.77", "2.2.77", true, false},   // d = 0
        {"2.2.77", "2.2.97", false, false},  // d = -20: older than the newest
        {"2.2.97", "2.2.77", true, false},   // d = 20
        {"2.2.98", "2.2.77", false, true},   // d = 21
        {"2.2.8", "2.2.77", false, false},   // 228 - 2277: older, not part by part
        {"2.2.76", "2.2.77", false, false},  // d = -1
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.app) + " against " + row.newest);
        testsupport::ChangeBuild([&](services::BuildSettings& b) { b.version = row.app; });
        notice = MakeNotice(kExample, row.newest);
        started.clear();
        ui::ScreenHub& hub = OpenLogin();
        hub.CheckVersion(false);
        EXPECT_EQ(!started.empty(), row.enters);
        EXPECT_EQ(hub.oldversion, !row.enters);
        if (row.enters) {
            EXPECT_TRUE(hub.lg.empty());
            continue;
        }
        ASSERT_TRUE(hub.go);
        const std::string tip = DialogText(hub.go.get());
        // rfind from position 0 can match only at the start, so this is a prefix test. 12345 is
        // cut from the notice, which must therefore be applied before the dialog text is built.
        EXPECT_EQ(tip.rfind("可以加群<color=orange>12345</color>下载", 0), 0u) << tip;
        EXPECT_EQ(tip.find("或者前往Tap下载即可") != std::string::npos, row.tooNew) << tip;
        EXPECT_EQ(hub.go->Find("Other")->activeSelf(), row.tooNew);
        EXPECT_EQ(*driver->ReadText("Canvas/Dialog/Other/Text"), "下载");
        const std::string percent = *driver->ReadRawText("Canvas/PercentText");
        EXPECT_EQ(percent.find("版本过低") != std::string::npos, row.tooNew);
        // The notice task ran on the login screen's own panel.
        EXPECT_TRUE(Find("Canvas/Notice")->activeSelf());
    }
}

TEST_F(VersionGate, TheUpdateDialogHoldsThePlayer) {
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.version = "2.2.77"; });
    notice = MakeNotice(kExample, "2.2.97");
    ui::ScreenHub& hub = OpenLogin();
    // Set before CheckVersion, which decides from it whether the dialog shows its Return button.
    hub.op.addGroup = true;
    hub.CheckVersion(false);
    engine::NodeHandle dialog = hub.go;
    EXPECT_FALSE(dialog->GetComponent<engine::Button>()->CanPress());
    EXPECT_TRUE(Find("Canvas/ImageTip")->activeSelf());
    // 5 is the fixture's area. The running version keeps its dots, while the newest is shown as
    // the number used in the comparison: 2.2.97 reads 2297.
    EXPECT_EQ(
        *driver->ReadRawText("Canvas/ImageTip/Text"),
        "更新时不要卸载，覆盖安装即可\n当前版本为5区2.2.77\n<color=red>最新版本为2297</color>");
    EXPECT_EQ(*driver->ReadText("Canvas/Dialog/Return/Text"), "加群");
    ASSERT_TRUE(driver->Click("Canvas/Dialog/Return"));
    // One frame passes, so a dialog that closed only after the click was handled would be noticed.
    runtime->Step();
    EXPECT_EQ(urls.Opened(), std::vector<std::string>{"L"});
    EXPECT_TRUE(dialog);  // still there
    EXPECT_TRUE(dialog->activeSelf());
    // And nothing is saved for the rest of the process.
    EXPECT_FALSE(hub.SaveGame(false).ok && std::filesystem::exists(SavePath()));
}

TEST_F(VersionGate, WithoutGroupJoiningTheUpdateDialogHasNoReturnButton) {
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.version = "2.2.77"; });
    notice = MakeNotice(kExample, "2.2.97");
    ui::ScreenHub& hub = OpenLogin();
    hub.CheckVersion(false);
    EXPECT_FALSE(hub.go->Find("Return")->activeSelf());
}

TEST_F(VersionGate, TheTooNewBranchDownloadButtonOpensTheDownloadPage) {
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.version = "2.2.98"; });
    notice = MakeNotice(kExample, "2.2.77");
    ui::ScreenHub& hub = OpenLogin();
    hub.CheckVersion(false);
    ASSERT_TRUE(driver->Click("Canvas/Dialog/Other"));
    EXPECT_EQ(urls.Opened(), std::vector<std::string>{testsupport::Build().downloadPage});
    EXPECT_TRUE(hub.go->Find("Other")->activeSelf());
}

TEST_F(VersionGate, OnIPhoneTheUpdateDialogGetsASecondButtonForTheStore) {
    testsupport::ChangeBuild([](services::BuildSettings& b) {
        b.iPhone = true;
        b.version = "2.2.77";
    });
    notice = MakeNotice(kExample, "2.2.97");
    ui::ScreenHub& hub = OpenLogin();
    hub.op.addGroup = true;
    hub.CheckVersion(false);
    engine::Node* first = hub.go->Find("Return");
    engine::Node* second = hub.go->Find("Return (1)");
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->localPosition.x, first->localPosition.x - 160);
    EXPECT_EQ(*driver->ReadRawText("Canvas/Dialog/Return (1)/Text"), "<color=red>更新</color>");
    ASSERT_TRUE(second->GetComponent<engine::Button>()->Press());
    EXPECT_EQ(urls.Opened(), std::vector<std::string>{testsupport::Build().downloadPageIPhone});
}

TEST_F(VersionGate, NoNoticeRecordShowsTheFailureAndStays) {
    // The board keeps polling for a missing record, but the gate gives its answer at once.
    haveNotice = false;
    ui::ScreenHub& hub = OpenLogin();
    hub.CheckVersion(false);
    EXPECT_EQ(DialogText(hub.go.get()), "公告获取失败");
    EXPECT_TRUE(started.empty());
    EXPECT_FALSE(hub.oldversion);
}

TEST_F(VersionGate, AnUnreadableVersionHoldsNobodyAndLetsNobodyIn) {
    // Either side may be the unreadable one. The last row has 20 digits once the dot is gone, more
    // than the 19 of the largest int64, so overflow counts as not a number instead of wrapping
    // into a comparison.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"2.2.80", "2.2.x"},
        {"2.2.80", ""},
        {"v2.2", "2.2.80"},
        {"2.2.80", "9999999999.9999999999"},
    };
    for (const auto& [app, newest] : rows) {
        SCOPED_TRACE(app + " against " + newest);
        // Made anew for each row, so a warning from an earlier row cannot satisfy the check below.
        engine::LogCapture log;
        testsupport::ChangeBuild([&](services::BuildSettings& b) { b.version = app; });
        notice = MakeNotice(kExample, newest);
        ui::ScreenHub& hub = OpenLogin();
        hub.CheckVersion(false);
        EXPECT_TRUE(started.empty());
        EXPECT_FALSE(hub.oldversion);
        EXPECT_TRUE(hub.lg.empty());
        EXPECT_TRUE(log.Contains(engine::LogLevel::Warn, "not a number"));
    }
}

TEST_F(VersionGate, TheSignInButtonsSignInFirst) {
    std::vector<std::string> calls;
    // Both hooks write to one list, which makes their order visible. The start hook below replaces
    // the fixture's, so started stays empty here.
    game->activities->SignFn = [&] { calls.push_back("sign"); };
    game->cloud->startGameFn = [&](engine::Node&) { calls.push_back("start"); };
    ui::ScreenHub& hub = OpenGame();
    hub.CheckVersion(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"sign", "start"}));
}

TEST(ReadVersion, DotsRemovedThenADecimalNumber) {
    // Blanks at the ends are dropped and dots removed wherever they stand: "2..2" gives 22. The
    // rest must be digits, so "." fails as empty and "2,2" on its comma. The eleven-part row gives
    // 13 digits, which needs the 64-bit result; 20 digits fail.
    const std::vector<std::tuple<const char*, bool, int64_t>> rows = {
        {"2.2.77", true, 2277},
        {"2.2.8", true, 228},
        {"10", true, 10},
        {" 2.2.80 ", true, 2280},
        {"2..2", true, 22},
        {"", false, 0},
        {".", false, 0},
        {"2.2.x", false, 0},
        {"2,2", false, 0},
        {"1.2.3.4.5.6.7.8.9.10.11", true, 1234567891011},
        {"9999999999.9999999999", false, 0},
    };
    for (const auto& [text, ok, value] : rows) {
        int64_t out = -1;
        EXPECT_EQ(ui::ScreenHub::ReadVersion(text, out), ok) << text;
        if (ok) {
            EXPECT_EQ(out, value) << text;
        }
    }
}

class HubSetUp : public NoticeBoard {};

TEST_F(HubSetUp, InitOnEachScreen) {
    // Stored as 1 to see the login screen's set-up put it to 0. The default of -1 in the check
    // tells a stored 0 from a missing key.
    settings.SetInt("UpdateGang5", 1);
    ui::ScreenHub& login = OpenLogin();
    EXPECT_EQ(settings.GetInt("UpdateGang5", -1), 0);
    EXPECT_NE(Find("Canvas/GameObject"), nullptr);
    EXPECT_FALSE(Find("Canvas/TestPanel")->activeSelf());
    EXPECT_EQ(login.updateTimer(), 0);  // no minute saves on the login screen
    EXPECT_TRUE(Find("Canvas/FirstShow")->activeSelf());
    PlayUntil(1.05);
    EXPECT_FALSE(Find("Canvas/FirstShow")->activeSelf());

    // Hides the fixture's member of the same name for the rest of this test.
    ui::ScreenHub& game = OpenGame();
    // Init is run on a screen that is already open: it has to reset this flag and still leave the
    // timer and the nodes it looks up in place.
    game.test = true;
    game.Init();
    EXPECT_FALSE(game.test);
    EXPECT_NE(game.updateTimer(), 0);
    EXPECT_EQ(game.canvas.get(), Find("Canvas"));
    EXPECT_NE(game.Content(), nullptr);
    EXPECT_EQ(game.tp.get(), Find("Canvas/TipPool"));
    EXPECT_EQ(game.bar.get(), Find("Canvas/Fight/BigLog/Scrollbar Vertical"));
}

TEST_F(HubSetUp, TheGameScreenShowsTheNoticeOneSecondAfterItOpens) {
    OpenGame();
    PlayUntil(0.9);
    EXPECT_FALSE(Find("Main Camera/Notice")->activeSelf());
    PlayUntil(1.05);
    EXPECT_TRUE(Find("Main Camera/Notice")->activeSelf());
    EXPECT_EQ(Board(), "ABCD");
}

TEST_F(HubSetUp, OtherPlog2AppliesTheChannelsContactButtons) {
    ui::ScreenHub& hub = OpenGame();
    // Opened first, so that OtherPlog2 has a dialog to hide.
    engine::NodeHandle dialog = hub.ShowTip("打开的对话框");
    hub.op.addContackGM = false;
    hub.OtherPlog2();
    EXPECT_FALSE(dialog->activeSelf());
    EXPECT_FALSE(Find("Canvas/Other/About/AddGroup")->activeSelf());
    EXPECT_FALSE(Find("Canvas/Other/About/UpdateFile")->activeSelf());
    hub.op.addContackGM = true;
    hub.OtherPlog2();  // the guild's button is absent from this screen and skipped
    EXPECT_TRUE(Find("Canvas/Other/About/AddGroup")->activeSelf());
    EXPECT_TRUE(Find("Canvas/Other/About/UpdateFile")->activeSelf());
}

TEST_F(HubSetUp, SetResolutionAppliesTheStoredWidth) {
    // Stored value and resulting width: below 200 nothing is applied, 650 to 1000 is taken as it
    // is, other values from 200 up give 720. So 649 becomes 720 and 650 stays 650, with the height
    // at 1280 each time.
    const std::vector<std::pair<int, float>> rows = {
        {0, 720},   {199, 720}, {200, 720},   {649, 720},
        {650, 650}, {800, 800}, {1000, 1000}, {1001, 720},
    };
    ui::ScreenHub& hub = OpenGame();
    auto* scaler =
        services::Services().Live<ui::UIManager>()->node()->GetComponent<engine::CanvasScaler>();
    for (const auto& [stored, width] : rows) {
        scaler->referenceResolution = engine::Vec2{720, 1280};
        settings.SetInt("Resolution2", stored);
        // A size that no row yields: it tells "left alone" from "set to 720 by 1280".
        scaler->referenceResolution = engine::Vec2{1, 1};
        hub.SetResolution();
        if (stored < 200) {  // nothing changes
            EXPECT_EQ(scaler->referenceResolution, (engine::Vec2{1, 1})) << stored;
        } else {
            EXPECT_EQ(scaler->referenceResolution, (engine::Vec2{width, 1280})) << stored;
        }
    }
}

TEST_F(HubSetUp, VersionLabelAndPlatformQuestions) {
    game->cloud->areaIdFn = [] { return 4; };
    // Area 4 is merged into 3, and the label has to name the merged area.
    game->cloud->MergeFn = [](int32_t a) { return a == 4 ? 3 : a; };
    ui::ScreenHub& hub = OpenGame();
    testsupport::UsePlayersBuild();
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.version = "2.2.77"; });
    EXPECT_EQ(hub.GetVersion(), "3区2.2.77");

    EXPECT_FALSE(ui::ScreenHub::TestVersion());
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.testBuild = true; });
    EXPECT_TRUE(ui::ScreenHub::TestVersion());

    EXPECT_FALSE(ui::ScreenHub::IOS());
    EXPECT_FALSE(ui::ScreenHub::EditorVersion());
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.windowsEditor = true; });
    testsupport::ChangeBuild(
        [](services::BuildSettings& b) { b.version = "2.2.8"; });  // five characters
    // windowsEditor is still on, as ChangeBuild edits the current settings. With it the answer
    // hangs on the version's length: five characters give true, the six of 2.2.77 give false.
    // Adding macEditor gives true even with six.
    EXPECT_TRUE(ui::ScreenHub::IOS());
    EXPECT_TRUE(ui::ScreenHub::EditorVersion());
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.version = "2.2.77"; });
    EXPECT_FALSE(ui::ScreenHub::IOS());
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.macEditor = true; });
    EXPECT_TRUE(ui::ScreenHub::IOS());
}

TEST_F(HubSetUp, LinksAreTrimmedAndTheDownloadPageFollowsThePlatform) {
    ui::ScreenHub& hub = OpenGame();
    hub.OpenURL("  https://qm.qq.com/x \n");
    hub.op.url = "https://join";
    hub.AddGroup();
    // Called on both sides of the platform change: the page is chosen at each call, so the same
    // hub opens one and then the other.
    hub.UpDateFile();
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.iPhone = true; });
    hub.UpDateFile();
    EXPECT_EQ(urls.Opened(), (std::vector<std::string>{"https://qm.qq.com/x", "https://join",
                                                       testsupport::Build().downloadPage,
                                                       testsupport::Build().downloadPageIPhone}));
}

TEST_F(HubSetUp, ErrorAddGroupOffersTheHelpGroupAfterTenSeconds) {
    OpenGame();
    engine::Node* holder = runtime->CreateNode("Help");
    engine::Node* tip = holder->CreateChild("ShowTip222");
    tip->SetActive(false);
    tip->CreateChild("Content")->AddComponent<engine::Text>();
    tip->CreateChild("Sure")->AddComponent<engine::Button>();
    tip->CreateChild("Sure (1)")->AddComponent<engine::Button>();
    // Added last, when the tip is hidden and its children are in place. The ten seconds count from
    // here, so opened is read right after it.
    holder->AddComponent<ui::GroupLinkHelp>();
    const double opened = runtime->time().time;
    PlayUntil(opened + 9.9);
    EXPECT_FALSE(tip->activeSelf());
    PlayUntil(opened + 10.1);
    EXPECT_TRUE(tip->activeSelf());
    ASSERT_TRUE(driver->Click("Help/ShowTip222/Sure"));
    EXPECT_EQ(urls.Opened(), std::vector<std::string>{testsupport::Build().helpGroupLink});
    // Both buttons report by rewriting this one text, so it is read before the next click replaces
    // it.
    EXPECT_EQ(*driver->ReadText("Help/ShowTip222/Content"),
              "如果点击后没有反应，可以先复制群号码再手动查找");
    ASSERT_TRUE(driver->Click("Help/ShowTip222/Sure (1)"));
    EXPECT_EQ(clipboard.Get(), testsupport::Build().helpGroupNumber);
    EXPECT_EQ(*driver->ReadText("Help/ShowTip222/Content"),
              "复制成功，在QQ查找此号码的群，然后私聊群主解决问题");
}

}  // namespace
