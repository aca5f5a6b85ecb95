#include "combat/cultivation.hpp"

#include "combat/heart_controller.hpp"
#include "combat/meridians.hpp"

void RegisterCultivation() {
    RegisterHeartPages();
    RegisterMeridians();
}
