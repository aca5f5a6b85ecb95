// The dream realm: its panel `DreamLand` on "Fight/CityPanel/DreamLand" (the five realms,
// their fights and daily sweeps, the one-key sweep) and its fight screen `PetFight` on
// the same object, which plays a floor's fight back on "PetLog".
//
// A realm's button fights its current floor while the floor is above the highest cleared
// one (or nothing is cleared); after the daily reset has put the current floor to 0 it
// sweeps instead: every floor from 1 to the highest cleared one pays at once, and the
// current floor moves above it. A won fight moves the floor on by its step, pays, and
// with auto-fight on starts the next floor after its playback.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/monster.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"
#include "modes/dream_rules.hpp"
#include "modes/realm_screen.hpp"

namespace modes {

class PetFight : public engine::Component {
public:
    static constexpr const char* kTypeName = "PetFight";
    std::string_view TypeName() const override { return kTypeName; }

    int32_t roundNum = 0;
    int32_t mlv = 0;
    int32_t nowJump = 10001;
    bool autoFight = true;
    bool endFight = false;

    // Computes one fight against `monster` and plays it back; `highest` is the realm's
    // highest cleared floor, shown by the monster view.
    void InitFight(const core::Monster3& monster, int32_t highest);
    // "PetLog/Return": saves, stops and closes.
    void Exit();
    // "PetLog/Attribute": the monster view.
    void ViewMonster();

    const combat::Log<double>& log() const { return log_; }
    const std::optional<core::Monster3>& monster() const { return monster_; }

protected:
    void OnCreated() override { Wire(); }

private:
    void Wire();
    void EndFight(bool won);
    engine::Task ShowLog();
    void UpdateUI(std::size_t i);

    bool wired_ = false;
    std::optional<core::Monster3> monster_;
    combat::Log<double> log_;
    FightLogPanel panel_;
    engine::TaskHandle playback_;
};

class DreamLand : public engine::Component {
public:
    static constexpr const char* kTypeName = "DreamLand";
    std::string_view TypeName() const override { return kTypeName; }

    // Shows one realm; with `sweep` it sweeps the realm first.
    void UpdateUI(const std::string& kind, bool sweep);
    // A realm button's action: fight the current floor, or (with `sweep`) sweep.
    void RealmAction(const std::string& kind, bool sweep);
    // The next floor after a won fight's playback.
    void ReFight();
    // "OneKey": sweeps the five realms.
    void OneKey();
    void UpdateClearButton();

    const std::optional<core::Monster3>& monster() const { return monster_; }

protected:
    void OnCreated() override { Wire(); }

private:
    void Wire();
    // The realm's monster of `floor` into `monster_`; false (the error logged) when the
    // realm's table is refused.
    bool GetMonster(int64_t floor, const DreamRealm& realm);
    const std::vector<DreamRow>* Table(const std::string& kind);
    // The sweep of one realm; false when the call stops without the display.
    bool Sweep(const DreamRealm& realm);
    engine::Task Press(std::string kind);
    PetFight* Fight();

    bool wired_ = false;
    std::optional<core::Monster3> monster_;
    std::vector<std::pair<std::string, std::optional<std::vector<DreamRow>>>> tables_;
};

void RegisterDreamLand();

}  // namespace modes
