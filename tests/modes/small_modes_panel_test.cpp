// The battlefield, the flip-board puzzle, the expeditions and the farm on the game
// screen, pressed as a player presses them, with the game clock moved by the test.
#include <gtest/gtest.h>

#include <source_location>
#include <string>
#include <vector>

#include "activities/activity_hall.hpp"
#include "data/config/load_config.hpp"
#include "data/services/game_services.hpp"
#include "engine/widgets.hpp"
#include "modes/expeditions.hpp"
#include "modes/farm.hpp"
#include "modes/flip_board.hpp"
#include "tests/startup/startup_test_support.hpp"
#include "ui/panel_kit.hpp"

namespace startuptest {
namespace {

namespace cal = services::calendar;
using namespace std::chrono;

// Every test goes the same way: OpenRole writes a save and opens the game screen on it, presses go
// to nodes by their path, and checks read both the texts on screen and the live role and bag
// behind them. OpenRole has to come first, since Role(), the bag and the node paths belong to the
// opened screen. Waiting is played by moving gameNow between presses.
class SmallModesTest : public GameScreenTest {
protected:
    SmallModesTest() { framesAfterPress = 1; }
    // The edit runs after the defaults, so it can override them, and before WriteSave, so its
    // changes reach the role through the save. A failing ASSERT leaves only this helper; the test
    // body runs on.
    void OpenRole(float level, const std::function<void(core::Player&)>& edit = {}) {
        core::Player p = StoredRole(level);
        p.log.signlist = {"2024-01-01 08:00"};
        // The exit time equals the current clock, so the role loads with no time passed since it
        // left.
        p.log.exittime = cal::MinuteText(gameNow);
        if (edit) edit(p);
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    // The default argument is evaluated at the call, so the message gives the test's own line;
    // without it a failure would point only into this helper. Toggle does the same.
    void Type(const std::string& path, const std::string& text,
              std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(TypePastMessages(path, text, &error)) << error << " (line " << at.line() << ")";
    }
    void Toggle(const std::string& path, bool on,
                std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(TogglePastMessages(path, on, &error)) << error << " (line " << at.line() << ")";
    }
    // A wrong path or a node without a Button also answers false, so an EXPECT_FALSE on it proves
    // little unless the same list is also checked for a button that can be pressed.
    bool Pressable(const std::string& path) {
        engine::Node* n = driver->Resolve(path);
        auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
        return b && b->interactable;
    }
    // A missing stack counts as 0, so one check covers both an item never owned and one used up.
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
    void Give(const std::string& name, int32_t count) {
        std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
        // Stops at a misspelt name before the empty optional is dereferenced below.
        ASSERT_TRUE(item) << name;
        ASSERT_TRUE(services::Services().bag().AddItem(&*item, true, count, -1));
    }
    // The activity hall's menu entry `button`, pressed from the role tab.
    void Hall(int button) {
        Press("DownFunction/Role");
        Press("UpFunction/FunctionBar_Role/Button (7)");
        // A message that comes up within this tenth of a second is dismissed before the entry is
        // pressed.
        driver->Seconds(0.1);
        Dismiss();
        // The number picks the entry and also the panel it opens: 12 presses NormalLevelItem12 and
        // brings up Panle_12.
        Press("Role/Activity/Main/NormalLevelItem" + std::to_string(button));
    }
};

const std::string kBattle = "Role/Activity/Node/Panle_12/";

// Level 100 is short of the 105 in the message. The panel itself still opens; the gate stands at
// each of its three doors.
TEST_F(SmallModesTest, TheBattlefieldRefusesBelowItsLevel) {
    OpenRole(100);
    Hall(12);
    ASSERT_TRUE(Active("Role/Activity/Node/Panle_12"));
    Dismiss();
    for (const char* door : {"EnterFight", "MoppingUp", "FightShop"}) {
        Press(kBattle + door);
        EXPECT_NE(BigLog().find("105级才可以参与此活动"), std::string::npos) << door;
    }
    // A refusal must also leave closed what the door would have opened.
    EXPECT_FALSE(Active(kBattle + "FightShop/Shop"));
    EXPECT_FALSE(Active(kBattle + "Dialog"));
}

TEST_F(SmallModesTest, TheBattlefieldSweepEatsTheChosenFoodAndPaysItsKills) {
    OpenRole(120, [](core::Player& p) {
        // This log entry gives the sweep its target, 襄阳城门. Without one the same press is refused,
        // as TheBattlefieldWithoutAKillHasNoTarget shows.
        core::LogCopy log;
        log.id = "5070230";
        log.addcount = 1;
        p.logCopy.push_back(log);
    });
    // Two kinds of food fill exactly two slots, so slot 2 must be hidden, and the unchosen steaks
    // show that only the ticked food is eaten.
    Give("面包", 100);
    Give("牛排", 3);
    Hall(12);
    Dismiss();
    EXPECT_EQ(Text(kBattle + "Value"), "当前战功值：0");
    Press(kBattle + "MoppingUp");
    EXPECT_NE(Dialog().find("是否扫荡 襄阳城门"), std::string::npos) << Dialog();
    // Dialog/Return is the confirming press throughout these tests, not a way back: here it leads
    // on to the food list.
    Press("Dialog/Return");
    ASSERT_TRUE(Active(kBattle + "Dialog"));
    // The foods by quality: bread first; the slots past the foods are hidden.
    EXPECT_NE(Text(kBattle + "Dialog/Foodlist/Toggle (0)/Text").find(">面包<"), std::string::npos);
    EXPECT_FALSE(Active(kBattle + "Dialog/Foodlist/Toggle (2)"));
    // Nothing chosen: refused.
    Press(kBattle + "Dialog/StartMoppingup");
    EXPECT_EQ(Dialog(), "你还没有选择食物\n吃饱喝足才有精力战斗嘛");
    Dismiss();
    Toggle(kBattle + "Dialog/Foodlist/Toggle (0)", true);
    // Text that is no number is not refused: the confirmation still comes, and the whole stack of
    // 100 breads is eaten.
    Type(kBattle + "Dialog/InputField", "not a number");
    Press(kBattle + "Dialog/StartMoppingup");
    EXPECT_NE(Dialog().find("当前设定为消耗"), std::string::npos) << Dialog();
    Press("Dialog/Return");
    EXPECT_EQ(Count("面包"), 0);
    EXPECT_EQ(Count("牛排"), 3) << "not chosen";
    // 100 breads bring 210,000 merit, which works out at 2,100 a bread.
    EXPECT_EQ(Role().activity.FFF(), 210000.f);
    EXPECT_NE(Dialog().find("此次战斗击杀目标"), std::string::npos) << Dialog();
    // The label keeps its prefix but must have left the 0 read at the start; how the new figure is
    // written is left open.
    EXPECT_NE(Text(kBattle + "Value").find("当前战功值："), std::string::npos);
    EXPECT_NE(Text(kBattle + "Value"), "当前战功值：0");
}

TEST_F(SmallModesTest, TheBattlefieldWithoutAKillHasNoTarget) {
    // Level 120 passes the level gate, so the refusal below comes from the missing kill.
    OpenRole(120);
    Hall(12);
    Dismiss();
    Press(kBattle + "MoppingUp");
    EXPECT_NE(BigLog().find("需要先进入战场击杀目标"), std::string::npos);
    EXPECT_FALSE(Active(kBattle + "Dialog"));
}

TEST_F(SmallModesTest, EnteringTheBattlefieldTurnsItsStagesIntoBosses) {
    OpenRole(120);
    Hall(12);
    Dismiss();
    Press(kBattle + "EnterFight");
    int bosses = 0;
    // Entering changes the loaded map table itself: no row may keep maptype 5, and exactly three
    // rows of plant 5 must now have maptype 4. The plant test keeps other maptype 4 rows out of
    // the count.
    for (const core::Map& row : services::Services().catalogue().tables()->map) {
        EXPECT_NE(row.maptype, 5) << row.id;
        if (row.plant == "5" && row.maptype == 4) ++bosses;
    }
    EXPECT_EQ(bosses, 3);
    EXPECT_TRUE(Active("Fight"));
    EXPECT_TRUE(Active("Fight/BOSS"));
}

TEST_F(SmallModesTest, TheWarMeritShopSellsAndRefuses) {
    OpenRole(120, [](core::Player& p) {
        // 300,000,000 merit buys the first offer, at 188,880,000, once but not twice: 111,120,000
        // is left, which is why its button is dead after the purchase.
        p.activity.fff = 3e8f;
        p.mo.jinmai = 1;
        p.mo.lv1 = 0;
    });
    Hall(12);
    Dismiss();
    Press(kBattle + "FightShop");
    ASSERT_TRUE(Active(kBattle + "FightShop/Shop"));
    const std::string shop = kBattle + "FightShop/Shop/";
    EXPECT_NE(Text(shop + "NormalLevelItem0/Text").find("技能·复活青炎"), std::string::npos);
    EXPECT_NE(Text(shop + "NormalLevelItem1/Text").find("已使用</color>0/100"), std::string::npos)
        << Text(shop + "NormalLevelItem1/Text");
    EXPECT_NE(Text(shop + "NormalLevelItem5/Text").find("落葵"), std::string::npos);
    EXPECT_NE(Text(shop + "NormalLevelItem5/Text").find("*49"), std::string::npos);
    EXPECT_FALSE(Active(shop + "NormalLevelItem8")) << "eight offers at meridian stage 1";
    EXPECT_FALSE(Pressable(shop + "NormalLevelItem5")) << "too dear";
    EXPECT_TRUE(Pressable(shop + "NormalLevelItem0"));
    // Confirmed through the dialog: the merit is spent and the stack locked.
    Press(shop + "NormalLevelItem0");
    EXPECT_NE(Dialog().find("是否要兑换"), std::string::npos) << Dialog();
    Press("Dialog/Return");
    EXPECT_EQ(Role().activity.FFF(), 3e8f - 1.8888e8f);
    EXPECT_EQ(Count("技能·复活青炎"), 1);
    EXPECT_TRUE(services::Services().bag().GetBagItem("技能·复活青炎")->lockItem);
    EXPECT_NE(Dialog().find("兑换成功，得到"), std::string::npos) << Dialog();
    Dismiss();
    EXPECT_FALSE(Pressable(shop + "NormalLevelItem0")) << "the rest is below the price";
    // The herb's allowance is used up: refused before the merit is looked at.
    Role().activity.fff = 2e10f;
    // The new merit was written straight into the role, so the shop is opened again before
    // anything more is pressed. With 20,000,000,000 in hand, a refusal cannot come from the price.
    Press(kBattle + "FightShop");
    // This toggle is the quick buy. It stays on for the press of offer 7, which is why no
    // Dialog/Return follows there.
    Toggle(shop + "Toggle", true);
    Press(shop + "NormalLevelItem5");
    EXPECT_EQ(Dialog(), "当前购买数量已经足够突破,请先突破后再来");
    EXPECT_EQ(Role().activity.FFF(), 2e10f);
    EXPECT_EQ(Count("落葵"), 0);
    Dismiss();
    // Quick buy: at once, no dialog.
    EXPECT_FALSE(Active(shop + "NormalLevelItem9"));
    Press(shop + "NormalLevelItem7");
    EXPECT_EQ(Count("七星龙珠"), 1);
    // Floats near 2e10 lie 2,048 apart, so a price of 1,008,611,000 cannot come off exactly. The
    // expectation repeats the float subtraction instead of giving a decimal figure, and so rounds
    // alike.
    EXPECT_EQ(Role().activity.FFF(), 2e10f - 1.008611e9f);
    Press(shop + "Return");
    EXPECT_FALSE(Active(kBattle + "FightShop/Shop"));
}

// No slash at the end, unlike kBattle, because the panel's own node is looked up by this path too.
const std::string kChess = "Role/Activity/Node/Panle_14";

// Neither the node nor the component is checked for null, so call this only once OpenPanel(14) has
// brought the panel up.
modes::FiveChess& Chess() { return *ui::kit::At(kChess)->GetComponent<modes::FiveChess>(); }

// The flip-board entry of the hall's menu is not listed, so the tests open its panel
// as the entry's press does.
TEST_F(SmallModesTest, TheFlipBoardOpensOnItsDaysAndGivingUpPaysTheParticipation) {
    OpenRole(120);
    Press("DownFunction/Role");
    Press("UpFunction/FunctionBar_Role/Button (7)");
    driver->Seconds(0.1);
    services::Services().Live<activities::Hall>()->OpenPanel(14);
    ASSERT_TRUE(Active(kChess)) << "a Friday";
    ASSERT_TRUE(Chess().built());
    EXPECT_EQ(ui::kit::At(kChess + "/Chess")->ChildCount(), 225);
    EXPECT_EQ(Text(kChess + "/StepText"), "步数：0/30");
    Press(kChess + "/End");
    // The test does not choose the deal. On an all-white board, End is no giving up and the
    // participation reward below would not apply, so the test ends here.
    if (Chess().board().AllWhite()) GTEST_SKIP() << "the seeded deal came out all white";
    EXPECT_NE(Dialog().find("现在退出只能获得参与奖励"), std::string::npos) << Dialog();
    Press("Dialog/Return");
    // Giving up pays two 鱼香肉丝 and none of the 青椒肉丝, which a finish pays. The log entry 51 is the
    // first of a Friday; three finishes in the next test leave 51, 52 and 53.
    EXPECT_EQ(Count("鱼香肉丝"), 2);
    EXPECT_EQ(Count("青椒肉丝"), 0);
    EXPECT_EQ(Role().chesslog, (std::vector<int32_t>{51}));
    // Buying a step, then a redeal drops it.
    Dismiss();
    // Exactly the price of one step: the first press raises the limit to 31 and leaves 0, so the
    // second must be refused.
    Role().yB(10000);
    Press(kChess + "/AddSetp");
    EXPECT_EQ(Text(kChess + "/StepText"), "步数：0/31");
    EXPECT_EQ(Role().yB(), 0);
    Press(kChess + "/AddSetp");
    EXPECT_NE(BigLog().find("元宝不足"), std::string::npos);
    Press(kChess + "/Reset");
    EXPECT_EQ(Text(kChess + "/StepText"), "步数：0/30");
}

TEST_F(SmallModesTest, TheOneKeyFinishChecksTheDayAndTheRewardBeforeItTakesTheIngots) {
    OpenRole(120);
    Press("DownFunction/Role");
    Press("UpFunction/FunctionBar_Role/Button (7)");
    driver->Seconds(0.1);
    services::Services().Live<activities::Hall>()->OpenPanel(14);
    ASSERT_TRUE(Chess().built());
    Role().yB(600000);
    // The day turns to a Saturday with the panel open: refused, nothing taken.
    gameNow += days(1);
    // The press only asks; the day is judged at the confirmation, by the clock of that moment and
    // not by the day the panel was opened.
    Press(kChess + "/OneKey");
    Press("Dialog/Return");
    EXPECT_EQ(Dialog(), "不在活动时间内，无法参与此活动\n如24点前没有退出游戏可尝试重进游戏");
    EXPECT_EQ(Role().yB(), 600000);
    EXPECT_TRUE(Role().chesslog.empty());
    Dismiss();
    // Back on the Friday: three finishes, the third pays the cards, the fourth is refused.
    gameNow -= days(1);
    for (int k = 0; k < 2; ++k) {
        Press(kChess + "/OneKey");
        Press("Dialog/Return");
        Dismiss();
    }
    // Each finish costs 250,000, so 600,000 less two of them leaves 100,000. Each also pays three
    // 青椒肉丝, hence 6 below.
    EXPECT_EQ(Role().yB(), 100000);
    EXPECT_EQ(Count("青椒肉丝"), 6);
    Role().yB(250000);
    Press(kChess + "/OneKey");
    Press("Dialog/Return");
    EXPECT_EQ(Role().yB(), 0);
    EXPECT_EQ(Count("副本重置卡"), 2);
    EXPECT_EQ(Count("BOSS刷新卡"), 2);
    EXPECT_EQ(Role().chesslog, (std::vector<int32_t>{51, 52, 53}));
    while (!Dialog().empty()) Dismiss();
    // The price of a fourth finish is at hand, so only the day's count can refuse it, and the
    // ingots must stay whole.
    Role().yB(250000);
    Press(kChess + "/OneKey");
    Press("Dialog/Return");
    EXPECT_NE(Dialog().find("今日奖励次数已经用完"), std::string::npos) << Dialog();
    EXPECT_EQ(Role().yB(), 250000);
}

const std::string kCollection = "Fight/Collection/";

// Adds the steps of the expedition tab. Start needs the tab open, and an expedition that starts
// closes it, so a test calls OpenTab again before it looks at the entries.
class ExpeditionTest : public SmallModesTest {
protected:
    void OpenTab() {
        Press("DownFunction/Fight");
        Press("UpFunction/FunctionBar_Fight/Button (4)");
        ASSERT_TRUE(Active("Fight/Collection"));
    }
    // Whether the expedition really began is left to the caller, since this also drives the
    // attempt that must be refused.
    void Start(int entry, const std::string& hours) {
        Press(kCollection + "CopyItem" + std::to_string(entry));
        ASSERT_TRUE(Active("Fight/ClearUp"));
        Type("Fight/ClearUp/InputField", hours);
        Press("Fight/ClearUp/Sure");
    }
    // Which items are drawn is left to chance, so only their total is checked: 360 for half an
    // hour, that is 12 a minute. A draw missing from this list would make the sum too small.
    float Loot() {
        float sum = 0;
        for (const char* n : {"七级原石", "六级原石", "五级原石", "强化石", "重铸石", "绿松石",
                              "空冥石", "极冰石胆", "小魔石", "龙鳞", "龙血石", "碎石头"})
            sum += Count(n);
        return sum;
    }
};

TEST_F(ExpeditionTest, AnExpeditionStartsOnceAndIsCollectedFromStartToEnd) {
    OpenRole(120);
    OpenTab();
    Press(kCollection + "CopyItem0");
    EXPECT_EQ(Text("Fight/ClearUp/Text"), "你要挖矿多久呢(小时)");
    // The hours may run from 0.5 to 24 inclusive: 25 is over the top, and the 0.5 typed later is
    // the lowest value allowed.
    Type("Fight/ClearUp/InputField", "25");
    Press("Fight/ClearUp/Sure");
    EXPECT_EQ(Dialog(), "只能输入数字且必须大于等于0.5小于等于24");
    EXPECT_TRUE(Role().logcollection.empty());
    Dismiss();
    // The prompt is still open after the refusal, so the hours are typed again without pressing
    // the entry.
    Type("Fight/ClearUp/InputField", "0.5");
    Press("Fight/ClearUp/Sure");
    ASSERT_EQ(Role().logcollection.size(), 1u);
    EXPECT_EQ(Role().logcollection[0].id, "云罗山脉");
    // dietime holds the start and birthtime the end, here half an hour apart. Code that reads them
    // must keep to this order.
    EXPECT_EQ(Role().logcollection[0].dietime, "2024-03-15 10:00:00");
    EXPECT_EQ(Role().logcollection[0].birthtime, "2024-03-15 10:30:00");
    EXPECT_FALSE(Active("Fight/Collection"));
    // A second one elsewhere is refused.
    OpenTab();
    // rfind from position 0 can match only at the beginning, so this tests a prefix and leaves the
    // rest of the label open.
    EXPECT_EQ(Text(kCollection + "CopyItem0/Text").rfind("云罗山脉(Loading...)-00:30:00", 0), 0u)
        << Text(kCollection + "CopyItem0/Text");
    EXPECT_TRUE(Active(kCollection + "CopyItem0/Cancel"));
    Start(2, "1");
    EXPECT_NE(BigLog().find("你以为你会影分身嘛！"), std::string::npos);
    EXPECT_EQ(Role().logcollection.size(), 1u);
    Press(kCollection + "Return");
    // Collected two hours late: still half an hour of draws.
    gameNow += hours(2);
    OpenTab();
    ASSERT_TRUE(Active(kCollection + "CopyItem0/Button"));
    EXPECT_EQ(Text(kCollection + "CopyItem0/Text"), "云罗山脉");
    Press(kCollection + "CopyItem0/Button");
    EXPECT_TRUE(Role().logcollection.empty());
    // Draws stop at the stored end, 10:30. Counted up to the clock, 12:00, they would come to
    // 1,440.
    EXPECT_EQ(Loot(), 360);
    EXPECT_NE(BigLog().find("本次挖矿0.50小时，获得物品360件"), std::string::npos);
}

TEST_F(ExpeditionTest, AFinishedExpeditionStaysUntilItIsCollected) {
    OpenRole(120);
    OpenTab();
    Start(1, "0.5");
    gameNow += hours(1);
    OpenTab();
    ASSERT_TRUE(Active(kCollection + "CopyItem1/Button"));
    // Showing the collect button leaves AlreadyCount at 0, and the tab is then closed without
    // collecting, which must not drop the entry.
    EXPECT_EQ(Role().logcollection.at(0).AlreadyCount(), 0);
    Press(kCollection + "Return");
    // The next visit still holds it, ready to collect.
    OpenTab();
    ASSERT_EQ(Role().logcollection.size(), 1u);
    ASSERT_TRUE(Active(kCollection + "CopyItem1/Button"));
    Press(kCollection + "CopyItem1/Button");
    EXPECT_EQ(Loot(), 360);
}

TEST_F(ExpeditionTest, StoppingEarlyPaysTheTimeSpentAndAShortStopBlocksNothing) {
    OpenRole(120);
    OpenTab();
    Start(0, "2");
    gameNow += minutes(9);
    OpenTab();
    Press(kCollection + "CopyItem0/Cancel");
    // At 12 a minute nine minutes would come to 108, yet they pay nothing: a stop this short gives
    // no share at all. The ten minutes tried further down pay the full 120.
    EXPECT_NE(BigLog().find("什么都没有挖到"), std::string::npos);
    EXPECT_TRUE(Role().logcollection.empty());
    EXPECT_EQ(Loot(), 0);
    EXPECT_FALSE(services::Services()
                     .screen()
                     .FindNode("Fight/Collection")
                     ->GetComponent<modes::CollectionR>()
                     ->finish)
        << "the short tally's way out lifts the block";
    // No OpenTab is needed: cancelling leaves the tab open, and a new expedition can start from it
    // at once.
    Start(0, "2");
    ASSERT_EQ(Role().logcollection.size(), 1u);
    gameNow += minutes(10);
    OpenTab();
    Press(kCollection + "CopyItem0/Cancel");
    EXPECT_EQ(Loot(), 120);
    EXPECT_TRUE(Role().logcollection.empty());
    EXPECT_EQ(Text(kCollection + "CopyItem0/Text"), "云罗山脉");
}

TEST_F(ExpeditionTest, AnExpeditionStoredInTheOldTimeFormIsCollected) {
    OpenRole(120, [](core::Player& p) {
        core::LogCopy log;
        log.id = "月牙湖";
        // Saves may hold month/day/year times with AM and PM beside the year-first form written
        // now. Both must parse, and the span between them still yields 360. An AlreadyCount of 1
        // does not prevent collecting.
        log.dietime = "3/15/2024 8:00:00 AM";
        log.birthtime = "3/15/2024 8:30:00 AM";
        log.AlreadyCount(1);
        p.logcollection.push_back(log);
    });
    OpenTab();
    ASSERT_TRUE(Active(kCollection + "CopyItem2/Button"));
    Press(kCollection + "CopyItem2/Button");
    EXPECT_EQ(Loot(), 360);
}

TEST_F(SmallModesTest, TheFarmShowsItsPlotsAndOpensTheNextAfterItsWait) {
    OpenRole(120);
    Press("DownFunction/Other");
    Press("UpFunction/FunctionBar_Other/Farm");
    ASSERT_TRUE(Active("Other/Farm"));
    const std::string land = "Other/Farm/Land/Button (";
    // Plots are numbered from 0 in the paths but from 1 in the messages: 0 to 2 are open, 3 is the
    // next to open and is called the 4th, and 4 to 24 stay hidden.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Text(land + std::to_string(i) + ")/Text"), "点击播种") << i;
    EXPECT_TRUE(Active(land + "3)"));
    EXPECT_EQ(Text(land + "3)/Text"), "");
    for (int i = 4; i < 25; ++i) EXPECT_FALSE(Active(land + std::to_string(i) + ")")) << i;
    Press(land + "0)");
    EXPECT_TRUE(Active("Other/Farm/SowPlant"));
    Press("Other/Farm/SowPlant/Return");
    EXPECT_FALSE(Active("Other/Farm/SowPlant"));
    Press(land + "3)");
    EXPECT_EQ(Dialog(), "是否开启这块土地，需要等待 10086 小时");
    Press("Dialog/Return");
    // Confirming starts the wait and changes the label from empty to 点击开启. The clock then moves
    // 10,087 hours, one more than the wait.
    EXPECT_EQ(Text(land + "3)/Text"), "点击开启");
    // Long after, the farm opens the plot when shown, and offers the next one.
    gameNow += hours(10087);
    // Leaving for another tab and coming back shows the farm anew; that is when a finished wait is
    // noticed.
    Press("UpFunction/FunctionBar_Other/Make");
    Press("UpFunction/FunctionBar_Other/Farm");
    EXPECT_EQ(Dialog(), "恭喜你开启了第4块土地");
    Dismiss();
    EXPECT_EQ(Text(land + "3)/Text"), "点击播种");
    EXPECT_TRUE(Active(land + "4)"));
    Press(land + "4)");
    EXPECT_EQ(Dialog(), "是否开启这块土地，需要等待 12 小时");
}

}  // namespace
}  // namespace startuptest
