/*
 * Puts StartBattle into the shared component registry, then hands over to cultivation's own
 * registration.
 */
#include "combat/register.hpp"

#include "combat/cultivation.hpp"
#include "combat/start_battle.hpp"
#include "engine/component.hpp"

namespace combat {

void RegisterCombatComponents() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    // An entry already under this name stays, so repeated calls are harmless here.
    if (!registry.Has(StartBattle::kTypeName)) registry.Register<StartBattle>();
    RegisterCultivation();
}

}  // namespace combat
