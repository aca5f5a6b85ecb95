/*
 * Stands in for the window's services by recording, logging or refusing what was asked.
 */
#include "engine/services/platform.hpp"

#include "engine/services/log.hpp"

namespace engine {

void LoggingUrlOpener::Open(const std::string& url) {
    Log::Info("open-url: " + url);
    opened_.push_back(url);
}

void QuitRequest::Request() {
    // The flag is raised before the callback runs, so a callback that requests again does not
    // recurse. Until Clear lowers the flag, further requests do not call it.
    const bool first = !requested_;
    requested_ = true;
    if (first && callback_) callback_();
}

bool HeadlessScreenCapture::CapturePng(const std::string& path, std::string* error) {
    if (error) *error = "no window: cannot capture " + path;
    return false;
}

void SilentMusic::Play(const std::string& clip) {
    playing_ = clip;
    started_.push_back(clip);
}

}  // namespace engine
