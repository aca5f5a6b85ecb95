#include "combat/stage_fight.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "core/text/digits.hpp"
#include "engine/services/random.hpp"
#include "ui/number_format.hpp"
#include "ui/ui_manager.hpp"

namespace combat {

namespace {

// A cap that leaves "no number" as it is, so that it goes on failing every test.
float Cap(float chance) { return chance > kChanceCap ? kChanceCap : chance; }

constexpr std::string_view kCritTag = "(<color=red>暴</color>)";

// A log line written straight into its place at the end of the log, in the buffer of a
// line of an earlier fight (the log keeps them), over the bytes that line left: nothing
// is cleared, copied twice or moved. Lines are handed the buffers in order, so a line
// mostly gets the buffer of the line of its own kind of the fight before, which is as
// long; a buffer grows, cleared only where it grows, when a line needs more. A new
// buffer starts with the caller's count of the line's room. A line is ended by
// Announce, Blow or Close, before the next one starts.
class Line {
public:
    Line(FightLog& log, std::size_t room) : log_(log), text_(log.NextLine()), room_(room) {}
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    Line& operator<<(std::string_view part) {
        Put(part.data(), part.size());
        return *this;
    }
    // "[round]"
    [[gnu::always_inline]] Line& Round(int round) {
        char buf[16];
        char* end = buf;
        *end++ = '[';
        if (round > 0 && round < 100) {
            if (round >= 10) *end++ = static_cast<char>('0' + round / 10);
            *end++ = static_cast<char>('0' + round % 10);
        } else {
            end = std::to_chars(end, buf + sizeof buf - 1, round).ptr;
        }
        *end++ = ']';
        PutShort(buf, static_cast<std::size_t>(end - buf));
        return *this;
    }
    Line& Damage(float num) {
        char buf[kNumberRoom];
        const std::size_t n = WriteConvertNum(buf, sizeof buf, num);
        if (n != ui::kDoesNotFit) {
            PutShort(buf, n);
        } else {
            std::string text;
            AppendConvertNum(text, num);
            Put(text.data(), text.size());
        }
        return *this;
    }
    // A reward as ConvertNum2 shows it.
    Line& Amount(double number) {
        char buf[kNumberRoom];
        const std::size_t n = WriteRewardNumber(buf, sizeof buf, number);
        if (n != ui::kDoesNotFit) {
            PutShort(buf, n);
        } else {
            const std::string text = ui::UIManager::ConvertNum2(number);
            Put(text.data(), text.size());
        }
        return *this;
    }
    [[gnu::always_inline]] void Announce() {
        text_.resize(at_);
        log_.Announced();
    }
    [[gnu::always_inline]] void Blow(float defenderHp) {
        text_.resize(at_);
        log_.Blown(defenderHp);
    }
    [[gnu::always_inline]] void Close() {
        text_.resize(at_);
        log_.Closed();
    }

private:
    [[gnu::always_inline]] void Put(const char* part, std::size_t n) {
        // An empty view may carry no pointer at all, and memcpy must not see one.
        if (n == 0) return;
        if (n > text_.size() - at_) [[unlikely]]
            Grow(n);
        std::memcpy(text_.data() + at_, part, n);
        at_ += n;
    }
    // A text of a buffer of at least kShort bytes: copied as one block of that size
    // when the line has the room (the bytes past the text are written over later or
    // cut off at the end), which needs no call.
    static constexpr std::size_t kShort = 16;
    [[gnu::always_inline]] void PutShort(const char* part, std::size_t n) {
        if (n <= kShort && text_.size() - at_ >= kShort) {
            std::memcpy(text_.data() + at_, part, kShort);
            at_ += n;
            return;
        }
        Put(part, n);
    }
    // To the buffer's whole room when that is enough: a line of another kind in this
    // buffer next time then grows it without asking for memory.
    [[gnu::noinline]] void Grow(std::size_t n) {
        text_.resize(std::max({at_ + n, room_, text_.capacity()}));
    }

    FightLog& log_;
    std::string& text_;  // the log's last line; no other line is added while it is written
    std::size_t room_;
    std::size_t at_ = 0;
};

constexpr std::size_t kRoundRoom = 16;

}  // namespace

const core::Skill& NoSkill() {
    static const core::Skill none;
    return none;
}

namespace {

struct NamedEffect {
    std::string_view name;
    SkillEffect effect;
};
constexpr NamedEffect kNamedEffects[] = {
    {"土流大河", SkillEffect::Halved},     {"金光乍现", SkillEffect::Halved},
    {"火蛇之舞", SkillEffect::Halved},     {"春木之歌", SkillEffect::Halved},
    {"上苍之怒", SkillEffect::Halved},     {"炎龙无双", SkillEffect::Surge},
    {"鬼雾水刃", SkillEffect::Surge},      {"棒打狗头", SkillEffect::Surge},
    {"醉仙神剑", SkillEffect::Agile},      {"不败佛指", SkillEffect::Agile},
    {"断浪龙印", SkillEffect::DragonSeal}, {"摧心魔咒", SkillEffect::HeartCurse},
    {"飞雪龙闪", SkillEffect::SnowFlash},  {"圣火圣隐", SkillEffect::HolyFire},
    {"斗转星移", SkillEffect::StarShift},  {"浮舟一掷", SkillEffect::Boat},
    {"元素之力", SkillEffect::Elements},   {"摩诃无量", SkillEffect::Mohe},
    {"化功大法", SkillEffect::Drain},      {"北冥神功", SkillEffect::NorthSea},
    {"越战越勇", SkillEffect::Courage},    {"天罚", SkillEffect::Smite},
    {"真·天罚", SkillEffect::TrueSmite},   {"即死魔法", SkillEffect::InstantDeath},
};
constexpr std::size_t kNamedCount = std::size(kNamedEffects);

// A name's first seven bytes and its length in one word: equal for equal names.
std::uint64_t NameKey(std::string_view name) {
    std::uint64_t key = 0;
    if (name.size() >= 8) {
        std::memcpy(&key, name.data(), 8);  // a fixed size: one load
        key &= 0x00FFFFFFFFFFFFFFull;
    } else {
        for (std::size_t i = 0; i < name.size(); ++i)
            key |= static_cast<std::uint64_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    }
    return key ^ (static_cast<std::uint64_t>(name.size()) << 56);
}

// The named skills by a multiplicative hash of their keys that gives each its own slot
// (the multiplier is searched for once). Should no multiplier part them (two names of one
// key), the names are compared in a row.
struct EffectSlots {
    static constexpr int kBits = 7;
    std::uint64_t multiplier = 0;
    std::array<signed char, 1u << kBits> slot{};
    bool parted = false;
    // Per named skill: its key, and its last eight bytes when it has more than seven.
    std::array<std::uint64_t, kNamedCount> keys{}, tails{};

    std::size_t SlotOf(std::uint64_t key) const {
        return static_cast<std::size_t>((key * multiplier) >> (64 - kBits));
    }
    EffectSlots() {
        std::uint64_t candidate = 0x9E3779B97F4A7C15ull;
        for (int attempt = 0; attempt < 10000 && !parted; ++attempt) {
            multiplier = candidate | 1;
            slot.fill(-1);
            parted = true;
            for (std::size_t i = 0; i < kNamedCount && parted; ++i) {
                signed char& s = slot[SlotOf(NameKey(kNamedEffects[i].name))];
                parted = s < 0;
                s = static_cast<signed char>(i);
            }
            candidate = candidate * 6364136223846793005ull + 1442695040888963407ull;
        }
        for (std::size_t i = 0; i < kNamedCount; ++i) {
            const std::string_view name = kNamedEffects[i].name;
            keys[i] = NameKey(name);
            if (name.size() >= 8) std::memcpy(&tails[i], name.data() + name.size() - 8, 8);
        }
    }
};

}  // namespace

// One multiplication and one comparison per attack instead of a row of name
// comparisons.
SkillEffect EffectOf(std::string_view name) {
    static const EffectSlots kSlots;
    if (!kSlots.parted) {
        for (const NamedEffect& e : kNamedEffects)
            if (e.name == name) return e.effect;
        return SkillEffect::Plain;
    }
    const std::uint64_t key = NameKey(name);
    const int slot = kSlots.slot[kSlots.SlotOf(key)];
    if (slot < 0) return SkillEffect::Plain;
    const auto i = static_cast<std::size_t>(slot);
    // The key holds a name's length and first seven bytes; up to fifteen bytes the last
    // eight hold the rest.
    if (kSlots.keys[i] != key) return SkillEffect::Plain;
    if (name.size() >= 8 && name.size() <= 15) {
        std::uint64_t tail;
        std::memcpy(&tail, name.data() + name.size() - 8, 8);
        return tail == kSlots.tails[i] ? kNamedEffects[i].effect : SkillEffect::Plain;
    }
    if (name.size() > 15 && kNamedEffects[i].name != name) return SkillEffect::Plain;
    return kNamedEffects[i].effect;
}

float HitChance(float hit, float dodge, float additional) {
    return Cap(additional + hit / (hit + dodge * 1.61f) * 100000.0f);
}

float CritChance(float crit, float critRisistance, float additional) {
    return Cap(additional + crit / (critRisistance * 10.0f) * 100000.0f);
}

bool Passes(float chance, engine::Random& random) {
    return chance > static_cast<float>(random.Range(0, 100000));
}

namespace {

// The unit of a damage number and the decimals shown with it: myriad units from 万 to 秭
// (thresholds in 32-bit floats, scaling in doubles), or none.
struct DamageUnit {
    double scale;
    int decimals;
    std::string_view name;
};
constexpr DamageUnit kNoUnit{1, 0, {}};
DamageUnit UnitOf(float num) {
    if (num > 1e24f) return {1e-24, 1, "秭"};
    if (num > 1e20f) return {1e-20, 1, "垓"};
    if (num > 1e16f) return {1e-16, 2, "京"};
    if (num > 1e12f) return {1e-12, 2, "兆"};
    if (num > 1e8f) return {1e-8, 2, "亿"};
    if (num > 1e4f) return {1e-4, 2, "万"};
    return kNoUnit;
}

// 10 / 10^digits, by the divisions the general writer makes: its bound on how far the
// rounding to that many significant digits may move a number.
constexpr double MarginScale(int digits) {
    double v = 10;
    for (int i = 0; i < digits; ++i) v /= 10;
    return v;
}

// A unit after a number: its length. The usual units are one character of three bytes,
// copied without a call.
[[gnu::always_inline]] inline std::size_t PutUnit(char* out, std::string_view unit) {
    if (unit.size() == 3) {
        std::memcpy(out, unit.data(), 3);
    } else if (!unit.empty()) {
        std::memcpy(out, unit.data(), unit.size());
    }
    return unit.size();
}

// A positive number shown with `Decimals` decimals (15 significant digits, or 7 for
// `Float`), as the general writer shows it when it lies clearly off the half between
// two results (nearly every damage): rounded once in doubles, its digits written two at
// a time with the divisors known here. Any other number is left to the general writer:
// 0 then, for no text is empty.
template <int Decimals, bool Float>
[[gnu::always_inline]] inline std::size_t WriteUsualNumber(char* out, double magnitude) {
    constexpr std::uint64_t kUnit = Decimals == 0 ? 1 : Decimals == 1 ? 10 : 100;
    constexpr double kMargin = MarginScale(Float ? 7 : 15);
    if (!(magnitude > 0)) return 0;
    const double y = magnitude * static_cast<double>(kUnit);
    if (!(y < 1e15)) return 0;
    // y is positive and below 2^63: dropping its fraction as a signed number (one
    // instruction) is its floor.
    const auto floor = static_cast<std::int64_t>(y);
    const double whole = static_cast<double>(floor);
    const double rest = y - whole;
    if (!(std::fabs(rest - 0.5) > y * kMargin)) return 0;
    const std::uint64_t units = static_cast<std::uint64_t>(floor) + (rest > 0.5 ? 1 : 0);
    std::uint64_t head = units / kUnit;
    // Written in place from the count of the whole part's digits (at most 16: units
    // reach 10^15), without a copy.
    std::size_t wholeDigits = 1;
    for (std::uint64_t bound = 10; wholeDigits < 19 && head >= bound; bound *= 10) ++wholeDigits;
    const std::size_t n = wholeDigits + (Decimals > 0 ? 1 + Decimals : 0);
    char* p = out + n;
    if constexpr (Decimals > 0) {
        const auto part = static_cast<std::size_t>(units % kUnit);
        if constexpr (Decimals == 2) {
            *--p = core::kDigitPairs[part * 2 + 1];
            *--p = core::kDigitPairs[part * 2];
        } else {
            *--p = static_cast<char>('0' + part);
        }
        *--p = '.';
    }
    core::WriteDigitsBefore(p, head);
    return n;
}

}  // namespace

std::size_t WriteRewardNumber(char* out, std::size_t room, double number) {
    if (room >= kNumberRoom) {
        // Room for any number WriteUsualNumber writes and the longest unit.
        if (number < 10000) {
            if (const std::size_t n = WriteUsualNumber<0, false>(out, number)) return n;
        } else {
            // Scaled as ConvertNum2 scales it, division by division.
            double scaled = number;
            std::size_t k = 0;
            while (scaled >= 10000 && k < 18) {
                scaled /= 10000;
                ++k;
            }
            if (const std::size_t n = WriteUsualNumber<1, false>(out, scaled)) {
                return n + PutUnit(out + n, ui::UIManager::ChineseUnits[k]);
            }
        }
    }
    return ui::UIManager::WriteConvertNum2(out, room, number);
}

std::size_t WriteConvertNum(char* out, std::size_t room, float num) {
    const DamageUnit unit = UnitOf(num);
    if (room >= kNumberRoom) {
        // Room for any number WriteUsualNumber writes (below 10^15 and 2 decimals) and
        // its unit.
        std::size_t n = 0;
        if (unit.name.empty()) {
            n = WriteUsualNumber<0, true>(out, static_cast<double>(num));
        } else if (unit.decimals == 2) {
            n = WriteUsualNumber<2, false>(out, static_cast<double>(num) * unit.scale);
        } else {
            n = WriteUsualNumber<1, false>(out, static_cast<double>(num) * unit.scale);
        }
        if (n > 0) return n + PutUnit(out + n, unit.name);
    }
    std::size_t n =
        unit.name.empty()
            ? ui::WriteFixedFloat(out, room, num, 0)
            : ui::WriteFixed(out, room, static_cast<double>(num) * unit.scale, unit.decimals);
    if (n == ui::kDoesNotFit || unit.name.size() > room - n) return ui::kDoesNotFit;
    if (!unit.name.empty()) std::memcpy(out + n, unit.name.data(), unit.name.size());
    return n + unit.name.size();
}

void AppendConvertNum(std::string& out, float num) {
    const DamageUnit unit = UnitOf(num);
    if (unit.name.empty()) return ui::AppendFixedFloat(out, num, 0);
    ui::AppendFixed(out, static_cast<double>(num) * unit.scale, unit.decimals);
    out += unit.name;
}

std::string ConvertNum(float num) {
    std::string out;
    AppendConvertNum(out, num);
    return out;
}

std::string ISHitPercont(float hit, float dodge, float additional, bool mon) {
    float chance = HitChance(hit, dodge, additional);
    if (mon) chance = Cap(100000.0f - chance);
    std::string text = ui::UIManager::ToPercent(chance / 100000.0f);
    if (chance == kChanceCap) text += "(满)";
    return text;
}

std::string ISCritPercent(float crit, float critdistance, float additional) {
    const float chance = CritChance(crit, critdistance, additional);
    std::string text = ui::UIManager::ToPercent(chance / 100000.0f);
    if (chance == kChanceCap) text += "(满)";
    return text;
}

void StageFight::UseSkill(const core::Skill& s, float& mattack, float& hit) {
    ApplySkill(EffectOf(s.nickName), s, mattack, hit);
}

void StageFight::ApplySkill(SkillEffect effect, const core::Skill& s, float& mattack, float& hit) {
    const float L = static_cast<float>(s.Level());
    const core::Player& r = role_;
    bool scale = true;
    switch (effect) {
        case SkillEffect::Halved:
            mattack *= 0.5f;
            scale = false;
            break;
        case SkillEffect::Surge:
            mattack *= 1.5f + 0.25f * L;
            break;
        case SkillEffect::Agile:
            hit += r.bodyPoint * 4.86f * (4.5f + 0.7f * L);
            break;
        case SkillEffect::DragonSeal:
            hit += (r.staminaPoint + r.strongPoint + r.healthPoint + r.bodyPoint) * 4.86f *
                   (1.0f + 0.68f * L);
            break;
        case SkillEffect::HeartCurse: {
            const float f = 1.1f + 0.15f * L;
            hit += r.strongPoint * 4.86f * f + r.healthPoint * f + r.staminaPoint * f;
            break;
        }
        case SkillEffect::SnowFlash: {
            const float f = 1.5f + 0.45f * L;
            hit += r.bodyPoint * 4.86f * f + r.strongPoint * f;
            break;
        }
        case SkillEffect::HolyFire: {
            const float f = 2.0f + 0.3f * L;
            hit += r.healthPoint * 4.86f * f + r.staminaPoint * f;
            break;
        }
        case SkillEffect::StarShift:
            hit += reversal * L * 7.0f;
            break;
        case SkillEffect::Boat:
            mattack *= 1.0f + 0.1f * L;
            foe_.defence2 *= 1.0f - 0.05f * L;
            scale = false;
            break;
        case SkillEffect::Elements:
            scale = false;
            break;
        case SkillEffect::Mohe:
            foe_.defence2 *= 1.0f - 0.01f * L;
            break;
        case SkillEffect::Drain: {
            const float f = 1.0f - 0.0045f * L;
            foe_.attack2 *= f;
            foe_.hp *= f;
            break;
        }
        case SkillEffect::NorthSea: {
            const float cut = 0.25f * foe_.attack2;
            mattack += cut * (1.0f + 0.15f * L);
            foe_.attack2 -= cut;
            break;
        }
        default:  // the plain attack and the skills that act after the blow
            break;
    }
    if (scale) mattack *= 1.0f + 0.05f * L;
}

combat::Blow StageFight::AttackEnemy(int round, FightLog& log) {
    if (!Passes(HitChance(role_.hitRate, monster_.dodge, role_.speHitrate), random_)) {
        constexpr std::string_view kDodged = "你的攻击被怪物闪避了";
        (Line(log, kRoundRoom + kDodged.size()).Round(round) << kDodged).Blow(foe_.hp);
        return combat::Blow::Continue;
    }
    // Five active slots, taken in turn; a save with fewer slots fights with what it has.
    last_ = role_.skill.empty()
                ? &NoSkill()
                : &role_.skill[static_cast<std::size_t>(round - 1) % role_.skill.size()];
    const core::Skill& skill = *last_;
    const SkillEffect effect = EffectOf(skill.nickName);
    float attack = role_.attack2;
    float bonus = 0;
    ApplySkill(effect, skill, attack, bonus);
    float damage = (bonus + (attack > foe_.defence2 ? attack - foe_.defence2 : 1.0f)) *
                   random_.Range(0.9f, 1.1f);
    if (effect == SkillEffect::Courage && foe_.hp / monster_.maxHp2 < 0.6f) damage *= 3.0f;
    bool crit = false;
    if (Passes(CritChance(role_.crit, monster_.critRisistance, role_.speCrit), random_)) {
        damage *= role_.critTime;
        crit = true;
    }
    damage *= role_.finalHit;
    if (effect == SkillEffect::Smite) {
        damage += 0.12f * foe_.hp;
    } else if (effect == SkillEffect::TrueSmite) {
        damage += 0.12f * monster_.maxHp2;
    } else if (effect == SkillEffect::InstantDeath) {
        if (role_.heart1.CurrentLevel() * 0.006f + 12.0f >
            static_cast<float>(random_.Range(1, 101)))
            damage = 10.0f * monster_.maxHp2;
    }
    foe_.hp -= damage;
    constexpr std::string_view kUses = "你使出<color=green>";
    constexpr std::string_view kDeals = "</color>对怪物造成<color=green>";
    constexpr std::string_view kPoints = "</color>点伤害";
    Line line(log, kRoundRoom + kUses.size() + skill.nickName.size() + kDeals.size() + kNumberRoom +
                       kPoints.size() + kCritTag.size());
    line.Round(round) << kUses << skill.nickName << kDeals;
    line.Damage(damage) << kPoints;
    if (crit) line << kCritTag;
    line.Blow(foe_.hp);
    return foe_.hp <= 0 ? combat::Blow::Down : combat::Blow::Continue;
}

combat::Blow StageFight::AttackPlayer(int round, FightLog& log) {
    if (!Passes(HitChance(monster_.hitRate, role_.dodge, role_.speDodge), random_)) {
        constexpr std::string_view kDodged = "你闪避了怪物的攻击";
        (Line(log, kRoundRoom + kDodged.size()).Round(round) << kDodged).Blow(role_.hp);
        reversal = 0;
        return combat::Blow::Continue;
    }
    float base = foe_.attack2 > role_.defence2 ? foe_.attack2 - role_.defence2 : 1.0f;
    bool crit = false;
    if (Passes(CritChance(monster_.crit, role_.critRisistance, 0.0f), random_)) {
        base *= monster_.critTime;
        crit = true;
    }
    const float taken = base * random_.Range(0.9f, 1.1f) * (1.0f - role_.reduceHit);
    constexpr std::string_view kUses = "怪物使用<color=blue>";
    constexpr std::string_view kDeals = "</color>对你造成<color=blue>";
    constexpr std::string_view kPoints = "</color>点伤害";
    constexpr std::string_view kNoDeath =
        "\n恭喜你，你的<color=red>不死之身</color>效果触发\n你已经原地复活！";
    constexpr std::string_view kGreenFire =
        "\n恭喜你，你的<color=red>复活青炎</color>效果触发\n生命恢复";
    constexpr std::string_view kPoint = "点";
    Line line(log, kRoundRoom + kUses.size() + monster_.skill.size() + kDeals.size() + kNumberRoom +
                       kPoints.size() + kCritTag.size() +
                       std::max(kNoDeath.size(), kGreenFire.size()) + kNumberRoom + kPoint.size());
    line.Round(round) << kUses << monster_.skill << kDeals;
    line.Damage(taken) << kPoints;
    if (crit) line << kCritTag;
    role_.hp -= taken;
    if (role_.hp < 1.0f) {
        bool revived = false;
        if (role_.heart9.use && role_.heart9.skill1.use) {
            const int n = static_cast<int>(role_.heart9.CurrentLevel() / 10.0f);
            const int chance = std::min(600 + 100 * n, 1800) + 100 * role_.speNoDie;
            if (chance > random_.Range(0, 10000)) {
                role_.hp = role_.maxHp2 * (0.2f + 0.05f * static_cast<float>(n));
                line << kNoDeath;
                revived = true;
            }
        }
        if (!revived && role_.heart6.use && role_.heart6.skill2.use) {
            const int n = static_cast<int>(role_.heart6.CurrentLevel() / 10.0f);
            const int chance = std::min(100 + 20 * n, 1000) + 100 * role_.speGreenFire;
            if (chance > random_.Range(0, 10000)) {
                role_.hp = taken;
                line << kGreenFire << ui::UIManager::ConvertNum2(taken) << kPoint;
                revived = true;
            }
        }
        if (!revived) {
            line.Blow(role_.hp);
            return combat::Blow::Down;
        }
    }
    line.Blow(role_.hp);
    reversal = taken;
    return combat::Blow::Continue;
}

FightResult Compute(core::Player& role, const core::Monster& monster, int maxRoundNum,
                    engine::Random& random, FightLog& log) {
    StageFight fight(role, monster, random);
    fight.reversal = 0;
    role.hp = role.maxHp2;
    fight.foe().hp = monster.maxHp2;
    log.Clear();
    constexpr std::string_view kChallenge = "即将挑战 ";
    (Line(log, kChallenge.size() + monster.nickName.size()) << kChallenge << monster.nickName)
        .Announce();
    FightResult out;
    out.result = combat::Run(fight, log, maxRoundNum);
    constexpr std::string_view kRed = "<color=red>";
    switch (out.result.outcome) {
        case combat::Outcome::Won: {
            constexpr std::string_view kAt = "对着";
            constexpr std::string_view kFinish = "使出了一招";
            (Line(log, role.nickName.size() + kAt.size() + monster.nickName.size() +
                           kFinish.size() + fight.skill().nickName.size())
             << role.nickName << kAt << monster.nickName << kFinish << fight.skill().nickName)
                .Close();
            constexpr std::string_view kExp = "经验+";
            constexpr std::string_view kGold = "金币+";
            (Line(log, kExp.size() + kNumberRoom) << kExp)
                .Amount(monster.Exp() * role.speExp)
                .Close();
            (Line(log, kGold.size() + kNumberRoom) << kGold)
                .Amount(monster.Gold() * role.speGold)
                .Close();
            constexpr std::string_view kWon = "你赢了这场战斗";
            (Line(log, kWon.size()) << kWon).Close();
            break;
        }
        case combat::Outcome::Lost: {
            constexpr std::string_view kBeaten = "</color>击败";
            constexpr std::string_view kBy = "你被";
            (Line(log, kBy.size() + kRed.size() + monster.nickName.size() + kBeaten.size())
             << kBy << kRed << monster.nickName << kBeaten)
                .Close();
            break;
        }
        case combat::Outcome::TimedOut: {
            constexpr std::string_view kBored = "</color>说:跟你打太无聊啦";
            (Line(log, kRed.size() + monster.nickName.size() + kBored.size())
             << kRed << monster.nickName << kBored)
                .Close();
            (Line(log, monster.nickName.size()) << monster.nickName).Close();
            break;
        }
    }
    out.skill = &fight.skill();
    out.reversal = fight.reversal;
    out.foe = fight.foe();
    return out;
}

FightResult Compute(core::Player& role, core::Monster& monster, int maxRoundNum,
                    engine::Random& random, FightLog& log) {
    FightResult out =
        Compute(role, static_cast<const core::Monster&>(monster), maxRoundNum, random, log);
    monster.hp = out.foe.hp;
    monster.attack2 = out.foe.attack2;
    monster.defence2 = out.foe.defence2;
    return out;
}

}  // namespace combat
