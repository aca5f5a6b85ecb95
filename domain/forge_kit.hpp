// What the forge's and the cornucopia's operations share: the faces they use, item lookups
// and grants through the bag, coloured names, numbers in myriad units and the main
// dialog's confirmation.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/item.hpp"
#include "data/services/game_services.hpp"

namespace engine {
class Node;
}  // namespace engine

namespace domain::kit {

inline services::GameServices& S() { return services::Services(); }

// A library copy of the item of that name (`byId` false) or id; none without one.
std::optional<core::Item> Library(std::string_view key, bool byId = false);
// The item of that name or id in its quality colour; the bare key without a library entry.
std::string Coloured(std::string_view key, bool byId = false);
std::string Coloured(const core::Item& item);
// The count the bag holds of that item (0 without a stack).
float Held(std::string_view key, bool byId = false);
// Adds (`count` above 0) or takes `count` of the library item through the bag's one path
// with source code 1; false when the catalogue lacks it or the bag refused.
bool Move(std::string_view key, bool byId, int64_t count);
// Takes the whole stack of that name out of the bag, whatever its size (the bag's path
// moves 100,000 less of a large count, which would leave part of a pile that was already
// counted); the count taken, 0 without a stack.
float TakeWhole(std::string_view name);
// Whether the bag takes grants of these items (each a library key, by name or id); a
// refusal is shown.
bool Room(std::initializer_list<std::pair<std::string_view, bool>> grants);
// A number in myriad units (`UIManager.ConvertNum2`).
std::string Myriad(double number);
// A count as the game writes a float.
std::string Count(float count);
// Binds `action` to the dialog's "Return": the press closes the dialog and runs it.
void Confirm(engine::Node* dialog, std::function<void()> action);

}  // namespace domain::kit
