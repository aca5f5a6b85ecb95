/*
 * Runs the game without a window, from building the platform to the exit code. RunHeadless creates
 * the platform, registers the components, builds the runtime and loads the first screen, then
 * either hands over to the driver script or steps frames until a quit is requested.
 */
#include "app/headless.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "app/game_components.hpp"
#include "app/platform.hpp"
#include "engine/script.hpp"
#include "engine/services/pointer_probe.hpp"

namespace app {

// The window's layout for the driver's presses; a build without the window has none.
std::unique_ptr<engine::PointerProbe> HeadlessPointerProbe(engine::Runtime& runtime,
                                                           const Options& options)
    __attribute__((weak));

bool StartFirstScreen(engine::Runtime& runtime, const Options& options) {
    std::string error;
    bool loaded = options.screen.empty() ? runtime.LoadScreenNow(0, &error)
                                         : runtime.LoadScreenNow(options.screen, &error);
    if (!loaded) {
        std::fprintf(stderr, "xiuxian: %s\n", error.c_str());
        return false;
    }
    runtime.Step();
    return true;
}

int RunScriptFile(engine::Runtime& runtime, Platform& platform, const Options& options) {
    auto text = platform.files->Read(options.script);
    if (!text) {
        std::fprintf(stderr, "xiuxian: cannot read script %s\n", options.script.c_str());
        return 2;
    }
    engine::Driver driver(runtime);
    engine::ScriptResult result = engine::RunScript(driver, *text, options.script);
    if (!result.ok) {
        std::fprintf(stderr, "script failed at %s\n", result.message.c_str());
        return 1;
    }
    // A script that ends by quitting still counts as a success and exits with 0.
    if (result.quit) {
        std::printf("script ended: %s\n", result.message.c_str());
        return 0;
    }
    std::printf("script passed: %s\n", options.script.c_str());
    return 0;
}

// The platform is declared before the runtime and so destroyed after it, which matters because the
// runtime is given plain pointers into it. Registration installs the cloud service, so Configure
// has to follow it to set the values on the installed one.
int RunHeadless(const Options& options) {
    std::string error;
    auto platform = Platform::Create(options, &error);
    if (!platform) {
        std::fprintf(stderr, "xiuxian: %s\n", error.c_str());
        return 2;
    }
    RegisterGameComponents();
    platform->Configure(services::Services());
    engine::Runtime runtime(platform->Services());
    platform->Attach(runtime);
    std::unique_ptr<engine::PointerProbe> pointer;
    // A weak function that was not linked has a null address, so this test must come before the
    // call.
    if (!options.script.empty() && HeadlessPointerProbe) {
        pointer = HeadlessPointerProbe(runtime, options);
        runtime.services().pointer = pointer.get();
    }

    if (!StartFirstScreen(runtime, options)) return 2;
    if (!options.script.empty()) return RunScriptFile(runtime, *platform, options);

    // Real time: one fixed step per 1/60 s of the wall clock.
    using clock = std::chrono::steady_clock;
    // The target time advances from the previous target, not from now, so a slow frame is made up.
    // After a 40 ms frame the target is about 23 ms in the past, and the next steps run without
    // sleeping until it is ahead again.
    auto next = clock::now();
    const auto step = std::chrono::microseconds(16667);
    while (!platform->quit->Requested()) {
        runtime.Step();
        next += step;
        std::this_thread::sleep_until(next);
    }
    return 0;
}

}  // namespace app
