// The activities subsystem's face and panels in the services context: the daily sign-in
// and the offline reward through `Activities`, the VIP view as the panel "VIP".
#pragma once

#include "data/services/game_services.hpp"

namespace activities {

void InstallActivitiesServices(services::GameServices& services);

}  // namespace activities
