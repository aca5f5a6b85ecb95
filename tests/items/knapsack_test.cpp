// The bag's one grant and spend path, the piece bag, wearing and the bag's queries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/items/bag_fixture.hpp"
#include "core/save/save_strings.hpp"
#include "engine/services/clock.hpp"
#include "items/services.hpp"
#include "ui/services.hpp"

namespace itemstest {
namespace {

// Counts are float because the bag's own counts are, so a literal such as 2147483647 in a table is
// compared after rounding to the nearest float.
struct StackRow {
    std::string name;
    float count;
};

// One call of AddItem with the bag before and after it. Both the order of the stacks in after and
// the order of the texts in messages matter, since the test compares them position by position.
struct AddCase {
    const char* label;
    std::vector<StackRow> before;
    const char* item;  // library name; null: no item at all
    bool add;
    int32_t count;
    bool result;
    std::vector<StackRow> after;
    std::vector<std::string> messages;
    // Kept last with a default so that rows which don't concern the resource recycling can leave
    // it out. The rows that set it use 1, where a cost of 10 may empty a stack of 3, and 2, where
    // the same cost is refused again.
    int32_t ljday3 = 0;
};

// Failure text for the table: nine significant digits tell any two floats apart, so a stack that
// is off by one rounding step still prints differently from the expected one.
std::string Describe(const std::vector<core::Item>& list) {
    std::string out;
    for (const core::Item& s : list) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(s.count));
        out += s.nickName + "=" + buf + " ";
    }
    return out;
}

const std::string kTalismanFull = "五行金刚符数量已达20亿上限，部分转化失败";

// The fixture is built anew for each row, so a row never sees stacks or messages left by an
// earlier one.
class AddItemTable : public BagFixture, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddItemTable, Row) {
    const AddCase& c = GetParam();
    SCOPED_TRACE(c.label);
    // Stacks go in by the fixture's helper and not by AddItem, which lets a row start from a state
    // such as a full talisman stack without setting off the conversion.
    for (const StackRow& s : c.before) Stack(s.name, s.count);
    player->mo.LJDAY3 = c.ljday3;
    // The pointer form of AddItem is used so that the row without an item can hand over a real
    // null and check its refusal.
    const core::Item* item = c.item ? &Lib(c.item) : nullptr;

    EXPECT_EQ(bag->AddItem(item, c.add, c.count, 7), c.result);

    // This has to be an ASSERT: the loop below indexes the bag by the expected size and would read
    // past its end if the bag held fewer stacks.
    ASSERT_EQ(bag->itemList.size(), c.after.size()) << Describe(bag->itemList);
    for (std::size_t i = 0; i < c.after.size(); ++i) {
        EXPECT_EQ(bag->itemList[i].nickName, c.after[i].name) << "stack " << i;
        // Exact float comparison is intended. Expected values are floats too, so both sides carry
        // the same rounding, as with 1,499,900,000, which no float holds exactly.
        EXPECT_EQ(bag->itemList[i].count, c.after[i].count)
            << "stack " << i << ": " << Describe(bag->itemList);
    }
    // The whole list is compared, so a row with empty messages also proves that the call showed
    // nothing.
    EXPECT_EQ(shown, c.messages) << Shown();
}

// ShowTipALL shows one text twice: as a dialog and as a rolling tip.
std::vector<std::string> Both(const std::string& text) { return {"tip:" + text, "roll:" + text}; }
// The first list is taken by value because it is extended and returned; the caller's list stays as
// it was. The order of the arguments is the order in which the texts must appear.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Past the cap, 100,000,000 units become one talisman: 2,000,000,000 + 100,000,000 gives 21 and
// leaves 0, while 2,147,483,648 + 1 gives 21 and leaves 47,483,648. Below the cap, a count above
// 9,600,000 moves 100,000 less: a cost of 9,600,001 takes 9,500,001, so 10,000,000 falls to
// 499,999. Near the cap floats lie 128 apart, so 1,999,999,999 and 1,999,999,990 are both stored
// as 2,000,000,000. New rows belong at the end, because a row's name is its index.
INSTANTIATE_TEST_SUITE_P(
    Bag, AddItemTable,
    ::testing::Values(
        AddCase{"new stack", {}, "面包", true, 5, true, {{"面包", 5}}, {}},
        AddCase{"a grant of 0 makes no stack", {}, "面包", true, 0, true, {}, {}},
        AddCase{"a negative grant of a new item adds nothing", {}, "面包", true, -3, true, {}, {}},
        AddCase{"growth", {{"面包", 5}}, "面包", true, 7, true, {{"面包", 12}}, {}},
        AddCase{
            "a grant of 0 into a stack", {{"面包", 5}}, "面包", true, 0, true, {{"面包", 5}}, {}},
        // The whole stack converts, not only what passes the cap.
        AddCase{"2,000,000,000 plus 100,000,000",
                {{"面包", 2e9f}},
                "面包",
                true,
                100000000,
                true,
                {{"面包", 0}, {"五行金刚符", 21}},
                Both("面包数量超限，自动转化21个五行金刚符")},
        AddCase{"reaching the cap by one unit",
                {{"面包", 1999999999.0f}},
                "面包",
                true,
                1,
                true,
                {{"面包", 0}, {"五行金刚符", 20}},
                Both("面包数量超限，自动转化20个五行金刚符")},
        AddCase{"talismans past the cap convert into themselves",
                {{"五行金刚符", 2e9f}},
                "五行金刚符",
                true,
                100000000,
                true,
                {{"五行金刚符", 21}},
                Both("五行金刚符数量超限，自动转化21个五行金刚符")},
        AddCase{"a talisman stack at its cap stops there",
                {{"面包", 2e9f}, {"五行金刚符", 1999999990.0f}},
                "面包",
                true,
                100000000,
                true,
                {{"面包", 0}, {"五行金刚符", 2e9f}},
                Join(Both(kTalismanFull), Both("面包数量超限，自动转化21个五行金刚符"))},
        // Within the cap a big grant stays one stack, 100,000 short.
        AddCase{"big grant within the cap",
                {{"面包", 1e9f}},
                "面包",
                true,
                500000000,
                true,
                {{"面包", 1499900000.0f}},
                {}},
        AddCase{"a new stack may hold more than the cap",
                {},
                "面包",
                true,
                2147483647,
                true,
                {{"面包", 2147483648.0f}},
                {}},
        AddCase{"the next grant converts such a stack",
                {{"面包", 2147483648.0f}},
                "面包",
                true,
                1,
                true,
                {{"面包", 47483648.0f}, {"五行金刚符", 21}},
                Both("面包数量超限，自动转化21个五行金刚符")},
        // 9,600,000 is the last count that moves in full.
        AddCase{"a cost of 9,600,000 takes it all",
                {{"面包", 1e7f}},
                "面包",
                false,
                9600000,
                true,
                {{"面包", 400000}},
                {}},
        AddCase{"a cost of 9,600,001 takes 100,000 less",
                {{"面包", 1e7f}},
                "面包",
                false,
                9600001,
                true,
                {{"面包", 499999}},
                {}},
        AddCase{"a grant of 9,600,001 gives 100,000 less",
                {{"面包", 1}},
                "面包",
                true,
                9600001,
                true,
                {{"面包", 9500002}},
                {}},
        AddCase{"a cost larger than the stack",
                {{"面包", 5}},
                "面包",
                false,
                6,
                false,
                {{"面包", 5}},
                {"Q025 数量不足"}},
        AddCase{"a cost of an item the bag lacks",
                {{"玄星石", 5}},
                "面包",
                false,
                1,
                false,
                {{"玄星石", 5}},
                {"Q008 你没有此物品"}},
        AddCase{"no item",
                {{"面包", 5}},
                nullptr,
                true,
                1,
                false,
                {{"面包", 5}},
                {"Q027 不存在的物品"}},
        AddCase{"a cost that leaves half a unit removes the stack",
                {{"面包", 1.5f}},
                "面包",
                false,
                1,
                true,
                {},
                {}},
        AddCase{"a cost of the whole stack",
                {{"面包", 5}, {"玄星石", 2}},
                "面包",
                false,
                5,
                true,
                {{"玄星石", 2}},
                {}},
        AddCase{"the resource recycling may spend more than the stack",
                {{"面包", 3}},
                "面包",
                false,
                10,
                true,
                {},
                {},
                1},
        AddCase{"after the recycling the cost is refused again",
                {{"面包", 3}},
                "面包",
                false,
                10,
                false,
                {{"面包", 3}},
                {"Q025 数量不足"},
                2},
        AddCase{"a negative grant into a stack stops the game",
                {{"面包", 5}},
                "面包",
                true,
                -5,
                false,
                {{"面包", 5}},
                Both("-5物品异常2，物品数量不能超过20亿面包")},
        AddCase{"a negative cost stops the game too",
                {{"面包", 5}},
                "面包",
                false,
                -1,
                false,
                {{"面包", 5}},
                Both("-1物品异常2，物品数量不能超过20亿面包")}),
    [](const ::testing::TestParamInfo<AddCase>& info) {
        // GoogleTest allows only letters, digits and underscores in a parameter's name, so the
        // free-text label can't serve as one. It reaches the output through SCOPED_TRACE instead.
        return "row" + std::to_string(info.index);
    });

using KnapsackTest = BagFixture;

// The table's negative rows check the result, the stack and the message; this one adds that the
// quit is requested exactly once. The count is one above the lowest int32_t, so it is extreme but
// can still be negated without overflow.
TEST_F(KnapsackTest, NegativeCountQuitsWithoutTouchingTheBag) {
    Stack("面包", 5);
    EXPECT_FALSE(bag->AddItem(Lib("面包"), true, -2147483647, 1));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(bag->itemList[0].count, 5);
}

TEST_F(KnapsackTest, TheBagsOwnStackMayBeTheItemSpent) {
    // The stack passed in is the one removed: its fields must be read before that.
    core::Item& own = Stack("面包", 2);
    // The argument refers to the element inside itemList that this call erases. After the erase
    // the reference no longer names that stack, so code in AddItem that still needs its name or id
    // must have read it earlier.
    EXPECT_TRUE(bag->AddItem(own, false, 2, 55));
    EXPECT_TRUE(bag->itemList.empty());
    EXPECT_EQ(detailClosed, 1);
}

// Growth of an existing stack copies the caller's introduce over the old one. A new stack behaves
// the other way round and takes its text from the library, as the next test shows.
TEST_F(KnapsackTest, AGrantTakesTheGivenDescription) {
    Stack("面包", 1).introduce = "旧的";
    core::Item item = Lib("面包");
    item.introduce = "新的";
    EXPECT_TRUE(bag->AddItem(item, true, 1, 0));
    EXPECT_EQ(bag->itemList[0].introduce, "新的");
}

TEST_F(KnapsackTest, NewStackComesFromTheLibraryByName) {
    core::Item item;  // only the id and name of the caller's record count
    item.id = "6000101";
    item.nickName = "面包";
    item.introduce = "调用者的";
    item.yBprice = 99;
    EXPECT_TRUE(bag->AddItem(item, true, 3, 0));
    ASSERT_EQ(bag->itemList.size(), 1u);
    // The text is the library's and not the caller's, and the price of 99 set above is dropped as
    // well. A caller therefore can't bring its own field values into the bag through a new stack.
    EXPECT_EQ(bag->itemList[0].introduce, "介绍:面包");
    EXPECT_EQ(bag->itemList[0].yBprice, 0);
}

// LibraryItem builds a record without entering it in the library, so the lookup by name fails. The
// refusal is Q029, unlike the Q027 given for a null item.
TEST_F(KnapsackTest, UnknownNameIsRefused) {
    core::Item stranger = LibraryItem("7777777", "无名之物");
    EXPECT_FALSE(bag->AddItem(stranger, true, 1, 0));
    EXPECT_TRUE(bag->itemList.empty());
    EXPECT_EQ(shown, std::vector<std::string>{"Q029 未知物品"});
}

// The counter adds what really moved and not what was asked for: a grant of 9,600,001 counts
// 9,500,001. The first 50 stay uncounted because they create the stack, and grants of bread leave
// this counter alone.
TEST_F(KnapsackTest, LifetimeCountersCountGrantsIntoAStackAfterTheRule) {
    EXPECT_TRUE(bag->AddItem(Lib("玄星石"), true, 50, 0));  // the first grant makes the stack
    EXPECT_EQ(player->mo.xxs, 0);
    EXPECT_TRUE(bag->AddItem(Lib("玄星石"), true, 9600001, 0));
    EXPECT_EQ(player->mo.xxs, 9500001);
    EXPECT_TRUE(bag->AddItem(Lib("玄星石"), false, 10, 0));  // costs never count
    EXPECT_EQ(player->mo.xxs, 9500001);
    EXPECT_TRUE(bag->AddItem(Lib("面包"), true, 1, 0));
    EXPECT_TRUE(bag->AddItem(Lib("面包"), true, 1, 0));
    EXPECT_EQ(player->mo.xxs, 9500001);
}

TEST_F(KnapsackTest, CountersStopAtTheTopOfTheirRange) {
    Stack("玄星石", 1);
    player->mo.xxs = 2147483000;
    // 2,147,483,000 + 1,000 would be 2,147,484,000, past the int32_t maximum of 2,147,483,647. The
    // counter must stop there, as a plain signed addition would overflow.
    EXPECT_TRUE(bag->AddItem(Lib("玄星石"), true, 1000, 0));
    EXPECT_EQ(player->mo.xxs, 2147483647);
}

TEST_F(KnapsackTest, MissingTalismanKeepsTheStackAsItWas) {
    // The erase goes by position, so this test depends on the order in which the fixture fills its
    // library. Moving the talisman there would remove a different entry here.
    library.erase(library.begin() + 2);  // "五行金刚符"
    core::Item item = LibraryItem("6000101", "面包");
    Stack("面包", 2e9f);
    // The grant would turn the stack into 21 talismans, but their library entry can't be found.
    // The lookup therefore has to come before the stack is emptied; otherwise the bag would lose
    // 2,000,000,000 units and gain nothing.
    EXPECT_FALSE(bag->AddItem(item, true, 100000000, 0));
    ASSERT_EQ(bag->itemList.size(), 1u);
    EXPECT_EQ(bag->itemList[0].count, 2e9f);
    EXPECT_EQ(shown, std::vector<std::string>{"Q029 未知物品：五行金刚符（转化失败）"});
}

TEST_F(KnapsackTest, FullBagRecyclesThenAcceptsUntilFiveOver) {
    player->log.maxItemBagCount = 3;
    for (int i = 0; i < 3; ++i)
        bag->itemList.push_back(LibraryItem("80" + std::to_string(i), "石" + std::to_string(i)));
    const std::string fullTip = "roll:背包已满，请及时清理\n上限暂时增加超出后将不再获得任何物品";
    library.push_back(LibraryItem("81", "新物"));
    // 3, 4, 5, 6 and 7 stacks: each new stack past the capacity runs the recycling again.
    for (int held = 3; held < 8; ++held) {
        // The record also goes into the library, because a new stack is created from the entry
        // found there by name. Without that the grant would fail as an unknown item and not test
        // the capacity.
        core::Item fresh = LibraryItem("9" + std::to_string(held), "新" + std::to_string(held));
        library.push_back(fresh);
        EXPECT_TRUE(bag->AddItem(fresh, true, 1, 0)) << held;
    }
    // The five grants started from 3, 4, 5, 6 and 7 stacks, all at or above the capacity of 3, so
    // each ran the recycling once and was still accepted.
    EXPECT_EQ(gemRecycling, 5);
    EXPECT_EQ(bag->itemList.size(), 8u);
    // Capacity + 5 filled stacks: the grant is lost.
    shown.clear();
    // The bag now holds 8 = 3 + 5 filled stacks. The recycling still gets its chance first, which
    // is why the count rises to 6 before the grant is given up.
    EXPECT_FALSE(bag->AddItem(Lib("新物"), true, 1, 0));
    EXPECT_EQ(gemRecycling, 6);
    EXPECT_EQ(shown, (std::vector<std::string>{fullTip, "roll:背包已满，只好丢弃了"}));
    // Empty stacks do not count against the five.
    bag->itemList[0].count = 0;
    shown.clear();
    // One stack was set to 0, so 7 filled stacks remain, below the limit of 8, and the grant
    // passes. The empty entry isn't removed, hence 9 entries in the list.
    EXPECT_TRUE(bag->AddItem(Lib("新物"), true, 1, 0));
    EXPECT_EQ(bag->itemList.size(), 9u);
}

TEST_F(KnapsackTest, RecyclingThatMakesRoomIsUsed) {
    // Seven stacks at a capacity of 2 is exactly capacity + 5, the point where a grant is lost
    // unless the recycling frees a place.
    player->log.maxItemBagCount = 2;
    for (int i = 0; i < 7; ++i)
        bag->itemList.push_back(LibraryItem("80" + std::to_string(i), "宝石" + std::to_string(i)));
    // The workshop's recycling takes stacks out through the bag itself.
    class TakingWorkshop : public CountingWorkshop {
    public:
        TakingWorkshop(int& gems, int& equipment, items::Knapsack& bag)
            : CountingWorkshop(gems, equipment), bag_(bag) {}
        void ClearGemsAuto() override {
            ++gems_;
            // A copy is needed, since the call below removes the front element, and a reference to
            // it would then point at whatever moved into its place.
            core::Item first = bag_.itemList.front();
            // This re-enters AddItem while the outer grant is still running. The outer call must
            // therefore count the stacks again after the recycling and keep no iterator or
            // reference into itemList across it.
            bag_.AddItem(first, false, 1, 55);
        }

    private:
        items::Knapsack& bag_;
    };
    // The replacement gets references to the fixture's counters, so gemRecycling goes on counting
    // although the workshop is a different object.
    Context().Install(std::make_shared<TakingWorkshop>(gemRecycling, equipmentRecycling, *bag));
    EXPECT_TRUE(bag->AddItem(Lib("面包"), true, 1, 0));
    EXPECT_EQ(gemRecycling, 1);
    // 7 stacks, less the one recycled, plus the new bread make 7 again. Had the count from before
    // the recycling been used, the grant would have been discarded.
    EXPECT_EQ(bag->itemList.size(), 7u);
    EXPECT_EQ(bag->itemList.back().nickName, "面包");
}

// Covers the arithmetic behind a cost on its own: the amount left as a float, and a separate flag
// that tells whether the stack covered the count. A shortfall still returns the negative
// difference, such as 5 - 6 = -1.
TEST(DecimalSubtract, WorksOnTheAmountRoundedToSevenDigits) {
    struct Row {
        float amount;
        int64_t count;
        float left;
        bool enough;
    };
    // In the row with 2,000,000,000 less 1, the expected 1,999,999,999 is itself rounded to a
    // float and becomes 2,000,000,000 again, because neighbouring floats are 128 apart at that
    // size.
    const Row rows[] = {
        {10, 3, 7, true},
        {5, 6, -1, false},
        {1.5f, 1, 0.5f, true},
        {0.1f, 0, 0.1f, true},
        // 123456792 (the float of 123456789) reads as 123456800: exact decimal gives
        // 123456699 -> 123456696, where float subtraction would give 123456688.
        {123456789.0f, 101, 123456696.0f, true},
        // 16777217 cannot be a float: 16777216 reads as 16777220 with seven digits.
        {16777216.0f, 16777220, 0, true},
        {16777216.0f, 16777221, -1, false},
        {2e9f, 1, 1999999999.0f, true},
        {0, 0, 0, true},
        {-2, 1, -3, false},
    };
    for (const Row& r : rows) {
        // Starts as the opposite of the expected answer, so the row fails if the function leaves
        // the flag unwritten.
        bool enough = !r.enough;
        float left = items::DecimalSubtract(r.amount, r.count, &enough);
        EXPECT_EQ(left, r.left) << r.amount << " - " << r.count;
        EXPECT_EQ(enough, r.enough) << r.amount << " - " << r.count;
    }
    bool enough = false;
    // An infinite amount stays infinite and covers the cost. The flag starts as false here, so the
    // check after this one shows that it was set.
    EXPECT_TRUE(std::isinf(items::DecimalSubtract(INFINITY, 5, &enough)));
    EXPECT_TRUE(enough);
    // Infinity and NaN have no whole value, and converting them to an integer directly is
    // undefined in C++, so WholeAmount has to answer them with a fixed result.
    EXPECT_EQ(items::WholeAmount(INFINITY), INT64_MIN);
    EXPECT_EQ(items::WholeAmount(NAN), INT64_MIN);
    // The fraction is cut off towards zero; rounding down would give -3. The next check uses 2^31,
    // one past the int32_t range, to show that the result is really 64 bits wide.
    EXPECT_EQ(items::WholeAmount(-2.7f), -2);
    EXPECT_EQ(items::WholeAmount(2147483648.0f), 2147483648LL);
}

TEST_F(KnapsackTest, AddITEMGrantsTheLibraryEntryOfAnId) {
    EXPECT_TRUE(bag->AddITEM("6000505", 4));
    // An ASSERT, because the next line dereferences the pointer that Find returns.
    ASSERT_NE(Find("玄星石"), nullptr);
    EXPECT_EQ(Find("玄星石")->count, 4);
    EXPECT_FALSE(bag->AddITEM("0000000", 4));
    // The list holds just the refusal of the unknown id, which also shows that the successful
    // grant before it displayed nothing.
    EXPECT_EQ(shown, std::vector<std::string>{"Q027 不存在的物品"});
}

// --- Pieces -------------------------------------------------------------------------

TEST_F(KnapsackTest, PieceWithoutANameIsRefused) {
    // Besides the empty string, the one-character name in this list counts as no name. The
    // messages are cleared for both so that neither refusal can hide behind the other.
    for (const char* name : {"", "空"}) {
        shown.clear();
        EXPECT_FALSE(bag->AddEquipment(Piece("p1", name, 0, 10), true)) << name;
        EXPECT_EQ(shown, std::vector<std::string>{"Q009 未知物品"});
    }
    EXPECT_TRUE(bag->equipmentList.empty());
}

TEST_F(KnapsackTest, FullPieceBagTakesOneMoreThenDiscards) {
    // Pieces have a tighter margin than stacks: one above the capacity instead of five. With 2
    // places, the third piece is accepted after a recycling run and the fourth is lost.
    player->log.maxBagCount = 2;
    EXPECT_TRUE(bag->AddEquipment(Piece("a", "甲戒指", 0, 10), true));
    EXPECT_TRUE(bag->AddEquipment(Piece("b", "乙戒指", 0, 10), true));
    EXPECT_EQ(equipmentRecycling, 0);
    EXPECT_TRUE(bag->AddEquipment(Piece("c", "丙戒指", 0, 10), true));
    EXPECT_EQ(equipmentRecycling, 1);
    // The recycling took nothing: the tip claims no clean-up.
    EXPECT_EQ(shown, std::vector<std::string>{"roll:背包已满，请及时清理"});
    shown.clear();
    // From here the hub answers false to selllog. The lost piece then shows the discard tip alone,
    // without the request to clean up that the third piece brought.
    hub->selllogFn = [] { return false; };
    EXPECT_FALSE(bag->AddEquipment(Piece("d", "丁戒指", 0, 10), true));
    EXPECT_EQ(equipmentRecycling, 2);
    EXPECT_EQ(shown, std::vector<std::string>{"roll:背包已满，只好丢弃了"});
    EXPECT_EQ(bag->equipmentList.size(), 3u);
}

TEST_F(KnapsackTest, FullPieceBagTellsOfTheCleanUpOnlyWhenTheRecyclingTookPieces) {
    player->log.maxBagCount = 2;
    class TakingWorkshop : public CountingWorkshop {
    public:
        TakingWorkshop(int& gems, int& equipment, items::Knapsack& bag)
            : CountingWorkshop(gems, equipment), bag_(bag) {}
        void ClearEquipmentAuto() override {
            ++equipment_;
            // Hands over the address of the bag's own front piece, which removes that very piece.
            // Like the gem recycling above, it changes the list in the middle of an outer grant,
            // so the outer call must look at the size again afterwards.
            bag_.AddEquipment(&bag_.equipmentList.front(), false);
        }

    private:
        items::Knapsack& bag_;
    };
    Context().Install(std::make_shared<TakingWorkshop>(gemRecycling, equipmentRecycling, *bag));
    EXPECT_TRUE(bag->AddEquipment(Piece("a", "甲戒指", 0, 10), true));
    EXPECT_TRUE(bag->AddEquipment(Piece("b", "乙戒指", 0, 10), true));
    EXPECT_TRUE(bag->AddEquipment(Piece("c", "丙戒指", 0, 10), true));
    EXPECT_EQ(equipmentRecycling, 1);
    // Same start as in the previous test, but here the bag shrinks from 2 to 1 during the
    // recycling, and that difference selects the other tip.
    EXPECT_EQ(shown, std::vector<std::string>{"roll:背包已满，已经自动清理"});
    ASSERT_EQ(bag->equipmentList.size(), 2u);
    EXPECT_EQ(bag->equipmentList[0].nickName, "乙戒指");
    EXPECT_EQ(bag->equipmentList[1].nickName, "丙戒指");
}

// The first piece keeps its id; a later one whose id is already in the bag gets the next value of
// makeitemcount. The counter is advanced before use, so from 1000 the first renewed id is 1001.
TEST_F(KnapsackTest, DuplicateIdsAreRenewedAndTheCounterMovesOn) {
    player->log.makeitemcount = 1000;
    core::Equipment piece = Piece("same", "甲戒指", 0, 10);
    EXPECT_TRUE(bag->AddEquipment(piece, true));
    EXPECT_TRUE(bag->AddEquipment(piece, true));
    EXPECT_TRUE(bag->AddEquipment(piece, true));
    ASSERT_EQ(bag->equipmentList.size(), 3u);
    EXPECT_EQ(bag->equipmentList[1].id, "1001");
    // A second copy must not get the same renewed id.
    EXPECT_EQ(bag->equipmentList[2].id, "1002");
    EXPECT_EQ(player->log.makeitemcount, 1002);
    // An id already taken by a renewed piece is skipped.
    bag->equipmentList.push_back(Piece("1003", "乙戒指", 0, 10));
    // The counter stands at 1002, so the next candidate is 1003. A piece placed by hand already
    // has that id, and the search must go on to 1004 instead of stopping after one try.
    EXPECT_TRUE(bag->AddEquipment(piece, true));
    EXPECT_EQ(bag->equipmentList.back().id, "1004");
}

TEST_F(KnapsackTest, RemovingTakesThatVeryPieceOrTheFirstWithItsId) {
    bag->equipmentList = {Piece("x", "甲戒指", 0, 10), Piece("x", "乙戒指", 0, 10),
                          Piece("y", "丙戒指", 0, 10)};
    // Two pieces share the id x. The pointer form goes by address and removes the second, whereas
    // a lookup by id would have taken the first.
    EXPECT_TRUE(bag->AddEquipment(&bag->equipmentList[1], false));
    ASSERT_EQ(bag->equipmentList.size(), 2u);
    EXPECT_EQ(bag->equipmentList[0].nickName, "甲戒指");
    EXPECT_TRUE(bag->AddEquipment(Piece("y", "丙戒指", 0, 10), false));
    EXPECT_EQ(bag->equipmentList.size(), 1u);
    // Removing an id that the bag lacks reports false and leaves the list alone, so callers can
    // tell whether a piece was really taken.
    EXPECT_FALSE(bag->AddEquipment(Piece("z", "丁戒指", 0, 10), false));
    EXPECT_EQ(bag->equipmentList.size(), 1u);
}

// --- Wearing ------------------------------------------------------------------------

struct WearCase {
    const char* label;
    float roleLevel;
    float pieceLevel;
    bool god;
    int32_t articlemaxlv;
    float heart5;
    bool worn;
    int32_t relief;  // shown in the refusal
};

class WearLevelTable : public BagFixture, public ::testing::WithParamInterface<WearCase> {};

TEST_P(WearLevelTable, Row) {
    const WearCase& c = GetParam();
    player->level = c.roleLevel;
    player->articlemaxlv = c.articlemaxlv;
    player->heart5.CurrentLevel(c.heart5);
    // The god flag is passed on purely through the name: the piece is otherwise the same, with the
    // same slot 2 and the given level.
    bag->equipmentList.push_back(Piece("p", c.god ? "霸王の长剑" : "玄铁长剑", 2, c.pieceLevel));
    EXPECT_EQ(bag->UseEquipment(bag->equipmentList[0], true, false), c.worn);
    if (c.worn) {
        EXPECT_EQ(player->equipmentlist[2].id, "p");
        EXPECT_TRUE(player->equipmentlist[2].use);
        EXPECT_TRUE(bag->equipmentList.empty());
        // Success must be silent; a tip shown next to a worn piece would mean that a refusal path
        // ran as well.
        EXPECT_TRUE(shown.empty()) << Shown();
    } else {
        EXPECT_TRUE(player->equipmentlist[2].id.empty());
        ASSERT_EQ(bag->equipmentList.size(), 1u);
        // A refused piece stays in the bag as it was, not marked as worn.
        EXPECT_FALSE(bag->equipmentList[0].use);
        EXPECT_EQ(
            shown,
            std::vector<std::string>{
                "tip:装备等级过高无法使用，神装可以通过提升驾轻就熟技能等级来降低，当前已经降低" +
                std::to_string(c.relief) + "级"});
    }
}

// Limits are inclusive: role level 50 with 20 levels of treasure relief wears a piece of 70 but
// not of 71, and god gear with 30 levels from the manual stops at 80. The relief in the message is
// the manual's alone, so the treasure row shows 0, and it appears for other gear too, although it
// doesn't help there. From role level 500 god gear passes even at 1249, while plain gear is still
// refused.
INSTANTIATE_TEST_SUITE_P(
    Bag, WearLevelTable,
    ::testing::Values(
        WearCase{"level reached", 60, 60, false, 0, 0, true, 0},
        WearCase{"one level short", 59, 60, false, 0, 0, false, 0},
        WearCase{"treasure relief covers it", 50, 70, false, 20, 0, true, 0},
        WearCase{"treasure relief one short", 50, 71, false, 20, 0, false, 0},
        // 0.065 x 462 = 30.03: thirty levels of relief, for god gear only.
        WearCase{"god gear with the manual's relief", 50, 80, true, 0, 462, true, 30},
        WearCase{"god gear one past the manual's relief", 50, 81, true, 0, 462, false, 30},
        WearCase{"other gear gets no manual relief", 50, 80, false, 0, 462, false, 30},
        WearCase{"god gear from level 500", 500, 1249, true, 0, 0, true, 0},
        WearCase{"god gear at 499", 499, 1249, true, 0, 0, false, 0},
        WearCase{"plain gear at 500", 500, 1249, false, 0, 0, false, 0}),
    [](const ::testing::TestParamInfo<WearCase>& info) {
        return "row" + std::to_string(info.index);
    });

TEST_F(KnapsackTest, WearingAPieceNotInTheBagIsRefused) {
    // The last argument asks for the refresh after wearing. It is true here so that the checks
    // below prove a refusal returns before the attributes are computed or a panel is touched.
    EXPECT_FALSE(bag->UseEquipment(Piece("nowhere", "甲戒指", 0, 1), true, true));
    EXPECT_EQ(shown, std::vector<std::string>{"tip:无效物品"});
    EXPECT_EQ(attributeRuns, 0);
    EXPECT_TRUE(panelCalls.empty());
}

TEST_F(KnapsackTest, SwapPutsTheOldPieceBackAndRefreshes) {
    player->level = 100;
    core::Equipment old = Piece("old", "旧长剑", 2, 10);
    old.use = true;
    player->equipmentlist[2] = old;
    bag->equipmentList = {Piece("other", "甲戒指", 0, 10), Piece("new", "新长剑", 2, 90)};
    // A copy of the bag piece is enough to name it.
    EXPECT_TRUE(bag->UseEquipment(Piece("new", "新长剑", 2, 90), true, true));
    EXPECT_EQ(player->equipmentlist[2].id, "new");
    EXPECT_TRUE(player->equipmentlist[2].use);
    ASSERT_EQ(bag->equipmentList.size(), 2u);
    // The new piece left index 1 and the old one was appended, so it lands at index 1 behind the
    // ring. Its use flag has to be cleared on the way, or a piece in the bag would still be marked
    // as worn.
    EXPECT_EQ(bag->equipmentList[1].id, "old");
    EXPECT_FALSE(bag->equipmentList[1].use);
    EXPECT_EQ(attributeRuns, 1);
    EXPECT_EQ(detailClosed, 1);
    // The order is part of the check: the panel is opened again first and the save follows, once
    // the swap is complete.
    EXPECT_EQ(panelCalls, (std::vector<std::string>{"open 1 1 -1", "save local"}));
}

TEST_F(KnapsackTest, SwapWithAFullBagKeepsThePieceTakenOff) {
    player->level = 100;
    player->log.maxBagCount = 2;
    core::Equipment old = Piece("old", "旧长剑", 2, 10);
    old.use = true;
    player->equipmentlist[2] = old;
    // One more than the capacity, as the bag allows.
    bag->equipmentList = {Piece("a", "甲戒指", 0, 10), Piece("b", "乙戒指", 0, 10),
                          Piece("new", "新长剑", 2, 10)};
    // The bag holds 3 pieces at a capacity of 2, the state in which a further piece is discarded.
    // The new piece has to leave first, which brings the bag to 2; the old one then fits as the
    // one allowed above the capacity. In the reverse order the old piece would be lost.
    EXPECT_TRUE(bag->UseEquipment(bag->equipmentList[2], true, false));
    EXPECT_EQ(player->equipmentlist[2].id, "new");
    ASSERT_EQ(bag->equipmentList.size(), 3u);
    EXPECT_EQ(bag->equipmentList[2].id, "old");
    // Counts the discard tip alone and doesn't demand silence, because other tips about the full
    // bag are allowed here.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "roll:背包已满，只好丢弃了"), 0) << Shown();
    EXPECT_TRUE(panelCalls.empty());
}

TEST_F(KnapsackTest, WearingIntoAnEmptySlotPutsNothingBack) {
    bag->equipmentList = {Piece("new", "甲戒指", 0, 1)};
    EXPECT_TRUE(bag->UseEquipment(bag->equipmentList[0], true, false));
    // An empty slot still holds an Equipment object, one with an empty id. The swap must recognise
    // it, or a blank piece would appear in the bag.
    EXPECT_TRUE(bag->equipmentList.empty());
    EXPECT_EQ(player->equipmentlist[0].id, "new");
}

TEST_F(KnapsackTest, APieceNamingNoSlotIsRefused) {
    // Slot 13 is no place to wear something. The number must be checked before it is used as an
    // index into equipmentlist, and the piece has to stay in the bag.
    bag->equipmentList = {Piece("bad", "甲戒指", 13, 1)};
    EXPECT_FALSE(bag->UseEquipment(bag->equipmentList[0], true, false));
    EXPECT_EQ(bag->equipmentList.size(), 1u);
    EXPECT_EQ(shown, std::vector<std::string>{"tip:无效物品"});
}

// --- Item use -----------------------------------------------------------------------

TEST_F(KnapsackTest, ItemUseChecksComeBeforeAnyEffect) {
    struct Row {
        const char* label;
        float count;
        float itemLevel;
        bool locked;
        std::string shown;
    };
    const Row rows[] = {
        {"an empty stack", 0.5f, 0, false, "tip:无效物品"},
        {"above the role's level", 3, 31, false, "tip:装备或物品等级过高无法使用"},
        {"a locked stack", 3, 0, true, "roll:请解锁物品再使用"},
        {"a name without an effect, within the treasure relief", 3, 30, false, "Q015 不能直接使用"},
    };
    // Role level 20 plus a treasure relief of 10 allows items up to level 30. That is why the row
    // with 31 is refused while the row with 30 gets as far as the missing effect.
    player->level = 20;
    player->articlemaxlv = 10;
    for (const Row& r : rows) {
        shown.clear();
        // The level is written to the library entry before the stack is made and used, so a stack
        // or a lookup taken from the library sees this row's value.
        library[1].level = r.itemLevel;
        bag->itemList.clear();
        core::Item& stack = Stack("玄星石", r.count);
        stack.lockItem = r.locked;
        bag->UseItem(true, stack, 1);
        EXPECT_EQ(shown, std::vector<std::string>{r.shown}) << r.label;
        // Nothing is consumed before an effect applies.
        ASSERT_EQ(bag->itemList.size(), 1u) << r.label;
        EXPECT_EQ(bag->itemList[0].count, r.count) << r.label;
        // Unlike a refused piece of gear, a refused stack is left marked as in use, even when it
        // is locked or too high in level. Just the stack with less than one whole unit stays
        // unmarked, since its check comes before the mark.
        EXPECT_EQ(bag->itemList[0].use, r.count >= 1) << r.label;
    }
}

// --- Queries ------------------------------------------------------------------------

TEST_F(KnapsackTest, FindersWalkTheBagInOrder) {
    Stack("面包", 1);
    Stack("1级攻击宝石", 2);
    Stack("洪荒攻击宝石", 3);
    library.push_back(LibraryItem("9009201", "宝石原石", 0, 3, 201));
    Stack("宝石原石", 5);
    Stack("1级攻击宝石", 4);
    // Two stacks carry this name, at indexes 1 and 4; the first in bag order wins. The helper
    // Stack doesn't merge equal names, which makes such a bag possible here.
    EXPECT_EQ(bag->FindItem("1级攻击宝石"), &bag->itemList[1]);
    EXPECT_EQ(bag->FindItem("没有"), nullptr);
    // Gems of every level up to the kinds 195 to 197; kinds above 200 are not priced.
    auto gems = bag->FindGemPrice();
    ASSERT_EQ(gems.size(), 3u);
    // The result points into itemList itself and holds no copies, so these pointers are good only
    // until the list grows or loses an element.
    EXPECT_EQ(gems[0], &bag->itemList[1]);
    EXPECT_EQ(gems[1], &bag->itemList[2]);
    EXPECT_EQ(gems[2], &bag->itemList[4]);
}

TEST_F(KnapsackTest, IngotValueAndItsSpending) {
    Stack("100元宝", 5);
    Stack("面包", 9);
    Stack("1000元宝", 2);
    // 5 x 100 + 2 x 1000 = 2500. The call without an argument just adds up, as the unchanged
    // number of stacks shows; the overload taking a float also spends the ingots.
    EXPECT_EQ(bag->GetAllYB(), 2500);
    EXPECT_EQ(bag->itemList.size(), 3u);
    float keep = 123;
    EXPECT_EQ(bag->GetAllYB(keep), 2500);
    // The argument selects the spending overload, but its value is left alone. The total comes
    // back as the return value, so callers must not read it from the variable.
    EXPECT_EQ(keep, 123);
    ASSERT_EQ(bag->itemList.size(), 1u);
    EXPECT_EQ(bag->itemList[0].nickName, "面包");
}

TEST_F(KnapsackTest, LargeIngotStacksCountEightyPercent) {
    Stack("100元宝", 10000000);
    // A stack of 10,000,000 counts for 80 percent, that is 8,000,000 units of 100 each. Spending
    // takes exactly the units that were paid, so 2,000,000 remain.
    EXPECT_EQ(bag->GetAllYB(), 800000000.0f);
    float ignored = 0;
    EXPECT_EQ(bag->GetAllYB(ignored), 800000000.0f);
    ASSERT_EQ(bag->itemList.size(), 1u);
    EXPECT_EQ(bag->itemList[0].count, 2000000);
}

TEST_F(KnapsackTest, IngotsTheBagRefusesAreNotPaid) {
    Stack("100元宝", 5);
    Stack("1000元宝", 2);
    // A count the stack cannot cover: the bag refuses it, and it is not paid for.
    class OverLimit : public CountingScreen {
    public:
        using CountingScreen::CountingScreen;
        // Claims 3 units for a stack that holds 2, so the bag refuses the cost. The value may be
        // added to the total only after AddItem has agreed; otherwise the sum would be 3500 for
        // ingots that are still in the bag.
        int32_t LimitCount(const core::Item& s) override {
            return s.nickName == "1000元宝" ? 3 : static_cast<int32_t>(s.count);
        }
    };
    Context().Install(std::make_shared<OverLimit>(idCounter, nullptr));
    float ignored = 0;
    EXPECT_EQ(bag->GetAllYB(ignored), 500);
    ASSERT_EQ(bag->itemList.size(), 1u);
    EXPECT_EQ(bag->itemList[0].count, 2);
}

TEST_F(KnapsackTest, MinSuitLVOfTheWornGear) {
    // With nothing worn there is no minimum to take, and the answer must be 0 and not some large
    // starting value.
    EXPECT_EQ(bag->MinSuitLV(), 0);
    for (int slot : {0, 3, 7}) {
        player->equipmentlist[slot] = Piece("w" + std::to_string(slot), "神の戒指", slot, 10);
        player->equipmentlist[slot].use = true;
        player->equipmentlist[slot].Organ(20 + slot);
    }
    player->equipmentlist[5] = Piece("unworn", "神の衣", 5, 10);  // not in use: not counted
    // The lowest value of all sits on the piece that isn't in use, so counting it by mistake would
    // give 1 instead of 20.
    player->equipmentlist[5].Organ(1);
    player->equipmentlist[9] = Piece("mount", "坐骑", 9, 10);  // special slots do not count
    player->equipmentlist[9].use = true;
    EXPECT_EQ(bag->MinSuitLV(), 20);
}

// --- Save strings -------------------------------------------------------------------

TEST_F(KnapsackTest, BagStringsRoundTrip) {
    Stack("面包", 3.5f);
    Stack("玄星石", 2e9f);
    // The # in the id and the name is deliberate: the same sign ends a record in the bag string,
    // as the broken string in the next test shows, so it must not split a piece in two when it is
    // part of a text.
    core::Equipment piece = Piece("p#1", "甲#戒指", 0, 15);
    piece.GetQualityName(4);
    bag->equipmentList.push_back(piece);
    std::string pieces = bag->EquipmentBagString();
    std::string stacks = bag->ItemBagString();
    EXPECT_TRUE(core::IsAcceptedSaveString(pieces));

    // Loading into a second bag proves that the contents come from the strings, since this one
    // starts without the stacks and the piece made above.
    items::Knapsack other;
    auto loaded = other.LoadBagStrings(pieces, stacks);
    ASSERT_TRUE(loaded.ok) << loaded.error;
    ASSERT_EQ(other.itemList.size(), 2u);
    EXPECT_EQ(other.itemList[1].count, 2e9f);
    ASSERT_EQ(other.equipmentList.size(), 1u);
    EXPECT_EQ(other.equipmentList[0].nickName, "甲#戒指");
    EXPECT_EQ(other.equipmentList[0].qualityName, piece.qualityName);
}

TEST_F(KnapsackTest, ABrokenBagStringChangesNothing) {
    Stack("面包", 1);
    bag->equipmentList.push_back(Piece("p", "甲戒指", 0, 15));
    std::string good = bag->ItemBagString();
    // The text is compressed properly, so decoding succeeds and the load fails later, at a count
    // that isn't a number.
    std::string broken = core::EncryptionCode::CompressString("{\"id\":\"1\",\"count\":\"many\"}#");
    // The item string is valid, yet the whole load must fail. Both strings have to be read
    // completely before either list is replaced, or the role could end up with half of a save.
    auto loaded = bag->LoadBagStrings(broken, good);
    EXPECT_FALSE(loaded.ok);
    EXPECT_NE(loaded.error.find("equipment-bag string"), std::string::npos) << loaded.error;
    EXPECT_EQ(bag->equipmentList.size(), 1u);
    EXPECT_EQ(bag->itemList.size(), 1u);
}

TEST_F(KnapsackTest, OneBagInstance) {
    EXPECT_EQ(services::Services().Live<items::Knapsack>(), bag.get());
    {
        items::Knapsack second;
        // A new Knapsack takes over as the live instance as soon as it is constructed. When it
        // goes, the slot is left empty and the fixture's bag doesn't return by itself, so a second
        // bag ends the first one's registration for good.
        EXPECT_EQ(services::Services().Live<items::Knapsack>(), &second);
    }
    EXPECT_EQ(services::Services().Live<items::Knapsack>(), nullptr);
}

// Without a running screen the game screen's and the hub's faces still answer as the
// bag needs.
TEST(KnapsackServices, TheInterfaceManagersServicesWithoutAScreen) {
    services::GameServices::Scope context;
    ui::InstallUiServices(*context);
    engine::Runtime runtime;
    auto role = std::make_shared<core::Player>();
    role->log.makeitemcount = 1000;
    // GetID draws on the live role, so the role has to be in place before the calls below. Two ids
    // move its counter from 1000 to 1002.
    core::LiveRole::Scope scope(role);
    std::string first = context->screen().GetID();
    std::string second = context->screen().GetID();
    EXPECT_NE(first, second);
    EXPECT_EQ(role->log.makeitemcount, 1002);

    core::Item stack;
    // Fractions are cut off, 9,000,000 still counts in full, and 10,000,000 counts for 80 percent.
    // Above 2,000,000,000 the answer is a flat 1,000,000,000; 2,000,000,256 is used because floats
    // there go in steps of 128, and a value like 2,000,000,001 would round back to the limit.
    for (auto [amount, units] : std::vector<std::pair<float, int32_t>>{{5.9f, 5},
                                                                       {9000000, 9000000},
                                                                       {10000000, 8000000},
                                                                       {2000000000, 1600000000},
                                                                       {2000000256, 1000000000}}) {
        stack.count = amount;
        EXPECT_EQ(context->screen().LimitCount(stack), units) << amount;
    }
    // Without a hub nothing is shown and nothing breaks.
    context->hub().QuestionLog(25, "数量不足");
    context->hub().ShowTipALL("x");
    // Without a hub selllog answers true, so the bag behaves as in the default case of the
    // full-bag tests.
    EXPECT_TRUE(context->hub().selllog());
}

TEST_F(KnapsackTest, TheHubReachesTheBagsLists) {
    Stack("面包", 2);
    services::GameServices::Scope composed;
    items::InstallItemsServices(*composed);
    // The fixture's bag, live in this context too.
    services::LiveAttachment<items::Knapsack> live;
    // A new context doesn't know the fixture's bag, so it is attached by hand. The attachment is
    // declared after the context and is therefore destroyed before it.
    composed->Attach(live, bag.get());
    ASSERT_NE(composed->bag().itemList(), nullptr);
    // Addresses are compared, not contents: the hub must see the bag's own lists, so that later
    // changes show up there without copying.
    EXPECT_EQ(composed->bag().itemList(), &bag->itemList);
    EXPECT_EQ(composed->bag().equipmentList(), &bag->equipmentList);
}

// Each start of the game screen registers the bag panel: a bag has at least 500 places,
// and the places its role bought with bag extensions stay.
TEST_F(KnapsackTest, TheBagPanelKeepsTheBoughtCapacityAtGameStart) {
    struct Case {
        const char* label;
        float stored;
        float after;
    };
    const Case cases[] = {
        {"the record's default is raised to the least", 50, 500},
        {"the least stays", 500, 500},
        {"one bought extension stays", 505, 505},
        {"many bought extensions stay", 1250, 1250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh context per case lets the panel be registered again each time, as at a new start
        // of the game.
        services::GameServices::Scope composed;
        items::InstallItemsServices(*composed);
        services::LiveAttachment<items::Knapsack> live;
        composed->Attach(live, bag.get());
        player->log.maxItemBagCount = c.stored;
        engine::Node canvas("Canvas");
        // Registering the panel is what adjusts the capacity. It acts as the larger of the stored
        // value and 500: 50 becomes 500, while 505 stays 505. Plainly writing 500 would take away
        // the bought places.
        composed->panels().Register("Knapsack", canvas);
        EXPECT_EQ(player->log.maxItemBagCount, c.after);
    }
}

}  // namespace
}  // namespace itemstest
