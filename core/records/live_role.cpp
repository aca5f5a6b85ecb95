/*
 * Keeps one shared role pointer in a function-local static that the LiveRole accessors defined
 * here all go through; with nothing set, Get prints to stderr and aborts, while Find returns null.
 */
#include "core/records/live_role.hpp"

#include <cstdio>
#include <cstdlib>

namespace core {

namespace {
std::shared_ptr<Player>& Slot() {
    static std::shared_ptr<Player> player;
    return player;
}
}  // namespace

Player& LiveRole::Get() {
    Player* player = Slot().get();
    if (player == nullptr) {
        std::fputs("LiveRole::Get: no live role is set\n", stderr);
        std::abort();
    }
    return *player;
}

Player* LiveRole::Find() { return Slot().get(); }

const std::shared_ptr<Player>& LiveRole::Shared() { return Slot(); }

void LiveRole::Set(std::shared_ptr<Player> player) { Slot() = std::move(player); }

}  // namespace core
