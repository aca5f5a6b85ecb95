#include "app/composition.hpp"

#include "activities/services.hpp"
#include "cloud/services.hpp"
#include "combat/services.hpp"
#include "data/services/catalogue.hpp"
#include "items/services.hpp"
#include "pets/services.hpp"
#include "ui/services.hpp"

namespace app {

void ComposeGame(services::GameServices& services) {
    services::InstallDataServices(services);
    items::InstallItemsServices(services);
    ui::InstallUiServices(services);
    cloud::InstallCloudServices(services);
    combat::InstallCombatServices(services);
    activities::InstallActivitiesServices(services);
    pets::InstallPetsServices(services);
}

}  // namespace app
