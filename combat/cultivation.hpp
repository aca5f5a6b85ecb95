// The cultivation part of the fight tab: the manual and skill pages, the meridian panel
// and the sweeps, plugged into the hooks the game screen's start-up and the fight
// controller call. Called once when the game's components are registered.
#pragma once

namespace combat {

void RegisterCultivation();

}  // namespace combat
