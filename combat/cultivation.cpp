/*
 * Registers the meridian parts first, then the sweeps.
 */
#include "combat/cultivation.hpp"

#include "combat/meridians.hpp"
#include "combat/sweeps.hpp"

namespace combat {

void RegisterCultivation() {
    RegisterMeridians();
    RegisterSweeps();
}

}  // namespace combat
