/*
 * Wraps the hub, node and widget calls of the fight screens so that a missing hub, node or
 * component turns the call into a no-op, and converts numbers to and from text with defined
 * results for odd input. The node helpers go through Widget, which does both the null check and
 * the component lookup. ParseInt32 narrows what ParseWhole reads.
 */
#include "combat/fight_ui.hpp"

#include <limits>

#include "engine/runtime.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace combat {

engine::Node* Dialog(const std::string& text) {
    ScreenHub* hub = ScreenHub::instance;
    return hub ? hub->ShowTip(text) : nullptr;
}

void Toast(const std::string& text) {
    if (ScreenHub* hub = ScreenHub::instance) hub->ShowRollTip(text);
}

void Save() { services::Services().saves().SaveGame(false); }

void SetText(engine::Text* label, const std::string& text) {
    if (label) label->text = text;
}

void SetText(engine::Node* n, const std::string& text) { SetText(Widget<engine::Text>(n), text); }

void SetActive(engine::Node* n, bool active) {
    if (n) n->SetActive(active);
}

void OnClick(engine::Node* n, std::function<void()> fn) {
    if (auto* b = Widget<engine::Button>(n)) b->onClick.AddListener(std::move(fn));
}

// Listeners add up, so binding again through OnClick would run the handler once per binding;
// clearing first keeps it at one.
void Rebind(engine::Node* n, std::function<void()> fn) {
    if (auto* b = Widget<engine::Button>(n)) {
        b->onClick.RemoveAllListeners();
        b->onClick.AddListener(std::move(fn));
    }
}

void SetInteractable(engine::Node* n, bool on) {
    if (auto* b = Widget<engine::Button>(n)) b->interactable = on;
}

int64_t Whole64(double v) {
    // The constant below is 2 to the 63rd, the first double too large for the type. NaN and
    // out-of-range values must be caught before the cast, which is undefined for them.
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

int64_t Whole64(float v) { return Whole64(static_cast<double>(v)); }

float Fill(float f) {
    // NaN fails both comparisons below and would otherwise be returned as it is.
    if (std::isnan(f)) return 0;
    return f < 0 ? 0 : (f > 1 ? 1 : f);
}

std::string FloatText(float v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

std::optional<int64_t> ParseWhole(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars takes a minus but no plus, so one plus is removed here. A lone "+" then leaves
    // nothing to parse and gives none, as do "12a" and a number beyond 64 bits.
    if (text.front() == '+') text.remove_prefix(1);
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

std::optional<int32_t> ParseInt32(std::string_view text) {
    std::optional<int64_t> v = ParseWhole(text);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

}  // namespace combat
