// The pets subsystem's face and its panel component.
#pragma once

#include "data/services/game_services.hpp"

namespace pets {

// Installs the `Pets` face: the pet panel on "Other/Pet" of the game screen.
void InstallPetsServices(services::GameServices& services);

}  // namespace pets
