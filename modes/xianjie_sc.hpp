// The immortal-realm dungeon, on the fight node "Fight": the panel
// "Fight/XianJieFubenPanel" with its six locations, each an endless ladder of floors from
// the table "A_New_Config/xianjieFuben", and the log panel "Fight/XianjieFightLog".
// A location's press fights its next floor (doubles, modes/realm_fight.hpp); a win
// records the floor, pays its first-clear reward and, after the playback, fights the
// next floor by itself until the first loss.
//
// One chain runs at a time: a location pressed while a chain plays stops that chain
// before its own first fight, so two chains never write the same log.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "combat/turn_log.hpp"
#include "core/records/monster.hpp"
#include "engine/component.hpp"
#include "engine/task.hpp"
#include "modes/realm_fight.hpp"
#include "modes/realm_screen.hpp"
#include "modes/realm_tables.hpp"

namespace core {
struct Player;
}

namespace modes {

class XianjieSc : public engine::Component {
public:
    static constexpr const char* kTypeName = "XianjieSc";
    std::string_view TypeName() const override { return kTypeName; }

    int32_t roundNum = 1;
    std::string nowSelect = "Copy";
    int32_t state = 0;  // the location of the current fight, 1 to 6

    // Shows the dungeon panel; the first showing sets the screen up.
    void Open();
    // A location button's press: stops a running chain, then fights the location's next
    // floor.
    void PressLocation(int location);
    // The next floor of a location, fought (`AttackCopy1` ... `AttackCopy6`).
    void AttackCopy(int location);
    // The attribute panel; nothing before the first fight.
    void ShowMonAtt();

    const combat::Log<double>& log() const { return log_; }
    const std::optional<core::MMonster>& monster() const { return monster_; }
    bool chainRunning() const { return chain_.Valid() && !chain_.Done(); }

private:
    bool SetUp();
    void Labels();
    void StartFight();
    void Win(core::Player& role);
    engine::Task EndFight(bool win);
    void UpdateUI(std::size_t i);

    bool setUp_ = false;
    std::optional<DungeonFloors> monsterlist_;
    std::optional<core::MMonster> monster_;
    RealmFoe<double> foe_;
    combat::Log<double> log_;
    FightLogPanel panel_;
    engine::TaskHandle chain_;
};

}  // namespace modes
