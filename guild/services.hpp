// The guild subsystem's face and its panel.
#pragma once

#include "data/services/game_services.hpp"

namespace guild {

// Installs the `Guild` face (the guild panel `GangJoin` on "Role/Gang" of the game screen,
// which holds the posts and the membership flag) and the panel "Gang"; the guild's later
// tabs (practice, boss, shop) are listed as not built.
void InstallGuildServices(services::GameServices& services);

}  // namespace guild
