// The nine-cell draw through the game screen with the cells picked by a scripted random
// source: pick sequences, breaking the formation, the hundred-draw loop and what resets
// and refused draws are charged.
#include <gtest/gtest.h>

#include <source_location>

#include "activities/activity_hall.hpp"
#include "activities/nine_cell_draw.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "tests/startup/startup_test_support.hpp"
#include "ui/panel_kit.hpp"

namespace startuptest {
namespace {

// The order matters: the entry at index i is the reward for star i + 1. Entry 0 is also the
// consolation paid when a draw hits a cell that is already open.
const std::vector<std::string> kRow = {"龙鳞",     "龙血石",   "空冥石", "青龙宝珠", "白虎宝珠",
                                       "朱雀宝珠", "玄武宝珠", "蛋炒饭", "六级原石"};

class NineCellDrawTest : public GameScreenTest {
protected:
    engine::ScriptedRandom scripted;
    // Opens the panel the way a player does and only then swaps in the scripted random source, so
    // that loading and page building cannot use up picks meant for the draws. The board, the reset
    // counters and the ingots are set last and replace whatever opening the panel produced.
    void OpenDraw(float ingots) {
        core::Player p = StoredRole(300);
        p.log.signlist = {"2024-01-01 08:00"};
        WriteSave(p);
        Open();
        ASSERT_FALSE(ui().newgame);
        Press("DownFunction/Role");
        Press("UpFunction/FunctionBar_Role/Button (7)");
        // The hall's page is selected once more a moment after the press.
        driver->Seconds(0.1);
        services::Services().Live<activities::Hall>()->OpenPanel(10);
        ASSERT_TRUE(Active(panel));
        // From here on the cells (and any new reward row, at its lowest entries) come
        // from the script.
        scripted.SetFailureHandler([](const std::string&) {});
        rt->services().random = &scripted;
        Role().activity.ninereward = kRow;
        Role().activity.maxnineCount = 10;
        Role().activity.ninefrontfreencount = 5;
        Role().yB(ingots);
        // Starts the spending counter at zero. Spending makes it negative, which is why the draw
        // test compares -MB with 30000.
        Role().MB = 0;
    }
    float Count(const std::string& name) {
        core::Item* it = services::Services().bag().GetBagItem(name);
        return it ? it->count : 0;
    }
    // A missing node or button counts as not pressable, so a wrong path fails the tests that
    // expect true but would pass the ones that expect false.
    bool Pressable(const std::string& child) {
        engine::Node* n = ui::kit::At(panel + "/" + child);
        auto* b = n ? n->GetComponent<engine::Button>() : nullptr;
        return b && b->interactable;
    }
    activities::NineCellDraw& Draw() {
        return *ui::kit::At(panel)->GetComponent<activities::NineCellDraw>();
    }
    const std::string panel = "Role/Activity/Node/Panle_10";
};

TEST_F(NineCellDrawTest, AFreshBoardPaysTheFirstStarAndAnOpenCellPaysTheConsolation) {
    OpenDraw(30000);
    // The first 4 opens that cell and pays star 1, which is entry 0 of the row. The second 4 hits
    // the open cell, pays entry 0 again as consolation and ends the draw. That makes two of the
    // same item, with star 2 up next.
    scripted.Ints({4, 4});
    Dismiss();
    Press(panel + "/Luck");
    EXPECT_EQ(Count("龙鳞"), 2) << "star 1, then the consolation of entry 0";
    EXPECT_EQ(Count("龙血石"), 0);
    EXPECT_EQ(Role().yB(), 0) << "exactly the cost runs";
    EXPECT_EQ(-Role().MB, 30000) << "the draw's ingots count as spending";
    EXPECT_TRUE(Role().activity.start);
    EXPECT_EQ(Draw().star, 2);
    EXPECT_EQ(Draw().already, (std::set<int32_t>{4}));
    EXPECT_TRUE(Pressable("Luck"));

    Press(panel + "/Luck");
    EXPECT_EQ(Dialog(), "元宝不足");
    EXPECT_EQ(Draw().star, 2) << "29999 ingots or fewer: refused";
}

TEST_F(NineCellDrawTest, NineNewCellsBreakTheFormation) {
    OpenDraw(100000);
    // Nine different cells never hit an open one, so a single draw runs through all nine stars for
    // one price: 100000 - 30000 = 70000. After that only the reset button stays pressable.
    scripted.Ints({9, 8, 7, 6, 5, 4, 3, 2, 1});
    Dismiss();
    Press(panel + "/Luck");
    for (const std::string& name : kRow) EXPECT_EQ(Count(name), 1) << name;
    EXPECT_EQ(Dialog(), "恭喜你破阵成功");
    EXPECT_FALSE(Pressable("Luck"));
    EXPECT_FALSE(Pressable("Luck100"));
    EXPECT_TRUE(Pressable("Reset"));
    EXPECT_EQ(Role().yB(), 70000);
}

TEST_F(NineCellDrawTest, TheHundredDrawLoopReportsTheDrawsOfABreak) {
    OpenDraw(1000000);
    // Draws 1 to 6 each open one new cell and then hit it again; draw 7 opens the rest.
    for (int n = 1; n <= 6; ++n) scripted.Ints({n, n});
    // The first six draws use two picks each and the seventh uses three, 15 in all. The loop must
    // stop at the break: seven draws cost 210000, shown as 21w, and Remaining() at 0 proves that
    // no scripted pick was left over.
    scripted.Ints({7, 8, 9});
    Dismiss();
    Press(panel + "/Luck100");
    EXPECT_EQ(Dialog(), "本次破阵共7次，消耗元宝21w元宝");
    EXPECT_EQ(Role().yB(), 1000000 - 7 * 30000);
    EXPECT_EQ(Count("龙鳞"), 1 + 6) << "star 1 and six consolations";
    EXPECT_EQ(Count("六级原石"), 1);
    EXPECT_EQ(scripted.Remaining(), 0u);
}

TEST_F(NineCellDrawTest, FiveFreeResetsThenChargedOnesAndARefusalUsesNoReset) {
    // The balance covers five charged resets at 70000 and ends one ingot short of a sixth. The ten
    // presses use five free resets and then five charged ones, taking 419999 down to 69999.
    OpenDraw(70000 * 5 + 69999);
    Dismiss();
    for (int k = 1; k <= 5; ++k) Press(panel + "/Reset");
    EXPECT_EQ(Dialog(), "剩余免费重置次数:0");
    EXPECT_EQ(Role().activity.maxnineCount, 5);
    EXPECT_EQ(Role().yB(), 70000 * 5 + 69999) << "free resets cost nothing";
    EXPECT_EQ(Text(panel + "/Reset/Limit"), "剩余重置次数:5");
    for (int k = 6; k <= 10; ++k) Press(panel + "/Reset");
    EXPECT_EQ(Role().activity.maxnineCount, 0);
    EXPECT_EQ(Role().yB(), 69999);

    // Gives resets back for the day while the free ones stay used up, so the price alone refuses
    // this press. The next step turns it round, with plenty of ingots and no resets left.
    Role().activity.maxnineCount = 3;
    Press(panel + "/Reset");
    EXPECT_EQ(Dialog(), "元宝不足");
    EXPECT_EQ(Role().activity.maxnineCount, 3) << "a refused reset keeps the day's resets";

    Role().yB(1000000);
    Role().activity.maxnineCount = 0;
    Press(panel + "/Reset");
    EXPECT_EQ(Dialog(), "该活动次数已达到上限\n明天再来吧02");
    EXPECT_EQ(Role().activity.maxnineCount, 0);
    EXPECT_EQ(Role().yB(), 1000000);
}

TEST_F(NineCellDrawTest, ADrawRefusedForTheDaysLimitCostsNothing) {
    OpenDraw(100000);
    // A negative count makes the day's limit refuse the draw. The refusal must come before the
    // charge and before any cell is picked, hence the full balance and the empty call list.
    Role().activity.maxnineCount = -1;
    Dismiss();
    Press(panel + "/Luck");
    EXPECT_EQ(Dialog(), "该活动次数已达到上限\n明天再来吧01");
    EXPECT_EQ(Role().yB(), 100000);
    EXPECT_EQ(scripted.Calls().size(), 0u);
}

TEST(NineCellDrawRewards, ARowTakesThreeThreeTwoAndOneFromItsPools) {
    // Nine picks fill one row: three from the first pool, three from the second, two from the
    // third and one from the last. The highest picks, 14, 13 and 8, sit one below the max values
    // of 15, 14 and 9 checked at the end, so max is exclusive. 蛋炒饭 comes out for both 0 and 6 of
    // the second pool, so a row may hold the same name twice.
    engine::ScriptedRandom scripted{0, 14, 3, 0, 14, 6, 0, 13, 8};
    engine::Services s;
    s.random = &scripted;
    // DrawRewards takes no arguments, so the scripted source reaches it through this runtime,
    // which has to exist before the call.
    engine::Runtime rt(s);
    EXPECT_EQ(activities::DrawRewards(),
              (std::vector<std::string>{"10000元宝", "玄武宝珠", "龙血石", "蛋炒饭", "七级原石",
                                        "蛋炒饭", "更名卡", "发光的石头", "八级原石"}));
    EXPECT_EQ(scripted.Calls()[1].max, 15);
    EXPECT_EQ(scripted.Calls()[6].max, 14);
    EXPECT_EQ(scripted.Calls()[8].max, 9);
}

}  // namespace
}  // namespace startuptest
