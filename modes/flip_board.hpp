// The flip-board puzzle of the activity hall (panel "Node/Panle_14"), open on Monday,
// Wednesday and Friday: a 15 x 15 board of black and white pieces; pressing a black one
// turns it and the unbroken black runs beside it in its row and column white. Three
// rewards a day, marked in the role's `chesslog`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"

namespace engine {
class Random;
}

namespace modes::flipboard {

inline constexpr int kSide = 15;
inline constexpr int32_t kSteps = 30;
inline constexpr int32_t kMaxSteps = 62;
inline constexpr int32_t kShift = 50;  // percent of white pieces dealt
inline constexpr float kStepPrice = 10000;
inline constexpr float kOneKeyPrice = 250000;

class Board {
public:
    bool White(int r, int c) const { return white_[Index(r, c)]; }
    void Set(int r, int c, bool white) { white_[Index(r, c)] = white; }
    // Turns a black piece and the black runs beside it white; false (nothing changed)
    // for a white piece.
    bool Press(int r, int c);
    bool AllWhite() const;
    void Whiten() { white_.fill(true); }
    // One draw 0..99 per piece in row order: below the shift it is white.
    void Deal(engine::Random& random);
    // The board as the pattern record's list (1 white, 0 black) and back.
    std::vector<int32_t> Pattern() const;
    bool Load(const std::vector<int32_t>& pattern);

private:
    static std::size_t Index(int r, int c) { return static_cast<std::size_t>(r * kSide + c); }
    std::array<bool, kSide * kSide> white_{};
};

// The reward mark base of a weekday (13, 33, 53 for Monday, Wednesday, Friday), 0 else.
int32_t MarkBase(int weekday);
// Rewards left today: 3 minus the marks of the day's band.
int32_t SurplusCount(const std::vector<int32_t>& chesslog, int weekday);
// Records one reward: a first mark of another day clears the list.
void ReduceCount(std::vector<int32_t>& chesslog, int weekday);

}  // namespace modes::flipboard

namespace modes {

class FiveChess : public engine::Component {
public:
    static constexpr const char* kTypeName = "FiveChess";
    std::string_view TypeName() const override { return kTypeName; }

    int32_t alreadyStep = 0;
    int32_t maxStep = flipboard::kSteps;
    int32_t shiftNUM = flipboard::kShift;

    void Init();
    int32_t GetSurplusCount() const;
    void Step(int r, int c);
    void IsWin(int state);
    void GetReward(bool perfect);
    void AddStep();
    void End();
    void OneKey();
    void UpdateUI();

    const flipboard::Board& board() const { return board_; }
    bool built() const { return built_; }

private:
    void Draw();
    void Paint();
    void RegisterButton();
    bool built_ = false;
    flipboard::Board board_;
};

}  // namespace modes
