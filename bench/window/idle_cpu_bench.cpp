// The idle cost of the window. An idle game runs for hours: with no input, the window
// must not spin. The demo screen runs in the window for 3 s to settle, then 20 s more
// are measured: the CPU time of the process (user + system) over the wall time, with
// a label changing once a second the way the battle log does while the game fights on
// its own. The 60 Hz step goes on throughout; the share must stay under 3 % of a core.
//
// SDL_VIDEODRIVER defaults to offscreen here; set it to x11 or wayland to measure on a
// desktop.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>

#include "app/demo/demo.hpp"
#include "app/window/game_window.hpp"
#include "engine/services/resources.hpp"
#include "engine/services/settings.hpp"
#include "engine/widgets.hpp"

namespace {

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto s = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return s(u.ru_utime) + s(u.ru_stime);
}

// A line of the log once a second of game time, as an idle fight writes them.
class IdleTicker : public engine::Component {
public:
    static constexpr const char* kTypeName = "IdleTicker";
    std::string_view TypeName() const override { return kTypeName; }

protected:
    void Start() override {
        InvokeRepeating(1.0, 1.0, [this] {
            ++count_;
            node()->GetComponent<engine::Text>()->text =
                "<color=#66ccff>第" + std::to_string(count_) + "回合</color> 获得灵石 " +
                std::to_string(count_ * 37);
        });
    }

private:
    int count_ = 0;
};

void BM_IdleWindowCpuShare(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    app::DemoScreen::Register();
    engine::ComponentRegistry::Instance().Register<IdleTicker>();
    engine::Resources resources(XIUXIAN_RESOURCE_DIR);
    engine::MemorySettings settings;
    std::string error;
    auto window = app::window::GameWindow::Open({}, &resources, &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    engine::Services services;
    services.resources = &resources;
    services.settings = &settings;
    services.clipboard = window->clipboard();
    services.capture = window->capture();
    engine::Runtime runtime(services);
    window->Attach(runtime);
    if (!runtime.LoadScreenNow("Demo", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    runtime.Find("Canvas/Status")->AddComponent<IdleTicker>();
    runtime.Step();

    using clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto start = clock::now();
        bool measuring = false;
        double cpu0 = 0;
        clock::time_point wall0;
        std::int64_t frame0 = 0;
        app::window::LoopStats stats = window->Run(nullptr, [&] {
            auto now = clock::now();
            if (!measuring && now - start >= std::chrono::seconds(3)) {
                measuring = true;
                cpu0 = CpuSeconds();
                wall0 = now;
                frame0 = runtime.time().frameCount;
            }
            return measuring && now - wall0 >= std::chrono::seconds(20);
        });
        double cpu = CpuSeconds() - cpu0;
        double wall = std::chrono::duration<double>(clock::now() - wall0).count();
        double share = 100.0 * cpu / wall;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = share;
        state.counters["steps_per_s"] =
            static_cast<double>(runtime.time().frameCount - frame0) / wall;
        state.counters["draws"] = static_cast<double>(stats.draws);
        state.counters["wakes"] = static_cast<double>(stats.wakes);
        if (share >= 3.0) state.SkipWithError("idle CPU share is 3 % of a core or more");
    }
}

// One frame drawn whole: layout, ImGui draw lists, software rasterising and the copy
// to the window, with `state.range(0)` 1; with 0, a frame where one label changed, as
// the battle log does, where only its part is rasterised again. What each redraw of
// the idle loop costs.
void BM_DrawFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    app::DemoScreen::Register();
    engine::Resources resources(XIUXIAN_RESOURCE_DIR);
    engine::MemorySettings settings;
    std::string error;
    auto window = app::window::GameWindow::Open({}, &resources, &error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    engine::Services services;
    services.resources = &resources;
    services.settings = &settings;
    engine::Runtime runtime(services);
    window->Attach(runtime);
    if (!runtime.LoadScreenNow("Demo", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    runtime.Step();
    window->Render();
    const bool whole = state.range(0) != 0;
    auto* status = runtime.Find("Canvas/Status")->GetComponent<engine::Text>();
    int round = 0;
    for (auto _ : state) {
        if (whole) {
            window->Invalidate();
        } else {
            ++round;
            status->text = "<color=#66ccff>第" + std::to_string(round) + "回合</color> 获得灵石 " +
                           std::to_string(round * 37);
        }
        window->Render();
    }
}
BENCHMARK(BM_DrawFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_IdleWindowCpuShare)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace
