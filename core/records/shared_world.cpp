/*
 * Fills a shared member row's identity from a given or live role; counters and dates keep their
 * declared defaults.
 */
#include "core/records/shared_world.hpp"

#include <string>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"

namespace core {

// The row holds copies, so later changes to the role don't reach it.
GangGroup::GangGroup(const Player& role)
    : server(std::to_string(role.Server())),
      nickname(role.nickName),
      id(role.id),
      level(role.level),
      art(role.artstr) {}

GangGroup GangGroup::FromLiveRole() {
    const Player* role = LiveRole::Find();
    return role != nullptr ? GangGroup(*role) : GangGroup();
}

}  // namespace core
