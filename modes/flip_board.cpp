/*
 * Plays the flip puzzle and pays its rewards. Init checks the remaining rewards and the activity
 * day, deals a board and resets the steps; each accepted press then goes through Step,
 * Board::Press, Paint and IsWin. A full white board leads to GetReward, which marks the reward in
 * the role's chesslog, grants the items, calls Init for the next round and saves. The functions on
 * chesslog work on a plain list and a weekday, and so does Board on its own cells, with no need of
 * nodes or the role.
 */
#include "modes/flip_board.hpp"

#include <algorithm>

#include "activities/activity_hall.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_calendar.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "modes/realm_kit.hpp"

namespace modes::flipboard {

// The pressed piece turns first and the walks start one step beyond it, so it doesn't stop them.
// With black at columns 7 to 9, white at 10 and black at 11 of a row, pressing column 7 turns 8
// and 9 but leaves 11 black.
bool Board::Press(int r, int c) {
    if (White(r, c)) return false;
    Set(r, c, true);
    // Increasing row, decreasing row, increasing column, decreasing column: each walk
    // stops at the first white piece.
    constexpr int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : kDirs) {
        for (int rr = r + d[0], cc = c + d[1]; rr >= 0 && rr < kSide && cc >= 0 && cc < kSide;
             rr += d[0], cc += d[1]) {
            if (White(rr, cc)) break;
            Set(rr, cc, true);
        }
    }
    return true;
}

bool Board::AllWhite() const {
    return std::all_of(white_.begin(), white_.end(), [](bool w) { return w; });
}

void Board::Deal(engine::Random& random) {
    for (bool& w : white_) w = random.Range(0, 100) < kShift;
}

std::vector<int32_t> Board::Pattern() const {
    std::vector<int32_t> out;
    out.reserve(white_.size());
    for (bool w : white_) out.push_back(w ? 1 : 0);
    return out;
}

// A list of the wrong length is refused before any cell changes. Values other than 1 become black.
bool Board::Load(const std::vector<int32_t>& pattern) {
    if (pattern.size() != white_.size()) return false;
    for (std::size_t k = 0; k < pattern.size(); ++k) white_[k] = pattern[k] == 1;
    return true;
}

int32_t MarkBase(int weekday) {
    switch (weekday) {
        case 1:
            return 13;
        case 3:
            return 33;
        case 5:
            return 53;
        default:
            return 0;
    }
}

// Marks from base - 2 to base + 1 count, so Monday's band is 11 to 14: a list of 11 and 12 leaves
// one reward. Days without a band report 3, which is why callers must check the activity day
// separately.
int32_t SurplusCount(const std::vector<int32_t>& chesslog, int weekday) {
    const int32_t base = MarkBase(weekday);
    if (base == 0) return 3;
    const int32_t low = base - 3, high = base + 1;
    const auto marks = std::count_if(chesslog.begin(), chesslog.end(),
                                     [&](int32_t m) { return m > low && m <= high; });
    return 3 - static_cast<int32_t>(marks);
}

// The three rewards of a day write base - 2, base - 1 and base, on Monday 11, 12 and 13. Marks
// carry the weekday but no date: Monday's stay, and still count on a later Monday, until a first
// reward on another activity day clears them. Callers must make sure that a reward is left and
// that the day has a band, as neither is checked here.
void ReduceCount(std::vector<int32_t>& chesslog, int weekday) {
    const int32_t b = MarkBase(weekday);
    auto has = [&](int32_t m) {
        return std::find(chesslog.begin(), chesslog.end(), m) != chesslog.end();
    };
    if (!has(b - 2)) {
        chesslog.clear();
        chesslog.push_back(b - 2);
    } else if (!has(b - 1)) {
        chesslog.push_back(b - 1);
    } else {
        chesslog.push_back(b);
    }
}

}  // namespace modes::flipboard

namespace modes {

using kit::S;
namespace fb = flipboard;
namespace cal = services::calendar;

namespace {

constexpr const char* kUsedUp =
    "今日奖励次数已经用完，无法获得奖励\n活动需要每期都参加，否则不会重置直到下一次或者下下一次才会"
    "重置";
constexpr const char* kNotOpen =
    "不在活动时间内，无法参与此活动\n如24点前没有退出游戏可尝试重进游戏";

engine::Random* Dice() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->services().random : nullptr;
}

int Today() { return cal::Weekday(cal::Now()); }

}  // namespace

int32_t FiveChess::GetSurplusCount() const {
    const core::Player* p = core::LiveRole::Find();
    return p ? fb::SurplusCount(p->chesslog, Today()) : 0;
}

// Serves opening the panel, the "Reset" button and the round after a reward. When a check fails it
// returns early and leaves board and steps as they were; otherwise bought steps are lost too,
// since maxStep goes back to 30.
void FiveChess::Init() {
    if (GetSurplusCount() <= 0) {
        S().hub().ShowTip(kUsedUp);
        return;
    }
    if (!activities::FiveChessPass(cal::Now())) {
        S().hub().ShowTip(kNotOpen);
        return;
    }
    if (!built_) {
        Draw();
    } else if (engine::Random* dice = Dice()) {
        // A new pattern travels as the pattern record's list, painted onto the pieces.
        fb::Board dealt;
        dealt.Deal(*dice);
        board_.Load(dealt.Pattern());
    }
    Paint();
    alreadyStep = 0;
    maxStep = fb::kSteps;
    UpdateUI();
}

// The listeners store a node handle and a method pointer and look the component up at click time,
// so none of them holds this object's address.
void FiveChess::RegisterButton() {
    engine::NodeHandle self(node());
    auto bind = [this, self](const char* path, void (FiveChess::*action)()) {
        kit::Rebind(node()->Find(path), [self, action] {
            engine::Node* at = self.get();
            if (FiveChess* f = at ? at->GetComponent<FiveChess>() : nullptr) (f->*action)();
        });
    };
    bind("AddSetp", &FiveChess::AddStep);
    bind("Reset", &FiveChess::Init);
    bind("End", &FiveChess::End);
    bind("OneKey", &FiveChess::OneKey);
}

// Creates the pieces once; later rounds reuse them. Their "row_column" names are the keys by which
// Paint finds them again, so both places must build the name alike.
void FiveChess::Draw() {
    engine::Node* chess = node()->Find("Chess");
    engine::Random* dice = Dice();
    if (!chess || !dice) return;
    RegisterButton();
    engine::NodeHandle self(node());
    for (int r = 0; r < fb::kSide; ++r) {
        for (int c = 0; c < fb::kSide; ++c) {
            board_.Set(r, c, dice->Range(0, 100) < shiftNUM);
            engine::Node* piece = chess->CreateChild(std::to_string(r) + "_" + std::to_string(c));
            piece->AddComponent<engine::Image>();
            auto* button = piece->AddComponent<engine::Button>();
            button->onClick.AddListener([self, r, c] {
                engine::Node* at = self.get();
                if (FiveChess* f = at ? at->GetComponent<FiveChess>() : nullptr) f->Step(r, c);
            });
        }
    }
    // Set last, so that a call that returned early for want of the "Chess" node or the random
    // source is tried again by the next Init.
    built_ = true;
}

void FiveChess::Paint() {
    engine::Node* chess = node()->Find("Chess");
    if (!chess) return;
    for (int r = 0; r < fb::kSide; ++r) {
        for (int c = 0; c < fb::kSide; ++c) {
            engine::Node* piece = chess->Find(std::to_string(r) + "_" + std::to_string(c));
            if (auto* image = piece ? piece->GetComponent<engine::Image>() : nullptr)
                image->sprite = board_.White(r, c) ? "ActiveJpg/white" : "ActiveJpg/black";
        }
    }
    kit::Redraw();
}

void FiveChess::UpdateUI() {
    kit::SetText(node()->Find("StepText"),
                 "步数：" + std::to_string(alreadyStep) + "/" + std::to_string(maxStep));
    kit::Redraw();
}

// Pressing a white piece costs no step. The win check follows the press, so the last allowed step,
// from 29 to 30 of 30, can still finish the board.
void FiveChess::Step(int r, int c) {
    if (board_.White(r, c)) {
        S().hub().ShowRollTip("请选择黑色棋子");
        return;
    }
    if (alreadyStep >= maxStep) {
        S().hub().ShowRollTip("次数不足");
        return;
    }
    ++alreadyStep;
    board_.Press(r, c);
    Paint();
    IsWin(0);
}

// State 0 is the check after a press or OneKey, state 1 the player's wish to end. An unfinished
// board pays nothing by itself: state 1 first asks, and the confirm gives the participation
// reward.
void FiveChess::IsWin(int state) {
    if (!board_.AllWhite()) {
        if (state == 1) {
            engine::NodeHandle self(node());
            kit::Confirm(
                S().hub().ShowTip("棋局还没有完成，现在退出只能获得参与奖励：\n鱼香肉丝*2"),
                [self] {
                    engine::Node* at = self.get();
                    if (FiveChess* f = at ? at->GetComponent<FiveChess>() : nullptr)
                        f->GetReward(false);
                });
        }
        UpdateUI();
        return;
    }
    if (state == 0) {
        GetReward(true);
        UpdateUI();
    } else {
        S().hub().ShowTip("不存在的情况，无法获得奖励1");
    }
}

// Repeats Init's two checks, because rewards or the day may have run out while the board was open.
void FiveChess::GetReward(bool perfect) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    const int32_t n = GetSurplusCount();
    if (n <= 0) {
        S().hub().ShowTip(kUsedUp);
        return;
    }
    if (!activities::FiveChessPass(cal::Now())) {
        S().hub().ShowTip(kNotOpen);
        return;
    }
    // n was read before this mark, so it still includes the reward being paid: with n = 3 the text
    // promises 2 more, and n = 1 selects the last reward's different items.
    fb::ReduceCount(p->chesslog, Today());
    kit::Grant("鱼香肉丝", 2, -1);
    std::string text = "获得\n" + kit::ColouredName("鱼香肉丝") + "*2\n";
    if (perfect) {
        if (n > 1) {
            kit::Grant("青椒肉丝", 3, -1);
            text += kit::ColouredName("青椒肉丝") + "*3\n\n今日还可获得" + std::to_string(n - 1) +
                    "次奖励";
        } else {
            kit::Grant("副本重置卡", 2, -1);
            kit::Grant("BOSS刷新卡", 2, -1);
            text += kit::ColouredName("副本重置卡") + "*2\n" + kit::ColouredName("BOSS刷新卡") +
                    "*2\n\n今日奖励次数已经用完，再次参与活动将无法获得奖励";
        }
    }
    // Init may show a tip of its own, as it does once the last reward is used, so the reward text
    // is shown after it.
    Init();
    S().hub().ShowTip(text);
    S().saves().SaveGame(false);
}

// Each purchase adds one step, up to 62. From the starting 30 that allows 32 purchases in a round,
// 320000 ingots in all.
void FiveChess::AddStep() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    if (maxStep >= fb::kMaxSteps) {
        S().hub().ShowRollTip("购买次数已经上限");
        return;
    }
    if (p->yB() < fb::kStepPrice) {
        S().hub().ShowRollTip("元宝不足");
        return;
    }
    p->AddYB(-fb::kStepPrice, 300);
    ++maxStep;
    S().hub().ShowRollTip("步数+1，扣除10000元宝");
    S().screen().UpdateTopUI(false, false);
    UpdateUI();
    S().saves().SaveGame(false);
}

void FiveChess::End() { IsWin(1); }

// The conditions are tested when the player confirms, not when the question appears, since either
// may have changed in between.
void FiveChess::OneKey() {
    engine::NodeHandle self(node());
    kit::Confirm(S().hub().ShowTip("是否消耗25w元宝直接完成棋局"), [self] {
        engine::Node* at = self.get();
        FiveChess* f = at ? at->GetComponent<FiveChess>() : nullptr;
        core::Player* p = core::LiveRole::Find();
        if (!f || !p) return;
        if (f->GetSurplusCount() <= 0) {
            S().hub().ShowTip(kUsedUp);
            return;
        }
        // The day is checked with the rewards, before anything is paid: a board finished
        // after the activity day has turned would take the ingots for no reward.
        if (!activities::FiveChessPass(cal::Now())) {
            S().hub().ShowTip(kNotOpen);
            return;
        }
        if (p->yB() < fb::kOneKeyPrice) {
            S().hub().ShowRollTip("元宝不足");
            return;
        }
        p->AddYB(-fb::kOneKeyPrice, 300);
        f->board_.Whiten();
        f->Paint();
        // The board is now full, so this goes straight to GetReward(true), whose save also covers
        // the ingots taken above.
        f->IsWin(0);
        S().hub().ShowRollTip("棋局已经完成");
    });
}

}  // namespace modes
