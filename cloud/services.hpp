// The cloud service's face in the services context: the game clock, the notice records,
// the login's data, the cloud upload, music and the native bridge. While no login has
// made the cloud service (the game screen opened directly, the offline road) it answers
// with the clock before any reply, no notice, area 0, and music switched on the role's
// own setting.
#pragma once

#include "data/services/game_services.hpp"

namespace cloud {

void InstallCloudServices(services::GameServices& services);

}  // namespace cloud
