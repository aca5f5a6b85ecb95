#pragma once
// Small platform services: opening a web address, the quit request, screen capture and
// music. The headless versions here log or record what was asked; the window replaces
// the ones it can serve.
#include <functional>
#include <string>
#include <vector>

namespace engine {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    virtual void Open(const std::string& url) = 0;
};

// Logs "open-url: <url>" and keeps the addresses for tests.
class LoggingUrlOpener : public UrlOpener {
public:
    void Open(const std::string& url) override;
    const std::vector<std::string>& Opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

// The game asks to quit; the app's loop reads the flag (or gets the callback) and ends
// after the frame.
class QuitRequest {
public:
    void Request();
    bool Requested() const { return requested_; }
    void SetCallback(std::function<void()> callback) { callback_ = std::move(callback); }
    void Clear() { requested_ = false; }

private:
    bool requested_ = false;
    std::function<void()> callback_;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Writes the current frame as a PNG file; false, with the reason, when it cannot.
    virtual bool CapturePng(const std::string& path, std::string* error) = 0;
};

class HeadlessScreenCapture : public ScreenCapture {
public:
    bool CapturePng(const std::string& path, std::string* error) override;
};

// One looping clip at a time; mute silences it without stopping it.
class Music {
public:
    virtual ~Music() = default;
    // Starts the named clip from its beginning, looping, in place of the current one.
    virtual void Play(const std::string& clip) = 0;
    virtual void Stop() = 0;
    virtual void SetMuted(bool muted) = 0;
    virtual bool Muted() const = 0;
    // The clip playing (also while muted); empty when stopped.
    virtual std::string Playing() const = 0;
};

// Makes no sound; records what would be heard.
class SilentMusic : public Music {
public:
    void Play(const std::string& clip) override;
    void Stop() override { playing_.clear(); }
    void SetMuted(bool muted) override { muted_ = muted; }
    bool Muted() const override { return muted_; }
    std::string Playing() const override { return playing_; }
    // Every clip started, in order.
    const std::vector<std::string>& Started() const { return started_; }

private:
    std::string playing_;
    bool muted_ = false;
    std::vector<std::string> started_;
};

}  // namespace engine
