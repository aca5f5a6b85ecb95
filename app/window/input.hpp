#pragma once
// Window input to widgets: a press and release on the same control is a click (a
// button fires once, a toggle flips, a drop-down opens), a drag moves a slider, a
// scroll bar or a scroll view, the wheel scrolls, typed and composed (IME) text goes
// to the focused input field, Escape is the back key. Input goes to the topmost node
// that catches it, so a full-screen blocker or a modal dialog eats what lies beneath.
#include <SDL.h>

#include <functional>

#include "app/window/scene_view.hpp"
#include "engine/services/clipboard.hpp"

namespace app::window {

class InputRouter {
public:
    InputRouter(SceneView& view, Interaction& state) : view_(view), state_(state) {}

    void SetClipboard(engine::Clipboard* clipboard) { clipboard_ = clipboard; }
    // Called when typing starts (with the field's rectangle, for the IME) or stops.
    void OnTextInput(std::function<void(bool on, const Rect& field)> hook) {
        textHook_ = std::move(hook);
    }

    // Returns true when the event may change what is shown.
    bool Handle(const SDL_Event& event);
    // The last event handled was the pointer passing over the window without a press:
    // what it changes (the highlight under it) is shown, but nobody is interacting.
    bool OnlyHovering() const { return hovering_; }
    // A press is held: each move drags.
    bool Pressing() const { return down_; }
    // The back key was pressed since the last call.
    bool TakeBack() { return std::exchange(back_, false); }
    // Ends typing (the field's end-of-edit fires), e.g. when the screen changes under it.
    void Unfocus();
    // Drops references to nodes that are gone.
    void Forget();

    float windowHeight = 0;  // for pointer positions measured from the bottom

private:
    void Press(float x, float y);
    // Whether the move changes what is shown: the control or drop-down row under the
    // pointer, or what a press in progress drags.
    bool Move(float x, float y);
    void Release(float x, float y);
    void Wheel(float dy);
    void Key(const SDL_KeyboardEvent& key);
    void Type(const std::string& text);
    void Focus(engine::Node* field);
    engine::PointerData Pointer(float x, float y) const;
    void DragSlider(engine::Node& node, float x);
    void DragScrollbar(engine::Node& node, float x, float y);

    SceneView& view_;
    Interaction& state_;
    engine::Clipboard* clipboard_ = nullptr;
    std::function<void(bool, const Rect&)> textHook_;
    bool back_ = false;
    bool hovering_ = false;

    // The press in progress.
    bool down_ = false;
    float downX_ = 0, downY_ = 0, lastX_ = 0, lastY_ = 0;
    engine::NodeHandle pointerNode_;  // a PointerEvents node
    engine::NodeHandle scrollNode_;   // the scroll view under the press
    engine::NodeHandle dragNode_;     // a slider or a scroll bar being dragged
    bool scrolling_ = false;
};

}  // namespace app::window
