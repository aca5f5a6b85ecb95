/*
 * Gives panels short calls for reaching widgets by path, setting their state and text, and
 * printing the game clock. The path helpers all go through At, which asks the live UIManager on
 * every call, so no node is cached and a missing screen or node ends as null, false, empty text or
 * no action. Dates are split by CivilOf and then printed by Day and DayMinute.
 */
#include "ui/panel_kit.hpp"

#include <cstdio>

#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace ui::kit {

engine::Node* At(std::string_view path) {
    UIManager* ui = services::Services().Live<UIManager>();
    return ui ? ui->FindNode(path) : nullptr;
}

// root_ is only a view, so the text behind it must outlive this object. Reserving the full length
// first avoids regrowing the string.
std::string PathsUnder::operator()(std::string_view sub) const {
    std::string path;
    path.reserve(root_.size() + 1 + sub.size());
    return path.append(root_).append("/").append(sub);
}

engine::Button* ButtonOf(engine::Node* node) {
    return node ? node->GetComponent<engine::Button>() : nullptr;
}

// Without removeOthers the handler joins those already there, so binding twice makes one press run
// both.
bool Bind(engine::Node* node, std::function<void()> handler, bool removeOthers) {
    engine::Button* b = ButtonOf(node);
    if (!b) return false;
    if (removeOthers) b->onClick.RemoveAllListeners();
    b->onClick.AddListener(std::move(handler));
    return true;
}

// The handler is moved away even when the button is missing, so it cannot be reused after a
// failure.
bool Bind(std::string_view path, std::function<void()> handler, bool removeOthers) {
    if (Bind(At(path), std::move(handler), removeOthers)) return true;
    engine::Log::Warn("no button at \"" + std::string(path) + "\" to bind");
    return false;
}

void Show(std::string_view path, bool shown) {
    if (engine::Node* n = At(path)) n->SetActive(shown);
}

bool Shown(std::string_view path) {
    engine::Node* n = At(path);
    return n && n->activeSelf();
}

// The node's own Text wins; the child "Text" is tried only when the node has none, as on a button
// with a separate label.
void SetText(engine::Node* node, const std::string& text) {
    if (!node) return;
    engine::Text* t = node->GetComponent<engine::Text>();
    if (!t) {
        if (engine::Node* child = node->Find("Text")) t = child->GetComponent<engine::Text>();
    }
    if (t) UIManager::UseText(t, text);
}

void SetText(std::string_view path, const std::string& text) { SetText(At(path), text); }

// Uses the same lookup as SetText. A missing label and an empty one both read as "".
std::string TextOf(std::string_view path) {
    engine::Node* node = At(path);
    if (!node) return {};
    engine::Text* t = node->GetComponent<engine::Text>();
    if (!t) {
        if (engine::Node* child = node->Find("Text")) t = child->GetComponent<engine::Text>();
    }
    return t ? t->text : std::string();
}

engine::Toggle* ToggleAt(std::string_view path) {
    engine::Node* n = At(path);
    return n ? n->GetComponent<engine::Toggle>() : nullptr;
}

engine::InputField* InputAt(std::string_view path) {
    engine::Node* n = At(path);
    return n ? n->GetComponent<engine::InputField>() : nullptr;
}

void Tip(const std::string& text) { services::Services().hub().ShowTip(text, 0); }
void Roll(const std::string& text) { services::Services().hub().ShowRollTip(text); }

void Changed() {
    if (engine::Runtime* rt = engine::Runtime::Current()) rt->MarkChanged();
}

std::chrono::local_seconds Now() { return services::Services().cloud().nowtime(); }

namespace {
struct Civil {
    int y, m, d, hh, mm;
};
// Flooring to the day keeps the remainder from 0 up to 24 hours, even before 1970. 90061 seconds
// after the epoch is one day and 3661 seconds: 1970-01-02 01:01, the last second dropped.
Civil CivilOf(std::chrono::local_seconds t) {
    const auto days = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::year_month_day ymd{days};
    const auto rest = std::chrono::hh_mm_ss{t - days};
    return {int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())),
            int(rest.hours().count()), int(rest.minutes().count())};
}
}  // namespace

// Zero padding makes four-digit years sort by date when compared as text.
std::string Day(std::chrono::local_seconds t) {
    const Civil c = CivilOf(t);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", c.y, c.m, c.d);
    return buf;
}

std::string DayMinute(std::chrono::local_seconds t) {
    const Civil c = CivilOf(t);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", c.y, c.m, c.d, c.hh, c.mm);
    return buf;
}

std::optional<std::chrono::local_seconds> ReadDate(std::string_view text) {
    return services::calendar::ReadDate(text);
}

}  // namespace ui::kit
