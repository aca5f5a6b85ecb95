/*
 * Puts the outer domain behind the services' Domain face. A stateless adapter passes bonus calls
 * on to the peerage functions and finds the hub on the current screen at each entry, keeping no
 * pointer between calls. Installing also registers the page and forge panels.
 */
#include "domain/services.hpp"

#include <memory>

#include "domain/conversions.hpp"
#include "domain/forge_panels.hpp"
#include "domain/out_city.hpp"
#include "domain/page_services.hpp"
#include "engine/node.hpp"

namespace domain {

namespace {

// The hub's component on "Fight/OutCity", added the first time it is needed.
OutCity* HubOfScreen() {
    engine::Node* node = services::Services().screen().FindNode("Fight/OutCity");
    if (!node) return nullptr;
    if (OutCity* hub = node->GetComponent<OutCity>()) return hub;
    return node->AddComponent<OutCity>();
}

class DomainOfScreen : public services::Domain {
public:
    float GetNobilityATT(float c) override { return NobilityATT(c); }
    void GetLingshi(float& c) override { NobilityLingshi(c); }
    // The qualifier selects the free function; without it the member would call itself without
    // end.
    void NewMethod3() override { domain::NewMethod3(); }
    void Enter() override {
        // Without the hub's node, entering does nothing.
        if (OutCity* hub = HubOfScreen()) hub->Enter();
    }
};

}  // namespace

void InstallDomainServices(services::GameServices& services) {
    RegisterOutCity();
    services.Install(std::make_shared<DomainOfScreen>());
    InstallPagePanels(services);
    AddForgePanels(services.panels());
}

}  // namespace domain
