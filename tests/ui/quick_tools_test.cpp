// The quick menu's rules apart from the screen: the eating plan, the drop text of the
// monster look-up, the gem element codes, the god-gear recycling and the calculator.
#include "ui/quick_tools.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace ui::quick;

// Energy comes from FoodEnergy, so the plan tests share its refill table. The id is built from the
// name: two stacks of one food get the same id unless the test changes it.
FoodStack Food(const std::string& name, int32_t pieces, bool locked = false, float excess = 1,
               float maxenergy = 0) {
    return {"id-" + name, name, pieces, locked, FoodEnergy(name, excess, maxenergy)};
}

// Entry order is lost and a second stack of the same name would overwrite the first, so the tests
// of order and of twin stacks read plan.entries or the text instead.
std::map<std::string, int32_t> Counts(const EatPlan& plan) {
    std::map<std::string, int32_t> out;
    for (const PlanEntry& e : plan.entries) out[e.name] = e.count;
    return out;
}

// The first six dishes ignore both role figures. 鱼香肉丝 takes half of the maximum with the fraction
// dropped, 99999 giving 49999, and a name outside the table gives 0.
TEST(FoodEnergy, FixedAndRoleDependentRefills) {
    struct Row {
        const char* name;
        float excess, maxenergy;
        int32_t expected;
    } rows[] = {
        {"面包", 5, 100000, 1800},     {"汉堡", 5, 100000, 3600},  {"炒面", 5, 100000, 7200},
        {"煎饼", 5, 100000, 14400},    {"烧鸡", 5, 100000, 28800}, {"牛排", 5, 100000, 57600},
        {"蛋炒饭", 1, 0, 14401},       {"咖喱饭", 2, 0, 57602},    {"青椒肉丝", 1.5f, 0, 64801},
        {"鱼香肉丝", 0, 99999, 49999}, {"粽子", 9, 9999, 0},       {"", 1, 1, 0},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FoodEnergy(r.name, r.excess, r.maxenergy), r.expected) << r.name;
}

// The plan table: largest fitting refill first, as many as fit, then smaller ones;
// locked and worthless food never; the walk stops below 1500 missing.
TEST(EatingPlan, Table) {
    struct Row {
        const char* why;
        float maxenergy, energy;
        std::vector<FoodStack> foods;
        std::map<std::string, int32_t> planned;
        float sum;
    };
    // What is missing is maxenergy - energy, and each piece taken lowers it. From 100000 a steak
    // leaves 42400, too little for another, and 23 bread (41400) leave 1000. From 30000 the egg
    // fried rice leaves 15599 and one pancake then leaves 1199, under the 1500 at which the walk
    // stops.
    const std::vector<Row> rows = {
        {"exactly 1500 missing and only bread: 1800 does not fit",
         10000,
         8500,
         {Food("面包", 9)},
         {},
         0},
        {"one steak fits, a second does not, then every bread",
         100000,
         0,
         {Food("面包", 10), Food("牛排", 10)},
         {{"牛排", 1}, {"面包", 10}},
         57600 + 18000},
        {"thirty bread: 23 eaten, 1000 left missing ends the walk",
         100000,
         0,
         {Food("面包", 30), Food("牛排", 10)},
         {{"牛排", 1}, {"面包", 23}},
         57600 + 23 * 1800},
        {"a locked steak is left; the plan falls back to bread",
         100000,
         0,
         {Food("面包", 100), Food("牛排", 10, true)},
         {{"面包", 55}},
         55 * 1800},
        {"egg fried rice at 1 a second gives 14401, more than a pancake's 14400",
         30000,
         0,
         {Food("煎饼", 5), Food("蛋炒饭", 1)},
         {{"蛋炒饭", 1}, {"煎饼", 1}},
         28801},
        {"food outside the table is worth nothing and never eaten",
         100000,
         0,
         {Food("粽子", 50), Food("面包", 1)},
         {{"面包", 1}},
         1800},
        {"only food worth nothing: an empty plan", 100000, 0, {Food("粽子", 50)}, {}, 0},
        {"an empty stack gives nothing", 100000, 0, {Food("牛排", 0)}, {}, 0},
    };
    for (const Row& r : rows) {
        const EatPlan plan = PlanEating(r.maxenergy, r.energy, r.foods);
        EXPECT_EQ(Counts(plan), r.planned) << r.why;
        EXPECT_FLOAT_EQ(plan.sum, r.sum) << r.why;
        for (const PlanEntry& e : plan.entries) EXPECT_GT(e.energy, 0) << r.why;
    }
}

// Food gives both stacks the same id, so the second is renamed to tell them apart. The first
// stack's 2 bread cover 3600 of the 10000 missing; 3 of the second cover 5400 more.
TEST(EatingPlan, TwoStacksOfTheSameRefillAreBothUsedInBagOrder) {
    FoodStack first = Food("面包", 2);
    FoodStack second = Food("面包", 5);
    second.id = "other-bread";
    const EatPlan plan = PlanEating(100000, 90000, {first, second});
    ASSERT_EQ(plan.entries.size(), 2u);
    EXPECT_EQ(plan.entries[0].id, first.id);
    EXPECT_EQ(plan.entries[0].count, 2);
    EXPECT_EQ(plan.entries[1].id, "other-bread");
    EXPECT_EQ(plan.entries[1].count, 3) << "10000 missing: five bread fit, 1000 left";
}

TEST(EatingPlan, TextListsTheStacksInPlanOrderAndTheEnergy) {
    const EatPlan plan = PlanEating(100000, 0, {Food("面包", 10), Food("牛排", 10)});
    const std::string text = PlanText(plan, [](const PlanEntry& e) { return "[" + e.name + "]"; });
    EXPECT_EQ(text, "消耗\n[牛排]*1\n[面包]*10\n可恢复75600点精力");
}

// --- Drop text -------------------------------------------------------------------------

std::optional<std::string> Library(std::string_view id) {
    // The transparent std::less<> lets find take the string_view as it is, without building a
    // std::string for each look-up.
    static const std::map<std::string, std::string, std::less<>> names = {{"1", "布衣"},
                                                                          {"2", "技能·上苍之怒"},
                                                                          {"3", "技能·金光乍现"},
                                                                          {"4", "面包"},
                                                                          {"5", "一级生命宝石"}};
    auto it = names.find(id);
    if (it == names.end()) return std::nullopt;
    return it->second;
}

// The number after the star is in millionths, so 500000 reads 50.00% and 123456 rounds to 12.35%.
// Being last goes by position in the input: an unknown last entry adds no text, yet the one before
// it keeps its chance and break. When a label repeats, the first chance stands, so 1000 then 2000
// gives 0.10%, not a sum.
TEST(DropQuery, Text) {
    struct Row {
        const char* why;
        std::vector<std::string> drops;
        std::string expected;
    } rows[] = {
        {"a known item then an unknown last entry: the chance and the break stay",
         {"1*500000", "99*10"},
         "布衣50.00%、\n"},
        {"the same item last: its name alone", {"99*10", "1*500000"}, "布衣"},
        {"two skills of the 85 group: the group once",
         {"2*1000", "3*2000", "1*250"},
         "85门派技能0.10%、\n布衣"},
        {"foods and first-level gems under their group labels",
         {"4*123456", "5*1"},
         "食物12.35%、\n一级宝石"},
        {"a name met twice is listed once", {"1*100", "1*200", "4*300"}, "布衣0.01%、\n食物"},
        {"no drops", {}, ""},
        {"an entry without a chance counts 0", {"1", "4*1"}, "布衣0.00%、\n食物"},
    };
    for (const Row& r : rows) EXPECT_EQ(DropText(r.drops, Library), r.expected) << r.why;
}

// A name that belongs to no group is its own label: first-level gems are grouped, but a
// second-level one keeps its name.
TEST(DropQuery, GroupLabels) {
    EXPECT_EQ(DropLabel("技能·化功大法"), "135门派技能");
    EXPECT_EQ(DropLabel("技能·不败佛指"), "65门派技能");
    EXPECT_EQ(DropLabel("朱雀宝珠"), "四象宝珠");
    EXPECT_EQ(DropLabel("蛋炒饭"), "食物");
    EXPECT_EQ(DropLabel("二级生命宝石"), "二级生命宝石");
}

// --- Gem element change -------------------------------------------------------------------

TEST(GemConversion, Table) {
    // The first four digits choose the element and the last three are kept. An index from 1 to 5
    // counts from the start of the gem's family, 9008 or 9018, not from its present element:
    // 9012014 with index 2 becomes 9009014. An index outside that range, a short id or one with a
    // letter gives no id.
    struct Row {
        const char* id;
        const char* name;
        int index;
        std::optional<std::string> expected;
    } rows[] = {
        {"9008001", "一级金灵身法宝石", 3, "9010001"},
        {"9008001", "一级金灵身法宝石", 1, "9008001"},
        {"9012014", "十四级土灵身法宝石", 2, "9009014"},
        {"9018001", "一级金灵晶石", 5, "9022001"},
        {"9022003", "三级土灵晶石", 1, "9018003"},
        {"9018001", "一级金灵晶石", 4, "9021001"},
        {"9008001", "一级金灵身法宝石", 0, std::nullopt},
        {"9008001", "一级金灵身法宝石", 6, std::nullopt},
        {"900", "短", 1, std::nullopt},
        {"90a8001", "坏", 1, std::nullopt},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ConvertedGemId(r.id, r.name, r.index), r.expected) << r.id << " -> " << r.index;
}

// --- God-gear recycling ----------------------------------------------------------------------

core::Equipment God(float level, bool locked = false, const char* name = "天罡の剑") {
    // The default name passes as god gear. A plain one such as 普通剑 is skipped by PlanRecycling
    // without a refusal.
    core::Equipment e;
    e.nickName = name;
    e.level = level;
    e.lockItem = locked;
    return e;
}

TEST(GodGearRecycling, YieldsByLevel) {
    EXPECT_EQ(RecycleYield(105), 100);
    EXPECT_EQ(RecycleYield(155), 300);
    EXPECT_EQ(RecycleYield(205), 700);
    EXPECT_EQ(RecycleYield(250), 0);
    EXPECT_EQ(RecycleYield(104), 0);
}

TEST(GodGearRecycling, FeesAndThresholds) {
    // A level-155 piece and a level-300 one: the second is refused, the first costs
    // 100 (ten-thousands) and yields 300 stones.
    const RecyclePlan plan =
        PlanRecycling({God(155), God(300), God(205, true), God(105, false, "普通剑")});
    // Pieces are positions in the list passed in, so that list must keep its order until the plan
    // is carried out.
    EXPECT_EQ(plan.pieces, (std::vector<std::size_t>{0}));
    EXPECT_EQ(plan.refusals,
              (std::vector<std::string>{"250级以上的神装无法回收", "上锁的神装无法回收"}));
    EXPECT_EQ(plan.fee, 100);
    EXPECT_EQ(plan.stones, 300);
    // The fee is counted in ten-thousands but the money in single units: a fee of 100 needs more
    // than 1000000.
    EXPECT_TRUE(CanPayRecycling(plan, 2000000));
    EXPECT_FALSE(CanPayRecycling(plan, 1000000)) << "exactly the fee is not enough";
    EXPECT_TRUE(CanPayRecycling(plan, 1000001));
    EXPECT_EQ(RecycleDoneText(plan), "消耗100万元宝回收成功，获得\n玄星石*300\n极冰石胆*60");

    const RecyclePlan edge = PlanRecycling({God(250), God(250.5f)});
    EXPECT_EQ(edge.pieces, (std::vector<std::size_t>{0}))
        << "level 250 still qualifies, above it does not";
    // The fee is charged by the piece, even for one that yields no stones.
    EXPECT_EQ(edge.fee, 100);
    EXPECT_EQ(edge.stones, 0);

    const RecyclePlan three = PlanRecycling({God(105), God(155), God(205)});
    EXPECT_EQ(three.fee, 300);
    // The yields add up, 100 + 300 + 700, and the second material in the text is a fifth of the
    // stones: 1100 gives 220.
    EXPECT_EQ(three.stones, 1100);
    EXPECT_EQ(RecycleDoneText(three), "消耗300万元宝回收成功，获得\n玄星石*1100\n极冰石胆*220");
    EXPECT_FALSE(CanPayRecycling(PlanRecycling({}), 1e9f)) << "nothing to recycle";
}

// --- Event calculator ----------------------------------------------------------------------

TEST(FightScore, TextSumsLockedAndUnlockedFood) {
    const std::vector<CalcFood> foods = {{"[面包]", 10.5f, 1800, false},
                                         {"[牛排]", 2, 57600, true}};
    // The 10.5 bread are shown as 10 but count in full, 10.5 * 1800 = 18900. Each energy total is
    // divided by the 25 a soul costs and then multiplied by its 70 points: 115200 gives 4608 souls
    // and 322560 points.
    const std::string text = FightScoreText(foods, 500000, 2.5f, 50,
                                            [](double v) { return std::to_string(int64_t(v)); });
    EXPECT_EQ(
        text,
        "以下为襄阳活动战功和精力的转换计算："
        "\n[面包]10个恢复精力<color=red>18900</color>"
        "\n[牛排]2个恢复精力<color=red>115200</color>"
        "\n当前精力上限：500000\n当前精力恢复：2.5每秒\n单个魂魄消耗精力：25\n单个魂魄所得战功：70"
        "\n上锁食物总精力：115200\n非上锁食物总精力：18900\n全部食物总精力：134100"
        "\n上锁食物总魂魄：4608\n非上锁食物总魂魄：756\n全部食物总魂魄：5364"
        "\n上锁食物总战功：322560\n非上锁食物总战功：52920\n全部食物总战功：375480"
        "\n粽子、饺子不参与此活动");
    // With no regeneration a soul still costs 60, so the division by that cost has a divisor other
    // than zero.
    const std::string slow =
        FightScoreText({}, 0, 0, 0, [](double v) { return std::to_string(int64_t(v)); });
    EXPECT_NE(slow.find("单个魂魄消耗精力：60"), std::string::npos);
}

}  // namespace
