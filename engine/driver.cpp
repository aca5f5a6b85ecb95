#include "engine/driver.hpp"

#include <cstdio>

#include "engine/http/http_client.hpp"
#include "engine/services/platform.hpp"
#include "engine/widgets.hpp"

namespace engine {

namespace {
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}
}  // namespace

Node* Driver::Resolve(std::string_view path, std::string* error) const {
    if (Node* n = rt_.Find(path)) return n;
    for (Node* root : {rt_.screenRoot(), rt_.keptRoot()}) {
        for (auto& top : root->children()) {
            if (top->IsDestroyed()) continue;
            if (Node* n = top->Find(path)) return n;
        }
    }
    if (error) *error = "no node at path \"" + std::string(path) + "\"";
    return nullptr;
}

bool Driver::Click(std::string_view path, std::string* error) {
    Node* n = Resolve(path, error);
    if (!n) return false;
    auto* b = n->GetComponent<Button>();
    if (!b) return Fail(error, "\"" + std::string(path) + "\" is not a button");
    if (!n->activeInHierarchy())
        return Fail(error, "button \"" + std::string(path) + "\" is not active");
    if (!b->enabled()) return Fail(error, "button \"" + std::string(path) + "\" is disabled");
    if (!b->interactable)
        return Fail(error, "button \"" + std::string(path) + "\" is not interactable");
    b->Press();
    return true;
}

namespace {
PointerEvents* LivePointer(Driver& d, std::string_view path, Node** node, std::string* error) {
    Node* n = d.Resolve(path, error);
    if (!n) return nullptr;
    auto* p = n->GetComponent<PointerEvents>();
    if (!p) {
        if (error) *error = "\"" + std::string(path) + "\" takes no pointer";
        return nullptr;
    }
    if (!p->IsActiveAndEnabled()) {
        if (error) *error = "\"" + std::string(path) + "\" is not active";
        return nullptr;
    }
    *node = n;
    return p;
}
PointerData PointerAt(float x, float y) { return {{x, y}, {}, {x, y}}; }
}  // namespace

bool Driver::Tap(std::string_view path, std::string* error) {
    Node* n = nullptr;
    PointerEvents* p = LivePointer(*this, path, &n, error);
    if (!p) return false;
    const float x = n->localPosition.x + n->size.x / 2, y = n->localPosition.y + n->size.y / 2;
    p->onPointerDown.Invoke(PointerAt(x, y));
    p->onPointerUp.Invoke(PointerAt(x, y));
    return true;
}

bool Driver::Drag(std::string_view path, float x, float y, std::string* error) {
    Node* n = nullptr;
    PointerEvents* p = LivePointer(*this, path, &n, error);
    if (!p) return false;
    const float fromX = n->localPosition.x + n->size.x / 2,
                fromY = n->localPosition.y + n->size.y / 2;
    p->onPointerDown.Invoke(PointerAt(fromX, fromY));
    PointerData to = PointerAt(x, y);
    to.delta = {x - fromX, y - fromY};
    p->onDrag.Invoke(to);
    p->onPointerUp.Invoke(PointerAt(x, y));
    return true;
}

bool Driver::Type(std::string_view path, const std::string& text, std::string* error) {
    Node* n = Resolve(path, error);
    if (!n) return false;
    auto* f = n->GetComponent<InputField>();
    if (!f) return Fail(error, "\"" + std::string(path) + "\" is not an input field");
    if (!f->IsActiveAndEnabled() || !f->interactable) {
        return Fail(error, "input field \"" + std::string(path) + "\" cannot be typed into");
    }
    f->Submit(text);
    return true;
}

bool Driver::SetToggle(std::string_view path, bool on, std::string* error) {
    Node* n = Resolve(path, error);
    if (!n) return false;
    auto* t = n->GetComponent<Toggle>();
    if (!t) return Fail(error, "\"" + std::string(path) + "\" is not a toggle");
    if (!t->IsActiveAndEnabled() || !t->interactable) {
        return Fail(error, "toggle \"" + std::string(path) + "\" cannot be switched");
    }
    t->SetIsOn(on);
    return true;
}

bool Driver::Pick(std::string_view path, int index, std::string* error) {
    Node* n = Resolve(path, error);
    if (!n) return false;
    auto* d = n->GetComponent<Dropdown>();
    if (!d) return Fail(error, "\"" + std::string(path) + "\" is not a drop-down");
    if (!d->IsActiveAndEnabled() || !d->interactable) {
        return Fail(error, "drop-down \"" + std::string(path) + "\" cannot be used");
    }
    if (index < 0 || index >= static_cast<int>(d->options.size())) {
        return Fail(error, "drop-down \"" + std::string(path) + "\" has " +
                               std::to_string(d->options.size()) + " entries, no entry " +
                               std::to_string(index));
    }
    d->SetValue(index);
    return true;
}

std::optional<std::string> Driver::ReadRawText(std::string_view path, std::string* error) const {
    Node* n = Resolve(path, error);
    if (!n) return std::nullopt;
    if (auto* t = n->GetComponent<Text>()) return t->text;
    if (auto* f = n->GetComponent<InputField>()) return f->text();
    if (auto* d = n->GetComponent<Dropdown>()) return d->CaptionText();
    if (auto* t = n->GetComponentInChildren<Text>(true)) return t->text;
    if (error) *error = "\"" + std::string(path) + "\" has no text";
    return std::nullopt;
}

std::optional<std::string> Driver::ReadText(std::string_view path, std::string* error) const {
    auto raw = ReadRawText(path, error);
    if (!raw) return std::nullopt;
    return StripTags(*raw);
}

std::optional<bool> Driver::IsActive(std::string_view path, std::string* error) const {
    Node* n = Resolve(path, error);
    if (!n) return std::nullopt;
    return n->activeInHierarchy();
}

void Driver::StepForNetwork() {
    if (rt_.PendingRequests() > 0 && rt_.services().http) rt_.services().http->WaitForActivity(16);
    rt_.Step();
}

namespace {
std::string SecondsText(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", seconds);
    return buf;
}
}  // namespace

bool Driver::Settle(double maxSeconds, std::string* error) {
    const double start = rt_.time().unscaledTime;
    // The network counts as busy at the start: what went on before is not known here.
    double busyAt = start;
    StepForNetwork();
    for (;;) {
        const double now = rt_.time().unscaledTime;
        const std::size_t inFlight = rt_.PendingRequests();
        if (inFlight > 0) busyAt = now;
        const double quiet = now - busyAt;
        const std::optional<double> next = rt_.SecondsToNextTimedWait();
        const bool waitEndsSoon = next && *next <= kAheadSeconds;
        if (inFlight == 0 && quiet + 1e-9 >= kQuietSeconds &&
            (!waitEndsSoon || quiet + 1e-9 >= kIdlePollingSeconds)) {
            return true;
        }
        if (now - start + 1e-9 >= maxSeconds) {
            std::string why;
            if (inFlight > 0) {
                why = std::to_string(inFlight) + " web request(s) still in flight";
            } else if (quiet < kQuietSeconds) {
                why = "a web request was in flight " + SecondsText(quiet) + " s ago";
            } else {
                why = "a timer or task wait ends in " + SecondsText(*next) + " s";
            }
            return Fail(error, "not settled after " + SecondsText(maxSeconds) + " s: " + why);
        }
        StepForNetwork();
    }
}

bool Driver::WaitUntilActive(std::string_view path, bool active, double maxSeconds,
                             std::string* error) {
    const double start = rt_.time().unscaledTime;
    for (;;) {
        Node* n = Resolve(path);
        if (n && n->activeInHierarchy() == active) return true;
        if (rt_.time().unscaledTime - start + 1e-9 >= maxSeconds) {
            std::string found = n ? (n->activeInHierarchy() ? "active" : "inactive") : "missing";
            return Fail(error, "path \"" + std::string(path) + "\": still " + found + " after " +
                                   SecondsText(maxSeconds) + " s, expected " +
                                   (active ? "active" : "inactive"));
        }
        StepForNetwork();
    }
}

bool Driver::Screenshot(const std::string& file, std::string* error) {
    ScreenCapture* capture = rt_.services().capture;
    if (!capture) return Fail(error, "no screen capture in this run");
    return capture->CapturePng(file, error);
}

}  // namespace engine
