#pragma once

#include <string>
#include <vector>

#include "data/services/game_services.hpp"

namespace app {

// The settings this build ships with: the release values, and the test build exactly
// when the developer tools are built in.
services::BuildSettings ShippedBuild();

// Sets the shipped build settings, then installs every built subsystem's faces into
// `services`, in this order: the tables' catalogue, the bag, the hub and game screen,
// the cloud service, the fight. A later subsystem may add panels to those an earlier
// one added. What is still served by a not-built stand-in afterwards is
// `services.NotBuiltList()`.
void ComposeGame(services::GameServices& services);

}  // namespace app
