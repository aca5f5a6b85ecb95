/*
 * Connects the services' panel registry and bonus calls to the outer domain's pages. Opening a
 * panel fetches the page component from the game screen through kit::On, which adds it on first
 * use, and then sets it going; the panel objects hold no state of their own. The order of showing
 * the city page and starting the component differs between panels. The two bonus functions read
 * the live role at the moment of the call, so a changed rank counts from the next call on.
 */
#include "domain/page_services.hpp"

#include <memory>

#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "domain/artifact_page.hpp"
#include "domain/dragon_page.hpp"
#include "domain/fixed.hpp"
#include "domain/iconside_list.hpp"
#include "domain/nobility.hpp"
#include "domain/page_kit.hpp"
#include "domain/peerage.hpp"
#include "ui/ui_manager.hpp"

namespace domain {

namespace {

class ArtifactPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        ArtifactPage* page = kit::On<ArtifactPage>(ArtifactPage::kRoot);
        // The city panel switches only after Open has returned true; a false result or a missing
        // node leaves the page shown before in place.
        if (page && page->Open()) kit::ShowCityPage("Artifact");
    }
};

class DragonPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        // The switch comes before the lookup, so the page is shown even when the component's node
        // is missing.
        kit::ShowCityPage("Dragon");
        if (DragonPage* page = kit::On<DragonPage>(DragonPage::kRoot)) page->Open();
    }
};

// The head frames: the page is the hub's `iconstate`, passed as the first number (the
// game screen's own value when none is passed).
class IconPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs& args) override {
        // Stays 1 when no number was passed and no game screen is live.
        int32_t state = 1;
        if (!args.numbers.empty())
            state = args.numbers.front();
        else if (ui::UIManager* screen = services::Services().Live<ui::UIManager>())
            state = screen->iconstate;
        kit::ShowCityPage("Icon");
        if (IconsideList* list = kit::On<IconsideList>(IconsideList::kRoot)) list->Build(state);
    }
};

class NobilityPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        kit::ShowCityPage("Nobility");
        if (Nobility* panel = kit::On<Nobility>(Nobility::kRoot)) panel->OpenNow(1);
    }
};

// The cave abode's "Fix" tab: the tab shell shows the page, the tools are set up once.
class FixPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        // Calls no ShowCityPage, unlike the other panels here.
        if (Fixed* tools = kit::On<Fixed>(Fixed::kRoot)) tools->SetUp();
    }
};

}  // namespace

void InstallPagePanels(services::GameServices& services) {
    services.panels().Add("Artifact", std::make_shared<ArtifactPanel>());
    services.panels().Add("Dragon", std::make_shared<DragonPanel>());
    services.panels().Add("Icon", std::make_shared<IconPanel>());
    services.panels().Add("Nobility", std::make_shared<NobilityPanel>());
    services.panels().Add("Fix", std::make_shared<FixPanel>());
}

float NobilityATT(float c) {
    core::Player* role = kit::Role();
    return role ? peerage::GetNobilityATT(role->xo, c) : c;
}

void NobilityLingshi(float& c) {
    if (core::Player* role = kit::Role()) peerage::GetLingshi(role->xo, c);
}

}  // namespace domain
