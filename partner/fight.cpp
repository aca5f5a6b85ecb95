/*
 * Computes a partner's fight to its end in one go, then turns the result into playback lines,
 * rewards and progress. The caller applies a copy or boss variant to its monster first, because
 * Compute fills the hit points from maxHp. Compute runs PartnerFightRules through the shared
 * engine, which lowers both sides' hp in place and writes the log, and Exchanges pairs the log's
 * lines up for the playback. Settle comes last and once per fight: it grants items and currency by
 * the kind of fight, and its changes to the partner's record decide how later fights are paid and
 * whether they can be lost.
 */
#include "partner/fight.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/services/random.hpp"
#include "partner/equipment.hpp"

namespace partner {

const char* const kSwordSkills[51] = {
    "基本剑术", "狂风剑法", "追风剑法", "回风剑法", "霜寒剑法", "龙吟剑法", "破空剑法", "落花剑法",
    "无极剑法", "烈火剑法", "独孤剑法", "龙腾剑法", "倚天剑法", "狂龙剑法", "九天剑法", "破灭剑法",
    "天罡剑法", "天魔剑法", "紫电剑法", "无双剑法", "万剑归宗", "破云剑法", "雷霆剑法", "幻影剑法",
    "碧水剑法", "玄冰剑法", "烈焰剑法", "玄冥剑法", "雪影剑法", "星火剑法", "破浪剑法", "星陨剑法",
    "雪魂剑法", "星辰剑法", "风雷剑法", "破魂剑法", "雪魄剑法", "斩月剑法", "龙翔剑法", "影舞剑法",
    "星光剑法", "虎啸剑法", "星河剑法", "九曜剑法", "雪羽剑法", "幻风剑法", "玄月剑法", "碧波剑法",
    "幻梦剑法", "紫薇剑法", "雷神剑法"};

namespace {

// Damage is never negative (a damage reduction of 1 or more would heal) and never no
// number.
float Clamped(float d) { return std::isnan(d) || d < 0 ? 0.0f : d; }

// An attack that does not beat the defence still does 1: 500 against 300 gives 200, 300 against
// 300 gives 1.
float Base(float attack, float defence) { return attack > defence ? attack - defence : 1.0f; }

// Levels outside the table take its nearest end, so level 60 is named like level 50.
std::string SwordName(int level) { return kSwordSkills[std::clamp(level, 0, 50)]; }

}  // namespace

std::vector<HitData> Exchanges(const combat::FightLog& log) {
    std::vector<HitData> out;
    // Line 0 is the announcement; line 2k+1 is the partner's k-th blow, 2k+2 the
    // monster's answer; each blow's line i carries value i - 1.
    for (std::size_t i = 1; i < log.log.size() && i - 1 < log.logvalue.size(); i += 2) {
        HitData h;
        h.mContent = log.log[i];
        h.mHit = log.logvalue[i - 1];
        if (i + 1 < log.log.size() && i < log.logvalue.size()) {
            h.pContent = log.log[i + 1];
            h.pHit = log.logvalue[i];
        }
        out.push_back(std::move(h));
    }
    return out;
}

// Multiplies in place, so it must run once, on a copy of the row: a second run would compound the
// factors. An attack of 1000 becomes 1610.
void ChangeToCopy(core::Monster2& m) {
    m.nick += "【守卫】";
    m.attack *= 1.61f;
    m.defence *= 1.61f;
    m.maxHp *= 1.61f;
    m.lingshi *= 300;
    m.exp *= 30;
}

// Trades toughness for attack: 1000 in each value becomes 2300 attack, but 610 defence and 610
// maxHp. Like the guard's variant, it must run once.
void ChangeToBOSS(core::Monster2& m) {
    m.nick += "【BOSS】";
    m.attack *= 2.3f;
    m.defence *= 0.61f;
    m.maxHp *= 0.61f;
    m.lingshi *= 1500;
    m.exp *= 60;
}

std::optional<core::Monster2> GetMonster(const std::vector<core::Monster2>& table, int32_t id) {
    for (const core::Monster2& m : table)
        if (m.id == id) return m;
    return std::nullopt;
}

combat::Blow PartnerFightRules::RoleAttack(int round, combat::FightLog& log) {
    const int r = round - 1;
    static const core::SkillInfo kPlain;
    // The slots take turns by round: with five skills, round 7 gives r = 6 and slot index 1. An
    // empty list uses the plain skill, which also avoids a remainder by zero.
    const core::SkillInfo& s =
        p_.skilllist.empty() ? kPlain
                             : p_.skilllist[static_cast<std::size_t>(r) % p_.skilllist.size()];
    const int L = s.level;
    const float M = p_.moreSkill;
    float F = p_.finalHit;
    // Each skill changes B, the damage before the final factor F; the blow is F times B.
    float B = Base(p_.attack, m_.defence);
    std::string name;
    if (s.id == "62101") {
        name = "<color=orange>" + SwordName(L) + "</color>";
        // Each level adds a tenth of the base: base 200 at level 5 gives 300, and a moreSkill of
        // 1.2 makes it 360.
        B = M * (B * (static_cast<float>(L) * 0.1f + 1));
    } else if (s.id == "62102") {
        name = "<color=red>天罚</color>";
        // Adds a share of the monster's full hit points, 6% at level 10. With base 200, maxHp
        // 10000 and M = 2 capped to 1.63, B is 1.63 * 800 = 1304. Both multipliers are capped here
        // because the share grows with the monster and not with the partner's attack.
        B = std::min(M, 1.63f) * (B + m_.maxHp * (static_cast<float>(L) * 0.005f + 0.01f));
        F = std::min(F, 3.78f);
    } else if (s.id == "62103") {
        name = "<color=purple>越战越勇</color>";
        // Taken before this blow lands. Above 0.6 the factor is a flat 1.05; below, it grows with
        // the lost hit points and the level: a ratio of 0.2 at level 10 gives 0.41 * 0.61 * 10 +
        // 1.05, about 3.55.
        const float ratio = m_.hp / m_.maxHp;
        const float k =
            ratio > 0.6f ? 1.05f : (0.61f - ratio) * 0.61f * static_cast<float>(L) + 1.05f;
        B = B * k * M;
    } else if (s.id == "0" || !policy_.namesOtherSkills) {
        // Here and in the branch that shows the id, B stays at its base value: moreSkill does not
        // count, only finalHit.
        name = "<color=blue>普通攻击</color>";
    } else {
        name = s.id;
    }
    // Clamped after both factors are in, so a ratio that is no number, as 0 / 0 from a monster
    // without maxHp, ends as 0 damage.
    const float D = Clamped(F * B);
    m_.hp -= D;
    log.Blow("[" + std::to_string(r) + "]你使用" + name + "对" + m_.nick + "造成了<color=red>" +
                 ConvertNum2(D) + "</color>点伤害",
             m_.hp);
    // The limit is 1 and not 0 because hit points are fractions: a monster with 0.4 left would be
    // shown as good as dead yet fight on.
    return m_.hp < 1 ? combat::Blow::Down : combat::Blow::Continue;
}

combat::Blow PartnerFightRules::MonsterAttack(int round, combat::FightLog& log) {
    // The reduction is a share of the damage: 200 with reduceHit 0.3 gives 140, and from 1 upwards
    // the clamp gives 0.
    const float D = Clamped(Base(m_.attack, p_.defence) * (1 - p_.reduceHit));
    p_.hp -= D;
    log.Blow("[" + std::to_string(round - 1) + "]怪物对你造成了<color=green>" + ConvertNum2(D) +
                 "</color>点伤害",
             p_.hp);
    // When unlosable, the partner's hp may go on falling below zero; the fight then ends with the
    // monster's fall or at the exchange limit.
    return p_.hp < 1 && !policy_.unlosable ? combat::Blow::Down : combat::Blow::Continue;
}

FightOutcome Compute(core::PlayerCopy& partner, core::Monster2& monster, int mapType,
                     combat::FightLog& log) {
    FightPolicy policy;
    // Settle raises autoMapBattle to the newest normal monster beaten, so monsters up to that one
    // can no longer defeat the partner in a normal fight.
    policy.unlosable = mapType == kNormalFight && monster.id <= partner.autoMapBattle;
    return Compute(partner, monster, policy, log);
}

FightOutcome Compute(core::PlayerCopy& partner, core::Monster2& monster, const FightPolicy& policy,
                     combat::FightLog& log) {
    log.Clear();
    log.Announce("\n你遇到了Lv." + std::to_string(monster.level) + monster.nick);
    monster.hp = monster.maxHp;
    partner.hp = partner.maxHp;
    PartnerFightRules rules(partner, monster, policy);
    const combat::Result r = combat::Run(rules, log, kMaxExchanges);
    FightOutcome out;
    out.outcome = r.outcome;
    out.hitlist = Exchanges(log);
    out.exchanges = static_cast<int>(out.hitlist.size());
    return out;
}

void GetCopyGem(const core::Monster2& m, RewardWorld& world) {
    const int a = m.level / 10;
    const int b = world.random->Range(0, a + 1);
    int d = 0;
    int c = 0;
    // Level 57 gives 5 gems: with b = 2, three are left, and d = 1 leaves c = 2. When b has taken
    // all, the split is skipped, so no draw is made from an empty range.
    if (b < a) {
        d = world.random->Range(0, a - b);
        c = a - b - d;
    }
    const std::pair<const char*, int> gems[] = {{"90101", b}, {"90201", d}, {"90301", c}};
    for (const auto& [id, count] : gems) {
        if (count <= 0) continue;
        if (std::optional<core::Item2> row = world.item(id)) world.addItem(*row, count);
    }
}

BossItems NewMethod(const core::Monster2& m, RewardWorld& world) {
    BossItems out;
    out.n = m.level / 10;
    out.a = world.item("70101");
    static const char* const kB[] = {"62133", "62132", "62131"};
    // The added 3 keeps the index within 0 to 2 even for a negative n: 7 picks index 1, and -1
    // picks 2.
    out.b = world.item(kB[((out.n % 3) + 3) % 3]);
    return out;
}

void GetBOSSProp(const core::Monster2& m, const core::PlayerCopy& p, RewardWorld& world) {
    const BossItems items = NewMethod(m, world);
    // The cards' bonuses add up, to 1.45 with all three. With n = 12 that is 17.4, cut to 17 of A,
    // while B stays at 12.
    float f = p.log.goldCard >= 1 ? 1.1f : 1.0f;
    if (p.log.GemCard >= 1) f += 0.15f;
    if (p.log.MaxCard >= 1) f += 0.2f;
    const auto countA = static_cast<int64_t>(f * static_cast<float>(items.n));
    if (items.a && countA > 0) world.addItem(*items.a, countA);
    if (items.b && items.n > 0) world.addItem(*items.b, items.n);
}

namespace {

// The equipment roll of a normal win.
void RollDrop(core::PlayerCopy& p, const core::Monster2& m, RewardWorld& world, Settlement& s) {
    int r = world.random->Range(1, 10000);
    // A low roll wins, so raising it lowers the chance: with drop at 500, a roll of 400 becomes
    // 680 and misses.
    if (p.dayHitCount > 1000) r = static_cast<int>(static_cast<float>(r) * 1.7f);
    if (r >= p.log.drop) return;
    core::Equipment2 e;
    // At most 100 levels above the partner, then rounded down to tens: monster 237 against partner
    // 123 gives 223, then 220. It is set before makeDrop, which rolls by it.
    e.level = std::min(m.level, p.level + 100) / 10 * 10;
    if (!world.makeDrop(e)) return;
    s.dropLine += "获得 Lv." + std::to_string(e.level) + world.colored(e);
    const int q = e.quality;
    // Qualities count from 1 and the list from 0. A quality the list has no entry for is kept, not
    // decomposed.
    if (q >= 1 && static_cast<std::size_t>(q) <= p.log.clearlist.size() &&
        p.log.clearlist[static_cast<std::size_t>(q - 1)]) {
        const float got = p.AddLingshi(static_cast<float>(q) * static_cast<float>(e.level));
        s.earlyLines.push_back("已自动分解，获得V币*" + ConvertNum2(got));
    } else {
        world.keepDrop(std::move(e));
    }
}

}  // namespace

Settlement Settle(FightState& state, core::PlayerCopy& p, const core::Monster2& m, bool won,
                  RewardWorld& world) {
    Settlement s;
    // A loss grants and counts nothing. A lost copy or boss fight falls back to normal fights,
    // while a lost normal fight lets the chain go on.
    if (!won) {
        if (state.mapType == kNormalFight) {
            s.hideNext = true;
            s.autoFlag = true;
        } else {
            state.mapType = kNormalFight;
            state.autoBattleState = 1;
        }
        s.winLine = "你被 Lv." + std::to_string(m.level) + m.nick + " 击败";
        return s;
    }
    state.nextmap = m.id + 1;
    p.killdog += 1;
    if (state.mapType == kCopyFight) {
        GetCopyGem(m, world);
    } else if (state.mapType == kBossFight) {
        GetBOSSProp(m, p, world);
    } else if (state.mapType == kNormalFight) {
        RollDrop(p, m, world, s);
    }
    const float v = p.AddLingshi(p.logperson * static_cast<float>(m.lingshi));
    const float x = p.AddExp(p.logperson * static_cast<float>(m.exp));
    s.winLine = "你战胜了" + m.nick + " 获得V币*" + ConvertNum2(v) + "，经验*" + ConvertNum2(x);
    if (p.dayHitCount > 1000) {
        s.winLine +=
            "\n今日击杀数量已达上限1000/" + std::to_string(p.dayHitCount) + "，关卡收益为60%";
        // Set after this win's grants, so the lower factor pays from the next win on.
        p.logperson = 0.61f;
    }
    // Separate from the reward branches above because these reset mapType, which the rewards still
    // had to read. The else chain keeps a copy or boss win from also counting as a normal one.
    if (state.mapType == kCopyFight) {
        p.copyLV += 1;
        state.mapType = kNormalFight;
        s.stageLine = "挑战" + std::to_string(m.level - 1) + "级副本成功";
    } else if (state.mapType == kBossFight) {
        p.bossLV += 1;
        state.mapType = kNormalFight;
        s.stageLine = "挑战" + std::to_string(m.level) + "级BOSS成功";
    } else if (state.mapType == kNormalFight) {
        s.autoFlag = true;
        p.dayHitCount += 1;
        // Only a win at or past the frontier moves it: with normalLV 40, beating 40 sets
        // autoMapBattle to 40 and normalLV to 41, while beating 35 changes neither.
        if (m.id >= p.normalLV) {
            p.autoMapBattle = m.id;
            p.normalLV = m.id + 1;
            state.autoBattleState = 1;
        }
    }
    return s;
}

}  // namespace partner
