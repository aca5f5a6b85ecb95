// The role's own cultivation operations: the essence limit that the essence items ask
// before they raise a count (`Player.CheckMaxOri` with its balance step
// `Player.NewMethod`), and the realm breakthrough (`Player.Transfer`) with its count of
// high equipment pieces (`Player.GetHighLevelEquipCount`).
//
// They act on the role they are given; the breakthrough button and the item use pass
// the live role.
#pragma once

#include <cstdint>

namespace core {
struct Player;
}  // namespace core

namespace combat {

struct PlayerCultivation {
    // --- Essences (combat/essences.cpp) ----------------------------------------------
    // Essence kinds: 0 strength "力量の本质", 1 agility "身法の本质", 2 health
    // "生命の本质", 3 endurance "耐力の本质".
    static int32_t OriginCount(const core::Player& role, int32_t state);
    // True when one more essence of kind `state` may be used; a refusal shows its tip.
    static bool CheckMaxOri(const core::Player& role, int32_t state);
    // One balance step: with `shift` above `max`, the four counts together must reach
    // 3.2 x `max`, else the tip and `pass` false.
    static void NewMethod(const core::Player& role, int32_t shift, int32_t max, bool& pass);

    // --- Realm breakthrough (combat/realm_breakthrough.cpp) --------------------------
    // One breakthrough attempt; true when the role broke through.
    static bool Transfer(core::Player& role);
    // Worn pieces of slots 0-7 whose effective level is at least `targetLV`; a piece
    // named "仙" + digits + "阶" counts as level 1888.
    static int32_t GetHighLevelEquipCount(const core::Player& role, int32_t targetLV);
};

}  // namespace combat
