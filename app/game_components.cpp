#include "app/game_components.hpp"

#include "app/composition.hpp"
#include "app/demo/demo.hpp"
#include "cloud/boot/register.hpp"
#include "combat/register.hpp"
#include "items/register.hpp"
#include "ui/register.hpp"

namespace app {

void RegisterGameComponents() {
    DemoScreen::Register();
    ui::RegisterUiComponents();
    items::RegisterItemsComponents();
    // After the hub: the fight plugs itself into the game screen's start-up.
    combat::RegisterCombatComponents();
    cloud::RegisterCloudComponents();
    ComposeGame(services::Services());
}

}  // namespace app
