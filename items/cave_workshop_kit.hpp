// Small helpers of the workshop's pages: nodes of the game screen, buttons, dialogs with
// a confirm action, coloured names and whole numbers.
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/equipment.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "items/equipment_make.hpp"

namespace items {

inline services::Hub& Hub() { return services::Services().hub(); }
inline services::Bag& BagFace() { return services::Services().bag(); }

// A node under the main canvas ("Other/Make/Level").
inline engine::Node* ScreenNode(std::string_view path) {
    return services::Services().screen().FindNode(path);
}

inline void Changed() {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
}

inline void Show(engine::Node* node, bool shown) {
    if (node) node->SetActive(shown);
    Changed();
}
inline void Show(std::string_view path, bool shown) { Show(ScreenNode(path), shown); }

inline void SetText(engine::Node* node, const std::string& text) {
    if (!node) return;
    if (auto* t = node->GetComponent<engine::Text>()) {
        t->text = text;
    } else if (engine::Node* label = node->Find("Text")) {
        if (auto* lt = label->GetComponent<engine::Text>()) lt->text = text;
    }
    Changed();
}

// Replaces every listener of the button with `action`.
inline void Rebind(engine::Node* node, std::function<void()> action) {
    auto* b = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!b) return;
    b->onClick.RemoveAllListeners();
    if (action) b->onClick.AddListener(std::move(action));
}
inline void Rebind(std::string_view path, std::function<void()> action) {
    Rebind(ScreenNode(path), std::move(action));
}

inline void SetInteractable(engine::Node* node, bool on) {
    if (auto* b = node ? node->GetComponent<engine::Button>() : nullptr) b->interactable = on;
}

// A dialog whose confirm control "Return" runs `action`; nothing when no dialog was made.
inline void Confirm(const std::string& text, std::function<void()> action) {
    engine::Node* dialog = Hub().ShowTip(text);
    if (dialog) Rebind(dialog->Find("Return"), std::move(action));
}

inline void Roll(const std::string& text) { Hub().ShowRollTip(text); }
inline void Tip(const std::string& text) { Hub().ShowTip(text); }
inline void TipALL(const std::string& text) { Hub().ShowTipALL(text); }
inline void SaveLocal() { services::Services().saves().SaveGame(false); }

inline int64_t Whole(double v) { return static_cast<int64_t>(std::trunc(v)); }
inline std::string Num(int64_t v) { return std::to_string(v); }
inline std::string Myriad(double v) { return services::Services().screen().ConvertNum2(v); }

// The coloured name of a piece: by its stars (god gear has its own colour).
inline std::string Colored(const core::Equipment& e) {
    core::Item shown;
    shown.nickName = e.nickName;
    shown.quality = static_cast<float>(StarCount(e.qualityName));
    return Hub().GetQualityColor(shown);
}
inline std::string Colored(const core::Item& item) { return Hub().GetQualityColor(item); }
// The coloured name of an item by its name: the bag's stack, else the library's entry.
inline std::string ColoredName(const std::string& name) {
    if (core::Item* s = BagFace().GetBagItem(name)) return Colored(*s);
    if (auto lib = services::Services().catalogue().GetItem(name, 0)) return Colored(*lib);
    return name;
}
// The name coloured as quality q.
inline std::string ColoredAs(const std::string& name, float q) {
    core::Item shown;
    shown.nickName = name;
    shown.quality = q;
    return Hub().GetQualityColor(shown);
}

inline core::Item* Stack(std::string_view name) { return BagFace().GetBagItem(name); }
inline float Amount(std::string_view name) {
    core::Item* s = Stack(name);
    return s ? s->count : 0.0f;
}
// Grants or takes `count` of the library item `name`; false when the bag refused.
inline bool Give(const std::string& name, int64_t count, int32_t source) {
    if (count <= 0) return true;
    auto lib = services::Services().catalogue().GetItem(name, 0);
    return BagFace().AddItem(lib ? &*lib : nullptr, true, static_cast<int32_t>(count), source);
}
inline bool Take(const std::string& name, int64_t count, int32_t source) {
    if (count <= 0) return true;
    core::Item* s = Stack(name);
    if (!s) return false;
    const core::Item copy = *s;
    return BagFace().AddItem(&copy, false, static_cast<int32_t>(count), source);
}

// The bag's pieces and stacks; empty while no bag exists.
inline std::span<core::Equipment> Pieces() {
    std::vector<core::Equipment>* list = BagFace().equipmentList();
    return list ? std::span<core::Equipment>(*list) : std::span<core::Equipment>();
}
inline std::span<core::Item> Stacks() {
    std::vector<core::Item>* list = BagFace().itemList();
    return list ? std::span<core::Item>(*list) : std::span<core::Item>();
}
inline bool BagFull(const core::Player& p) {
    return p.log.maxBagCount <= static_cast<float>(Pieces().size());
}

// A whole number typed by the player; 0 when the text is not one.
int32_t ReadInt(const std::string& text);

}  // namespace items
