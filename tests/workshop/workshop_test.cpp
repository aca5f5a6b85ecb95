// The workshop and the event merchants through the game screen "Start 2" over the real
// composition: the breakthrough button, the bag's automatic recycling, batch making under
// the game clock, the cloth exchange, god gear, suits, the exchange shops, the treasure,
// the quick upgrade, and one play from the level cap through a breakthrough to making and
// recycling a piece.
#include <gtest/gtest.h>

#include <source_location>

#include <algorithm>
#include <string>
#include <vector>

#include "core/records/enums.hpp"
#include "data/services/game_services.hpp"
#include "items/equipment_make.hpp"
#include "items/knapsack.hpp"
#include "items/cave_workshop.hpp"
#include "items/unique_gear.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

// Counts the save requests and passes them on.
class CountingSaves : public services::SaveTrigger {
public:
    // The wrapped trigger keeps doing the real saving, so tests can count requests and still read
    // the stored file.
    explicit CountingSaves(std::shared_ptr<services::SaveTrigger> base) : base_(std::move(base)) {}
    // Requests made while saving is allowed: the ones that write.
    int calls = 0;
    void SaveGame(bool cloud) override {
        // The switch is read before the request is passed on. A request made while saving is off
        // is forwarded but not counted, which the quick upgrade test relies on to see exactly one.
        if (base_->save()) ++calls;
        base_->SaveGame(cloud);
    }
    bool save() override { return base_->save(); }
    void SetSave(bool on) override { base_->SetSave(on); }

private:
    std::shared_ptr<services::SaveTrigger> base_;
};

// The filled marks out of nine are the star rank that recycling compares with its limit.
const std::string kOneStar = "★☆☆☆☆☆☆☆☆";
const std::string kThreeStars = "★★★☆☆☆☆☆☆";

// Builds a bag piece whose star text, lock and id are chosen by the test. The id also goes into
// the name, and must be unique where a test looks for a survivor by id.
core::Equipment Piece(const std::string& id, const std::string& stars, bool locked = false) {
    core::Equipment e;
    e.id = id;
    e.nickName = "铁戒" + id;
    e.madeType = 0;
    e.level = 30;
    e.quality = 1;
    e.qualityName = stars;
    e.lockItem = locked;
    return e;
}

class WorkshopTest : public GameScreenTest {
protected:
    std::shared_ptr<CountingSaves> saves;

    // Every test calls this first, because role, bag and workshop are reached through the opened
    // game. The edit runs on the player before the save is written, so the game loads it like
    // stored data; an empty edit is skipped.
    void OpenRole(float level, const std::function<void(core::Player&)>& edit = {},
                  const std::vector<core::Equipment>& pieces = {}) {
        core::Player p = StoredRole(level);
        p.log.signlist = {"2024-01-01 08:00"};
        if (edit) edit(p);
        WriteSave(p, pieces, {});
        Open();
        // A failed assertion here leaves only this function, so the calling test goes on with
        // saves still unset.
        ASSERT_FALSE(ui().newgame);
        ASSERT_NE(FindWorkshop(), nullptr) << "the workshop component is on the Other node";
        // Installing an empty pointer hands back the trigger in place, which the counter then
        // wraps. No trigger is installed between the two calls, so nothing may ask for a save
        // there.
        auto real = game->scope->Install(std::shared_ptr<services::SaveTrigger>());
        saves = std::make_shared<CountingSaves>(real);
        game->scope->Install(std::shared_ptr<services::SaveTrigger>(saves));
    }
    core::Player& role() { return core::LiveRole::Get(); }
    static items::CaveWorkshop* FindWorkshop() {
        engine::Node* node = services::Services().screen().FindNode("Other");
        return node ? node->GetComponent<items::CaveWorkshop>() : nullptr;
    }
    // Dereferences without a check, because OpenRole has already asserted that the component is
    // found.
    static items::CaveWorkshop& Workshop() { return *FindWorkshop(); }
    // Adds the item by way of the catalogue and the bag's own AddItem. A name the catalogue lacks
    // fails here instead of showing up later as a held count of 0.
    void Give(const std::string& name, int32_t n) {
        std::optional<core::Item> lib = services::Services().catalogue().GetItem(name, 0);
        ASSERT_TRUE(lib) << name;
        ASSERT_TRUE(services::Services().Live<items::Knapsack>()->AddItem(*lib, true, n, 0))
            << name;
    }
    // A missing stack reads as 0, so a used-up item and one never owned look the same. Counts are
    // floats, which hold whole numbers of this size exactly, so tests may compare them with
    // EXPECT_EQ.
    float Held(const std::string& name) {
        core::Item* s = services::Services().Live<items::Knapsack>()->FindItem(name);
        return s ? s->count : 0;
    }
    // This is the live list, not a copy; adding or recycling pieces can invalidate references to
    // its elements.
    std::vector<core::Equipment>& Pieces() {
        return services::Services().Live<items::Knapsack>()->equipmentList;
    }
    // The default argument is evaluated at the call site, so a failure names the line in the test
    // and not this helper.
    void Click(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages(path, &error)) << error << " (line " << at.line() << ")";
    }
    void Tab(const std::string& tab, std::source_location at = std::source_location::current()) {
        // The two Click calls below would report lines inside this helper, so the trace adds the
        // line of the test that called Tab.
        SCOPED_TRACE("Tab called at line " + std::to_string(at.line()));
        Dismiss();
        Click("DownFunction/Other");
        Click("UpFunction/FunctionBar_Other/" + tab);
    }
    // Presses the confirm control of the newest dialog.
    void Confirm() {
        // The hub holds the newest dialog in go, and its confirm control is the child named
        // Return. The click is invoked directly and one frame is run so that its effects are
        // visible to the next check.
        engine::Node* go = hub().go.get();
        ASSERT_TRUE(go && go->activeInHierarchy()) << "no dialog open";
        engine::Node* ret = go->Find("Return");
        auto* b = ret ? ret->GetComponent<engine::Button>() : nullptr;
        ASSERT_NE(b, nullptr);
        b->onClick.Invoke();
        driver->Frames(1);
    }
    // Matches part of the log, so a test can check a fixed phrase without knowing the amounts
    // around it.
    bool LogHas(const std::string& text) { return BigLog().find(text) != std::string::npos; }
};

// --- The breakthrough button ------------------------------------------------------------

TEST_F(WorkshopTest, TheBreakthroughButtonShowsAtTheCapAndBreaksThrough) {
    // Level 59 is the one that shows the button for a count of zero. The pill is given because the
    // next test, which has none, is refused.
    OpenRole(59);
    Give("筑基丹", 1);
    Tab("Event");
    ASSERT_TRUE(Active("Other/Event/Transfer"));
    Click("Other/Event/Transfer");
    EXPECT_EQ(role().rb, core::Rebirth::One);
    EXPECT_FALSE(Active("Other/Event/Transfer")) << "hidden after the press";
    // Reads the save back instead of the live role, so a breakthrough that stayed in memory would
    // fail here.
    std::shared_ptr<core::Player> stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rb, core::Rebirth::One) << "saved locally after the press";
}

TEST_F(WorkshopTest, ARefusedBreakthroughStillHidesTheButton) {
    OpenRole(59);
    Tab("Event");
    ASSERT_TRUE(Active("Other/Event/Transfer"));
    // Taken after the page is open, so saves caused by opening it do not count towards the press.
    const int before = saves->calls;
    Click("Other/Event/Transfer");
    EXPECT_EQ(role().rb, core::Rebirth::Zero) << "no pill, no requirement met";
    EXPECT_FALSE(Active("Other/Event/Transfer"));
    EXPECT_GT(saves->calls, before);
}

TEST_F(WorkshopTest, TheBreakthroughButtonStaysHiddenOffTheCap) {
    for (float level : {58.0f, 60.0f}) {
        SCOPED_TRACE(level);
        OpenRole(level);
        Tab("Event");
        EXPECT_FALSE(Active("Other/Event/Transfer"));
        // Each level needs a fresh game, so the fixture is taken down and set up by hand. The last
        // SetUp leaves a valid fixture for the framework's own TearDown.
        TearDown();
        SetUp();
    }
}

// --- The bag's automatic recycling -----------------------------------------------------

TEST_F(WorkshopTest, AFullBagRecyclesItsLowPiecesAndKeepsTheDrop) {
    std::vector<core::Equipment> pieces;
    // Sixty one-star and forty three-star pieces fill the bag. With P0 locked, 59 can be sold and
    // 41 stay, so the new piece makes 42.
    for (int i = 0; i < 100; ++i)
        pieces.push_back(Piece("P" + std::to_string(i), i < 60 ? kOneStar : kThreeStars));
    pieces[0].lockItem = true;  // a locked piece is never sold
    // The recycling limit is a zero-based index: 0 takes one-star pieces, 1 also takes two stars,
    // and so on.
    OpenRole(
        80, [](core::Player& p) { p.log.clearEquipment = 0; }, pieces);
    ASSERT_EQ(Pieces().size(), 100u);
    const float gold = role().Gold();
    // Adding to the full bag triggers the recycling first, and the new piece then goes into the
    // freed room.
    ASSERT_TRUE(services::Services().Live<items::Knapsack>()->AddEquipment(
        Piece("NEW", kThreeStars), true));
    EXPECT_EQ(Pieces().size(), 41u + 1u)
        << "59 one-star pieces sold, the locked one and the 40 three-star kept";
    EXPECT_TRUE(std::any_of(Pieces().begin(), Pieces().end(),
                            [](const core::Equipment& e) { return e.id == "NEW"; }));
    EXPECT_TRUE(std::any_of(Pieces().begin(), Pieces().end(),
                            [](const core::Equipment& e) { return e.id == "P0"; }));
    EXPECT_GT(role().Gold(), gold);
    EXPECT_TRUE(LogHas("清理1阶装备共59件获得金币"));
}

TEST_F(WorkshopTest, NothingToRecycleLetsOneMorePieceInThenDrops) {
    std::vector<core::Equipment> pieces;
    for (int i = 0; i < 100; ++i) pieces.push_back(Piece("P" + std::to_string(i), kThreeStars));
    // Limit 1 reaches only two stars, so none of the three-star pieces can be sold.
    OpenRole(
        80, [](core::Player& p) { p.log.clearEquipment = 1; }, pieces);
    // The bag refuses only when it already holds more than its limit: the 101st piece still enters
    // at 100, and the next one is turned away at 101.
    EXPECT_TRUE(
        services::Services().Live<items::Knapsack>()->AddEquipment(Piece("A", kThreeStars), true));
    EXPECT_FALSE(
        services::Services().Live<items::Knapsack>()->AddEquipment(Piece("B", kThreeStars), true));
    EXPECT_EQ(Pieces().size(), 101u);
    // With the limit raised to three stars the next drop makes room.
    role().log.clearEquipment = 2;
    // All 101 three-star pieces are sold before C is added. C has three stars too and survives
    // because the sale comes first.
    EXPECT_TRUE(
        services::Services().Live<items::Knapsack>()->AddEquipment(Piece("C", kThreeStars), true));
    EXPECT_EQ(Pieces().size(), 1u);
}

TEST_F(WorkshopTest, TheRecyclingListsStoreTheAutomaticLimits) {
    OpenRole(80);
    Tab("Make");
    std::string error;
    // The picked index is stored unchanged, while the message names the star level, which is one
    // higher: index 4 announces 5 stars.
    ASSERT_TRUE(driver->Pick("Other/Make/ClearEquipment/Dropdown", 4, &error)) << error;
    EXPECT_EQ(role().log.clearEquipment, 4);
    EXPECT_TRUE(LogHas("背包满时将自动清理5星以下的装备"));
    ASSERT_TRUE(driver->Pick("Other/Make/ClearGemstone/Dropdown", 11, &error)) << error;
    EXPECT_EQ(role().log.clearGems, 11);
}

// --- Batch making ----------------------------------------------------------------------

TEST_F(WorkshopTest, BatchMakingPausesEveryFiftyPiecesUnderTheGameClock) {
    // The default bag would be full before the batch ends, so the limit is raised to hold all 120
    // pieces. The 130 cloth leave 10 over, which shows that each piece costs exactly one.
    OpenRole(200, [](core::Player& p) { p.log.maxBagCount = 500; });
    Give("棉布5级", 130);
    Tab("Set");
    std::string error;
    // The batch size is typed on the Set page and used later by the Make page, so this has to come
    // before the press.
    ASSERT_TRUE(
        TypePastMessages("Other/Set/Viewport/Content/MakeEquipment/InputField", "120", &error))
        << error;
    Tab("Make");
    EXPECT_EQ(driver->ReadText("Other/Make/Level").value_or(""), "200级");
    // Entries 0 to 4 of this list choose the cloth level, so index 4 is level 5. Entries from 5 on
    // start a cloth exchange instead.
    ASSERT_TRUE(driver->Pick("Other/Make/Material", 4, &error)) << error;
    Click("Other/Make/Make");
    EXPECT_EQ(Pieces().size(), 50u) << "the first fifty, then the pause";
    // 50 of 120 is 41.67 percent; after the second fifty, 100 of 120 is 83.33.
    EXPECT_TRUE(LogHas("已经制作完成41.67%"));
    EXPECT_TRUE(Workshop().Making());
    EXPECT_TRUE(Active("Occlusion")) << "the screen blocker is up while it runs";
    // The two waits bracket the pause: after 0.4 seconds nothing has moved, and by 0.6 the next
    // fifty are done. Both run on the game clock.
    driver->Seconds(0.4);
    EXPECT_EQ(Pieces().size(), 50u) << "still waiting";
    driver->Seconds(0.2);
    EXPECT_EQ(Pieces().size(), 100u);
    EXPECT_TRUE(LogHas("已经制作完成83.33%"));
    // One more pause passes and the last twenty are made, which ends the run and takes the blocker
    // down.
    driver->Seconds(0.6);
    EXPECT_EQ(Pieces().size(), 120u);
    EXPECT_FALSE(Workshop().Making());
    EXPECT_FALSE(Active("Occlusion"));
    EXPECT_EQ(Held("棉布5级"), 10);
    EXPECT_TRUE(LogHas("制作成功，消耗 棉布5级+120个"));
    for (const core::Equipment& e : Pieces()) {
        EXPECT_EQ(e.madeType, 0) << "the first slot";
        EXPECT_GE(e.level, 200) << "level 200 and the ring's own offset";
        EXPECT_LE(e.level, 210);
        EXPECT_GE(items::StarCount(e.qualityName), 5) << "level-5 cloth";
    }
}

TEST_F(WorkshopTest, BatchCountsAreClampedToOneAndToTheStack) {
    struct Row {
        const char* typed;
        int32_t stack;
        std::size_t made;
    };
    // Zero, a negative number and text that is no number each make one piece. A count above the
    // stack is cut to the stack: 50 asked with 3 cloth makes 3.
    const Row rows[] = {{"0", 5, 1}, {"-3", 5, 1}, {"abc", 5, 1}, {"50", 3, 3}, {"2", 5, 2}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        OpenRole(100);
        Give("棉布1级", r.stack);
        Tab("Set");
        std::string error;
        ASSERT_TRUE(TypePastMessages("Other/Set/Viewport/Content/MakeEquipment/InputField", r.typed,
                                     &error))
            << error;
        Tab("Make");
        Click("Other/Make/Make");
        // Gives the making routine frames to finish before the bag is counted.
        driver->Frames(2);
        EXPECT_EQ(Pieces().size(), r.made);
        EXPECT_EQ(Held("棉布1级"), static_cast<float>(r.stack) - static_cast<float>(r.made));
        // Pieces and settings of one row must not reach the next, so each row gets a new game.
        TearDown();
        SetUp();
    }
}

TEST_F(WorkshopTest, BatchMakingStopsWhenTheBagIsFullWithoutSpendingCloth) {
    std::vector<core::Equipment> pieces;
    // The one-star pieces lie within the recycling limit, but their locks keep them, so the bag
    // cannot make room. With 8 of 10 places taken, two of the five requested pieces fit.
    for (int i = 0; i < 8; ++i) pieces.push_back(Piece("L" + std::to_string(i), kOneStar, true));
    OpenRole(
        100,
        [](core::Player& p) {
            p.log.maxBagCount = 10;
            p.log.clearEquipment = 0;
        },
        pieces);
    Give("棉布5级", 5);
    Tab("Set");
    std::string error;
    ASSERT_TRUE(
        TypePastMessages("Other/Set/Viewport/Content/MakeEquipment/InputField", "5", &error))
        << error;
    Tab("Make");
    ASSERT_TRUE(driver->Pick("Other/Make/Material", 4, &error)) << error;
    Click("Other/Make/Make");
    driver->Frames(2);
    // Making stops exactly at the limit of 10, unlike a drop, which may enter as one piece over
    // it. Cloth is paid per piece made: 5 - 2 = 3.
    EXPECT_EQ(Pieces().size(), 10u);
    EXPECT_EQ(Held("棉布5级"), 3) << "only the two pieces the bag took cost cloth";
    EXPECT_TRUE(LogHas("背包已满，请及时清理"));
    EXPECT_FALSE(LogHas("只好丢弃了")) << "no piece was made to be dropped";
}

TEST_F(WorkshopTest, AFullBagRefusesBatchMakingBeforeItStarts) {
    std::vector<core::Equipment> pieces;
    for (int i = 0; i < 100; ++i) pieces.push_back(Piece("P" + std::to_string(i), kThreeStars));
    OpenRole(100, {}, pieces);
    Give("棉布1级", 5);
    // The full bag is noticed at the press itself, so the refusal comes before any cloth is taken
    // and no frames need to run.
    Tab("Make");
    Click("Other/Make/Make");
    EXPECT_EQ(Held("棉布1级"), 5);
    EXPECT_TRUE(LogHas("背包已满，请及时清理"));
}

// --- Reforging ----------------------------------------------------------------------------

class ReforgeTest : public WorkshopTest {
protected:
    // Puts a sword straight into slot 2, the index that GemItem2 on the selection panel refers to.
    // Its enhancement of 6 lets a test see that a reforge does not keep it.
    void WearSword() {
        core::Equipment sword;
        items::CreatEquipment(sword, 2, 60, "铁匠", 1, false, -1, -1);
        sword.use = true;
        sword.intensifyLV = 6;
        role().equipmentlist[2] = sword;
    }
    // Sets the reforge count and switches the listed toggles on, using the Set page; toggles not
    // listed are left as they are. Tests call it before opening the Make page.
    void Settings(const std::string& count, const std::vector<int>& ticked) {
        Tab("Set");
        std::string error;
        const std::string row = "Other/Set/Viewport/Content/ReMakeEquipment/";
        ASSERT_TRUE(TypePastMessages(row + "InputField", count, &error)) << error;
        for (int k : ticked)
            ASSERT_TRUE(
                TogglePastMessages(row + "RemakeToggle (" + std::to_string(k) + ")", true, &error))
                << error;
    }
};

TEST_F(ReforgeTest, AWeaponWithOnlyDefenceTickedPassesAtTheFirstPiece) {
    OpenRole(100);
    WearSword();
    // Copied as a string, because the reforge replaces the piece in the slot and its id with it.
    const std::string oldId = role().equipmentlist[2].id;
    Give("重铸石", 10);
    // Ten tries are allowed, but the run ends with the first piece that meets the wishes. No
    // weapon can fail a wish about defence, so a single stone is spent.
    Settings("10", {21, 12});
    Tab("Make");
    Click("Other/Make/ReMake");
    ASSERT_TRUE(Active("Other/Make/SelectEquipment/GemItem2"));
    EXPECT_FALSE(Active("Other/Make/SelectEquipment/GemItem0")) << "no ring worn";
    Click("Other/Make/SelectEquipment/GemItem2");
    EXPECT_NE(Dialog().find("10次"), std::string::npos) << Dialog();
    Confirm();
    EXPECT_EQ(Held("重铸石"), 9) << "a defence toggle says nothing about a weapon";
    EXPECT_TRUE(LogHas("重铸成功！共1次"));
    // Bound after the reforge, so it refers to the new piece; a reference taken earlier would show
    // the same slot with changed contents.
    const core::Equipment& now = role().equipmentlist[2];
    EXPECT_NE(now.id, oldId);
    EXPECT_TRUE(now.use);
    EXPECT_EQ(now.intensifyLV, 0) << "enhancement is not carried over";
    EXPECT_FALSE(Active("Other/Make/SelectEquipment"));
}

TEST_F(ReforgeTest, WithoutTheFilterEveryReforgeIsPaidAndTheCountIsCapped) {
    OpenRole(100);
    WearSword();
    Give("重铸石", 600);
    Settings("600", {});
    Tab("Make");
    Click("Other/Make/ReMake");
    Click("Other/Make/SelectEquipment/GemItem2");
    // The typed 600 is cut to 501 already in the question. With no filter to stop the run early
    // all 501 are paid, which leaves 600 - 501 = 99.
    EXPECT_NE(Dialog().find("501次"), std::string::npos) << Dialog();
    Confirm();
    EXPECT_EQ(Held("重铸石"), 99);
}

TEST_F(ReforgeTest, LockedAndGodPiecesCannotBeReforged) {
    OpenRole(100);
    WearSword();
    // The lock is set before the panel opens, because the slot's text is filled in from the piece.
    role().equipmentlist[2].lockItem = true;
    Give("重铸石", 5);
    Tab("Make");
    Click("Other/Make/ReMake");
    EXPECT_EQ(Text("Other/Make/SelectEquipment/GemItem2"), "装备已经上锁");
    // Pressing a refused slot must cost nothing; no Confirm follows, and the five stones stay.
    Click("Other/Make/SelectEquipment/GemItem2");
    EXPECT_EQ(Held("重铸石"), 5);
}

// --- Cloth exchange ----------------------------------------------------------------------

TEST_F(WorkshopTest, ClothExchangesForStonesAndKeepsTheRemainder) {
    OpenRole(100);
    Give("棉布1级", 1000);
    Tab("Make");
    std::string error;
    // Index 5 is the first entry behind the five cloth levels and exchanges level-1 cloth. It only
    // opens the question; the stones and the cloth change hands in Confirm.
    ASSERT_TRUE(driver->Pick("Other/Make/Material", 5, &error)) << error;
    EXPECT_NE(Dialog().find("兑换成玄星石*2"), std::string::npos) << Dialog();
    EXPECT_EQ(Held("玄星石"), 0) << "nothing before the confirmation";
    Confirm();
    EXPECT_EQ(Held("玄星石"), 2);
    // Two stones cost 756 level-1 cloth, so 1000 - 756 = 244 stay in the bag.
    EXPECT_EQ(Held("棉布1级"), 244);
}

TEST_F(WorkshopTest, FiveHundredClothAreRefused) {
    OpenRole(100);
    // Exactly 500 is the edge case: the exchange wants more than 500, so this stack is refused
    // whole and stays untouched.
    Give("棉布2级", 500);
    Tab("Make");
    std::string error;
    ASSERT_TRUE(driver->Pick("Other/Make/Material", 6, &error)) << error;
    EXPECT_EQ(Dialog(), "没有 棉布2级 或者数量不2足500");
    EXPECT_EQ(Held("棉布2级"), 500);
}

// --- God gear ----------------------------------------------------------------------------

TEST_F(WorkshopTest, GodGearOfTheNextTierInheritsFromTheWornSet) {
    OpenRole(240);
    {
        core::Player& p = role();
        // Eight worn god pieces at level 105 complete tier 1, so the next piece is made at tier 2.
        // Each slot gets its own organ value, 10 + k, so the 13 found later can only come from
        // slot 3.
        for (int k = 0; k < 8; ++k) {
            core::Equipment e;
            items::CreatEquipment(e, k, 320, "砚川福洲", 105, true, -1, -1);
            e.use = true;
            e.intensifyLV = 5;
            e.organ = 10 + k;
            e.suit = 1;
            e.ad = 0;
            p.equipmentlist[static_cast<std::size_t>(k)] = e;
        }
    }
    // Checks the setup first: if the created pieces were not god gear of level 105, the tier would
    // differ and the later failures would mislead.
    ASSERT_TRUE(items::IsGodGear(role().equipmentlist[0]));
    ASSERT_EQ(role().equipmentlist[0].level, 105);
    Give("玄星石", 1000);
    Give("极冰石胆", 200);
    Tab("Make");
    Click("Other/Make/GodEquipment");
    ASSERT_TRUE(Active("Other/Make/SelectEquipment"));
    // Reforging, god gear and suits share this selection panel. Its Attack part is hidden here but
    // shown for suits, so it has to be switched for each use.
    EXPECT_FALSE(Active("Other/Make/SelectEquipment/Attack"));
    Click("Other/Make/SelectEquipment/GemItem3");
    Confirm();
    const core::Equipment& now = role().equipmentlist[3];
    EXPECT_EQ(now.level, 155) << "tier 2";
    EXPECT_TRUE(now.use);
    EXPECT_TRUE(now.lockItem);
    EXPECT_EQ(now.intensifyLV, 5);
    EXPECT_EQ(now.Organ(), 13);
    EXPECT_EQ(now.suit, 1);
    EXPECT_EQ(now.ad, 0);
    // Tier 2 doubles the base price: 1000 - 200 = 800 and 200 - 40 = 160.
    EXPECT_EQ(Held("玄星石"), 800);
    EXPECT_EQ(Held("极冰石胆"), 160);
    EXPECT_FALSE(role().exchangeE);
    // The new piece took the old one's slot directly, so the bag gets neither of them.
    EXPECT_TRUE(Pieces().empty());
}

TEST_F(WorkshopTest, GodGearForASlotOfOrdinaryGearGoesIntoTheBagUninherited) {
    OpenRole(240);
    {
        // An ordinary piece in the chosen slot has nothing a god piece may inherit. Its
        // enhancement of 7 would be noticed if it were carried over.
        core::Equipment sword;
        items::CreatEquipment(sword, 2, 200, "铁匠", 1, false, -1, -1);
        sword.use = true;
        sword.intensifyLV = 7;
        role().equipmentlist[2] = sword;
    }
    // Exactly the tier-1 price, 100 and 20. With no complete god set worn, the tier stays at 1.
    Give("玄星石", 100);
    Give("极冰石胆", 20);
    Tab("Make");
    Click("Other/Make/GodEquipment");
    Click("Other/Make/SelectEquipment/GemItem2");
    Confirm();
    // The god piece lands in the bag and the sword remains worn; the slot is replaced only when it
    // already holds god gear.
    ASSERT_EQ(Pieces().size(), 1u);
    EXPECT_TRUE(items::IsGodGear(Pieces()[0]));
    EXPECT_EQ(Pieces()[0].level, 105) << "tier 1";
    EXPECT_EQ(Pieces()[0].intensifyLV, 0);
    EXPECT_FALSE(items::IsGodGear(role().equipmentlist[2]));
    EXPECT_EQ(Held("玄星石"), 0);
}

// --- Suits -------------------------------------------------------------------------------

TEST_F(WorkshopTest, ASuitIsMadeAndDecomposedAndBothAreSaved) {
    OpenRole(1019);
    {
        core::Equipment e;
        items::CreatEquipment(e, 0, 100, "铁匠", 1, false, -1, -1);
        e.use = true;
        // Creation can add an offset to the requested level, so it is set again here. The cost
        // depends on it, and level 100 gives the 80 stones held.
        e.level = 100;
        role().equipmentlist[0] = e;
    }
    Give("精金石", 80);
    Tab("Make");
    Click("Other/Make/MakeSuit");
    ASSERT_TRUE(Active("Other/Make/SelectEquipment/Attack"));
    Click("Other/Make/SelectEquipment/GemItem0");
    EXPECT_NE(Dialog().find("*80"), std::string::npos) << Dialog();
    Confirm();
    EXPECT_EQ(role().equipmentlist[0].suit, 1);
    EXPECT_EQ(Held("精金石"), 0);
    ASSERT_TRUE(Active("Other/Make/SelectEquipment/GemItem0/Button"));
    // Read after the suit was made, so only the decomposition can raise the count.
    const int before = saves->calls;
    // The result message of the making is closed first, so that the Confirm below answers the
    // decomposition's own question.
    Dismiss();
    Click("Other/Make/SelectEquipment/GemItem0/Button");
    Confirm();
    EXPECT_EQ(role().equipmentlist[0].suit, 0);
    // One suit step at level 100 returns 72 of the 80 stones paid, so making and undoing a suit
    // costs 8.
    EXPECT_EQ(Held("精金石"), 72);
    EXPECT_GT(saves->calls, before) << "the decomposition is saved like the making";
}

// --- Gems --------------------------------------------------------------------------------

TEST_F(WorkshopTest, GemRecyclingTakesTheChosenLevelsForPoints) {
    OpenRole(100);
    Give("一级命中宝石", 4);
    Give("五级命中宝石", 2);
    Give("六级命中宝石", 1);
    Give("二级命中宝石", 3);
    // The lock is set on the live stack. Level 2 lies below the chosen limit, so only the lock can
    // save these gems.
    services::Services().Live<items::Knapsack>()->FindItem("二级命中宝石")->lockItem = true;
    Give("五级原石", 2);
    Tab("Make");
    std::string error;
    // The list is zero-based, so index 4 recycles levels 1 to 5 and leaves level 6 alone.
    ASSERT_TRUE(driver->Pick("Other/Make/ClearGemstone/Dropdown", 4, &error)) << error;
    const float points = role().log.gemstoneScore;
    Click("Other/Make/ClearGemstone");
    EXPECT_EQ(Held("一级命中宝石"), 0);
    EXPECT_EQ(Held("五级命中宝石"), 0);
    EXPECT_EQ(Held("六级命中宝石"), 1) << "above the chosen level";
    EXPECT_EQ(Held("二级命中宝石"), 3) << "locked";
    EXPECT_EQ(Held("五级原石"), 2) << "raw stones are not gems to recycle";
    // The gain is 730 points for each level-1 gem and 59000 for each level-5 gem: 2920 + 118000 =
    // 120920. Points for the locked or raw stones would break the sum.
    EXPECT_FLOAT_EQ(role().log.gemstoneScore - points, 4 * 730.0f + 2 * 59000.0f);
}

TEST_F(WorkshopTest, TheOneKeyUpgradeTurnsFiveGemsAndACharmIntoTheNextLevel) {
    OpenRole(100);
    // 23 gems make four groups of five and leave 3. Four charms are needed and only three are
    // held, so one is missing.
    Give("三级命中宝石", 23);
    Give("宝石合成符", 3);
    Tab("Make");
    std::string error;
    ASSERT_TRUE(driver->Pick("Other/Make/ClearGemstone/Dropdown", 4, &error)) << error;
    // The upgrade is all or nothing: it does not make the three gems the charms would pay for, but
    // reports the missing one and stops.
    Click("Other/Make/ClearGemstone/OneGem");
    EXPECT_TRUE(LogHas("还需要1个 宝石合成符"));
    EXPECT_EQ(Held("三级命中宝石"), 23) << "nothing changes without the charms";
    Give("宝石合成符", 1);
    Click("Other/Make/ClearGemstone/OneGem");
    EXPECT_EQ(Held("三级命中宝石"), 3);
    EXPECT_EQ(Held("四级命中宝石"), 4);
    EXPECT_EQ(Held("宝石合成符"), 0);
}

// --- Exchange shops ----------------------------------------------------------------------

TEST_F(WorkshopTest, TheSpeedScrollCountsAPurchaseOnlyWhenPaid) {
    // The scroll costs 1500 for a role without breakthroughs, so 100 cannot pay for it.
    OpenRole(100);
    Give("小魔石", 100);
    Tab("Event");
    ASSERT_TRUE(Active("Other/Event/MagicShopMan"));
    Click("Other/Event/MagicShopMan");
    ASSERT_TRUE(Active("Other/Event/ShopMan"));
    std::string error;
    // With the toggle on, pressing an offer buys at once, so no Confirm follows.
    ASSERT_TRUE(TogglePastMessages("Other/Event/ShopMan/Toggle", true, &error)) << error;
    EXPECT_NE(Text("Other/Event/ShopMan/Offer0").find("卷轴·九级速度"), std::string::npos);
    Click("Other/Event/ShopMan/Offer0");
    // nineSpeed holds the purchases left and starts at 3. It goes down only with a paid purchase,
    // so the refused one must leave it alone.
    EXPECT_EQ(role().log.nineSpeed, 3) << "1500 小魔石 were not there";
    EXPECT_EQ(Held("卷轴·九级速度"), 0);
    EXPECT_EQ(Held("小魔石"), 100);
    Give("小魔石", 1400);
    Click("Other/Event/MagicShopMan");
    Click("Other/Event/ShopMan/Offer0");
    EXPECT_EQ(role().log.nineSpeed, 2);
    EXPECT_EQ(Held("卷轴·九级速度"), 1);
    EXPECT_EQ(Held("小魔石"), 0);
}

TEST_F(WorkshopTest, TheMakePreviewShowsThePreviewPieceBesideTheWornOne) {
    OpenRole(100);
    Tab("Make");
    const std::size_t before = Pieces().size();
    Click("Other/Make/View");
    ASSERT_TRUE(Active("ShowObject"));
    const std::string shown =
        driver->ReadText("ShowObject/Scroll ViewT2/Viewport/Content/Text").value_or("");
    EXPECT_NE(shown.find("极品预览"), std::string::npos) << shown;
    EXPECT_FALSE(Active("ShowObject/Content/Use")) << "a preview piece has no main button";
    EXPECT_EQ(Pieces().size(), before) << "the preview goes nowhere";
}

TEST_F(WorkshopTest, TheSpeedScrollAtBatchTenBuysOneAndSaysSo) {
    OpenRole(100);
    // Enough for ten scrolls at 15,000, so buying just one is the offer's own rule and not a
    // shortage.
    Give("小魔石", 20000);
    Tab("Event");
    Click("Other/Event/MagicShopMan");
    std::string error;
    ASSERT_TRUE(driver->SetToggle("Other/Event/ShopMan/Toggle", true, &error)) << error;
    Click("Other/Event/ShopMan/Ten");
    Click("Other/Event/ShopMan/Offer0");
    EXPECT_EQ(Held("卷轴·九级速度"), 1);
    EXPECT_EQ(Held("小魔石"), 20000 - 1500);
    EXPECT_TRUE(LogHas("兑换【卷轴·九级速度*1】成功，消耗小魔石*1500")) << BigLog();
    // The batch of ten still applies to other offers, so the log must not name it for this one.
    EXPECT_FALSE(LogHas("卷轴·九级速度*10")) << BigLog();
}

TEST_F(WorkshopTest, ABatchPriceAboveTheLimitIsShownAndRefused) {
    OpenRole(400, [](core::Player& p) { p.cardB = true; });
    // 200 pages could not pay the price either. The limit is checked before the stock, so the
    // message is about the limit.
    Give("天罚残页", 200);
    Tab("Event");
    Click("Other/Event/SuperBookMan");
    Click("Other/Event/ShopMan/Million");
    // Above level 350 the batch of 1000 becomes 10,000,000, and the offer shows it even though the
    // purchase will be refused.
    const std::string offer = Text("Other/Event/ShopMan/Offer3");
    EXPECT_NE(offer.find("技能·天罚"), std::string::npos) << offer;
    EXPECT_NE(offer.find("*10000000"), std::string::npos) << offer;
    Click("Other/Event/ShopMan/Offer3");
    EXPECT_EQ(Dialog(), "单次购买物品消耗的货币不能超过20亿，请将数量减小一个等级再尝试");
    EXPECT_EQ(Held("天罚残页"), 200);
}

TEST_F(WorkshopTest, TenRecastStonesCostMoreAfterBreakthroughs) {
    // Four breakthroughs double the unit price of 6, so ten stones cost 120. Level 300 is not
    // above 350, so a batch of ten is really ten.
    OpenRole(300, [](core::Player& p) { p.rb = static_cast<core::Rebirth>(4); });
    Give("小魔石", 200);
    Tab("Event");
    Click("Other/Event/MagicShopMan");
    Click("Other/Event/ShopMan/Ten");
    EXPECT_NE(Text("Other/Event/ShopMan/Offer6").find("重铸石"), std::string::npos);
    EXPECT_NE(Text("Other/Event/ShopMan/Offer6").find("需要120个小魔石"), std::string::npos)
        << Text("Other/Event/ShopMan/Offer6");
    std::string error;
    ASSERT_TRUE(TogglePastMessages("Other/Event/ShopMan/Toggle", true, &error)) << error;
    Click("Other/Event/ShopMan/Offer6");
    EXPECT_EQ(Held("重铸石"), 10);
    // 200 - 120 = 80: the amount taken is the one the offer showed.
    EXPECT_EQ(Held("小魔石"), 80);
}

// --- Recyclers, the magic box and the gem merchant -----------------------------------------

TEST_F(WorkshopTest, TheRockRecyclerPaysForWholeTenThousands) {
    OpenRole(200);
    // Two whole lots of 10,000 are bought and the remaining 5000 stay with the role.
    Give("碎石头", 25000);
    Tab("Event");
    ASSERT_TRUE(Active("Other/Event/StoneMan"));
    const float gold = role().Gold();
    Click("Other/Event/StoneMan");
    EXPECT_EQ(Held("碎石头"), 5000);
    // A lower bound only: 20000 x 200 x 2.33 is 9,320,000, and the role's own factor may raise it.
    // The 0.999 allows for rounding in float gold.
    EXPECT_GE(role().Gold() - gold, 20000.0f * 200 * 2.33f * 0.999f)
        << "before the role's own gold factor";
    EXPECT_FALSE(Active("Other/Event/StoneMan"));
}

TEST_F(WorkshopTest, TheMagicBoxGivesOnceADay) {
    // The stored word MAGIC makes the box appear. Using it writes NOMAIGC, spelled that way in the
    // save, so comparisons need the same spelling.
    OpenRole(130, [](core::Player& p) { p.magicevent = "MAGIC"; });
    Tab("Event");
    ASSERT_TRUE(Active("Other/Event/MagicBox"));
    Click("Other/Event/MagicBox");
    EXPECT_GE(Held("极冰石胆"), 1);
    EXPECT_LE(Held("极冰石胆"), 3);
    EXPECT_EQ(role().magicevent, "NOMAIGC");
    EXPECT_FALSE(Active("Other/Event/MagicBox"));
    // Opening the page again sets up the buttons anew, so this checks the stored word and not just
    // the hiding done by the press.
    Tab("Event");
    EXPECT_FALSE(Active("Other/Event/MagicBox"));
}

TEST_F(WorkshopTest, TheGemMerchantSellsForGemPoints) {
    // One gem costs 180,000 points, so 200,000 pay for one and leave 20,000, but not for two.
    OpenRole(200, [](core::Player& p) { p.log.gemstoneScore = 200000; });
    Tab("Event");
    Click("Other/Event/GemStoneMan");
    ASSERT_TRUE(Active("Other/Event/ShopManStone"));
    const std::string first = driver->ReadText("Other/Event/ShopManStone/Dropdown6").value_or("");
    // A search from the end limited to position 0 matches only at the start of the text, which
    // makes this a check of the prefix.
    EXPECT_EQ(first.rfind("兑换六级命中宝石*1需要", 0), 0u) << first;
    // Called directly with an amount and a gem name, bypassing the list. The refused purchase must
    // leave both the bag and the points unchanged.
    Workshop().NewMethod7(2, "六级命中宝石");
    EXPECT_EQ(Held("六级命中宝石"), 0) << "two cost 360000 points";
    EXPECT_EQ(role().log.gemstoneScore, 200000);
    Workshop().NewMethod7(1, "六级命中宝石");
    EXPECT_EQ(Held("六级命中宝石"), 1);
    EXPECT_EQ(role().log.gemstoneScore, 20000);
}

// --- The magic treasure ------------------------------------------------------------------

TEST_F(WorkshopTest, TheTreasureAboveLevel260NeverTakesPearlsForNothing) {
    // At plus 0 a stack of 1000 would not buy a single step at this level, so the need has no
    // value and the button stays hidden.
    OpenRole(300);
    for (const char* pearl : {"青龙宝珠", "朱雀宝珠", "白虎宝珠", "玄武宝珠"}) Give(pearl, 1000);
    Tab("Event");
    EXPECT_FALSE(Active("Other/Event/MagicWeaponLV"));
    // The hidden button is bypassed on purpose: the method has to make the same check itself and
    // keep the pearls.
    Workshop().MagicWeaponLV(false);
    for (const char* pearl : {"青龙宝珠", "朱雀宝珠", "白虎宝珠", "玄武宝珠"})
        EXPECT_EQ(Held(pearl), 1000) << pearl;
    EXPECT_EQ(role().artifact, core::Rebirth::Zero);
}

TEST_F(WorkshopTest, TheTreasureAboveLevel260TakesStepsByThePearls) {
    // Plus 20 and 2000 pearls give a need of 1800, which buys two steps at 900 each and leaves 200
    // in every stack.
    OpenRole(300, [](core::Player& p) { p.artifact2 = static_cast<core::Rebirth>(20); });
    for (const char* pearl : {"青龙宝珠", "朱雀宝珠", "白虎宝珠", "玄武宝珠"}) Give(pearl, 2000);
    Tab("Event");
    ASSERT_TRUE(Active("Other/Event/MagicWeaponLV"));
    Click("Other/Event/MagicWeaponLV");
    EXPECT_EQ(static_cast<int>(role().artifact), 2);
    EXPECT_EQ(static_cast<int>(role().artifact2), 20);
    for (const char* pearl : {"青龙宝珠", "朱雀宝珠", "白虎宝珠", "玄武宝珠"})
        EXPECT_EQ(Held(pearl), 200) << pearl;
}

TEST_F(WorkshopTest, TheTreasureAtLevel260TurnsNineStarsIntoAPlusLevel) {
    // With nine stars the next step needs 100 of each pearl, just what is held. It turns the nine
    // stars into zero and raises the plus level by one, and fBLV shows the same plus level.
    OpenRole(260, [](core::Player& p) { p.artifact = static_cast<core::Rebirth>(9); });
    for (const char* pearl : {"青龙宝珠", "朱雀宝珠", "白虎宝珠", "玄武宝珠"}) Give(pearl, 100);
    Tab("Event");
    Click("Other/Event/MagicWeaponLV");
    EXPECT_EQ(static_cast<int>(role().artifact), 0);
    EXPECT_EQ(static_cast<int>(role().artifact2), 1);
    EXPECT_EQ(role().mo.fBLV, 1);
    EXPECT_EQ(Held("青龙宝珠"), 0);
}

// --- The quick upgrade ---------------------------------------------------------------------

TEST_F(WorkshopTest, TheQuickUpgradeRestoresTheSwitchesAndSavesOnce) {
    OpenRole(100);
    // Puts a piece of level 10 into slot 8, which the upgrade needs as its starting point.
    items::BaseArmor(role(), 10);
    ASSERT_TRUE(role().equipmentlist[8].use);
    Give("龙鳞", 200);
    Tab("Event");
    ASSERT_TRUE(Active("Other/Event/Quick"));
    // Taken after the page is open, so the difference below belongs to the press alone.
    const int before = saves->calls;
    Click("Other/Event/Quick");
    // The upgrade mutes tips and saving while it works through its steps. Both switches must be
    // back afterwards, or later messages and saves would be lost.
    EXPECT_FALSE(hub().noshowtip);
    EXPECT_TRUE(services::Services().saves().save());
    // Only requests made while saving is on are counted, so the one seen here came after the
    // switch was restored.
    EXPECT_EQ(saves->calls - before, 1);
    EXPECT_GT(role().equipmentlist[8].level, 10) << "the fashion rose while the cloth lasted";
    EXPECT_EQ(Dialog(), "快速升级完毕");
}

// --- Card sweeps -----------------------------------------------------------------------------

class CountingSweeps : public services::NotBuiltSweeps {
public:
    // Records the sweeps in the order they are asked for. A question mark is added when talk is
    // set, so a sweep that asks first can be told from a silent one.
    std::vector<std::string> asked;
    void CB(bool talk) override { asked.push_back(std::string("CB") + (talk ? "?" : "")); }
    void CC(bool talk) override { asked.push_back(std::string("CC") + (talk ? "?" : "")); }
    void CS(bool talk) override { asked.push_back(std::string("CS") + (talk ? "?" : "")); }
};

TEST_F(WorkshopTest, CardSweepsAreGatedAndBatchedOverTheActivityHallsSweeps) {
    OpenRole(250);
    auto sweeps = std::make_shared<CountingSweeps>();
    // Installed before the page is used, so the workshop's sweep requests reach the recorder and
    // no real sweep runs.
    game->scope->Install(std::shared_ptr<services::Sweeps>(sweeps));
    Tab("Event");
    ASSERT_TRUE(Active("Other/Event/QuickBOSS"));
    // Both gates are tried before any card is given: the first wants power above 1,000,000,000,
    // the second wants cards. Neither may reach the sweeps.
    Click("Other/Event/QuickBOSS");
    EXPECT_EQ(Dialog().rfind("战力大于10亿才可以使用此功能", 0), 0u) << Dialog();
    Click("Other/Event/QuickCopy");
    EXPECT_EQ(Dialog().rfind("数量不足，当前拥有副本重置卡*0", 0), 0u) << Dialog();
    EXPECT_TRUE(sweeps->asked.empty());
    Give("副本重置卡", 950);
    Click("Other/Event/QuickCopy");
    EXPECT_EQ(sweeps->asked, std::vector<std::string>{"CC?"}) << "one sweep, asking first";
    // The question from the press is already recorded and has to go before the batches are
    // compared.
    sweeps->asked.clear();
    // Runs the batches without asking. 950 / 300 is 3 in whole numbers, so 50 cards are left out.
    Workshop().Vcopy();
    EXPECT_EQ(sweeps->asked, (std::vector<std::string>{"CC", "CC", "CC"}))
        << "950 cards make three batches of 300";
}

// --- One play ----------------------------------------------------------------------------

TEST_F(WorkshopTest, APlayFromTheCapThroughABreakthroughToMakingAndRecycling) {
    OpenRole(57, [](core::Player& p) { p.log.clearEquipment = 0; });
    // The role fights its way up: experience stops raising it at the first cap.
    for (int i = 0; i < 40 && role().level < 59; ++i) role().AddExp(role().maxExp, 0);
    // Three more levels' worth at the cap must not lift the role above 59, since only the
    // breakthrough opens the way.
    role().AddExp(role().maxExp * 3, 0);
    ASSERT_EQ(role().level, 59) << "the realm's cap";
    Give("筑基丹", 1);
    Tab("Event");
    ASSERT_TRUE(Active("Other/Event/Transfer"));
    Click("Other/Event/Transfer");
    ASSERT_EQ(role().rb, core::Rebirth::One);
    EXPECT_GT(role().level, 59) << "on past the cap";
    // A piece made from cloth, then recycled by hand from the Make page.
    Give("棉布1级", 1);
    Tab("Make");
    Click("Other/Make/Make");
    // The single cloth limits the batch to one piece; two frames let the making finish before the
    // count.
    driver->Frames(2);
    ASSERT_EQ(Pieces().size(), 1u);
    // The star rank of the made piece is not fixed, so the limit is derived from it. The list is
    // zero-based: a three-star piece needs index 2 to be just within reach.
    const int stars = items::StarCount(Pieces()[0].qualityName);
    std::string error;
    ASSERT_TRUE(driver->Pick("Other/Make/ClearEquipment/Dropdown", stars - 1, &error)) << error;
    const float gold = role().Gold();
    Click("Other/Make/ClearEquipment");
    EXPECT_TRUE(Pieces().empty());
    EXPECT_GT(role().Gold(), gold);
    // Read at the very end, so it shows that the breakthrough is still in the save after making
    // and recycling.
    std::shared_ptr<core::Player> stored = StoredNow();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->rb, core::Rebirth::One);
}

}  // namespace
}  // namespace startuptest
