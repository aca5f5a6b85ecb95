#pragma once

#include <string>
#include <vector>

#include "data/services/game_services.hpp"

namespace app {

// Installs every built subsystem's faces into `services`, in this order: the tables'
// catalogue, the bag, the hub and game screen, the cloud service, the fight. A later
// subsystem may add panels to those an earlier one added. What is still served by a
// not-built stand-in afterwards is `services.NotBuiltList()`.
void ComposeGame(services::GameServices& services);

}  // namespace app
