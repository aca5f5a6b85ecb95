#pragma once
// The frame loop and the running tree. One Runtime exists while the game runs (tests
// make their own); Runtime::Current() reaches it from code that, like the game's
// managers, has no other way in.
//
// One frame (a fixed step of 1/60 s):
//   1. the HTTP client delivers finished replies; begin-frame hooks;
//   2. Start of components new since the last frame, then Update in tree order;
//   3. due timers fire; tasks whose waits are over resume;
//   4. end-of-frame tasks; a requested screen load; deferred destroys; end-frame hooks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/node.hpp"
#include "engine/task.hpp"
#include "engine/timers.hpp"

namespace engine {

class Random;
class Clock;
class MonotonicClock;
class Settings;
class Files;
class Resources;
class Clipboard;
class UrlOpener;
class QuitRequest;
class ScreenCapture;
class Music;
class HttpClient;
class PointerProbe;

// Platform services, injected: tests pass fakes, the app the real ones. The runtime
// does not own them.
struct Services {
    Random* random = nullptr;
    Clock* clock = nullptr;
    Settings* settings = nullptr;
    Files* files = nullptr;
    Resources* resources = nullptr;
    Clipboard* clipboard = nullptr;
    UrlOpener* urlOpener = nullptr;
    QuitRequest* quit = nullptr;
    ScreenCapture* capture = nullptr;
    Music* music = nullptr;
    HttpClient* http = nullptr;
    // The window's layout for the driver's pointer presses; none without a layout.
    PointerProbe* pointer = nullptr;
    std::string dataFolder;
    std::string deviceId;
};

struct Time {
    static constexpr double kStep = 1.0 / 60.0;
    double timeScale = 1.0;  // any value from 0; 0 stops scaled time
    double time = 0;         // scaled play clock since start
    double unscaledTime =
        0;                 // real clock since start: frames / 60, or the monotonic clock it follows
    double deltaTime = 0;  // scaled length of the current frame
    double unscaledDeltaTime = kStep;  // real time since the previous frame
    std::int64_t frameCount = 0;
};

// Keys the game polls during a frame. The window (or a test) presses them between
// frames; a press reads as down during the one frame that follows.
class KeyInput {
public:
    // The back key: Escape on a desktop, the back button of a phone.
    void PressBack() { backPending_ = true; }
    bool GetBackKeyDown() const { return backDown_; }

private:
    friend class Runtime;
    void NextFrame() {
        backDown_ = backPending_;
        backPending_ = false;
    }
    bool backPending_ = false;
    bool backDown_ = false;
};

class Runtime {
public:
    explicit Runtime(Services services = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime* Current();

    Services& services() { return services_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void SetTimeScale(double scale);
    KeyInput& keys() { return keys_; }

    // The root of the current screen: its children are the screen's top-level nodes.
    Node* screenRoot() const { return screenRoot_.get(); }
    // Parent of the kept top-level nodes, which survive screen loads.
    Node* keptRoot() const { return keptRoot_.get(); }
    const std::string& screenName() const { return screenName_; }
    int screenIndex() const { return screenIndex_; }

    // A top-level node that is active, by name (the current screen first, then the
    // kept nodes).
    Node* FindTopLevel(std::string_view name) const;
    // A path from the screen root; the first element may also name a kept node.
    Node* Find(std::string_view path) const;

    // Screens are resources "Screens/<name>"; the build order lives in
    // "Screens/Build" (one screen name a line, index 0 first).
    // Now: replaces the current screen at once (start-up, tests).
    bool LoadScreenNow(const std::string& name, std::string* error);
    bool LoadScreenNow(int buildIndex, std::string* error);
    // At the end of the current frame, as a screen load requested by game code is.
    void LoadScreen(const std::string& name);
    void LoadScreen(int buildIndex);
    std::optional<std::string> ScreenNameAt(int buildIndex) const;
    const std::string& lastError() const { return lastError_; }

    // A template resource ("Prefab/Dialog") instantiated as the last child of
    // `parent` (the screen root when null). Null, with the reason, on failure.
    Node* Instantiate(const std::string& templatePath, Node* parent, std::string* error = nullptr);
    // A copy of a subtree as the last child of `parent` (the original's parent when null).
    Node* Clone(const Node* original, Node* parent = nullptr);
    // A new empty top-level node of the current screen.
    Node* CreateNode(std::string name, Node* parent = nullptr);

    // Deferred to the end of the frame.
    void Destroy(Node* node);
    void Destroy(Component* component);

    // Frames.
    void Step();
    void RunFrames(int frames);
    // Runs frames for this many seconds of real (unscaled) time.
    void RunSeconds(double seconds);
    // From the next frame on, the real clock (unscaledTime, real-time waits) follows this
    // monotonic clock, going on from the real time reached so far; a gap in it (a stopped
    // process) shows as one long frame. Scaled time still moves one fixed step a frame.
    // Null goes back to counting frames. Headless runs and tests never call it, so their
    // real time stays frames / 60 and reproducible.
    void FollowRealClock(MonotonicClock* clock);

    // Real seconds until the next timer or timed task wait (scaled or real) falls due;
    // none when nothing waits on time or scaled time stands still. Waits on a condition
    // or a frame are not counted.
    std::optional<double> SecondsToNextTimedWait() const;

    Scheduler& scheduler() { return scheduler_; }
    Timers& timers() { return timers_; }

    // Hooks for the platform (HTTP polling, the window, the device clock).
    void OnBeginFrame(std::function<void()> hook) { beginFrame_.push_back(std::move(hook)); }
    void OnEndFrame(std::function<void()> hook) { endFrame_.push_back(std::move(hook)); }

    // How many web requests of the services' HTTP client are in flight (the
    // driver's "settle" waits for none).
    std::size_t PendingRequests() const;

    // Bumped on every structural change or widget change the window should redraw for.
    std::uint64_t changeCount() const { return changes_; }
    void MarkChanged() { ++changes_; }

private:
    friend class Node;
    friend class Component;
    void QueueStart(Component* c) { starting_.push_back(c); }
    void ComponentGone(Component* c);
    void RunStarts();
    void RunUpdates(Node* node, std::vector<Component*>& out);
    void DoDeferredDestroys();
    bool DoLoadScreen(const std::string& name, std::string* error);

    Services services_;
    Time time_;
    KeyInput keys_;
    Clocks clocks_;
    Scheduler scheduler_;
    Timers timers_;
    NodePtr screenRoot_;
    NodePtr keptRoot_;
    std::string screenName_;
    int screenIndex_ = -1;
    std::optional<std::string> pendingScreen_;
    std::string lastError_;
    std::vector<Component*> starting_;
    std::vector<NodeHandle> destroyNodes_;
    std::vector<Component*> destroyComponents_;
    std::vector<std::function<void()>> beginFrame_;
    std::vector<std::function<void()>> endFrame_;
    std::uint64_t changes_ = 0;
    MonotonicClock* realClock_ = nullptr;
    double realOrigin_ = 0;           // the followed clock's reading when it was taken up
    double realBase_ = 0;             // real time at that moment
    std::int64_t realBaseFrame_ = 0;  // the frame real time counts from without a clock
    Runtime* previous_ = nullptr;
};

}  // namespace engine
