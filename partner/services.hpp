// The partner mode's face and components.
#pragma once

#include "data/services/game_services.hpp"

namespace partner {

// Installs the `Partner` face over the partner root of the game screen, the panel
// "Partner" that puts the partner's components on the root when the game screen starts,
// the role page "Partner/Role", the bag page "Partner/Bag", the cave-abode page
// "Partner/Other", the secret-realm panel and its modes, and the pages of the partner's
// tabs not built yet as not-built panels "Partner/Gang", "Partner/Pet".
void InstallPartnerServices(services::GameServices& services);

}  // namespace partner
