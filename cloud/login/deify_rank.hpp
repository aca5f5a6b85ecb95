// The deification ranking page ("Fight/CityPanel/DeifyRank", `DeifyRank`): the
// server-wide combat-power list of the roles above 9.6e18, read from the shared record
// by the cloud service, with the role's own place. Its door is the leaderboard's
// "Deify" button, from level 350.
#pragma once

#include <cstdint>

#include "core/records/shared_world.hpp"
#include "engine/task.hpp"

namespace cloud {

class LoginRole;

class DeifyRank {
public:
    static constexpr float kDoorLevel = 350;
    // The rows counted: those above this combat power, at most kMostRows of them.
    static constexpr double kStrong = 9.6e18;
    static constexpr int32_t kMostRows = 3000;
    // The scroll content: 35 units a row, at most 11500.
    static constexpr float kRowHeight = 35;
    static constexpr float kMostHeight = 11500;

    // The door: below level 350 the refusal (dialog and toast), otherwise the page is
    // shown over the fight tab and `Rank(false)` started on the cloud service.
    static void OpenCity(LoginRole& login);
    // `DeifyRank.Rank(delay)`: reads the ranking (waiting 1 s first with `delay`) and
    // fills the page.
    static engine::Task Rank(LoginRole& login, bool delay);
    // The number of rows counted and the role's own row (none without one).
    static int32_t RankNum(const core::DeifyBase& db);
    static const core::DeifyGroup* RowOf(const core::DeifyBase& db, int32_t roleId);
};

}  // namespace cloud
