#pragma once
// The headless driver: what a player does, by node path, and what a player sees.
// Paths are relative to the current screen's root; a path that is not found there is
// also tried below each top-level node in order, so paths from the main canvas
// ("StartGame/Enter") work as they stand. Where siblings share a name, the path goes
// through the last active one (the dialog on top, not the older one hidden below it).
//
// A press reaches only what a pointer could: with the window's layout (a PointerProbe
// among the services) the control's centre must be shown and no other node that takes
// the pointer may lie over it; without one, no full-screen layer that takes the
// pointer (a dialog's backdrop, an input blocker) may be drawn above it.
#include <optional>
#include <string>
#include <string_view>

#include "engine/runtime.hpp"

namespace engine {

class Driver {
public:
    explicit Driver(Runtime& runtime) : rt_(runtime) {}

    Node* Resolve(std::string_view path, std::string* error = nullptr) const;

    // Each returns false with the reason when the player could not have done it.
    bool Click(std::string_view path, std::string* error = nullptr);
    // A press and release of the pointer at a point (canvas units from the lower-left
    // corner): whatever takes the pointer there gets it, as in the window. Needs the
    // layout; fails when nothing there takes a press.
    bool Press(float x, float y, std::string* error = nullptr);
    bool Type(std::string_view path, const std::string& text, std::string* error = nullptr);
    bool SetToggle(std::string_view path, bool on, std::string* error = nullptr);
    bool Pick(std::string_view path, int index, std::string* error = nullptr);
    // A press and release of the pointer on a node with pointer events, without moving:
    // the pointer stands at the node's centre as a node placed from its parent's
    // lower-left corner has it (its position plus half its size, canvas units).
    bool Tap(std::string_view path, std::string* error = nullptr);
    // A press there, a drag to (x, y) in canvas units and the release at that place.
    bool Drag(std::string_view path, float x, float y, std::string* error = nullptr);

    // The label's shown text (markup stripped): a Text on the node, an input field's
    // text, a drop-down's caption, or else the first Text below the node.
    std::optional<std::string> ReadText(std::string_view path, std::string* error = nullptr) const;
    // The text with its markup.
    std::optional<std::string> ReadRawText(std::string_view path,
                                           std::string* error = nullptr) const;
    std::optional<bool> IsActive(std::string_view path, std::string* error = nullptr) const;

    void Frames(int frames) { rt_.RunFrames(frames); }
    void Seconds(double seconds) { rt_.RunSeconds(seconds); }

    // How long the network must have been quiet, and how far ahead no timed wait may
    // end, for Settle; and how long a quiet network outweighs waits that keep coming.
    static constexpr double kQuietSeconds = 1.0;
    static constexpr double kAheadSeconds = 1.0;
    static constexpr double kIdlePollingSeconds = 5.0;
    static constexpr double kDefaultBoundSeconds = 10.0;
    // A settle after a login waits out a chain of TLS requests: on a busy machine (a
    // test run beside building compilers) the role server's replies can keep a chain in
    // flight for more than ten seconds of frames, so a plain settle allows thirty.
    static constexpr double kSettleBoundSeconds = 30.0;

    // Runs frames until the game has settled: no web request in flight, none in flight
    // during the last second of real time, and no timer or timed task wait ending within
    // the next second (that one may be the pause before the next request). A chain of
    // requests with short pauses between them therefore settles once, at its end. A
    // game that keeps polling on short waits without touching the network counts as
    // settled after a few quiet seconds. At least one frame runs. Fails, saying what
    // is still going on, when `maxSeconds` of real (frame) time pass first.
    bool Settle(double maxSeconds = kSettleBoundSeconds, std::string* error = nullptr);
    // Runs frames until the node at `path` is active (or inactive) in the hierarchy;
    // none when it already is. A missing node satisfies neither. Fails with the path
    // and the state found after `maxSeconds` of real (frame) time.
    bool WaitUntilActive(std::string_view path, bool active,
                         double maxSeconds = kDefaultBoundSeconds, std::string* error = nullptr);
    bool Screenshot(const std::string& file, std::string* error = nullptr);

    Runtime& runtime() { return rt_; }

    // Whether a pointer could press the node at its centre; else why not.
    bool Reachable(const Node& node, std::string_view path, std::string* error) const;

private:
    // One frame; while web requests are in flight, first waits a little for the network,
    // so frames do not race ahead of a real server's reply.
    void StepForNetwork();

    Runtime& rt_;
};

}  // namespace engine
