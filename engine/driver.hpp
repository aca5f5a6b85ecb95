#pragma once
// The headless driver: what a player does, by node path, and what a player sees.
// Paths are relative to the current screen's root; a path that is not found there is
// also tried below each top-level node in order, so paths from the main canvas
// ("StartGame/Enter") work as they stand.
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
    bool Type(std::string_view path, const std::string& text, std::string* error = nullptr);
    bool SetToggle(std::string_view path, bool on, std::string* error = nullptr);
    bool Pick(std::string_view path, int index, std::string* error = nullptr);

    // The label's shown text (markup stripped): a Text on the node, an input field's
    // text, a drop-down's caption, or else the first Text below the node.
    std::optional<std::string> ReadText(std::string_view path, std::string* error = nullptr) const;
    // The text with its markup.
    std::optional<std::string> ReadRawText(std::string_view path, std::string* error = nullptr) const;
    std::optional<bool> IsActive(std::string_view path, std::string* error = nullptr) const;

    void Frames(int frames) { rt_.RunFrames(frames); }
    void Seconds(double seconds) { rt_.RunSeconds(seconds); }
    // Frames until no web request is in flight, for at most `maxRealSeconds` of wall time.
    bool Settle(double maxRealSeconds = 10.0, std::string* error = nullptr);
    bool Screenshot(const std::string& file, std::string* error = nullptr);

    Runtime& runtime() { return rt_; }

private:
    Runtime& rt_;
};

}  // namespace engine
