// The farm's waits and levels, a crop's label, and the life toy's generations.
#include <gtest/gtest.h>

#include "modes/farm.hpp"

namespace {

TEST(Farm, TheWaitForTheNextPlotGrowsWithThePlotsOpen) {
    const struct {
        int32_t open, hours;
    } cases[] = {{3, 10086}, {4, 12}, {5, 21}, {24, 192}, {25, 201}, {26, 10086}};
    for (const auto& c : cases) EXPECT_EQ(modes::farm::GetNextLand(c.open), c.hours) << c.open;
    const struct {
        int32_t open, level;
    } levels[] = {{3, 1},  {4, 2},  {6, 2},  {7, 3},   {15, 5},
                  {16, 6}, {17, 6}, {23, 9}, {25, 10}, {26, 1}};
    for (const auto& c : levels) EXPECT_EQ(modes::farm::GetFarmLV(c.open), c.level) << c.open;
}

TEST(Farm, ACropShowsItsTimeLeftThenHarvest) {
    modes::Plant crop{7, 0, 100000};
    EXPECT_EQ(modes::farm::PlotLabel(crop, 100001), "收获");
    EXPECT_EQ(modes::farm::PlotLabel(crop, 100000 - 3723), "1:2:3");
    // Whole days are not shown.
    EXPECT_EQ(modes::farm::PlotLabel(crop, 100000 - 86400 - 5), "0:0:5");
}

TEST(Farm, ANewFarmHasAPlantEntryForEveryPlot) {
    modes::Farm farm;
    EXPECT_EQ(farm.plantList.size(), 25u);
    EXPECT_EQ(farm.LandCount, 3);
    EXPECT_EQ(farm.nextWaitET, 1630766600);
}

TEST(LifeToy, TheStandardRuleStepsTheGrid) {
    modes::LifeGrid grid(5);
    grid.Set(2, 2, 1);
    EXPECT_EQ(grid.GetCellNumberInPos(1, 1), 1);
    grid.UpdateMap();
    EXPECT_EQ(grid.At(2, 2), 0) << "a lone cell dies";
    // A row of three turns into a column of three, and back.
    for (int x = 1; x <= 3; ++x) grid.Set(2, x, 1);
    const auto changes = grid.UpdateMap();
    EXPECT_EQ(changes.size(), 4u);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(grid.At(y, x), x == 2 && y >= 1 && y <= 3 ? 1 : 0) << y << "," << x;
    // Cells outside the grid count as dead: a corner block of four stays.
    modes::LifeGrid corner(3);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) corner.Set(y, x, 1);
    EXPECT_TRUE(corner.UpdateMap().empty());
}

}  // namespace
