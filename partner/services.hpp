// The partner mode's face and components.
#pragma once

#include "data/services/game_services.hpp"

namespace partner {

// Installs the `Partner` face over the partner root of the game screen, the panel
// "Partner" that puts the partner's components on the root when the game screen starts,
// the role page "Partner/Role", the cave-abode page "Partner/Other", and the pages of the
// partner's tabs not built yet as not-built panels "Partner/Bag", "Partner/Gang",
// "Partner/Pet", with
// the doors of Parts not built yet: the secret realms "Partner/MiJing", the role page's
// sub-pages "Partner/Role/SkillPanel", "Partner/Role/JobPanel", "Partner/Role/VIPPanel"
// and the partner's sign-in "Partner/Sign".
void InstallPartnerServices(services::GameServices& services);

}  // namespace partner
