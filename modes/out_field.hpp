// The tower of heaven (`OutField`), on the panel "Fight/OutField" that the fight tab's
// outer-domain button opens from level 180.
//
// An attempt ("Challenge") spends one of the day's ten attempts and climbs: each floor's
// fight is computed whole (modes/tower_rules.hpp), played back on the fight view
// "BGClick" a line every 0.07 s, and a win starts the next floor 0.1 s after its last
// line; the first loss, or leaving the climb, ends the attempt.
//
// The quick sweep ("AutoQuick", confirmed) spends one attempt on batches of five fights
// every 0.2 s at a third of the floor step, without playback, while every fight of a
// batch is won. A sweep's fights start nothing of their own: the batches alone climb.
// The stop control "StopQuick" (shown while the sweep runs) ends it and saves once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/monster.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"
#include "modes/realm_screen.hpp"

namespace modes {

class OutField : public engine::Component {
public:
    static constexpr const char* kTypeName = "OutField";
    std::string_view TypeName() const override { return kTypeName; }

    // Fights won in the current sweep batch.
    int32_t limi = 0;
    // No quick sweep is running.
    bool stop = true;
    // The climb was left; a pending next floor does not start.
    bool end = false;
    std::vector<std::string> namelist;

    // "Challenge": one attempt.
    void NormalFight();
    // "AutoQuick": the sweep's confirmation; confirmed, the sweep starts.
    void AskQuick();
    void StartQuick();
    // "StopQuick": ends a running sweep and saves once.
    void StopQuick();
    // "BGClick/Return2": leaves the climb.
    void LeaveClimb();
    // "Return": closes the panel.
    void Close();
    // "Enter": the outer-domain hub.
    void EnterCity();
    // "BGClick/Return": the speed powder.
    void SpeedPowder();
    // "BGClick/Query": the monster card.
    void Query();
    // "ShopPanel/Potential".
    void BuyShop(const std::string& id);

    const combat::Log<double>& log() const { return log_; }
    bool playing() const { return playback_.Valid() && !playback_.Done(); }
    bool sweeping() const { return sweep_.Valid() && !sweep_.Done(); }

protected:
    void OnCreated() override { Wire(); }

private:
    void Wire();
    void StartFight();
    // One fight of the current floor, computed at once; true when won (the floor has
    // moved on by the step).
    bool NoShow();
    void QuickFight();
    engine::Task EndFight(bool win);
    engine::Task AFQ();
    void ShowEnd();
    void UpdateUI(std::size_t i);
    void EndSweep(bool save);
    void Recompute();

    bool wired_ = false;
    std::optional<core::NewMonster> monster_;
    combat::Log<double> log_;
    FightLogPanel panel_;
    engine::TaskHandle playback_;
    engine::TaskHandle sweep_;
};

void RegisterOutField();

}  // namespace modes
