// The pets' rules: the summon schedule as a table and over a new role's first 10,000
// summons, the level-up gate, the commander's bonus, training levels, the dog-food
// budget of body tempering with its 64-bit sum, the tempering limits and the assists.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/services/random.hpp"
#include "pets/pet_rules.hpp"

namespace {

core::MMOrpg NewRecord() { return core::MMOrpg{}; }

TEST(PetRoster, LookupsAndTheirEdges) {
    EXPECT_EQ(pets::ColoredName(0), "<color=#808a87>狗粮</color>");
    EXPECT_EQ(pets::ColoredName(13), "<color=blue>煮石</color>");
    EXPECT_EQ(pets::StarText(0), "<color=#808a87>1星</color>");
    EXPECT_EQ(pets::StarText(72), "<color=#ff0000>9星</color>");
    EXPECT_EQ(pets::ColoredName(73), "");
    EXPECT_EQ(pets::StarText(-1), "");
    // Dog food counts as one star; numbers outside the roster have none.
    EXPECT_EQ(pets::StarOf(0), 1);
    EXPECT_EQ(pets::StarOf(73), 0);
    EXPECT_EQ(pets::StarOf(-1), 0);
    EXPECT_EQ(pets::RateOf(0), 0.0f);
    EXPECT_EQ(pets::RateOf(73), 0.0f);
    // The grade boundaries, both sides.
    const struct {
        int pet, stars;
        float rate;
    } kRows[] = {{1, 1, 0.001f},   {12, 1, 0.001f}, {13, 2, 0.0025f}, {23, 2, 0.0025f},
                 {24, 3, 0.004f},  {34, 4, 0.006f}, {43, 5, 0.008f},  {51, 6, 0.01f},
                 {58, 7, 0.0125f}, {64, 8, 0.015f}, {68, 8, 0.015f},  {69, 9, 0.018f},
                 {72, 9, 0.018f}};
    for (const auto& row : kRows) {
        EXPECT_EQ(pets::StarOf(row.pet), row.stars) << "pet " << row.pet;
        EXPECT_EQ(pets::RateOf(row.pet), row.rate) << "pet " << row.pet;
    }
    EXPECT_EQ(pets::NameOf(72), "魇祷");
    EXPECT_EQ(pets::NameOf(1), "通幽");
}

TEST(PetSummons, TheScheduleTable) {
    // b is the counter before the summon: the remainder test reads it, the threshold
    // test the counter after it.
    const struct {
        int32_t before;
        int grade;
        const char* why;
    } kRows[] = {
        {1, 0, "a new role's first summon is dog food"},
        {10, 1, "the first 1-star pet"},
        {540, 1, "a multiple of 270, 90 and 30, but 541 is below every threshold"},
        {999, 0, "not a multiple of 10"},
        {990, 1, "a multiple of 30, but 991 is below 1,000"},
        {1020, 2, "the earliest 2-star pet"},
        {5040, 3, "the earliest 3-star pet"},
        {10260, 4, "the earliest 4-star pet"},
        {30015, 5, "the earliest 5-star pet"},
        {60200, 6, "the earliest 6-star pet"},
        {90160, 7, "the earliest 7-star pet"},
        {121538, 8, "the earliest 8-star pet"},
        {151892, 9, "the earliest 9-star pet"},
        {2921 * 100, 9, "every 2,921st past 150,000"},
        {2147483646, 0, "the last counter a role can hold, without overflow"},
    };
    for (const auto& row : kRows) EXPECT_EQ(pets::ScheduledGrade(row.before), row.grade) << row.why;
    // The earliest summon of each grade from a new role, found by walking the counter.
    const int32_t kEarliest[10] = {0, 10, 1020, 5040, 10260, 30015, 60200, 90160, 121538, 151892};
    for (int grade = 1; grade <= 9; ++grade) {
        int32_t b = 1;
        while (pets::ScheduledGrade(b) != grade) ++b;
        EXPECT_EQ(b, kEarliest[grade]) << grade << " stars";
    }
}

TEST(PetSummons, TheFirstTenThousandOfANewRole) {
    core::MMOrpg mo = NewRecord();
    engine::SeededRandom random(7);
    pets::Yield yield;
    for (int i = 0; i < 10000; ++i) pets::SummonOnce(mo.kenl, mo.petinfo, yield, random);
    int per[10] = {};
    for (int k = 1; k <= pets::kPets; ++k)
        if (yield.P(k) >= 0) per[pets::StarOf(k)] += yield.P(k) + 1;
    EXPECT_EQ(yield.gl, 9000);
    EXPECT_EQ(mo.kenl.gl, 9000);
    EXPECT_EQ(per[1], 700);
    EXPECT_EQ(per[2], 244);
    EXPECT_EQ(per[3], 56);
    for (int s = 4; s <= 9; ++s) EXPECT_EQ(per[s], 0) << s;
    EXPECT_EQ(mo.petinfo.kennel, 10001);
    // The kennel holds what the yield lists: a new role's kennel started like it.
    EXPECT_EQ(mo.kenl.p, yield.p);
}

TEST(PetSummons, TheResultList) {
    pets::Yield onlyFood;
    onlyFood.gl = 9;
    pets::ResultText r = pets::ResultOf(onlyFood);
    EXPECT_EQ(r.left, "召唤结果：\n<color=#808a87>狗粮</color>   1星\n");
    EXPECT_EQ(r.right, "\n数量：9");
    EXPECT_EQ(r.lines, 1);
    pets::Yield mixed;
    mixed.gl = 1;
    mixed.P(3) = 0;   // drawn once
    mixed.P(13) = 2;  // drawn three times
    r = pets::ResultOf(mixed);
    EXPECT_EQ(r.left,
              "召唤结果：\n<color=#808a87>狗粮</color>   1星\n<color=blue>煮石</color>   2星\n"
              "<color=#808a87>担山</color>   1星\n");
    EXPECT_EQ(r.right, "\n数量：1\n数量：3\n数量：1");
    EXPECT_EQ(r.lines, 3);
}

TEST(PetLevels, TheGateTable) {
    const struct {
        int32_t copies, level, food;
        pets::LevelStep step;
        const char* why;
    } kRows[] = {
        {-1, 0, 100, pets::LevelStep::Short, "never summoned"},
        {4, 0, 100, pets::LevelStep::Short, "level 1 needs 5 copies"},
        {5, 0, 10, pets::LevelStep::Raised, "5 copies and 10 dog food buy level 1"},
        {5, 0, 9, pets::LevelStep::Short, "9 dog food are one short"},
        {9, 1, 100, pets::LevelStep::Short, "level 2 needs 10 copies held"},
        {10, 1, 100, pets::LevelStep::Raised, "copies are held, not spent"},
        {500, 99, 10, pets::LevelStep::Raised, "500 copies reach level 100"},
        {5000, 100, 1000, pets::LevelStep::Full, "level 100 is the top"},
    };
    for (const auto& row : kRows) {
        core::Kennel1 k;
        k.P(7) = row.copies;
        k.PL(7) = row.level;
        k.gl = row.food;
        EXPECT_EQ(pets::LevelUpOnce(k, 7), row.step) << row.why;
        const bool raised = row.step == pets::LevelStep::Raised;
        EXPECT_EQ(k.PL(7), row.level + (raised ? 1 : 0)) << row.why;
        EXPECT_EQ(k.gl, row.food - (raised ? 10 : 0)) << row.why;
        EXPECT_EQ(k.P(7), row.copies) << row.why;
    }
    core::Kennel1 k;
    EXPECT_EQ(pets::LevelUpOnce(k, 0), pets::LevelStep::Short);
    EXPECT_EQ(pets::LevelUpOnce(k, 73), pets::LevelStep::Short);
    k.P(7) = 12;
    k.PL(7) = 2;
    EXPECT_EQ(pets::SpareCopies(k, 7), 2);
}

TEST(PetBonus, TheCommander) {
    core::Kennel1 k;
    EXPECT_EQ(pets::PetBonus(k, 1.0f), 0.0f);  // a new record
    k.PL(72) = 100;
    k.curP = 72;
    EXPECT_NEAR(pets::PetBonus(k, 1.0f), 0.162f, 1e-6);
    for (int n = 1; n <= pets::kPets; ++n) k.PL(n) = 100;
    EXPECT_NEAR(pets::PetBonus(k, 1.0f), 4.4055f, 1e-4);
    k.curP = 1;
    EXPECT_NEAR(pets::PetBonus(k, 1.0f), 0.4895f, 1e-5);
    // Two assists: the factor 1.16 multiplies the whole bonus.
    EXPECT_FLOAT_EQ(pets::PetBonus(k, 1.16f), 1.16f * pets::PetBonus(k, 1.0f));
    // The same 32-bit steps as the rule: the sum in pet order, then the factors.
    float sum = 0;
    for (int n = 1; n <= pets::kPets; ++n) sum += 100.0f * pets::RateOf(n);
    EXPECT_EQ(pets::PetBonus(k, 1.0f), 1.0f * (sum * (1.0f * 0.01f)));
    // A commander outside the roster makes the bonus 0; dog food counts as one star.
    k.curP = 73;
    EXPECT_EQ(pets::PetBonus(k, 1.0f), 0.0f);
    k.curP = 0;
    EXPECT_EQ(pets::PetBonus(k, 1.0f), sum * 0.01f);
    EXPECT_EQ(pets::TotalLevels(k), 7200);
}

TEST(PetTraining, LevelsAndFeedValues) {
    core::PetInfo info;
    info.petExp = 12e9f;
    pets::TrainingLevelUp(info);
    EXPECT_EQ(info.petLV, 2);
    EXPECT_EQ(info.petExp, 12e9f - 5e9f);
    // Experience equal to the need does not level.
    info = core::PetInfo{};
    info.petExp = 5e9f;
    pets::TrainingLevelUp(info);
    EXPECT_EQ(info.petLV, 1);
    EXPECT_EQ(pets::TrainingNeed(100), 5e11f);
    EXPECT_EQ(pets::TrainingNeed(5000), 5e11f);
    EXPECT_EQ(pets::TrainingNeed(99), 4.95e11f);
    // Far past the cap the levels are counted at once: no endless loop on a float that
    // no longer shrinks by one need.
    info = core::PetInfo{};
    info.petLV = 100;
    info.petExp = 1e21f;
    pets::TrainingLevelUp(info);
    EXPECT_GT(info.petLV, 1000000000);
    EXPECT_GT(info.petExp, 0.0f);
    EXPECT_LE(info.petExp, 5e11f);
    info.petLV = std::numeric_limits<int32_t>::max() - 1;
    info.petExp = 3e30f;
    pets::TrainingLevelUp(info);
    EXPECT_EQ(info.petLV, std::numeric_limits<int32_t>::max());

    EXPECT_EQ(pets::GemValue(1), 7.0f);
    EXPECT_EQ(pets::GemValue(9.9f), 2288261.0f);  // the whole part looks it up
    EXPECT_EQ(pets::GemValue(20), 1.5e12f);
    EXPECT_EQ(pets::GemValue(21), 0.0f);
    EXPECT_EQ(pets::GemValue(0.5f), 0.0f);
    EXPECT_EQ(pets::EssenceFactor("神级宝石精华"), 1.0f);
    EXPECT_EQ(pets::EssenceFactor("皇级宝石精华"), 2.0f);
    EXPECT_EQ(pets::EssenceFactor("帝级宝石精华"), 4.0f);
}

TEST(BodyTempering, TheBudget) {
    core::MMOrpg mo = NewRecord();
    mo.kenl.gl = 999;
    EXPECT_EQ(pets::DogFoodBudget(mo.kenl, mo.LT), 999);
    mo.kenl.gl = 0;
    mo.kenl.PL(1) = 100;
    mo.kenl.P(1) = 510;  // a 1-star pet: 2 a spare copy
    EXPECT_EQ(pets::DogFoodBudget(mo.kenl, mo.LT), 20);
    mo.kenl.PL(72) = 100;
    mo.kenl.P(72) = 501;  // a 9-star pet: 512 a spare copy
    EXPECT_EQ(pets::DogFoodBudget(mo.kenl, mo.LT), 532);
    mo.kenl.PL(50) = 99;
    mo.kenl.P(50) = 100000;  // below the top level: nothing
    EXPECT_EQ(pets::DogFoodBudget(mo.kenl, mo.LT), 532);
    mo.LT[3].lv = 1;
    EXPECT_EQ(pets::DogFoodBudget(mo.kenl, mo.LT), 532 - 1000);
    // Three entries of a million levels take 3e9, past what 32 bits hold: the sum is
    // 64-bit and clamps instead of wrapping to a large budget.
    mo.LT[0].lv = mo.LT[2].lv = mo.LT[4].lv = 1000000;
    EXPECT_EQ(pets::DogFoodBudget(mo.kenl, mo.LT), std::numeric_limits<int32_t>::min());
    core::MMOrpg rich = NewRecord();
    for (int k = 1; k <= pets::kPets; ++k) {
        rich.kenl.PL(k) = 100;
        rich.kenl.P(k) = std::numeric_limits<int32_t>::max();
    }
    EXPECT_EQ(pets::DogFoodBudget(rich.kenl, rich.LT), std::numeric_limits<int32_t>::max());
}

TEST(BodyTempering, TheLimits) {
    core::Kennel1 fed;
    fed.gl = 2000000000;
    const struct {
        int entry;
        int32_t level;
        int32_t others;  // the level of the other long entries
        pets::TemperStep step;
        const char* message;
    } kRows[] = {
        {1, 99, 0, pets::TemperStep::Raised, "<color=#00FF00>惩戒</color> 成功升至100级"},
        {1, 100, 0, pets::TemperStep::Capped, "已经达到上限，无法继续升级"},
        {6, 100, 0, pets::TemperStep::Capped, "已经达到上限，无法继续升级"},
        {7, 99, 0, pets::TemperStep::Raised, "<color=#00FF00>虚弱</color> 成功升至100级"},
        {0, 100, 0, pets::TemperStep::Raised, "<color=#00FF00>星芒</color> 成功升至101级"},
        {0, 1000000, 1000000, pets::TemperStep::Capped2, "已经达到上限2，无法继续升级"},
        {4, 9999, 0, pets::TemperStep::Raised, "<color=#00FF00>神威</color> 成功升至10000级"},
        {4, 19999, 9999, pets::TemperStep::Checkpoint,
         "<color=yellow>神威</color>突破至20000级需\n星芒、炼体均达到10000级"},
        {4, 19999, 10000, pets::TemperStep::Raised, "<color=#00FF00>神威</color> 成功升至20000级"},
        {0, 19999, 9999, pets::TemperStep::Checkpoint,
         "<color=yellow>星芒</color>突破至20000级需\n炼体、神威均达到10000级"},
    };
    for (const auto& row : kRows) {
        std::vector<core::LianTi> entries = core::MMOrpg{}.LT;
        for (int o : {0, 2, 4}) entries[o].lv = row.others;
        entries[row.entry].lv = row.level;
        const pets::TemperResult r = pets::TemperOnce(entries, fed, row.entry);
        EXPECT_EQ(r.step, row.step) << row.message;
        EXPECT_EQ(r.message, row.message);
        EXPECT_EQ(entries[row.entry].lv, row.level + (row.step == pets::TemperStep::Raised))
            << row.message;
    }
    // Too little dog food: the budget the step read is shown.
    core::Kennel1 poor;
    poor.gl = 999;
    std::vector<core::LianTi> entries = core::MMOrpg{}.LT;
    const pets::TemperResult r = pets::TemperOnce(entries, poor, 2);
    EXPECT_EQ(r.step, pets::TemperStep::NoFood);
    EXPECT_EQ(r.message, "升级炼体需消耗 999/1000 狗粮");
    EXPECT_EQ(entries[2].lv, 0);
}

TEST(BodyTempering, TheEntryTexts) {
    std::vector<core::LianTi> entries = core::MMOrpg{}.LT;
    entries[0].lv = 3;
    entries[6].lv = 40;
    EXPECT_EQ(pets::TemperText(entries, 0), "星芒   Lv.3   增加0.9%攻击");
    EXPECT_EQ(pets::TemperText(entries, 1), "惩戒   Lv.0   降低0%目标攻击\t");
    EXPECT_EQ(pets::TemperText(entries, 6), "破绽   Lv.40   增加40%攻击");
}

TEST(PetAssists, Costs) {
    EXPECT_EQ(pets::AssistCost(0), 700);
    EXPECT_EQ(pets::AssistCost(34), 8044);
    int64_t all = 0;
    for (int i = 0; i < pets::kAssistSlots; ++i) all += pets::AssistCost(i);
    EXPECT_EQ(all, 153020);
}

}  // namespace
