/*
 * Guards the panels' work on nodes and items against absent parts: a null node, a node without the
 * widget or an unknown item name makes a helper do nothing or fall back. The node helpers change
 * widgets in place, the item helpers go through the catalogue, hub and bag of the shared services.
 */
#include "modes/realm_kit.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/records/item.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"

namespace modes::kit {

void SetText(engine::Node* n, const std::string& text) {
    if (!n) return;
    auto* label = n->GetComponent<engine::Text>();
    if (!label) {
        engine::Node* child = n->Find("Text");
        label = child ? child->GetComponent<engine::Text>() : nullptr;
    }
    if (label) label->text = text;
}

void SetActive(engine::Node* n, bool on) {
    if (n) n->SetActive(on);
}

void SetInteractable(engine::Node* n, bool on) {
    if (auto* b = n ? n->GetComponent<engine::Button>() : nullptr) b->interactable = on;
}

// Old listeners go first, so binding the same button again does not run the action twice per
// press.
void Rebind(engine::Node* n, std::function<void()> fn) {
    if (auto* b = n ? n->GetComponent<engine::Button>() : nullptr) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(fn));
    }
}

void Confirm(engine::Node* dialog, std::function<void()> action) {
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    auto* button = ret ? ret->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    button->onClick.RemoveAllListeners();
    // A handle instead of the raw pointer, since the dialog may be gone by the time of the press;
    // the action then runs all the same.
    engine::NodeHandle own(dialog);
    button->onClick.AddListener([own, action] {
        if (engine::Node* d = own.get()) d->runtime()->Destroy(d);
        action();
    });
}

void Redraw() {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
}

std::string ColouredName(std::string_view name) {
    std::optional<core::Item> item = S().catalogue().GetItem(name, 0);
    return item ? S().hub().GetQualityColor(*item) : std::string(name);
}

bool Grant(std::string_view name, int64_t count, int32_t source) {
    if (count <= 0) return false;
    std::optional<core::Item> item = S().catalogue().GetItem(name, 0);
    if (!item) return false;
    // A larger count is cut to the 32-bit maximum: 3000000000 becomes 2147483647 instead of
    // wrapping.
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX));
    return S().bag().AddItem(&*item, true, n, source);
}

}  // namespace modes::kit
