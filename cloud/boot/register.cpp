/*
 * Registers the boot and login components with the shared registry, so that screen files can
 * create them by type name; it has to run before such a screen loads.
 */
#include "cloud/boot/register.hpp"

#include "cloud/boot/loading.hpp"
#include "cloud/boot/native_bridge.hpp"
#include "cloud/boot/login_boot.hpp"
#include "cloud/login/login_role.hpp"
#include "engine/component.hpp"

namespace cloud {

void RegisterCloudComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<LoginBoot>();
    registry.Register<Loading>();
    registry.Register<NativeBridge>();
    registry.Register<LoginRole>();
    registry.Register<KeepAcrossScreens>();
    registry.Register<KeptScreenValues>();
}

}  // namespace cloud
