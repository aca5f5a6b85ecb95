// The guild boss's fight panel (`GangFight`), on the guild panel's object "Role/Gang"
// beside `GangJoin`; its nodes are under "Role/Gang/Boss/Boss". A member attacks once a
// day: the document is read, one whole fight is computed at once (guild/gang_boss.hpp),
// the member's row of the local copy gets its counters, the copy is uploaded through the
// guild sync, and only once the server took it is the fight replayed, a line each 0.2 s.
// One fight per panel lifetime: the game screen must be opened anew for the next.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/task.hpp"
#include "guild/gang_boss.hpp"

namespace guild {

class GangFight : public engine::Component {
public:
    static constexpr const char* kTypeName = "GangFight";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr const char* kRoot = "Role/Gang/Boss/Boss";
    static constexpr float rtshift = 35.3f;

    // --- Fields (none saved) -----------------------------------------------------------
    int32_t roundNum = 1;
    bool newYear = false;  // a setting of the panel; no code turns it on
    int32_t nnn = 0;       // the festival score before the fight
    bool netError = false;
    bool att = true;
    bool sa = false;
    float mohit = 0;
    std::string pid;

    // The last fight (its log, its boss); none before the first.
    const std::optional<GangBossFight>& fight() const { return fight_; }

    engine::Task Fight();
    void StartFight(std::string datestr);
    // After the server took the document with this fight: save, replay, the way back.
    void NewMethod2();
    engine::Task ShowLog();
    void UpdateUI(std::size_t index);
    void ShowRollTip(const std::string& info);

private:
    void FindNodes();
    void InitBars();

    std::optional<GangBossFight> fight_;
    std::string text_;  // the panel log's text
    engine::TaskHandle replay_;
    bool found_ = false;
};

// The fight panel of the game screen, added beside the guild panel when first needed.
GangFight* FightOfScreen();

}  // namespace guild
