/*
 * Turns SDL events into actions on the tree's widgets. Handle sends an event to a handler; Press
 * hit-tests through the scene view and notes in node handles what the press concerns, Move drags
 * those nodes, and Release clears them and carries out the click. Hover, press, focus and the open
 * drop-down live in the Interaction shared with the window. Coordinates are window pixels, and the
 * last pointer position is updated after a move has used it, since deltas are measured from it.
 */
#include "app/window/input.hpp"

#include <algorithm>
#include <cmath>

#include "app/window/theme.hpp"

namespace app::window {

namespace {

using engine::Node;

// Accepts a null node and answers null for a missing, inactive or disabled component, so callers
// can chain lookups and test one pointer.
template <class T>
T* Live(const Node* n) {
    if (!n) return nullptr;
    T* c = n->GetComponent<T>();
    return c && c->IsActiveAndEnabled() ? c : nullptr;
}

// The node that handles a click: the nearest of the hit node and its parents with a
// clickable control.
Node* ClickTarget(Node* n) {
    // A disabled control is passed over in favour of an enabled one above it. Whether a control is
    // interactable is not asked here, so a greyed-out toggle still takes the press instead of
    // letting it through to its parent.
    for (; n; n = n->parent()) {
        if (Live<engine::Button>(n) || Live<engine::Toggle>(n) || Live<engine::InputField>(n) ||
            Live<engine::Dropdown>(n) || Live<engine::Slider>(n) || Live<engine::Scrollbar>(n)) {
            return n;
        }
    }
    return nullptr;
}

template <class T>
Node* Nearest(Node* n) {
    for (; n; n = n->parent()) {
        if (Live<T>(n)) return n;
    }
    return nullptr;
}

constexpr float kDragThreshold = 10;  // pixels before a press becomes a drag of its scroll view

}  // namespace

// The delta is taken from lastX_ and lastY_, so callers must invoke this before updating them.
// With a window 960 high, y = 100 is reported as 860, and a move downwards gives a negative y
// delta.
engine::PointerData InputRouter::Pointer(float x, float y) const {
    // As the toolkit reports it: pixels from the bottom-left corner.
    engine::PointerData d{{x, windowHeight - y}, {x - lastX_, -(y - lastY_)}, {}};
    // Canvas units are pixels divided by the scale of the pressed node's item, so 300 pixels at
    // scale 1.5 become 200. A node without an item, or with a scale of zero, uses 1 and avoids the
    // division by zero.
    const ViewItem* item = pointerNode_ ? view_.Find(pointerNode_.get()) : nullptr;
    const float scale = item && item->scale > 0 ? item->scale : 1.f;
    d.canvasPosition = {d.position.x / scale, d.position.y / scale};
    return d;
}

void InputRouter::Forget() {
    // This test comes first so that a field about to be destroyed is dropped without a Submit. A
    // field that is merely hidden reaches Unfocus below and ends its edit normally.
    if (state_.focused && state_.focused->IsDestroyPending()) state_.focused = {};
    if (state_.openDropdown && !state_.openDropdown->activeInHierarchy()) state_.openDropdown = {};
    if (state_.focused && !state_.focused->activeInHierarchy()) Unfocus();
}

void InputRouter::Focus(Node* field) {
    // Pressing the field that already has the focus must not submit it or discard its composition.
    if (state_.focused.get() == field) return;
    Unfocus();
    state_.focused = field;
    state_.composition.clear();
    state_.caretOn = true;
    if (textHook_ && field) {
        const ViewItem* item = view_.Find(field);
        textHook_(true, item ? item->rect : Rect{});
    }
}

void InputRouter::Unfocus() {
    // The focus is cleared before Submit runs, so a handler that ends typing again finds no field
    // and cannot submit twice. Without a focused field the hook is still told that typing is off.
    Node* was = state_.focused.get();
    state_.focused = {};
    state_.composition.clear();
    if (textHook_) textHook_(false, {});
    if (auto* f = Live<engine::InputField>(was)) f->Submit(f->text());
}

void InputRouter::DragSlider(Node& node, float x) {
    auto* slider = Live<engine::Slider>(&node);
    const ViewItem* item = view_.Find(&node);
    if (!slider || !item || !slider->interactable) return;
    // The knob's centre travels from one radius inside the left edge to one radius inside the
    // right. At height 50 and scale 1 the radius is 16, so a slider 232 wide has 200 pixels of
    // travel, and a pointer 116 from the left gives t = 0.5.
    float knobR = std::min(item->rect.h * 0.32f, 20 * item->scale);
    float w = std::max(1.f, item->rect.w - 2 * knobR);
    float t = std::clamp((x - item->rect.x - knobR) / w, 0.f, 1.f);
    slider->SetValue(slider->minValue + t * (slider->maxValue - slider->minValue));
}

void InputRouter::DragScrollbar(Node& node, float x, float y) {
    auto* bar = Live<engine::Scrollbar>(&node);
    const ViewItem* item = view_.Find(&node);
    if (!bar || !item) return;
    float size = std::clamp(bar->size, 0.05f, 1.f);
    float value;
    if (bar->vertical) {
        float hh = item->rect.h * size;
        float free = std::max(1.f, item->rect.h - hh);
        // The middle of the handle is put under the pointer, and value 1 is the top, hence the
        // inversion. For a bar 400 high with size 0.25 the handle is 100 and the free travel 300,
        // so y at 125 gives 1 - 75/300 = 0.75.
        value = 1.f - std::clamp((y - item->rect.y - hh / 2) / free, 0.f, 1.f);
    } else {
        float ww = item->rect.w * size;
        float free = std::max(1.f, item->rect.w - ww);
        value = std::clamp((x - item->rect.x - ww / 2) / free, 0.f, 1.f);
    }
    bar->SetValue(value);
    // The scroll view it belongs to follows.
    if (Node* owner = node.parent()) {
        if (auto* scroll = Live<engine::ScrollRect>(owner); scroll && bar->vertical) {
            scroll->SetVerticalNormalizedPosition(value);
        }
    }
}

void InputRouter::Press(float x, float y) {
    down_ = true;
    downX_ = lastX_ = x;
    downY_ = lastY_ = y;
    scrolling_ = false;
    // Handles left from an earlier press must go before the early returns below, or a later move
    // could drag the wrong node.
    pointerNode_ = {};
    scrollNode_ = {};
    dragNode_ = {};
    state_.pressed = {};

    // An open drop-down takes the press: a row picks, anything else closes it.
    if (Node* open = state_.openDropdown.get()) {
        const auto& rows = view_.dropdownRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].Contains(x, y)) {
                // The list is closed before SetValue, so a change handler already sees it closed.
                state_.openDropdown = {};
                state_.dropdownHot = -1;
                if (auto* d = Live<engine::Dropdown>(open); d && d->interactable)
                    d->SetValue(static_cast<int>(i));
                // With the press cancelled, the matching Release returns at once and does not
                // click what lies under the list.
                down_ = false;
                return;
            }
        }
        state_.openDropdown = {};
        state_.dropdownHot = -1;
        down_ = false;
        return;
    }

    const ViewItem* hit = view_.Hit(x, y);
    Node* node = hit ? hit->node : nullptr;
    Node* target = ClickTarget(node);
    // A press on empty space or on another kind of control ends typing. For another input field,
    // Focus does this itself before it moves on.
    if (!Live<engine::InputField>(target)) Unfocus();
    if (!node) return;

    if (Node* p = Nearest<engine::PointerEvents>(node)) {
        // Set before Pointer is called, because Pointer takes the canvas scale from this node.
        pointerNode_ = p;
        Live<engine::PointerEvents>(p)->onPointerDown.Invoke(Pointer(x, y));
    }
    // Noted even when no control was hit, so a scroll view can be dragged by its plain content.
    if (Node* s = Nearest<engine::ScrollRect>(node)) scrollNode_ = s;
    if (!target) return;
    state_.pressed = target;
    if (auto* f = Live<engine::InputField>(target); f && f->interactable) Focus(target);
    if (Live<engine::Slider>(target)) {
        // A slider or scroll bar jumps to the pointer at the press, and having a drag node keeps
        // Move from scrolling the view around it.
        dragNode_ = target;
        DragSlider(*target, x);
    } else if (Live<engine::Scrollbar>(target)) {
        dragNode_ = target;
        DragScrollbar(*target, x, y);
    }
}

bool InputRouter::Move(float x, float y) {
    bool changed = false;
    if (state_.openDropdown) {
        int hot = -1;
        const auto& rows = view_.dropdownRows();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (rows[i].Contains(x, y)) hot = static_cast<int>(i);
        }
        changed = hot != state_.dropdownHot;
        state_.dropdownHot = hot;
    }
    const ViewItem* hit = view_.Hit(x, y);
    // Controls are compared, not raw hits, so crossing from a button's label to its background is
    // no change.
    Node* hovered = hit ? ClickTarget(hit->node) : nullptr;
    changed = changed || hovered != state_.hovered.get();
    state_.hovered = hovered;
    if (!down_) {
        lastX_ = x;
        lastY_ = y;
        return changed;
    }
    if (Node* p = pointerNode_.get()) {
        if (auto* pe = Live<engine::PointerEvents>(p)) pe->onDrag.Invoke(Pointer(x, y));
    }
    if (Node* d = dragNode_.get()) {
        if (Live<engine::Slider>(d))
            DragSlider(*d, x);
        else
            DragScrollbar(*d, x, y);
    } else if (Node* s = scrollNode_.get()) {
        // The distance is measured from the press point, so many small moves add up. An offset of
        // 6 by 8 is exactly 10 and does not start the drag yet.
        if (!scrolling_ && std::hypot(x - downX_, y - downY_) > kDragThreshold) {
            // The press becomes a drag of the scroll view: no click at its end.
            scrolling_ = true;
            state_.pressed = {};
        }
        if (scrolling_) {
            auto* scroll = Live<engine::ScrollRect>(s);
            const ScrollView* sv = scroll ? view_.ScrollOf(scroll) : nullptr;
            if (sv && scroll->vertical) {
                float range = sv->contentHeight - sv->view.h;
                if (range > 0) {
                    // The position runs over the hidden height: with 1500 of content in a view of
                    // 500, dragging down 50 pixels adds 0.05. Using the last move's delta keeps
                    // the content from jumping by the threshold when scrolling starts.
                    scroll->SetVerticalNormalizedPosition(scroll->verticalNormalizedPosition() +
                                                          (y - lastY_) / range);
                }
            }
        }
    }
    lastX_ = x;
    lastY_ = y;
    return true;
}

void InputRouter::Release(float x, float y) {
    if (!down_) return;
    down_ = false;
    // Runs before the handles are cleared, since Pointer still needs pointerNode_.
    if (Node* p = pointerNode_.get()) {
        if (auto* pe = Live<engine::PointerEvents>(p)) pe->onPointerUp.Invoke(Pointer(x, y));
    }
    Node* pressed = state_.pressed.get();
    // The press is over before a click handler runs, so a handler that rebuilds the tree leaves no
    // old press behind.
    state_.pressed = {};
    pointerNode_ = {};
    dragNode_ = {};
    scrollNode_ = {};
    if (!pressed || scrolling_) return;
    const ViewItem* hit = view_.Hit(x, y);
    if (!hit || ClickTarget(hit->node) != pressed) return;  // released elsewhere: no click
    if (auto* b = Live<engine::Button>(pressed)) {
        b->Press();
    } else if (auto* t = Live<engine::Toggle>(pressed)) {
        if (t->interactable) t->SetIsOn(!t->isOn());
    } else if (auto* d = Live<engine::Dropdown>(pressed)) {
        if (d->interactable && !d->options.empty()) {
            state_.openDropdown = pressed;
            state_.dropdownHot = -1;
        }
    }
}

void InputRouter::Wheel(float dy) {
    const ViewItem* hit = view_.Hit(lastX_, lastY_);
    Node* s = hit ? Nearest<engine::ScrollRect>(hit->node) : nullptr;
    auto* scroll = Live<engine::ScrollRect>(s);
    const ScrollView* sv = scroll ? view_.ScrollOf(scroll) : nullptr;
    if (!sv || !scroll->vertical) return;
    float range = sv->contentHeight - sv->view.h;
    // Content that fits has nothing to scroll, and the range is a divisor below.
    if (range <= 0) return;
    float step = theme::kScrollStep * (hit ? hit->scale : 1.f);
    scroll->SetVerticalNormalizedPosition(scroll->verticalNormalizedPosition() + dy * step / range);
}

void InputRouter::Type(const std::string& text) {
    auto* f = Live<engine::InputField>(state_.focused.get());
    state_.composition.clear();
    if (!f || !f->interactable) return;
    std::string clean;
    // Typed and pasted text stays on one line. Dropping single bytes is harmless to UTF-8, whose
    // multi-byte characters contain no such bytes.
    for (char c : text) {
        if (c != '\n' && c != '\r') clean += c;
    }
    f->SetText(f->text() + clean);
}

void InputRouter::Key(const SDL_KeyboardEvent& key) {
    SDL_Keycode k = key.keysym.sym;
    bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
    // One press undoes one thing: the open list, else the typing, else it counts as the back key.
    if (k == SDLK_ESCAPE || k == SDLK_AC_BACK) {
        if (state_.openDropdown) {
            state_.openDropdown = {};
        } else if (state_.focused) {
            Unfocus();
        } else {
            back_ = true;
        }
        return;
    }
    auto* f = Live<engine::InputField>(state_.focused.get());
    if (!f) return;
    if (!state_.composition.empty()) return;  // the IME has the keys while composing
    if (k == SDLK_BACKSPACE) {
        std::string t = f->text();
        size_t n = engine::Utf8Length(t);
        if (n > 0) f->SetText(engine::Utf8Prefix(t, n - 1));
    } else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) {
        Unfocus();
    } else if (ctrl && k == SDLK_v && clipboard_) {
        Type(clipboard_->Get());
    } else if (ctrl && k == SDLK_c && clipboard_) {
        clipboard_->Set(f->text());
    }
}

bool InputRouter::Handle(const SDL_Event& e) {
    hovering_ = false;
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            Press(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            return true;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return false;
            Release(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            return true;
        case SDL_MOUSEMOTION: {
            const bool pressing = down_;
            const bool changed =
                Move(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            hovering_ = !pressing;
            return changed || pressing;
        }
        case SDL_MOUSEWHEEL: {
            // The whole-notch value is the fallback when no precise one is reported; flipped
            // scrolling has its sign turned back so both kinds scroll alike.
            float dy = e.wheel.preciseY != 0 ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
            if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
            Wheel(dy);
            return true;
        }
        case SDL_TEXTINPUT:
            Type(e.text.text);
            return true;
        case SDL_TEXTEDITING:
            if (state_.focused) state_.composition = e.edit.text;
            return true;
        case SDL_KEYDOWN:
            Key(e.key);
            return true;
        default:
            return false;
    }
}

}  // namespace app::window
