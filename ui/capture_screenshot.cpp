/*
 * Saves one PNG of the finished frame for each component started. Capture adds the component and
 * starts it, CutImage waits for the end of the frame, looks for an unused file name and hands the
 * path to the capture service. done_ only says the attempt is over, so a caller tells success from
 * failure by whether written_ is filled.
 */
#include "ui/capture_screenshot.hpp"

#include <filesystem>
#include <system_error>

#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/random.hpp"
#include "ui/screen_hub.hpp"

namespace ui {

CaptureScreenshotMgr* CaptureScreenshotMgr::Capture(engine::Node& on) {
    auto* capture = on.AddComponent<CaptureScreenshotMgr>();
    capture->CaptureScreenshot();
    return capture;
}

void CaptureScreenshotMgr::CaptureScreenshot() {
    // Where IOS() holds no coroutine starts: done() is true at once and written() stays empty.
    if (ScreenHub::IOS()) {
        done_ = true;
        return;
    }
    StartCoroutine(CutImage());
}

engine::Task CaptureScreenshotMgr::CutImage() {
    // The picture is the frame as it stands once this frame's changes are made.
    co_await engine::EndOfFrame{};
    done_ = true;
    const engine::Services& s = runtime().services();
    if (!s.capture || s.dataFolder.empty()) {
        engine::Log::Warn("account screenshot not saved: no screen capture or data folder");
        co_return;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(s.dataFolder) / kGallery;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        engine::Log::Warn("account screenshot not saved: " + folder.string() + ": " + ec.message());
        co_return;
    }
    // The digits are for the name only: they draw from a source of their own, never
    // from the game's random source that the rules share.
    const int64_t now = s.clock ? s.clock->NowUnixMillis() : 0;
    // Mixing in the component's address gives two captures within one millisecond different seeds,
    // and still gives a seed when there is no clock.
    engine::SeededRandom digits(static_cast<uint64_t>(now) ^ reinterpret_cast<uintptr_t>(this));
    int n = digits.Range(10000, 99999);
    fs::path file;
    // Counts upward from the drawn number and goes from 99998 to 10000, so the tries never repeat
    // a number.
    for (int tries = 0; tries < 89999; ++tries) {
        file = folder / (std::string(kPrefix) + std::to_string(n) + ".png");
        if (!fs::exists(file, ec)) break;
        n = n >= 99998 ? 10000 : n + 1;
    }
    // The loop also ends with its last name taken, so this check tells that case from a free name.
    if (fs::exists(file, ec)) {
        engine::Log::Warn("account screenshot not saved: every name in " + folder.string() +
                          " is taken");
        co_return;
    }
    std::string error;
    if (!s.capture->CapturePng(file.string(), &error)) {
        engine::Log::Warn("account screenshot not saved: " + error);
        co_return;
    }
    written_ = file.string();
}

}  // namespace ui
