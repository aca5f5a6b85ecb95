/*
 * Decides whether a role may use one more essence of a given kind, without changing any count
 * itself. CheckMaxOri first applies the limits tied to role level, then, for the leading kind
 * only, has NewMethod compare the total of all four kinds with a series of milestones. A refusal
 * by a limit or milestone shows its reason as a tip.
 */
#include <algorithm>
#include <string>

#include "combat/batch_hold.hpp"
#include "combat/player_cultivation.hpp"
#include "core/records/player.hpp"

namespace combat {

int32_t PlayerCultivation::OriginCount(const core::Player& role, int32_t state) {
    switch (state) {
        case 0:
            return role.StrongOrigin();
        case 1:
            return role.BodyOrigin();
        case 2:
            return role.HeathOrigin();
        case 3:
            return role.EnduranceOrigin();
        default:
            return 0;
    }
}

bool PlayerCultivation::CheckMaxOri(const core::Player& role, int32_t state) {
    if (state < 0 || state > 3) return false;
    const int32_t c = OriginCount(role, state);
    // The leading kind; on a tie the earlier kind leads.
    int32_t top = 0;
    for (int32_t k = 1; k <= 3; ++k) {
        if (OriginCount(role, k) > OriginCount(role, top)) top = k;
    }
    const int32_t a = OriginCount(role, top);

    if (c >= 70 && role.level < 270.0f) {
        CultivationTip("当前最多可使用" + std::to_string(70) + "个，" + std::to_string(270) +
                       "级可继续使用");
        return false;
    }
    if (c >= 100 && role.level < 370.0f) {
        CultivationTip("当前最多可使用" + std::to_string(100) + "个，" + std::to_string(370) +
                       "级可继续使用");
        return false;
    }
    const int32_t cap = role.level >= 470.0f ? 160 : role.level >= 370.0f ? 130 : 100;
    if (c >= cap) {
        CultivationTip("每种本质最多可以使用" + std::to_string(cap) + "个");
        return false;
    }
    // Only the leading kind has to wait for the total, so the kinds that lag behind can still be
    // raised to meet it.
    if (state != top) return true;
    // Milestones below the leader's count apply, lowest first, and the first unmet one ends the
    // check with a single tip. A leader at 42 is tested at 25, 30, 35 and 40; the last needs a
    // total of 40 x 3.2 = 128.
    for (int32_t t = 25; t <= 250; t += 5) {
        bool pass = true;
        NewMethod(role, a, t, pass);
        if (!pass) return false;
    }
    return true;
}

// Only ever clears pass, so the caller must set it to true beforehand.
void PlayerCultivation::NewMethod(const core::Player& role, int32_t shift, int32_t max,
                                  bool& pass) {
    if (max >= shift) return;
    // 3.2 x max in whole numbers; max is a multiple of 5, so the product is exact.
    const int64_t e = static_cast<int64_t>(max) * 32 / 10;
    int64_t s = 0;
    for (int32_t k = 0; k <= 3; ++k) s += OriginCount(role, k);
    if (s < e) {
        CultivationTip("所有本质数量需要达到" + std::to_string(e) +
                       "才可以进入下一阶段，当前进度：" + std::to_string(s) + "/" +
                       std::to_string(e));
        pass = false;
    }
}

}  // namespace combat
