/*
 * Connects the guild's screens to the game's service registry, so other subsystems reach them by
 * interface or by panel name. The adapters keep no pointer to a component: calls look it up on the
 * screen, or ask the cloud service, each time, and give a neutral answer or do nothing when it is
 * absent. The city pages first bring up the fight tab and the city panel around them, then start
 * the page itself. Nothing here can be reached until `InstallGuildServices` has run.
 */
#include "guild/services.hpp"

#include <algorithm>
#include <memory>

#include "cloud/login/login_role.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "guild/city_boss.hpp"
#include "guild/disordered.hpp"
#include "guild/gang_join.hpp"
#include "guild/overload.hpp"
#include "guild/team_raid.hpp"
#include "ui/panel_kit.hpp"

namespace guild {

namespace {

class GuildOfScreen : public services::Guild {
public:
    // Null comes back both when there is no panel and when its `jg` tests false; the caller cannot
    // tell which.
    const core::Gang* joinedGang() override {
        GangJoin* panel = PanelOfScreen();
        return panel && panel->jg ? panel->gang() : nullptr;
    }
    bool IsMaster() override {
        GangJoin* panel = PanelOfScreen();
        return panel && panel->IsMaster();
    }
    // With no panel the value passes through unchanged, so callers can use the result without a
    // check of their own.
    float GetATT(float all) override {
        GangJoin* panel = PanelOfScreen();
        return panel ? panel->GetATT(all) : all;
    }
    // Searches the cloud service's member list and not the panel, so it needs no guild panel on
    // the screen. An empty result means no service, no guild record or no such member, which
    // differs from a member whose contribution is 0.
    std::optional<int32_t> Contribution(const std::string& roleId) override {
        cloud::LoginRole* cloud = GangJoin::Cloud();
        if (!cloud || !cloud->gang) return std::nullopt;
        for (const core::GangGroup& m : cloud->gang->gangNumberList)
            if (m.id == roleId) return m.contribution;
        return std::nullopt;
    }
    std::string getATTSTR() override {
        GangJoin* panel = PanelOfScreen();
        return panel ? panel->getATTSTR() : std::string();
    }
    void NumPepole() override {
        if (GangJoin* panel = PanelOfScreen()) panel->NumPepole();
    }
    void GetPost() override {
        if (GangJoin* panel = PanelOfScreen()) panel->GetPost();
    }
    void NewMethod4() override {
        if (GangJoin* panel = PanelOfScreen()) panel->NewMethod4();
    }
    void IsJoin() override {
        if (GangJoin* panel = PanelOfScreen()) panel->IsJoin();
    }
};

// "Gang": the bottom-tab switch attaches the panel (no arguments); the role panel's
// "Gang" page opens it with "IsJoin".
class GangPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs& args) override {
        // The lookup comes before the text is tested, because an opening without arguments relies
        // on it alone to attach the component.
        GangJoin* panel = PanelOfScreen();
        if (panel && args.text == "IsJoin") panel->IsJoin();
    }
};

// The outer domain's pages of the shared bosses: "WorldBoss" the city boss, "Boss" the
// team raids. Each lies over the fight tab inside the city panel.
class CityPagePanel : public services::Panel {
public:
    explicit CityPagePanel(bool raid) : raid_(raid) {}
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        // Both pages lie inside the tab and the city panel, so these are shown before the page is
        // started.
        services::Services().screen().SelectDownFuction("Fight");
        ui::kit::Show("Fight/CityPanel", true);
        if (raid_) {
            ui::kit::Show(Artifact::kRoot, true);
            if (Artifact* page = RaidPanelOfScreen()) page->Init();
        } else {
            ui::kit::Show(CityBoss::kRoot, true);
            if (CityBoss* page = CityPanelOfScreen()) page->FirstShow();
        }
        ui::kit::Changed();
    }

private:
    bool raid_;
};

// "Overload": the Dusk world boss's panel, shown by the activity hall on its days.
class OverloadPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        if (Overload* panel = OverloadOfScreen()) panel->FirstShow();
    }
};

// "Disordered": the brawl page over the fight tab inside the city panel.
class DisorderedPanel : public services::Panel {
public:
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        services::Services().screen().SelectDownFuction("Fight");
        ui::kit::Show("Fight/CityPanel", true);
        if (Disordered* page = DisorderedOfScreen()) page->OpenNow();
        ui::kit::Changed();
    }
};

}  // namespace

// The names are the keys the panels are opened by. `CityPagePanel` goes in twice, and its flag has
// to fit the name: true for the raids, false for the city boss.
void InstallGuildServices(services::GameServices& services) {
    services.Install(std::shared_ptr<services::Guild>(std::make_shared<GuildOfScreen>()));
    services.panels().Add("Gang", std::make_shared<GangPanel>());
    services.panels().Add("WorldBoss", std::make_shared<CityPagePanel>(false));
    services.panels().Add("Boss", std::make_shared<CityPagePanel>(true));
    services.panels().Add("Overload", std::make_shared<OverloadPanel>());
    services.panels().Add("Disordered", std::make_shared<DisorderedPanel>());
}

}  // namespace guild
