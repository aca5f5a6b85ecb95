/*
 * Fills one GameServices object with the build settings and then with the services of each
 * subsystem, passing the same object down the line.
 */
#include "app/composition.hpp"

#include "activities/services.hpp"
#include "cloud/services.hpp"
#include "combat/services.hpp"
#include "data/services/catalogue.hpp"
#include "domain/services.hpp"
#include "guild/services.hpp"
#include "items/services.hpp"
#include "modes/services.hpp"
#include "partner/services.hpp"
#include "pets/services.hpp"
#include "ui/services.hpp"

namespace app {

// The macro is used as a value, not tested with ifdef, so each build must define it as a number, 0
// when the tools are left out.
services::BuildSettings ShippedBuild() {
    services::BuildSettings build;
    // The developer build is the test build: its tools and the monthly hub go together.
    build.testBuild = XIUXIAN_DEVELOPER_TOOLS != 0;
    return build;
}

// The settings go in first, so an installer that asks for the build sees the shipped values.
void ComposeGame(services::GameServices& services) {
    services.SetBuild(ShippedBuild());
    services::InstallDataServices(services);
    items::InstallItemsServices(services);
    ui::InstallUiServices(services);
    cloud::InstallCloudServices(services);
    combat::InstallCombatServices(services);
    activities::InstallActivitiesServices(services);
    pets::InstallPetsServices(services);
    modes::InstallModesServices(services);
    guild::InstallGuildServices(services);
    domain::InstallDomainServices(services);
    partner::InstallPartnerServices(services);
}

}  // namespace app
