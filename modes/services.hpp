// The immortal realm's face.
#pragma once

#include "data/services/game_services.hpp"

namespace modes {

// Installs the `Modes` face: the gate on "Fight/BigLog/Soar", the soaring panel
// "Fight/SoarPanel", the dungeon on "Fight" and the daily sweep; and the `SideModes`
// face: the secret-realm tower on "Fight"; the sign-in's sweep also runs the tower's.
void InstallModesServices(services::GameServices& services);

}  // namespace modes
