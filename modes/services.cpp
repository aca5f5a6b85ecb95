#include "modes/services.hpp"

#include <functional>
#include <memory>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"
#include "modes/battlefield.hpp"
#include "modes/expeditions.hpp"
#include "modes/farm.hpp"
#include "modes/flip_board.hpp"
#include "modes/realm_rules.hpp"
#include "modes/soar_fight.hpp"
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
    void StoreGate() override { On<Soar>("Fight/BigLog/Soar"); }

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

    void ClearSoar() override {
        if (SoarFight* panel = On<SoarFight>("Fight/SoarPanel")) panel->ClearSoar();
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

}  // namespace

void InstallModesServices(services::GameServices& services) {
    services.Install(std::make_shared<ModesOfScreen>());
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
    services.panels().Add(
        Farm::kTypeName,
        std::make_shared<ModePanel<Farm>>("Other/Farm", nullptr, [](Farm& f) { f.OpenLand(); }));
}

}  // namespace modes
