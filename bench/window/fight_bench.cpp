// The window over the real game: what a login costs in memory, what a fight playing at
// top speed costs in CPU, and how long the first screen takes against the headless
// start. Each prints its ratio to its goal:
//   BM_LoginThenFight    peak_mib (goal at most 150) and cpu_percent (goal at most 1 %
//                        of a core over 20 s of a fight at 20x, nobody touching the
//                        window: /0; /1 has the pointer moving over it), with the
//                        draws made and the share of the frame each rasterised
//   BM_FirstScreen       window_over_headless (goal at most 1.5), with the face
//                        remembered from an earlier start; cold_over_headless the very
//                        first start
//   BM_NewGlyph          the time one new glyph costs (no rebuild of the others)
// The login run comes first: the peak memory of the process is what it leaves, and
// the later benchmarks must not raise it before it is read.
//
// SDL_VIDEODRIVER defaults to offscreen here; set it to x11 or wayland to measure on a
// desktop.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "app/game_components.hpp"
#include "app/options.hpp"
#include "app/platform.hpp"
#include "app/window/game_window.hpp"
#include "cloud/login/login_role.hpp"
#include "combat/start_battle.hpp"
#include "core/records/live_role.hpp"
#include "engine/driver.hpp"
#include "engine/runtime.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"

namespace {

using clock_type = std::chrono::steady_clock;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return s(u.ru_utime) + s(u.ru_stime);
}

double PeakMiB() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

std::string FreshFolder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() / ("xiuxian-bench-window-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

std::unique_ptr<app::Platform> MakePlatform(const std::string& name, std::string* error) {
    app::Options options;
    options.dataFolder = FreshFolder(name);
    options.seed = 1;
    options.clock = "2024-03-15 10:00:00";
    return app::Platform::Create(options, error);
}

// A login as the window sees it: the login screen shown for a while (its requests
// fail here, with no role server), then the game screen: a new character named and
// the fight chain started; the fight then plays at the top speed for 20 s of the
// window's own loop. With `state.range(0)` 1 the player watches it, the pointer
// moving over the window every half second, which keeps the loop at its full frame
// rate; with 0 nobody touches the window.
void BM_LoginThenFight(benchmark::State& state) {
    const bool watched = state.range(0) != 0;
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    app::RegisterGameComponents();
    std::string error;
    auto platform = MakePlatform(watched ? "login-watched" : "login", &error);
    if (!platform) {
        state.SkipWithError(error.c_str());
        return;
    }
    platform->Configure(services::Services());
    app::window::WindowConfig config;
    config.hidden = true;
    auto window = app::window::GameWindow::Open(config, platform->resources.get(), &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    engine::Services services = platform->Services();
    services.clipboard = window->clipboard();
    services.capture = window->capture();
    engine::Runtime runtime(services);
    platform->Attach(runtime);
    window->Attach(runtime);
    engine::Driver driver(runtime);

    for (auto _ : state) {
        if (!runtime.LoadScreenNow(0, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        runtime.Step();
        for (int i = 0; i < 20; ++i) {
            driver.Frames(6);
            window->Render();
        }
        // The server time a login brings, which no role server answers with here: the
        // moment of the benchmark's clock (2024-03-15 10:00). Without it the game clock
        // stays at its minimum and the new role's first save reads as a time anomaly.
        if (cloud::LoginRole* login = services::Services().Live<cloud::LoginRole>())
            login->clock.ParseTime(1710496800);
        if (!runtime.LoadScreenNow("Start 2", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        runtime.Step();
        driver.Seconds(2);
        window->Render();
        if (!driver.Type("StartGame/SureNickname/InputFieldName", "青云子", &error) ||
            !driver.SetToggle("StartGame/Enter/SEX", true, &error) ||
            !driver.Click("StartGame/Enter", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        driver.Seconds(3);
        window->Render();
        if (!services::Services().Live<combat::StartBattle>() || !core::LiveRole::Find()) {
            state.SkipWithError("no fight after naming the character");
            return;
        }
        // The messages a new role is greeted with are read and closed, as a player does.
        for (int shown = 0; shown < 5; ++shown) {
            engine::Node* dialog = driver.Resolve("Dialog");
            if (!dialog || !dialog->activeInHierarchy()) break;
            auto* tap = dialog->GetComponent<engine::Button>();
            const char* close = tap && tap->interactable ? "Dialog"
                                : dialog->Find("Return") ? "Dialog/Return"
                                                         : "Dialog/Close";
            if (!driver.Click(close, &error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            driver.Frames(2);
        }
        // The top speed: the role may use every multiplier.
        core::LiveRole::Get().Fightspeed(20);
        services::Services().Live<combat::StartBattle>()->SetFightSpeed();
        // The first stage entered as a player does: its fights then follow one another.
        if (!driver.Click("UpFunction/FunctionBar_Fight/Button", &error) ||
            !driver.Click("Fight/NormalLevel/NormalLevelItem0", &error) ||
            !driver.Click("Fight/Tip/Sure", &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        driver.Frames(2);

        const auto start = clock_type::now();
        bool measuring = false;
        double cpu0 = 0;
        clock_type::time_point wall0;
        std::int64_t frame0 = 0;
        std::int64_t pixels0 = window->pixelsDrawn();
        auto nextMove = start;
        int moves = 0;
        app::window::LoopStats stats = window->Run(nullptr, [&] {
            // A player reads the guide dialogs that levels bring and closes them.
            if (ui::ScreenHub* hub = services::Services().Live<ui::ScreenHub>(); hub && hub->go)
                runtime.Destroy(hub->go.get());
            auto now = clock_type::now();
            if (watched && now >= nextMove) {
                SDL_Event e{};
                e.type = SDL_MOUSEMOTION;
                e.motion.windowID = SDL_GetWindowID(window->sdlWindow());
                e.motion.x = 100 + (++moves % 2) * 40;
                e.motion.y = 700;
                e.motion.timestamp = SDL_GetTicks();
                SDL_PushEvent(&e);
                nextMove = now + std::chrono::milliseconds(500);
            }
            if (!measuring && now - start >= std::chrono::seconds(4)) {
                measuring = true;
                cpu0 = CpuSeconds();
                wall0 = now;
                frame0 = runtime.time().frameCount;
            }
            return measuring && now - wall0 >= std::chrono::seconds(20);
        });
        double cpu = CpuSeconds() - cpu0;
        if (const char* shot = std::getenv("XIUXIAN_BENCH_SHOT")) window->Capture(shot, &error);
        double wall = std::chrono::duration<double>(clock_type::now() - wall0).count();
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["cpu_over_goal"] = 100.0 * cpu / wall / 1.0;
        state.counters["steps_per_s"] =
            static_cast<double>(runtime.time().frameCount - frame0) / wall;
        double whole = std::chrono::duration<double>(clock_type::now() - start).count();
        state.counters["draws_per_s"] = static_cast<double>(stats.draws) / whole;
        // The share of the frame rasterised on an average draw.
        const double frame = static_cast<double>(window->width()) * window->height();
        if (stats.draws > 0) {
            state.counters["frame_share_per_draw"] =
                static_cast<double>(window->pixelsDrawn() - pixels0) / frame /
                static_cast<double>(stats.draws);
        }
        state.counters["peak_mib"] = PeakMiB();
        state.counters["peak_over_goal"] = PeakMiB() / 150.0;
    }
}
BENCHMARK(BM_LoginThenFight)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// The first screen of the game (build index 0) from the start of the app (its
// platform services made: data folder, settings, resources): the window opened, the
// screen loaded, its first frame run and drawn, against the same start without a
// window.
void BM_FirstScreen(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    app::RegisterGameComponents();
    // The first run looks the face up through fontconfig and remembers it; the later
    // ones start as a player's later starts do.
    const std::string fontCache = FreshFolder("font-cache") + "/font";
    double headless = 0, windowed = 0, cold = 0;
    int runs = 0;
    for (auto _ : state) {
        std::string error;
        {
            FreshFolder("first-headless");
            auto t0 = clock_type::now();
            auto platform = MakePlatform("first-headless", &error);
            engine::Runtime runtime(platform->Services());
            platform->Attach(runtime);
            if (!runtime.LoadScreenNow(0, &error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            runtime.Step();
            headless += std::chrono::duration<double>(clock_type::now() - t0).count();
        }
        {
            FreshFolder("first-window");
            auto t0 = clock_type::now();
            auto platform = MakePlatform("first-window", &error);
            app::window::WindowConfig config;
            config.hidden = true;
            config.fontCacheFile = fontCache;
            auto window = app::window::GameWindow::Open(config, platform->resources.get(), &error);
            if (!window) {
                state.SkipWithError(("no window: " + error).c_str());
                return;
            }
            engine::Services services = platform->Services();
            services.clipboard = window->clipboard();
            services.capture = window->capture();
            engine::Runtime runtime(services);
            platform->Attach(runtime);
            window->Attach(runtime);
            if (!runtime.LoadScreenNow(0, &error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            runtime.Step();
            if (!window->Render(&error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            auto t1 = clock_type::now();
            if (runs == 0) {
                cold = std::chrono::duration<double>(t1 - t0).count();
            } else {
                windowed += std::chrono::duration<double>(t1 - t0).count();
            }
            state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        }
        ++runs;
    }
    if (runs < 2) return;
    const double headlessMean = headless / runs, windowMean = windowed / (runs - 1);
    state.counters["headless_ms"] = 1000.0 * headlessMean;
    state.counters["window_ms"] = 1000.0 * windowMean;
    state.counters["window_cold_ms"] = 1000.0 * cold;
    state.counters["window_over_headless"] = windowMean / headlessMean;
    state.counters["cold_over_headless"] = cold / headlessMean;
    state.counters["ratio_over_goal"] = windowMean / headlessMean / 1.5;
}
BENCHMARK(BM_FirstScreen)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// A character or size met for the first time: what it costs to rasterise one glyph
// into its page and send that part to the texture, with no rebuild of what is there.
void BM_NewGlyph(benchmark::State& state) {
    std::string error;
    auto face = app::window::LocateFont("", "WenQuanYi Micro Hei", &error);
    app::window::FontBank bank;
    if (!face || !bank.Load(*face, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<std::uint8_t> texture(static_cast<std::size_t>(app::window::FontBank::kPageSize) *
                                      app::window::FontBank::kPageSize * 4);
    bank.SetTextures({[&](int, int) -> void* { return texture.data(); },
                      [](void* to, const app::window::GlyphPage& page) {
                          auto* out = static_cast<std::uint8_t*>(to);
                          for (int y = page.dirtyY0; y < page.dirtyY1; ++y) {
                              for (int x = page.dirtyX0; x < page.dirtyX1; ++x) {
                                  out[(static_cast<std::size_t>(y) * page.width + x) * 4 + 3] =
                                      page.alpha[static_cast<std::size_t>(y) * page.width + x];
                              }
                          }
                      },
                      [](void*) {}});
    char32_t next = 0x4E00;
    int sizeIndex = 0;
    const float sizes[] = {18, 24, 30, 36};
    for (auto _ : state) {
        const app::window::Glyph& g = bank.Draw(next, sizes[sizeIndex]);
        bank.PageTexture(g.page);
        bank.UploadPages();
        benchmark::DoNotOptimize(g.u0);
        if (++next > 0x9FA5) {
            next = 0x4E00;
            sizeIndex = (sizeIndex + 1) % 4;  // a new size: the same characters are new again
        }
    }
    state.counters["glyphs"] = static_cast<double>(bank.GlyphCount());
    state.counters["pages"] = static_cast<double>(bank.pages().size());
}
BENCHMARK(BM_NewGlyph)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
