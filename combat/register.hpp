#pragma once

namespace combat {

// Registers the fight tab's components (StartBattle) by their type names for screen files.
void RegisterCombatComponents();

}  // namespace combat
