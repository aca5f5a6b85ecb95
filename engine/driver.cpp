#include "engine/driver.hpp"

#include <chrono>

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
    if (!n->activeInHierarchy()) return Fail(error, "button \"" + std::string(path) + "\" is not active");
    if (!b->enabled()) return Fail(error, "button \"" + std::string(path) + "\" is disabled");
    if (!b->interactable) return Fail(error, "button \"" + std::string(path) + "\" is not interactable");
    b->Press();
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
        return Fail(error, "drop-down \"" + std::string(path) + "\" has " + std::to_string(d->options.size()) +
                               " entries, no entry " + std::to_string(index));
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

bool Driver::Settle(double maxRealSeconds, std::string* error) {
    auto start = std::chrono::steady_clock::now();
    // At least one frame, so replies that are already in are delivered.
    rt_.Step();
    while (rt_.PendingRequests() > 0) {
        double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (waited > maxRealSeconds) {
            return Fail(error, std::to_string(rt_.PendingRequests()) + " web request(s) still in flight after " +
                                   std::to_string(static_cast<int>(maxRealSeconds)) + " s");
        }
        rt_.Step();
    }
    rt_.Step();
    return true;
}

bool Driver::Screenshot(const std::string& file, std::string* error) {
    ScreenCapture* capture = rt_.services().capture;
    if (!capture) return Fail(error, "no screen capture in this run");
    return capture->CapturePng(file, error);
}

}  // namespace engine
