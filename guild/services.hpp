// The guild subsystem's face and its panel.
#pragma once

#include "data/services/game_services.hpp"

namespace guild {

// Installs the `Guild` face (the guild panel `GangJoin` on "Role/Gang" of the game screen,
// which holds the posts and the membership flag, with its boss fight `GangFight` beside
// it) and the panel "Gang".
void InstallGuildServices(services::GameServices& services);

}  // namespace guild
