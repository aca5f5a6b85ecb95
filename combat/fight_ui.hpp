// Small helpers of the fight tab's code: the hub's dialogs and toasts, labels, bars,
// buttons and the number texts the fight screen shows.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/node.hpp"
#include "engine/widgets.hpp"

namespace combat {

// A dialog of the hub, or null when none could be shown.
engine::Node* Dialog(const std::string& text);
// A toast of the hub (also a line of the big log).
void Toast(const std::string& text);
// The save request of the interface manager.
void Save();

template <class T>
T* Widget(engine::Node* n) {
    return n ? n->GetComponent<T>() : nullptr;
}
void SetText(engine::Text* label, const std::string& text);
void SetText(engine::Node* n, const std::string& text);
void SetActive(engine::Node* n, bool active);
// Adds a click listener to the node's button.
void OnClick(engine::Node* n, std::function<void()> fn);
// Replaces the button's click listeners by this one.
void Rebind(engine::Node* n, std::function<void()> fn);
void SetInteractable(engine::Node* n, bool on);

// A float cut toward zero to a 64-bit whole number; out of range gives the nearest
// limit and no number gives 0 (display only).
int64_t Whole64(float v);
int64_t Whole64(double v);
// A bar fill from 0 to 1; no number gives 0.
float Fill(float f);
// The shortest decimal text of a float, as the game writes numbers into texts ("0.2",
// "1.5", "10", "25").
std::string FloatText(float v);
// A speed multiplier as the speed list writes it.
inline std::string SpeedText(float m) { return FloatText(m); }
// A whole decimal number (optionally signed) filling the whole text.
std::optional<int64_t> ParseWhole(std::string_view text);
std::optional<int32_t> ParseInt32(std::string_view text);

}  // namespace combat
