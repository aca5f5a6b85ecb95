// Dialogs of the hub: showing, closing, copying, the confirmation convention, the
// 20-dialog rule, rewritten server texts, red error dialogs, silence and quitting.
#include <string>
#include <vector>

#include "tests/ui/ui_test_support.hpp"

namespace {

using uitest::Stage;

// Adds nothing to Stage but a suite name; gtest builds a fresh fixture for each test.
class HubDialogs : public Stage {};

TEST_F(HubDialogs, ShowTipOpensADialogUnderTheCanvasThatTheRootCloses) {
    ui::ScreenHub& hub = OpenGame();
    engine::Node* dialog = hub.ShowTip("你好");
    ASSERT_NE(dialog, nullptr);
    // go follows the newest dialog, so a caller that wants to change the one it just opened has to
    // do so before another is shown.
    EXPECT_EQ(hub.go.get(), dialog);
    EXPECT_EQ(dialog->parent(), Find("Canvas"));
    EXPECT_EQ(DialogText(dialog), "你好");
    EXPECT_TRUE(dialog->activeInHierarchy());

    ASSERT_TRUE(dialog->GetComponent<engine::Button>()->Press());
    runtime->Step();
    EXPECT_FALSE(hub.go);  // destroyed at the end of the frame
}

TEST_F(HubDialogs, ANewDialogHidesThePreviousOneForGood) {
    ui::ScreenHub& hub = OpenGame();
    // Handles rather than plain pointers: a handle turns false once its node is destroyed, which
    // is how the test tells a hidden dialog from a destroyed one.
    engine::NodeHandle first = hub.ShowTip("一");
    engine::NodeHandle second = hub.ShowTip("二");
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf());
    second->GetComponent<engine::Button>()->Press();
    runtime->Step();
    ASSERT_TRUE(first);  // kept, hidden, never shown again
    EXPECT_FALSE(first->activeSelf());
}

// Callers get a null pointer here, and nothing is entered in lg, so the call does not count
// towards the dialog limit.
TEST_F(HubDialogs, EmptyTextShowsNothing) {
    ui::ScreenHub& hub = OpenGame();
    EXPECT_EQ(hub.ShowTip(""), nullptr);
    EXPECT_TRUE(hub.lg.empty());
}

// The third argument picks the colour: 1 sets white, while 2 leaves the colour of the template.
TEST_F(HubDialogs, ColourOnePaintsTheMessageWhite) {
    ui::ScreenHub& hub = OpenGame();
    engine::Node* plain = hub.ShowTip("a");
    auto* plainLabel = plain->Find("Image/Text")->GetComponent<engine::Text>();
    const engine::Color templateColour = plainLabel->color;
    // This changes the label of one dialog only. The third dialog below still has the template's
    // colour, so nothing carries over from one dialog to the next.
    plainLabel->color = engine::Color{0.5f, 0.5f, 0.5f, 0.5f};  // a colour a caller set
    engine::Node* white = hub.ShowTip("b", false, 1);
    EXPECT_EQ(white->Find("Image/Text")->GetComponent<engine::Text>()->color,
              (engine::Color{1, 1, 1, 1}));
    engine::Node* other = hub.ShowTip("c", false, 2);
    EXPECT_EQ(other->Find("Image/Text")->GetComponent<engine::Text>()->color, templateColour);
}

// The rules are tried in a fixed order: the 500 error, then "token", then the unreachable host. A
// text that fits two of them gets the answer of the earlier one. Matching minds the case, so
// "Token expired" passes through unchanged.
TEST_F(HubDialogs, ServerErrorTextsAreRewrittenFirstMatchFirst) {
    struct Row {
        const char* name;
        const char* content;
        const char* shown;
    };
    const std::vector<Row> rows = {
        {"server error", "HTTP/1.1 500 Internal Server Error",
         "服务器繁忙，耐心等待公告或者联系群主。。。"},
        {"token", "bad token",
         "出现这种情况有2种原因\n1.GM登陆了你的账号\n2.GM给你生成了礼包\n重进游戏即可解决"},
        {"no host", "Cannot connect to destination host",
         "游戏正在维护中，请稍候再试\n或者联系群主解决"},
        {"token beats no host", "Cannot connect to destination host (token)",
         "出现这种情况有2种原因\n1.GM登陆了你的账号\n2.GM给你生成了礼包\n重进游戏即可解决"},
        {"server error beats token", "token: 500 Internal Server Error",
         "服务器繁忙，耐心等待公告或者联系群主。。。"},
        {"other text unchanged", "Token expired", "Token expired"},
    };
    ui::ScreenHub& hub = OpenGame();
    for (const Row& row : rows) {
        engine::Node* dialog = hub.ShowTip(row.content);
        EXPECT_EQ(DialogText(dialog), row.shown) << row.name;
        // The copy button copies what the player reads.
        ASSERT_TRUE(dialog->Find("Button")->GetComponent<engine::Button>()->Press()) << row.name;
        EXPECT_EQ(clipboard.Get(), row.shown) << row.name;
    }
}

TEST_F(HubDialogs, TheTwentyFirstDialogCullsFourteenFromTheMiddle) {
    ui::ScreenHub& hub = OpenGame();
    std::vector<engine::NodeHandle> made;
    for (int i = 0; i < 20; ++i) made.push_back(hub.ShowTip("d" + std::to_string(i)));
    // Twenty are still allowed; the cull comes with the next one.
    EXPECT_EQ(hub.lg.size(), 20u);
    made.push_back(hub.ShowTip("d20"));
    // The list shrinks within the call itself, while the nodes go at the end of the frame. The
    // handles can therefore be checked only after a step.
    ASSERT_EQ(hub.lg.size(), 7u);
    runtime->Step();
    // The five oldest and the newest stay, the ones at positions 6 to 19 are destroyed.
    for (int i = 0; i < 21; ++i) {
        // Counted from 0, dialogs 5 to 18 go. That is 14 of 21, which leaves 0 to 4, 19 and 20.
        const bool kept = i < 5 || i >= 19;
        EXPECT_EQ(static_cast<bool>(made[static_cast<size_t>(i)]), kept) << "dialog " << i;
    }
    EXPECT_EQ(hub.lg[5], made[19]);
    EXPECT_EQ(hub.lg[6], made[20]);
}

// Closing a dialog destroys its node but leaves its entry in lg. The limit thus counts dialogs
// shown since the last cull, not those still open, and the cull has to cope with entries whose
// nodes are already gone.
TEST_F(HubDialogs, ClosedDialogsStillCountTowardsTheLimit) {
    ui::ScreenHub& hub = OpenGame();
    for (int i = 0; i < 20; ++i) {
        hub.ShowTip("x");
        hub.go->GetComponent<engine::Button>()->Press();
        runtime->Step();
    }
    EXPECT_EQ(hub.lg.size(), 20u);
    hub.ShowTip("x");
    EXPECT_EQ(hub.lg.size(), 7u);
}

// A confirmation is an ordinary dialog whose Return button gets a new action from the caller. The
// button on the root keeps its own listener, so a tap beside it still closes the dialog.
TEST_F(HubDialogs, ACallerRebindsReturnAsItsConfirmButton) {
    ui::ScreenHub& hub = OpenGame();
    int confirmed = 0;
    hub.ShowTip("确定要出售吗？");
    auto* confirm = hub.go->Find("Return")->GetComponent<engine::Button>();
    // Return is bound to closing the dialog when it opens. Without this call both that listener
    // and the new one would run.
    confirm->onClick.RemoveAllListeners();
    confirm->onClick.AddListener([&] { ++confirmed; });
    EXPECT_TRUE(driver->Click("Canvas/Dialog/Return"));
    EXPECT_EQ(confirmed, 1);
    // Tapping elsewhere closes it without acting.
    hub.go->GetComponent<engine::Button>()->Press();
    runtime->Step();
    EXPECT_EQ(confirmed, 1);
    EXPECT_FALSE(hub.go);
}

// The default binding that a confirmation replaces: left alone, Return closes the dialog just as
// the root does.
TEST_F(HubDialogs, UnboundReturnClosesItsDialog) {
    ui::ScreenHub& hub = OpenGame();
    engine::NodeHandle dialog = hub.ShowTip("提示");
    EXPECT_TRUE(driver->Click("Canvas/Dialog/Return"));
    runtime->Step();
    EXPECT_FALSE(dialog);
}

// The code is padded with zeros to three digits, so 7 becomes 007, and message and code share one
// red tag.
TEST_F(HubDialogs, QuestionLogShowsRedTextWithAThreeDigitCode) {
    struct Row {
        int index;
        const char* content;
        const char* shown;
    };
    const std::vector<Row> rows = {
        {7, "未知物品", "<color=red>未知物品\n错误代码:007</color>"},
        {42, "背包异常", "<color=red>背包异常\n错误代码:042</color>"},
        {100, "x", "<color=red>x\n错误代码:100</color>"},
        {1234, "x", "<color=red>x\n错误代码:1234</color>"},  // longer codes are not cut
        {0, "x", "<color=red>x\n错误代码:000</color>"},
    };
    ui::ScreenHub& hub = OpenGame();
    for (const Row& row : rows) {
        hub.QuestionLog(row.index, row.content);
        EXPECT_EQ(DialogText(hub.go.get()), row.shown) << row.index;
    }
    // The path reaches the dialog on top, the newest; the older ones are hidden under it.
    EXPECT_EQ(*driver->ReadText("Canvas/Dialog/Image/Text"), "x\n错误代码:000");
}

TEST_F(HubDialogs, NoShowTipSilencesDialogsToastsAndTheLog) {
    ui::ScreenHub& hub = OpenGame();
    PlayUntil(8);
    // Opening the game may have written to the log already, so later checks compare against this
    // text and not against an empty log.
    const std::string before = LogText();
    hub.noshowtip = true;
    EXPECT_EQ(hub.ShowTip("a"), nullptr);
    hub.ShowRollTip("b");
    hub.ShowTipALL("c");
    hub.QuestionLog(1, "d");
    EXPECT_TRUE(hub.lg.empty());
    EXPECT_TRUE(hub.tps.empty());
    EXPECT_EQ(Find("Canvas/TipPool")->ChildCount(), 0);
    EXPECT_EQ(LogText(), before);
    // Messages sent while the flag was set are dropped, not kept for later: after this only "e"
    // and "f" reach the log.
    hub.noshowtip = false;
    hub.ShowTipALL("e");
    EXPECT_EQ(hub.lg.size(), 1u);
    EXPECT_TRUE(hub.tps.empty()) << "the dialog says it: no toast of the same words over it";
    EXPECT_EQ(LogText(), before + "e\n");
    hub.ShowRollTip("f");
    EXPECT_EQ(hub.tps.size(), 1u) << "another text rises as a toast beside the dialog";
    EXPECT_EQ(LogText(), before + "e\nf\n");
}

// The prompt uses the confirmation convention, with Return bound to quitting. The quit object only
// records the request, so the test can go on after it.
TEST_F(HubDialogs, QuitWithTipAsksFirstAndQuitsOnReturn) {
    ui::ScreenHub& hub = OpenGame();
    hub.BtnQuitClick(true);
    EXPECT_FALSE(quit.Requested());
    EXPECT_EQ(DialogText(hub.go.get()), "退出将放弃当前副本和秘境\n是否要退出");
    EXPECT_TRUE(driver->Click("Canvas/Dialog/Return"));
    EXPECT_TRUE(quit.Requested());
}

TEST_F(HubDialogs, CloseDeclinesAPromptAndOnlyClosesItsOwnDialog) {
    ui::ScreenHub& hub = OpenGame();
    engine::NodeHandle older = hub.ShowTip("旧的提示");
    hub.BtnQuitClick(true);
    // Keeps hold of the prompt itself, since go moves on with the next dialog.
    engine::NodeHandle prompt = hub.go;
    auto* close = prompt->Find("Close")->GetComponent<engine::Button>();
    EXPECT_TRUE(prompt->Find("Close")->activeInHierarchy());
    EXPECT_EQ(prompt->Find("Close/Text")->GetComponent<engine::Text>()->text, "取消");
    // Pressed through the handle because two dialogs now share the same path under the canvas.
    ASSERT_TRUE(close->Press());
    runtime->Step();
    EXPECT_FALSE(prompt);
    EXPECT_FALSE(quit.Requested());
    EXPECT_TRUE(older) << "an older dialog is not touched";
    // A plain message closes the same way (the older hidden dialog comes first by path).
    engine::NodeHandle plain = hub.ShowTip("提示");
    EXPECT_TRUE(plain->Find("Close")->GetComponent<engine::Button>()->Press());
    runtime->Step();
    EXPECT_FALSE(plain);
}

// The Close node is still there but switched off, so looking it up works and only its active state
// tells the difference.
TEST_F(HubDialogs, TheUpdateHoldHasNoCloseButton) {
    ui::ScreenHub& hub = OpenGame();
    engine::Node* dialog = hub.Wait("请更新", 999);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->Find("Close")->activeSelf());
}

TEST_F(HubDialogs, QuitWithoutTipOrWithTheNativeSideQuitsAtOnce) {
    ui::ScreenHub& hub = OpenGame();
    hub.BtnQuitClick(false);
    EXPECT_TRUE(quit.Requested());
    EXPECT_TRUE(hub.lg.empty());
    // Without clearing, the request from the first click would satisfy the second check as well.
    quit.Clear();
    testsupport::ChangeBuild([](services::BuildSettings& b) { b.androidHaveSdk = true; });
    // Asks for the prompt, yet androidHaveSdk takes precedence: the request is made at once and no
    // dialog opens.
    hub.BtnQuitClick(true);
    EXPECT_TRUE(quit.Requested());
    EXPECT_TRUE(hub.lg.empty());
}

// While silenced, ShowTip returns null and go still refers to the older dialog. Binding the quit
// action through go would then turn that dialog's Return into a quit button, so the action may be
// bound only when a new dialog was really made.
TEST_F(HubDialogs, SilencedQuitPromptDoesNotTurnAnOlderDialogIntoAQuitButton) {
    ui::ScreenHub& hub = OpenGame();
    hub.ShowTip("旧的提示");
    hub.noshowtip = true;
    hub.BtnQuitClick(true);
    hub.noshowtip = false;
    EXPECT_TRUE(driver->Click("Canvas/Dialog/Return"));
    EXPECT_FALSE(quit.Requested());
}

TEST_F(HubDialogs, TheBackKeyAsksToQuit) {
    ui::ScreenHub& hub = OpenGame();
    // A frame without the key opens nothing, which shows that the dialog below comes from the
    // press.
    runtime->Step();
    EXPECT_TRUE(hub.lg.empty());
    runtime->keys().PressBack();
    runtime->Step();
    runtime->Step();  // down for one frame only
    // Exactly one dialog after two frames: the press is not answered a second time in the next
    // frame.
    ASSERT_EQ(hub.lg.size(), 1u);
    EXPECT_EQ(DialogText(hub.go.get()), "退出将放弃当前副本和秘境\n是否要退出");
}

TEST_F(HubDialogs, CopyPutsTextOnTheClipboard) {
    ui::ScreenHub& hub = OpenGame();
    hub.Copy("群号 12345");
    EXPECT_EQ(clipboard.Get(), "群号 12345");
    hub.CopyLog("{\"a\":1}");
    EXPECT_EQ(clipboard.Get(), "{\"a\":1}");
}

// On this screen dialogs work as usual, while toasts and log calls do nothing and must not fail.
TEST_F(HubDialogs, TheLoginScreenHasDialogsButNoLogOrToasts) {
    ui::ScreenHub& hub = OpenLogin();
    PlayUntil(8);
    engine::Node* dialog = hub.ShowTip("登录中");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parent(), Find("Canvas"));
    hub.ShowRollTip("不会出现");
    hub.ClearLog();
    // There is no log node here, so code that uses Content has to allow for null.
    EXPECT_EQ(hub.Content(), nullptr);
    EXPECT_TRUE(hub.tps.empty());
    EXPECT_EQ(hub.lg.size(), 1u);
    EXPECT_FALSE(Find("Canvas/TestPanel")->activeSelf());
}

}  // namespace
