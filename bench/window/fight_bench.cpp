// The window over the real game: what a login costs in memory, what a fight playing at
// top speed costs in CPU, and how long the first screen takes against the headless
// start. Each prints its ratio to its goal:
//   BM_LoginThenFight    peak_mib (goal at most 150) and cpu_percent over 20 s of a
//                        fight at 20x, nobody touching the window, with the draws made
//                        and the share of the frame each rasterised
//   BM_PointerOverFight  cpu_percent and cpu_over_goal (goal at most 1 % of a core)
//                        of the same fight in a shown window, resting (/0) and with
//                        the pointer moving over it at 100 moves a second (/1)
//   BM_FirstScreen       window_over_headless (goal at most 1.5), with the face
//                        remembered from an earlier start; cold_over_headless the very
//                        first start
//   BM_NewGlyph          the time one new glyph costs (no rebuild of the others)
// The login run comes first: the peak memory of the process is what it leaves, and
// the later benchmarks must not raise it before it is read.
//
// SDL_VIDEODRIVER defaults to offscreen here (BM_PointerOverFight starts a virtual X
// server of its own when it can); set it to x11 or wayland to measure on a desktop.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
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

extern char** environ;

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

// The window over the game as a player reaches a fight: the login screen shown for a
// while (its requests fail here, with no role server), then the game screen: a new
// character named, the greeting messages closed, the top speed chosen and the first
// stage entered, whose fights then follow one another.
struct FightScene {
    std::unique_ptr<app::Platform> platform;
    std::unique_ptr<app::window::GameWindow> window;
    std::unique_ptr<engine::Runtime> runtime;
};

bool OpenFightScene(FightScene& scene, const std::string& name, bool hidden, std::string* error) {
    app::RegisterGameComponents();
    scene.platform = MakePlatform(name, error);
    if (!scene.platform) return false;
    scene.platform->Configure(services::Services());
    app::window::WindowConfig config;
    config.hidden = hidden;
    scene.window = app::window::GameWindow::Open(config, scene.platform->resources.get(), error);
    if (!scene.window) {
        *error = "no window: " + *error;
        return false;
    }
    engine::Services services = scene.platform->Services();
    services.clipboard = scene.window->clipboard();
    services.capture = scene.window->capture();
    scene.runtime = std::make_unique<engine::Runtime>(services);
    scene.platform->Attach(*scene.runtime);
    scene.window->Attach(*scene.runtime);
    return true;
}

bool EnterFight(FightScene& scene, std::string* error) {
    engine::Runtime& runtime = *scene.runtime;
    app::window::GameWindow& window = *scene.window;
    engine::Driver driver(runtime);
    if (!runtime.LoadScreenNow(0, error)) return false;
    runtime.Step();
    for (int i = 0; i < 20; ++i) {
        driver.Frames(6);
        window.Render();
    }
    // The server time a login brings, which no role server answers with here: the
    // moment of the benchmark's clock (2024-03-15 10:00). Without it the game clock
    // stays at its minimum and the new role's first save reads as a time anomaly.
    if (cloud::LoginRole* login = services::Services().Live<cloud::LoginRole>())
        login->clock.ParseTime(1710496800);
    if (!runtime.LoadScreenNow("Start 2", error)) return false;
    runtime.Step();
    driver.Seconds(2);
    window.Render();
    if (!driver.Type("StartGame/SureNickname/InputFieldName", "青云子", error) ||
        !driver.SetToggle("StartGame/Enter/SEX", true, error) ||
        !driver.Click("StartGame/Enter", error)) {
        return false;
    }
    driver.Seconds(3);
    window.Render();
    if (!services::Services().Live<combat::StartBattle>() || !core::LiveRole::Find()) {
        *error = "no fight after naming the character";
        return false;
    }
    // The messages a new role is greeted with are read and closed, as a player does.
    for (int shown = 0; shown < 5; ++shown) {
        engine::Node* dialog = driver.Resolve("Dialog");
        if (!dialog || !dialog->activeInHierarchy()) break;
        auto* tap = dialog->GetComponent<engine::Button>();
        const char* close = tap && tap->interactable ? "Dialog"
                            : dialog->Find("Return") ? "Dialog/Return"
                                                     : "Dialog/Close";
        if (!driver.Click(close, error)) return false;
        driver.Frames(2);
    }
    // The top speed: the role may use every multiplier.
    core::LiveRole::Get().Fightspeed(20);
    services::Services().Live<combat::StartBattle>()->SetFightSpeed();
    // The first stage entered as a player does: its fights then follow one another.
    if (!driver.Click("UpFunction/FunctionBar_Fight/Button", error) ||
        !driver.Click("Fight/NormalLevel/NormalLevelItem0", error) ||
        !driver.Click("Fight/Tip/Sure", error)) {
        return false;
    }
    driver.Frames(2);
    return true;
}

// A player reads the guide dialogs that levels bring and closes them.
void CloseGuides(engine::Runtime& runtime) {
    if (ui::ScreenHub* hub = services::Services().Live<ui::ScreenHub>(); hub && hub->go)
        runtime.Destroy(hub->go.get());
}

// The fight playing at the top speed for 20 s of the window's own loop, after 4 s of
// settling, nobody touching the window; then the peak memory of the login and the fight.
void BM_LoginThenFight(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string error;
    FightScene scene;
    if (!OpenFightScene(scene, "login", true, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine::Runtime& runtime = *scene.runtime;
    app::window::GameWindow* window = scene.window.get();

    for (auto _ : state) {
        if (!EnterFight(scene, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const auto start = clock_type::now();
        bool measuring = false;
        double cpu0 = 0;
        clock_type::time_point wall0;
        std::int64_t frame0 = 0;
        std::int64_t pixels0 = window->pixelsDrawn();
        app::window::LoopStats stats = window->Run(nullptr, [&] {
            CloseGuides(runtime);
            auto now = clock_type::now();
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
BENCHMARK(BM_LoginThenFight)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// A virtual X server of the benchmark's own (never the desktop's: the pointer is moved
// for real), so that the window runs on SDL's X11 driver as on a desktop: shown, woken
// by each event the X server sends, its frames sent to the server.
class VirtualDisplay {
public:
    static std::unique_ptr<VirtualDisplay> Start() {
        int fds[2];
        if (pipe(fds) != 0) return nullptr;
        std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd",  fd,          "-screen",
                                         "0",    "730x1110x24", "-nolisten", "tcp"};
        pid_t pid = Spawn(args);
        close(fds[1]);
        std::string number;
        if (pid > 0) {
            // The server writes its display number once it accepts clients.
            pollfd p{fds[0], POLLIN, 0};
            char c = 0;
            while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            if (pid > 0) Stop(pid);
            return nullptr;
        }
        auto display = std::unique_ptr<VirtualDisplay>(new VirtualDisplay());
        display->pid_ = pid;
        display->name_ = ":" + number;
        return display;
    }
    ~VirtualDisplay() { Stop(pid_); }
    const std::string& name() const { return name_; }

    static pid_t Spawn(const std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
    }
    static void Stop(pid_t pid) {
        if (pid <= 0) return;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
    }

private:
    VirtualDisplay() = default;
    pid_t pid_ = -1;
    std::string name_;
};

// Where the pointer is `t` seconds into its path over the window: slow sweeps across
// the whole fight screen, a few pixels a move, over and between its controls.
std::pair<int, int> PointerPath(double t, int width, int height) {
    constexpr double kTau = 6.283185307179586;
    const double x = 0.5 + 0.4 * std::sin(kTau * t / 5.3);
    const double y = 0.52 + 0.4 * std::sin(kTau * t / 7.1 + 0.6);
    return {static_cast<int>(x * width), static_cast<int>(y * height)};
}

std::atomic<int> motions{0};
int CountMotion(void*, SDL_Event* e) {
    if (e->type == SDL_MOUSEMOTION) motions.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// The fight at the top speed in the window as a player watches it: 4 s of settling,
// then 10 s measured, with the pointer moving over the window at `kRate` moves a
// second (/1) or resting (/0). On a virtual X server when Xvfb and xdotool are
// installed (the moves are real X pointer motion), else offscreen with the moves
// pushed into SDL's queue (SDL_VIDEODRIVER=offscreen asks for that). Prints the CPU of
// the process over the wall time and its ratio to the goal of 1 % of a core, the
// moves the window received, its wakes and draws a second.
void BM_PointerOverFight(benchmark::State& state) {
    constexpr int kRate = 100;
    constexpr auto kSettle = std::chrono::seconds(4);
    constexpr auto kMeasure = std::chrono::seconds(10);
    const bool moving = state.range(0) != 0;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const std::string before = asked ? asked : "";
    std::unique_ptr<VirtualDisplay> display;
    if (before != "offscreen") display = VirtualDisplay::Start();
    const std::string oldDisplay = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    if (display) {
        setenv("DISPLAY", display->name().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    } else {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    auto restore = [&] {
        if (before.empty())
            unsetenv("SDL_VIDEODRIVER");
        else
            setenv("SDL_VIDEODRIVER", before.c_str(), 1);
        if (oldDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", oldDisplay.c_str(), 1);
    };
    state.SetLabel(display ? "x11, virtual X server" : "offscreen");

    std::string error;
    {
        FightScene scene;
        if (!OpenFightScene(scene, moving ? "pointer-moving" : "pointer-resting", false, &error) ||
            !EnterFight(scene, &error)) {
            state.SkipWithError(error.c_str());
            scene = {};
            restore();
            return;
        }
        engine::Runtime& runtime = *scene.runtime;
        app::window::GameWindow& window = *scene.window;
        const int width = window.width(), height = window.height();
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(window.sdlWindow(), &wx, &wy);
        SDL_AddEventWatch(CountMotion, nullptr);

        for (auto _ : state) {
            const auto start = clock_type::now();
            bool measuring = false;
            double cpu0 = 0;
            clock_type::time_point wall0;
            int motions0 = 0;
            std::int64_t pixels0 = 0, wakes = 0;
            pid_t mover = -1;
            std::thread pusher;
            std::atomic<bool> pushing{false};
            std::atomic<double> pusherCpu{0};
            app::window::LoopStats stats = window.Run(nullptr, [&] {
                CloseGuides(runtime);
                auto now = clock_type::now();
                if (!measuring && now - start >= kSettle) {
                    measuring = true;
                    wall0 = now;
                    if (moving && display) {
                        // One xdotool for the whole path: its moves at the rate, in
                        // screen pixels; a process of its own, so its CPU is not ours.
                        std::vector<std::string> args = {"xdotool"};
                        const int count = static_cast<int>(kRate * (kMeasure.count() + 2));
                        for (int i = 0; i < count; ++i) {
                            auto [x, y] =
                                PointerPath(static_cast<double>(i) / kRate, width, height);
                            args.insert(args.end(), {"mousemove", std::to_string(wx + x),
                                                     std::to_string(wy + y), "sleep",
                                                     std::to_string(1.0 / kRate)});
                        }
                        mover = VirtualDisplay::Spawn(args);
                    } else if (moving) {
                        pushing = true;
                        const Uint32 id = SDL_GetWindowID(window.sdlWindow());
                        pusher = std::thread([&, id] {
                            auto next = clock_type::now();
                            for (int i = 0; pushing; ++i) {
                                auto [x, y] =
                                    PointerPath(static_cast<double>(i) / kRate, width, height);
                                SDL_Event e{};
                                e.type = SDL_MOUSEMOTION;
                                e.motion.windowID = id;
                                e.motion.x = x;
                                e.motion.y = y;
                                e.motion.timestamp = SDL_GetTicks();
                                SDL_PushEvent(&e);
                                next += std::chrono::microseconds(1'000'000 / kRate);
                                std::this_thread::sleep_until(next);
                            }
                            timespec t{};
                            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
                            pusherCpu = static_cast<double>(t.tv_sec) +
                                        static_cast<double>(t.tv_nsec) / 1e9;
                        });
                    }
                    cpu0 = CpuSeconds();
                    motions0 = motions.load();
                    pixels0 = window.pixelsDrawn();
                }
                if (measuring) ++wakes;
                return measuring && now - wall0 >= kMeasure;
            });
            pushing = false;
            if (pusher.joinable()) pusher.join();
            // The pushing thread's CPU stands for the desktop's, not the window's.
            double cpu = CpuSeconds() - cpu0 - pusherCpu;
            double wall = std::chrono::duration<double>(clock_type::now() - wall0).count();
            VirtualDisplay::Stop(mover);
            state.SetIterationTime(wall);
            state.counters["cpu_percent"] = 100.0 * cpu / wall;
            state.counters["cpu_over_goal"] = 100.0 * cpu / wall / 1.0;
            state.counters["motions_per_s"] = static_cast<double>(motions.load() - motions0) / wall;
            state.counters["wakes_per_s"] = static_cast<double>(wakes) / wall;
            // Over the whole run, settling included.
            state.counters["draws_per_s"] =
                static_cast<double>(stats.draws) /
                std::chrono::duration<double>(clock_type::now() - start).count();
            // Whole frames' worth of pixels rasterised a second.
            state.counters["frames_drawn_per_s"] =
                static_cast<double>(window.pixelsDrawn() - pixels0) /
                (static_cast<double>(width) * height) / wall;
        }
        SDL_DelEventWatch(CountMotion, nullptr);
    }
    restore();
}
BENCHMARK(BM_PointerOverFight)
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
