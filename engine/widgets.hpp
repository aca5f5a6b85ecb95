#pragma once
// The widgets of the interface, as components. Fields are public, as in the toolkit
// the game was written for; events fire the way it fired them (a value event only
// when the value changes, a click only on an interactable, active button).
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/event.hpp"
#include "engine/node.hpp"
#include "engine/rich_text.hpp"

namespace engine {

class ComponentRegistry;
void RegisterWidgets(ComponentRegistry& registry);

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
public:
    static constexpr const char* kTypeName = "Text";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;

    std::string text;
    Color color = Color::White();
    int fontSize = 24;
    TextAlign alignment = TextAlign::MiddleLeft;
    bool outline = false;
    bool richText = true;
    bool raycastTarget = false;

    std::string Shown() const { return richText ? StripTags(text) : text; }
    int LineCount() const;
};

class Image : public Component {
public:
    static constexpr const char* kTypeName = "Image";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;

    std::string sprite;  // resource path, e.g. "Sprites/Icon/1001"
    Color color = Color::White();
    float fillAmount = 1.f;
    // Catches pointer input; a full-screen image with this set blocks what lies beneath.
    bool raycastTarget = true;
};

class Button : public Component {
public:
    static constexpr const char* kTypeName = "Button";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;

    Event<> onClick;
    bool interactable = true;
    // Actions bound in the screen file, as a designer binds them: nodes to hide and to
    // show, by paths relative to the button's node ("../" goes up one node). They run
    // before the listeners and stay when code clears the listeners.
    std::vector<std::string> hideOnClick;
    std::vector<std::string> showOnClick;
    // A press by the player: fires onClick once when the button can be pressed.
    bool Press();
    bool CanPress() const { return interactable && IsActiveAndEnabled(); }
};

// A node by a path relative to `from`, where each leading "../" goes up one node.
Node* FindRelative(Node* from, std::string_view path);

class Toggle : public Component {
public:
    static constexpr const char* kTypeName = "Toggle";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;

    Event<bool> onValueChanged;
    bool interactable = true;
    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

private:
    bool isOn_ = false;
};

class InputField : public Component {
public:
    static constexpr const char* kTypeName = "InputField";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;

    Event<std::string> onValueChanged;
    Event<std::string> onEndEdit;
    std::string placeholder;
    int characterLimit = 0;  // in characters; 0 means none
    bool interactable = true;

    const std::string& text() const { return text_; }
    // Cut to the character limit; fires onValueChanged when the text changes.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    // The player finished typing: the text is set, then onEndEdit fires.
    void Submit(const std::string& value);

private:
    std::string text_;
};

class Dropdown : public Component {
public:
    static constexpr const char* kTypeName = "Dropdown";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;

    struct OptionData {
        std::string text;  // rich text
        std::string image;
    };
    std::vector<OptionData> options;
    Event<int> onValueChanged;
    bool interactable = true;

    void ClearOptions();
    void AddOptions(const std::vector<std::string>& texts);
    void AddOptions(const std::vector<OptionData>& more);
    int value() const { return value_; }
    // Clamped to the options; fires onValueChanged only when the value changes.
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    std::string CaptionText() const;

private:
    int value_ = 0;
};

class Scrollbar : public Component {
public:
    static constexpr const char* kTypeName = "Scrollbar";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;

    Event<float> onValueChanged;
    float size = 1.f;  // visible share, 0 to 1
    bool vertical = true;
    float value() const { return value_; }
    void SetValue(float v);

private:
    float value_ = 0.f;
};

class ScrollRect : public Component {
public:
    static constexpr const char* kTypeName = "ScrollRect";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;

    std::string contentPath;  // relative to this node
    bool horizontal = false;
    bool vertical = true;
    Event<Vec2> onValueChanged;

    Node* content() const { return node() ? node()->Find(contentPath) : nullptr; }
    // 0 to 1 on each axis; vertical 1 is the top, 0 the end.
    Vec2 normalizedPosition() const { return position_; }
    void SetNormalizedPosition(Vec2 p);
    float verticalNormalizedPosition() const { return position_.y; }
    void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({position_.x, y}); }

private:
    Vec2 position_{0.f, 1.f};
};

class Slider : public Component {
public:
    static constexpr const char* kTypeName = "Slider";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;

    Event<float> onValueChanged;
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    bool interactable = true;
    float value() const { return value_; }
    void SetValue(float v);

private:
    float value_ = 0.f;
};

struct PointerData {
    Vec2 position;  // window pixels from the lower-left corner
    Vec2 delta;
    // The same place in units of the root canvas the node lies in, from its lower-left
    // corner, y up: what a node placed on that canvas needs.
    Vec2 canvasPosition;
};

// Pointer events of a node, for nodes that react to press, release and drag.
class PointerEvents : public Component {
public:
    static constexpr const char* kTypeName = "PointerEvents";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    Event<PointerData> onPointerDown;
    Event<PointerData> onPointerUp;
    Event<PointerData> onDrag;
};

// Plays a named clip of a set length on scaled time and calls back at its end. It
// starts again whenever it is enabled, like the animator it stands in for.
class Animator : public Component {
public:
    static constexpr const char* kTypeName = "Animator";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;

    std::string clip;
    double length = 1.0;
    Event<std::string> onClipEnd;

    void Play(const std::string& clipName, double clipLength);
    bool playing() const { return playing_; }
    double elapsed() const { return elapsed_; }
    double normalizedTime() const { return length > 0 ? elapsed_ / length : 1.0; }

protected:
    void OnEnabled() override;
    void Update() override;

private:
    bool playing_ = false;
    double elapsed_ = 0;
};

// Sorting of a subtree drawn over its siblings.
class Canvas : public Component {
public:
    static constexpr const char* kTypeName = "Canvas";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;
    int sortingOrder = 0;
    bool overrideSorting = false;
};

// The interface scaler: the canvas is laid out at this reference resolution and
// scaled to the window.
class CanvasScaler : public Component {
public:
    static constexpr const char* kTypeName = "CanvasScaler";
    std::string_view TypeName() const override { return kTypeName; }
    std::unique_ptr<Component> Clone() const override;
    bool Configure(const Attributes& a, std::string* error) override;
    Vec2 referenceResolution{1080.f, 1920.f};
    float matchWidthOrHeight = 0.f;
};

}  // namespace engine
