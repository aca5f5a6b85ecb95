#include "combat/cultivation.hpp"

#include "combat/heart_controller.hpp"
#include "combat/meridians.hpp"
#include "combat/sweeps.hpp"

void RegisterCultivation() {
    RegisterHeartPages();
    RegisterMeridians();
    RegisterSweeps();
}
