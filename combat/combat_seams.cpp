/*
 * Holds the fight's replaceable hooks and fills each with a function that does nothing. A call
 * through a hook is therefore harmless before an owner plugs in the real one, whereas an empty
 * std::function would throw. The hooks must be defined above the constant at the end, because
 * initialisation within a file runs from top to bottom and that constant assigns them.
 */
#include "combat/combat_seams.hpp"

#include "data/records/monster.hpp"
#include "data/records/player.hpp"

std::function<void(const Monster&, const std::string&, engine::Node*)> CombatSeams::QueryMonster;
std::function<void(bool)> CombatSeams::OneKeyCopy;
std::function<void(bool)> CombatSeams::OneKeyFam;
std::function<void(bool)> CombatSeams::OneKeyBOSS;
std::function<void(int32_t)> CombatSeams::QuickClear;
std::function<void(bool)> CombatSeams::MoppingUp;
std::function<void(const std::string&)> CombatSeams::SoarGate;
std::function<void(engine::Node&)> CombatSeams::EnsureTowerComponent;

void ResetCombatSeams() {
    CombatSeams::QueryMonster = [](const Monster&, const std::string&, engine::Node*) {};
    CombatSeams::OneKeyCopy = [](bool) {};
    CombatSeams::OneKeyFam = [](bool) {};
    CombatSeams::OneKeyBOSS = [](bool) {};
    CombatSeams::QuickClear = [](int32_t) {};
    CombatSeams::MoppingUp = [](bool) {};
    CombatSeams::SoarGate = [](const std::string&) {};
    CombatSeams::EnsureTowerComponent = [](engine::Node&) {};
}

namespace {
// The hooks hold their defaults from the start, before any test or owner changes them.
const bool kDefaultsInPlace = (ResetCombatSeams(), true);
}  // namespace
