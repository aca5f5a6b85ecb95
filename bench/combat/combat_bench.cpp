// The stage fight's two costs: whole fights computed per second for a mid-game role
// against a monster of its stage (a sweep computes thousands of them), and one frame of
// the playback with a line shown every frame. BM_StageFight prints its time over its
// goal of 1.0 us; BM_StageFightVersusBare the fight's cost against a bare loop of the
// same draws and arithmetic (goal: at most 3x).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "combat/register.hpp"
#include "combat/stage_fight.hpp"
#include "combat/start_battle.hpp"
#include "data/config/load_config.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"

namespace {

data::LoadConfig& Tables() {
    static engine::Resources res(XIUXIAN_RESOURCE_DIR);
    static data::LoadConfig* config = [] {
        auto* c = new data::LoadConfig([](std::string_view path) { return res.LoadText(path); });
        c->Init();
        return c;
    }();
    return *config;
}

// A level-150 role of ordinary gear and manuals, with five named skills in its slots.
std::shared_ptr<core::Player> MidGameRole() {
    auto p = std::make_shared<core::Player>();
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
    std::optional<core::Monster> table = Tables().GetMonster("1000121");  // of the level-150 stage
    if (!table) {
        state.SkipWithError("monster 1000121 missing from the packaged table");
        return;
    }
    auto role = MidGameRole();
    engine::SeededRandom random(42);
    combat::FightLog log;
    int64_t lines = 0;
    const core::Monster& monster = *table;  // fought where it lies: a fight only reads it
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        combat::FightResult r = combat::Compute(*role, monster, 30, random, log);
        benchmark::DoNotOptimize(r);
        lines += static_cast<int64_t>(log.log.size());
    }
    const double us =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
        static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["lines/fight"] =
        benchmark::Counter(static_cast<double>(lines) / static_cast<double>(state.iterations()));
    state.counters["fight_us"] = us;
    state.counters["ratio_over_goal"] = us / 1.0;  // goal: 1.0 us a fight
}
BENCHMARK(BM_StageFight);

// The same draws and the same arithmetic as a stage fight, without a line of text: the
// floor the fight's log is measured against. It follows AttackEnemy and AttackPlayer
// step by step and keeps the hit points after every blow, as the log's values do.
class BareFight {
public:
    BareFight(core::Player& role, const core::Monster& monster, engine::Random& random)
        : role_(role), monster_(monster), random_(random), rules_(role, monster, random) {}
    BareFight(const BareFight&) = delete;
    BareFight& operator=(const BareFight&) = delete;

    bool RoleAttack(int round) {
        combat::FoeState& foe = rules_.foe();
        if (!combat::Passes(combat::HitChance(role_.hitRate, monster_.dodge, role_.speHitrate),
                            random_)) {
            values.push_back(foe.hp);
            return false;
        }
        const core::Skill& skill =
            role_.skill[static_cast<std::size_t>(round - 1) % role_.skill.size()];
        float attack = role_.attack2;
        float bonus = 0;
        rules_.reversal = reversal_;
        rules_.UseSkill(skill, attack, bonus);
        float damage = (bonus + (attack > foe.defence2 ? attack - foe.defence2 : 1.0f)) *
                       random_.Range(0.9f, 1.1f);
        if (skill.nickName == "越战越勇" && foe.hp / monster_.maxHp2 < 0.6f) damage *= 3.0f;
        if (combat::Passes(combat::CritChance(role_.crit, monster_.critRisistance, role_.speCrit),
                           random_))
            damage *= role_.critTime;
        damage *= role_.finalHit;
        if (skill.nickName == "天罚") damage += 0.12f * foe.hp;
        foe.hp -= damage;
        values.push_back(foe.hp);
        return foe.hp <= 0;
    }

    bool MonsterAttack() {
        const combat::FoeState& foe = rules_.foe();
        if (!combat::Passes(combat::HitChance(monster_.hitRate, role_.dodge, role_.speDodge),
                            random_)) {
            values.push_back(role_.hp);
            reversal_ = 0;
            return false;
        }
        float base = foe.attack2 > role_.defence2 ? foe.attack2 - role_.defence2 : 1.0f;
        if (combat::Passes(combat::CritChance(monster_.crit, role_.critRisistance, 0.0f), random_))
            base *= monster_.critTime;
        const float taken = base * random_.Range(0.9f, 1.1f) * (1.0f - role_.reduceHit);
        role_.hp -= taken;
        values.push_back(role_.hp);
        reversal_ = taken;
        return role_.hp < 1.0f;  // the mid-game role has no revive
    }

    int Run(int rounds) {
        role_.hp = role_.maxHp2;
        rules_.foe() = {monster_.maxHp2, monster_.attack2, monster_.defence2};
        reversal_ = 0;
        values.clear();
        for (int round = 1; round <= rounds; ++round) {
            if (RoleAttack(round) || MonsterAttack()) return round;
        }
        return rounds + 1;
    }

    std::vector<float> values;

private:
    core::Player& role_;
    const core::Monster& monster_;
    engine::Random& random_;
    combat::StageFight rules_;
    float reversal_ = 0;
};

// A whole mid-game fight next to its bare loop, both against the table's monster where
// it lies (a fight only reads its record). Counters: fight_us and bare_us per fight, and
// "ratio" = fight / bare (goal: fight 1.0 us or less, ratio 3 or less).
void BM_StageFightVersusBare(benchmark::State& state) {
    std::optional<core::Monster> table = Tables().GetMonster("1000121");
    if (!table) {
        state.SkipWithError("monster 1000121 missing from the packaged table");
        return;
    }
    const core::Monster& monster = *table;
    auto role = MidGameRole();
    engine::SeededRandom fightDraws(42);
    engine::SeededRandom bareDraws(42);
    combat::FightLog log;
    BareFight bare(*role, monster, bareDraws);
    constexpr int kBatch = 64;  // fights per clock reading
    using Clock = std::chrono::steady_clock;
    Clock::duration fight{}, floor{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            benchmark::DoNotOptimize(combat::Compute(*role, monster, 30, fightDraws, log));
        const auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(bare.Run(30));
        const auto t2 = Clock::now();
        fight += t1 - t0;
        floor += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations()) * kBatch;
    state.counters["fight_us"] = std::chrono::duration<double, std::micro>(fight).count() / n;
    state.counters["bare_us"] = std::chrono::duration<double, std::micro>(floor).count() / n;
    state.counters["ratio"] =
        std::chrono::duration<double>(fight).count() / std::chrono::duration<double>(floor).count();
}
BENCHMARK(BM_StageFightVersusBare);

// The monster without the lines' texts mattering: a long fight of thirty rounds.
void BM_StageFightTimeOut(benchmark::State& state) {
    auto role = MidGameRole();
    role->attack2 = 1;  // one point a blow: every fight runs to the round limit
    core::Monster m;
    m.nickName = "木人桩";
    m.maxHp2 = 1e30f;
    m.hitRate = 1;
    m.dodge = 0;
    m.attack2 = 1;
    m.skill = "不动";
    engine::SeededRandom random(42);
    combat::FightLog log;
    for (auto _ : state) {
        combat::FightResult r = combat::Compute(*role, m, 30, random, log);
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
    combat::RegisterCombatComponents();
    BenchResources resources;
    engine::SeededRandom random(42);
    engine::Services s;
    s.resources = &resources;
    s.random = &random;
    engine::Runtime rt(s);
    core::LiveRole::Scope scope(MidGameRole());
    std::string error;
    if (!rt.LoadScreenNow("Bench", &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    rt.Step();
    combat::StartBattle* b = services::Services().Live<combat::StartBattle>();
    std::optional<core::Monster> table = Tables().GetMonster("1000121");
    if (!b || !table) {
        state.SkipWithError("no fight controller or monster");
        return;
    }
    b->Register();
    core::Map stage;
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
