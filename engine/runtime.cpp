/*
 * Drives the node tree frame by frame and owns what each frame works on: two root nodes, the start
 * queue, timers, scheduler and destroy lists. Step is the centre: it moves the clocks first, then
 * runs component hooks, timers and tasks, and leaves screen loads and destroys for the end, so
 * that the tree is not torn down under a running update. Screens and templates arrive as XML from
 * the resources service and are parsed into detached nodes before they join a root. Components
 * that go away must pass through ComponentGone, which clears the queues that still point at them.
 */
#include "engine/runtime.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/http/http_client.hpp"
#include "engine/screen_loader.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/resources.hpp"

namespace engine {

namespace {
Runtime* g_current = nullptr;

// Blanks go from both ends, but a carriage return only from the back, which is where a file with
// CRLF line ends leaves it.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t')) s.pop_back();
    size_t start = s.find_first_not_of(" \t");
    return start == std::string::npos ? std::string() : s.substr(start);
}
}  // namespace

// The scheduler keeps the address of clocks_, so clocks_ must stay declared before scheduler_ in
// the class. Runtimes nest like a stack: the new one becomes current and remembers the one before
// it.
Runtime::Runtime(Services services)
    : services_(std::move(services)),
      scheduler_(&clocks_),
      screenRoot_(std::make_shared<Node>("")),
      keptRoot_(std::make_shared<Node>("")) {
    screenRoot_->AttachTo(this);
    keptRoot_->AttachTo(this);
    previous_ = g_current;
    g_current = this;
}

Runtime::~Runtime() {
    // Hooks of a screen being torn down run while the runtime is still whole.
    for (Node* root : {screenRoot_.get(), keptRoot_.get()}) {
        // Iterates over a copy, because a hook may change the child list; the copy also keeps the
        // top-level nodes alive until their hooks have run.
        auto children = root->children_;
        for (auto& c : children) c->FinishDestroy();
        root->children_.clear();
    }
    scheduler_.StopAll();
    // If another runtime has become current in the meantime, it is left in place.
    if (g_current == this) g_current = previous_;
}

Runtime* Runtime::Current() { return g_current; }

void Runtime::SetTimeScale(double scale) {
    // The negated comparison also catches NaN, for which every comparison is false. Negative, NaN
    // and infinite scales all become 0, which stops scaled time.
    if (!(scale >= 0) || !std::isfinite(scale)) scale = 0;
    time_.timeScale = scale;
}

Node* Runtime::FindTopLevel(std::string_view name) const {
    for (Node* root : {screenRoot_.get(), keptRoot_.get()}) {
        for (auto& c : root->children_) {
            // Only the node's own active flag counts here. A destroyed node can still be in the
            // list while hooks run, so it is passed over.
            if (!c->destroyed_ && c->name == name && c->activeSelf_) return c.get();
        }
    }
    return nullptr;
}

Node* Runtime::Find(std::string_view path) const {
    if (Node* n = screenRoot_->Find(path)) return n;
    return keptRoot_->Find(path);
}

std::optional<std::string> Runtime::ScreenNameAt(int buildIndex) const {
    if (!services_.resources || buildIndex < 0) return std::nullopt;
    auto list = services_.resources->LoadText("Screens/Build");
    if (!list) return std::nullopt;
    int index = 0;
    size_t start = 0;
    // Blank lines and lines starting with # take no index. With the lines "# order", "Title", ""
    // and "Game", index 1 gives "Game": Title raises the count to 1 and the empty line leaves it
    // there. An index past the last name gives nothing, which DoLoadScreen uses as its end mark.
    while (start <= list->size()) {
        size_t nl = list->find('\n', start);
        std::string line =
            Trim(list->substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (!line.empty() && line[0] != '#') {
            if (index == buildIndex) return line;
            ++index;
        }
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return std::nullopt;
}

bool Runtime::DoLoadScreen(const std::string& name, std::string* error) {
    std::string local;
    if (!error) error = &local;
    if (!services_.resources) {
        *error = "no resources service to load screen \"" + name + "\" from";
        return false;
    }
    std::string path = "Screens/" + name;
    auto xml = services_.resources->LoadXml(path);
    if (!xml) {
        *error = "screen \"" + name + "\" not found (" + path + ".xml)";
        return false;
    }
    std::vector<NodePtr> nodes;
    // Parsing finishes before anything is torn down, so a missing or malformed screen leaves the
    // current one running untouched.
    if (!ScreenLoader::ParseScreen(*xml, path + ".xml", nodes, error)) return false;

    // The old screen goes first: its hooks run before the new screen's.
    auto old = screenRoot_->children_;
    for (auto& c : old) c->FinishDestroy();
    screenRoot_->children_.clear();
    // Components of the old screen that never got their Start must leave the queue before the new
    // nodes add theirs.
    std::erase_if(starting_, [](Component* c) { return c->destroyed_; });

    screenName_ = name;
    // Looks the name up in the build list; the first match wins, and a screen that is not listed
    // keeps index -1.
    screenIndex_ = -1;
    for (int i = 0;; ++i) {
        auto at = ScreenNameAt(i);
        if (!at) break;
        if (*at == name) {
            screenIndex_ = i;
            break;
        }
    }
    // All nodes are attached before the first is activated, so a hook that runs on activation can
    // already find the screen's other top-level nodes.
    for (auto& n : nodes) {
        Node* parent = n->kept_ ? keptRoot_.get() : screenRoot_.get();
        // A kept node of the same name already survives from an earlier screen: the
        // screen's own copy is dropped, as only one of it may live.
        if (n->kept_ && parent->Find(n->name)) continue;
        n->parent_ = parent;
        parent->children_.push_back(n);
        n->AttachTo(this);
    }
    for (auto& n : nodes) {
        // A dropped copy of a kept node never got a parent, so the parent test passes over it. The
        // destroyed test covers nodes that an earlier node's hooks removed.
        if (n->parent_ && n->activeSelf_ && !n->destroyed_) n->Activate();
    }
    MarkChanged();
    return true;
}

bool Runtime::LoadScreenNow(const std::string& name, std::string* error) {
    // On failure the reason ends up in lastError_ whether or not the caller passed a string.
    // Success does not clear an older lastError_.
    bool ok = DoLoadScreen(name, error ? error : &lastError_);
    if (!ok && error) lastError_ = *error;
    return ok;
}

bool Runtime::LoadScreenNow(int buildIndex, std::string* error) {
    auto name = ScreenNameAt(buildIndex);
    if (!name) {
        std::string e = "no screen at build index " + std::to_string(buildIndex);
        if (error) *error = e;
        lastError_ = e;
        return false;
    }
    return LoadScreenNow(*name, error);
}

// Only the name is stored: a second request in the same frame replaces the first, and a screen
// that does not exist is reported only when Step tries to load it.
void Runtime::LoadScreen(const std::string& name) { pendingScreen_ = name; }

void Runtime::LoadScreen(int buildIndex) {
    // The index is resolved at once. One that is out of range sets lastError_ and leaves an
    // earlier pending request standing.
    if (auto name = ScreenNameAt(buildIndex)) {
        pendingScreen_ = *name;
    } else {
        lastError_ = "no screen at build index " + std::to_string(buildIndex);
    }
}

Node* Runtime::Instantiate(const std::string& templatePath, Node* parent, std::string* error) {
    std::string local;
    if (!error) error = &local;
    if (!services_.resources) {
        *error = "no resources service to load template \"" + templatePath + "\" from";
        return nullptr;
    }
    auto xml = services_.resources->LoadXml(templatePath);
    if (!xml) {
        *error = "template \"" + templatePath + "\" not found";
        return nullptr;
    }
    NodePtr n = ScreenLoader::ParseTemplate(*xml, templatePath + ".xml", error);
    if (!n) return nullptr;
    // Parsing built the tree detached; joining the parent is what makes it part of the running
    // tree. The caller gets a plain pointer and does not own the node.
    n->SetParent(parent ? parent : screenRoot_.get());
    return n.get();
}

namespace {
// Copies the data of a single node; the build step in Clone adds the active flag, components and
// children.
NodePtr CloneTree(const Node* original) {
    auto copy = std::make_shared<Node>(original->name);
    copy->localPosition = original->localPosition;
    copy->size = original->size;
    copy->hints = original->hints;
    return copy;
}
}  // namespace

Node* Runtime::Clone(const Node* original, Node* parent) {
    if (!original) return nullptr;
    // Built detached, then attached in one step so the hooks run once, in tree order.
    std::function<NodePtr(const Node*)> build = [&](const Node* src) {
        NodePtr n = CloneTree(src);
        n->activeSelf_ = src->activeSelf_;
        for (auto& c : src->components_) {
            if (c->destroyed_) continue;
            auto cc = c->Clone();
            // The copied component must point at the new node, not at the one it was cloned from.
            cc->node_ = n.get();
            n->components_.push_back(std::move(cc));
        }
        for (auto& child : src->children_) {
            if (child->destroyed_) continue;
            NodePtr sub = build(child.get());
            sub->parent_ = n.get();
            n->children_.push_back(std::move(sub));
        }
        return n;
    };
    NodePtr n = build(original);
    Node* target = parent ? parent : (original->parent_ ? original->parent_ : screenRoot_.get());
    n->SetParent(target);
    return n.get();
}

Node* Runtime::CreateNode(std::string name, Node* parent) {
    return (parent ? parent : screenRoot_.get())->CreateChild(std::move(name));
}

void Runtime::Destroy(Node* node) {
    // A second request for the same node is ignored, and the two roots can't be destroyed, as the
    // runtime relies on them throughout.
    if (!node || node->IsDestroyPending() || node == screenRoot_.get() || node == keptRoot_.get())
        return;
    node->MarkDestroyPending();
    // A handle is queued rather than a pointer, since the node may be gone by the end of the
    // frame, for instance through a screen load that runs first.
    destroyNodes_.push_back(NodeHandle(node));
}

void Runtime::Destroy(Component* component) {
    if (!component || component->destroyPending_ || component->destroyed_) return;
    component->destroyPending_ = true;
    destroyComponents_.push_back(component);
}

// Stops the component's tasks, cancels its timers and drops its queued Start, so that none of them
// calls into it later.
void Runtime::ComponentGone(Component* c) {
    scheduler_.StopOwnedBy(c);
    timers_.CancelOwnedBy(c);
    std::erase(starting_, c);
}

void Runtime::RunStarts() {
    // Components that became live during a Start get theirs on the next frame.
    auto batch = std::move(starting_);
    starting_.clear();
    for (Component* c : batch) {
        // One disabled before its Start is queued again when it is enabled.
        if (c->destroyed_ || c->started_ || !c->live_) continue;
        // Set before the call, so that code run from Start already sees the component as started.
        c->started_ = true;
        c->Start();
    }
}

// Runs nothing itself: it collects the components to update, a node's own before its children's.
// An inactive node cuts off its whole subtree. Collecting first lets an Update change the tree
// without upsetting the walk.
void Runtime::RunUpdates(Node* node, std::vector<Component*>& out) {
    if (!node->activeSelf_ || node->destroyed_) return;
    for (auto& c : node->components_) {
        if (c->live_ && c->started_ && !c->destroyed_) out.push_back(c.get());
    }
    for (auto& child : node->children_) RunUpdates(child.get(), out);
}

// Components go before nodes. Each list is moved out before its loop, so a component destroy
// requested by a hook waits for the next frame, while a node destroy requested by a component's
// hook is still handled in this call.
void Runtime::DoDeferredDestroys() {
    auto components = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (Component* c : components) {
        if (c->destroyed_) continue;
        Node* owner = c->node_;
        if (c->live_) {
            c->live_ = false;
            c->OnDisabled();
        }
        c->destroyed_ = true;
        // A component that was never created gets no OnDestroyed.
        if (c->created_) c->OnDestroyed();
        ComponentGone(c);
        if (owner) {
            auto& list = owner->components_;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->get() == c) {
                    // This may release the component, and it invalidates the iterator, so the loop
                    // ends here and c is not touched again.
                    list.erase(it);
                    break;
                }
            }
        }
    }
    auto nodes = std::move(destroyNodes_);
    destroyNodes_.clear();
    for (auto& h : nodes) {
        Node* n = h.get();
        if (!n) continue;
        // Holds the node through its own teardown; without it, erasing it from its siblings could
        // free it while it is still in use.
        NodePtr keep = n->shared_from_this();
        n->FinishDestroy();
        if (n->parent_) {
            auto& siblings = n->parent_->children_;
            std::erase(siblings, keep);
            n->parent_ = nullptr;
        }
        MarkChanged();
    }
}

void Runtime::Step() {
    Runtime* outer = g_current;
    // Code reached from this frame finds this runtime through Current, even when another one was
    // current; the last line of Step puts that one back.
    g_current = this;
    ++time_.frameCount;
    // The clock is read relative to when it was taken up: with a base of 10 s, an origin of 100
    // and a reading of 100.5, real time is 10.5 s.
    if (realClock_) {
        // Never backwards, whatever the clock does.
        const double now =
            std::max(time_.unscaledTime, realBase_ + (realClock_->NowSeconds() - realOrigin_));
        time_.unscaledDeltaTime = now - time_.unscaledTime;
        time_.unscaledTime = now;
    } else {
        // Multiplying the frame count, rather than adding a step each time, keeps rounding errors
        // from piling up. With a base of 10 s at frame 600, frame 603 gives 10 + 3/60 = 10.05 s.
        time_.unscaledDeltaTime = Time::kStep;
        time_.unscaledTime =
            realBase_ + static_cast<double>(time_.frameCount - realBaseFrame_) * Time::kStep;
    }
    time_.deltaTime = Time::kStep * time_.timeScale;
    time_.time += time_.deltaTime;
    // The scheduler reads time through these copies, so they must be current before tasks resume
    // below.
    clocks_.scaled = time_.time;
    clocks_.real = time_.unscaledTime;
    clocks_.frame = time_.frameCount;

    keys_.NextFrame();
    if (services_.http) services_.http->Poll();
    for (auto& hook : beginFrame_) hook();

    // Starts come before the collection because only started components are collected, so a new
    // component gets Start and its first Update in the same frame.
    RunStarts();
    std::vector<Component*> updating;
    RunUpdates(keptRoot_.get(), updating);
    RunUpdates(screenRoot_.get(), updating);
    for (Component* c : updating) {
        // A component may be disabled or destroyed by an earlier one this frame.
        if (c->live_ && !c->destroyed_ && !c->destroyPending_) c->Update();
    }
    timers_.Fire(time_.time);
    scheduler_.ResumeDue(false);
    scheduler_.ResumeDue(true);

    if (pendingScreen_) {
        std::string name = *pendingScreen_;
        // Cleared before the load, so that a request made by a hook of the incoming screen is kept
        // for the next frame.
        pendingScreen_.reset();
        std::string error;
        if (!DoLoadScreen(name, &error)) {
            lastError_ = error;
            std::fprintf(stderr, "screen load failed: %s\n", error.c_str());
        }
    }
    DoDeferredDestroys();
    for (auto& hook : endFrame_) hook();
    g_current = outer ? outer : this;
}

void Runtime::FollowRealClock(MonotonicClock* clock) {
    realClock_ = clock;
    // Taking the present real time as the new base keeps unscaledTime continuous when the clock is
    // changed or dropped.
    realBase_ = time_.unscaledTime;
    realBaseFrame_ = time_.frameCount;
    realOrigin_ = clock ? clock->NowSeconds() : 0;
}

std::optional<double> Runtime::SecondsToNextTimedWait() const {
    std::optional<double> best;
    auto consider = [&best](double seconds) {
        seconds = std::max(0.0, seconds);
        if (!best || seconds < *best) best = seconds;
    };
    const double scale = time_.timeScale;
    // Converts a scaled due time to real seconds: at scale 0.5, a timer due at 12 when scaled time
    // is 10 is (12 - 10) / 0.5 = 4 s away. At scale 0 it never comes due, so it is left out.
    // Overdue waits count as 0.
    auto scaledToReal = [&](double scaledUntil) {
        if (scale > 0) consider((scaledUntil - time_.time) / scale);
    };
    if (auto due = timers_.NextDue()) scaledToReal(*due);
    Scheduler::TimedWaits waits = scheduler_.NextTimedWaits();
    if (waits.scaled) scaledToReal(*waits.scaled);
    if (waits.real) consider(*waits.real - time_.unscaledTime);
    return best;
}

std::size_t Runtime::PendingRequests() const {
    return services_.http ? services_.http->InFlight() : 0;
}

void Runtime::RunFrames(int frames) {
    for (int i = 0; i < frames; ++i) Step();
}

void Runtime::RunSeconds(double seconds) {
    // Rounds to the nearest whole frame: 0.1 s is 6 frames, while 0.005 s is 0.3 of a frame and
    // runs none.
    int frames = static_cast<int>(std::llround(seconds / Time::kStep));
    RunFrames(frames);
}

}  // namespace engine
