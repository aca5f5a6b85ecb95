// A sweep of 1,000 fights of a normal stage, whole: the refusal checks, gold, energy and
// experience, and the drop collection to its end (1,000 drop rolls of the stage's
// monster, the lines counted and granted through the bag, the closing save refused and
// made once), run on the engine's frame loop as the game runs it. ratio_over_goal is the
// sweep's time over its goal of 0.5 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/composition.hpp"
#include "combat/register.hpp"
#include "combat/start_battle.hpp"
#include "combat/sweeps.hpp"
#include "data/config/load_config.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "items/knapsack.hpp"
#include "items/register.hpp"
#include "ui/register.hpp"
#include "ui/ui_manager.hpp"

namespace {

const char* const kScreen = R"xml(<screen name="Bench">
  <node name="Canvas" w="720" h="1280">
    <node name="Fight">
      <StartBattle/>
      <node name="BigLog"><node name="Viewport"><node name="Content" w="660" h="0"><Text text=""/></node></node></node>
      <node name="ClearUp" active="false">
        <node name="Text"><Text text=""/></node>
        <node name="InputField"><InputField/></node>
        <node name="Sure"><Button/></node>
      </node>
    </node>
    <node name="TipPool"/>
  </node>
  <node name="Main Camera"><UIManager/><HelloBmob/><Knapsack/></node>
</screen>
)xml";

class BenchResources : public engine::Resources {
public:
    BenchResources() : engine::Resources(XIUXIAN_RESOURCE_DIR) {}
    std::optional<std::string> LoadXml(std::string_view path) const override {
        if (path == "Screens/Bench") return std::string(kScreen);
        return engine::Resources::LoadXml(path);
    }
};

void BM_StageSweep1000(benchmark::State& state) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    ui::RegisterUiComponents();
    items::RegisterItemsComponents();
    combat::RegisterCombatComponents();
    // The game's faces as the app composes them, in a context of the benchmark's own.
    services::GameServices::Scope context;
    app::ComposeGame(*context);
    BenchResources resources;
    auto config = std::make_unique<data::LoadConfig>(
        [&resources](std::string_view path) { return resources.LoadText(path); });
    if (data::ConfigResult r = config->Init(); !r) {
        state.SkipWithError(r.error.c_str());
        return;
    }
    engine::SeededRandom random(42);
    engine::Services s;
    s.resources = &resources;
    s.random = &random;
    engine::Runtime rt(s);
    auto role = std::make_shared<core::Player>();
    role->level = 59;
    role->MAXEXP = 1 << 30;
    core::LiveRole::Scope scope(role);
    std::string error;
    if (!rt.LoadScreenNow("Bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    rt.Step();
    combat::StartBattle* b = services::Services().Live<combat::StartBattle>();
    combat::Sweeps* sweeps = b ? combat::Sweeps::On(*b) : nullptr;
    engine::Node* count = rt.FindTopLevel("Canvas")->Find("Fight/ClearUp/InputField");
    if (!sweeps || !count) {
        state.SkipWithError("no fight controller or sweep panel");
        return;
    }
    for (const core::Map& m : config->map) {
        if (m.id == "5010041") b->cMap = m;
    }
    if (!b->cMap) {
        state.SkipWithError("stage 5010041 missing from the packaged table");
        return;
    }
    b->maptype = 1;
    int64_t fights = 0;
    std::chrono::steady_clock::duration swept{};
    for (auto _ : state) {
        state.PauseTiming();
        role->Energy(1e6f);
        context->bag().itemList()->clear();
        context->bag().equipmentList()->clear();
        count->GetComponent<engine::InputField>()->SetText("1000");
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        sweeps->MoppingUp_1(30, 0, false, nullptr, nullptr);
        while (sweeps->Running() > 0) rt.Step();
        swept += std::chrono::steady_clock::now() - t0;
        fights += 1000;
    }
    state.SetItemsProcessed(fights);
    // The sweep of 1,000 fights against its goal of 0.5 ms.
    const double ms = std::chrono::duration<double, std::milli>(swept).count() /
                      static_cast<double>(state.iterations());
    state.counters["sweep_ms"] = ms;
    state.counters["ratio_over_goal"] = ms / 0.5;
    // What the last sweep left in the bag: its drops arrived.
    state.counters["bag stacks"] = static_cast<double>(context->bag().itemList()->size());
    state.counters["pieces"] = static_cast<double>(context->bag().equipmentList()->size());
    engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_StageSweep1000)->Unit(benchmark::kMillisecond);

}  // namespace
