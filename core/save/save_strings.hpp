// The three save strings, the one format of the role's progress for the local save
// file, the cloud save and the registration of a new account:
// - role string: the JSON of the role (with the partner and the worn equipment);
// - equipment-bag string: the JSON of each unworn piece followed by "#", in list order;
// - item-bag string: the JSON of each bag stack followed by "#", in list order;
// each gzipped and Base64-encoded with EncryptionCode::CompressString, so each begins
// "H4sIAAAAAAA" (an empty bag gives the gzip of the empty text).
//
// "#" separates bag records, so a "#" inside a bag record's text (a maker's name, a
// colour tag) is written as the JSON escape \u0023, which every JSON reader decodes
// back to "#". The records then never split, and older readers read them unchanged.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/codec/encryption_code.hpp"
#include "core/records/equipment.hpp"
#include "core/records/equipment2.hpp"
#include "core/records/item.hpp"
#include "core/records/item2.hpp"
#include "core/records/player.hpp"

namespace core {

struct SaveStrings {
    std::string player;     // role string
    std::string equipment;  // equipment-bag string
    std::string bag;        // item-bag string
};

std::string BuildRoleString(const Player& player);
std::string BuildEquipmentBagString(std::span<const Equipment> equipmentList);
std::string BuildItemBagString(std::span<const Item> itemList);
SaveStrings BuildSaveStrings(const Player& player, std::span<const Equipment> equipmentList,
                             std::span<const Item> itemList);

// The acceptance test on load: not empty and holding "H4sIAAAA". A role string that
// fails it means no saved role (a new game); a bag string that fails it, an empty bag.
bool IsAcceptedSaveString(std::string_view text);

// Reading a string back. An accepted string that cannot be decoded (Base64, gzip,
// cipher) or read (JSON, a field of the wrong kind) is an error naming what failed;
// a string that fails the acceptance test is not an error.
// The role: null when the string fails the acceptance test.
CodecResult<std::shared_ptr<Player>> ReadRoleString(std::string_view text);
CodecResult<std::vector<Equipment>> ReadEquipmentBagString(std::string_view text);
CodecResult<std::vector<Item>> ReadItemBagString(std::string_view text);

// All three at once. On failure `error` starts with the string that failed ("role
// string: ...", "equipment-bag string: ...", "item-bag string: ...") and the other
// strings are still read, so a caller can see every fault at once.
struct LoadedSave {
    bool ok = true;
    std::string error;  // one line per failed string
    std::shared_ptr<Player> player;
    std::vector<Equipment> equipmentList;
    std::vector<Item> itemList;
};
LoadedSave ReadSaveStrings(const SaveStrings& strings);

// The partner's two bag strings, `Player.equipmentLoad` (unworn pieces) and
// `Player.bagLoad` (item stacks): the format of the bag strings above, "#" escaped alike.
// `kept` are pieces an earlier read could not read; they are written back after the
// records, unchanged, so a save never loses them.
std::string BuildPartnerEquipmentString(std::span<const Equipment2> equipmentlist,
                                        std::span<const std::string> kept = {});
std::string BuildPartnerItemString(std::span<const Item2> itemlist,
                                   std::span<const std::string> kept = {});

// Reading a partner string never fails as a whole: the pieces that read are the list,
// each piece that does not (or the whole string, when it does not decode) is kept as it
// was and named in `errors`. Pieces of 9 characters or fewer are no records; an
// equipment record with an empty slot name is dropped.
template <class T>
struct PartnerListRead {
    std::vector<T> list;
    std::vector<std::string> kept;
    std::vector<std::string> errors;
};
PartnerListRead<Equipment2> ReadPartnerEquipmentString(std::string_view text);
PartnerListRead<Item2> ReadPartnerItemString(std::string_view text);

}  // namespace core
