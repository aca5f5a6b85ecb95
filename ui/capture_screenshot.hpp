// The account screenshot: a picture of the whole screen as drawn at the end of the
// frame, written as PNG into the gallery folder "gallery" of the data folder (the
// desktop's stand-in for the phone's picture gallery). The name holds the game's name,
// "账号" and five digits; it never says "password", and the screen it is taken of shows
// the account and the role id only. A name already taken is never overwritten.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/task.hpp"

namespace engine {
class Node;
}

namespace ui {

class CaptureScreenshotMgr : public engine::Component {
public:
    static constexpr const char* kTypeName = "CaptureScreenshotMgr";
    std::string_view TypeName() const override { return kTypeName; }

    // The gallery folder below the data folder, and the name's fixed parts.
    static constexpr const char* kGallery = "gallery";
    static constexpr const char* kPrefix = "砚川浮舟账号";

    // Adds a fresh capture to `on` and starts it.
    static CaptureScreenshotMgr* Capture(engine::Node& on);
    // Starts the capture; the file is written at the end of this frame.
    void CaptureScreenshot();
    // The file written, once the capture has run; empty before or when it failed.
    const std::string& written() const { return written_; }
    bool done() const { return done_; }

private:
    engine::Task CutImage();
    std::string written_;
    bool done_ = false;
};

}  // namespace ui
