// The partner bag (`Knapsack2`) over the bag's lists and save strings: the partner's
// stacks by id and its unworn pieces, the one grant and spend path of partner items with
// the partner record's gained and spent logs, and the two save strings packed into the
// role (`Player.equipmentLoad`, `Player.bagLoad`) by the format of the main bag's
// strings. Nothing here shows anything: each operation says what the player is told.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/equipment2.hpp"
#include "core/records/item2.hpp"
#include "core/records/player.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"

namespace partner {

// The first stack with this id exactly (`GetBagItem`): the live record, or null.
core::Item2* GetBagItem(services::PartnerBag& bag, std::string_view id);

// The result of a grant or a spend, and what the player is told.
struct Change {
    // The bag changed (a grant, or a spend the stack covered).
    bool done = false;
    // The toast, or "" for none.
    std::string toast;
    // The partner dialog of a refusal, or "" for none.
    std::string tip;
};

// `AddItem`, the bag's one grant and spend path (the main bag's path, over the partner's
// stacks with its own rules): `count` above 0 adds a copy of `item` to its stack (a new
// stack at the end when none holds its id); 0 or less spends -count of it. A spend of an item the
// bag does not hold, or of more than its stack holds, is refused: nothing changes, the refusal is
// written to the record's error log and told. `colouredName` is the item's name in its quality
// colour, for the texts.
Change AddItem(services::PartnerBag& bag, core::PlayerCopy& partner, const core::Item2& item,
               int64_t count, const std::string& colouredName);

// The magic treasure one level up (`CreatArtifact(false)`): the material "70101" the
// current level's artifact row asks for is spent from the bag and the treasure takes the
// next row. Too little material (or none held) is refused with its dialog and nothing
// changes; so is the last row, which has no level beyond it. `material` is the partner
// item "70101" of the catalogue, for the refusal's name when the bag holds none.
Change LevelUpArtifact(services::PartnerBag& bag, core::PlayerCopy& partner,
                       core::Equipment2& treasure, const std::vector<std::string>& artifactRows,
                       const core::Item2& material);

// Packs both lists (and the pieces kept from the start-up read) into the role's two
// partner strings.
void PackInto(const services::PartnerBag& bag, core::Player& role);

// Rebuilds both lists from the role's two strings (`InitEquipmentList`, then
// `InitItemList`). A piece (or a string) that does not read is skipped and kept for the
// next save; each is one line of the report. The readable pieces always load.
std::vector<std::string> LoadFrom(services::PartnerBag& bag, const core::Player& role);

// Whether the partner record is still to be made at start-up: only while its marker is
// clear and it was never made (no worn slots). A record of an older save that was made
// gets its marker here. The partner's name plays no part.
bool IsNewPartner(core::PlayerCopy& partner);

}  // namespace partner
