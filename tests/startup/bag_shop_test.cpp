// The bag tab, the detail view with its equipment text, and the item shop, driven
// through the game screen of the real composition.
#include <gtest/gtest.h>

#include <source_location>

#include "engine/widgets.hpp"
#include "items/equipment_make.hpp"
#include "items/knapsack.hpp"
#include "items/shop.hpp"
#include "tests/startup/startup_test_support.hpp"

namespace startuptest {
namespace {

// Builds a stack for a save or for a direct call. A stack with the default bigtype, quality and
// madeType is listed under the Prop tab; the stone further down, with bigtype 5 and madeType 62,
// appears under Material instead.
core::Item Stack(const std::string& id, const std::string& name, float count, float bigtype = 2,
                 float quality = 1, float madeType = 26) {
    core::Item s;
    s.id = id;
    s.nickName = name;
    s.count = count;
    s.bigtype = bigtype;
    s.quality = quality;
    s.madeType = madeType;
    return s;
}

// Without a name the piece is called 件 plus its id, so the sort test can leave names out.
core::Equipment Piece(const std::string& id, int slot, int stars, float ce,
                      const std::string& name = "") {
    core::Equipment e;
    e.id = id;
    e.nickName = name.empty() ? "件" + id : name;
    // The slot is kept in madeType as a float. The same number is the index of the worn piece in
    // the role's equipmentlist, so a sword of slot 2 is worn at equipmentlist[2].
    e.madeType = static_cast<float>(slot);
    e.bigtype = 1;
    // The stars argument reaches the piece only through this call, and the star orders of the sort
    // test depend on it.
    e.GetQualityName(stars);
    e.ce = ce;
    return e;
}

// Fixture for tests that play with a saved role: OpenRole writes the save and opens the game, then
// a test presses buttons by node path and checks either the shown nodes or the live bag and role.
// bag() and role() reach live objects, so OpenRole comes first in each test.
class BagShopTest : public GameScreenTest {
protected:
    // The pieces and stacks become the content of the bag; what the role wears comes from
    // StoredRole unless edit changes it.
    void OpenRole(const std::vector<core::Equipment>& pieces, const std::vector<core::Item>& stacks,
                  const std::function<void(core::Player&)>& edit = {}) {
        core::Player p = StoredRole(120);
        p.log.signlist = {"2024-01-01 08:00"};
        p.energy = 100;
        // Runs after the settings above and before the save is written, so it can override them
        // and its changes pass through the save like the rest. The check is needed because calling
        // an empty std::function throws.
        if (edit) edit(p);
        WriteSave(p, pieces, stacks);
        Open();
        // A failed ASSERT only returns from this helper; the calling test goes on.
        ASSERT_FALSE(ui().newgame);
        hub().saveeditor = true;
    }
    // The default argument is evaluated where Click is called, so a failed press reports the line
    // in the test. The frame after the press runs only if the press succeeded.
    void Click(const std::string& path, std::source_location at = std::source_location::current()) {
        std::string error;
        ASSERT_TRUE(PressPastMessages(path, &error)) << error << " (line " << at.line() << ")";
        driver->Frames(1);
    }
    void Type(const std::string& path, const std::string& text) {
        std::string error;
        ASSERT_TRUE(driver->Type(path, text, &error)) << error;
    }
    items::Knapsack& bag() { return *services::Services().Live<items::Knapsack>(); }
    core::Player& role() { return core::LiveRole::Get(); }
    // The shown entries of a list, their labels in order.
    std::vector<std::string> Entries(const std::string& content) {
        std::vector<std::string> out;
        engine::Node* c = driver->Resolve(content);
        // A path that resolves to nothing gives an empty vector, the same answer as a list with no
        // shown entries.
        if (!c) return out;
        for (int i = 0; i < c->ChildCount(); ++i) {
            engine::Node* e = c->GetChild(i);
            // Inactive children are passed over, so the size of the result is the number of
            // entries in view. An active entry without a text still adds an empty string, which
            // keeps count and positions right.
            if (!e->activeSelf()) continue;
            engine::Node* t = e->Find("Text");
            out.push_back(t && t->GetComponent<engine::Text>()
                              ? t->GetComponent<engine::Text>()->Shown()
                              : "");
        }
        return out;
    }
    // A missing node gives -1 on each axis. None of the expected positions uses that value, so the
    // check fails instead of crashing.
    engine::Vec3 Position(const std::string& path) {
        engine::Node* n = driver->Resolve(path);
        return n ? n->localPosition : engine::Vec3{-1, -1, -1};
    }
    std::string DetailText() { return Text("ShowObject/Content/Image/Text"); }
    std::string PieceText() { return Text("ShowObject/Scroll ViewT2/Viewport/Content/Text"); }
};

// --- Sorting -------------------------------------------------------------------------

TEST(BagSort, EachOrderSortsStablyByItsKey) {
    // One order number with the ids expected from both sorters, because the same number can mean
    // different keys for pieces and for stacks.
    struct Row {
        const char* why;
        int32_t order;
        std::vector<std::string> pieces;  // expected ids
        std::vector<std::string> stacks;
    };
    // Pieces: id, slot, stars, ce. Equal keys must keep bag order (a, then b...).
    const std::vector<core::Equipment> pieces = {Piece("a", 5, 3, 50), Piece("b", 2, 1, 90),
                                                 Piece("c", 5, 3, 10), Piece("d", 0, 1, 90)};
    // Stacks: id, quality, kind.
    const std::vector<core::Item> stacks = {
        Stack("w", "w", 1, 2, 3, 21), Stack("x", "x", 1, 2, 1, 27), Stack("y", "y", 1, 2, 3, 21),
        Stack("z", "z", 1, 2, 2, 22)};
    // Order 1 by hand: the stars are a 3, b 1, c 3, d 1, so b and d come first, then a and c, each
    // pair in bag order. Orders 5 and 6 use power for pieces (c 10, a 50, b and d 90), but for
    // stacks both mean quality ascending (x 1, z 2, w and y 3).
    const std::vector<Row> rows = {
        {"stars ascending", 1, {"b", "d", "a", "c"}, {"x", "z", "w", "y"}},
        {"stars descending", 2, {"a", "c", "b", "d"}, {"w", "y", "z", "x"}},
        {"slot ascending", 3, {"d", "b", "a", "c"}, {"w", "y", "z", "x"}},
        {"slot descending", 4, {"a", "c", "b", "d"}, {"x", "z", "w", "y"}},
        {"power ascending; stacks by quality", 5, {"c", "a", "b", "d"}, {"x", "z", "w", "y"}},
        {"power descending; stacks by quality", 6, {"b", "d", "a", "c"}, {"x", "z", "w", "y"}},
        {"unknown order sorts as 1", 9, {"b", "d", "a", "c"}, {"x", "z", "w", "y"}},
    };
    for (const Row& row : rows) {
        // Each row sorts a fresh copy, because sorting works in place and leaves ties as it finds
        // them: after order 3, d stands before b, and order 6 on that list would give d, b instead
        // of b, d.
        std::vector<core::Equipment> p = pieces;
        items::SortPieces(p, row.order);
        std::vector<std::string> ids;
        for (const core::Equipment& e : p) ids.push_back(e.id);
        EXPECT_EQ(ids, row.pieces) << row.why;
        std::vector<core::Item> s = stacks;
        items::SortStacks(s, row.order);
        ids.clear();
        for (const core::Item& i : s) ids.push_back(i.id);
        EXPECT_EQ(ids, row.stacks) << row.why;
    }
}

// --- Bag panel -----------------------------------------------------------------------

TEST_F(BagShopTest, PagesHold27EntriesAndThePageButtonsShowWhereTheyLead) {
    // 27 stacks fill one page exactly, so no page button shows; with 28 the last one, 物27, is
    // alone on page 2.
    for (int n : {27, 28}) {
        SCOPED_TRACE(n);
        std::vector<core::Item> stacks;
        for (int i = 0; i < n; ++i)
            stacks.push_back(Stack(std::to_string(7000000 + i), "物" + std::to_string(i), 1));
        OpenRole({}, stacks);
        Click("DownFunction/Article");
        Click("UpFunction/FunctionBar_Article/Prop");
        EXPECT_EQ(Entries("Article/Viewport/Content").size(), 27u);
        EXPECT_FALSE(Active("Article/Up"));
        EXPECT_EQ(Active("Article/Down"), n == 28);
        EXPECT_EQ(Text("Article/Max"), std::to_string(n) + "/500");
        if (n == 28) {
            Click("Article/Down");
            EXPECT_EQ(bag().Page(), 2);
            EXPECT_EQ(Entries("Article/Viewport/Content"), std::vector<std::string>{"物27"});
            EXPECT_TRUE(Active("Article/Up"));
            EXPECT_FALSE(Active("Article/Down"));
            // Forward from the last page stays there; back from page 1 stays on 1.
            bag().OpenKnapsack(false, -1, 3);
            EXPECT_EQ(bag().Page(), 2);
            Click("Article/Up");
            // Up is inactive on page 1, as Down was on page 2, so the steps past either end are
            // called directly instead of pressed.
            bag().OpenKnapsack(false, -1, 2);
            EXPECT_EQ(bag().Page(), 1);
            EXPECT_EQ(Entries("Article/Viewport/Content").size(), 27u);
        }
        // Ends this round and sets the fixture up again for the next count. The SetUp after the
        // last round is needed too, because the test framework calls TearDown once more when the
        // body ends.
        TearDown();
        SetUp();
    }
}

TEST_F(BagShopTest, EntriesShowNameCountAndIconAndSortingPiecesReordersTheSavedBag) {
    OpenRole({Piece("p1", 0, 2, 10, "铁戒"), Piece("p2", 2, 5, 30, "青锋剑")},
             {Stack("6000101", "面包", 5), Stack("6000102", "汉堡", 1)});
    Click("DownFunction/Article");
    Click("UpFunction/FunctionBar_Article/Prop");
    EXPECT_EQ(Text("Article/Viewport/Content/KnapsackItem (0)/Count"), "5");
    EXPECT_EQ(Text("Article/Viewport/Content/KnapsackItem (1)/Count"), "");  // one unit: no count
    // No picture of the bread: a tile with its first character.
    EXPECT_EQ(Text("Article/Viewport/Content/KnapsackItem (0)/Icon/Letter"), "面");
    // This sort button is offered for pieces only: inactive under Prop, active once the equipment
    // tab is open.
    EXPECT_FALSE(Active("Article/Orderby/ShopItem (6)"));
    Click("UpFunction/FunctionBar_Article/Equipment");
    EXPECT_TRUE(Active("Article/Orderby/ShopItem (6)"));
    Click("Article/Orderby/ShopItem (5)");  // power descending
    // The order is applied to the bag's own list and not just to the view: p2 was second in the
    // save and now stands at index 0.
    EXPECT_EQ(bag().equipmentList[0].id, "p2");
    EXPECT_EQ(Entries("Article/Viewport/Content"), (std::vector<std::string>{"青锋剑", "铁戒"}));
    // Pieces have pictures of their slot; a piece shows no count.
    auto* icon = driver->Resolve("Article/Viewport/Content/KnapsackItem (0)/Icon")
                     ->GetComponent<engine::Image>();
    // The number in the sprite is the slot, 2 for this sword. With a picture present, the letter
    // tile stays empty.
    EXPECT_EQ(icon->sprite, "icon/Equipment/2");
    EXPECT_EQ(Text("Article/Viewport/Content/KnapsackItem (0)/Icon/Letter"), "");
    EXPECT_EQ(Text("Article/Viewport/Content/KnapsackItem (0)/Count"), "");
    // Stacks are never reordered in the saved bag, and with order 6 they sort by quality.
    Click("UpFunction/FunctionBar_Article/Prop");
    EXPECT_EQ(bag().itemList[0].nickName, "面包");
}

// No category is pressed here: opening the bag lands on the favourites by itself. The bread is not
// a favourite, so the list is empty although the bag is not.
TEST_F(BagShopTest, FavouritesTabWithNoneShowsTheDialogThenTheEmptyTip) {
    OpenRole({}, {Stack("6000101", "面包", 5)});
    Click("DownFunction/Article");
    EXPECT_NE(Dialog().find("你还没有收藏物品"), std::string::npos);
    EXPECT_NE(BigLog().find("背包里没有此种类型的物品"), std::string::npos);
}

TEST_F(BagShopTest, OneKeyEquipWalksTheChangingListOncePerPress) {
    // Worn ring ce 10; bag: a ring of 20, then one of 30. Wearing the first moves the
    // second into the position just passed, so it waits for the next press.
    OpenRole({Piece("r20", 0, 1, 20), Piece("r30", 0, 1, 30), Piece("god", 0, 1, 99, "神戒の一"),
              Piece("wing", 8, 1, 99)},
             {}, [](core::Player& p) {
                 // Slot 0 means index 0 of equipmentlist, and use is set because this ring is worn
                 // and not in the bag.
                 core::Equipment worn = Piece("r10", 0, 1, 10);
                 worn.use = true;
                 p.equipmentlist[0] = worn;
             });
    // Powers are set on the live pieces, so the walk compares these numbers whatever opening the
    // save left in ce. The god ring and the wing get 99, the highest, so power alone would have
    // them worn; that they stay in the bag shows they are passed over for another reason.
    for (core::Equipment& e : bag().equipmentList)
        e.ce = e.id == "r20" ? 20 : e.id == "r30" ? 30 : 99;
    role().equipmentlist[0].ce = 10;
    Click("DownFunction/Article");
    Click("UpFunction/FunctionBar_Article/Equipment");
    // Keep the bag's order for the walk.
    role().log.orderbyarticle = 3;
    // Pressing the tab again applies order 3, slot ascending. The slots 0, 0, 0 and 8 already
    // stand in that order, and ties keep their places.
    Click("UpFunction/FunctionBar_Article/Equipment");
    std::vector<std::string> before;
    for (const core::Equipment& e : bag().equipmentList) before.push_back(e.id);
    // The two presses below depend on this order: with r30 ahead of r20, the first press would
    // wear r30 at once and the second would find nothing better.
    ASSERT_EQ(before, (std::vector<std::string>{"r20", "r30", "god", "wing"}));
    bag().OneKeyEquip();
    EXPECT_EQ(role().equipmentlist[0].id, "r20");
    EXPECT_NE(Dialog().find("一键装备完毕"), std::string::npos);
    // The press itself leaves the order at 6, power descending, in place of the 3 set above.
    EXPECT_EQ(role().log.orderbyarticle, 6);
    bag().OneKeyEquip();
    EXPECT_EQ(role().equipmentlist[0].id, "r30");
    // God gear and special slots are left to the player.
    for (const char* id : {"god", "wing", "r10", "r20"})
        EXPECT_TRUE(std::any_of(bag().equipmentList.begin(), bag().equipmentList.end(),
                                [&](const core::Equipment& e) { return e.id == id; }))
            << id;
}

// --- Detail view ---------------------------------------------------------------------

TEST_F(BagShopTest, AStackShowsUseWhenUsableAndOnlyCloseWhenNot) {
    core::Item bread = Stack("6000101", "面包", 5);
    bread.level = 20;
    core::Item stone = Stack("6000505", "玄星石", 3, 5, 6, 62);
    OpenRole({}, {bread, stone});
    Click("DownFunction/Article");
    Click("UpFunction/FunctionBar_Article/Prop");
    Click("Article/Viewport/Content/KnapsackItem (0)");
    EXPECT_TRUE(Active("ShowObject"));
    EXPECT_TRUE(Active("ShowObject/Content/Use"));
    EXPECT_EQ(Text("ShowObject/Content/Use/Text"), "使用");
    EXPECT_EQ(Position("ShowObject/Content/Use").x, 316);
    EXPECT_EQ(Position("ShowObject/Content/Use").y, -363);
    EXPECT_EQ(Position("ShowObject/Content/Close").x, 522);
    EXPECT_TRUE(Active("ShowObject/Content/InputField"));
    EXPECT_TRUE(Active("ShowObject/Content/Star"));
    EXPECT_FALSE(Active("ShowObject/Content/Sell"));
    EXPECT_FALSE(Active("ShowObject/Scroll ViewT2"));
    // GetColor supplies the part ahead of the name, while the closing tag is in the literal, so
    // the two must be kept in step.
    EXPECT_EQ(DetailText(),
              ui::ScreenHub::GetColor(1, "面包") +
                  "面包</color>\n等级需求:20\n类别:食物\n<color=#ffffffff>元宝价格:20</color>\n"
                  "食用后恢复精力1800点\n");
    Click("UpFunction/FunctionBar_Article/Material");
    Click("Article/Viewport/Content/KnapsackItem (0)");
    EXPECT_FALSE(Active("ShowObject/Content/Use"));
    // With no Use button, Close moves from 522 to 315, next to where Use stood at 316.
    EXPECT_EQ(Position("ShowObject/Content/Close").x, 315);
    EXPECT_EQ(Position("ShowObject/Content/Close").y, -363);
}

TEST_F(BagShopTest, ObsoleteStacksAndGemsOfHighQualityShowTheirFixedTexts) {
    OpenRole({}, {Stack("6000900", "强化石", 2, 2, 1, 21)});
    // The view works on the stack it is pointed at, so it gets the element inside the bag's own
    // list. No tab has to be open for this call.
    bag().ShowEquipment(true, nullptr, &bag().itemList[0], items::ItemState::Knapsack, false,
                        false);
    EXPECT_EQ(DetailText(), "此道具已经作废\n当前版本已经没有用途");
    // This gem is never put in the bag: ItemText builds its lines from the item passed to it.
    core::Item gem = Stack("9", "宝石20", 1, 3, 20, 60);
    gem.typeIntroduce = "宝石";
    std::vector<std::string> lines = bag().ItemText(gem);
    EXPECT_EQ(lines.back(), "力量、体力、耐力各增加 12.5京");
    // The same gem at two qualities: at 20 the last line is a fixed bonus text, at 16 it is the
    // gem's own introduce text.
    gem.quality = 16;
    gem.introduce = "一颗宝石";
    EXPECT_EQ(bag().ItemText(gem).back(), "一颗宝石");
}

// What the star does depends on the tab the stack was opened from. From Prop it adds, and a second
// press there only logs that the stack is already listed; opened from the favourites tab, it
// removes. The list keeps the nickName, not the id.
TEST_F(BagShopTest, FavouritesAreAddedAndRemovedWithTheStar) {
    OpenRole({}, {Stack("6000101", "面包", 5)});
    Click("DownFunction/Article");
    Click("UpFunction/FunctionBar_Article/Prop");
    Click("Article/Viewport/Content/KnapsackItem (0)");
    Click("ShowObject/Content/Star");
    EXPECT_EQ(role().mo.hotNick, std::vector<std::string>{"面包"});
    Click("ShowObject/Content/Star");
    EXPECT_NE(BigLog().find("已经在收藏列表"), std::string::npos);
    EXPECT_EQ(role().mo.hotNick.size(), 1u);
    Click("UpFunction/FunctionBar_Article/Hot");
    EXPECT_EQ(Entries("Article/Viewport/Content").size(), 1u);
    Click("Article/Viewport/Content/KnapsackItem (0)");
    Click("ShowObject/Content/Star");
    EXPECT_TRUE(role().mo.hotNick.empty());
}

TEST_F(BagShopTest, ABagPieceOffersWearCompareAndSellAndAWornPieceTheUpgrades) {
    core::Equipment sword = Piece("B1", 2, 3, 50, "玄铁剑");
    sword.level = 40;  // enhancement starts at 35
    OpenRole({sword}, {});
    Click("DownFunction/Article");
    Click("UpFunction/FunctionBar_Article/Equipment");
    Click("Article/Viewport/Content/KnapsackItem (0)");
    EXPECT_EQ(Text("ShowObject/Content/Use/Text"), "穿戴");
    EXPECT_TRUE(Active("ShowObject/Content/Contrast"));
    EXPECT_TRUE(Active("ShowObject/Content/Sell"));
    EXPECT_FALSE(Active("ShowObject/Content/Star"));
    EXPECT_FALSE(Active("ShowObject/Content/Make"));
    EXPECT_FALSE(Active("ShowObject/Content/InputField"));
    // The main button stands elsewhere for a piece than for a stack, at 564 instead of 316.
    EXPECT_EQ(Position("ShowObject/Content/Use").x, 564);
    EXPECT_NE(BigLog().find("在洞府可以设置批量出售装备"), std::string::npos);
    Click("ShowObject/Content/Use");
    EXPECT_EQ(role().equipmentlist[2].id, "B1");
    EXPECT_FALSE(Active("ShowObject"));
    // The role tab's worn piece: the upgrade row and no main button.
    Click("DownFunction/Role");
    // The number at the end of the node name is the slot, so this opens the sword just put on.
    Click("Role/State/EquipmentItem2");
    EXPECT_TRUE(Active("ShowObject"));
    EXPECT_TRUE(Active("ShowObject/Content/Make"));
    EXPECT_FALSE(Active("ShowObject/Content/Use"));
    EXPECT_FALSE(Active("ShowObject/Content/Sell"));
    EXPECT_NE(PieceText().find("玄铁剑"), std::string::npos);
    // The upgrade row opens the enhancement of that very piece.
    Click("ShowObject/Content/Make/Intensify");
    EXPECT_TRUE(Active("ShowObject/IntensifyEquipment"));
    EXPECT_NE(Text("ShowObject/IntensifyEquipment/Name").find("玄铁剑"), std::string::npos);
}

// Comparing brings a second piece into the view: the worn one in Scroll ViewT1, beside the opened
// one in Scroll ViewT2. The buttons must still act on the opened piece, so the lock is checked on
// both.
TEST_F(BagShopTest, ComparingLeavesTheLockSellAndWearOnThePieceOpened) {
    OpenRole({Piece("B1", 2, 3, 50, "玄铁剑")}, {});
    Click("DownFunction/Article");
    Click("UpFunction/FunctionBar_Article/Equipment");
    Click("Article/Viewport/Content/KnapsackItem (0)");
    Click("ShowObject/Content/Contrast");
    EXPECT_TRUE(Active("ShowObject/Scroll ViewT1/Viewport/Content/Text"));
    const std::string compare = Text("ShowObject/Scroll ViewT1/Viewport/Content/Text");
    // The stored role already wears 青锋剑 in slot 2, the slot of B1, which makes it the piece to
    // compare with.
    EXPECT_NE(compare.find("青锋剑</color>(已装备)"), std::string::npos) << compare;
    EXPECT_NE(PieceText().find("玄铁剑"), std::string::npos);
    Click("ShowObject/Content/Lock");
    EXPECT_TRUE(bag().equipmentList[0].lockItem);
    EXPECT_FALSE(role().equipmentlist[2].lockItem);
    EXPECT_EQ(driver->Resolve("ShowObject/Content/Lock")->GetComponent<engine::Image>()->sprite,
              "UI/LockYes");
    Click("ShowObject/Content/Lock");
    Click("ShowObject/Content/Use");
    // Had Use acted on the compared piece, the old sword would still be in slot 2.
    EXPECT_EQ(role().equipmentlist[2].id, "B1");
}

TEST_F(BagShopTest, SellingRecyclesThePieceOpenedAndReopensTheEquipmentTab) {
    core::Equipment sword = Piece("B1", 2, 3, 50, "玄铁剑");
    sword.quality = 3;
    sword.level = 30;
    core::Equipment ring = Piece("B2", 0, 1, 5, "铁戒");
    ring.quality = 1;
    ring.level = 10;
    OpenRole({sword, ring}, {});
    const float gold = role().Gold();
    Click("DownFunction/Article");
    Click("UpFunction/FunctionBar_Article/Equipment");
    Click("Article/Viewport/Content/KnapsackItem (0)");
    // The id is taken from the view, because the order in force decides which of the two pieces is
    // entry 0.
    const std::string opened = bag().CurrentShowEquipmentId();
    Click("ShowObject/Content/Contrast");  // the worn sword's text beside it changes nothing
    Click("ShowObject/Content/Sell");
    EXPECT_FALSE(Active("ShowObject"));
    ASSERT_EQ(bag().equipmentList.size(), 1u);
    EXPECT_NE(bag().equipmentList[0].id, opened);
    // W1 is the worn sword whose text was shown for comparison; finding it still in its slot
    // proves that Sell did not take it.
    EXPECT_EQ(role().equipmentlist[2].id, "W1");
    EXPECT_GT(role().Gold(), gold);
    // After the sale the list is shown again on the same tab, now with the one piece that is left.
    EXPECT_TRUE(bag().IsEquipmentShown());
    EXPECT_EQ(Entries("Article/Viewport/Content").size(), 1u);
}

TEST_F(BagShopTest, FoodCannotBeLockedAboveLevel500) {
    core::Item bread = Stack("6000101", "面包", 5);
    // The bread starts locked, so the press has to change something: a stack that was already
    // unlocked would pass the lockItem check even if the press did nothing. The dialog text tells
    // the refusal from a plain unlocking. Level 501 is the first one above the limit.
    bread.lockItem = true;
    OpenRole({}, {bread}, [](core::Player& p) { p.level = 501; });
    bag().ShowEquipment(true, nullptr, &bag().itemList[0], items::ItemState::Knapsack, false,
                        false);
    Click("ShowObject/Content/Lock");
    EXPECT_FALSE(bag().itemList[0].lockItem);
    EXPECT_EQ(Dialog(), "500级以上不能锁定食物");
}

}  // namespace
}  // namespace startuptest
