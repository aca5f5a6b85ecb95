/*
 * Looks up, counts, grants and takes items for page operations, reaching the live bag and
 * catalogue through S() and keeping no state between calls. A key is a display name or an id, and
 * the byId flag picks the lookup. Changes by amount go through Move, while TakeWhole edits the
 * bag's list directly. Confirm puts such an operation behind a dialog button.
 */
#include "domain/forge_kit.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "core/progression/number_text.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"

namespace domain::kit {

std::optional<core::Item> Library(std::string_view key, bool byId) {
    return S().catalogue().GetItem(key, byId ? 1 : 0);
}

std::string Coloured(std::string_view key, bool byId) {
    std::optional<core::Item> item = Library(key, byId);
    return item ? S().hub().GetQualityColor(*item) : std::string(key);
}

std::string Coloured(const core::Item& item) { return S().hub().GetQualityColor(item); }

float Held(std::string_view key, bool byId) {
    if (byId) return S().bag().BagCountById(key);
    const core::Item* stack = S().bag().GetBagItem(key);
    return stack ? stack->count : 0.0f;
}

// A zero count succeeds before any lookup, even for an unknown key. Otherwise the sign becomes the
// add flag and the size the amount: -5 calls AddItem with false and 5.
bool Move(std::string_view key, bool byId, int64_t count) {
    if (count == 0) return true;
    std::optional<core::Item> item = Library(key, byId);
    if (!item) return false;
    // The size is held to the int32 maximum before the cast below, which could not represent a
    // larger count.
    const int64_t amount =
        std::min<int64_t>(count < 0 ? -count : count, std::numeric_limits<int32_t>::max());
    return S().bag().AddItem(&*item, count > 0, static_cast<int32_t>(amount), 1);
}

float TakeWhole(std::string_view name) {
    std::vector<core::Item>* list = S().bag().itemList();
    if (!list) return 0;
    for (auto it = list->begin(); it != list->end(); ++it) {
        if (it->nickName != name) continue;
        // The count is copied first, since erasing the stack ends the life of the item the
        // iterator points at.
        const float count = it->count;
        list->erase(it);
        return count;
    }
    return 0;
}

bool Room(std::initializer_list<std::pair<std::string_view, bool>> grants) {
    std::vector<core::Item> items;
    for (const auto& [key, byId] : grants)
        if (std::optional<core::Item> item = Library(key, byId)) items.push_back(*item);
    // Keys without a library entry were skipped above, so they ask for no room.
    return S().bag().HasRoomFor(items, "背包已满，还需要");
}

std::string Myriad(double number) { return S().screen().ConvertNum2(number); }

std::string Count(float count) { return core::progression::FloatText(count); }

void Confirm(engine::Node* dialog, std::function<void()> action) {
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    auto* button = ret ? ret->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    // Clearing the old listeners keeps a second Confirm on the same dialog from running both
    // actions on one press.
    button->onClick.RemoveAllListeners();
    // The listener may outlive the dialog, so it holds a handle and tests it on the press instead
    // of keeping the raw pointer.
    engine::NodeHandle own(dialog);
    button->onClick.AddListener([own, action = std::move(action)] {
        if (engine::Node* d = own.get()) d->runtime()->Destroy(d);
        action();
    });
}

}  // namespace domain::kit
