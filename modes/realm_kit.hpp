// Small helpers of the immortal realm's panels: the faces they use, node texts and
// buttons, and the confirmation of a dialog.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"

namespace modes::kit {

inline services::GameServices& S() { return services::Services(); }

// The label of a node: its own text, or its child "Text"'s.
void SetText(engine::Node* n, const std::string& text);
void SetActive(engine::Node* n, bool on);
void SetInteractable(engine::Node* n, bool on);
// Replaces the button's listeners by `fn`.
void Rebind(engine::Node* n, std::function<void()> fn);
// Binds `action` to the dialog's "Return": the press closes the dialog and runs it.
void Confirm(engine::Node* dialog, std::function<void()> action);
void Redraw();
// A library copy of the item of that name, coloured by quality; the bare name without one.
std::string ColouredName(std::string_view name);
// Adds (or takes) `count` of the named item through the bag with `source`; false when the
// bag refused or the catalogue has no such item.
bool Grant(std::string_view name, int64_t count, int32_t source);

}  // namespace modes::kit
