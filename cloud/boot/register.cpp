#include "cloud/boot/register.hpp"

#include "cloud/boot/loading.hpp"
#include "cloud/boot/sdk_mng.hpp"
#include "cloud/boot/select_server.hpp"
#include "cloud/login/login_role.hpp"
#include "engine/component.hpp"

void RegisterCloudComponents() {
    auto& registry = engine::ComponentRegistry::Instance();
    registry.Register<SelectServer>();
    registry.Register<Loading>();
    registry.Register<SdkMng>();
    registry.Register<LoginRole>();
    registry.Register<DontDes>();
    registry.Register<ReadOtherAccount>();
}
