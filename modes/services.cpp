#include "modes/services.hpp"

#include <memory>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"
#include "modes/dream_land.hpp"
#include "modes/out_field.hpp"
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

}  // namespace

void InstallModesServices(services::GameServices& services) {
    // The screen file places the tower of heaven's and the dream realm's panels by their
    // type names.
    RegisterOutField();
    RegisterDreamLand();
    services.Install(std::make_shared<ModesOfScreen>());
}

}  // namespace modes
