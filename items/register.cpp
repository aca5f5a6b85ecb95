#include "items/register.hpp"

#include "engine/component.hpp"
#include "items/knapsack.hpp"

void RegisterItemsComponents() { engine::ComponentRegistry::Instance().Register<Knapsack>(); }
