#pragma once

namespace app {

// Registers every component type the screens name: the game's subsystems and the
// demo screen. Called once, before the first screen loads.
void RegisterGameComponents();

}  // namespace app
