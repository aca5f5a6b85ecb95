// The big battle log and the toasts: trimming, the orphan-tag rule, the 10000-character
// reset, the content box, the toast pool and the retirement clock in frames.
#include <string>
#include <vector>

#include "tests/ui/ui_test_support.hpp"

namespace {

using uitest::Stage;

// A log of n pieces when split at "\n": n - 1 lines, each followed by "\n".
std::string LogOfPieces(int pieces, const std::string& prefix = "L") {
    std::string text;
    for (int i = 0; i + 1 < pieces; ++i) text += prefix + std::to_string(i) + "\n";
    return text;
}

int Pieces(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

TEST(LogTrim, CutsBackToTheLimitPlusTwentyLines) {
    struct Row {
        const char* name;
        int pieces;
        int maxlogcount;
        int firstKept;  // index of the first line left, -1 when the text is unchanged
    };
    const std::vector<Row> rows = {
        {"five pieces are never touched", 5, 1, -1},
        {"limit at or above the count keeps all", 130, 130, 0},
        {"148 pieces at 128 stay whole", 148, 128, 0},
        {"149 pieces at 128 lose the first line", 149, 128, 1},
        {"200 pieces at 128 keep the last 148", 200, 128, 52},
        {"small limit of 30", 100, 30, 50},
    };
    for (const Row& row : rows) {
        const std::string text = LogOfPieces(row.pieces);
        int count = 0;
        const std::string out = ui::ScreenHub::TrimLogText(text, row.maxlogcount, &count);
        EXPECT_EQ(count, row.pieces) << row.name;
        if (row.firstKept < 0) {
            EXPECT_EQ(out, text) << row.name;
            continue;
        }
        EXPECT_EQ(out, text.substr(text.find("L" + std::to_string(row.firstKept) + "\n")))
            << row.name;
    }
}

TEST(LogTrim, OrphanClosingTagsInTheFirstFiveLinesCutFurther) {
    // Lines 0-4 of the untrimmed text; each orphan closing tag kind adds one line to the cut.
    std::string text = "a</color>\nb</size></b>\n<color=red>c</color>\nd</color></size></b>\ne\n";
    for (int i = 5; i < 10; ++i) text += "L" + std::to_string(i) + "\n";
    int count = 0;
    // 11 pieces, limit 128: start 0, + 1 (line 0) + 2 (line 1) + 0 (line 2) + 3 (line 3) = 6.
    EXPECT_EQ(ui::ScreenHub::TrimLogText(text, 128, &count), "L6\nL7\nL8\nL9\n");
    int sta = 0;
    EXPECT_EQ(ui::ScreenHub::NewMethod1(sta, "</color></size></b>"), 3);
    EXPECT_EQ(ui::ScreenHub::NewMethod1(sta, "<color=red>x</color><b>y</b>"), 3);
}

TEST(LogTrim, AStartPastTheEndEmptiesTheLog) {
    const std::string text = "</color></size></b>\n</color></size></b>\nx\ny\nz\n";
    int count = 0;
    EXPECT_EQ(ui::ScreenHub::TrimLogText(text, 128, &count), "");
}

TEST(LogTrim, BlankLinesFold) {
    int count = 0;
    EXPECT_EQ(ui::ScreenHub::TrimLogText("a\n\nb\nc\nd\ne\n", 128, &count), "a\nb\nc\nd\ne\n");
}

class HubLog : public Stage {};

TEST_F(HubLog, EveryToastBecomesALineAndTheBoxFollowsTheNewestLine) {
    ui::ScreenHub& hub = OpenGame();
    for (int i = 0; i < 30; ++i) hub.ShowRollTip("第" + std::to_string(i) + "场");
    EXPECT_EQ(Pieces(LogText()), 31);
    engine::Node* box = Find("Canvas/Fight/BigLog/Viewport/Content");
    const float height = ui::ScreenHub::rtshift * 31.f;
    EXPECT_FLOAT_EQ(box->size.x, 8.f);
    EXPECT_FLOAT_EQ(box->size.y, height);
    // 31 lines of 35.3 exceed the 830 of the viewport: the box moved up by the overflow.
    EXPECT_FLOAT_EQ(box->localPosition.y, height - 830.f);
    EXPECT_FLOAT_EQ(box->localPosition.x, 8.f);
    EXPECT_NE(LogText().find("第29场\n"), std::string::npos);
}

TEST_F(HubLog, TheLogKeepsMaxlogcountPlusTwentyLines) {
    role_().log.maxlogcount = 30;
    ui::ScreenHub& hub = OpenGame();
    for (int i = 0; i < 200; ++i) hub.ShowRollTip("line" + std::to_string(i));
    // Each new line past 30 + 20 pieces (the empty one after the last line included)
    // cuts the oldest: the newest 49 lines stay.
    EXPECT_EQ(Pieces(LogText()), 50);
    EXPECT_EQ(LogText().substr(0, 8), "line151\n");
    EXPECT_EQ(LogText().substr(LogText().size() - 8), "line199\n");
}

TEST_F(HubLog, ALogPastTenThousandCharactersStartsOver) {
    ui::ScreenHub& hub = OpenGame();
    engine::Text* log = hub.Content();
    log->text = std::string(9999, 'x') + "\n" + "y";  // 10001 characters
    hub.ShowRollTip("新的一行");
    EXPECT_EQ(LogText(), "新的一行\n");
    // Exactly 10000 characters is kept.
    log->text = std::string(5, 'a') + "\n" + std::string(9994, 'b');
    hub.ShowRollTip("z");
    EXPECT_EQ(LogText(), std::string(5, 'a') + "\n" + std::string(9994, 'b') + "z\n");
}

TEST_F(HubLog, ClearLogLeavesOnlyItsOwnLine) {
    ui::ScreenHub& hub = OpenGame();
    for (int i = 0; i < 10; ++i) hub.ShowRollTip("x");
    hub.ClearLog();
    EXPECT_EQ(LogText(), "清理完毕\n");
}

TEST_F(HubLog, AdjustmentLogWritesItsLineAfterAFifthOfASecondOfGameTime) {
    ui::ScreenHub& hub = OpenGame();
    runtime->SetTimeScale(2);
    hub.StartCoroutine(hub.AdjustmentLog("扫荡完毕"));
    runtime->RunFrames(5);  // 5 frames at speed 2: 0.167 s of game time
    EXPECT_EQ(LogText(), "");
    runtime->RunFrames(2);  // past 0.2 s
    EXPECT_EQ(LogText(), "扫荡完毕\n");
}

class HubToasts : public Stage {};

TEST_F(HubToasts, NoToastInTheFirstSevenSecondsButTheLineIsWritten) {
    ui::ScreenHub& hub = OpenGame();
    PlayUntil(6.9);
    hub.ShowRollTip("太早");
    EXPECT_EQ(Find("Canvas/TipPool")->ChildCount(), 0);
    EXPECT_TRUE(hub.tps.empty());
    EXPECT_EQ(LogText(), "太早\n");
    PlayUntil(7.0);
    hub.ShowRollTip("可以了");
    ASSERT_EQ(hub.tps.size(), 1u);
    EXPECT_EQ(*driver->ReadText("Canvas/TipPool/Showtip2"), "可以了");
}

TEST_F(HubToasts, AtMostFiveToastsAreListed) {
    ui::ScreenHub& hub = OpenGame();
    PlayUntil(7.0);
    for (int i = 0; i < 8; ++i) hub.ShowRollTip("t" + std::to_string(i));
    EXPECT_EQ(hub.tps.size(), 5u);
    EXPECT_EQ(Find("Canvas/TipPool")->ChildCount(), 5);
    EXPECT_EQ(Pieces(LogText()), 9);  // every message is still a log line
}

// Frames from now until the first listed toast changes.
int FramesUntilRetire(engine::Runtime& rt, ui::ScreenHub& hub) {
    const std::size_t before = hub.tps.size();
    for (int frames = 1; frames <= 200; ++frames) {
        rt.Step();
        if (hub.tps.size() != before) return frames;
    }
    return -1;
}

TEST_F(HubToasts, RetirementEveryEightFramesWhileThreeOrMoreAreListed) {
    ui::ScreenHub& hub = OpenGame();
    PlayUntil(7.0);
    for (int i = 0; i < 5; ++i) hub.ShowRollTip("t" + std::to_string(i));
    hub.tipcd = 0;
    // The clock restarts at 0 after a retirement that found 3 or more listed, at -15
    // after one that found 1 or 2: 5 -> 4 -> 3 -> 2 -> 1 every 8 frames, 1 -> 0 after 23.
    EXPECT_EQ(FramesUntilRetire(*runtime, hub), 8);
    EXPECT_EQ(FramesUntilRetire(*runtime, hub), 8);
    EXPECT_EQ(FramesUntilRetire(*runtime, hub), 8);
    EXPECT_EQ(hub.tps.size(), 2u);
    EXPECT_EQ(FramesUntilRetire(*runtime, hub), 8);
    EXPECT_EQ(FramesUntilRetire(*runtime, hub), 23);
    EXPECT_TRUE(hub.tps.empty());
}

TEST_F(HubToasts, ANewToastThatLeavesAtMostTwoWaitsFiftyThreeFrames) {
    ui::ScreenHub& hub = OpenGame();
    PlayUntil(7.0);
    hub.ShowRollTip("一条");
    EXPECT_EQ(hub.tipcd, -45);
    EXPECT_EQ(FramesUntilRetire(*runtime, hub), 53);
}

TEST_F(HubToasts, RetiredToastsLeaveTheScreen) {
    ui::ScreenHub& hub = OpenGame();
    PlayUntil(7.0);
    hub.ShowRollTip("a");
    engine::NodeHandle toast = hub.tps.front();
    ASSERT_EQ(FramesUntilRetire(*runtime, hub), 53);
    runtime->Step();
    EXPECT_TRUE(!toast || !toast->activeInHierarchy());
}

TEST_F(HubToasts, AToastWhoseClipEndsReturnsToThePoolAndIsReused) {
    ui::ScreenHub& hub = OpenGame();
    PlayUntil(7.0);
    runtime->SetTimeScale(60);  // the clip ends within a few frames, long before retirement
    hub.ShowRollTip("第一条");
    engine::NodeHandle toast = hub.tps.front();
    for (int i = 0; i < 5 && hub.tipPool.empty(); ++i) runtime->Step();
    ASSERT_EQ(hub.tipPool.size(), 1u);
    EXPECT_EQ(hub.tipPool.front(), toast);
    EXPECT_FALSE(toast->activeSelf());
    EXPECT_EQ(hub.tps.size(), 1u);  // still listed until the clock retires it

    hub.ShowRollTip("第二条");
    EXPECT_TRUE(hub.tipPool.empty());
    EXPECT_TRUE(toast->activeSelf());
    EXPECT_EQ(Find("Canvas/TipPool")->ChildCount(), 1);  // reused, not made anew
    EXPECT_EQ(*driver->ReadText("Canvas/TipPool/Showtip2"), "第二条");
    auto* anim = toast->GetComponent<engine::Animator>();
    EXPECT_TRUE(anim->playing());
    EXPECT_LT(anim->elapsed(), anim->length);
}

TEST_F(HubToasts, ThePoolNeverHoldsMoreThanFive) {
    ui::ScreenHub& hub = OpenGame();
    PlayUntil(7.0);
    for (int i = 0; i < 5; ++i) hub.ShowRollTip("t");
    hub.tps.clear();  // nothing listed: the clock hides none of them
    for (int i = 0; i < 5; ++i) hub.ShowRollTip("u");  // five more made: ten toasts
    EXPECT_EQ(Find("Canvas/TipPool")->ChildCount(), 10);
    hub.tps.clear();
    runtime->SetTimeScale(60);
    runtime->RunFrames(10);
    EXPECT_EQ(hub.tipPool.size(), 5u);
}

}  // namespace
