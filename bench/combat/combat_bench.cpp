// The stage fight's two costs: whole fights computed per second for a mid-game role
// against a monster of its stage (a sweep computes thousands of them), and one frame of
// the playback with a line shown every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <optional>
#include <string>

#include "combat/register.hpp"
#include "combat/stage_fight.hpp"
#include "combat/start_battle.hpp"
#include "data/config/load_config.hpp"
#include "data/records/live_role.hpp"
#include "data/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"

namespace {

LoadConfig& Tables() {
    static engine::Resources res(XIUXIAN_RESOURCE_DIR);
    static LoadConfig* config = [] {
        auto* c = new LoadConfig([](std::string_view path) { return res.LoadText(path); });
        c->Init();
        return c;
    }();
    return *config;
}

// A level-150 role of ordinary gear and manuals, with five named skills in its slots.
std::shared_ptr<Player> MidGameRole() {
    auto p = std::make_shared<Player>();
    p->nickName = "青云子";
    p->level = 150;
    p->attack2 = 2.2e6f;
    p->defence2 = 3.0e6f;
    p->maxHp2 = 9.0e7f;
    p->hitRate = 1.0e7f;
    p->dodge = 2.0e6f;
    p->crit = 7000;
    p->critRisistance = 7400;
    p->critTime = 2.1f;
    p->finalHit = 1.4f;
    p->reduceHit = 0.3f;
    p->speHitrate = 2000;
    p->speDodge = -1000;
    p->speCrit = 1000;
    p->strongPoint = 30000;
    p->healthPoint = 25000;
    p->staminaPoint = 20000;
    p->bodyPoint = 35000;
    const char* names[5] = {"炎龙无双", "醉仙神剑", "摩诃无量", "天罚", "越战越勇"};
    for (int i = 0; i < 5; ++i) {
        p->skill[static_cast<std::size_t>(i)].nickName = names[i];
        p->skill[static_cast<std::size_t>(i)].Level(3);
    }
    return p;
}

void BM_StageFight(benchmark::State& state) {
    std::optional<Monster> table = Tables().GetMonster("1000121");  // of the level-150 stage
    if (!table) {
        state.SkipWithError("monster 1000121 missing from the packaged table");
        return;
    }
    auto role = MidGameRole();
    engine::SeededRandom random(42);
    stagefight::FightLog log;
    int64_t lines = 0;
    for (auto _ : state) {
        Monster m = *table;
        stagefight::FightResult r = stagefight::Compute(*role, m, 30, random, log);
        benchmark::DoNotOptimize(r);
        lines += static_cast<int64_t>(log.log.size());
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["lines/fight"] =
        benchmark::Counter(static_cast<double>(lines) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_StageFight);

// The monster without the lines' texts mattering: a long fight of thirty rounds.
void BM_StageFightTimeOut(benchmark::State& state) {
    auto role = MidGameRole();
    role->attack2 = 1;  // one point a blow: every fight runs to the round limit
    Monster m;
    m.nickName = "木人桩";
    m.maxHp2 = 1e30f;
    m.hitRate = 1;
    m.dodge = 0;
    m.attack2 = 1;
    m.skill = "不动";
    engine::SeededRandom random(42);
    stagefight::FightLog log;
    for (auto _ : state) {
        stagefight::FightResult r = stagefight::Compute(*role, m, 30, random, log);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StageFightTimeOut);

const char* const kScreen = R"xml(<screen name="Bench">
  <node name="Canvas" w="720" h="1280">
    <node name="Fight">
      <StartBattle/>
      <node name="BGClick">
        <node name="Battle">
          <node name="Player"><node name="HP"><Image/></node><node name="Text"><Text/></node><node name="Name"><Text/></node></node>
          <node name="Enemy"><node name="HP"><Image/></node><node name="Text"><Text/></node><node name="Name"><Text/></node></node>
        </node>
        <node name="FightLog">
          <node name="Viewport" w="660" h="500"><node name="Content" w="660" h="500"><Text text=""/></node></node>
          <node name="Scrollbar Vertical"><Scrollbar/></node>
        </node>
      </node>
      <node name="BigLog"/>
    </node>
  </node>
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

// One frame while a fight is played back, a line every frame (the fastest speed the
// frame step allows), the log view growing to its 10000-character reset and the fight
// restarting when its lines run out.
void BM_PlaybackFrame(benchmark::State& state) {
    engine::Log::SetSink([](engine::LogLevel, std::string_view) {});
    RegisterCombatComponents();
    BenchResources resources;
    engine::SeededRandom random(42);
    engine::Services s;
    s.resources = &resources;
    s.random = &random;
    engine::Runtime rt(s);
    LiveRole::Scope scope(MidGameRole());
    std::string error;
    if (!rt.LoadScreenNow("Bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    rt.Step();
    StartBattle* b = StartBattle::instance;
    std::optional<Monster> table = Tables().GetMonster("1000121");
    if (!b || !table) {
        state.SkipWithError("no fight controller or monster");
        return;
    }
    b->Register();
    Map stage;
    stage.id = "5010041";
    stage.maptype = 1;
    stage.clearup = true;  // the fight is computed without paying or chaining
    b->cMap = stage;
    auto restart = [&] {
        b->monster = *table;
        b->StartFight(false);
        b->isPlayback = true;
        b->speed = 0.001f;
        b->RePlayer();
    };
    restart();
    for (auto _ : state) {
        rt.Step();
        if (rt.scheduler().Count() == 0) restart();
    }
    state.SetItemsProcessed(state.iterations());
    engine::Log::SetSink(nullptr);
}
BENCHMARK(BM_PlaybackFrame);

}  // namespace
