// The blessing bonus, the enhancement suffix and the star text of a piece.
#include <gtest/gtest.h>

#include <limits>

#include "core/records/equipment.hpp"
#include "items/equipment_make.hpp"

namespace {

TEST(EquipmentRecord, BlessingBonus) {
    const std::pair<int32_t, float> rows[] = {{0, 0}, {1, 0.30f}, {2, 0.61f}, {10, 3.50f}, {-3, 0}};
    for (auto [level, bonus] : rows) {
        core::Equipment e;
        e.Organ(level);
        EXPECT_NEAR(e.GetOrgan(), bonus, 1e-5) << level;
    }
    // The price-shaped terms end at 210; from 211 each term is 15 more.
    // 61^2.68 = 60909.x: half of 60909 in hundredths.
    EXPECT_EQ(core::Equipment::OrganTerm(210), 30454 * 0.01f);
    EXPECT_EQ(core::Equipment::OrganTerm(211), 315);
    EXPECT_EQ(core::Equipment::OrganTerm(212), 330);
    EXPECT_EQ(core::Equipment::OrganTerm(399), 3135);
    EXPECT_EQ(core::Equipment::OrganTerm(500), 315 + 15 * 289);
    EXPECT_EQ(core::Equipment::OrganTerm(501), 0);
    // Summed in order: level 212 is level 211 plus the term of 211.
    core::Equipment a, b;
    a.Organ(211);
    b.Organ(212);
    EXPECT_EQ(b.GetOrgan(), a.GetOrgan() + 315.0f);
}

// The bonus comes from a table of running sums; it must be the very float of summing the
// terms level by level, over the whole level range and past the last level that adds.
TEST(EquipmentRecord, BlessingBonusEqualsTheLevelByLevelSum) {
    float sum = 0;
    for (int32_t level = 0; level <= 700; ++level) {
        core::Equipment e;
        e.Organ(level);
        ASSERT_EQ(e.GetOrgan(), sum) << "level " << level;
        sum += core::Equipment::OrganTerm(level);
    }
    // Levels past 500 add nothing, however high a save claims the level to be.
    core::Equipment top;
    top.Organ(500);
    const float last = top.GetOrgan() + core::Equipment::OrganTerm(500);
    for (int32_t level : {501, 502, 100000, std::numeric_limits<int32_t>::max()}) {
        core::Equipment e;
        e.Organ(level);
        EXPECT_EQ(e.GetOrgan(), last) << "level " << level;
    }
    for (int32_t level : {-1, -400, std::numeric_limits<int32_t>::min()}) {
        core::Equipment e;
        e.Organ(level);
        EXPECT_EQ(e.GetOrgan(), 0.0f) << "level " << level;
    }
}

TEST(EquipmentRecord, SpecialPieceBonus) {
    EXPECT_FLOAT_EQ(core::Equipment::GetAdder(10), 0.1045f);
    EXPECT_EQ(core::Equipment::GetAdder(0), 0);
    EXPECT_EQ(core::Equipment::GetAdder(-1), 0);
    EXPECT_FLOAT_EQ(core::Equipment::GetAdder(1), 0.01f);
    EXPECT_NEAR(core::Equipment::GetAdder(255), (255 + 0.01 * 255 * 254 / 2) / 100, 1e-3);
}

TEST(EquipmentRecord, EnhancementSuffix) {
    core::Equipment e;
    EXPECT_EQ(e.NewName(), "");
    e.intensifyLV = 12;
    EXPECT_EQ(e.NewName(), "+12");
    e.intensifyLV = -1;
    EXPECT_EQ(e.NewName(), "");
}

TEST(EquipmentRecord, StarText) {
    const std::pair<int32_t, const char*> rows[] = {
        {0, "☆☆☆☆☆☆☆☆☆"}, {1, "★☆☆☆☆☆☆☆☆"}, {9, "★★★★★★★★★"}, {12, "★★★★★★★★★"}, {-2, "☆☆☆☆☆☆☆☆☆"}};
    for (auto [stars, text] : rows) {
        core::Equipment e;
        e.GetQualityName(stars);
        EXPECT_EQ(e.qualityName, text) << stars;
        EXPECT_EQ(items::StarCount(e.qualityName), std::clamp(stars, 0, 9));
    }
    core::Equipment god;
    god.nickName = "霸王の长剑";
    EXPECT_TRUE(items::IsGodGear(god));
    god.nickName = "霸王长剑";
    EXPECT_FALSE(items::IsGodGear(god));
}

}  // namespace
