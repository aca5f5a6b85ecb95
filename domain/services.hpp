// The outer domain's face and its pages.
#pragma once

#include "data/services/game_services.hpp"

namespace domain {

// Installs the `Domain` face: the hub `OutCity` on "Fight/OutCity", entered from the
// tower of heaven; and the not-built stand-ins of the city panel's pages still to come.
void InstallDomainServices(services::GameServices& services);

}  // namespace domain
