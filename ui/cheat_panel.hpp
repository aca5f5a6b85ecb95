// The developer build's tools (the CMake option XIUXIAN_DEVELOPER_TOOLS, off by
// default; a release build compiles none of this). The cheat panel "GoldFinger" of the
// game screen: a transparency slider, an item-id field, a row of twenty buttons and the
// attribute editor "Image2". The panel's controls come from the template
// "Prefab/GoldFinger"; its two keys (G: show or hide it, Space: pause and edit the
// role's attributes) are the buttons of "Prefab/GoldFingerKeys".
#pragma once

#include <string>
#include <string_view>

#include "engine/component.hpp"

namespace core {
struct Player;
}  // namespace core

namespace engine {
class Node;
}

namespace ui {

class CheatPanel : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "GoldFinger";
    std::string_view TypeName() const override { return kTypeName; }

    // Puts the panel's controls and keys into the game screen and the component on
    // "GoldFinger"; the panel starts hidden.
    static CheatPanel* Install(engine::Node& canvas);

    core::Player* player = nullptr;

    // The G key: the tower attempts, the cover lifted, the food stacks' buttons, and the
    // panel shown or hidden.
    void GKey();
    // The Space key: pause or go on, and the attribute editor filled from the role.
    void Open();
    void ChangeAlphaA(float f);
    // One item of that id (the clipboard's text when empty) into the bag.
    void AddAnyProp(std::string id);
    // "name-count" of the input field removed from the bag (all of it with `all`).
    void RemoveItem(bool all);

private:
    void Bind();
    void Press(int position);
    void FoodButton(int position, const char* id);
    engine::Node* Part(const std::string& path) const;
};

}  // namespace ui
