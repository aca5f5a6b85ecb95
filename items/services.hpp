// The bag's face in the services context, and its panel the game screen registers.
#pragma once

#include "data/services/game_services.hpp"

namespace items {

void InstallItemsServices(services::GameServices& services);

}  // namespace items
