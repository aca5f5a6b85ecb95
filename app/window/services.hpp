#pragma once
// The platform services the window serves: the system clipboard (SDL), the desktop's
// opener for web addresses, and the capture of the current frame.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/window/fonts.hpp"
#include "app/window/scene_view.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/pointer_probe.hpp"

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

// The driver's pointer on the view's layout: the tree is laid out afresh at each
// question, at the window's size, and read as the window's input reads it.
class ScenePointerProbe : public engine::PointerProbe {
public:
    using Size = std::function<std::pair<float, float>()>;
    ScenePointerProbe(SceneView& view, const Interaction& interaction, Size size)
        : view_(view), interaction_(interaction), size_(std::move(size)) {}
    void Attach(engine::Runtime& runtime) { runtime_ = &runtime; }

    std::optional<engine::Vec2> Centre(const engine::Node& node) override;
    engine::Node* TopAt(engine::Vec2 point) override;

private:
    bool Refresh();
    SceneView& view_;
    const Interaction& interaction_;
    Size size_;
    engine::Runtime* runtime_ = nullptr;
    float height_ = 0;
};

// The same without a window (a headless run): its own fonts and view, at the window's
// default size.
class HeadlessPointer : public engine::PointerProbe {
public:
    // None when no font can be had (text could not be measured).
    static std::unique_ptr<HeadlessPointer> Create(const std::string& fontFile, int width,
                                                   int height, std::string* error);
    void Attach(engine::Runtime& runtime) { probe_.Attach(runtime); }
    std::optional<engine::Vec2> Centre(const engine::Node& node) override {
        return probe_.Centre(node);
    }
    engine::Node* TopAt(engine::Vec2 point) override { return probe_.TopAt(point); }

private:
    HeadlessPointer(float width, float height)
        : view_(fonts_), probe_(view_, interaction_, [width, height] {
              return std::pair{width, height};
          }) {}
    FontBank fonts_;
    Interaction interaction_;
    SceneView view_;
    ScenePointerProbe probe_;
};

}  // namespace app::window
