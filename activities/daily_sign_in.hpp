// The day of a player: the daily sign-in, the monthly-card payouts, the follow-up task
// that pays the rest of the day's rewards, and the offline reward at game entry
// (`DailySignIn`, one component on the game screen's manager). The daily reset and the
// welfare operations are the role's own (`Player.ResetCount`, `DayGift`, `VIPGift`,
// `SendGift`, `SendGift2`); they live here beside their only callers.
//
// Every date comes from the game clock (services/game_calendar); the device clock plays
// no part.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/records/item.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"

namespace core {
struct Player;
}  // namespace core

namespace activities {

class DailySignIn : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr std::string_view kTypeName = "GetNetTime";
    std::string_view TypeName() const override { return kTypeName; }

    // The component on the game screen's manager, made on first use; null without one.
    static DailySignIn* Find();

    // The gated entry point of the sign button and the settings panel's sign entry.
    void Sign();
    // The sign-in proper; with `sure` false only the time check and the lookups.
    void Sign2(bool sure);
    // The monthly cards' payouts, 1 s and 2 s after the sign-in.
    engine::Task WaitCardA(int32_t m);
    engine::Task WaitCardB(int32_t m);
    // The follow-up of the sign-in (the hub's `GetRankReward` in the game's terms).
    engine::Task GetRankReward();
    // The offline reward at game entry.
    void DecryptTimer();

    // How long the follow-up waits for the level ranking before it pays from the stored
    // places: a reply that never comes must not cost the day's rewards.
    static constexpr double kRankWaitSeconds = 25.0;
};

// The card payout itself (after its wait): true when the card paid.
bool PayCard(core::Player& role, bool gold, int32_t m);
// `Player.ResetCount`: the daily reset, run by the sign-in only.
void ResetCount(core::Player& role);
// `Player.DayGift`, `Player.VIPGift`, `Player.SendGift`, `Player.SendGift2`.
void DayGift(core::Player& role);
void VIPGift(core::Player& role);
void SendGift(core::Player& role);
void SendGift2(core::Player& role);
// The VIP gem essence of the follow-up.
void GemEssenceGift(core::Player& role);
// The rank rewards of the five stored places.
void RankRewards(core::Player& role);
// `Activitys.NewMethod2`: the holiday of the date, stored under "HolidayRate".
std::string NewMethod2(unsigned month, unsigned day, std::string* label = nullptr);

// Grants `count` of the catalogue item with that name (type 0) or id (type 1) through the
// bag; the item granted, or none when the catalogue has no such item (the bag then says so).
std::optional<core::Item> Grant(const std::string& key, int type, int32_t count, int32_t source);

}  // namespace activities
