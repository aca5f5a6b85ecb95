#include "combat/services.hpp"

#include "combat/heart_controller.hpp"
#include "combat/meridians.hpp"
#include "combat/player_cultivation.hpp"
#include "combat/start_battle.hpp"
#include "core/records/monster.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"

namespace combat {

namespace {

// The fight controller of the game screen, or null while none runs.
StartBattle* Battle() { return services::Services().Live<StartBattle>(); }

class FightService : public services::Fight {
public:
    bool hangup() override {
        StartBattle* b = Battle();
        return b && b->hangup;
    }
    void SetEquipmentLV() override {
        if (StartBattle* b = Battle()) b->SetEquipmentLV();
    }
    void HeartInit(core::Player&, bool newgame) override { pages_.Init(newgame); }
    void UpdateSkill() override { pages_.UpdateSkill(); }
    bool CheckMaxOri(const core::Player& role, int32_t state) override {
        return PlayerCultivation::CheckMaxOri(role, state);
    }
    void SetFightSpeed() override {
        if (StartBattle* b = Battle()) b->SetFightSpeed();
    }
    bool Transfer(core::Player& role) override { return PlayerCultivation::Transfer(role); }
    Chances ChanceTexts(const core::Player& role, const core::Monster& m) override {
        return {StartBattle::ISHitPercont(role.hitRate, m.dodge, role.speHitrate, false),
                StartBattle::ISCritPercent(role.crit, m.critRisistance, role.speCrit),
                StartBattle::ISHitPercont(m.hitRate, role.dodge, role.speDodge, true)};
    }

private:
    // The manual pages of the game screen, bound by HeartInit.
    HeartController pages_;
};

// The controller lives on the fight node; a screen file that does not name it gets it
// here, so the game screen loads whether or not the fight tab is built in.
class FightPanel : public services::Panel {
public:
    void Register(engine::Node& fight) override {
        StartBattle* b = fight.GetComponent<StartBattle>();
        if (!b) b = fight.AddComponent<StartBattle>();
        b->Register();
    }
    void Open(const services::PanelArgs&) override {}
};

// The screen's meridian node carries no component of its own: the panel is put on it
// at registration.
class MeridiansPanel : public services::Panel {
public:
    void Register(engine::Node& meridians) override {
        auto* panel = meridians.GetComponent<Meridians>();
        if (!panel) panel = meridians.AddComponent<Meridians>();
        panel->Init();
    }
    void Open(const services::PanelArgs&) override {}
};

}  // namespace

void InstallCombatServices(services::GameServices& services) {
    services.Install(std::make_shared<FightService>());
    services.panels().Add("StartBattle", std::make_shared<FightPanel>());
    services.panels().Add("Meridians", std::make_shared<MeridiansPanel>());
}

}  // namespace combat
