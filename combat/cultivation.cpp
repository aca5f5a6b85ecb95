#include "combat/cultivation.hpp"

#include "combat/meridians.hpp"
#include "combat/sweeps.hpp"

void RegisterCultivation() {
    RegisterMeridians();
    RegisterSweeps();
}
