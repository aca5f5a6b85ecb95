// The immortal realm's gate and its soaring levels.
//
// `Soar`, on the gate button "Fight/BigLog/Soar": the press asks and, confirmed, takes
// the role into the realm (`mo.soarState` 1), where the fight tab's stage kinds lead to
// realm content instead (the modes face's SoarGate).
//
// `SoarFight`, on "Fight/SoarPanel": the soaring level list of a kind ("NormalLevel" or
// "BOSS") from the table "Config/MonsterSoar", the fight against a level's monster copy on
// the log panel "Fight/SoarFightLog" (32-bit floats, modes/realm_fight.hpp), its
// first-clear rewards, the attribute panel "SoarMonAtt" and the daily sweep, which only
// the sign-in runs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/monster.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"
#include "modes/realm_fight.hpp"
#include "modes/realm_screen.hpp"

namespace core {
struct Player;
}

namespace modes {

class Soar : public engine::Component {
public:
    static constexpr const char* kTypeName = "Soar";
    std::string_view TypeName() const override { return kTypeName; }

    // The gate button's press.
    void EnterGate();

protected:
    void OnCreated() override;
};

class SoarFight : public engine::Component {
public:
    static constexpr const char* kTypeName = "SoarFight";
    std::string_view TypeName() const override { return kTypeName; }

    int32_t roundNum = 1;
    // The stage kind of the list the fight was started from.
    std::string nowsele;

    // The level list of a kind, shown on the panel (a kind without levels shows none).
    void ShowLevels(const std::string& kind);
    // A fight against `copy`, computed whole, rewarded, then played back.
    void StartFight(core::Monster copy);
    // The daily sweep of everything cleared; refused once it is done for the day.
    void ClearSoar();
    // The attribute panel "SoarMonAtt"; before any fight the dialog "未知错误".
    void ShowMonAtt();

    const combat::Log<float>& log() const { return log_; }
    bool playing() const { return playback_.Valid() && !playback_.Done(); }

protected:
    void OnCreated() override { Wire(); }

private:
    void Wire();
    engine::Node* FightNode() const;
    // The soaring monsters, read once; null (the error told) when the table is refused.
    const std::vector<core::Monster>* Table();
    void Win(core::Player& role);
    engine::Task EndFight(bool win);
    void UpdateUI(std::size_t i);

    bool wired_ = false;
    bool tableRead_ = false;
    std::optional<std::vector<core::Monster>> table_;
    std::optional<core::Monster> monster_;
    RealmFoe<float> foe_;
    combat::Log<float> log_;
    FightLogPanel panel_;
    engine::TaskHandle playback_;
};

// The packaged table's text, or none (logged) when the resource is missing.
std::optional<std::string> LoadTable(const char* path);

}  // namespace modes
