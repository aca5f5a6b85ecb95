/*
 * Writes a fight's log, HP bars, names and experience onto the widgets below one bound node.
 * Widgets are looked up by path from that node at each call, so Bind must come first; without the
 * node or a widget, that part is left out. Show, Hide and ShowRollTip also ask for a redraw, the
 * other setters do not.
 */
#include "modes/realm_screen.hpp"

#include <cmath>

#include "engine/rich_text.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"

namespace modes {

namespace {

template <class T>
T* WidgetAt(const FightLogPanel& p, const std::string& path) {
    engine::Node* n = p.At(path);
    return n ? n->GetComponent<T>() : nullptr;
}

void SetText(const FightLogPanel& p, const std::string& path, const std::string& text) {
    if (auto* t = WidgetAt<engine::Text>(p, path)) t->text = text;
}

float Clamp01(double f) {
    // Both comparisons below are false for NaN, which would then reach the bar; a share of 0 / 0
    // ends as an empty bar instead.
    if (std::isnan(f)) return 0;
    return f < 0 ? 0.0f : (f > 1 ? 1.0f : static_cast<float>(f));
}

void Redraw() {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
}

}  // namespace

// A null node or an unknown prefix clears the binding, so later lookups find nothing.
void FightLogPanel::Bind(engine::Node* fight, const std::string& prefix) {
    root_ = fight ? fight->Find(prefix) : nullptr;
}

engine::Node* FightLogPanel::At(const std::string& path) const {
    engine::Node* r = root_.get();
    return r ? r->Find(path) : nullptr;
}

void FightLogPanel::Show() {
    if (engine::Node* r = root_.get()) r->SetActive(true);
    Redraw();
}

void FightLogPanel::Hide() {
    if (engine::Node* r = root_.get()) r->SetActive(false);
    Redraw();
}

void FightLogPanel::ClearLog() {
    if (auto* t = WidgetAt<engine::Text>(*this, "FightLog/Viewport/Content")) t->text.clear();
}

void FightLogPanel::ShowRollTip(const std::string& info) {
    auto* content = WidgetAt<engine::Text>(*this, "FightLog/Viewport/Content");
    if (!content) return;
    // Tested before the new line is added, so the text can pass 10000 characters by one entry; the
    // next call then starts it afresh.
    if (engine::Utf8Length(content->text) > 10000) content->text.clear();
    content->text += info + "\n";
    // The height follows the text just added, so it has to be set after the append: 30 lines make
    // 30 times lineHeight.
    if (engine::Node* box = At("FightLog/Viewport/Content"))
        box->size.y = lineHeight * static_cast<float>(content->LineCount());
    if (auto* bar = WidgetAt<engine::Scrollbar>(*this, "FightLog/Scrollbar Vertical"))
        bar->SetValue(0);
    Redraw();
}

void FightLogPanel::SetSide(bool monster, double fill, const std::string& text) {
    const std::string side = monster ? "Battle/Enemy/" : "Battle/Player/";
    if (auto* bar = WidgetAt<engine::Image>(*this, side + "HP")) bar->fillAmount = Clamp01(fill);
    SetText(*this, side + "Text", text);
}

void FightLogPanel::SetNames(const std::string& role, const std::string& monster) {
    SetText(*this, "Battle/Player/Name", role);
    SetText(*this, "Battle/Enemy/Name", monster);
}

void FightLogPanel::SetExp(double fill, const std::string& text) {
    if (auto* bar = WidgetAt<engine::Image>(*this, "Exp/Image")) bar->fillAmount = Clamp01(fill);
    SetText(*this, "Exp/Text", text);
}

void FightLogPanel::SetReturnInteractable(bool on) {
    if (auto* b = WidgetAt<engine::Button>(*this, "Return")) b->interactable = on;
}

}  // namespace modes
