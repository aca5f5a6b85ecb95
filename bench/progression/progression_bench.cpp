// The full attribute recomputation of a late-game role, per call: it runs after every
// change of worn gear and inside the sweeps. The role wears eight blessed set pieces
// with gems in every hole, a magic treasure, high manuals, a sect, VIP and membership,
// the yearly buffs and both bag stacks the computation reads; the tables are the
// packaged ones.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/config/load_config.hpp"
#include "data/progression/attribute_tables.hpp"
#include "cloud/services.hpp"
#include "combat/services.hpp"
#include "data/services/catalogue.hpp"
#include "data/services/game_services.hpp"
#include "data/services/not_built.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/services/resources.hpp"
#include "items/services.hpp"
#include "tests/support/scripted_hub.hpp"
#include "ui/services.hpp"

namespace {

// The two stacks the computation reads.
class TwoStackBag : public services::NotBuiltBag {
public:
    core::Item* GetBagItem(std::string_view name) override {
        for (core::Item& stack : stacks) {
            if (stack.nickName == name) return &stack;
        }
        return nullptr;
    }
    std::vector<core::Item> stacks;
};

std::shared_ptr<core::Player> LateGameRole() {
    auto role = std::make_shared<core::Player>();
    core::Player& r = *role;
    r.id = "c1";
    r.level = 745;
    r.rb = core::Rebirth::Seventeen;
    r.art = core::Art::XingXiu;
    r.eMax = 19900000;
    core::Heart* hearts[] = {&r.heart1, &r.heart2, &r.heart3, &r.heart4, &r.heart5,
                             &r.heart6, &r.heart7, &r.heart8, &r.heart9};
    for (core::Heart* h : hearts) {
        h->currentLevel = 400;
        h->use = true;
    }
    const char* names[8] = {"仙3阶·戒指", "仙3阶·护符", "仙3阶·宝剑", "仙3阶·项链",
                            "仙3阶·裤子", "仙3阶·衣服", "仙5阶·帽子", "仙5阶·靴子"};
    const char* gems[4] = {"五级攻击宝石", "五级生命宝石", "五级力量宝石", "五级会心暴击宝石"};
    for (int i = 0; i < 8; ++i) {
        core::Equipment e;
        e.id = "c" + std::to_string(i);
        e.nickName = names[i];
        e.madeType = static_cast<float>(i);
        e.level = 700;
        e.use = true;
        e.suit = 3;
        e.Organ(120);
        e.strongPoint = 40000;
        e.healthPoint = 30000;
        e.staminaPoint = 20000;
        e.bodyPoint = 10000;
        e.allPoint = 5000;
        e.attack2 = 2.5e6f;
        e.defence2 = 8e5f;
        e.maxHp2 = 9e6f;
        e.intensifyAttack = 4e5f;
        e.intensifyHp = 2e6f;
        e.crit = 5;
        e.dodge = 120;
        e.hitRate = 150;
        r.equipmentlist[i] = e;
    }
    for (int slot = 8; slot < 12; ++slot) {
        core::Equipment special;
        special.id = "s" + std::to_string(slot);
        special.nickName = "特殊装备";
        special.madeType = static_cast<float>(slot);
        special.level = 745;
        special.use = true;
        special.strongPoint = 5000;
        special.attack2 = 1e6f;
        r.equipmentlist[slot] = special;
    }
    for (int slot = 0; slot < 12; ++slot) {
        std::vector<core::Item>& holes = *r.holelist(slot);
        for (const char* name : gems) {
            core::Item gem;
            gem.id = "9001005";
            gem.nickName = name;
            gem.hole1 = 5000;
            gem.use = true;
            holes.push_back(gem);
        }
    }
    r.AnswerScore2 = 3000;
    r.log.iconlist = "1+2+3+4+5";
    r.log.sidelist = {800001, 800002};
    r.sky = 1000;
    r.vipscore = 60000000;
    r.originpoint = 1.5f;
    r.YY = "-1-2-3-5-9-";
    r.sY = 5;
    r.pc.joblv = 12;
    r.mo.petinfo.petLV = 200;
    r.mo.petinfo.att = 0.5f;
    r.mo.ajms = 150;
    r.mo.HN2 = 1;
    r.mo.TN3 = 1;
    r.xo.vip = 3;
    r.Vip(10);
    r.log3.a1 = 2;
    return role;
}

void BM_CalculateBaseAttribute_LateGameRole(benchmark::State& state) {
    engine::Resources resources(XIUXIAN_RESOURCE_DIR);
    data::LoadConfig config(
        [&resources](std::string_view path) { return resources.LoadText(path); });
    if (!config.Init()) {
        state.SkipWithError("packaged tables do not load");
        return;
    }
    // The game's faces as the app composes them, with the bag and the hall of fame of
    // the role over them.
    services::GameServices::Scope context;
    services::InstallDataServices(*context);
    items::InstallItemsServices(*context);
    ui::InstallUiServices(*context);
    cloud::InstallCloudServices(*context);
    combat::InstallCombatServices(*context);
    data::progression::SetSectTableSource(
        [&resources] { return resources.LoadText("Config/PlayerArt"); });
    auto bag = std::make_shared<TwoStackBag>();
    bag->stacks.resize(2);
    bag->stacks[0].nickName = "古兰玉";
    bag->stacks[0].count = 100;
    bag->stacks[1].nickName = "神兽精华";
    bag->stacks[1].count = 150;
    context->Install(bag);
    // The real hub, in an area whose hall of fame holds the role.
    auto famous = std::make_shared<testsupport::ScriptedHub>(
        context->Install(std::shared_ptr<services::Hub>()));
    famous->hofFn = [] { return std::string("-a9-c1-b7-"); };
    context->Install(famous);

    std::shared_ptr<core::Player> role = LateGameRole();
    core::LiveRole::Scope scope(role);
    for (auto _ : state) {
        role->CalculateBaseAttribute();
        benchmark::DoNotOptimize(role->ce2);
    }
    data::progression::SetSectTableSource({});
}
BENCHMARK(BM_CalculateBaseAttribute_LateGameRole);

}  // namespace
