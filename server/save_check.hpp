// Checks on a player's own save strings before they are stored: each must restore.
// playerData1 is the role string, playerData2 the equipment bag, playerData3 the item
// bag (see core/save/save_strings.hpp). A string is decoded with its inflated size
// taken from the memory budget first (the size the gzip trailer states, refused above
// the limit), and its text is then checked against its record type by a pass that
// builds neither the records nor a document.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "server/memory_budget.hpp"
#include "server/shared_records.hpp"

namespace server {

enum class SaveStringKind { Role, EquipmentBag, ItemBag };

// The kind a save field holds: playerData1 the role, 2 the equipment bag, 3 the item bag.
SaveStringKind SaveStringKindOf(std::string_view field);

struct SaveCheck {
    bool ok = false;
    bool busy = false;  // the memory budget had no room in time; try again later
    std::string error;  // "<field>: <reason>" when refused
};

SaveCheck CheckOwnSaveString(std::string_view field, std::string_view value,
                             const UploadLimits& limits, MemoryBudget& budget);

// The inflated text of a save string (Base64 of one gzip member), its size taken from
// the budget while held; for the checks above and the shared records' readers.
struct InflatedText {
    bool ok = false;
    bool busy = false;
    std::string error;
    std::string text;
    MemoryBudget::Lease lease;
};
// asTheGameReads: ill-formed UTF-8 is turned into U+FFFD as the game reads it; false
// leaves the bytes as inflated (for a check that proves them well formed on its way).
InflatedText InflateSaveString(std::string_view value, std::size_t maxBytes, MemoryBudget& budget,
                               bool asTheGameReads = true);

// The text of a bag string read as the game reads it: records separated by "#"
// (empty pieces skipped), each checked as the record type of the kind. "" or the reason.
// padded: the text is followed by the check's padding (see
// recordcheck::CheckRecordText).
std::string CheckBagText(SaveStringKind kind, std::string_view text, bool padded = false);

}  // namespace server
