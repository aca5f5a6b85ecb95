/*
 * Plays one monster fight to its end by giving combat::Run a rule object whose two methods work
 * out the role's blow and the monster's. FightRealm first weakens the foe and refills both sides;
 * the blows then change the HP of the role and foe records in place and write their lines to the
 * log. Side picks the player fields, the draw range and the number text for each number type, so
 * one set of formulas serves both engines. The foe must be filled afresh before each call, because
 * its maximum HP, attack and perhaps defence are left lowered.
 */
#include "modes/realm_fight.hpp"

#include <array>
#include <cstdio>
#include <type_traits>

#include "data/services/game_services.hpp"
#include "engine/services/random.hpp"

namespace modes {

namespace {

constexpr std::array<const char*, 10> kMoves = {
    "<color=black>摩诃腿</color>",   "<color=black>霓光神杀</color>",
    "<color=black>飞燕神雷</color>", "<color=black>碎星手</color>",
    "<color=black>冰锋隐</color>",   "<color=black>紫雷破</color>",
    "<color=black>疯狂龙杀</color>", "<color=black>金蚕神指</color>",
    "<color=black>赤阳手</color>",   "<color=black>蝴蝶解</color>"};

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The longest text asked for here is a float near -3.4e38 without decimals, about 40 characters,
// so 64 bytes hold it.
std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Myriad(double v) { return services::Services().screen().ConvertNum2(v); }

// What differs between the two engines, by number type.
template <class Number>
struct Side;

template <>
struct Side<float> {
    static float Attack(const core::Player& p) { return p.attack2; }
    static float Defence(const core::Player& p) { return p.defence2; }
    static float MaxHp(const core::Player& p) { return p.maxHp2; }
    // A reference, so that a blow or a heal changes the player record itself and the end value
    // stays there after the fight.
    static float& Hp(core::Player& p) { return p.hp; }
    static float FinalHit(const core::Player& p) { return p.finalHit; }
    static constexpr int kMoveDraws = 20;
    static std::string Num(float v) { return SoarConvertNum(v); }
};

template <>
struct Side<double> {
    static double Attack(const core::Player& p) { return p.attack4; }
    static double Defence(const core::Player& p) { return p.defence4; }
    static double MaxHp(const core::Player& p) { return p.maxHp4; }
    static double& Hp(core::Player& p) { return p.hp4; }
    // Keeps the shared damage formula unchanged for doubles: the base is multiplied by 1.
    static double FinalHit(const core::Player&) { return 1; }
    static constexpr int kMoveDraws = 30;
    static std::string Num(double v) { return Myriad(v); }
};

// The tiger-year grade: the role's damage factor, the monster's damage factor and the
// dodge turns; only the highest grade held counts.
struct Tiger {
    float hit = 1;
    float taken = 1;
    int dodges = 0;
};

// Tested from the highest grade down and left at the first match, so a role holding both HN1 and
// HN3 gets 1.35, 0.9 and 5 dodge turns, with nothing added from HN1.
Tiger TigerOf(const core::Player& role) {
    if (role.mo.HN3 > 0) return {1.35f, 0.9f, 5};
    if (role.mo.HN2 > 0) return {1.2f, 0.95f, 3};
    if (role.mo.HN1 > 0) return {1.1f, 0.98f, 1};
    return {};
}

// The two blows of a round, as combat::Run calls them. It keeps references, so the role, the foe
// and the random source must outlive it, and it reads the tiger grade once, when built.
template <class Number>
class Rules {
public:
    using S = Side<Number>;
    Rules(core::Player& role, RealmFoe<Number>& foe, engine::Random& random)
        : role_(role), foe_(foe), random_(random), tiger_(TigerOf(role)) {}

    // Works out the base damage, lets the turn's skill change it or add a heal, applies the role's
    // factor, then takes the result from the foe's HP. Skills are matched by their whole name; a
    // name without a branch of its own deals the base.
    combat::Blow RoleAttack(int round, combat::Log<Number>& log) {
        const int r = round - 1;
        const std::string name = SkillOfTurn(role_, r);
        const Number attack = S::Attack(role_);
        // Attack 500 against defence 480 leaves 20, attack 300 leaves the floor of 1; the final
        // multiplier comes after the floor.
        const Number base =
            (attack > foe_.defence ? attack - foe_.defence : Number(1)) * S::FinalHit(role_);
        Number damage = base;
        Number heal = 0;
        const char* healName = nullptr;
        // With the foe at 400 of 1000 HP this skill adds 48, a share of what is left, while the
        // next one adds 120, a share of the maximum.
        if (name == "仙法·天罚") {
            damage = base + Number(0.12f) * foe_.hp;
        } else if (name == "仙法·真天罚") {
            damage = base + Number(0.12f) * foe_.maxHp;
        } else if (name == "仙法·治疗术") {
            heal = Number(0.13f) * S::MaxHp(role_);
            healName = "仙法·治疗术";
            damage = Number(0.3f) * base;
        } else if (name == "仙法·圣疗术") {
            heal = Number(0.25f) * S::MaxHp(role_);
            healName = "仙法·圣疗术";
            damage = Number(0.6f) * base;
        } else if (name == "仙法·咸鱼跃击") {
            damage = Number(2) * base;
        } else if (name == "仙法·浮舟一掷") {
            // This blow already used the old defence.
            foe_.defence = Number(0.85f) * foe_.defence;
            // The lowered defence stays for the rest of the fight and compounds: 1000 becomes 850,
            // then 722.5 at the second use.
            damage = Number(1.2f) * base;
        } else if (name == "仙法·越战越勇") {
            // At 60% HP the blow is twice the base, at 20% four times; above 60% it is a flat 1.1
            // times.
            const Number q = foe_.hp / foe_.maxHp;
            damage = q <= Number(0.6f) ? base * Number(5) * (Number(1) - q) : base * Number(1.1f);
        }
        if (healName) S::Hp(role_) += heal;
        // The heaven-punishment skills stay out of this factor. For the others the tempering bonus
        // is added to the tiger factor, not multiplied: HN2 with entry 4 at level 10 gives 1.2 +
        // 0.05 = 1.25.
        if (!Contains(name, "天罚")) {
            const float factor = tiger_.hit + 0.005f * static_cast<float>(TemperLevel(role_, 4));
            damage = damage * Number(factor);
        }
        foe_.hp -= damage;
        std::string line = "[" + std::to_string(r) + "]你使出<color=red><size=30>" + name +
                           "</size></color>对怪物造成<color=green>" + S::Num(damage) +
                           "</color>点伤害";
        if (healName) {
            line += "\n<color=green>     你使用<color=purple><size=35>";
            line += healName;
            // Heals are shown in myriad units in both engines, unlike the damage, whose text
            // follows the number type.
            line += "</size></color>恢复生命" + Myriad(static_cast<double>(heal)) + "点</color>";
        }
        log.Blow(std::move(line), foe_.hp);
        return foe_.hp <= Number(0) ? combat::Blow::Down : combat::Blow::Continue;
    }

    combat::Blow MonsterAttack(int round, combat::Log<Number>& log) {
        const int r = round - 1;
        const Number defence = S::Defence(role_);
        // The floor of 1 is applied before the two reductions, so a weak blow can end below 1:
        // with HN3 it is 0.9.
        Number damage = foe_.attack > defence ? foe_.attack - defence : Number(1);
        damage = damage * Number(tiger_.taken);
        damage = damage * Number(1.0f - 0.002f * static_cast<float>(TemperLevel(role_, 5)));
        Number& hp = S::Hp(role_);
        std::string line;
        // Turns count from 0, so 5 dodge turns cover turns 0 to 4. A dodge still costs 1 HP and
        // makes no random draw, so the number of draws in a fight depends on the grade.
        if (r < tiger_.dodges) {
            hp -= Number(1);
            line = "[" + std::to_string(r) + "]" +
                   "你闪避了怪物的攻击【<color=yellow>虎年BUFF100%闪避</color>】";
        } else {
            hp -= damage;
            // The draw affects the text alone. Numbers from 10 up show the plain attack, which is
            // half of the float engine's 20 draws and two thirds of the double engine's 30.
            const int k = random_.Range(0, S::kMoveDraws);
            const char* move = k >= 0 && k <= 9 ? kMoves[static_cast<std::size_t>(k)] : "普通攻击";
            line = "[" + std::to_string(r) + "]怪物使用<color=blue>" + move +
                   "</color>对你造成<color=black>" + S::Num(damage) + "</color>点伤害";
        }
        log.Blow(std::move(line), hp);
        // The role falls below 1 HP while the foe falls at 0 or less, so a role left with 0.5 HP
        // has lost but a foe with 0.5 fights on.
        return hp < Number(1) ? combat::Blow::Down : combat::Blow::Continue;
    }

private:
    core::Player& role_;
    RealmFoe<Number>& foe_;
    engine::Random& random_;
    Tiger tiger_;
};

}  // namespace

std::string SoarConvertNum(float num) {
    struct Unit {
        float above;
        double scale;
        const char* name;
        int decimals;
    };
    // Must run from the largest unit down, since the first threshold passed wins. The comparison
    // is strict: 10000 prints as "10000", 25000 as "2.50万". Negative numbers pass no threshold and
    // print without a unit.
    static constexpr Unit kUnits[] = {{1e32f, 1e32, "沟", 1}, {1e28f, 1e28, "穰", 1},
                                      {1e24f, 1e24, "秭", 1}, {1e20f, 1e20, "垓", 1},
                                      {1e16f, 1e16, "京", 2}, {1e12f, 1e12, "兆", 2},
                                      {1e8f, 1e8, "亿", 2},   {1e4f, 1e4, "万", 2}};
    for (const Unit& u : kUnits)
        if (num > u.above) return Fixed(static_cast<double>(num) / u.scale, u.decimals) + u.name;
    return Fixed(static_cast<double>(num), 0);
}

std::string SkillOfTurn(const core::Player& role, int turn) {
    const std::size_t slot = static_cast<std::size_t>(turn % 5);
    // A missing slot fights as the plain blow of an empty skill record.
    std::string name = slot < role.mo.alreadySkill.size() ? role.mo.alreadySkill[slot].nickName
                                                          : core::Skill{}.nickName;
    // The test finds both heaven-punishment skills by their common part. RoleAttack matches on the
    // swapped name, so the blow becomes twice the base and does take the tiger and tempering
    // factor.
    if (turn > 30 && Contains(name, "天罚")) name = "仙法·咸鱼跃击";
    return name;
}

// A negative entry becomes a huge index through the cast and so also gives 0.
int TemperLevel(const core::Player& role, int entry) {
    const std::size_t e = static_cast<std::size_t>(entry);
    return e < role.mo.LT.size() ? role.mo.LT[e].lv : 0;
}

template <class Number>
combat::Result FightRealm(core::Player& role, RealmFoe<Number>& foe, int soarCount,
                          engine::Random& random, combat::Log<Number>& log) {
    using S = Side<Number>;
    // Level 20 in entry 3 leaves 90% of the maximum. This must come before the next line, which
    // fills the foe's HP from the lowered maximum.
    foe.maxHp = foe.maxHp * Number(static_cast<float>(TemperLevel(role, 3)) * -0.005f + 1.0f);
    foe.hp = foe.maxHp;
    S::Hp(role) = S::MaxHp(role);
    foe.attack = foe.attack * Number(1.0f - 0.003f * static_cast<float>(TemperLevel(role, 1)));
    log.Clear();
    log.Announce("");
    Rules<Number> rules(role, foe, random);
    // Turns 0 to soarCount are fought: the core's rounds 1 to soarCount + 1.
    const long long limit = static_cast<long long>(soarCount) + 1;
    // The limit is summed in 64 bits so that the largest soarCount cannot overflow, then cut to
    // the core's own limit. A soarCount of 30 allows 31 rounds.
    const combat::Result result = combat::Run(
        rules, log,
        limit > combat::kHardRoundLimit ? combat::kHardRoundLimit : static_cast<int>(limit));
    switch (result.outcome) {
        case combat::Outcome::Won:
            log.Close(role.nickName + "对着" + foe.nick +
                      "使出了一招<color=green>基本剑术</color>");
            break;
        case combat::Outcome::Lost:
            log.Close("你被<color=red>" + foe.nick + "</color>击败");
            break;
        case combat::Outcome::TimedOut:
            log.Close("<color=red>" + foe.nick + "</color>说:跟你打太无聊啦");
            log.Close(foe.nick);
            break;
    }
    return result;
}

// The template's body is in this file alone and the header declares these two as extern; another
// number type needs its own Side and a line here.
template combat::Result FightRealm<float>(core::Player&, RealmFoe<float>&, int, engine::Random&,
                                          combat::Log<float>&);
template combat::Result FightRealm<double>(core::Player&, RealmFoe<double>&, int, engine::Random&,
                                           combat::Log<double>&);

}  // namespace modes
