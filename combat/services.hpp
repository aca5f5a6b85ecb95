// The fight's faces in the services context: the stage fight and the cultivation
// pages, and the two panels the game screen's start-up registers (the fight tab and the
// meridians page).
#pragma once

#include "data/services/game_services.hpp"

namespace combat {

void InstallCombatServices(services::GameServices& services);

}  // namespace combat
