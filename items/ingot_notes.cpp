/*
 * Looks the note up by id, offers it to the bag and, when the bag accepts, charges the live role;
 * without a role nothing happens.
 */
#include "items/ingot_notes.hpp"

#include <optional>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"

namespace items {

namespace {

constexpr const char* kNoteId = "6001339";
constexpr int kNotes = 25000;
constexpr float kIngots = 2.5e8f;
constexpr int kIngotReason = 121;

}  // namespace

bool NewMethod6() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return false;
    std::optional<core::Item> note = services::Services().catalogue().GetItem(kNoteId, 1);
    if (!services::Services().bag().AddItem(note ? &*note : nullptr, true, kNotes, 1)) return false;
    // AddYB has no separate charge here: a negative amount takes ingots.
    role->AddYB(-kIngots, kIngotReason);
    return true;
}

}  // namespace items
