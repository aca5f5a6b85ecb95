/*
 * Fills widgets from screen attributes, copies them, and changes their state while telling
 * listeners. Each Configure builds an AttributeReader over the attribute map, asks for the keys
 * its widget knows, and ends with Done, which turns bad values and leftover keys into a failure
 * with a message. The setters share one order: bring the value into range, store it, mark the
 * runtime changed, then fire the event, so a listener reading the widget sees the new state.
 * Configure itself fires no events and marks nothing changed.
 */
#include "engine/widgets.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/runtime.hpp"

namespace engine {

namespace {

// Reads the attributes a widget knows; anything else is an error naming it.
class AttributeReader {
public:
    // Keeps a reference to the map and the bare error pointer, so both must outlive the reader. It
    // is meant as a local inside one Configure call. The error pointer may be null; failures then
    // show only in the result of Done.
    AttributeReader(const Attributes& a, std::string* error) : attrs_(a), error_(error) {}

    void Str(const char* key, std::string& out) {
        if (auto* v = Take(key)) out = *v;
    }
    void Bool(const char* key, bool& out) {
        if (auto* v = Take(key)) {
            if (*v == "true" || *v == "1")
                out = true;
            else if (*v == "false" || *v == "0")
                out = false;
            else
                Fail(key, *v, "true or false");
        }
    }
    // Parses into a local first, so a failed read leaves the field as it was. The second half of
    // the check demands that the whole string was used: "12px" stops at the p and fails, and so
    // does "24.5" read into an int. An empty string or a number too large for N comes back with an
    // error code.
    template <class N>
    void Num(const char* key, N& out) {
        if (auto* v = Take(key)) {
            N n{};
            auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), n);
            if (ec != std::errc() || p != v->data() + v->size())
                Fail(key, *v, "a number");
            else
                out = n;
        }
    }
    void Col(const char* key, Color& out) {
        if (auto* v = Take(key)) {
            if (auto c = ParseColor(*v))
                out = *c;
            else
                Fail(key, *v, "a colour");
        }
    }
    // Call this last: a key not asked for before this point counts as unknown. A bad value is
    // reported ahead of an unknown key. Fields read before a failure keep their new values, so
    // false does not mean the widget is unchanged.
    bool Done() {
        if (!ok_) return false;
        for (auto& [k, v] : attrs_) {
            if (std::find(used_.begin(), used_.end(), k) == used_.end()) {
                if (error_) *error_ = "unknown attribute \"" + k + "\"";
                return false;
            }
        }
        return true;
    }

private:
    const std::string* Take(const char* key) {
        auto it = attrs_.find(key);
        if (it == attrs_.end()) return nullptr;
        // Noted even if the value later proves bad, because the key itself is known.
        used_.push_back(it->first);
        return &it->second;
    }
    void Fail(const char* key, const std::string& v, const char* expected) {
        // Only the first bad value writes the message. Later reads still run, but they can't
        // replace it.
        if (ok_ && error_)
            *error_ =
                std::string("attribute \"") + key + "\" is \"" + v + "\", expected " + expected;
        ok_ = false;
    }
    const Attributes& attrs_;
    std::string* error_;
    std::vector<std::string> used_;
    bool ok_ = true;
};

// Names without a row prefix mean the middle row, so "left" gives MiddleLeft. An unknown name
// returns false and leaves out untouched.
bool ReadAlign(const std::string& v, TextAlign& out) {
    static const std::pair<const char*, TextAlign> kNames[] = {
        {"upper-left", TextAlign::UpperLeft},   {"upper-center", TextAlign::UpperCenter},
        {"upper-right", TextAlign::UpperRight}, {"left", TextAlign::MiddleLeft},
        {"center", TextAlign::MiddleCenter},    {"right", TextAlign::MiddleRight},
        {"lower-left", TextAlign::LowerLeft},   {"lower-center", TextAlign::LowerCenter},
        {"lower-right", TextAlign::LowerRight},
    };
    for (auto& [name, align] : kNames) {
        if (v == name) {
            out = align;
            return true;
        }
    }
    return false;
}

// A widget may be without a node, or its node without a runtime, for example one just made by
// Clone. There is then nothing to notify, and the setters still work.
void Changed(Component& c) {
    if (c.node() && c.node()->runtime()) c.node()->runtime()->MarkChanged();
}

}  // namespace

// Copy assignment is deleted on Component; the widgets copy their own fields.
#define XX_CLONE_FIELDS(Type, ...)                   \
    std::unique_ptr<Component> Type::Clone() const { \
        auto c = std::make_unique<Type>();           \
        __VA_ARGS__                                  \
        c->SetEnabled(enabled());                    \
        return c;                                    \
    }

// Only the fields listed here reach the clone; a field added to a widget but not to its list comes
// out with its default. Event listeners are not carried over, and neither is an Animator's running
// state. The lists write private members such as value_ directly, which skips the setters and so
// fires no events.
XX_CLONE_FIELDS(Text, c->text = text; c->color = color; c->fontSize = fontSize;
                c->alignment = alignment; c->outline = outline; c->richText = richText;
                c->raycastTarget = raycastTarget;)
XX_CLONE_FIELDS(Image, c->sprite = sprite; c->color = color; c->fillAmount = fillAmount;
                c->raycastTarget = raycastTarget;)
XX_CLONE_FIELDS(Button, c->interactable = interactable; c->hideOnClick = hideOnClick;
                c->showOnClick = showOnClick;)
XX_CLONE_FIELDS(Toggle, c->interactable = interactable; c->isOn_ = isOn_;)
XX_CLONE_FIELDS(InputField, c->placeholder = placeholder; c->characterLimit = characterLimit;
                c->interactable = interactable; c->text_ = text_;)
XX_CLONE_FIELDS(Dropdown, c->options = options; c->interactable = interactable; c->value_ = value_;)
XX_CLONE_FIELDS(Scrollbar, c->size = size; c->vertical = vertical; c->value_ = value_;)
XX_CLONE_FIELDS(ScrollRect, c->contentPath = contentPath; c->horizontal = horizontal;
                c->vertical = vertical; c->position_ = position_;)
XX_CLONE_FIELDS(Slider, c->minValue = minValue; c->maxValue = maxValue;
                c->wholeNumbers = wholeNumbers; c->interactable = interactable; c->value_ = value_;)
XX_CLONE_FIELDS(PointerEvents, )
XX_CLONE_FIELDS(Animator, c->clip = clip; c->length = length;)
XX_CLONE_FIELDS(Canvas, c->sortingOrder = sortingOrder; c->overrideSorting = overrideSorting;)
XX_CLONE_FIELDS(CanvasScaler, c->referenceResolution = referenceResolution;
                c->matchWidthOrHeight = matchWidthOrHeight;)
#undef XX_CLONE_FIELDS

bool Text::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Str("text", text);
    r.Col("color", color);
    r.Num("fontSize", fontSize);
    r.Bool("outline", outline);
    r.Bool("richText", richText);
    r.Bool("raycastTarget", raycastTarget);
    // The alignment goes through a string because it is neither number, flag nor colour. Reading
    // it with Str also marks the key as used for Done. An absent or empty value keeps the current
    // alignment.
    std::string align;
    r.Str("align", align);
    if (!align.empty() && !ReadAlign(align, alignment)) {
        if (error)
            *error =
                "attribute \"align\" is \"" + align + "\", expected an alignment such as center";
        return false;
    }
    return r.Done();
}

// Plain text counts newlines plus one, so "a\nb" and "a\n" both give 2, while empty text gives 0.
// Rich text is left to CountLines.
int Text::LineCount() const {
    if (richText) return CountLines(text);
    if (text.empty()) return 0;
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

bool Image::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Str("sprite", sprite);
    r.Col("color", color);
    r.Num("fillAmount", fillAmount);
    r.Bool("raycastTarget", raycastTarget);
    return r.Done();
}

namespace {
// Empty parts are dropped: "A;;B/C;" gives "A" and "B/C". After a trailing semicolon start equals
// the list's size, where substr is still valid and yields an empty part.
std::vector<std::string> SplitPaths(const std::string& list) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t semi = list.find(';', start);
        std::string part =
            list.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
        if (!part.empty()) out.push_back(part);
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    return out;
}
}  // namespace

// Each round climbs one node and cuts the step off the path: "../../A" looks up "A" from the
// grandparent. A closing ".." has only two characters, hence the size check before remove_prefix.
// Running out of parents, or a null from, ends the loop and gives null.
Node* FindRelative(Node* from, std::string_view path) {
    Node* n = from;
    while (n && (path.substr(0, 3) == "../" || path == "..")) {
        n = n->parent();
        path.remove_prefix(path.size() >= 3 ? 3 : path.size());
    }
    return n ? n->Find(path) : nullptr;
}

bool Button::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Bool("interactable", interactable);
    std::string hide, show;
    r.Str("hide", hide);  // ";"-separated paths
    r.Str("show", show);
    // Both lists are replaced, not extended, so an absent attribute leaves its list empty.
    hideOnClick = SplitPaths(hide);
    showOnClick = SplitPaths(show);
    return r.Done();
}

// Whether the button can be pressed is decided once, at the start. Hiding the button's own node
// therefore doesn't stop the click from firing. Shows run after hides, so a node named in both
// lists ends up active. Paths that find no node are skipped.
bool Button::Press() {
    if (!CanPress()) return false;
    for (const std::string& path : hideOnClick) {
        if (Node* target = FindRelative(node(), path)) target->SetActive(false);
    }
    for (const std::string& path : showOnClick) {
        if (Node* target = FindRelative(node(), path)) target->SetActive(true);
    }
    onClick.Invoke();
    return true;
}

bool Toggle::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Bool("interactable", interactable);
    r.Bool("isOn", isOn_);
    return r.Done();
}

void Toggle::SetIsOn(bool on) {
    if (isOn_ == on) return;
    isOn_ = on;
    Changed(*this);
    onValueChanged.Invoke(on);
}

bool InputField::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Str("text", text_);
    r.Str("placeholder", placeholder);
    r.Num("characterLimit", characterLimit);
    r.Bool("interactable", interactable);
    return r.Done();
}

void InputField::SetTextWithoutNotify(const std::string& value) {
    // A limit of zero or less keeps the whole text. The test also keeps a negative limit from
    // turning into a huge size_t.
    text_ = characterLimit > 0 ? Utf8Prefix(value, static_cast<size_t>(characterLimit)) : value;
    Changed(*this);
}

// Compares the stored text, after the cut, and not the argument. With a limit of 3 and "abc"
// stored, setting "abcd" stores "abc" again and fires nothing.
void InputField::SetText(const std::string& value) {
    std::string before = text_;
    SetTextWithoutNotify(value);
    if (text_ != before) onValueChanged.Invoke(text_);
}

// onEndEdit fires even if the text stayed the same, and it gets the stored, cut text.
void InputField::Submit(const std::string& value) {
    SetText(value);
    onEndEdit.Invoke(text_);
}

bool Dropdown::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Bool("interactable", interactable);
    std::string list;
    r.Str("options", list);  // "|"-separated captions
    if (!list.empty()) {
        size_t start = 0;
        for (;;) {
            size_t bar = list.find('|', start);
            // On the last caption bar is npos, and substr trims the oversized count to the end of
            // the list. Empty captions are kept, so "a||b" makes three options. They are added
            // behind any options already present.
            options.push_back({list.substr(start, bar - start), {}});
            if (bar == std::string::npos) break;
            start = bar + 1;
        }
    }
    r.Num("value", value_);
    return r.Done();
}

// The selection goes back to 0 without firing onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    Changed(*this);
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t, {}});
    Changed(*this);
}

void Dropdown::AddOptions(const std::vector<OptionData>& more) {
    options.insert(options.end(), more.begin(), more.end());
    Changed(*this);
}

// With three options 7 becomes 2 and -1 becomes 0. With none, the inner max turns the upper bound
// of -1 into 0, since clamp needs its low bound no higher than its high one. The cast comes before
// the subtraction because an unsigned size of 0 would wrap.
void Dropdown::SetValueWithoutNotify(int v) {
    value_ = std::clamp(v, 0, std::max(0, static_cast<int>(options.size()) - 1));
    Changed(*this);
}

void Dropdown::SetValue(int v) {
    int before = value_;
    SetValueWithoutNotify(v);
    if (value_ != before) onValueChanged.Invoke(value_);
}

std::string Dropdown::CaptionText() const {
    // The options are public and Configure stores the value as read, so the index is checked here
    // before use.
    if (value_ < 0 || value_ >= static_cast<int>(options.size())) return {};
    return options[value_].text;
}

bool Scrollbar::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Num("size", size);
    r.Bool("vertical", vertical);
    r.Num("value", value_);
    return r.Done();
}

void Scrollbar::SetValue(float v) {
    // Clamping comes before the comparison, so pushing past an end already reached, such as 1.5 at
    // value 1, fires nothing.
    v = std::clamp(v, 0.f, 1.f);
    if (v == value_) return;
    value_ = v;
    Changed(*this);
    onValueChanged.Invoke(v);
}

bool ScrollRect::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Str("content", contentPath);
    r.Bool("horizontal", horizontal);
    r.Bool("vertical", vertical);
    return r.Done();
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    p.x = std::clamp(p.x, 0.f, 1.f);
    p.y = std::clamp(p.y, 0.f, 1.f);
    // One event covers both axes, and it fires when either of them moved.
    if (p == position_) return;
    position_ = p;
    Changed(*this);
    onValueChanged.Invoke(p);
}

bool Slider::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Num("minValue", minValue);
    r.Num("maxValue", maxValue);
    r.Bool("wholeNumbers", wholeNumbers);
    r.Bool("interactable", interactable);
    r.Num("value", value_);
    return r.Done();
}

void Slider::SetValue(float v) {
    // The limits are sorted because clamp needs them in order. With minValue 10 and maxValue 0, a
    // value of 12 becomes 10.
    v = std::clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    Changed(*this);
    onValueChanged.Invoke(v);
}

bool Animator::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Str("clip", clip);
    r.Num("length", length);
    return r.Done();
}

void Animator::Play(const std::string& clipName, double clipLength) {
    clip = clipName;
    length = clipLength;
    elapsed_ = 0;
    playing_ = true;
}

// Enabling rewinds to the start, and without a clip name nothing plays. Play, in contrast, starts
// whatever name it is given.
void Animator::OnEnabled() {
    elapsed_ = 0;
    playing_ = !clip.empty();
}

void Animator::Update() {
    if (!playing_) return;
    elapsed_ += runtime().time().deltaTime;
    // The small margin absorbs rounding: ten steps of 0.1 sum to just under 1.0 in double and
    // would otherwise need one more update to end a clip of length 1.
    if (elapsed_ + 1e-9 >= length) {
        // Cleared before the event, so a listener that calls Play starts a new clip that stays
        // running.
        playing_ = false;
        onClipEnd.Invoke(clip);
    }
    Changed(*this);
}

bool Canvas::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    r.Num("sortingOrder", sortingOrder);
    r.Bool("overrideSorting", overrideSorting);
    return r.Done();
}

bool CanvasScaler::Configure(const Attributes& a, std::string* error) {
    AttributeReader r(a, error);
    // Width and height are separate attributes that fill one vector, so giving just one keeps the
    // other.
    r.Num("referenceWidth", referenceResolution.x);
    r.Num("referenceHeight", referenceResolution.y);
    r.Num("match", matchWidthOrHeight);
    return r.Done();
}

void RegisterWidgets(ComponentRegistry& registry) {
    registry.Register<Text>();
    registry.Register<Image>();
    registry.Register<Button>();
    registry.Register<Toggle>();
    registry.Register<InputField>();
    registry.Register<Dropdown>();
    registry.Register<Scrollbar>();
    registry.Register<ScrollRect>();
    registry.Register<Slider>();
    registry.Register<PointerEvents>();
    registry.Register<Animator>();
    registry.Register<Canvas>();
    registry.Register<CanvasScaler>();
}

}  // namespace engine
