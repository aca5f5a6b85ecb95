// Using an item of the partner bag (`Knapsack2.UseProp`): the use gate of the item view's
// "Use" button, the effect of every usable item chosen by its name, and the table of the
// speed items that raise the game's time scale for a span of game time. Nothing here
// shows anything: a use says what the player is told and what the bag panel is to do
// (show a panel, start a speed item, flip the partner's sex), and the panel does it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/item2.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"

namespace partner {

// A speed item: the time scale it sets and how long it lasts in scaled game seconds (the
// real span is the game seconds over the factor).
struct SpeedItem {
    std::string_view nick;
    int factor = 1;
    int gameSeconds = 0;
};
extern const std::array<SpeedItem, 15> kSpeedItems;
// The speed item of this name, or null.
const SpeedItem* FindSpeedItem(std::string_view nick);

// The slot a new "天罚" or "越战越勇" takes: walking the five slots in order and skipping
// those two skills, the first slot whose level is below the lowest seen so far (from
// 99); slot 0 when none qualifies.
std::size_t ReplacedSkillSlot(const std::vector<core::SkillInfo>& slots);

// The use gate's refusal (a partner dialog), or "" when the use may go on. `tab` is the
// partner interface's current tab: speed items are for fights, not for the bag tab.
std::string UseGateRefusal(bool speedIn, const core::Item2& item, std::string_view tab);

// What one use did, and what the player is to see, in order.
struct UseResult {
    // The stack was charged (the effects ran and the bag took the units).
    bool consumed = false;
    std::vector<std::string> tips;
    std::vector<std::string> toasts;
    // The partner's top bar is to be redrawn.
    bool topBar = false;
    // A node of the partner root to show (another panel that finishes the use itself).
    std::string showNode;
    // The speed item to start, or null.
    const SpeedItem* speed = nullptr;
    // How many times the partner's sex flips (`HelloBmob2.ChangeSex`, with its toast).
    int sexChanges = 0;
};

// What a use reads and changes: the partner's bag and record, and the main role's
// sign-in list (the one effect on the main role).
struct UseTarget {
    services::PartnerBag& bag;
    core::PlayerCopy& partner;
    std::vector<std::string>& roleSignlist;
};

// Uses `usecount` of the stack holding `item`'s id. A refusal (no such stack, an empty
// one, a level too low, a locked stack) changes nothing; an effect that stops (a card
// still running, a skill book with no room, a panel that finishes the use) ends the use
// with nothing consumed. Otherwise the effects run `usecount` times and the units are
// spent through the bag's one spend path.
UseResult UseProp(const UseTarget& target, const core::Item2& item, int usecount);

}  // namespace partner
