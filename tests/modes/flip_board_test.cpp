// The flip-board puzzle's rules: a press turns the black runs beside the piece, the
// deal follows the random source, and the reward marks count three rewards a day.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/services/random.hpp"
#include "modes/flip_board.hpp"

namespace {

namespace fb = modes::flipboard;

// A board from 15 rows of 15 characters, '#' black and '.' white.
fb::Board From(const std::vector<std::string>& rows) {
    fb::Board b;
    for (int r = 0; r < fb::kSide; ++r)
        for (int c = 0; c < fb::kSide; ++c)
            b.Set(r, c, rows[static_cast<std::size_t>(r)][c] == '.');
    return b;
}

std::vector<std::string> Rows(const fb::Board& b) {
    std::vector<std::string> out;
    for (int r = 0; r < fb::kSide; ++r) {
        std::string row;
        for (int c = 0; c < fb::kSide; ++c) row += b.White(r, c) ? '.' : '#';
        out.push_back(row);
    }
    return out;
}

const std::vector<std::string> kAllWhite(fb::kSide, std::string(fb::kSide, '.'));

TEST(FlipBoard, APressTurnsTheBlackRunsUpToTheFirstWhitePiece) {
    std::vector<std::string> rows = kAllWhite;
    rows[0] = "###.###.......#";  // a run to the left edge, one cut by a white piece
    rows[1] = "..#............";
    rows[2] = "..#............";
    rows[3] = "...............";
    rows[4] = "..#............";  // below the white gap: not reached
    fb::Board b = From(rows);
    ASSERT_TRUE(b.Press(0, 2));
    std::vector<std::string> want = kAllWhite;
    want[0] = "....###.......#";
    want[4] = "..#............";
    EXPECT_EQ(Rows(b), want);
    // A white piece is refused and changes nothing.
    EXPECT_FALSE(b.Press(0, 0));
    EXPECT_EQ(Rows(b), want);
}

TEST(FlipBoard, ALonePieceTurnsAloneAndAnEdgeRunTurnsWhole) {
    std::vector<std::string> rows = kAllWhite;
    rows[7][7] = '#';
    rows[14] = "###############";
    fb::Board b = From(rows);
    ASSERT_TRUE(b.Press(7, 7));
    EXPECT_FALSE(b.AllWhite());
    ASSERT_TRUE(b.Press(14, 9));
    EXPECT_TRUE(b.AllWhite());
}

TEST(FlipBoard, TheDealDrawsOncePerPieceInRowOrder) {
    engine::ScriptedRandom dice;
    dice.Int(49).Int(50);
    for (int k = 2; k < fb::kSide * fb::kSide; ++k) dice.Int(k % 2 ? 99 : 0);
    fb::Board b;
    b.Deal(dice);
    EXPECT_TRUE(b.White(0, 0));
    EXPECT_FALSE(b.White(0, 1));
    EXPECT_TRUE(b.White(0, 2));
    EXPECT_FALSE(b.White(0, 3));
    const std::vector<int32_t> pattern = b.Pattern();
    ASSERT_EQ(pattern.size(), 225u);
    fb::Board copy;
    ASSERT_TRUE(copy.Load(pattern));
    EXPECT_EQ(Rows(copy), Rows(b));
    EXPECT_FALSE(copy.Load({1, 0}));
}

TEST(FlipBoard, RewardMarksCountThreeADayAndAnotherDayClearsThem) {
    constexpr int kMonday = 1, kTuesday = 2, kWednesday = 3;
    std::vector<int32_t> log;
    EXPECT_EQ(fb::SurplusCount(log, kMonday), 3);
    fb::ReduceCount(log, kMonday);
    fb::ReduceCount(log, kMonday);
    EXPECT_EQ(log, (std::vector<int32_t>{11, 12}));
    EXPECT_EQ(fb::SurplusCount(log, kMonday), 1);
    fb::ReduceCount(log, kMonday);
    EXPECT_EQ(fb::SurplusCount(log, kMonday), 0);
    // The next Monday still finds the marks; a day without the activity counts 3.
    EXPECT_EQ(fb::SurplusCount(log, kMonday), 0);
    EXPECT_EQ(fb::SurplusCount(log, kTuesday), 3);
    // A reward on a Wednesday clears the Monday marks.
    EXPECT_EQ(fb::SurplusCount(log, kWednesday), 3);
    fb::ReduceCount(log, kWednesday);
    EXPECT_EQ(log, (std::vector<int32_t>{31}));
    EXPECT_EQ(fb::SurplusCount(log, kMonday), 3);
    EXPECT_EQ(fb::SurplusCount(log, kWednesday), 2);
}

}  // namespace
