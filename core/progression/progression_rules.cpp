// The progression rules of the role that need nothing but the record: gold and kill
// counts, the level caps of the rebirth counts, the experience and energy caps, the
// treasure level cap, the sect name, the bonus-percent curve and the score totals.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <unordered_set>

#include "core/progression/number_text.hpp"
#include "core/records/player.hpp"

namespace core {

namespace {

// A float cut toward zero to a 32-bit integer; a value beyond the range is held at its
// end and a value that is not a number gives 0.
int32_t TruncToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(value);
}

}  // namespace

void Player::AddGold(float count, int32_t type) {
    (void)type;
    if (count > 0) {
        Gold(Gold() + count * speGold);
    } else {
        Gold(Gold() + count);
    }
}

void Player::AddKillCount(int32_t count, bool boss) {
    if (boss) {
        Killbosscount(Killbosscount() + static_cast<float>(count));
    } else {
        Killcount(Killcount() + static_cast<float>(count));
    }
}

void Player::AddKillCount(int64_t count, bool boss) {
    if (boss) {
        Killbosscount(Killbosscount() + static_cast<float>(count));
    } else {
        Killcount(Killcount() + static_cast<float>(count));
    }
}

int32_t Player::LevelCap(int32_t rb) {
    static constexpr int32_t kCaps[] = {89,  119, 149, 179, 209, 239, 255, 299, 349, 399, 449,
                                        499, 549, 599, 649, 699, 749, 799, 849, 899, 949, 999};
    if (rb >= 1 && rb <= 22) return kCaps[rb - 1];
    return 59;
}

void Player::CountMaxExp() {
    const double vs = std::min(Vipscore2(), 2933318376142.0);
    int64_t m = (static_cast<int64_t>(rb) + Vip()) * 5 + 100;
    if (vs > 150000) m += static_cast<int64_t>(vs / 50000);
    const float scaled = mo.maxExp * static_cast<float>(m);
    MAXEXP = TruncToInt32(std::min(scaled, 2100000000.0f));
}

std::string Player::UpdateVIP(int32_t) {
    struct Step {
        double from;
        int32_t vip;
        float next;
    };
    static constexpr Step kSteps[] = {{1000000, 13, std::numeric_limits<float>::infinity()},
                                      {500000, 12, 1000000},
                                      {390000, 11, 500000},
                                      {300000, 10, 390000},
                                      {230000, 9, 300000},
                                      {150000, 8, 230000},
                                      {100000, 7, 150000},
                                      {50000, 6, 100000},
                                      {20000, 5, 50000},
                                      {10000, 4, 20000},
                                      {5000, 3, 10000},
                                      {3000, 2, 5000},
                                      {100, 1, 3000}};
    const double s = Vipscore2();
    for (const Step& step : kSteps) {
        if (s >= step.from) {
            vip = step.vip;
            return progression::FloatText(step.next);
        }
    }
    vip = 0;
    return progression::FloatText(0.0f);
}

std::string Player::GetVIP() const { return progression::VipLabel(vip); }

void Player::ResetAct() {
    mo.AGWL1 = 0;
    mo.YB1 = mo.YB2 = mo.YB3 = mo.YB4 = mo.YB5 = mo.YB6 = 0;
}

void Player::ResetCopy() {
    for (LogCopy& c : logCopy) {
        if (c.maptype != 2) continue;
        c.AlreadyCount(0);
        c.LimitCount(3);
    }
}

void Player::ResetSecret() {
    for (LogCopy& c : logCopy) {
        if (c.maptype != 3) continue;
        c.AlreadyCount(0);
        c.LimitCount(1);
    }
}

void Player::ResetBoss() {
    for (LogCopy& c : logCopy) {
        if (c.maptype == 4) c.birthtime.clear();
    }
}

void Player::Cmax() {
    if (static_cast<int32_t>(rb) < 9) {
        eMax = 10000000;
        return;
    }
    const int64_t raised = (static_cast<int64_t>(rb) + eCount) * 1000000 + 2000000;
    eMax = static_cast<int32_t>(std::min<int64_t>(raised, 19900000));
}

void Player::SetECOUNT() {
    eCount += 1;
    Cmax();
}

void Player::SetArtivalMax() {
    if (!heart5.use || !heart5.skill2.use) return;
    articlemaxlv = std::min(TruncToInt32(heart5.CurrentLevel() * 0.065f), 20);
}

void Player::InitArt() {
    switch (art) {
        case Art::ShaoLin:
            artstr = "少林";
            break;
        case Art::XingXiu:
            artstr = "星宿";
            break;
        case Art::TianShan:
            artstr = "天山";
            break;
        case Art::MingJiao:
            artstr = "明教";
            break;
        case Art::MuRong:
            artstr = "慕容";
            break;
        case Art::GaiBang:
            artstr = "丐帮";
            break;
        default:
            artstr = "无门派";
            break;
    }
}

float Player::GetP() const {
    const int32_t a = mo.ajms;
    if (a <= 1 || a > 99999) return 1;
    if (a <= 10) return 2.0f * a - 2;
    // From 11 on, each band of ten adds its own step on top of the band's start.
    struct Band {
        int32_t last;
        int32_t base;  // a − base is the step count
        float step;
        float start;
    };
    static constexpr Band kBands[] = {
        {20, 9, 2.5f, 18},         {30, 19, 3, 43},        {40, 29, 3.5f, 73},
        {50, 39, 4, 108},          {60, 49, 4.5f, 148},    {70, 59, 5, 193},
        {80, 69, 5.5f, 243},       {90, 79, 6, 298},       {100, 89, 6.5f, 358},
        {110, 99, 7, 423},         {120, 109, 7.5f, 493},  {130, 119, 8, 565},
        {140, 129, 8.5f, 639},     {150, 139, 9, 716},     {160, 149, 9.5f, 797},
        {170, 159, 10, 883},       {180, 169, 10.5f, 974}, {190, 179, 11, 1070},
        {99999, 189, 11.5f, 1170},
    };
    for (const Band& band : kBands) {
        if (a <= band.last) return static_cast<float>(a - band.base) * band.step + band.start;
    }
    return 1;
}

float Player::CountHJ() const {
    const int64_t sum =
        int64_t{log.maxzbHJ} + log.maxexpHJ + log.maxgoldHJ + log.maxybHJ + log.maxvipHJ;
    return static_cast<float>(sum);
}

void Player::TotalScore() {
    for (LogCopy& copy : logCopy) {
        if (copy.id == "5070095") {
            const float reached = static_cast<float>(copy.maxFloor) + 1;
            if (EndlessScore2 < reached) EndlessScore2 = reached;
            break;
        }
    }
    // The floor maps from startfloor to maxfloor + 1, each counted once (its first
    // record) and cut to 100 floors. The records are walked rather than the id range,
    // so a damaged range costs nothing.
    const int64_t first = startfloor;
    const int64_t last = int64_t{maxfloor} + 1;
    std::unordered_set<int64_t> seen;
    int64_t sum = 0;
    for (LogCopy& copy : logCopy) {
        int64_t id = 0;
        if (!progression::ParseInt64(copy.id, id) || id < first || id > last) continue;
        // Only a plain number names a floor map ("5070103", not "+5070103").
        if (copy.id != std::to_string(id)) continue;
        if (!seen.insert(id).second) continue;
        if (copy.maxFloor > 100) copy.maxFloor = 100;
        sum += copy.maxFloor;
    }
    const float s = static_cast<float>(sum);
    if (AnswerScore2 < s || AnswerScore2 > 6900) AnswerScore2 = s;
}

}  // namespace core
