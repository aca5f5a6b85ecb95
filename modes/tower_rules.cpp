/*
 * Builds the monster of a tower floor, fights it turn by turn and tells how far a win climbs.
 * TowerMonster derives the stats from the floor number, with FactorsOf adding the growth of the
 * high floors. FightTower then wraps role and monster in a TowerRules object, whose two attack
 * methods serve the shared turn runner. Hit points are changed in place, so after the fight the
 * caller finds them as the last blow left them.
 */
#include "modes/tower_rules.hpp"

#include <cmath>
#include <cstdio>

#include "engine/services/random.hpp"
#include "modes/realm_fight.hpp"

namespace modes {

namespace {

std::string Fixed(double v, int decimals) {
    char buf[64];
    // A number longer than 63 characters is cut at its end instead of overrunning the buffer.
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Whole(int64_t v) { return std::to_string(v); }

// The tower's strength factors of a floor above 100,000,000: hit points, attack and
// defence multipliers (the powers in single precision).
struct Factors {
    double hp = 1;
    double attack = 1;
    double defence = 1;
};

Factors FactorsOf(int64_t floor) {
    if (floor <= 100'000'000) return {};
    // The division drops the remainder, so the factors climb in steps of 100,000,000 floors: floor
    // 250,000,000 gives d = 2 and g = 1.09^3.22, about 1.32, and floor 299,999,999 gives the same.
    const int64_t d = floor / 100'000'000;
    if (floor < 5'000'000'000) {
        const double g = std::pow(1.09f, static_cast<float>(d) * 1.61f);
        return {g, g, g};
    }
    if (floor < 10'000'000'000) {
        // The exponent starts again from 0 at d = 50; the 1183 carries on from the band below,
        // which ends near 897 at d = 49.
        const double g = std::pow(1.05f, static_cast<float>(d - 50)) * 1183.0f;
        return {g, g, g};
    }
    if (floor < 20'000'000'000) {
        const double g = std::pow(1.05f, static_cast<float>(d - 100)) * 1183.0f;
        return {486 * g, 9.86 * g, 4.86e6 * g};
    }
    // Ten times stronger per full 1,000,000,000 floors. At kTowerTop the exponent is 30, still
    // within a float; past 38 the power would be infinite.
    const double g = std::pow(10.0f, static_cast<float>((floor - 20'000'000'000) / 1'000'000'000));
    return {1001 * g, 16.1 * g, 1.001e7 * g};
}

// Holds references, `num_` included, so what is passed in must outlive the object.
class TowerRules {
public:
    TowerRules(core::Player& role, core::NewMonster& monster, engine::Random& random,
               const std::function<std::string(double)>& num)
        : role_(role), monster_(monster), random_(random), num_(num) {}

    combat::Blow RoleAttack(int r, combat::Log<double>& log) {
        skill_ = TowerSkillOfTurn(role_, r);
        // The share is taken before this blow lands, so the blow's own damage does not count
        // towards its bonus.
        const float q = static_cast<float>(monster_.hp / monster_.maxhp);
        float k = 1;
        // At q = 0.5 the factor is 0.11 * 6.1 + 2.05, about 2.72; it nears 5.77 as the monster's
        // hit points run out.
        if (skill_ == "越战越勇") k = q > 0.6f ? 2.05f : (0.61f - q) * 0.61f * 10 + 1.05f + 1;
        const float r1 = random_.Range(0.9f, 1.1f);
        // Without the floor of 1, a defence above the attack would turn the blow into healing.
        const double base =
            role_.attack4 > monster_.defence ? role_.attack4 - monster_.defence : 1.0;
        double c = base * static_cast<double>(r1) * static_cast<double>(k * role_.finalHit);
        // Both shares skip the random factor and `finalHit` but still get the twelvefold: 天罚 takes
        // 14.4 percent of the current hit points, 真·天罚 12 percent of the maximum.
        if (skill_ == "天罚") c += monster_.hp * static_cast<double>(0.012f);
        if (skill_ == "真·天罚") c += monster_.maxhp * static_cast<double>(0.01f);
        const double damage = c * 12;
        monster_.hp -= damage;
        log.Blow("[" + std::to_string(r) + "]你使出<color=red>" + skill_ +
                     "</color>对怪物造成<color=yellow>" + num_(damage) + "</color>点伤害",
                 monster_.hp);
        return monster_.hp <= 0 ? combat::Blow::Down : combat::Blow::Continue;
    }

    combat::Blow MonsterAttack(int r, combat::Log<double>& log) {
        const float r2 = random_.Range(0.9f, 1.1f);
        const double base =
            monster_.attack > role_.defence4 ? monster_.attack - role_.defence4 : 1.0;
        const double damage =
            base * static_cast<double>(r2) * static_cast<double>(1 - role_.reduceHit) * 6;
        role_.hp4 -= damage;
        log.Blow("[" + std::to_string(r) +
                     "]怪物使用<color=blue>普通攻击</color>对你造成<color=blue>" + num_(damage) +
                     "</color>点伤害",
                 role_.hp4);
        // The role is down below 1, not at 0 like the monster: 0.5 hit points left is a defeat.
        return role_.hp4 < 1 ? combat::Blow::Down : combat::Blow::Continue;
    }

    const std::string& skill() const { return skill_; }

private:
    core::Player& role_;
    core::NewMonster& monster_;
    engine::Random& random_;
    const std::function<std::string(double)>& num_;
    // Keeps the skill of the latest role turn, which FightTower names in the closing line of a
    // win.
    std::string skill_;
};

}  // namespace

std::vector<std::string> ParseTowerNames(std::string_view text) {
    std::string flat;
    flat.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A name broken over two lines is joined again; a lone "\r" stays part of the name.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        if (text[i] == '\n') continue;
        flat += text[i];
    }
    std::vector<std::string> names;
    std::size_t start = 0;
    // "a##b#" gives "a" and "b", since an empty piece has end == start. With no further "#", `end`
    // is the text's size, so the last name needs no closing "#".
    while (start <= flat.size()) {
        const std::size_t end = std::min(flat.find('#', start), flat.size());
        if (end > start) names.push_back(flat.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

core::NewMonster TowerMonster(int64_t floor, const std::vector<std::string>& names) {
    core::NewMonster m;
    m.level = floor;
    if (!names.empty()) {
        const int64_t n = static_cast<int64_t>(names.size());
        // The names repeat cyclically: with 3 names floor 4 takes entry 1. The second modulo keeps
        // a negative floor in range, so -1 takes entry 2.
        const int64_t at = floor >= 0 && floor < n ? floor : ((floor % n) + n) % n;
        m.nickName = names[static_cast<std::size_t>(at)];
    }
    // Above 16,777,216 a float no longer holds every whole number, so neighbouring floors can
    // share the same stats.
    const float f = static_cast<float>(floor);
    const bool low = floor <= 350'000;
    // The multiplier rises with each 50,000 floors: 1.1 at floor 350,001, 2.2 at floor 400,000.
    const float a = low ? f : static_cast<float>((floor - 350'000) / 50'000 + 1) * 1.1f * f;
    float hp = (f * 0.0015f + 1) * (a * 1e10f);
    float attack = low ? a * 1e5f : a * 12 * 1e5f;
    float defence = low ? 486 * f * f : 782.46f * f * f;
    // Floor 1 thus has about 5.0e9 hit points, 50,000 attack and 243 defence.
    if (floor <= 999'999) {
        hp *= 0.5f;
        attack *= 0.5f;
        defence *= 0.5f;
    }
    const Factors k = FactorsOf(floor);
    // Widened before multiplying: at kTowerTop `hp` is about 4.1e34 and the factor about 1e33, and
    // their product is beyond a float.
    m.maxhp = static_cast<double>(hp) * k.hp;
    m.hp = m.maxhp;
    m.attack = static_cast<double>(attack) * k.attack;
    m.defence = static_cast<double>(defence) * k.defence;
    return m;
}

int64_t TowerStep(int64_t floor, float hpLeft) {
    struct Band {
        int64_t upTo;
        int64_t step;
    };
    static constexpr Band kBands[] = {{1'000, 21},
                                      {10'000, 101},
                                      {1'000'000, 1'001},
                                      {10'000'000, 10'001},
                                      {30'000'000, 20'001},
                                      {50'000'000, 50'001},
                                      {80'000'000, 100'001},
                                      {100'000'000, 300'001},
                                      {150'000'000, 500'001},
                                      {200'000'000, 1'000'001},
                                      {9'999'999'999, 10'000'001},
                                      {10'000'000'000, 1'000'001}};
    // The first band that fits wins, so the table must stay ascending. Bounds are inclusive: floor
    // 1,000 steps 21, floor 1,001 steps 101.
    for (const Band& b : kBands)
        if (floor <= b.upTo) return b.step;
    return hpLeft > 0.1f ? 10'000'001 : 100'001;
}

std::string TowerConvertNum(float num) { return SoarConvertNum(num); }

std::string TowerConvertNum(double num) {
    struct Unit {
        double above;
        const char* name;
        int decimals;
    };
    // The four largest bounds are the single-precision powers of ten, widened.
    static constexpr Unit kUnits[] = {{static_cast<double>(1e32f), "沟", 1},
                                      {static_cast<double>(1e28f), "穰", 1},
                                      {static_cast<double>(1e24f), "秭", 1},
                                      {static_cast<double>(1e20f), "垓", 1},
                                      {1e16, "京", 2},
                                      {1e12, "兆", 2},
                                      {1e8, "亿", 2},
                                      {1e4, "万", 2}};
    // Paired with kUnits by index, so both need the same order and length. Bounds are strict:
    // 10,000 stays "10000" and 12,345 becomes "1.23万". 1e20 lies just below its widened bound and
    // becomes "10000.00京".
    static constexpr double kScale[] = {1e32, 1e28, 1e24, 1e20, 1e16, 1e12, 1e8, 1e4};
    for (std::size_t i = 0; i < std::size(kUnits); ++i)
        if (num > kUnits[i].above)
            return Fixed(num / kScale[i], kUnits[i].decimals) + kUnits[i].name;
    return Fixed(num, 0);
}

std::string TowerSkillOfTurn(const core::Player& role, int turn) {
    // Turn 6 is back at slot 0. A turn of 0 gives -1, which turns into a huge unsigned slot and so
    // ends at the default skill's name.
    const std::size_t slot = static_cast<std::size_t>((turn - 1) % 5);
    return slot < role.skill.size() ? role.skill[slot].nickName : core::Skill{}.nickName;
}

combat::Result FightTower(core::Player& role, core::NewMonster& monster, engine::Random& random,
                          const std::function<std::string(double)>& num, combat::Log<double>& log) {
    log.Clear();
    // Must come before the run: the blows subtract from these values, and the hit point share in
    // RoleAttack starts from a full monster.
    role.hp4 = role.maxHp4;
    monster.hp = monster.maxhp;
    log.Announce("你遇到了Lv." + Whole(monster.level) + " " + monster.nickName);
    TowerRules rules(role, monster, random, num);
    const combat::Result r = combat::Run(rules, log, kTowerTurns);
    if (r.won()) {
        log.Close(role.nickName + "对着" + monster.nickName + "使出了一招" + rules.skill());
    } else if (r.outcome == combat::Outcome::Lost) {
        log.Close("你被<color=red>" + monster.nickName + "</color>击败");
    } else {
        log.Close("<color=red>" + monster.nickName + "</color>说:跟你打太无聊啦");
        log.Close(monster.nickName);
    }
    return r;
}

}  // namespace modes
