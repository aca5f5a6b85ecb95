// What the outer domain's pages and the repair tools share: the live role, dialogs with
// a confirmation on their "Return" button, bag stacks by name, and switching the city
// panel to one page.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace core {
struct Item;
struct Player;
}  // namespace core
namespace engine {
class Component;
class Node;
}  // namespace engine

namespace domain::kit {

// The live role; null before a role is loaded.
core::Player* Role();
// A dialog, also a rolling toast when `toast`; the dialog made or null.
engine::Node* Say(const std::string& text, bool toast);
// Binds the "Return" button of `dialog` (earlier handlers cleared) to close the dialog
// and run `action` while `owner` still lives.
void Confirm(engine::Node* dialog, engine::Component& owner, std::function<void()> action);
// The count of the bag's stack of that name; 0 without one.
float Held(std::string_view name);
// The coloured name of the catalogue item of that name; the name itself without one.
std::string Colored(std::string_view name);
// Takes `count` of the bag's stack of that name (source `source`); false, and nothing
// taken, when the bag holds fewer or refuses.
bool Take(std::string_view name, int32_t count, int32_t source);
// Grants `count` of the catalogue item of that name; false when none was granted.
bool Grant(std::string_view name, int32_t count, int32_t source);
// Shows the city panel "Fight/CityPanel" with only page `page` of its pages shown, as
// the hub leaves it when it opens that page.
void ShowCityPage(std::string_view page);
// The component `T` of the game screen's node at `path`, added the first time; null
// without the node.
template <class T>
T* On(std::string_view path);

}  // namespace domain::kit

#include "domain/page_kit_impl.hpp"
