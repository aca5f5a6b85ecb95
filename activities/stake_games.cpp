/*
 * Plays two ladders of stakes that differ in when they pay. Each game reads its rung from the live
 * role, looks up the stake and factor limit in the shared tables, rolls a factor and raises the
 * rung by one. The ingot game pays after its digits have been revealed, the gold game before its
 * number rolls. Both run as coroutines started by the "Luck" button, while Update animates the
 * labels for as long as `open` or `rush` is set; the button is off during a play, so two plays
 * cannot overlap on one rung.
 */
#include "activities/stake_games.hpp"

#include <cmath>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"

namespace activities {

namespace {

// Together with kLimits these must keep payouts within the nine digits of the reveal; the highest,
// 128888888 times 1.12, is about 144.4 million.
constexpr int32_t kIngotStakes[9] = {18888,    188888,   1888888,  8888888,  18888888,
                                     28888888, 58888888, 88888888, 128888888};
constexpr float kGoldStakes[9] = {1e12f,    3e12f,    9e12f,    2.7e13f, 6.8e13f,
                                  1.28e14f, 2.56e14f, 5.12e14f, 8.88e14f};
constexpr float kLimits[9] = {1.61f, 1.57f, 1.53f, 1.49f, 1.32f, 1.27f, 1.22f, 1.17f, 1.12f};
// Marks a rung off the ladder. It fits an int32_t and lies above the 2099999999 that StartGame
// accepts, so rungs below 1 are refused as well as those above 9.
constexpr int32_t kBeyondIngots = 2100000000;

services::Hub& Hub() { return services::Services().hub(); }
std::string Myriad(double v) { return services::Services().screen().ConvertNum2(v); }

engine::Random* Rng() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->services().random : nullptr;
}

void SetText(engine::Node& root, const char* child, const std::string& text) {
    if (engine::Node* n = root.Find(child)) ui::kit::SetText(n, text);
}

void SetPressable(engine::Node& root, bool pressable) {
    engine::Node* luck = root.Find("Luck");
    if (auto* b = luck ? luck->GetComponent<engine::Button>() : nullptr)
        b->interactable = pressable;
}

}  // namespace

int32_t IngotStake(int32_t rung) {
    return rung >= 1 && rung <= 9 ? kIngotStakes[rung - 1] : kBeyondIngots;
}
float GoldStake(int32_t rung) { return rung >= 1 && rung <= 9 ? kGoldStakes[rung - 1] : 2.1e18f; }
float FactorLimit(int32_t rung, bool gold) {
    if (rung >= 1 && rung <= 9) return kLimits[rung - 1];
    return gold ? 1.0f : 1.11f;
}

// 19832 becomes "000019832", one character for each digit label. A number longer than nine digits
// is returned whole.
std::string PayoutText(int64_t payout) {
    std::string digits = std::to_string(payout);
    if (digits.size() < 9) digits.insert(0, 9 - digits.size(), '0');
    return digits;
}

// --- The ingot game -------------------------------------------------------------------

float IngotStakeGame::GetShift() const {
    const core::Player* role = core::LiveRole::Find();
    return FactorLimit(role ? role->activity.godreachPercent : 1, false);
}

void IngotStakeGame::SetLuck(bool pressable) { SetPressable(*node(), pressable); }

void IngotStakeGame::Init() {
    // Emptied first so that a second Init does not list the labels twice. The search below stops
    // at the first gap: without a "Text3" only labels 0 to 2 are used.
    numlist_.clear();
    if (engine::Node* list = node()->Find("NumList")) {
        for (int k = 0;; ++k) {
            engine::Node* label = list->Find("Text" + std::to_string(k));
            auto* text = label ? label->GetComponent<engine::Text>() : nullptr;
            if (!text) break;
            numlist_.push_back(text);
        }
    }
    const core::Player* role = core::LiveRole::Find();
    const int32_t stake = IngotStake(role ? role->activity.godreachPercent : 1);
    SetText(*node(), "Text",
            stake == kBeyondIngots ? "Infinity"
                                   : "投入<color=red>" + std::to_string(stake) + "</color>元宝");
    ui::kit::Bind(
        node()->Find("Luck"), [this] { StartCoroutine(StartGame()); }, true);
}

// The stake is checked at the start but not taken; only the net gain is booked, after the reveal.
// That takes about 5.5 seconds, one second and then half a second for each of nine digits, and the
// rung rises at the same moment as the payment.
engine::Task IngotStakeGame::StartGame() {
    SetLuck(false);
    core::Player* role = core::LiveRole::Find();
    if (!role) {
        SetLuck(true);
        co_return;
    }
    const int32_t rung = role->activity.godreachPercent;
    const int32_t stake = IngotStake(rung);
    // The ladder ends after its ninth stake: a play beyond it would pay more than the
    // nine-digit reveal can show, so it is refused whatever the ingots.
    if (rung > 9 || stake > 2099999999) {
        Hub().ShowTip("已经达到上限");
        SetLuck(true);
        co_return;
    }
    if (role->yB() < static_cast<float>(stake)) {
        Hub().ShowTip("元宝不足，当前元宝为：" + std::to_string(static_cast<int64_t>(role->yB())));
        SetLuck(true);
        co_return;
    }
    role->activity.godreachCount += 1;
    // Both arrays are reset before `open` is set, because Update fills each unfinished digit as
    // soon as it sees that flag.
    numarray.fill(' ');
    finish.fill(false);
    const float limit = GetShift();
    engine::Random* rng = Rng();
    const float r = rng ? rng->Range(1.05f, limit) : 1.05f;
    // The fraction is dropped. On rung 1 a factor of 1.5 turns 18888 into 28332, so the role gains
    // 9444.
    const int64_t payout = static_cast<int64_t>(std::trunc(r * static_cast<float>(stake)));
    const std::string text = PayoutText(payout);
    open = true;
    co_await engine::WaitSeconds{1};
    for (std::size_t i = 0; i < text.size() && i < 9; ++i) {
        // `finish` stops Update from rolling this digit, and numarray must hold the final
        // character too, since Update rewrites the labels from it every time.
        finish[i] = true;
        numarray[i] = text[i];
        if (i < numlist_.size()) numlist_[i]->text = std::string(1, text[i]);
        co_await engine::WaitSeconds{0.5};
    }
    open = false;
    // Looked up again because the role found before the waits may no longer be the live one;
    // without a role nothing is paid.
    role = core::LiveRole::Find();
    if (!role) co_return;
    role->activity.godreachPercent += 1;
    role->AddYB(static_cast<float>(payout - stake), 174);
    Hub().ShowTip("财神感觉到了你的虔诚\n将你献上的<color=#f5f5f5>" + std::to_string(stake) +
                  "</color>元宝变成了<color=#00ff00>" + std::to_string(payout) +
                  "</color>元宝\n<size=23>最高可得" + Myriad(static_cast<double>(limit) * stake) +
                  "元宝</size>");
    SetText(*node(), "Text",
            "投入" + std::to_string(IngotStake(role->activity.godreachPercent)) + "元宝");
    SetLuck(true);
    services::Services().saves().SaveGame(false);
}

void IngotStakeGame::Update() {
    if (!open) return;
    engine::Random* rng = Rng();
    // The range holds nine-digit numbers only, so each label has a digit to show.
    const std::string roll = std::to_string(rng ? rng->Range(100000000, 999999999) : 100000000);
    for (std::size_t i = 0; i < 9 && i < roll.size(); ++i)
        if (!finish[i]) numarray[i] = roll[i];
    for (std::size_t k = 0; k < numlist_.size() && k < 9; ++k)
        numlist_[k]->text = std::string(1, numarray[k]);
}

// --- The gold game --------------------------------------------------------------------

void GoldStakeGame::SetLuck(bool pressable) { SetPressable(*node(), pressable); }

// Once luckPercent reaches 10 both arguments are ignored and the finished texts are shown instead.
void GoldStakeGame::UPdateUI(float stake, float best) {
    const core::Player* role = core::LiveRole::Find();
    if (role && role->activity.luckPercent >= 10) {
        SetText(*node(), "NumText", "<color=#00ff00><size=30>已获得所有奖励</size></color>");
        SetText(*node(), "Text", "投入<color=red>Infinity</color>金币");
        return;
    }
    SetText(*node(), "Text", "投入<color=red>" + Myriad(stake) + "</color>金币");
    SetText(*node(), "NumText", "<color=#00ff00><size=30>最高可得</size></color>" + Myriad(best));
}

void GoldStakeGame::Init() {
    ui::kit::Bind(
        node()->Find("Luck"), [this] { StartCoroutine(Luck()); }, true);
    const core::Player* role = core::LiveRole::Find();
    const int32_t rung = role ? role->activity.luckPercent : 1;
    UPdateUI(GoldStake(rung), GoldStake(rung) * FactorLimit(rung, true));
}

// Pays and raises the rung before the wait, so the 1.21 seconds are only for show; the result
// message and the save come afterwards.
engine::Task GoldStakeGame::Luck() {
    core::Player* role = core::LiveRole::Find();
    if (!role) co_return;
    const int32_t rung = role->activity.luckPercent;
    const float stake = GoldStake(rung);
    const float limit = FactorLimit(rung, true);
    UPdateUI(stake, stake * limit);
    if (role->Gold() < stake) {
        Hub().ShowTip("金币不足，需要" + Myriad(stake));
        co_return;
    }
    // The bound lies between the ninth stake, 8.88e14, and the 2.1e18 that GoldStake returns off
    // the ladder, so it stops just the rungs without a stake.
    if (stake > 8.88e15f) {
        Hub().ShowTip("已经领取了所有的奖励");
        co_return;
    }
    // Switched off only after the checks, so the refusals above can return without switching it on
    // again.
    SetLuck(false);
    engine::Random* rng = Rng();
    const float r = rng ? rng->Range(1.05f, limit) : 1.05f;
    const float payout = stake * r;
    role->activity.luckPercent += 1;
    // AddGold multiplies a gain by the role's gold factor: divide it out so the role
    // gains exactly the payout less the stake.
    const float factor = role->speGold != 0 ? role->speGold : 1.0f;
    // With a stake of 1e12, a payout of 1.2e12 and a gold factor of 2, this passes 1e11 and the
    // role gains 2e11. A factor of 0 counts as 1 to avoid dividing by zero.
    role->AddGold((payout - stake) / factor, 174);
    rush = true;
    co_await engine::WaitSeconds{1.21};
    // Cleared before the closing UPdateUI, or Update would write its rolling number over the best
    // payout in "NumText".
    rush = false;
    Hub().ShowTip("财神感觉到了你的虔诚\n将你献上的<color=#f5f5f5>" + Myriad(stake) +
                  "</color>金币变成了<color=#00ff00>" + Myriad(payout) +
                  "</color>金币\n<size=23>最高可得" + Myriad(static_cast<double>(limit) * stake) +
                  "金币</size>");
    services::Services().saves().SaveGame(false);
    services::Services().screen().UpdateTopUI(false, false);
    role = core::LiveRole::Find();
    const int32_t next = role ? role->activity.luckPercent : rung + 1;
    UPdateUI(GoldStake(next), GoldStake(next) * FactorLimit(next, true));
    SetLuck(true);
}

void GoldStakeGame::Update() {
    if (!rush) return;
    engine::Random* rng = Rng();
    SetText(*node(), "NumText", std::to_string(rng ? rng->Range(100000000, 999999999) : 100000000));
}

}  // namespace activities
