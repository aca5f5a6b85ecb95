/*
 * Adds the Knapsack component type to the engine's shared component registry.
 */
#include "items/register.hpp"

#include "engine/component.hpp"
#include "items/knapsack.hpp"

namespace items {

void RegisterItemsComponents() { engine::ComponentRegistry::Instance().Register<Knapsack>(); }

}  // namespace items
