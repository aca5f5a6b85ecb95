// What the stage fight takes from neighbours that have not landed yet: the monster
// look-up (quick menu), the sweeps, the soaring realm and
// the secret-realm tower. Each hook has a neutral default so the fight runs on its own;
// the owner of a service plugs in the real one when it starts, and tests put in what
// they want to watch (ResetCombatSeams() brings every default back).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct Monster;
struct Player;
namespace engine {
class Node;
}

struct CombatSeams {
    // --- Quick menu (`DragUI.QueryMonster`) ------------------------------------------
    static std::function<void(const Monster& monster, const std::string& text, engine::Node* input)>
        QueryMonster;

    // --- Sweeps of the stage lists ---------------------------------------------------
    static std::function<void(bool report)> OneKeyCopy;
    static std::function<void(bool report)> OneKeyFam;
    static std::function<void(bool report)> OneKeyBOSS;
    static std::function<void(int32_t times)> QuickClear;
    static std::function<void(bool report)> MoppingUp;

    // --- Dungeons and towers ---------------------------------------------------------
    // `SoarGate(nowselect)`: the soaring realm's version of the stage-kind tabs.
    static std::function<void(const std::string& nowselect)> SoarGate;
    // Adds the secret-realm tower component (`XianJieMiJingBattle`) to the fight node
    // when it has none. Default: nothing.
    static std::function<void(engine::Node& fight)> EnsureTowerComponent;
};

void ResetCombatSeams();
