// The role's four special worn pieces, rebuilt from the special-gear tables whenever
// their level changes: the magic treasure (slot 10, "Config/Special_Base", one row per
// role level), and the hidden weapon (slot 11), fashion (slot 8) and mount (slot 9) from
// "Config/Special_Base2". They get no random stars, quality or affixes, and their
// enhanced stats stay 0; each rebuild replaces the worn piece by a new one with a new id
// and never touches the bag.
#pragma once

#include <cstdint>

namespace core {
struct Player;
}  // namespace core

namespace items {

// Rebuilds the magic treasure for the role's level, stars (`artifact`) and "+" level
// (`artifact2`); with `clear` all thirteen worn slots are emptied first.
void BaseEquipmentInit(core::Player& player, bool clear);
// Rebuild the hidden weapon, fashion and mount at level `lv`; below level 10 the slot
// keeps its piece.
void BaseHiddenWeapon(core::Player& player, int32_t lv);
void BaseArmor(core::Player& player, int32_t lv);
void BaseMounts(core::Player& player, int32_t lv);

}  // namespace items
