// Writing and reading the JSON of a late-game role (the role record alone), beside a
// plain copy of the same bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/json/fields.hpp"
#include "core/records/player.hpp"

namespace {

// A role after years of play: long sign-in and claim lists, hundreds of stage
// records, full gem holes, learned skills, expeditions and the partner's bags.
core::Player LateGamePlayer() {
    core::Player p;
    p.id = "1234567890";
    p.nickName = "天下第一剑仙";
    p.level = 1200;
    p.sky = 4512;
    p.gold = 3.2e12f;
    p.YB = 8.5e9f;
    p.vipscore = 2.9e12;
    // The float literals end here: 7.77e45 and 1.234567e40 below lie above the largest float,
    // about 3.4e38, so they are written as doubles.
    p.ce = 1e38f;
    p.ce2 = 7.77e45;
    p.attack4 = 1.234567e40;
    p.rb = core::Rebirth::ThirtySix;
    for (int i = 0; i < 120; ++i) p.titles.push_back(i);
    // Month and day both advance with the counter, so day 0 gives 2021-1-1 and day 13 gives
    // 2021-2-14. The pairs repeat after 84 steps; the list is long but not free of duplicates.
    for (int day = 0; day < 1500; ++day) {
        p.log.signlist.push_back("2021-" + std::to_string(1 + day % 12) + "-" +
                                 std::to_string(1 + day % 28));
    }
    for (int i = 0; i < 300; ++i) {
        p.active.push_back("活动" + std::to_string(i) + "_2024");
        p.reward2.push_back("奖励标记" + std::to_string(i));
        p.lr.push_back("lr" + std::to_string(i));
    }
    // The ids run from 5070103 to 5070702 without repeats, while maptype cycles through 1 to 5 and
    // maxFloor through 0 to 99, so neighbouring records differ in their digits.
    for (int i = 0; i < 600; ++i) {
        core::LogCopy c;
        c.id = std::to_string(5070103 + i);
        c.maptype = 1 + i % 5;
        c.addcount = static_cast<float>(i * 37);
        c.alreadyCount = 1;
        c.dietime = "2024-05-01 12:30";
        c.birthtime = "H4sIAAAAAAAACjMyMDLSNbTQNTYGAB7m9wgQAAAA";
        c.die = true;
        c.wince = 1.5e30f;
        c.maxFloor = i % 100;
        p.logCopy.push_back(c);
    }
    // Indexes the records pushed by the loop above, so it has to come after it.
    for (int i = 0; i < 5; ++i) p.logcollection.push_back(p.logCopy[static_cast<size_t>(i)]);
    // The holes are twelve separate members, so a table of pointers lets one loop fill them in
    // place. Each gets four gems with ids 30100 to 30103, 48 gems in all.
    std::vector<core::Item>* holes[] = {&p.E1hole, &p.E2hole,  &p.E3hole,  &p.E4hole,
                                        &p.E5hole, &p.E6hole,  &p.E7hole,  &p.E8hole,
                                        &p.E9hole, &p.E10hole, &p.E11hole, &p.E12hole};
    for (auto* hole : holes) {
        for (int g = 0; g < 4; ++g) {
            core::Item gem;
            gem.id = "30" + std::to_string(100 + g);
            gem.nickName = "神级攻击宝石";
            gem.introduce = "镶嵌后攻击增加1007";
            gem.bigtype = 3;
            gem.smalltype = 1 + g;
            gem.hole1 = 1007.235f;
            gem.hole2 = 2014.47f;
            gem.yBprice = 20000;
            hole->push_back(gem);
        }
    }
    // The bound comes from the list itself, and each piece's madeType equals its slot index.
    for (std::size_t s = 0; s < p.equipmentlist.size(); ++s) {
        core::Equipment& e = p.equipmentlist[s];
        e.use = true;
        e.madeType = static_cast<float>(s);
        e.nickName = "仙9阶·至尊神兵";
        e.attack2 = 1.5e20f;
        e.intensifyLV = 300;
        e.inscription = 100;
    }
    for (int i = 0; i < 40; ++i) {
        core::Skill k;
        k.nickName = "独孤九剑" + std::to_string(i);
        k.introduce = "被动：每回合有几率造成大量伤害，弟子可以学习";
        p.mo.skillList.push_back(k);
    }
    // The range begin() to begin() + 5 is valid only with at least five skills in the list; the
    // loop above has pushed 40.
    p.mo.alreadySkill.assign(p.mo.skillList.begin(), p.mo.skillList.begin() + 5);
    for (int i = 0; i < 600; ++i) p.mo.normalLV.push_back(i);
    // P and PL are filled from index 1, not 0: P(1) becomes 505 and P(72) becomes 860.
    for (int k = 1; k <= 72; ++k) {
        p.mo.kenl.P(k) = 5 * k + 500;
        p.mo.kenl.PL(k) = 100;
    }
    // Long runs of one plain letter, which JSON needs no escapes for.
    p.equipmentLoad = std::string(40000, 'A');
    p.bagLoad = std::string(20000, 'B');
    return p;
}

void BM_WritePlayerJson(benchmark::State& state) {
    // The role is built once, outside the timed loop. The string is created and destroyed inside
    // it, so its allocation counts towards the time.
    core::Player p = LateGamePlayer();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = core::ToJson(p);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["json_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WritePlayerJson)->Unit(benchmark::kMicrosecond);

void BM_ReadPlayerJson(benchmark::State& state) {
    const std::string text = core::ToJson(LateGamePlayer());
    for (auto _ : state) {
        // A fresh role for each pass keeps one read from adding to the lists of the last; its
        // construction and destruction are part of the measured time.
        core::Player p;
        core::JsonResult r = core::FromJson(std::string_view(text), p);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(&p);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadPlayerJson)->Unit(benchmark::kMicrosecond);

// The floor: copying the same number of bytes.
void BM_MemcpyPlayerJsonBytes(benchmark::State& state) {
    const std::string text = core::ToJson(LateGamePlayer());
    // Sized before the loop, so neither the allocation nor the zero fill is timed.
    std::vector<char> target(text.size());
    for (auto _ : state) {
        std::memcpy(target.data(), text.data(), text.size());
        // Together with the clobber below, this makes the copied bytes count as observed;
        // otherwise the compiler could drop the copy.
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    // Computed as in the read and write benchmarks, so the three byte rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["json_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_MemcpyPlayerJsonBytes)->Unit(benchmark::kMicrosecond);

}  // namespace
