// Making and rating equipment pieces: the random piece of a slot and level
// (CreatEquipment), the fixed five-star reward piece (Customized), and a piece's combat
// power (GetCe), with the affix draw and the quality rules they share.
//
// Slots 0 to 3 (ring, amulet, sword, necklace) are the weapon slots, 4 to 7 (trousers,
// clothes, hat, shoes) the armour slots; only these eight are generated. Stats come from
// the row of the level in "Config/Equipment" (EquipmentTables). Every random draw comes
// from the engine's one random source, in a fixed order:
//   the star roll, the quality jitter (not for god gear), the kept-affix count, the
//   removals of the affix draw, and a replacement quality whenever an affix meets a
//   quality outside 0.6 to 1.5.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "items/item_state.hpp"

namespace core {
struct BasePlayer;
struct Player;
}  // namespace core

namespace items {

// Number of "★" in a star text.
int StarCount(std::string_view qualityName);
// A piece whose name holds "の" is god gear.
bool IsGodGear(const core::Equipment& e);

// Fills the blank piece `e` as a random piece of slot `_madeType` (0 to 7) and level
// `lv`. `made` names the maker (empty keeps the piece's own); `mq` 2 to 5 narrow the star
// roll, 6 or more makes god gear worn from level `mq`; `god` gives nine stars, quality
// x 1.05 and every affix; `star` (-1 to roll) and `qq` give the stars and the quality
// factor of a reforge. A level below 10 leaves the piece blank.
void CreatEquipment(core::Equipment& e, int32_t _madeType, int32_t lv, const std::string& made,
                    int32_t mq, bool god, int32_t star, float qq);

// Fills `e` as the fixed five-star piece of slot `_madeType` from the row of `lv` and puts
// it into the bag. `made` 0 signs it with the live role's nickname; `suit` is not used.
void Customized(core::Equipment& e, int32_t _madeType, int32_t lv, int32_t made, int32_t suit);

// Recomputes the piece's combat power. Worn pieces (`OnBody`) also count the gems in the
// holes of their slot on `owner` (the live role when not given).
void GetCe(core::Equipment& e, ItemState itemstate);
void GetCe(core::Equipment& e, ItemState itemstate, const core::BasePlayer* owner);
// Adds one gem's combat power: its stat value times the factor of its kind, raised by
// the owner's ninth manual.
void GetGemCe(core::Equipment& e, std::string_view nick, float value,
              const core::BasePlayer* owner);

// The affix rule: a quality outside 0.6 to 1.5 is first replaced by a random one from
// 0.61 to 0.7 (which changes the piece's quality); the affix is the table value `num`
// times the quality.
void Monitor(core::Equipment& e, float& att, float num);
// Fills the first two affix lists of the slot kind (`attack`: weapon) into `up` and
// `center` and removes from the three lists the codes the piece loses; `down` holds the
// point codes 14 to 18 on entry. Returns the number of codes kept.
int32_t AssignAtt(bool attack, std::vector<int32_t>& up, std::vector<int32_t>& center,
                  std::vector<int32_t>& down, bool god);
// Removes up to `num` random codes from `list`, never its last one.
void ReduceListElement(std::vector<int32_t>& list, int32_t num);
// The number of affix codes a draw n (0 to 10014) keeps.
int32_t KeptAffixCount(int32_t n);

// The gem holes of a worn slot (E1hole ... E12hole for slots 0 to 11), or null.
const std::vector<core::Item>* SlotHoles(const core::BasePlayer& player, int32_t slot);

}  // namespace items
