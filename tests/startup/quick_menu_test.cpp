// The floating quick menu on the real game screen through the real composition: the
// button's gestures and stored place, the ten shortcuts, the monster look-up (also the
// fight view's), the eating plan, the gem element change, god-gear recycling and the
// account screenshot.
#include <filesystem>
#include <fstream>

#include "data/config/load_config.hpp"
#include "engine/script.hpp"
#include "tests/startup/startup_test_support.hpp"
#include "tests/support/build_settings.hpp"
#include "ui/capture_screenshot.hpp"
#include "ui/drag_ui.hpp"

namespace startuptest {
namespace {

// Tests that write a save holding a chosen role and bag, open the game from it, and act on the
// screen by node path or by pointer events sent straight to the quick menu's button. The builders
// below make bag contents, which the fixture puts in the save before opening, so they reach the
// live bag through the normal load. Results are read back from the dialog, the log, the live role,
// the bag, the settings or the save. Most menu tests tap the button first, because the shortcuts
// sit on the panel that a tap opens. Values that start-up computes, such as the energy cap, are
// set on the live role after opening instead.
core::Item Stack(const std::string& id, const std::string& name, float count, float madeType = 0,
                 float level = 0, float quality = 1) {
    core::Item i;
    i.id = id;
    i.nickName = name;
    i.count = count;
    i.madeType = madeType;
    i.level = level;
    i.quality = quality;
    return i;
}
// The foods share type and level, so id, name, count and quality are what tell them apart. The
// tests expect 1800 energy from a quality 1 bread and 57600 from a quality 3 steak.
core::Item Food(const std::string& id, const std::string& name, float count, float quality = 1) {
    core::Item i = Stack(id, name, count, 26, 20, quality);
    i.introduce = "食用后恢复精力";
    return i;
}
// Locked by default because the element change offers locked gems; a test passes false to check
// that an unlocked one is left out.
core::Item Gem(const std::string& id, const std::string& name, float count, float quality,
               bool locked = true) {
    core::Item i = Stack(id, name, count, 52, 1, quality);
    i.bigtype = 3;
    i.smalltype = 1;
    i.lockItem = locked;
    return i;
}
// The pieces all carry the same name, so the tests tell them apart by id.
core::Equipment GodPiece(const std::string& id, float level, bool locked = false) {
    core::Equipment e;
    e.id = id;
    e.nickName = "天罡の剑";
    e.level = level;
    e.madeType = 2;
    e.lockItem = locked;
    return e;
}

// The first pair is 1.5 times the last one, so the two cannot be mixed up unnoticed. At(300, 400)
// carries {450, 600} and {300, 400}, and the button is expected to stand at the second.
engine::PointerData At(float x, float y) { return {{x * 1.5f, y * 1.5f}, {}, {x, y}}; }

class QuickMenuTest : public GameScreenTest {
protected:
    void SetUp() override {
        GameScreenTest::SetUp();
        // The fights of a player's build: a test build's doubled experience reaches the
        // next level's guide, whose dialog covers the fight view.
        testsupport::UsePlayersBuild();
    }
    // Everything has to be in the save before Open, since the role and bag are loaded from it. A
    // failed assertion in here ends only this helper, not the test that called it.
    void OpenWith(const std::vector<core::Item>& stacks,
                  const std::vector<core::Equipment>& pieces = {},
                  const std::function<void(core::Player&)>& edit = {}) {
        core::Player p = StoredRole(300);
        p.Maxenergy(100000);
        p.Energy(0);
        p.yB(2000000);
        // Runs after the defaults and before the write, so a test can override them, as the fee
        // test does when it replaces 2000000 yuanbao with 1000000.
        if (edit) edit(p);
        WriteSave(p, pieces, stacks);
        Open();
        ASSERT_NE(services::Services().Live<ui::UIManager>(), nullptr);
        driver->Frames(2);
    }
    engine::PointerEvents& Pointer() {
        engine::Node* n = driver->Resolve("DragUI");
        EXPECT_NE(n, nullptr);
        return *n->GetComponent<engine::PointerEvents>();
    }
    // No onDrag comes between press and release, and that is what makes this a tap. The handlers
    // are invoked directly, so the point need not lie over the button. The button moves to the
    // point as well, so a tap changes the stored place.
    void Tap(float x, float y) {
        Pointer().onPointerDown.Invoke(At(x, y));
        Pointer().onPointerUp.Invoke(At(x, y));
        driver->Frames(1);
    }
    // The default argument is evaluated where Click is called, so a failure names the line of the
    // test and not this one.
    void Click(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages(path, &error)) << error << " (line " << at.line() << ")";
        driver->Frames(1);
    }
    // Presses the dialog's own agreeing button, so an action that waits for consent runs from
    // here. It fails if no dialog is open, which catches a shortcut that acted without asking.
    void Confirm() {
        engine::Node* go = hub().go.get();
        ASSERT_NE(go, nullptr);
        ASSERT_TRUE(go->activeInHierarchy()) << "no dialog open";
        go->Find("Return")->GetComponent<engine::Button>()->Press();
        driver->Frames(1);
    }
    // Returns the count of the first stack with this id and 0 if there is none, so a used-up stack
    // and a missing one read the same. A second stack of the same id would not be added in.
    float Count(const std::string& id) {
        for (const core::Item& i : services::Services().Live<items::Knapsack>()->itemList)
            if (i.id == id) return i.count;
        return 0;
    }
    engine::Vec2 Centre() { return ui::DragUI::Find()->Centre(); }
    // The role's energy cap and energy as the plan reads them (start-up computes the cap
    // from the role, so it is set on the live role).
    void Fill(float maxenergy, float energy) {
        core::LiveRole::Get().Maxenergy(maxenergy);
        core::LiveRole::Get().Energy(energy);
    }
};

// A new game played through the quick menu by the script the window also runs: the
// drag, the tap, the shortcuts and the fight view's monster look-up.
TEST_F(QuickMenuTest, TheScriptUsesTheShortcutsAndTheFightViewsLookUp) {
    Open(false);
    const std::string path = std::string(XIUXIAN_TEST_DIR) + "/quick_menu.script";
    std::string text = ReadFile(path);
    ASSERT_FALSE(text.empty()) << path;
    // No window here: the captures of the script are the window run's.
    std::string played;
    // Cuts the script into lines that keep their newline, which the comparison below relies on.
    // For "a\nb" the first pass takes "a\n" and moves to 2; the second finds no newline, takes "b"
    // and moves to 3, the size, which ends the loop.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t nl = text.find('\n', at);
        const std::string line =
            text.substr(at, nl == std::string::npos ? std::string::npos : nl - at + 1);
        // This fixture's game clock is a server time before the update, so the entry pays
        // the update gift (the window run has no server time and pays nothing): its
        // dialog is read and closed before the quick menu is used.
        if (line == "expect-active DragUI\n" &&
            played.find("click Dialog/Close\n") == std::string::npos)
            played +=
                "expect-contains Dialog/Image/Text 获得更新补偿\nclick Dialog/Close\nwait 0.1\n";
        // rfind with position 0 can match only at the very start, so this is a prefix test. The
        // same form is used further down on dialog and monster texts.
        if (line.rfind("screenshot ", 0) != 0) played += line;
        at = nl == std::string::npos ? text.size() : nl + 1;
    }
    const engine::ScriptResult result = engine::RunScript(*driver, played, path);
    ASSERT_TRUE(result.ok) << result.message;
    // These numbers have to agree with where the drag in the script ends; change both together.
    EXPECT_EQ(core::LiveRole::Get().log.draguiposition.x, 600) << "the dragged place is kept";
    EXPECT_EQ(core::LiveRole::Get().log.draguiposition.y, 300);
}

// --- Gestures ---------------------------------------------------------------------------

TEST_F(QuickMenuTest, ATapOpensThePanelAndADragOnlyMovesTheButton) {
    OpenWith({});
    ASSERT_TRUE(Active("DragUI"));
    EXPECT_EQ(Centre(), (engine::Vec2{656, 1222}))
        << "a new role's button stands where the screen places it, in the top bar's corner "
           "over no control";

    // Press and release without moving: a tap.
    driver->Resolve("Notice")->SetActive(true);
    Pointer().onPointerDown.Invoke(At(300, 400));
    EXPECT_TRUE(ui::DragUI::Find()->pressed());
    EXPECT_FALSE(Active("Notice")) << "the notice board goes away on a press";
    EXPECT_FLOAT_EQ(driver->Resolve("DragUI")->size.x, 120) << "the pressed button grows";
    EXPECT_FLOAT_EQ(driver->Resolve("DragUI")->size.y, 120);
    EXPECT_EQ(driver->Resolve("DragUI")->GetComponent<engine::Image>()->color,
              (engine::Color{0.5f, 0.5f, 0.5f, 1}));
    Pointer().onPointerUp.Invoke(At(300, 400));
    driver->Frames(1);
    EXPECT_TRUE(Active("DragPanel"));
    EXPECT_FALSE(ui::DragUI::Find()->pressed());
    EXPECT_EQ(driver->Resolve("DragUI")->size, (engine::Vec2{100, 100}));
    EXPECT_EQ(driver->Resolve("DragUI")->GetComponent<engine::Image>()->color,
              engine::Color::White());
    // Even a tap carries the button to the pointer: it stood at {656, 1222} and now stands where
    // it was released, and the live role holds that place.
    EXPECT_EQ(Centre(), (engine::Vec2{300, 400}));
    EXPECT_EQ(core::LiveRole::Get().log.draguiposition.x, 300);
    EXPECT_EQ(core::LiveRole::Get().log.draguiposition.y, 400);

    // Press, drag and release: the button moves, the panel stays as it was.
    driver->Resolve("DragPanel")->SetActive(false);
    // The panel was hidden just before, so an unwanted opening on release would show.
    Pointer().onPointerDown.Invoke(At(300, 400));
    Pointer().onDrag.Invoke(At(350, 450));
    EXPECT_EQ(Centre(), (engine::Vec2{350, 450})) << "the button follows the pointer";
    Pointer().onDrag.Invoke(At(380, 620));
    // The release lies ten units beyond the last drag point, which shows that the release itself
    // sets the final place.
    Pointer().onPointerUp.Invoke(At(390, 630));
    driver->Frames(1);
    EXPECT_FALSE(Active("DragPanel")) << "a drag is no tap";
    EXPECT_EQ(Centre(), (engine::Vec2{390, 630}));
    EXPECT_EQ(core::LiveRole::Get().log.draguiposition.x, 390);
    EXPECT_EQ(core::LiveRole::Get().log.draguiposition.y, 630);

    // Dragged past the edges, it stays whole on the canvas (720 x 1280, 100 wide).
    Pointer().onPointerDown.Invoke(At(390, 630));
    // With half the width being 50, the centre may run from 50 to 670 across and from 50 to 1230
    // down. Here -400 becomes 50 and 5000 becomes 1230; the next drag checks the two opposite
    // edges, 900 becoming 670 and -30 becoming 50.
    Pointer().onDrag.Invoke(At(-400, 5000));
    Pointer().onPointerUp.Invoke(At(-400, 5000));
    driver->Frames(1);
    EXPECT_EQ(Centre(), (engine::Vec2{50, 1230}));
    Pointer().onPointerDown.Invoke(At(50, 1230));
    Pointer().onDrag.Invoke(At(900, -30));
    Pointer().onPointerUp.Invoke(At(900, -30));
    driver->Frames(1);
    EXPECT_EQ(Centre(), (engine::Vec2{670, 50}));
    EXPECT_EQ(core::LiveRole::Get().log.draguiposition.x, 670);
}

TEST_F(QuickMenuTest, TheStoredPlaceComesBackAtTheNextStart) {
    OpenWith({}, {}, [](core::Player& p) { p.log.draguiposition = {123, 456, 0}; });
    EXPECT_EQ(Centre(), (engine::Vec2{123, 456}));
    Pointer().onPointerDown.Invoke(At(200, 210));
    Pointer().onDrag.Invoke(At(220, 230));
    Pointer().onPointerUp.Invoke(At(220, 230));
    ui().SaveGame(false);
    // Reads the place from the written save and not from the live role, so the check covers the
    // whole way from pointer to storage.
    auto stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->log.draguiposition.x, 220);
    EXPECT_EQ(stored->log.draguiposition.y, 230);
}

// --- Shortcuts ----------------------------------------------------------------------------

TEST_F(QuickMenuTest, ShortcutsDoWhatTheySay) {
    OpenWith({});
    Tap(300, 300);
    ASSERT_TRUE(Active("DragPanel"));

    // The colour tags are there on purpose: a copy that stripped them would differ from the log.
    hub().ShowRollTip("<color=red>一行</color>战斗记录");
    const std::string log = BigLog();
    // Without this an empty log would equal an empty clipboard and the copy check would prove
    // nothing.
    ASSERT_FALSE(log.empty());
    Click("DragPanel/LogFightText");
    EXPECT_EQ(clipboard.Get(), log) << "copied as shown, tags included";
    Click("DragPanel/ClearLog");
    // Only the old line's absence is asked for, not an empty log, so other lines may be there.
    EXPECT_EQ(BigLog().find("战斗记录"), std::string::npos) << BigLog();

    EXPECT_NE(Text("DragPanel/Addgroup").find("点击加群，如没有反应需要手动搜索<color=red>"),
              std::string::npos);

    Click("DragPanel/Strategy");
    EXPECT_TRUE(Active("DragPanel2/Introduction"));

    Click("DragPanel/ExitGame");
    EXPECT_EQ(Dialog(), "退出将放弃当前副本和秘境\n是否要退出");
    // The shortcut only puts the question; nothing here agrees to it, so no quit may have been
    // requested yet.
    EXPECT_FALSE(quit.Requested());
}

TEST_F(QuickMenuTest, TheSaveShortcutReportsOnlyASaveThatWasWritten) {
    OpenWith({});
    Tap(300, 300);
    const std::string path = SavePath().string();
    // With the file gone, finding it again proves that this very click wrote it.
    std::filesystem::remove(path);
    Click("DragPanel/SaveGame");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(BigLog().find("保存完毕"), std::string::npos);

    // Clears the first save's success message, which would otherwise break the check below that no
    // success is reported.
    hub().ClearLog();
    std::filesystem::remove(path);
    ui().save = false;  // saves refused, as while a batch runs
    Click("DragPanel/SaveGame");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(BigLog().find("保存完毕"), std::string::npos);
    EXPECT_NE(BigLog().find("保存失败"), std::string::npos);
}

TEST_F(QuickMenuTest, TheResolutionSliderSetsTheWidthAndStoresItsWholePart) {
    OpenWith({});
    Tap(300, 300);
    Click("DragPanel/SetResolutionButton");
    EXPECT_TRUE(Active("DragPanel2/SetResolution"));
    EXPECT_EQ(Dialog(), "正常情况设置720即可");
    auto* slider =
        driver->Resolve("DragPanel2/SetResolution/Slider")->GetComponent<engine::Slider>();
    auto* scaler = driver->Resolve("Canvas")->GetComponent<engine::CanvasScaler>();
    EXPECT_EQ(slider->value(), scaler->referenceResolution.x)
        << "the slider starts at the current width";
    // A fractional width separates the three results: the scaler takes 720.6 as it is, while the
    // setting and the handle's label show 720. Rounding would give 721.
    slider->SetValue(720.6f);
    EXPECT_EQ(settings.GetInt("Resolution2", 0), 720);
    EXPECT_EQ(scaler->referenceResolution, (engine::Vec2{720.6f, 1280}));
    EXPECT_EQ(Text("DragPanel2/SetResolution/Slider/Handle Slide Area/Handle/Text"), "720");
}

// The width stored by the settings page or the slider reaches the game screen's own
// scaler at the next start (it sits on the main canvas, not on the manager's object).
TEST_F(QuickMenuTest, TheStoredWidthIsAppliedAtTheNextStart) {
    // Has to come before OpenWith, because the stored width is applied while the game starts.
    settings.SetInt("Resolution2", 800);
    OpenWith({});
    EXPECT_EQ(driver->Resolve("Canvas")->GetComponent<engine::CanvasScaler>()->referenceResolution,
              (engine::Vec2{800, 1280}));
}

// --- Monster look-up ------------------------------------------------------------------------

TEST_F(QuickMenuTest, TheFightViewsLookUpShowsTheMonsterTypedInTheField) {
    OpenWith({});
    const data::LoadConfig* config = services::Services().catalogue().tables();
    ASSERT_NE(config, nullptr);
    ASSERT_FALSE(config->monster.empty());
    // The fight view's look-up before any fight: the monster table is searched for the
    // field's text, and an empty field finds the table's first row.
    driver->Resolve("Fight/BGClick")->SetActive(true);  // the fight view, as a fight shows it
    Click("Fight/BGClick/Query");
    ASSERT_TRUE(Active("DragPanel2/QueryDrop"));
    const std::string first = Text("DragPanel2/QueryDrop/Text");
    ASSERT_NE(first.find(":\n掉落："), std::string::npos) << first;
    // The shown text starts with the monster's name and then ":\n", so the cut gives the bare name
    // to look up in the table.
    const std::string name = first.substr(0, first.find(":\n"));
    std::optional<core::Monster> monster;
    // Finds the full record behind the shown name, since its attack value is needed below. If rows
    // shared a name, the first in the table's order would be taken.
    for (const auto& [id, raw] : config->monster) {
        std::optional<core::Monster> m = config->GetMonster(id);
        (void)raw;
        if (m && m->nickName == name) {
            monster = m;
            break;
        }
    }
    ASSERT_TRUE(monster) << "the first row of the table is shown: " << name;
    std::string error;
    ASSERT_TRUE(driver->Type("DragPanel2/QueryDrop/InputField", "没有这种怪物的名字", &error))
        << error;
    driver->Frames(1);
    EXPECT_EQ(Dialog(), "没有这个怪物");
    hub().go->SetActive(false);
    ASSERT_TRUE(driver->Type("DragPanel2/QueryDrop/InputField", monster->nickName, &error))
        << error;
    driver->Frames(1);
    EXPECT_TRUE(Active("DragPanel2/QueryDrop"));
    const std::string text = Text("DragPanel2/QueryDrop/Text");
    EXPECT_EQ(text.rfind(monster->nickName + ":\n掉落：", 0), 0u) << text;
    // The label of the next line is part of the searched text, so the whole number has to match:
    // an expected 12 is not satisfied by 123. The cast drops any fraction.
    EXPECT_NE(text.find("\n攻击:" + std::to_string(int64_t(monster->attack2)) + "\n防御:"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n角色命中:"), std::string::npos) << text;
    const std::size_t hit = text.find("\n角色命中:"), crit = text.find("\n角色暴击:");
    ASSERT_NE(crit, std::string::npos) << text;
    // Looks for the percent sign only between the hit and crit labels, so one in another line
    // cannot satisfy it. This needs the hit line to come before the crit line.
    EXPECT_NE(text.substr(hit, crit - hit).find('%'), std::string::npos)
        << "the fight's own chance texts: " << text;
    EXPECT_NE(text.find("\n角色闪避:"), std::string::npos) << text;
}

// --- Eating for energy ------------------------------------------------------------------------

TEST_F(QuickMenuTest, TheEatingPlanAsksThenEatsWhatTheBagStillHas) {
    OpenWith({Food("6000101", "面包", 10), Food("6000106", "牛排", 10, 3)});
    Tap(300, 300);
    Fill(100000, 0);
    // From 0 to a cap of 100000 one steak fits, as two would give 115200. The 42400 left could
    // take 23 breads, but the bag has 10, so the plan reads 57600 + 10 * 1800 = 75600.
    Click("DragPanel/QuickEat");
    const std::string plan = Dialog();
    EXPECT_EQ(plan.rfind("消耗\n", 0), 0u) << plan;
    EXPECT_NE(plan.find("牛排"), std::string::npos);
    EXPECT_NE(plan.find("*1\n"), std::string::npos);
    EXPECT_NE(plan.find("*10\n"), std::string::npos);
    EXPECT_NE(plan.find("可恢复75600点精力"), std::string::npos) << plan;
    EXPECT_EQ(Count("6000101"), 10) << "nothing eaten before the confirmation";

    // Before the confirmation four bread are eaten elsewhere: only six are left to take,
    // and only their energy is granted.
    const core::Item bread = *ui::UIManager::GetBagItem("面包", 0);
    // The false makes AddItem take the four away instead of adding them. The item was copied
    // first, so it does not depend on the stack that is being changed.
    ASSERT_TRUE(services::Services().Live<items::Knapsack>()->AddItem(bread, false, 4, 1));
    const float before = core::LiveRole::Get().Energy();
    Confirm();
    EXPECT_EQ(Count("6000101"), 0);
    EXPECT_EQ(Count("6000106"), 9);
    // The steak and the six remaining breads give 68400. The tolerance of 50 is far below one
    // bread's 1800, so a single bread too many or too few still fails.
    EXPECT_NEAR(core::LiveRole::Get().Energy() - before, 57600 + 6 * 1800, 50)
        << "a frame's regeneration at most";
    EXPECT_EQ(Dialog(), "自动恢复精力完成");
}

TEST_F(QuickMenuTest, NearlyFullEnergyOrNoFoodEatsNothing) {
    OpenWith({Food("6000101", "面包", 5)});
    Tap(300, 300);
    // Just under 1500 missing counts as nearly full and is refused with a log line. With exactly
    // 1500 missing, further down, the plan is attempted but finds no food that fits.
    Fill(100000, 100000 - 1499.9f);
    Click("DragPanel/QuickEat");
    EXPECT_NE(BigLog().find("精力马上就回复满了再等等吧"), std::string::npos);
    EXPECT_EQ(Count("6000101"), 5);

    Fill(100000, 100000 - 1500);
    Click("DragPanel/QuickEat");
    EXPECT_EQ(Dialog(), "没有食物或者食物已经上锁") << "1800 does not fit into 1500";
    // Agreeing to this message must not start a meal, because there is no plan behind it.
    Confirm();
    EXPECT_EQ(Count("6000101"), 5);
    EXPECT_NE(Dialog(), "自动恢复精力完成") << "nothing eaten is not reported as done";
}

TEST_F(QuickMenuTest, TheSweepsEatAtOnceThroughTheFace) {
    OpenWith({Food("6000106", "牛排", 3, 3)});
    Fill(100000, 30000);
    // Called without the panel or a confirmation, so the food goes at once. One steak takes 30000
    // to 87600 and a second would pass the cap, so two stay in the bag. No frame runs before the
    // check, so no regeneration needs allowing for.
    services::Services().quickMenu().QuickEat();
    EXPECT_EQ(Count("6000106"), 2);
    EXPECT_FLOAT_EQ(core::LiveRole::Get().Energy(), 30000 + 57600);
}

// --- Gem element change -------------------------------------------------------------------------

TEST_F(QuickMenuTest, TheGemListShowsLockedGemsAndConvertsOneWithAConverter) {
    // The gems are stored with the lower quality first, so the list has to reorder them to show
    // the second one on top.
    OpenWith({Gem("9008001", "一级金灵身法宝石", 3, 1), Gem("9008002", "二级金灵身法宝石", 1, 2),
              Gem("9008003", "三级金灵身法宝石", 1, 3, false), Stack("6000307", "属性转换符", 1)});
    Tap(300, 300);
    Click("DragPanel/ChangeStone");
    EXPECT_EQ(Dialog(), "属性转换界面只显示上锁的并且等级最高的12个宝石\n");
    EXPECT_TRUE(Active("DragPanel2/ShopMan"));
    EXPECT_EQ(driver->ReadText("DragPanel2/ShopMan/Gem0"), "二级金灵身法宝石")
        << "highest quality first";
    EXPECT_EQ(driver->ReadText("DragPanel2/ShopMan/Gem1"), "一级金灵身法宝石");
    EXPECT_FALSE(Active("DragPanel2/ShopMan/Gem2")) << "the unlocked gem is not offered";

    Click("DragPanel2/ShopMan/Gem1");
    EXPECT_FALSE(Active("DragPanel2/ShopMan"));
    ASSERT_TRUE(Active("DragPanel2/ChangeStone"));
    EXPECT_EQ(driver->ReadText("DragPanel2/ChangeStone/Element3"), "转换为水属性");
    // The expected ids move by 1000 for each element while the ending stays: 9008001 becomes
    // 9010001 for element 3, and would become 9009001 for element 2. One gem and one converter are
    // spent for the one gem gained.
    Click("DragPanel2/ChangeStone/Element3");
    EXPECT_EQ(Count("9008001"), 2);
    EXPECT_EQ(Count("6000307"), 0);
    EXPECT_EQ(Count("9010001"), 1);
    EXPECT_NE(BigLog().find("转换成功"), std::string::npos);

    // No converter left: nothing is taken.
    Click("DragPanel2/ChangeStone/Element2");
    EXPECT_EQ(Count("9008001"), 2);
    EXPECT_EQ(Count("9009001"), 0);
    EXPECT_NE(BigLog().find("需要消耗属性转换符一张"), std::string::npos);
}

TEST_F(QuickMenuTest, AGemWithoutATwinOfThatElementKeepsEverything) {
    // "9008999" has no twin in the catalogue: the look-up comes before any removal.
    OpenWith({Gem("9008999", "虚构的宝石", 2, 1), Stack("6000307", "属性转换符", 1),
              Gem("9008001", "一级金灵身法宝石", 1, 1)});
    // The last argument picks the use: false spends the gem and a converter, true only builds the
    // result. The returned value is empty when there is no such item, and then both stacks must
    // still be whole.
    EXPECT_FALSE(ui::DragUI::NewMethod(ui::UIManager::GetBagItem("虚构的宝石", 0), 3, false));
    EXPECT_EQ(Count("9008999"), 2);
    EXPECT_EQ(Count("6000307"), 1);
    EXPECT_NE(Dialog().find("不存在的物品"), std::string::npos) << Dialog();

    // The sect change's use: the converted gem is built, nothing is spent.
    std::optional<core::Item> built =
        ui::DragUI::NewMethod(ui::UIManager::GetBagItem("一级金灵身法宝石", 0), 5, true);
    ASSERT_TRUE(built);
    EXPECT_EQ(built->id, "9012001");
    EXPECT_TRUE(built->use);
    EXPECT_EQ(Count("9008001"), 1);
    EXPECT_EQ(Count("6000307"), 1);
    EXPECT_EQ(Count("9012001"), 0);
}

// --- God-gear recycling --------------------------------------------------------------------------

TEST_F(QuickMenuTest, RecyclingTakesTheFeeAndGivesTheStones) {
    // The role has 2000000 and a piece costs 1000000. After G1 exactly 1000000 is left, an amount
    // the next test shows to be too little for another piece. G3 is locked and stays in any case.
    OpenWith({}, {GodPiece("G1", 155), GodPiece("G2", 300), GodPiece("G3", 205, true)});
    Tap(300, 300);
    Click("DragPanel/FixMan");
    EXPECT_EQ(Dialog(),
              "是否回收背包内的所有神装\n每件装备回收将收取100万元宝手续费，材料全额返还");
    Confirm();
    // Has to stop the test on failure, because the next lines index into the list.
    ASSERT_EQ(services::Services().Live<items::Knapsack>()->equipmentList.size(), 2u);
    EXPECT_EQ(services::Services().Live<items::Knapsack>()->equipmentList[0].id, "G2");
    EXPECT_EQ(services::Services().Live<items::Knapsack>()->equipmentList[1].id, "G3");
    EXPECT_FLOAT_EQ(core::LiveRole::Get().yB(), 1000000);
    EXPECT_EQ(Count("6000505"), 300);
    EXPECT_EQ(Count("6000504"), 60);
    EXPECT_EQ(Dialog(), "消耗100万元宝回收成功，获得\n玄星石*300\n极冰石胆*60");
}

TEST_F(QuickMenuTest, RecyclingWithExactlyTheFeeRecyclesNothing) {
    OpenWith({}, {GodPiece("G1", 155)}, [](core::Player& p) { p.yB(1000000); });
    // Calls the recycling directly, so there is no question to confirm first. The balance must be
    // greater than the fee, not equal to it, and the role who cannot pay gets the same message as
    // one with nothing to recycle.
    ui::DragUI::Find()->Recycle();
    EXPECT_EQ(services::Services().Live<items::Knapsack>()->equipmentList.size(), 1u);
    EXPECT_FLOAT_EQ(core::LiveRole::Get().yB(), 1000000);
    EXPECT_EQ(Dialog(), "背包内没有神装或者神装已经上锁");
}

// --- Account screenshot
// ----------------------------------------------------------------------------

class WritingCapture : public engine::ScreenCapture {
public:
    std::vector<std::string> paths;
    // Notes the path in order of the calls and leaves a real file behind that holds just the PNG
    // signature, so the second picture is taken with the first one already on disk. It reports
    // success each time and leaves the error text alone.
    bool CapturePng(const std::string& path, std::string*) override {
        paths.push_back(path);
        std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n";
        return true;
    }
};

TEST_F(QuickMenuTest, TheAccountScreenshotIsAPngInTheGalleryWithoutThePasswordInItsName) {
    OpenWith({});
    WritingCapture capture;
    // The services keep only a pointer, so the object must outlive every frame that may still take
    // a picture, and must be set before the first request.
    rt->services().capture = &capture;
    // A copy of the game's generator at this point. If naming the pictures or running the frames
    // drew from the game's own, the next draws of the two would differ at the comparison below.
    engine::SeededRandom untouched = random;
    auto* first = ui::CaptureScreenshotMgr::Capture(*driver->Resolve("Canvas"));
    EXPECT_TRUE(capture.paths.empty()) << "taken at the end of the frame";
    driver->Frames(1);
    // Asked for only after a frame has run, so the first picture is already written. Each request
    // returns its own object, and the path it wrote is read from that at the end.
    auto* second = ui::CaptureScreenshotMgr::Capture(*driver->Resolve("Canvas"));
    driver->Frames(1);
    EXPECT_EQ(random.NextU32(), untouched.NextU32())
        << "the name's digits are not the game's draws";
    ASSERT_EQ(capture.paths.size(), 2u);
    for (const std::string& path : capture.paths) {
        const std::filesystem::path p(path);
        EXPECT_EQ(p.parent_path(), folder.path() / "gallery");
        const std::string name = p.filename().string();
        EXPECT_EQ(p.extension(), ".png");
        EXPECT_EQ(name.rfind("砚川浮舟账号", 0), 0u) << name;
        EXPECT_EQ(name.find("密码"), std::string::npos) << name;
        // size() counts bytes, not characters, so the prefix is measured by its own size. After it
        // come five digits and the four characters of ".png", and the length check leaves room for
        // nothing else.
        const std::string digits = name.substr(std::string("砚川浮舟账号").size(), 5);
        EXPECT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << name;
        EXPECT_EQ(name.size(), std::string("砚川浮舟账号").size() + 5 + 4) << name;
    }
    EXPECT_NE(capture.paths[0], capture.paths[1]) << "an earlier picture is never overwritten";
    EXPECT_EQ(first->written(), capture.paths[0]);
    EXPECT_EQ(second->written(), capture.paths[1]);
}

}  // namespace
}  // namespace startuptest
