/*
 * Works out the numbers of the dream realm: monsters, fights, floor steps and sweep yields.
 * ParseDreamTable turns a table's text into rows, DreamMonster scales them to a floor, and
 * FightDream hands the blows of DreamRules to combat::Run. A win then goes to DreamWinFloors, a
 * sweep to DreamSweepYield and DreamBall. No changing state is kept here: the jump width and the
 * ball counter come in by reference and are updated for the caller.
 */
#include "modes/dream_rules.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "core/progression/number_text.hpp"
#include "engine/services/random.hpp"

namespace modes {

namespace {

constexpr const char* kDescriptionHead = "通关后每次签到都可以扫荡，扫荡可获得：\n";

std::string_view Trim(std::string_view s) {
    while (!s.empty() &&
           (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Empty parts are kept: "a##b" gives three parts and an empty text gives one. The parts are views,
// so the text must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(sep, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

// Attack, defence and HP factors of a realm's floors up to 100,000,000.
struct RealmFactors {
    float attack, defence, hp;
};

RealmFactors FactorsOf(const std::string& kind) {
    if (kind == "DreamEquip") return {1.5f, 0.61f, 0.1f};
    if (kind == "DreamExp") return {0.61f, 1.5f, 0.1f};
    if (kind == "DreamGold") return {0.61f, 0.1f, 1.5f};
    if (kind == "DreamYB") return {0.8f, 0.8f, 0.8f};
    // DreamVip ends here too and keeps the table's values.
    return {1, 1, 1};
}

// The two blows handed to combat::Run. It holds references only, so role, monster and formatter
// must outlive the run. Neither blow rolls for hit, dodge or crit, so the damage follows from the
// stats alone.
class DreamRules {
public:
    DreamRules(core::Player& role, core::Monster3& monster,
               const std::function<std::string(double)>& num)
        : role_(role), monster_(monster), num_(num) {}

    combat::Blow RoleAttack(int r, combat::Log<double>& log) {
        double d = (role_.attack4 - monster_.defence4) * static_cast<double>(role_.finalHit);
        // Written as a negated test so that NaN also becomes 1. Attack 100 against defence 150
        // still does 1 damage, so each blow lowers health.
        if (!(d >= 1)) d = 1;
        monster_.hp -= d;
        log.Blow("[" + std::to_string(r) +
                     "]你使出<color=red>基本剑术</color>对怪物造成<color=yellow>" + num_(d) +
                     "</color>点伤害",
                 monster_.hp);
        return monster_.hp <= 0 ? combat::Blow::Down : combat::Blow::Continue;
    }

    combat::Blow MonsterAttack(int r, combat::Log<double>& log) {
        // Only a twentieth of the difference gets through: attack 10,000 against defence 4,000
        // does about 300.
        double d = (monster_.attack4 - role_.defence4) * static_cast<double>(0.05f);
        if (!(d >= 1)) d = 1;
        role_.hp4 -= d;
        log.Blow("[" + std::to_string(r) +
                     "]怪物使出<color=blue>普通攻击</color>对你造成<color=blue>" + num_(d) +
                     "</color>点伤害",
                 role_.hp4);
        return role_.hp4 <= 0 ? combat::Blow::Down : combat::Blow::Continue;
    }

private:
    core::Player& role_;
    core::Monster3& monster_;
    const std::function<std::string(double)>& num_;
};

}  // namespace

// Built once and kept, so pointers from DreamRealmOf stay valid for the whole run. The order is
// also the order in which OneKey sweeps.
const std::vector<DreamRealm>& DreamRealms() {
    static const std::vector<DreamRealm> kRealms = {
        {"DreamEquip", "装备幻境", "大量神装材料、1%获得1-5星龙珠", &core::LogSetting::maxzbHJ,
         &core::LogSetting::curzbHJ},
        {"DreamExp", "经验幻境", "大量经验、1%获得1-5星龙珠", &core::LogSetting::maxexpHJ,
         &core::LogSetting::curexpHJ},
        {"DreamGold", "金币幻境", "大量金币、1%获得1-5星龙珠", &core::LogSetting::maxgoldHJ,
         &core::LogSetting::curgoldHJ},
        {"DreamYB", "元宝幻境", "大量元宝、1%获得1-5星龙珠", &core::LogSetting::maxybHJ,
         &core::LogSetting::curybHJ},
        {"DreamVip", "vip幻境", "大量vip积分、1%获得1-5星龙珠", &core::LogSetting::maxvipHJ,
         &core::LogSetting::curvipHJ},
    };
    return kRealms;
}

// Null for an unknown kind, which callers have to check.
const DreamRealm* DreamRealmOf(std::string_view kind) {
    for (const DreamRealm& r : DreamRealms())
        if (kind == r.kind) return &r;
    return nullptr;
}

std::string DreamDescription(const DreamRealm& realm) {
    return std::string(kDescriptionHead) + realm.description;
}

// Rows are parted by '#' and columns by ','. One bad cell refuses the whole table, with its row
// and column in the error. A trailing '#' makes an empty last row, which is refused for its
// missing columns.
std::optional<std::vector<DreamRow>> ParseDreamTable(std::string_view table, std::string_view text,
                                                     std::string& error) {
    const std::vector<std::string_view> lines = Split(text, '#');
    if (lines.size() < static_cast<std::size_t>(kDreamMinRows)) {
        error = std::string(table) + ": " + std::to_string(lines.size()) + " rows, at least " +
                std::to_string(kDreamMinRows) + " needed";
        return std::nullopt;
    }
    std::vector<DreamRow> rows(lines.size());
    // Row 0 is not parsed and stays at its defaults, so an index into the result equals the row
    // number in the text.
    for (std::size_t r = 1; r < lines.size(); ++r) {
        const std::vector<std::string_view> cols = Split(lines[r], ',');
        auto fail = [&](std::size_t col, const char* what) {
            error = std::string(table) + " row " + std::to_string(r) + " column " +
                    std::to_string(col) + ": " + what;
            return std::nullopt;
        };
        // Columns beyond the tenth are ignored.
        if (cols.size() < 10) return fail(cols.size(), "missing (ten columns needed)");
        DreamRow& row = rows[r];
        row.id = std::string(Trim(cols[0]));
        row.name = std::string(Trim(cols[1]));
        if (!core::progression::ParseInt64(cols[2], row.level)) return fail(2, "not an integer");
        // The order matches columns 3 to 9; swapping two entries would swap those stats without an
        // error.
        float* const numbers[] = {&row.attack, &row.defence, &row.hp,        &row.hit,
                                  &row.dodge,  &row.crit,    &row.critResist};
        for (std::size_t c = 3; c < 10; ++c)
            if (!core::progression::ParseFloat(cols[c], *numbers[c - 3]))
                return fail(c, "not a number");
    }
    return rows;
}

// Extra strength by current floor, in bands: 250,000 gives 1.2, while 150,000 and 600,000 give 1.
float DreamFate(int64_t c) {
    if (c >= 200'001 && c <= 300'000) return 1.2f;
    if (c >= 300'001 && c <= 400'000) return 1.35f;
    if (c >= 400'001 && c <= 500'000) return 1.5f;
    const float f = static_cast<float>(c);
    if (c >= 1'000'001 && c <= 2'000'000)
        return std::pow(1.00005f, f * 0.1f) * f / (f - 800'000.0f);
    if (c >= 2'000'001) return f * 9.6e-5f * (f * 1.61e-6f * (f - 2'000'000.0f) / 1000) + 36000;
    return 1;
}

float DreamMultiplier(int64_t c) {
    if (c <= 5'000'000) return 1;
    // The divisions of w are whole-number ones, so the second term stays 0 until w reaches
    // 10,000,000. Floor 10,000,000 gives about 6.2; floor 15,000,000 gives 9.3 + 2.3 * (16.1 *
    // 3.22), about 128.6.
    const int64_t w = c - 5'000'000;
    return static_cast<float>(c) / 1.61e6f + 2.3f * static_cast<float>(w / 10'000'000) *
                                                 (1.61f * static_cast<float>(w / 1'000'000) *
                                                  1.61f * static_cast<float>(w / 5'000'000));
}

// The floor picks the table rows, while current picks the strength band and multiplier.
// GetMonster's callers pass the same number for both.
core::Monster3 DreamMonster(int64_t floor, const std::string& kind, int64_t current,
                            const std::vector<DreamRow>& rows) {
    const int64_t f = std::max<int64_t>(floor, 0);
    const int64_t R = static_cast<int64_t>(rows.size());
    core::Monster3 m;
    m.type = kind;
    m.Gold = kind == "DreamGold" ? 5.6e11f : 5.6e10f;
    m.Exp = kind == "DreamExp" ? 1.2e12f : 1.2e11f;
    // Too short a table gives a monster with only its kind and rewards; the row picks below need
    // the rows to exist.
    if (R < kDreamMinRows) return m;
    // Name, picture and level run through rows 1 to 100 in a circle: floor 0 takes row 2, floor 98
    // row 100 and floor 99 row 1. The stats come from another row, below.
    const DreamRow& named = rows[static_cast<std::size_t>((f + 1) % 100 + 1)];
    m.id = named.id;
    m.nickName = named.name;
    m.level = static_cast<double>(named.level);
    int64_t s = f + 1;
    float o = 1;
    // Past the table the last row is used and grows by 3% of itself per floor. With 1,001 rows,
    // floor 1,100 gives 1 + 0.03 * 100 = 4.
    if (s >= R) {
        s = R - 1;
        o = 1 + 0.03f * static_cast<float>(f + 1 - R);
    }
    const DreamRow& stat = rows[static_cast<std::size_t>(s)];

    // Very high floors leave the table's attack, defence and health, and the realm's factors, for
    // straight lines. They are in double because H0 starts at 2.5e42, above float's limit of about
    // 3.4e38.
    if (f >= 100'000'001) {
        const double b = static_cast<double>(f - 100'000'000);
        const double A0 = 7.14549e22 * b + 1.78e30;
        const double D0 = 3.69237e32 * b + 9.18e37;
        const double H0 = 1.01954e37 * b + 2.53e42;
        float ka = 1, kd = 1;
        // The added factors start from nothing at the border: floor 210,000,000 gives kd 4 and ka
        // 2.61.
        if (f > 200'000'000) {
            const float e = static_cast<float>(f - 200'000'000);
            kd = 1 + 3 * e / 10'000'000;
            ka = 1 + 1.61f * e / 10'000'000;
        }
        if (f >= 500'000'001) {
            // Adds 1 to both factors for each 50,000 floors, on top of the slower growth above.
            const float h = static_cast<float>(f - 500'000'000) / 50'000;
            kd += h;
            ka += h;
        }
        m.attack4 = ka * A0;
        m.defence4 = kd * D0;
        m.hp = m.maxHp4 = kd * H0;
        m.hitRate = o * stat.hit;
        m.dodge = o * stat.dodge;
        m.crit = o * stat.crit;
        m.critRisistance = o * stat.critResist;
        return m;
    }

    const RealmFactors k = FactorsOf(kind);
    float attack = o * stat.attack * k.attack;
    float defence = o * stat.defence * k.defence;
    float hp = o * stat.hp * k.hp;
    float hit = o * stat.hit * 3;
    float dodge = o * stat.dodge * 1.2f;
    const float crit = o * stat.crit * 7;
    const float critResist = o * stat.critResist * 6;
    // Floors 0 to 3 are made much weaker, and the name carries a beginner's mark.
    if (f <= 3) {
        attack *= 0.1f;
        defence *= 0.002f;
        hp *= 0.04f;
        hit *= 0.002f;
        dodge *= 0.05f;
        m.nickName += "<color=#00ff00>★萌新★</color>";
    }
    const int64_t c = current;
    // From here on the attack, defence and health worked out above are thrown away and set from
    // lines in u; hit, dodge and crit keep their table values. Each realm then raises its own
    // stats, for example health by 1.1 in DreamGold.
    if (c >= 100'000) {
        const float u = static_cast<float>(c - 100'000);
        const float A = 1.7150324e12f * u + 3.951075e17f;
        const float D = 6.256951e13f * u + 6.952168e17f;
        const float H = 1.7277761e18f * u + 5.312168e21f;
        const float phi = DreamFate(c);
        if (kind == "DreamEquip") {
            attack = A * 1.1f * phi, defence = D * phi, hp = H * phi;
        } else if (kind == "DreamExp") {
            attack = A * phi, defence = D * 1.1f * phi, hp = H * phi;
        } else if (kind == "DreamGold") {
            attack = A * phi, defence = D * phi, hp = H * 1.1f * phi;
        } else if (kind == "DreamYB") {
            attack = A * 1.05f * phi, defence = D * 1.05f * phi, hp = H * 1.05f * phi;
        } else {
            attack = A * 1.21f * phi, defence = D * 1.21f * phi, hp = H * 1.21f * phi;
        }
    } else if (c >= 30'000) {
        if (kind == "DreamEquip" || kind == "DreamExp") {
            attack *= 0.23f;
            defence *= kind == "DreamEquip" ? 1.1f : 1.3f;
            // Together with the 0.1 from FactorsOf, health comes to 1.2 times the table's value.
            hp *= 12;
        } else if (kind == "DreamVip") {
            attack *= 1.1f, defence *= 1.1f, hp *= 1.1f;
        } else {
            attack *= 1.1f;
        }
    } else {
        // These factors multiply those of FactorsOf: health in DreamGold ends at 1.5 * 0.45 =
        // 0.675 of the table's value.
        if (kind == "DreamEquip")
            attack *= 1.61f;
        else if (kind == "DreamExp")
            defence *= 0.9f;
        else if (kind == "DreamGold")
            hp *= 0.45f;
        else if (kind == "DreamYB")
            hp *= 0.52f;
        else
            hp *= 0.61f, defence *= 0.35f;
    }
    // Raises defence and health only; attack is divided by a fixed number instead.
    const float M = DreamMultiplier(c);
    m.attack4 = attack / 16.1f;
    m.defence4 = defence * M;
    m.hp = m.maxHp4 = hp * M;
    m.hitRate = hit;
    m.dodge = dodge;
    m.crit = crit;
    m.critRisistance = critResist;
    return m;
}

// The role is refilled here but the monster's hp is taken as it comes, so hand in a fresh one.
// Both are left at their final health. The closing line for a win is added by PetFight::EndFight,
// after the rewards.
combat::Result FightDream(core::Player& role, core::Monster3& monster, int turnLimit,
                          const std::function<std::string(double)>& num, combat::Log<double>& log) {
    log.Clear();
    role.hp4 = role.maxHp4;
    log.Announce("你遇到了Lv." + DreamNumberText(monster.level) + " " + monster.nickName);
    DreamRules rules(role, monster, num);
    // The clamp grants at least one turn, even for a limit of zero.
    const combat::Result r = combat::Run(rules, log, std::clamp(turnLimit, 1, kDreamMaxTurns));
    if (r.outcome == combat::Outcome::Lost)
        log.Close("你被<color=red>" + monster.nickName + "</color>击败");
    else if (r.outcome == combat::Outcome::TimedOut)
        log.Close("<color=red>" + monster.nickName + "</color>说:跟你打太无聊啦");
    return r;
}

// Floors gained by a win: 5 at floor 1,000, 100 at 1,001 and 501 at 10,001. From 500,001 it is
// nowJump, which changes only after fewer than 100 turns: at floor 600,000 a win in 80 turns gives
// 20,001, while one in 120 keeps the width held before.
int64_t DreamStep(int64_t current, int turn, int32_t& nowJump) {
    if (turn < 100) nowJump = current < 5'000'001 ? 20'001 : 1'000'001;
    if (current >= 500'001) return nowJump;
    if (current >= 10'001) return 501;
    if (current >= 1'001) return 100;
    return 5;
}

DreamAdvance DreamWinFloors(int32_t current, int32_t highest, int turn, int32_t& nowJump) {
    DreamAdvance a;
    a.step = DreamStep(current, turn, nowJump);
    // Added in 64 bits and capped, so the floor can't wrap to a negative number.
    const int64_t next = std::min<int64_t>(int64_t{current} + a.step, INT32_MAX);
    a.current = static_cast<int32_t>(next);
    // Highest ends one below the new floor, which keeps the realm in its fighting state. From
    // floor 1,200 a win leads to 1,300 with highest 1,299 and 200 food. A highest already at or
    // above the new floor stays.
    a.highest = highest < a.current ? a.current - 1 : highest;
    a.food = 2 * a.step;
    return a;
}

DreamYield DreamSweepYield(const std::string& kind, int64_t floors, bool maxOrgan) {
    DreamYield y;
    // Negative counts become 0. An unknown kind, like DreamExp and DreamGold, gets only this floor
    // count back.
    const int64_t n = std::clamp<int64_t>(floors, 0, kDreamFinished);
    y.floors = n;
    constexpr int64_t kCap = 2'000'000'000;
    constexpr int64_t kFold = 100'000'000;
    if (kind == "DreamEquip") {
        if (maxOrgan) {
            y.fragments = true;
            // Shards replace the stones altogether, and fewer than 20 floors give none.
            y.shards = n / 20;
            return y;
        }
        y.stones = 5 * n;
        y.iceStones = n;
        // Above the cap, each full 100,000,000 stones become one essence; n / 20,000,000 is the
        // same quotient, as a floor gives five stones. So 2,050,000,000 stones end as 20 essences
        // and 50,000,000 stones.
        if (y.stones > kCap) {
            y.stones %= kFold;
            y.essences = n / 20'000'000;
        }
    } else if (kind == "DreamYB") {
        y.cards = 7 * n;
        y.rice = 3 * n;
        if (y.cards > kCap) {
            // The quotient has to be taken before the remainder overwrites the cards:
            // 2,100,000,000 cards become 21 talismans and no cards.
            y.talismans = y.cards / kFold;
            y.cards %= kFold;
        }
        if (y.rice > kCap) {
            y.richRice = y.rice / kFold;
            y.rice %= kFold;
        }
    } else if (kind == "DreamVip") {
        // The border is the first count whose product passes the cap: 66,666,667 * 30 is
        // 2,000,000,010.
        y.vip = n < 66'666'667 ? 30 * n : kCap;
    }
    return y;
}

// Gives one ball when the running floor count passes a multiple of 100, taking its kind from the
// drawn order. At floor 101 or above it returns the box at once and leaves the counter alone.
std::string DreamBall(int64_t floors, int32_t floor, int32_t hjSize5, int32_t& lzIndex) {
    if (floor >= 101) return "龙珠盲盒";
    const int64_t z = lzIndex;
    const int64_t total = z + floors;
    // Stored before the test, so that short sweeps add up toward a later ball.
    lzIndex = static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
    // With the counter at 70, 29 floors give nothing and 30 give a ball. The total of 100 then
    // picks the second digit, so the order 31452 yields the one-star ball.
    if (floors < 100 - (z % 100)) return "";
    const std::string digits = std::to_string(hjSize5);
    const std::size_t k = static_cast<std::size_t>((total / 100) % 5);
    if (k >= digits.size()) return "";
    static constexpr std::array<const char*, 7> kBalls = {
        "一星龙珠", "二星龙珠", "三星龙珠", "四星龙珠", "五星龙珠", "六星龙珠", "七星龙珠"};
    const int d = digits[k] - '0';
    // A digit outside 1 to 7, such as a 0, gives no ball.
    return d >= 1 && d <= 7 ? kBalls[static_cast<std::size_t>(d - 1)] : "";
}

int32_t ShuffleBallOrder(engine::Random& random) {
    std::array<int, 5> order = {1, 2, 3, 4, 5};
    // Swapping keeps each of the five numbers exactly once, whatever is drawn; 3, 1, 4, 5, 2 is
    // packed as 31452.
    for (std::size_t i = 0; i < order.size(); ++i)
        std::swap(order[i], order[static_cast<std::size_t>(random.Range(0, 5))]);
    int32_t v = 0;
    for (int d : order) v = v * 10 + d;
    return v;
}

double DreamFoodLimit(int32_t armb) {
    // The borders are inclusive: 5,000 still has the lowest limit and 5,001 the next.
    if (armb <= 5'000) return 9.9e12;
    if (armb <= 10'000) return 1.65e13;
    return 2.64e13;
}

// Shortest text that reads back as the same number, with an exponent only for very large or small
// values: 123456 stays as it is, 1e15 becomes "1E+15" and 1.5e-7 becomes "1.5E-07".
std::string DreamNumberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // The scientific form is written first only to learn the exponent, which decides the final
    // form.
    const auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view s(buf, static_cast<std::size_t>(sci.ptr - buf));
    const std::size_t e = s.find('e');
    const int exp10 = std::stoi(std::string(s.substr(e + 1)));
    if (exp10 >= 15 || exp10 < -5) {
        std::string mantissa(s.substr(0, e));
        std::string digits = std::to_string(exp10 < 0 ? -exp10 : exp10);
        if (digits.size() < 2) digits.insert(0, "0");
        return mantissa + (exp10 < 0 ? "E-" : "E+") + digits;
    }
    // Reached only for exponents from -5 to 14, so the fixed form fits the buffer; a huge value
    // would need hundreds of digits.
    const auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, static_cast<std::size_t>(fixed.ptr - buf));
}

}  // namespace modes
