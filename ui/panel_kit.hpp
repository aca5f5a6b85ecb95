// Small helpers shared by the game screen's panels: nodes by path under the main
// canvas, binding buttons, dialogs and toasts, the game clock's dates.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/node.hpp"

namespace engine {
class Button;
class Toggle;
class InputField;
}  // namespace engine

namespace ui::kit {

// A node under the main canvas of the game screen; null without the screen.
engine::Node* At(std::string_view path);
engine::Button* ButtonOf(engine::Node* node);

// The paths under one panel's root: PathsUnder{"Role/Gang"}("Build") is "Role/Gang/Build".
class PathsUnder {
public:
    constexpr explicit PathsUnder(std::string_view root) : root_(root) {}
    std::string operator()(std::string_view sub) const;

private:
    std::string_view root_;
};

// The component of class T on the node at `path`, added the first time it is asked for;
// null without the node.
template <class T>
T* ComponentAt(std::string_view path) {
    engine::Node* node = At(path);
    if (!node) return nullptr;
    if (T* component = node->GetComponent<T>()) return component;
    return node->AddComponent<T>();
}

// Adds `handler` to the button at `path`; false (and a log line) when it is missing.
bool Bind(std::string_view path, std::function<void()> handler, bool removeOthers = false);
bool Bind(engine::Node* node, std::function<void()> handler, bool removeOthers = false);
void Show(std::string_view path, bool shown);
bool Shown(std::string_view path);
// The label of the node (or of its child "Text").
void SetText(std::string_view path, const std::string& text);
void SetText(engine::Node* node, const std::string& text);
std::string TextOf(std::string_view path);
engine::Toggle* ToggleAt(std::string_view path);
engine::InputField* InputAt(std::string_view path);
void Tip(const std::string& text);
void Roll(const std::string& text);
void Changed();

// The game clock.
std::chrono::local_seconds Now();
// "yyyy-MM-dd" and "yyyy-MM-dd HH:mm".
std::string Day(std::chrono::local_seconds t);
std::string DayMinute(std::chrono::local_seconds t);
// Reads "yyyy-MM-dd", optionally followed by " HH:mm" and ":ss"; none when the text
// is not such a date.
std::optional<std::chrono::local_seconds> ReadDate(std::string_view text);

}  // namespace ui::kit
