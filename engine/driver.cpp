/*
 * Operates a running screen by node paths the way a player would and reports why an action is
 * refused. An input call resolves its path, checks that the control is usable, asks Reachable
 * whether the pointer would get to it, and then fires the control's events. With a pointer probe
 * the real layout decides what is reachable; without one, the node tree is searched for covering
 * layers. The waiting calls and Screenshot step the runtime themselves and measure time by its
 * unscaled clock.
 */
#include "engine/driver.hpp"

#include <cstdio>
#include <functional>
#include <vector>

#include "engine/http/http_client.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/pointer_probe.hpp"
#include "engine/widgets.hpp"

namespace engine {

namespace {
// The result is false in every case, so callers can return it directly; a null `error` drops the
// message.
bool Fail(std::string* error, std::string message) {
    if (error) *error = std::move(message);
    return false;
}
}  // namespace

namespace {

// One step of a path: where several children share the name (a dialog shown twice,
// the older one hidden), the one a player sees is meant: the last active one, else
// the first of the name.
Node* Child(const Node& parent, std::string_view name) {
    Node* first = nullptr;
    Node* shown = nullptr;
    for (auto& child : parent.children()) {
        // Nodes waiting to be destroyed are passed over, so a dialog just closed is not taken for
        // the one on show.
        if (child->IsDestroyPending() || child->name != name) continue;
        if (!first) first = child.get();
        if (child->activeSelf()) shown = child.get();
    }
    return shown ? shown : first;
}

// Empty parts are skipped, so "/A//B" means the same as "A/B", and an empty path gives back `from`
// itself. Resolve has to rule out that last case.
Node* Walk(Node* from, std::string_view path) {
    Node* current = from;
    while (current && !path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (!part.empty()) current = Child(*current, part);
    }
    return current;
}

bool HasControl(const Node& n) {
    // Only activity and the enabled flag count, not `interactable`: a greyed-out button still
    // takes the press and keeps it from its parents.
    auto live = [&](auto* c) { return c && c->IsActiveAndEnabled(); };
    return live(n.GetComponent<Button>()) || live(n.GetComponent<Toggle>()) ||
           live(n.GetComponent<InputField>()) || live(n.GetComponent<Dropdown>()) ||
           live(n.GetComponent<Slider>()) || live(n.GetComponent<Scrollbar>());
}

// The node that a press on `hit` reaches, as the window's input has it: the nearest
// of it and its parents with a control, else with pointer events.
Node* PressTarget(Node* hit) {
    // Two separate climbs, so a button further up wins over a node with pointer events that lies
    // nearer to the hit.
    for (Node* n = hit; n; n = n->parent()) {
        if (HasControl(*n)) return n;
    }
    for (Node* n = hit; n; n = n->parent()) {
        if (auto* p = n->GetComponent<PointerEvents>(); p && p->IsActiveAndEnabled()) return n;
    }
    return nullptr;
}

bool Within(const Node* n, const Node* ancestor) {
    // A node counts as lying within itself, which Reachable and LayerOver rely on.
    for (; n; n = n->parent()) {
        if (n == ancestor) return true;
    }
    return false;
}

// Takes pointer input on its own: a full-screen blocker or a dialog's backdrop.
bool Catches(const Node& n) {
    auto live = [&](auto* c) { return c && c->IsActiveAndEnabled(); };
    if (HasControl(n) || live(n.GetComponent<PointerEvents>())) return true;
    auto* image = n.GetComponent<Image>();
    // An image without raycastTarget lets the pointer through, so it covers nothing.
    return live(image) && image->raycastTarget;
}

std::string Hint(const Node& n, const char* key) {
    auto it = n.hints.find(key);
    // A missing hint reads as "", which matches none of the values compared here.
    return it == n.hints.end() ? std::string() : it->second;
}

// A modal hint anywhere from the node up to its root puts it in the upper tier.
int Tier(const Node* n) {
    for (; n; n = n->parent()) {
        if (Hint(*n, "layer") == "modal") return 1;
    }
    return 0;
}

// Without a layout: what covers a node for certain, a full-screen layer (a dialog's
// backdrop, an input blocker) drawn above it that catches the pointer over the whole
// of the parent it lies in.
Node* LayerOver(const Runtime& rt, const Node& target) {
    // Filled parent first, then children in order, and taken as the drawing order: what comes
    // later lies above.
    std::vector<Node*> order;
    std::function<void(Node&)> walk = [&](Node& n) {
        // Leaves out the whole subtree, as nothing below a hidden node can cover anything.
        if (!n.activeSelf() || n.IsDestroyPending()) return;
        order.push_back(&n);
        for (auto& c : n.children()) walk(*c);
    };
    // The kept root comes second, so its nodes count as drawn above the screen's.
    for (Node* root : {rt.screenRoot(), rt.keptRoot()}) {
        for (auto& top : root->children()) walk(*top);
    }
    const int targetTier = Tier(&target);
    bool after = false;
    Node* cover = nullptr;
    for (Node* n : order) {
        if (n == &target) {
            after = true;
            continue;
        }
        // A layer that contains the target is its background, not its cover.
        if (Hint(*n, "dock") != "overlay" || !Catches(*n) || Within(&target, n)) continue;
        // An overlay fills just the parent it lies in, so a target outside that parent stays free.
        if (!n->parent() || !Within(&target, n->parent())) continue;
        const int tier = Tier(n);
        // A modal layer covers an ordinary target whatever the order; within one tier it has to
        // come after the target. Later finds overwrite earlier ones, so the last in order is
        // reported.
        if (tier > targetTier || (tier == targetTier && after)) cover = n;
    }
    return cover;
}

// What covers a control, for the refusal: its path and what it says.
std::string Cover(const Node& cover) {
    std::string text = "\"" + cover.Path() + "\"";
    std::vector<Text*> texts;
    cover.GetComponentsInChildren<Text>(texts);
    for (Text* t : texts) {
        std::string shown = t->Shown();
        if (shown.empty()) continue;
        // Counted in characters, not bytes, so a Chinese text is not cut inside a character. A
        // text of 31 is cut to 28 and three dots; one of 30 stays whole.
        if (Utf8Length(shown) > 30) shown = Utf8Prefix(shown, 28) + "...";
        text += " (showing \"" + shown + "\")";
        // The first text that is not empty is enough to recognise the cover.
        break;
    }
    return text + ", which takes the pointer";
}

}  // namespace

// Tries the path from the two roots first, then from inside each of their top-level nodes, so a
// path may leave out the name of its top node. A full path therefore wins over a shortened one,
// and the screen over the kept nodes.
Node* Driver::Resolve(std::string_view path, std::string* error) const {
    for (Node* root : {rt_.screenRoot(), rt_.keptRoot()}) {
        // An empty path walks to the root itself, which is no answer here.
        if (Node* n = Walk(root, path); n && n != root) return n;
    }
    for (Node* root : {rt_.screenRoot(), rt_.keptRoot()}) {
        for (auto& top : root->children()) {
            if (top->IsDestroyPending()) continue;
            if (Node* n = Walk(top.get(), path)) return n;
        }
    }
    if (error) *error = "no node at path \"" + std::string(path) + "\"";
    return nullptr;
}

bool Driver::Reachable(const Node& n, std::string_view path, std::string* error) const {
    PointerProbe* probe = rt_.services().pointer;
    // Without a probe there are no positions, so only layers known to fill their parent are looked
    // for.
    if (!probe) {
        if (Node* cover = LayerOver(rt_, n)) {
            return Fail(error, "\"" + std::string(path) + "\" is covered by " + Cover(*cover));
        }
        return true;
    }
    auto centre = probe->Centre(n);
    if (!centre) return Fail(error, "\"" + std::string(path) + "\" is not shown on the screen");
    // Just the centre is tested: a control covered at its edge passes, one covered in the middle
    // does not.
    Node* top = probe->TopAt(*centre);
    // Climbing from the hit node lets a button's label or icon stand for the button.
    if (top && PressTarget(top) == &n) return true;
    if (!top)
        return Fail(error,
                    "nothing takes the pointer at the centre of \"" + std::string(path) + "\"");
    // A part of the control (its label, its frame) is the control.
    if (Within(top, &n)) {
        // Reached when the press would go elsewhere although the hit lies inside the node, such as
        // a node with pointer events inside a button. It still counts as reached unless a control
        // between the hit and the node would take the press itself.
        bool inner = false;
        for (Node* m = top; m != &n; m = m->parent()) inner = inner || HasControl(*m);
        if (!inner) return true;
    }
    char at[64];
    std::snprintf(at, sizeof at, " (at %.0f, %.0f)", centre->x, centre->y);
    return Fail(error, "\"" + std::string(path) + "\" is covered by " + Cover(*top) + at);
}

bool Driver::Click(std::string_view path, std::string* error) {
    Node* n = Resolve(path, error);
    if (!n) return false;
    auto* b = n->GetComponent<Button>();
    if (!b) return Fail(error, "\"" + std::string(path) + "\" is not a button");
    // Activity, the enabled flag and interactable are tested one by one so that the refusal names
    // the exact cause.
    if (!n->activeInHierarchy())
        return Fail(error, "button \"" + std::string(path) + "\" is not active");
    if (!b->enabled()) return Fail(error, "button \"" + std::string(path) + "\" is disabled");
    if (!b->interactable)
        return Fail(error, "button \"" + std::string(path) + "\" is not interactable");
    // Tested last, so a covered button that is also disabled is reported as disabled.
    if (!Reachable(*n, path, error)) return false;
    b->Press();
    return true;
}

bool Driver::Press(float x, float y, std::string* error) {
    char at[64];
    std::snprintf(at, sizeof at, "%g, %g", static_cast<double>(x), static_cast<double>(y));
    PointerProbe* probe = rt_.services().pointer;
    // A bare position means nothing without a layout, so there is no fallback as in Reachable.
    if (!probe) return Fail(error, "no layout to press at " + std::string(at) + " in this run");
    Node* top = probe->TopAt({x, y});
    if (!top) return Fail(error, "nothing takes the pointer at " + std::string(at));
    Node* target = PressTarget(top);
    if (!target) return Fail(error, "\"" + top->Path() + "\" at " + at + " takes no press");
    PointerData where{{x, y}, {}, {x, y}};
    // A node may carry pointer events and a control; the down and up events come first, then the
    // control acts.
    if (auto* p = target->GetComponent<PointerEvents>(); p && p->IsActiveAndEnabled()) {
        p->onPointerDown.Invoke(where);
        p->onPointerUp.Invoke(where);
    }
    if (auto* b = target->GetComponent<Button>(); b && b->IsActiveAndEnabled()) {
        // A control that is not interactable swallows the press: nothing changes, yet the call
        // returns true because the press did land.
        if (b->interactable) b->Press();
    } else if (auto* t = target->GetComponent<Toggle>(); t && t->IsActiveAndEnabled()) {
        if (t->interactable) t->SetIsOn(!t->isOn());
    }
    return true;
}

namespace {
// Shared by Tap and Drag. `node` is written only on success, so callers have to test the returned
// pointer before using it.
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
    if (!d.Reachable(*n, path, error)) return nullptr;
    *node = n;
    return p;
}
PointerData PointerAt(float x, float y) { return {{x, y}, {}, {x, y}}; }
}  // namespace

bool Driver::Tap(std::string_view path, std::string* error) {
    Node* n = nullptr;
    PointerEvents* p = LivePointer(*this, path, &n, error);
    if (!p) return false;
    // Worked out from the node's own position and size, so a tap also works without a probe:
    // position 100 and width 40 give x = 120.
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
    // The whole way is sent as one drag event: from (20, 20) to (50, 10) the delta is (30, -10).
    // Handlers see no points in between.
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
    // Checked before reachability, so a locked field is reported as such and not as covered.
    if (!f->IsActiveAndEnabled() || !f->interactable) {
        return Fail(error, "input field \"" + std::string(path) + "\" cannot be typed into");
    }
    if (!Reachable(*n, path, error)) return false;
    // The text is handed over whole in one submit, not key by key.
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
    if (!Reachable(*n, path, error)) return false;
    // Sets the given state instead of flipping it, unlike Press, so a repeated call asks for the
    // same state again.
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
    if (!Reachable(*n, path, error)) return false;
    // Entries count from 0: with three options 0 to 2 are valid, and 3 is refused with the number
    // of entries in the message.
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
    // Input fields and drop-downs are asked before the children, because a text below them could
    // otherwise answer in place of their value. The child search at the end lets a button's path
    // give its label.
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
    // Takes the markup out, so callers can compare with what is seen; ReadRawText keeps it.
    return StripTags(*raw);
}

std::optional<bool> Driver::IsActive(std::string_view path, std::string* error) const {
    Node* n = Resolve(path, error);
    if (!n) return std::nullopt;
    // False means the node exists but is hidden; a path that leads nowhere gives no value.
    return n->activeInHierarchy();
}

void Driver::StepForNetwork() {
    // Waits briefly for the network before stepping, so the loops below do not spin through frames
    // while a request is under way. With nothing pending the step follows at once.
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

// Steps until the screen has come to rest: no request in flight, none for kQuietSeconds, and no
// timed wait ending within kAheadSeconds. A screen that polls on a timer would never meet the last
// condition, so after kIdlePollingSeconds without requests it is dropped.
bool Driver::Settle(double maxSeconds, std::string* error) {
    const double start = rt_.time().unscaledTime;
    // The network counts as busy at the start: what went on before is not known here.
    double busyAt = start;
    // One step before the first test lets work queued by the preceding action begin and be
    // counted.
    StepForNetwork();
    for (;;) {
        const double now = rt_.time().unscaledTime;
        const std::size_t inFlight = rt_.PendingRequests();
        // Any request in flight moves the mark, so the quiet time starts over after the last one
        // ends.
        if (inFlight > 0) busyAt = now;
        const double quiet = now - busyAt;
        const std::optional<double> next = rt_.SecondsToNextTimedWait();
        const bool waitEndsSoon = next && *next <= kAheadSeconds;
        // The tiny addition absorbs rounding in summed frame times, which could otherwise cost one
        // more step at the exact limit.
        if (inFlight == 0 && quiet + 1e-9 >= kQuietSeconds &&
            (!waitEndsSoon || quiet + 1e-9 >= kIdlePollingSeconds)) {
            return true;
        }
        // Tested after the success condition, so a screen that comes to rest right at the limit
        // still counts as settled.
        if (now - start + 1e-9 >= maxSeconds) {
            std::string why;
            if (inFlight > 0) {
                why = std::to_string(inFlight) + " web request(s) still in flight";
            } else if (quiet < kQuietSeconds) {
                why = "a web request was in flight " + SecondsText(quiet) + " s ago";
            } else {
                // `next` holds a value here: with no request in flight and the quiet time reached,
                // only a wait ending soon can have kept the loop going.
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
        // Resolved anew in each round, as steps may create, replace or destroy the node. No error
        // is passed, because a missing node is no failure until time runs out.
        Node* n = Resolve(path);
        // A missing node does not count as inactive: waiting for `active` false needs a node that
        // exists and is hidden.
        if (n && n->activeInHierarchy() == active) return true;
        // With maxSeconds 0 the state is tested once and nothing is stepped.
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
    // Checked before the extra frame, so a run without capture is not moved on by a refused call.
    if (!capture) return Fail(error, "no screen capture in this run");
    // A player sees the frame that follows a press: the press's changes (a dialog
    // closed, a panel opened) are laid out and settled by then.
    rt_.RunFrames(1);
    return capture->CapturePng(file, error);
}

}  // namespace engine
