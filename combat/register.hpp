#pragma once

namespace combat {

// Registers the fight tab's components (StartBattle) by their type names for screen files.
void RegisterCombatComponents();

}  // namespace combat

// The names as they were before the namespace; kept while uses move to qualified names.
using combat::RegisterCombatComponents;
