// The navigation shell: which panels each bottom tab shows, the level gates, game
// speed as the engine's time scale, and the top bar.
#include <gtest/gtest.h>

#include <source_location>

#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

// Each name serves twice: as the path of a panel and as the ending of its sub-bar,
// UpFunction/FunctionBar_<name>. Both nodes must exist under the same name. Partner is left out
// because it overlays the current tab instead of replacing it; it has tests of its own below.
const char* const kTabs[] = {"Fight", "Role", "Article", "Shop", "Other"};

class NavigationTest : public GameScreenTest {
protected:
    // The save must be written before Open, since the screen decides from it between a stored role
    // and a new game. A failed ASSERT here returns only from this helper, not from the calling
    // test.
    void OpenWithLevel(float level) {
        WriteSave(StoredRole(level), {}, {});
        Open();
        ASSERT_FALSE(ui().newgame);
    }
    // The default argument is evaluated at the call site, so the failure message names the line of
    // the test that pressed the tab, not a line in here.
    void Press(const std::string& tab, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages("DownFunction/" + tab, &error))
            << error << " (line " << at.line() << ")";
    }
};

// One pressed tab and the state expected after it. muteButton is the expected visibility of
// MuteBG; smallBackground chooses which of BG/big and BG/smallA is shown, the other being hidden.
struct TabRow {
    const char* button;
    const char* shown;  // the one panel (and sub-bar) that is shown afterwards
    bool muteButton;
    bool smallBackground;
};

class TabTest : public NavigationTest, public ::testing::WithParamInterface<TabRow> {};

// Walks all of kTabs after a single press, so a panel or sub-bar left over from the opening Fight
// tab fails just as a missing one does.
TEST_P(TabTest, EachTabShowsExactlyItsPanelAndSubBar) {
    const TabRow& row = GetParam();
    OpenWithLevel(300);
    Press(row.button);
    for (const char* tab : kTabs) {
        // The std::string on the left makes this compare characters; two const char* would compare
        // addresses.
        const bool expected = std::string(tab) == row.shown;
        EXPECT_EQ(Active(tab), expected) << "after " << row.button << ": panel " << tab;
        EXPECT_EQ(Active(std::string("UpFunction/FunctionBar_") + tab), expected)
            << "after " << row.button << ": sub-bar " << tab;
    }
    EXPECT_EQ(Active("MuteBG"), row.muteButton) << row.button;
    EXPECT_EQ(Active("BG/big"), !row.smallBackground) << row.button;
    EXPECT_EQ(Active("BG/smallA"), row.smallBackground) << row.button;
    EXPECT_EQ(Active("Fight/BigLog"), std::string(row.shown) == "Fight") << row.button;
    // Role is the special case in both values: mainUI is true and nowselectSign is 1 there, while
    // the other four tabs give false and 2.
    EXPECT_EQ(hub().mainUI, std::string(row.shown) == "Role") << row.button;
    EXPECT_EQ(ui().nowselectSign, std::string(row.shown) == "Role" ? 1 : 2) << row.button;
}

// The button text becomes the test name's suffix, so it has to be unique among the rows and
// consist of letters, digits or underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(
    Tabs, TabTest,
    ::testing::Values(TabRow{"Fight", "Fight", false, false}, TabRow{"Role", "Role", false, true},
                      TabRow{"Article", "Article", false, false},
                      TabRow{"Shop", "Shop", true, false}, TabRow{"Other", "Other", false, false}),
    [](const ::testing::TestParamInfo<TabRow>& info) { return info.param.button; });

TEST_F(NavigationTest, TheScreenOpensOnTheFightTab) {
    OpenWithLevel(300);
    EXPECT_TRUE(Active("Fight"));
    EXPECT_FALSE(Active("Role"));
    EXPECT_EQ(ui().nows, "Fight");
}

TEST_F(NavigationTest, UnknownTabNameMeansFight) {
    OpenWithLevel(300);
    // Leaves the Fight tab first; otherwise the fallback could not be told from nothing having
    // happened.
    Press("Role");
    ui().SelectDownFuction("Partner");
    EXPECT_TRUE(Active("Fight"));
    EXPECT_FALSE(Active("Role"));
}

TEST_F(NavigationTest, WithHangUpTheFightPanelStaysBeneathTheRolePanel) {
    // Set before the screen opens, so the hang-up state already holds when the first tab is
    // chosen. It is the exception to one panel at a time: Fight stays active under Role, but its
    // sub-bar still goes.
    game->fight->hangupFn = [] { return true; };
    OpenWithLevel(300);
    Press("Role");
    EXPECT_TRUE(Active("Role"));
    EXPECT_TRUE(Active("Fight"));
    EXPECT_FALSE(Active("UpFunction/FunctionBar_Fight"));
}

TEST_F(NavigationTest, LevelGatesAnswerWithADialogAndChangeNothing) {
    // Level 40 lies below both gates, 70 for Partner and 50 for Other.
    OpenWithLevel(40);
    // Raises the speed first, so that the 1.0 checked below is a real reset and not the starting
    // value.
    ui().SetTime(10);
    Press("Partner");
    EXPECT_EQ(Dialog(), "70级开放伙伴");
    EXPECT_EQ(rt->time().timeScale, 1.0) << "the Partner tab resets the speed before its gate";
    EXPECT_FALSE(Active("Partner"));
    Dismiss();
    Press("Other");
    EXPECT_EQ(Dialog(), "50级开放洞府");
    EXPECT_TRUE(Active("Fight"));
    EXPECT_FALSE(Active("Other"));
}

TEST_F(NavigationTest, PartnerTabOverlaysThePartnerInterface) {
    // The hook returns the address of this local, so it is of use only while the test body runs.
    core::PlayerCopy partner;
    partner.nick = "旧名";
    game->partner->livePartnerFn = [&] { return &partner; };
    int topBars = 0;
    game->partner->UpdateTopUIFn = [&] { ++topBars; };
    // This flag alone separates this test from the next one, which uses the same hooks and gets
    // the refusal.
    game->partner->built = true;
    OpenWithLevel(80);
    Press("Partner");
    EXPECT_TRUE(Active("Partner"));
    EXPECT_TRUE(Active("Partner/Fight"));
    EXPECT_FALSE(Active("Partner/Role"));
    // The partner takes the role's name and its top bar is drawn with it.
    EXPECT_EQ(partner.nick, "老玩家");
    EXPECT_EQ(topBars, 1);
    // The main tab state stays as it was beneath.
    EXPECT_TRUE(Active("Fight"));
    // No speed-up while the partner interface is shown.
    ui().SetTime(10);
    // The request for speed 10 is answered with a message and the scale stays at 1.
    EXPECT_EQ(Dialog(), "伙伴战斗时无法使用神行");
    EXPECT_EQ(rt->time().timeScale, 1.0);
}

// While the partner mode is not built its door says so in one line and lays nothing
// over the game.
TEST_F(NavigationTest, APartnerTabWithoutThePartnerModeSaysSoAndOpensNothing) {
    core::PlayerCopy partner;
    partner.nick = "旧名";
    game->partner->livePartnerFn = [&] { return &partner; };
    int topBars = 0;
    game->partner->UpdateTopUIFn = [&] { ++topBars; };
    OpenWithLevel(80);
    Press("Partner");
    EXPECT_EQ(Dialog(), "尚未开放");
    EXPECT_FALSE(Active("Partner"));
    // The old name and the zero count show that the refusal comes before the steps that rename the
    // partner and redraw its bar.
    EXPECT_EQ(partner.nick, "旧名") << "the partner mode is not opened";
    EXPECT_EQ(topBars, 0);
    EXPECT_TRUE(Active("Fight"));
    Dismiss();
    Press("Role");
    EXPECT_TRUE(Active("Role")) << "nothing is left over the tabs";
}

TEST_F(NavigationTest, QuickFightRunsTheFightTabAtTenAndAnyOtherTabClearsIt) {
    OpenWithLevel(300);
    // Set after opening, so the first press of Fight is what applies it. Leaving for Role clears
    // the flag as well as the speed, which is why the last press of Fight runs at 1.
    core::LiveRole::Get().quickFight = true;
    Press("Fight");
    EXPECT_EQ(rt->time().timeScale, 10.0);
    Press("Role");
    EXPECT_EQ(rt->time().timeScale, 1.0);
    EXPECT_FALSE(core::LiveRole::Get().quickFight);
    Press("Fight");
    EXPECT_EQ(rt->time().timeScale, 1.0);
}

TEST_F(NavigationTest, TimeScaleTenRunsTimersAndTasksTenTimesAsFast) {
    OpenWithLevel(300);
    struct Probe {
        bool timer = false;
        bool task = false;
    };
    // Starts a ten-second timer and a ten-second coroutine at the given speed, so both waiting
    // mechanisms are measured against the same clock.
    auto run = [&](int speed) {
        ui().SetTime(speed);
        // Shared ownership, because the timer and the coroutine finish long after this lambda has
        // returned.
        auto probe = std::make_shared<Probe>();
        ui().InvokeOnce(10, [probe] { probe->timer = true; });
        // The probe is passed as a parameter and not captured: parameters are copied into the
        // coroutine frame, while captures live in the lambda object, which is a temporary
        // destroyed before the wait is over.
        ui().StartCoroutine([](std::shared_ptr<Probe> p) -> engine::Task {
            co_await engine::WaitSeconds{10};
            p->task = true;
        }(probe));
        return probe;
    };
    auto fast = run(10);
    // 0.9 s at speed 10 is 9 s of game time, one short of the wait.
    driver->Seconds(0.9);
    EXPECT_FALSE(fast->timer);
    EXPECT_FALSE(fast->task);
    driver->Seconds(0.2);  // 1.1 s of real time: 11 s of game time
    EXPECT_TRUE(fast->timer);
    EXPECT_TRUE(fast->task);

    auto slow = run(1);
    // At speed 1 the same wait takes real seconds: 9.5 is too early, and the further 0.6 makes
    // 10.1.
    driver->Seconds(9.5);
    EXPECT_FALSE(slow->timer);
    EXPECT_FALSE(slow->task);
    driver->Seconds(0.6);
    EXPECT_TRUE(slow->timer);
    EXPECT_TRUE(slow->task);
}

TEST_F(NavigationTest, SameTabTwiceDoesNotCountTowardsTheTimeRefresh) {
    int counted = 0;
    // Only calls with time 0 are counted; other uses of the hook pass by.
    game->cloud->GetTimeFn = [&](int32_t time, bool) {
        if (time == 0) ++counted;
    };
    OpenWithLevel(300);
    // Opening the screen may already have counted, so the checks use the difference from here.
    const int atStart = counted;
    Press("Role");
    Press("Role");
    EXPECT_EQ(counted - atStart, 1);
    Press("Shop");
    Press("Role");
    // The repeated Role added nothing; Shop and the return to Role add one each, 1 + 2 = 3.
    EXPECT_EQ(counted - atStart, 3);
}

TEST_F(NavigationTest, SoaringEntryShowsFromLevel255) {
    OpenWithLevel(254);
    Press("Fight");
    EXPECT_FALSE(Active("Fight/BigLog/Soar"));
    // The level is changed on the live role; the entry is worked out again when the tab is
    // pressed, hence the Press after each change.
    core::LiveRole::Get().level = 255;
    Press("Fight");
    EXPECT_TRUE(Active("Fight/BigLog/Soar"));
    core::LiveRole::Get().mo.soarState = 1;
    Press("Fight");
    EXPECT_FALSE(Active("Fight/BigLog/Soar"));
    EXPECT_TRUE(Active("Fight/BigLog/SoarOut"));
    std::string error;
    // Leaving needs no further tab press: the click itself resets soarState and swaps the two
    // entries back.
    ASSERT_TRUE(driver->Click("Fight/BigLog/SoarOut", &error)) << error;
    EXPECT_EQ(core::LiveRole::Get().mo.soarState, 0);
    EXPECT_TRUE(Active("Fight/BigLog/Soar"));
}

TEST_F(NavigationTest, FightTabNeverPicksHintZero) {
    OpenWithLevel(300);
    // A text found nowhere else in the hints, so finding it in the log could only mean index 0 was
    // picked. Forty presses give that pick many chances.
    ui().lh[0] = "不该出现的提示";
    for (int i = 0; i < 40; ++i) Press("Fight");
    driver->Seconds(0.5);
    EXPECT_EQ(BigLog().find("不该出现的提示"), std::string::npos);
    // Guards the check above: an empty log would also lack the forbidden hint.
    EXPECT_NE(BigLog().find("<color=red>"), std::string::npos) << BigLog();
}

TEST_F(NavigationTest, CoverBlocksInputAndHidesTheQuickMenu) {
    OpenWithLevel(300);
    ui().PanelState(true);
    EXPECT_TRUE(Active("Occlusion"));
    EXPECT_FALSE(Active("DragUI"));
    ui().PanelState(false);
    EXPECT_FALSE(Active("Occlusion"));
    EXPECT_TRUE(Active("DragUI"));
}

TEST_F(NavigationTest, TopBarShowsLevelNamePercentAndCurrencies) {
    core::Player role = StoredRole(120);
    role.maxExp = 1000;
    // 456 of 1000 is 45.6 %, which the bar rounds to 46 and does not cut to 45.
    role.Exp(456);  // 45.6 %
    // A negative balance has to keep its sign when shortened: -12345 becomes -1.2 units of ten
    // thousand.
    role.yB(-12345);
    WriteSave(role, {}, {});
    Open();
    ui().UpdateTopUI(false, false);
    // The membership label follows the percentage (green "V0" for a role without VIP score).
    EXPECT_EQ(driver->ReadText("Top/nickname").value_or(""), "Lv.120 老玩家  (46%)V0");
    EXPECT_EQ(driver->ReadText("Top/gold").value_or(""), "金币:1.2万");
    EXPECT_EQ(driver->ReadText("Top/magiccoin").value_or(""), "元宝:-1.2万");
    // Amounts this small are written in full, with the sign kept.
    EXPECT_EQ(ui::UIManager::MagicCoinText(-50), "-50");
    EXPECT_EQ(ui::UIManager::MagicCoinText(50), "50");
}

TEST_F(NavigationTest, WaitPanelShowsItsTextOrTheDefault) {
    OpenWithLevel(300);
    // An empty text selects the default wording; it does not leave the label blank.
    ui().ShowOrHideWaitPanel(true, "");
    EXPECT_TRUE(Active("waitResult"));
    EXPECT_EQ(driver->ReadText("waitResult/texInfo").value_or(""), "请稍等。。。");
    ui().ShowOrHideWaitPanel(true, "正在连接");
    EXPECT_EQ(driver->ReadText("waitResult/texInfo").value_or(""), "正在连接");
    ui().ShowOrHideWaitPanel(false, "");
    EXPECT_FALSE(Active("waitResult"));
}

}  // namespace
}  // namespace startuptest
