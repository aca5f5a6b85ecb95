// The top bar's settings and leaderboard panels, the account actions, the role tab's
// pages and the cave abode's settings page, driven through the game screen.
#include <gtest/gtest.h>

#include <source_location>

#include "data/services/game_services.hpp"
#include "engine/rich_text.hpp"
#include "engine/script.hpp"
#include "tests/startup/startup_test_support.hpp"
#include "tests/support/build_settings.hpp"
#include "ui/cave_tab.hpp"
#include "ui/ranking.hpp"
#include "ui/role_panel.hpp"
#include "ui/setting.hpp"
#include "ui/strategy.hpp"

namespace startuptest {
namespace {

using Rows = std::vector<services::RankRow>;
using RankReply = std::function<void(int32_t, const Rows&)>;

// Builds a board with ranks from 1 and falling values. ownAt is a zero-based index, so 26 puts
// ownId at rank 27; the default -1 matches no row. Other rows get ids from 5000 up.
Rows Board(int count, int32_t ownId = -1, int ownAt = -1) {
    Rows rows;
    for (int i = 0; i < count; ++i) {
        services::RankRow r;
        r.rank = i + 1;
        r.roleId = i == ownAt ? ownId : 5000 + i;
        r.nickName = "玩家" + std::to_string(i + 1);
        r.iconPath = i % 2 ? 201 : 101;
        r.value = static_cast<float>(1000 - i);
        r.artstr = "门派";
        rows.push_back(r);
    }
    return rows;
}

// Replaces the cloud calls by counters and a queue, so the tests see what the panels ask for and
// choose the answers themselves.
class PanelsTest : public GameScreenTest {
protected:
    int resets = 0;
    int restores = 0;
    // Requests in the order they were made, each with its unanswered callback. Holding them lets a
    // test look at the waiting state or answer out of order.
    std::vector<std::pair<int32_t, RankReply>> rankAsks;

    // Defaults first, then edit, so a test can override even the sign-in list. The save and the
    // cloud hooks must be in place before Open, as the screen reads the role while opening.
    void OpenRole(float level = 120, const std::function<void(core::Player&)>& edit = {}) {
        core::Player p = StoredRole(level);
        // Signed in long ago: the leaderboard and guild gates are open.
        p.log.signlist = {"2024-01-01 08:00"};
        if (edit) edit(p);
        WriteSave(p, {}, {});
        // The comma operator counts the call and then returns true, so the caller sees an accepted
        // request.
        game->cloud->ResetGameFn = [this] { return ++resets, true; };
        game->cloud->GetRoleInfoReadFn = [this] { return ++restores, true; };
        game->cloud->GetRankFn = [this](int32_t type, RankReply reply) {
            rankAsks.emplace_back(type, std::move(reply));
            return true;
        };
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    // The location is taken at the call site, so a failed press reports the line of the test.
    void Click(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages(path, &error)) << error << " (line " << at.line() << ")";
    }
    void Type(const std::string& path, const std::string& text) {
        std::string error;
        ASSERT_TRUE(TypePastMessages(path, text, &error)) << error;
    }
    // Null when the path does not resolve or the node has no Text; callers that dereference the
    // result rely on both.
    engine::Text* Label(const std::string& path) {
        engine::Node* n = driver->Resolve(path);
        return n ? n->GetComponent<engine::Text>() : nullptr;
    }
    // Answers the oldest pending leaderboard request of `type`.
    void Reply(int32_t type, const Rows& rows) {
        for (auto it = rankAsks.begin(); it != rankAsks.end(); ++it) {
            if (it->first == type) {
                // The callback is taken out and its entry erased before the call, because a reply
                // may lead to a new request, and appending to the vector would invalidate the
                // iterator.
                RankReply reply = std::move(it->second);
                rankAsks.erase(it);
                reply(type, rows);
                driver->Frames(1);
                return;
            }
        }
        // Reached only when nothing matched. The failure is recorded but does not stop the test.
        ADD_FAILURE() << "no leaderboard request of type " << type;
    }
};

// --- Settings panel ---------------------------------------------------------------------

TEST_F(PanelsTest, TheSettingsPanelOpensFromTheTopBarAndCloses) {
    OpenRole();
    EXPECT_FALSE(Active("TopPanel/SettingPanel"));
    Click("Top/SettingPanel");
    EXPECT_TRUE(Active("TopPanel/SettingPanel"));
    for (const char* b : {"Mute", "Sign", "Help", "ReadToCloud", "SaveToCloud", "Exit", "ClearAll"})
        EXPECT_TRUE(Active(std::string("TopPanel/SettingPanel/") + b)) << b;
    Click("TopPanel/SettingPanel/Close");
    EXPECT_FALSE(Active("TopPanel/SettingPanel"));
    // Checks that the closed panel leaves nothing behind that blocks the tabs.
    Click("DownFunction/Role");
    EXPECT_TRUE(Active("Role"));
}

// The panel remembers which button was pressed last and acts only when the same one comes again.
// The sequence mixes both buttons to show when that record is kept, replaced or cleared.
TEST_F(PanelsTest, CloudReadAndSaveActOnlyOnTheSecondPressOfTheSameButton) {
    OpenRole();
    Click("Top/SettingPanel");
    const std::string second = "为防止错误点击，请再点击一次";
    Click("TopPanel/SettingPanel/ReadToCloud");
    EXPECT_EQ(Dialog(), second);
    Dismiss();
    // A different button replaces the record, so this press only asks again although it is the
    // second one overall.
    Click("TopPanel/SettingPanel/SaveToCloud");
    EXPECT_EQ(Dialog(), second);
    EXPECT_TRUE(uploads.empty());
    Dismiss();
    // The second save in a row is the first that uploads.
    Click("TopPanel/SettingPanel/SaveToCloud");
    EXPECT_EQ(uploads.size(), 1u);
    Click("TopPanel/SettingPanel/SaveToCloud");
    EXPECT_EQ(uploads.size(), 2u) << "the record stays: every further press saves";
    EXPECT_EQ(restores, 0);

    // The record now names the save, so this press starts a new pair for the read and restores
    // nothing yet.
    Click("TopPanel/SettingPanel/ReadToCloud");
    EXPECT_EQ(restores, 0) << "the save between breaks the read's pair";
    Click("TopPanel/SettingPanel/ReadToCloud");
    EXPECT_EQ(restores, 1);
    // Unlike the save, a completed read clears the record: presses 2 and 4 of this run restore,
    // presses 1 and 3 do not.
    Click("TopPanel/SettingPanel/ReadToCloud");
    EXPECT_EQ(restores, 1) << "after a read the next one again needs two presses";
    Click("TopPanel/SettingPanel/ReadToCloud");
    EXPECT_EQ(restores, 2);
}

struct TypedCase {
    const char* input;
    int resets;
    const char* dialogStart;
};

// The row with a trailing space shows that the input is compared as typed, without trimming. Only
// the exact words reach the reset.
TEST_F(PanelsTest, TheAccountWipeNeedsTheExactWords) {
    OpenRole();
    const TypedCase cases[] = {
        {"", 0, "再考虑一下吧"},
        {"我要清号 ", 0, "为防止错误操作\n需要填写“我要清号”"},
        {"清号", 0, "为防止错误操作\n需要填写“我要清号”"},
        {"我要清号", 1, ""},
    };
    for (const TypedCase& c : cases) {
        Dismiss();
        Click("Top/SettingPanel");
        Click("TopPanel/SettingPanel/ClearAll");
        EXPECT_TRUE(Active("TopPanel/BGClick"));
        EXPECT_EQ(Text("TopPanel/BGClick/Title"), "清号重来");
        EXPECT_EQ(Text("TopPanel/BGClick/Sure"), "确认清号");
        Type("TopPanel/BGClick/InputField", c.input);
        // Empties the last message, so that Dialog() below can only return what the Sure press
        // produced.
        hub().go = {};
        resets = 0;
        Click("TopPanel/BGClick/Sure");
        EXPECT_EQ(resets, c.resets) << "input [" << c.input << "]";
        // rfind with position 0 tests for a prefix. The empty prefix of the last row matches any
        // text, so that row checks only the reset count.
        EXPECT_EQ(Dialog().rfind(c.dialogStart, 0), 0u)
            << "input [" << c.input << "]: " << Dialog();
    }
}

// Runs through an empty input, a wrong one and the right one in the same open dialog. The stored
// login must survive the first two.
TEST_F(PanelsTest, TheAccountSwitchForgetsTheLoginOnlyForTheExactWords) {
    OpenRole();
    settings.SetInt("Resolution2", 800);
    settings.SetString("ACCOUNTING", "acc");
    // Called directly; it uses the same input dialog as the account wipe, under its own title.
    ui::account::CClose2();
    // Asks for the node's own flag and not for Active(), so the state of its parent StartGame does
    // not matter.
    EXPECT_TRUE(driver->Resolve("StartGame/SelectServer")->activeSelf());
    EXPECT_EQ(Text("TopPanel/BGClick/Title"), "更换账号");
    Type("TopPanel/BGClick/InputField", "");
    Click("TopPanel/BGClick/Sure");
    EXPECT_EQ(Dialog(), "再考虑一下吧");
    Type("TopPanel/BGClick/InputField", "换号");
    Dismiss();
    Click("TopPanel/BGClick/Sure");
    EXPECT_EQ(Dialog(), "为防止错误操作\n需要填写“更换账号”这四个字");
    EXPECT_EQ(settings.GetString("ACCOUNTING", ""), "acc");
    Type("TopPanel/BGClick/InputField", "更换账号");
    Dismiss();
    Click("TopPanel/BGClick/Sure");
    EXPECT_EQ(Dialog(), "取消自动登陆成功");
    EXPECT_FALSE(settings.HasKey("Resolution2"));
    // The default of -1 would show a missing key, so this demands a stored 0; the "x" defaults
    // below do the same for the two emptied texts.
    EXPECT_EQ(settings.GetInt("SERVER", -1), 0);
    EXPECT_EQ(settings.GetInt("MYAREA", -1), 0);
    EXPECT_EQ(settings.GetString("ACCOUNTING", "x"), "");
    EXPECT_EQ(settings.GetString("PASSWORDING", "x"), "");
}

// --- Area switch ------------------------------------------------------------------------

class AreaSwitchTest : public PanelsTest {
protected:
    // The upload's completion callback, kept so that a test can look at the state in between and
    // then decide on success or failure.
    std::function<void(bool)> pendingUpload;
    // When false, the hook refuses at once: it returns false, records no upload and never keeps
    // the callback.
    bool uploadPossible = true;
    // The base SetUp has to run first; the hooks below then replace the upload hook with one that
    // stays pending.
    void SetUp() override {
        PanelsTest::SetUp();
        // The area switch is a player's door (a test build closes it).
        testsupport::UsePlayersBuild();
        game->cloud->MaxAreaFn = [] { return 12; };
        game->cloud->UploadRoleFn = [this](const core::SaveStrings& s,
                                           std::function<void(bool)> done) {
            if (!uploadPossible) return false;
            uploads.push_back(s);
            pendingUpload = std::move(done);
            return true;
        };
    }
    // The words go into the input dialog of the settings panel's wipe.
    void OfferAreas() {
        // Sure is never pressed: the words only have to stand in the input field when Top/Button
        // is clicked, so nothing is wiped on the way.
        Click("Top/SettingPanel");
        Click("TopPanel/SettingPanel/ClearAll");
        Type("TopPanel/BGClick/InputField", "我要换区");
        Click("Top/Button");
        ASSERT_TRUE(Active("TopPanel/Dropdown"));
    }
};

// The input dialog was never opened here, so no words can be found and the button only explains
// what to type.
TEST_F(AreaSwitchTest, WithoutTheTypedWordsTheAreasAreNotOffered) {
    OpenRole();
    Click("Top/Button");
    EXPECT_FALSE(Active("TopPanel/Dropdown"));
    EXPECT_NE(Dialog().find("我要换区"), std::string::npos);
}

TEST_F(AreaSwitchTest, TheDropDownOffersEveryAreaAndHidesAfterThirtySeconds) {
    OpenRole();
    OfferAreas();
    auto* dd = driver->Resolve("TopPanel/Dropdown")->GetComponent<engine::Dropdown>();
    // Twelve areas plus the prompt at index 0, which makes the option index equal to the area
    // number. Checked with ASSERT because options[12] is read next.
    ASSERT_EQ(dd->options.size(), 13u);
    EXPECT_EQ(dd->options[0].text, "请选择");
    EXPECT_EQ(dd->options[12].text, "12区");
    std::string error;
    ASSERT_TRUE(driver->Pick("TopPanel/Dropdown", 0, &error)) << error;
    EXPECT_TRUE(uploads.empty()) << "请选择 does nothing";
    // Just past the thirty seconds after which the list hides itself.
    driver->Seconds(31);
    EXPECT_FALSE(Active("TopPanel/Dropdown"));
}

// The order protects the player: the local save may go only once the upload has succeeded, or a
// broken connection would cost the character. The test stops between the two steps by holding the
// callback.
TEST_F(AreaSwitchTest, TheRoleIsUploadedBeforeTheLocalSaveAndSettingsAreEmptied) {
    OpenRole();
    settings.SetInt("Resolution2", 800);
    OfferAreas();
    std::string error;
    ASSERT_TRUE(driver->Pick("TopPanel/Dropdown", 3, &error)) << error;
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_NE(uploads[0].player.find("H4sIAA"), std::string::npos) << "the live role goes up";
    // Nothing is emptied while the upload is under way.
    EXPECT_TRUE(StoredNow());
    EXPECT_TRUE(settings.HasKey("Resolution2"));
    EXPECT_FALSE(quit.Requested());
    // Success releases everything else at once: the save is emptied, the settings are cleared,
    // area 3 is stored in both keys and the game asks to quit.
    pendingUpload(true);
    EXPECT_EQ(Dialog(), "已经切换到3区，请重进游戏");
    EXPECT_FALSE(StoredNow()) << "the local save is emptied";
    EXPECT_FALSE(settings.HasKey("Resolution2"));
    EXPECT_EQ(settings.GetInt("SERVER", 0), 3);
    EXPECT_EQ(settings.GetInt("MYAREA", 0), 3);
    EXPECT_TRUE(quit.Requested());
}

// Covers both ways to fail: an upload that starts and reports failure, and one that cannot start.
// Neither may touch the save or the settings, or quit the game.
TEST_F(AreaSwitchTest, AFailedOrImpossibleUploadKeepsTheRoleAndTheSettings) {
    OpenRole();
    settings.SetInt("Resolution2", 800);
    // Remembered because the stored area must still be the old one after both attempts.
    const int server = settings.GetInt("SERVER", -1);
    OfferAreas();
    std::string error;
    ASSERT_TRUE(driver->Pick("TopPanel/Dropdown", 5, &error)) << error;
    pendingUpload(false);
    EXPECT_NE(Dialog().find("上传失败"), std::string::npos) << Dialog();
    EXPECT_TRUE(StoredNow());
    EXPECT_TRUE(settings.HasKey("Resolution2"));
    EXPECT_FALSE(quit.Requested());

    uploadPossible = false;
    // Goes straight to the selection step, as the drop-down has been tested above. Here the hook
    // returns false, so no callback will ever come and the switch has to be called off at once.
    ui::account::SelectArea(6);
    EXPECT_NE(Dialog().find("已取消换区"), std::string::npos) << Dialog();
    EXPECT_TRUE(StoredNow());
    EXPECT_EQ(settings.GetInt("SERVER", -1), server);
    EXPECT_FALSE(quit.Requested());
}

// --- Leaderboards -----------------------------------------------------------------------

TEST_F(PanelsTest, TheLeaderboardOpensFromTheTopBarWithTheLevelBoard) {
    OpenRole(120);
    Click("Top/RankingPanel");
    EXPECT_TRUE(Active("TopPanel/RankingPanel"));
    EXPECT_EQ(Text("TopPanel/RankingPanel/Text"), "排行榜-获取中");
    // Opening asks for exactly one board, type 1, and the title shows the waiting text until the
    // reply comes.
    ASSERT_EQ(rankAsks.size(), 1u);
    EXPECT_EQ(rankAsks[0].first, 1);
    Reply(1, Board(30));
    EXPECT_EQ(Text("TopPanel/RankingPanel/Text"), "排行榜-等级");
    EXPECT_TRUE(Active("TopPanel/RankingPanel/Ranklist/RankItem1"));
    EXPECT_EQ(Text("TopPanel/RankingPanel/Ranklist/RankItem1/Name"), "玩家1");
    Dismiss();
    Click("TopPanel/RankingPanel/Text/Close");
    EXPECT_FALSE(Active("TopPanel/RankingPanel"));
}

TEST_F(PanelsTest, ANameFromTheServerIsShownAsWritten) {
    OpenRole(120);
    Click("Top/RankingPanel");
    Rows rows = Board(3);
    // A player could choose a name that looks like markup. It must not colour the list.
    rows[0].nickName = "<color=red>大</color>";
    Reply(1, rows);
    const std::string shown = Text("TopPanel/RankingPanel/Ranklist/RankItem1/Name");
    EXPECT_EQ(shown.find('<'), std::string::npos) << shown;
    // Stripping tags changes nothing, so no part is read as a tag, while the next check shows that
    // the letters were kept and not removed.
    EXPECT_EQ(engine::StripTags(shown), shown) << "no part of the name reads as a tag";
    EXPECT_NE(shown.find("color=red"), std::string::npos) << shown;
}

struct GateCase {
    const char* name;
    std::vector<std::string> signlist;
    float level;
    bool asks;
    const char* dialog;
};

// The clock of these tests stands at 2024-03-15 10:00. The board opens 24 hours after the first
// sign-in: 09:00 today is refused until 09:00 tomorrow, while 09:59 yesterday is 24 hours and a
// minute ago and passes. A missing or unreadable date does not lock the player out.
TEST_F(PanelsTest, TheLeaderboardGates) {
    const GateCase cases[] = {
        {"empty sign-in list", {}, 120, true, ""},
        {"malformed first date", {"not a date"}, 120, true, ""},
        {"short first date", {"2024-3"}, 120, true, ""},
        {"first sign-in an hour ago",
         {"2024-03-15 09:00"},
         120,
         false,
         "此功能将于 2024-03-16 09:00 开放"},
        {"a day and more ago", {"2024-03-14 09:59"}, 120, true, ""},
        {"below level 35", {"2024-01-01"}, 34, false, "35级开放排行榜"},
    };
    for (const GateCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a freshly opened game, so the fixture is torn down and set up by hand.
        // The framework's own SetUp before and TearDown after the test keep the pairs balanced.
        TearDown();
        SetUp();
        // A member of the test object, which lives on through all rows, so requests of the
        // previous row have to be dropped here.
        rankAsks.clear();
        OpenRole(c.level, [&](core::Player& p) { p.log.signlist = c.signlist; });
        hub().go = {};
        Click("Top/RankingPanel");
        EXPECT_EQ(!rankAsks.empty(), c.asks);
        // Rows with an empty dialog expect no particular message, so nothing is compared for them.
        if (*c.dialog) {
            EXPECT_EQ(Dialog(), c.dialog);
        }
    }
}

// A hundred entries make eight full pages of twelve, 96 in all, and a ninth with the last four,
// which starts at entry 97.
TEST_F(PanelsTest, PagingShowsTwelveRowsAPageAndFourOnTheLast) {
    OpenRole();
    Click("Top/RankingPanel");
    Reply(1, Board(100));
    struct Step {
        const char* button;
        int firstEntry;  // shown in row 1
        int rowsShown;
    };
    // Each step starts where the one before ended. Up goes back a page and Down goes forward; both
    // stay put at the ends, so Up on page 1 keeps entry 1 and Down on page 9 keeps entry 97. From
    // there Up gives 85.
    const Step steps[] = {{"Up", 1, 12},  {"Down", 13, 12}, {"Last", 97, 4}, {"Down", 97, 4},
                          {"Up", 85, 12}, {"First", 1, 12}, {"Up", 1, 12}};
    Dismiss();
    for (const Step& s : steps) {
        Click(std::string("TopPanel/RankingPanel/") + s.button);
        EXPECT_EQ(Text("TopPanel/RankingPanel/Ranklist/RankItem1/Level"),
                  std::to_string(s.firstEntry))
            << s.button;
        // Checks all twelve rows each time, so rows hidden on the short last page must come back
        // on a full one.
        for (int k = 1; k <= 12; ++k)
            EXPECT_EQ(Active("TopPanel/RankingPanel/Ranklist/RankItem" + std::to_string(k)),
                      k <= s.rowsShown)
                << s.button << " row " << k;
    }
}

TEST_F(PanelsTest, AShortBoardHidesTheRowsPastItsEndAndTintsTheOwnRow) {
    OpenRole();
    Click("Top/RankingPanel");
    // Index 26 is rank 27. Apart from its id this row is made like its neighbours, so the tint can
    // only come from matching the role id.
    Reply(1, Board(30, 1234567890, 26));
    Dismiss();
    Click("TopPanel/RankingPanel/Down");
    Click("TopPanel/RankingPanel/Down");
    // Two presses of Down lead to page 3, which starts at entry 25 and has only 25 to 30 to show:
    // six rows.
    for (int k = 1; k <= 12; ++k)
        EXPECT_EQ(Active("TopPanel/RankingPanel/Ranklist/RankItem" + std::to_string(k)), k <= 6)
            << "row " << k;
    EXPECT_EQ(Text("TopPanel/RankingPanel/Ranklist/RankItem1/Level"), "25");
    // Compared component by component as exact floats, so the panel has to use these very values.
    const engine::Color own{0.094f, 0.635f, 0.737f, 1.f};
    EXPECT_EQ(Label("TopPanel/RankingPanel/Ranklist/RankItem3/Name")->color, own)
        << "entry 27 is the player's";
    EXPECT_EQ(Label("TopPanel/RankingPanel/Ranklist/RankItem2/Name")->color,
              engine::Color::White());
    // Down still turns the page although 30 entries fill only three. Page 4 must then be empty and
    // must not read past the end of the list.
    Click("TopPanel/RankingPanel/Down");
    for (int k = 1; k <= 12; ++k)
        EXPECT_FALSE(Active("TopPanel/RankingPanel/Ranklist/RankItem" + std::to_string(k)))
            << "page 4 row " << k;
}

// A reply has to be filed by the type it was asked for, not by the board on show when it arrives.
// Only the board chosen last may change the display.
TEST_F(PanelsTest, RepliesThatCrossAreFiledUnderTheBoardTheyWereAskedFor) {
    OpenRole();
    Click("Top/RankingPanel");
    Reply(1, Board(20));
    Dismiss();
    Click("TopPanel/RankingPanel/Rank2");  // ce, type 2
    Click("TopPanel/RankingPanel/Rank3");  // answer, type 5
    // Different lengths and first names make the two boards easy to tell apart on screen.
    Rows ce = Board(5);
    ce[0].nickName = "战力第一";
    Rows answer = Board(7);
    answer[0].nickName = "无尽第一";
    // The later request is answered first, then the earlier one.
    Reply(5, answer);
    EXPECT_EQ(Text("TopPanel/RankingPanel/Text"), "排行榜-无尽");
    EXPECT_EQ(Text("TopPanel/RankingPanel/Ranklist/RankItem1/Name"), "无尽第一");
    // Type 2 was asked for first but arrives last; its rows are stored while board 5 stays on
    // show.
    Reply(2, ce);
    EXPECT_EQ(Text("TopPanel/RankingPanel/Text"), "排行榜-无尽")
        << "the late reply does not take over";
    EXPECT_EQ(Text("TopPanel/RankingPanel/Ranklist/RankItem1/Name"), "无尽第一");
    Dismiss();
    // The stored rows appear without another Reply, which proves that the late answer was kept.
    // Row 6 is hidden because this board has five entries.
    Click("TopPanel/RankingPanel/Rank2");
    EXPECT_EQ(Text("TopPanel/RankingPanel/Ranklist/RankItem1/Name"), "战力第一");
    EXPECT_FALSE(Active("TopPanel/RankingPanel/Ranklist/RankItem6"));
    Click("TopPanel/RankingPanel/Rank1");
    EXPECT_EQ(Text("TopPanel/RankingPanel/Ranklist/RankItem1/Name"), "玩家1");
}

TEST_F(PanelsTest, TheUpdateButtonUploadsTheOwnRankThroughTheCloud) {
    OpenRole();
    int asked = 0;
    // Changed halfway through the test; the hook captures it by reference and so returns the new
    // value on the second press.
    bool possible = true;
    game->cloud->UpdateRankFn = [&] { return ++asked, possible; };
    Click("Top/RankingPanel");
    Reply(1, Board(3));
    Dismiss();
    hub().go = {};
    Click("TopPanel/RankingPanel/Text/Update");
    EXPECT_EQ(asked, 1);
    // While the request is accepted the panel stays silent, so that the player does not get two
    // messages.
    EXPECT_EQ(Dialog(), "") << "the cloud service tells how the upload ended";
    possible = false;
    Click("TopPanel/RankingPanel/Text/Update");
    EXPECT_EQ(asked, 2);
    // A refused request never reaches a result, so here the panel has to speak itself.
    EXPECT_EQ(Dialog(), "排行榜更新暂不可用，请稍后再试");
}

// --- Role panel -------------------------------------------------------------------------

TEST_F(PanelsTest, EveryRolePageOpensAloneAndUnknownNamesMeanState) {
    OpenRole(300);
    Click("DownFunction/Role");
    EXPECT_TRUE(Active("UpFunction/FunctionBar_Role"));
    EXPECT_TRUE(Active("Role/State"));
    // Checks every name in kPages, so a page that stays open behind the new one is caught too.
    auto onlyShown = [&](const std::string& page) {
        for (const char* p : ui::RolePanel::kPages)
            EXPECT_EQ(Active(std::string("Role/") + p), page == p) << "open " << page << ": " << p;
    };
    // Button numbers and pages are paired by this table alone. State and Question are not in it:
    // the first is where the tab opens, the second is opened by name further down.
    const std::pair<const char*, const char*> buttons[] = {
        {"Button (1)", "TheHeart"},  {"Button (2)", "Skill"}, {"Button (3)", "Blessing"},
        {"Button (4)", "Meridians"}, {"Button (5)", "Gang"},  {"Button (6)", "Help"},
        {"Button (7)", "Activity"}};
    for (auto [button, page] : buttons) {
        Click(std::string("UpFunction/FunctionBar_Role/") + button);
        onlyShown(page);
        // These pages all use the large background; State, checked below, is the one that switches
        // to the small one.
        EXPECT_TRUE(Active("BG/big")) << page;
        EXPECT_FALSE(Active("BG/smallA")) << page;
    }
    // "Shop" is no page of this tab, so the request falls back to State and is not ignored.
    services::Services().panels().Open("Role", {{}, "Shop"});
    onlyShown("State");
    EXPECT_FALSE(Active("BG/big"));
    EXPECT_TRUE(Active("BG/smallA"));
    services::Services().panels().Open("Role", {{}, "Question"});
    onlyShown("Question");
    Click("Role/Question/8");
    EXPECT_NE(Text("Role/Question/State").find("60点精力"), std::string::npos);
    // This answer has no text, and the label must be emptied so that the text of 8 does not stay.
    Click("Role/Question/15");
    EXPECT_EQ(Text("Role/Question/State"), "");
}

TEST_F(PanelsTest, HeartManualsShowTheirLevelsAndTheFullMark) {
    OpenRole(300);
    // The manuals are changed on the live role before the page is opened, since the page takes its
    // labels from there.
    core::Player& p = core::LiveRole::Get();
    p.heart1.use = true;
    p.heart1.nickName = "太极心法";
    p.heart1.CurrentLevel(8192);
    p.heart2.use = true;
    p.heart2.nickName = "五行心法";
    // Half a level below the maximum: no mark may appear, and the fraction must stay visible and
    // not be rounded up to 8192.
    p.heart2.CurrentLevel(8191.5f);
    p.heart3.use = false;
    Click("DownFunction/Role");
    Click("UpFunction/FunctionBar_Role/Button (1)");
    EXPECT_EQ(Text("Role/TheHeart/HeartItem (0)/Text"),
              "太极心法 Lv.8192<color=red> (已满级)</color>");
    EXPECT_EQ(Text("Role/TheHeart/HeartItem (1)/Text"), "五行心法 Lv.8191.5");
    auto* third = driver->Resolve("Role/TheHeart/HeartItem (2)")->GetComponent<engine::Button>();
    EXPECT_FALSE(third->interactable) << "an unlearned manual cannot be pressed";
}

TEST_F(PanelsTest, TheHelpPageShowsOneTextAtATime) {
    OpenRole();
    Click("DownFunction/Role");
    Click("UpFunction/FunctionBar_Role/Button (6)");
    // First, middle and last page stand for all; for each, the seven texts are checked so that the
    // former one must have been hidden.
    for (int page : {1, 5, 7}) {
        Click("Role/Help/Page (" + std::to_string(page) + ")");
        for (int k = 1; k <= 7; ++k)
            EXPECT_EQ(Active("Role/Help/Text (" + std::to_string(k) + ")"), k == page)
                << page << "/" << k;
    }
}

// The first sign-in at 09:30 opens the guild at 10:30, half an hour after the clock of these
// tests. Level 300 is above the required 130, so only the hour can be holding the gate shut.
TEST_F(PanelsTest, TheGuildGateWaitsAnHourAfterTheFirstSignInAndTakesAnyList) {
    OpenRole(300, [](core::Player& p) { p.log.signlist = {"2024-03-15 09:30"}; });
    Click("DownFunction/Role");
    Click("UpFunction/FunctionBar_Role/Button (5)");
    EXPECT_EQ(Dialog(), "此功能将于 2024-03-15 10:30 开放并且等级需要达到130级");
    EXPECT_FALSE(Active("Role/Gang"));
    core::LiveRole::Get().log.signlist.clear();
    Dismiss();
    Click("UpFunction/FunctionBar_Role/Button (5)");
    EXPECT_TRUE(Active("Role/Gang")) << "an empty list cannot hold the gate shut";
    core::LiveRole::Get().log.signlist = {"garbage"};
    // Goes to another page first; otherwise the guild page would still be open from the last press
    // and prove nothing about the unreadable date.
    Click("UpFunction/FunctionBar_Role/Button (2)");
    Click("UpFunction/FunctionBar_Role/Button (5)");
    EXPECT_TRUE(Active("Role/Gang"));
}

TEST_F(PanelsTest, TheVipViewStepsBetweenItsPages) {
    OpenRole();
    core::Player& p = core::LiveRole::Get();
    // Start value, button, expected value. Stepping runs from 0 to 14 and stops at both ends. 15
    // lies outside that run and is reached only by the God button; from it both directions lead
    // back to 14. Gold and Gem jump to 13 and 14 from anywhere.
    const std::tuple<int, const char*, int> steps[] = {
        {0, "VIPViewPanel/VIPViewDown", 0}, {0, "VIPViewPanel/VIPViewUp", 1},
        {13, "VIPViewPanel/VIPViewUp", 14}, {14, "VIPViewPanel/VIPViewUp", 14},
        {15, "VIPViewPanel/VIPViewUp", 14}, {15, "VIPViewPanel/VIPViewDown", 14},
        {3, "VIPViewPanel/God", 15},        {3, "VIPViewPanel/Gold", 13},
        {3, "VIPViewPanel/Gem", 14},
    };
    // The view is switched on directly, as this test is only about its buttons.
    driver->Resolve("VIPViewPanel")->SetActive(true);
    for (auto [from, button, to] : steps) {
        // Set anew for each row, so no row depends on the result of the one before.
        p.cvip = from;
        Click(button);
        EXPECT_EQ(p.cvip, to) << button << " from " << from;
    }
    Click("VIPViewPanel/VIPClose");
    EXPECT_FALSE(Active("VIPViewPanel"));
}

// One change to a blank player or to the inputs, with a text the summary must contain and one it
// must not.
struct BlessingCase {
    const char* name;
    std::function<void(core::Player&, ui::RolePanel::BlessingInputs&)> edit;
    const char* present;  // empty: nothing required
    const char* absent;   // empty: nothing forbidden
};

// BlessingText works from the player and the inputs alone, the time included, so these cases need
// neither a screen nor the system clock.
TEST(BlessingTextTest, TheSummaryLines) {
    // A local time without a zone, so the card's remaining days come out the same on every
    // machine.
    const auto now =
        std::chrono::local_days{std::chrono::year{2024} / 3 / 15} + std::chrono::hours(10);
    // Most rows come as pairs around a limit: the tower line appears for 1 floor and for
    // 66666003332, but not for 0 or one floor more. Two jades give +6 while a single one gives no
    // line. The abyss adds ten per floor, so 7.5 floors make +75.
    const BlessingCase cases[] = {
        {"no tower floors", [](core::Player& p, auto&) { p.Sky3(0); }, "", "通天塔加成"},
        {"one floor", [](core::Player& p, auto&) { p.Sky3(1); }, "通天塔加成:全属性+100(1层)", ""},
        {"the top floor", [](core::Player& p, auto&) { p.Sky3(66666003332LL); }, "通天塔加成", ""},
        {"past the top", [](core::Player& p, auto&) { p.Sky3(66666003333LL); }, "", "通天塔加成"},
        {"no VIP score", [](core::Player& p, auto&) { p.Vipscore2(0); }, "黑市重置次数:30", ""},
        {"eight million VIP score", [](core::Player& p, auto&) { p.Vipscore2(8000000); },
         "黑市重置次数:50", ""},
        {"one jade", [](core::Player&, auto& in) { in.gulanyu = 1; }, "", "古兰玉"},
        {"two jades", [](core::Player&, auto& in) { in.gulanyu = 2; }, "古兰玉加成:全属性+6", ""},
        {"gold card",
         [](core::Player& p, auto&) {
             p.cardlv = true;
             // Exactly five days after the fixed time, yet the summary says 6: the day already
             // begun is counted as well.
             p.log.vipenddate30 = "2024-03-20 10:00";
         },
         "黄金月卡:6天\n", ""},
        {"no cards", [](core::Player&, auto&) {}, "黄金月卡:无\n钻石月卡:无\n", ""},
        {"sign-ins",
         [](core::Player& p, auto&) {
             p.log.signlist = {"2024-03-01 08:00", "2024-03-02 08:00"};
         },
         "累计签到:2次", ""},
        {"portraits",
         [](core::Player& p, auto& in) {
             // Three entries in the list count as two unlocked portraits, shown against the 40
             // that exist.
             p.log.iconlist = "1+2+3";
             in.portraitSprites = 40;
         },
         "解锁头像:2/40", ""},
        {"test build",
         [](core::Player& p, auto& in) {
             // Both bonuses must appear in one line: 50% from the guild for a speExp of 2.5 and
             // 100% for the test build.
             in.testBuild = true;
             p.speExp = 2.5f;
         },
         "经验加成:50%[帮会加成]100%[测试加成]", ""},
        {"VIP bonus", [](core::Player& p, auto&) { p.Vipscore2(5000); }, "金币加成:9%[vip加成]",
         ""},
        {"abyss floors", [](core::Player& p, auto&) { p.AnswerScore2 = 7.5f; },
         "无尽深渊加成:全属性+75(7.5层)", ""},
    };
    for (const BlessingCase& c : cases) {
        // A fresh player and fresh inputs for each case, so that no edit leaks into the next one.
        core::Player p;
        ui::RolePanel::BlessingInputs in;
        in.now = now;
        c.edit(p, in);
        const std::string text = ui::RolePanel::BlessingText(p, in);
        if (*c.present) {
            EXPECT_NE(text.find(c.present), std::string::npos) << c.name << ":\n" << text;
        }
        if (*c.absent) {
            EXPECT_EQ(text.find(c.absent), std::string::npos) << c.name << ":\n" << text;
        }
    }
}

TEST_F(PanelsTest, TheBenefitsPageFillsItsSummaryAndSignLabel) {
    // The second entry is today's date without a time, the form a real sign-in takes here. That is
    // what turns the label to signed; the older stamp only adds to the total of two.
    OpenRole(300, [](core::Player& p) { p.log.signlist = {"2024-01-01 08:00", "2024-03-15"}; });
    Click("DownFunction/Role");
    Click("UpFunction/FunctionBar_Role/Button (3)");
    EXPECT_NE(Text("Role/Blessing/State").find("累计签到:2次"), std::string::npos)
        << Text("Role/Blessing/State");
    EXPECT_EQ(Text("Role/Blessing/Sign"), "已签到");
    Click("Role/Blessing/Sign");
    EXPECT_EQ(Dialog(), "已经签到过了\n如果签到不正常可以点右上角的设置进行签到");
}

// The creation stamp "yyyy-MM-dd HH:mm" of today is no sign-in: the label and the
// button still offer the day's sign-in.
TEST_F(PanelsTest, ARoleCreatedTodayHasNotSignedInYet) {
    // The date is today's but carries a time, so it does not count as a sign-in, unlike the bare
    // date in the test above.
    OpenRole(300, [](core::Player& p) { p.log.signlist = {"2024-03-15 08:00"}; });
    Click("DownFunction/Role");
    Click("UpFunction/FunctionBar_Role/Button (3)");
    EXPECT_EQ(Text("Role/Blessing/Sign"), "签到");
    Click("Role/Blessing/Sign");
    // Only rules out the refusal; what the sign-in then reports is left open.
    EXPECT_NE(Dialog(), "已经签到过了\n如果签到不正常可以点右上角的设置进行签到")
        << "the sign-in goes on";
}

// --- The guide --------------------------------------------------------------------------

TEST(StrategyTextTest, TheGuideResourceHoldsEverySection) {
    engine::Resources resources(XIUXIAN_RESOURCE_DIR);
    const std::optional<std::string> text = resources.LoadText("Strategy");
    ASSERT_TRUE(text) << "no packaged text Strategy";
    // Starts with one section because the mark separates: 46 marks make 47 sections.
    std::vector<std::string> sections(1);
    for (char c : *text) {
        if (c == '^')
            sections.emplace_back();
        else
            sections.back() += c;
    }
    // ASSERT, because fixed indexes up to 44 are read below.
    ASSERT_EQ(sections.size(), static_cast<std::size_t>(ui::Strategy::kSections));
    for (std::size_t k = 0; k < sections.size(); ++k) {
        // The size is in bytes, so 20 is a low bar of about seven Chinese characters; it catches
        // empty sections, not short ones.
        EXPECT_GT(sections[k].size(), 20u) << "section " << k << " is empty";
        EXPECT_NE(sections[k].find("</color>"), std::string::npos)
            << "section " << k << " has no heading";
    }
    EXPECT_NE(sections[41].find("1 战斗"), std::string::npos)
        << "the section of the picture strip names its pictures";
    EXPECT_NE(sections[44].find("常见问题"), std::string::npos)
        << "help opens on the common questions";
}

TEST_F(PanelsTest, TheGuideOpensFromHelpOnItsHelpSectionAndShowsEverySection) {
    OpenRole();
    // The expected texts come from the same reader the guide uses, so this test checks which
    // section is shown; the contents are checked in the test above.
    const std::vector<std::string> sections = ui::Strategy::ReadSections();
    ASSERT_EQ(sections.size(), 47u);
    const std::string g = "DragPanel2/Introduction/";
    const std::string text = g + "Scroll View/Viewport/Content/Text";
    EXPECT_FALSE(Active("DragPanel2/Introduction"));
    EXPECT_EQ(Text(text), sections[0]) << "the guide starts on its first section";

    Click("Top/SettingPanel");
    Click("TopPanel/SettingPanel/Help");
    EXPECT_TRUE(Active("DragPanel2/Introduction"));
    EXPECT_FALSE(Active(g + "Int"));
    driver->Seconds(0.3);
    // Help leads to index 44, the common questions, and not to the first section that was loaded
    // at the start.
    EXPECT_EQ(Text(text), sections[44]);

    // A section opens at its top, whatever was scrolled before.
    auto* scroll = driver->Resolve(g + "Scroll View")->GetComponent<engine::ScrollRect>();
    auto* bar =
        driver->Resolve(g + "Scroll View/Scrollbar Vertical")->GetComponent<engine::Scrollbar>();
    // Moves both to the bottom by hand: 0 is the bottom and 1 the top. The next click has to bring
    // the scroll view and its bar back together.
    scroll->SetVerticalNormalizedPosition(0);
    bar->SetValue(0);
    Click(g + "Scroll View/GameObject/Button (5)");
    EXPECT_EQ(scroll->verticalNormalizedPosition(), 1.f);
    EXPECT_EQ(bar->value(), 1.f);
    // Buttons count from 1 and sections from 0, so button 42 shows section 41, the only one with
    // the picture strip.
    for (int k = 1; k <= 47; ++k) {
        Click(g + "Scroll View/GameObject/Button (" + std::to_string(k) + ")");
        EXPECT_EQ(Text(text), sections[k - 1]) << "button " << k;
        EXPECT_EQ(Active(g + "Int"), k == 42)
            << "button " << k << ": only the picture section shows the strip";
    }
    // Button 99 is the closing button. It also goes back to section 0, so the next opening does
    // not start where the last one ended.
    Click(g + "Scroll View/GameObject/Button (99)");
    EXPECT_FALSE(Active("DragPanel2/Introduction"));
    EXPECT_EQ(Text(text), sections[0]) << "closing goes back to the first section";

    // A section the resource lacks changes nothing.
    ui::Strategy guide;
    // Valid indexes are 0 to 46. The call returns false and leaves the shown text alone, which the
    // next line checks on the same label.
    EXPECT_FALSE(guide.ShowSection(47, false));
    EXPECT_EQ(Text(text), sections[0]);
}

TEST_F(PanelsTest, ThePictureStripStopsAtItsEnds) {
    OpenRole();
    const std::string g = "DragPanel2/Introduction/";
    // Opened by name through the panel registry and not through the Help button.
    services::Services().panels().Open("Strategy", {{0}, "x"});
    EXPECT_TRUE(Active("DragPanel2/Introduction"));
    EXPECT_FALSE(Active(g + "Int"));
    Click(g + "Scroll View/GameObject/Button (42)");
    ASSERT_TRUE(Active(g + "Int"));
    EXPECT_FALSE(Active(g + "Int/Image")) << "no picture until one is chosen";
    // Each step goes on from the picture before it. Buttons 48 to 54 stand for pictures 1 to 7,
    // the number less 47; Left stays at 1 and Right stays at 7 without wrapping round.
    const std::pair<const char*, int> steps[] = {{"Int/Button (48)", 1}, {"Int/Image/Left", 1},
                                                 {"Int/Image/Right", 2}, {"Int/Button (54)", 7},
                                                 {"Int/Image/Right", 7}, {"Int/Image/Left", 6},
                                                 {"Int/Button (50)", 3}};
    for (auto [button, picture] : steps) {
        Click(g + button);
        ASSERT_TRUE(Active(g + "Int/Image")) << button;
        auto* image = driver->Resolve(g + "Int/Image")->GetComponent<engine::Image>();
        // The sprite name is built from the picture number, so this compares the exact picture and
        // not just that one is shown.
        EXPECT_EQ(image->sprite, "Introduction/" + std::to_string(picture)) << button;
    }
    // Moving to another section has to take the strip away again, even with a picture open.
    Click(g + "Scroll View/GameObject/Button (3)");
    EXPECT_FALSE(Active(g + "Int"));
}

// --- The cave abode ---------------------------------------------------------------------

TEST_F(PanelsTest, EveryOtherTabOpensAloneAndPetsWaitForLevel399) {
    OpenRole(300);
    Click("DownFunction/Other");
    EXPECT_TRUE(Active("UpFunction/FunctionBar_Other"));
    EXPECT_TRUE(Active("Other/Make"));
    // Make comes last on purpose: it is the page still open when the pet tab is refused below, and
    // it has to stay.
    for (const char* tab : {"About", "Set", "Event", "Farm", "Fix", "Make"}) {
        // Clears messages left by the page before, so they cannot be mistaken for one of this
        // page.
        Dismiss();
        Click(std::string("UpFunction/FunctionBar_Other/") + tab);
        for (const char* t : ui::CaveTab::kTabs)
            EXPECT_EQ(Active(std::string("Other/") + t), std::string(t) == tab) << tab << ": " << t;
    }
    Dismiss();
    Click("UpFunction/FunctionBar_Other/Pet");
    // Level 300 is below the 399 needed; the refusal shows a message and leaves the open page as
    // it was.
    EXPECT_EQ(Dialog(), "399级开放宠物");
    EXPECT_TRUE(Active("Other/Make"));
    // "Shop" is no page of this tab, so the request ends on Make, the page the tab opens with.
    services::Services().panels().Open("Other", {{}, "Shop"});
    EXPECT_TRUE(Active("Other/Make"));
}

// Checks first that each row is there, then what each field makes of good and bad input, and last
// where the toggles keep their state: some in the device settings, some in the role's log data.
TEST_F(PanelsTest, TheSettingsPageHoldsEveryRowAndStoresItsValues) {
    OpenRole(300);
    Click("DownFunction/Other");
    Click("UpFunction/FunctionBar_Other/Set");
    const std::string c = "Other/Set/Viewport/Content/";
    for (const char* row :
         {"SetResolution/InputField", "LogCount/InputField", "AutoReply/InputField", "Fam/Toggle",
          "Filter/Toggle", "LogSwitch/Toggle", "SVIP/Toggle", "AutoUseYB/Toggle",
          "AddALLCount/Toggle", "AutoEjectRefreshBoss/Toggle", "AutoEjectRefreshCopy/Toggle",
          "AutoEjectRefreshFam/Toggle", "ReMakeEquipment/RemakeToggle (22)"})
        EXPECT_TRUE(Active(c + row)) << row;
    EXPECT_EQ(Text(c + "ReMakeEquipment/RemakeToggle (20)/Text"), "生命");
    EXPECT_EQ(Text(c + "SetResolution/InputField"), "540-960");
    EXPECT_EQ(Text(c + "LogCount/InputField"), "128");

    // Input and stored count. The range is 30 to 512: 0, an empty field and a letter all end at
    // 30, and 600 is cut to 512.
    const std::pair<const char*, int> logCounts[] = {{"31", 31}, {"30", 30},   {"0", 30},
                                                     {"", 30},   {"600", 512}, {"x", 30}};
    std::string error;
    for (auto [input, want] : logCounts) {
        ASSERT_TRUE(TypePastMessages(c + "LogCount/InputField", input, &error)) << error;
        EXPECT_EQ(core::LiveRole::Get().log.maxlogcount, want) << "[" << input << "]";
    }
    // Widths from 650 to 1000 are stored; anything else is ignored and not clamped. 649 leaves the
    // key unset, so the default 0 is read, and 1001 leaves the 650 stored just before. The order
    // of the rows matters for that.
    const std::pair<const char*, int> widths[] = {
        {"649", 0}, {"650", 650}, {"1001", 650}, {"1000", 1000}};
    for (auto [input, stored] : widths) {
        ASSERT_TRUE(TypePastMessages(c + "SetResolution/InputField", input, &error)) << error;
        EXPECT_EQ(settings.GetInt("Resolution2", 0), stored) << input;
    }
    EXPECT_EQ(Text(c + "SetResolution/InputField"), "1000");
    ASSERT_TRUE(TypePastMessages(c + "SetResolution/InputField", "5", &error)) << error;
    // A refused width does not stay in the field; 720 is put there in its place.
    EXPECT_EQ(Text(c + "SetResolution/InputField"), "720");

    ASSERT_TRUE(TogglePastMessages(c + "AddALLCount/Toggle", true, &error)) << error;
    EXPECT_EQ(settings.GetInt("AddALLCount", 0), 1);
    ASSERT_TRUE(TogglePastMessages(c + "AutoEjectRefreshCopy/Toggle", true, &error)) << error;
    EXPECT_EQ(settings.GetInt("AutoEjectRefreshCopy", 0), 1);
    ASSERT_TRUE(TogglePastMessages(c + "AddALLCount/Toggle", false, &error)) << error;
    // The default of 1 would show a missing key, so switching off has to store a 0 and not just
    // remove the entry.
    EXPECT_EQ(settings.GetInt("AddALLCount", 1), 0);
    ASSERT_TRUE(TogglePastMessages(c + "AutoUseYB/Toggle", true, &error)) << error;
    // This toggle and the filter below act on the live role and so travel with its save, unlike
    // the settings above.
    EXPECT_TRUE(core::LiveRole::Get().log.autoyb);
    ASSERT_TRUE(TogglePastMessages(c + "Filter/Toggle", true, &error)) << error;
    EXPECT_TRUE(core::LiveRole::Get().log.mapfilter);
    EXPECT_NE(BigLog().find("普通关卡将不显示255级以下的地图"), std::string::npos);
}

// The continuous-sweep count of the settings page is what the stage panel's sweep button
// runs: more than one starts that many sweeps in a row, anything else one sweep.
TEST_F(PanelsTest, TheSweepButtonRunsTheCountOfTheSettingsPage) {
    // The list hides the stages far below the role, so its first page can be swept.
    OpenRole(300, [](core::Player& p) { p.log.mapfilter = true; });
    const std::string field = "Other/Set/Viewport/Content/AutoReply/InputField";
    struct Case {
        const char* count;
        bool continuous;
        const char* dialogStart;
    };
    // One sweep is estimated at a quarter of a second: 3 give 0.75 s and 8 give 2 s. An empty
    // field, 1 and letters all mean a single sweep.
    const Case cases[] = {{"", false, ""},
                          {"1", false, ""},
                          {"abc", false, ""},
                          {"3", true, "扫荡中请稍候...\n预计耗时0.75秒"},
                          {"8", true, "扫荡中请稍候...\n预计耗时2秒"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("count [") + c.count + "]");
        // The count is typed on the settings page and the sweep started from the stage list, so
        // the value has to survive the change of tab.
        Click("DownFunction/Other");
        Click("UpFunction/FunctionBar_Other/Set");
        Type(field, c.count);
        Click("DownFunction/Fight");
        Click("UpFunction/FunctionBar_Fight/Button");
        // A normal stage of level 25 and more can be swept.
        bool found = false;
        // Which stages can be swept depends on the list, so the items are tried in order until one
        // shows the sweep button. Its panel stays open for the click below.
        for (int j = 0; j < 12 && !found; ++j) {
            const std::string item = "Fight/NormalLevel/NormalLevelItem" + std::to_string(j);
            if (!Active(item)) continue;
            Click(item);
            found = Active("Fight/Tip/MoppingUp");
        }
        ASSERT_TRUE(found) << "no sweepable stage on the first page";
        hub().go = {};
        // The log keeps the hints of earlier rows, so the search for the toast starts at this
        // length.
        const std::size_t logBefore = BigLog().size();
        Click("Fight/Tip/MoppingUp");
        const std::string toast = "洞府>设置可以开启连续扫荡模式";
        if (c.continuous) {
            EXPECT_EQ(Dialog().rfind(c.dialogStart, 0), 0u) << Dialog();
            EXPECT_EQ(BigLog().find(toast, logBefore), std::string::npos);
            // Longer than the two seconds of the largest case, so the closing message must have
            // replaced the waiting one.
            driver->Seconds(3);
            EXPECT_EQ(Dialog(), "扫荡完毕");
        } else {
            EXPECT_NE(BigLog().find(toast, logBefore), std::string::npos)
                << BigLog().substr(logBefore);
            EXPECT_EQ(Dialog().find("扫荡中请稍候"), std::string::npos) << Dialog();
        }
        // Clears the message and lets a second pass, so that nothing of this sweep reaches the
        // next row.
        hub().go = {};
        driver->Seconds(1);
    }
}

TEST_F(PanelsTest, TheLogAndBroadcastTogglesStaySilentUntilTheSecondOpening) {
    OpenRole(300);
    Click("DownFunction/Other");
    Click("UpFunction/FunctionBar_Other/Set");
    const std::string c = "Other/Set/Viewport/Content/";
    std::string error;
    Dismiss();
    hub().go = {};
    // On the first opening the value is stored all the same; only the message is held back.
    ASSERT_TRUE(TogglePastMessages(c + "LogSwitch/Toggle", true, &error)) << error;
    EXPECT_TRUE(core::LiveRole::Get().xo.logl);
    EXPECT_EQ(Dialog(), "") << "silent while the page was opened once";
    // Going to Make and back counts as the second opening, after which a change is confirmed by a
    // message.
    Click("UpFunction/FunctionBar_Other/Make");
    Click("UpFunction/FunctionBar_Other/Set");
    ASSERT_TRUE(TogglePastMessages(c + "SVIP/Toggle", false, &error)) << error;
    EXPECT_FALSE(core::LiveRole::Get().xo.suona);
    EXPECT_EQ(Dialog().rfind("设置成功，已经屏蔽冠名大佬上线的广播", 0), 0u) << Dialog();
}

TEST_F(PanelsTest, TheScriptOpensEveryPageOfTheRoleTab) {
    OpenRole(300);
    const std::string path = std::string(XIUXIAN_TEST_DIR) + "/role_pages.script";
    const std::string text = ReadFile(path);
    // An empty text must fail here; as a script without steps it could pass without opening a
    // page.
    ASSERT_FALSE(text.empty()) << path;
    const engine::ScriptResult result = engine::RunScript(*driver, text, path);
    EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(PanelsTest, TheScriptOpensEveryPageOfTheCaveAbode) {
    // Level 300 is still below the pet gate of 399, which the steps of the script have to respect.
    OpenRole(300);
    const std::string path = std::string(XIUXIAN_TEST_DIR) + "/other_panel.script";
    const std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty()) << path;
    const engine::ScriptResult result = engine::RunScript(*driver, text, path);
    EXPECT_TRUE(result.ok) << result.message;
}

}  // namespace
}  // namespace startuptest
