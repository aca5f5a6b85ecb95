// The monthly hub (`NewActive`, the node "Activity" of the game canvas): from the 1st to
// the 29th of a month (the 27th in February) it sells six ingot packs once a month each
// and pays the guild-activity rewards of the day's and the month's guild power.
#pragma once

#include <cstdint>
#include <string>

#include "data/services/game_calendar.hpp"

namespace core {
struct Player;
}  // namespace core

namespace activities {

// The hub's closing moment of the month of `now`, and the menu text of the time left;
// none when the month's hub has already closed.
services::calendar::GameTime End(services::calendar::GameTime now);
std::string RemainingText(services::calendar::GameTime now);

// `Player.EnterNewAct`: opens the hub, or says it has ended for the month.
void EnterNewAct();
void Open(const std::string& name);
void RegisterBuyYB(int32_t index);
// Buys pack `index` (the offer's confirm); the pack's flag is tested again here.
void YBBuyACT(int32_t index);
void RegisterGangActive_Day(int32_t state);
void RegisterGangActive_LongDay(int32_t state);

}  // namespace activities
