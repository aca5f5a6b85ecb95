// The faces the hub and the game screen's manager show the other subsystems: dialogs and
// toasts, the save trigger, the top bar and lookups of the game screen, the naming
// screen's identity, and the panels of this subsystem that are registered by name. Each
// goes to the running hub or manager of the current screen and answers as the rules
// need while there is none (no message, no save, the recomputation a refresh asks for).
#pragma once

#include "data/services/game_services.hpp"

namespace ui {

void InstallUiServices(services::GameServices& services);

// The identity of the naming screen: random names from the packaged list "Config/Names"
// and the default portraits.
std::shared_ptr<services::Identity> MakeNamingIdentity();

}  // namespace ui
