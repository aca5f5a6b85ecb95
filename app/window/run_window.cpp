// `xiuxian` with a window: the game in an SDL2 window, a driver script run against
// the window (so its screenshots are real), or one screenshot after start-up.
#include <cstdio>

#include "app/game_components.hpp"
#include "app/headless.hpp"
#include "app/options.hpp"
#include "app/platform.hpp"
#include "app/window/game_window.hpp"
#include "app/window/services.hpp"
#include "engine/script.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/log.hpp"

namespace app {

std::unique_ptr<engine::PointerProbe> HeadlessPointerProbe(engine::Runtime& runtime,
                                                           const Options& options) {
    // The window's layout without a window: the driver's presses land as they would in
    // it. Without a font no text can be measured: the driver then checks only for
    // full-screen layers over what it presses.
    std::string error;
    window::WindowConfig config;
    auto pointer =
        window::HeadlessPointer::Create(options.font, config.width, config.height, &error);
    if (!pointer) {
        engine::Log::Warn("headless pointer: " + error);
        return nullptr;
    }
    pointer->Attach(runtime);
    return pointer;
}

int RunWindow(const Options& options) {
    std::string error;
    auto platform = Platform::Create(options, &error);
    if (!platform) {
        std::fprintf(stderr, "xiuxian: %s\n", error.c_str());
        return 2;
    }
    window::WindowConfig config;
    config.fontFile =
        options.font.empty() ? platform->settings->GetString("WindowFont") : options.font;
    config.fontCacheFile = window::DefaultFontCacheFile();
    // A screenshot or a script needs no window on the desktop.
    config.hidden = !options.screenshot.empty() || !options.script.empty();
    auto win = window::GameWindow::Open(config, platform->resources.get(), &error);
    if (!win) {
        std::fprintf(stderr, "xiuxian: cannot open the window: %s\n", error.c_str());
        if (!options.script.empty()) {
            // A script still runs headless; only its screenshots fail, and say why.
            std::fprintf(stderr, "xiuxian: running the script headless\n");
            return RunHeadless(options);
        }
        return 2;
    }
    // The window serves the clipboard, the screen capture and web addresses.
    engine::Services services = platform->Services();
    services.clipboard = win->clipboard();
    services.capture = win->capture();
    services.urlOpener = win->urlOpener();
    services.pointer = win->pointer();

    RegisterGameComponents();
    platform->Configure(services::Services());
    engine::Runtime runtime(services);
    platform->Attach(runtime);
    win->Attach(runtime);
    if (!StartFirstScreen(runtime, options)) return 2;
    if (!options.script.empty()) return RunScriptFile(runtime, *platform, options);

    if (!options.screenshot.empty()) {
        // Start-up settles: three seconds of frames and no web request in flight.
        engine::Driver driver(runtime);
        driver.Seconds(3.0);
        if (!driver.Settle(10.0, &error)) engine::Log::Warn("screenshot: " + error);
        if (!win->Capture(options.screenshot, &error)) {
            std::fprintf(stderr, "xiuxian: %s\n", error.c_str());
            return 1;
        }
        std::printf("screenshot written: %s\n", options.screenshot.c_str());
        return 0;
    }

    // Played in the window, the real clock is the machine's: time away while the process
    // was stopped or stalled counts (the welcome-back energy). Scripts and screenshots
    // above keep counting frames, so they stay reproducible.
    engine::SteadyClock realClock;
    runtime.FollowRealClock(&realClock);
    win->Run(platform->quit.get());
    runtime.FollowRealClock(nullptr);
    return 0;
}

}  // namespace app
