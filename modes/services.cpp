#include "modes/services.hpp"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"
#include "modes/battlefield.hpp"
#include "modes/dream_land.hpp"
#include "modes/expeditions.hpp"
#include "modes/farm.hpp"
#include "modes/flip_board.hpp"
#include "modes/out_field.hpp"
#include "modes/realm_kit.hpp"
#include "modes/realm_rules.hpp"
#include "modes/secret_realm_tower.hpp"
#include "modes/soar_fight.hpp"
#include "modes/upgrade_panels.hpp"
#include "modes/xianjie_sc.hpp"

namespace modes {

namespace {

services::GameServices& S() { return services::Services(); }

// The component of the game screen's node at `path`, added the first time it is needed;
// null without the node.
template <class T>
T* On(const char* path) {
    engine::Node* node = S().screen().FindNode(path);
    if (!node) return nullptr;
    if (T* c = node->GetComponent<T>()) return c;
    return node->AddComponent<T>();
}

class ModesOfScreen : public services::Modes {
public:
    void StoreGate() override {
        On<Soar>("Fight/BigLog/Soar");
        if (engine::Node* city = S().screen().FindNode("Fight/CityPanel")) AddUpgradePanels(*city);
    }

    void SoarGate(const std::string& nowselect) override {
        core::Player* p = core::LiveRole::Find();
        if (!p) return;
        if (nowselect == "Copy") {
            if (p->ce2 < kDungeonPower) {
                S().hub().ShowTip("战力达到1000兆可挑战仙界副本");
                return;
            }
            if (XianjieSc* dungeon = On<XianjieSc>("Fight")) dungeon->Open();
            return;
        }
        if (nowselect == "Fam") {
            if (p->ce2 < kSecretRealmPower) {
                S().hub().ShowTip("战力达到1穰可进入仙界秘境");
                return;
            }
            if (engine::Node* fight = S().screen().FindNode("Fight"))
                S().sideModes().OpenSecretRealm(*fight);
            return;
        }
        if (nowselect == "NormalLevel" || nowselect == "BOSS") {
            if (SoarFight* panel = On<SoarFight>("Fight/SoarPanel")) panel->ShowLevels(nowselect);
        }
    }

    // The sign-in's daily sweeps: the realm's levels and dungeon, then the secret-realm
    // tower's (which pays once a game day, shared with the tower's own button).
    void ClearSoar() override {
        if (SoarFight* panel = On<SoarFight>("Fight/SoarPanel")) panel->ClearSoar();
        if (SecretRealmTower* tower = On<SecretRealmTower>("Fight")) tower->Sweep(false);
    }
};

// The secret-realm tower on the fight node. Its daily sweep at the sign-in comes through
// the realm's sweep (`Modes::ClearSoar`) above.
class SideModesOfScreen : public services::SideModes {
public:
    void EnsureTowerComponent(engine::Node& fight) override {
        if (!fight.GetComponent<SecretRealmTower>()) fight.AddComponent<SecretRealmTower>();
    }

    void OpenSecretRealm(engine::Node& fight) override {
        EnsureTowerComponent(fight);
        if (auto* tower = fight.GetComponent<SecretRealmTower>()) tower->Open();
    }
};

// A small mode's panel: its component on the door's node, added the first time.
// `Register` (the activity hall's registration) sets it up once; `Open` runs its
// opening.
template <class T>
class ModePanel : public services::Panel {
public:
    using Step = std::function<void(T&)>;
    ModePanel(const char* path, Step once, Step open)
        : path_(path), once_(std::move(once)), open_(std::move(open)) {}
    void Register(engine::Node&) override {
        engine::Node* node = S().screen().FindNode(path_);
        if (!node || node->GetComponent<T>()) return;
        T* mode = node->AddComponent<T>();
        if (once_) once_(*mode);
    }
    void Open(const services::PanelArgs&) override {
        if (engine::Node* node = S().screen().FindNode(path_)) Register(*node);
        if (T* mode = On<T>(path_); mode && open_) open_(*mode);
    }

private:
    const char* path_;
    Step once_, open_;
};

// A page of the city panel "Fight/CityPanel" (the outer domain's doors open it by name):
// its component is added the first time, and opening shows the page, which its component
// then drives. The dream realm's page also takes a realm to show ("DreamExp", ...).
template <class T>
class CityPage : public services::Panel {
public:
    explicit CityPage(const char* page) : path_(std::string("Fight/CityPanel/") + page) {}
    void Register(engine::Node&) override { On<T>(path_.c_str()); }
    void Open(const services::PanelArgs& args) override {
        T* page = On<T>(path_.c_str());
        if (!page) return;
        if (engine::Node* city = page->node()->parent()) city->SetActive(true);
        page->node()->SetActive(true);
        if constexpr (std::is_same_v<T, DreamLand>) {
            if (!args.text.empty()) page->UpdateUI(args.text, false);
        }
        kit::Redraw();
    }

private:
    std::string path_;
};

}  // namespace

void InstallModesServices(services::GameServices& services) {
    // The screen file places the tower of heaven's and the dream realm's panels by their
    // type names.
    RegisterOutField();
    RegisterDreamLand();
    services.Install(std::make_shared<ModesOfScreen>());
    services.Install(std::make_shared<SideModesOfScreen>());
    services.panels().Add(BattleOfXY::kTypeName,
                          std::make_shared<ModePanel<BattleOfXY>>(
                              "Role/Activity/Node/Panle_12", [](BattleOfXY& b) { b.Init(); },
                              [](BattleOfXY& b) { b.UpdateScore(); }));
    services.panels().Add(FiveChess::kTypeName, std::make_shared<ModePanel<FiveChess>>(
                                                    "Role/Activity/Node/Panle_14", nullptr,
                                                    [](FiveChess& f) { f.Init(); }));
    // The expeditions run their own enable step each time the tab shows.
    services.panels().Add(CollectionR::kTypeName, std::make_shared<ModePanel<CollectionR>>(
                                                      "Fight/Collection", nullptr, nullptr));
    services.panels().Add(DreamLand::kTypeName,
                          std::make_shared<CityPage<DreamLand>>(DreamLand::kTypeName));
    services.panels().Add(FireInfinite::kTypeName,
                          std::make_shared<CityPage<FireInfinite>>(FireInfinite::kTypeName));
    services.panels().Add(HolyAttire::kTypeName,
                          std::make_shared<CityPage<HolyAttire>>(HolyAttire::kTypeName));
    services.panels().Add(Sacraments::kTypeName,
                          std::make_shared<CityPage<Sacraments>>(Sacraments::kTypeName));
    services.panels().Add(SpiritInfusion::kTypeName,
                          std::make_shared<CityPage<SpiritInfusion>>(SpiritInfusion::kTypeName));
    services.panels().Add(
        Farm::kTypeName,
        std::make_shared<ModePanel<Farm>>("Other/Farm", nullptr, [](Farm& f) { f.OpenLand(); }));
}

}  // namespace modes
