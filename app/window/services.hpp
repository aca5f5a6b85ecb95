#pragma once
// The platform services the window serves: the system clipboard (SDL), the desktop's
// opener for web addresses, and the capture of the current frame.
#include <functional>
#include <string>
#include <vector>

#include "engine/services/clipboard.hpp"
#include "engine/services/platform.hpp"

namespace app::window {

class SdlClipboard : public engine::Clipboard {
public:
    std::string Get() override;
    void Set(const std::string& text) override;
};

// Only web addresses are handed to the desktop: a notice or a reply from the server
// must not be able to start a program or open a local file.
bool IsOpenableUrl(const std::string& url, std::string* why = nullptr);

// Opens addresses with xdg-open (or the command in $XIUXIAN_URL_OPENER), without a
// shell, and does not wait for it.
class DesktopUrlOpener : public engine::UrlOpener {
public:
    void Open(const std::string& url) override;
    const std::vector<std::string>& Opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

class FrameCapture : public engine::ScreenCapture {
public:
    using Capture = std::function<bool(const std::string& path, std::string* error)>;
    explicit FrameCapture(Capture capture) : capture_(std::move(capture)) {}
    bool CapturePng(const std::string& path, std::string* error) override {
        return capture_(path, error);
    }

private:
    Capture capture_;
};

}  // namespace app::window
