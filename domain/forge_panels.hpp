// The city panel's pages of the forge and the cornucopia, registered by page name for the
// hub's doors: "DuanZao" and "Cornucopia". Each binds its page once when the game screen
// starts; the hub shows the page and then opens the panel.
#pragma once

#include "data/services/game_services.hpp"

namespace domain {

void AddForgePanels(services::Panels& panels);

}  // namespace domain
