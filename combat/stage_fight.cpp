#include "combat/stage_fight.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <unordered_map>

#include "engine/services/random.hpp"
#include "ui/number_format.hpp"
#include "ui/ui_manager.hpp"

namespace combat {

namespace {

// A cap that leaves "no number" as it is, so that it goes on failing every test.
float Cap(float chance) { return chance > kChanceCap ? kChanceCap : chance; }

constexpr std::string_view kCritTag = "(<color=red>暴</color>)";

// Room for any number text of a line: the longest float without a unit ("-" and 39
// digits) and the longest with one.
constexpr std::size_t kNumberRoom = 48;

// A log line built in one buffer reserved for its longest form, so it never grows.
class Line {
public:
    explicit Line(std::size_t room) { text_.reserve(room); }
    Line& operator<<(std::string_view part) {
        text_ += part;
        return *this;
    }
    // "[round]"
    Line& Round(int round) {
        char buf[16];
        buf[0] = '[';
        char* end = std::to_chars(buf + 1, buf + sizeof buf - 1, round).ptr;
        *end++ = ']';
        text_.append(buf, end);
        return *this;
    }
    Line& Damage(float num) {
        AppendConvertNum(text_, num);
        return *this;
    }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

constexpr std::size_t kRoundRoom = 16;

}  // namespace

const Skill& NoSkill() {
    static const Skill none;
    return none;
}

// One look-up per attack instead of a row of name comparisons.
SkillEffect EffectOf(std::string_view name) {
    static const std::unordered_map<std::string_view, SkillEffect> kEffects = {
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
    const auto found = kEffects.find(name);
    return found == kEffects.end() ? SkillEffect::Plain : found->second;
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

void AppendConvertNum(std::string& out, float num) {
    const double d = num;
    const auto unit = [&out](double scaled, int decimals, std::string_view name) {
        AppendFixed(out, scaled, decimals);
        out += name;
    };
    if (num > 1e24f) return unit(d * 1e-24, 1, "秭");
    if (num > 1e20f) return unit(d * 1e-20, 1, "垓");
    if (num > 1e16f) return unit(d * 1e-16, 2, "京");
    if (num > 1e12f) return unit(d * 1e-12, 2, "兆");
    if (num > 1e8f) return unit(d * 1e-8, 2, "亿");
    if (num > 1e4f) return unit(d * 1e-4, 2, "万");
    AppendFixedFloat(out, num, 0);
}

std::string ConvertNum(float num) {
    std::string out;
    AppendConvertNum(out, num);
    return out;
}

std::string ISHitPercont(float hit, float dodge, float additional, bool mon) {
    float chance = HitChance(hit, dodge, additional);
    if (mon) chance = Cap(100000.0f - chance);
    std::string text = UIManager::ToPercent(chance / 100000.0f);
    if (chance == kChanceCap) text += "(满)";
    return text;
}

std::string ISCritPercent(float crit, float critdistance, float additional) {
    const float chance = CritChance(crit, critdistance, additional);
    std::string text = UIManager::ToPercent(chance / 100000.0f);
    if (chance == kChanceCap) text += "(满)";
    return text;
}

void StageFight::UseSkill(const Skill& s, float& mattack, float& hit) {
    ApplySkill(EffectOf(s.nickName), s, mattack, hit);
}

void StageFight::ApplySkill(SkillEffect effect, const Skill& s, float& mattack, float& hit) {
    const float L = static_cast<float>(s.Level());
    const Player& r = role_;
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
            monster_.defence2 *= 1.0f - 0.05f * L;
            scale = false;
            break;
        case SkillEffect::Elements:
            scale = false;
            break;
        case SkillEffect::Mohe:
            monster_.defence2 *= 1.0f - 0.01f * L;
            break;
        case SkillEffect::Drain: {
            const float f = 1.0f - 0.0045f * L;
            monster_.attack2 *= f;
            monster_.hp *= f;
            break;
        }
        case SkillEffect::NorthSea: {
            const float cut = 0.25f * monster_.attack2;
            mattack += cut * (1.0f + 0.15f * L);
            monster_.attack2 -= cut;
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
        log.Blow((Line(kRoundRoom + kDodged.size()).Round(round) << kDodged).Take(), monster_.hp);
        return combat::Blow::Continue;
    }
    // Five active slots, taken in turn; a save with fewer slots fights with what it has.
    last_ = role_.skill.empty()
                ? &NoSkill()
                : &role_.skill[static_cast<std::size_t>(round - 1) % role_.skill.size()];
    const Skill& skill = *last_;
    const SkillEffect effect = EffectOf(skill.nickName);
    float attack = role_.attack2;
    float bonus = 0;
    ApplySkill(effect, skill, attack, bonus);
    float damage = (bonus + (attack > monster_.defence2 ? attack - monster_.defence2 : 1.0f)) *
                   random_.Range(0.9f, 1.1f);
    if (effect == SkillEffect::Courage && monster_.hp / monster_.maxHp2 < 0.6f) damage *= 3.0f;
    std::string_view tag;
    if (Passes(CritChance(role_.crit, monster_.critRisistance, role_.speCrit), random_)) {
        damage *= role_.critTime;
        tag = kCritTag;
    }
    damage *= role_.finalHit;
    if (effect == SkillEffect::Smite) {
        damage += 0.12f * monster_.hp;
    } else if (effect == SkillEffect::TrueSmite) {
        damage += 0.12f * monster_.maxHp2;
    } else if (effect == SkillEffect::InstantDeath) {
        if (role_.heart1.CurrentLevel() * 0.006f + 12.0f >
            static_cast<float>(random_.Range(1, 101)))
            damage = 10.0f * monster_.maxHp2;
    }
    monster_.hp -= damage;
    constexpr std::string_view kUses = "你使出<color=green>";
    constexpr std::string_view kDeals = "</color>对怪物造成<color=green>";
    constexpr std::string_view kPoints = "</color>点伤害";
    Line line(kRoundRoom + kUses.size() + skill.nickName.size() + kDeals.size() + kNumberRoom +
              kPoints.size() + kCritTag.size());
    line.Round(round) << kUses << skill.nickName << kDeals;
    line.Damage(damage) << kPoints << tag;
    log.Blow(line.Take(), monster_.hp);
    return monster_.hp <= 0 ? combat::Blow::Down : combat::Blow::Continue;
}

combat::Blow StageFight::AttackPlayer(int round, FightLog& log) {
    if (!Passes(HitChance(monster_.hitRate, role_.dodge, role_.speDodge), random_)) {
        constexpr std::string_view kDodged = "你闪避了怪物的攻击";
        log.Blow((Line(kRoundRoom + kDodged.size()).Round(round) << kDodged).Take(), role_.hp);
        reversal = 0;
        return combat::Blow::Continue;
    }
    float base = monster_.attack2 > role_.defence2 ? monster_.attack2 - role_.defence2 : 1.0f;
    std::string_view tag;
    if (Passes(CritChance(monster_.crit, role_.critRisistance, 0.0f), random_)) {
        base *= monster_.critTime;
        tag = kCritTag;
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
    Line line(kRoundRoom + kUses.size() + monster_.skill.size() + kDeals.size() + kNumberRoom +
              kPoints.size() + kCritTag.size() + std::max(kNoDeath.size(), kGreenFire.size()) +
              kNumberRoom + kPoint.size());
    line.Round(round) << kUses << monster_.skill << kDeals;
    line.Damage(taken) << kPoints << tag;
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
                line << kGreenFire << UIManager::ConvertNum2(taken) << kPoint;
                revived = true;
            }
        }
        if (!revived) {
            log.Blow(line.Take(), role_.hp);
            return combat::Blow::Down;
        }
    }
    log.Blow(line.Take(), role_.hp);
    reversal = taken;
    return combat::Blow::Continue;
}

FightResult Compute(Player& role, Monster& monster, int maxRoundNum, engine::Random& random,
                    FightLog& log) {
    StageFight fight(role, monster, random);
    fight.reversal = 0;
    role.hp = role.maxHp2;
    monster.hp = monster.maxHp2;
    log.Clear();
    constexpr std::string_view kChallenge = "即将挑战 ";
    log.Announce(
        (Line(kChallenge.size() + monster.nickName.size()) << kChallenge << monster.nickName)
            .Take());
    FightResult out;
    out.result = combat::Run(fight, log, maxRoundNum);
    constexpr std::string_view kRed = "<color=red>";
    switch (out.result.outcome) {
        case combat::Outcome::Won: {
            constexpr std::string_view kAt = "对着";
            constexpr std::string_view kFinish = "使出了一招";
            log.Close((Line(role.nickName.size() + kAt.size() + monster.nickName.size() +
                            kFinish.size() + fight.skill().nickName.size())
                       << role.nickName << kAt << monster.nickName << kFinish
                       << fight.skill().nickName)
                          .Take());
            constexpr std::string_view kExp = "经验+";
            constexpr std::string_view kGold = "金币+";
            log.Close((Line(kExp.size() + kNumberRoom)
                       << kExp << UIManager::ConvertNum2(monster.Exp() * role.speExp))
                          .Take());
            log.Close((Line(kGold.size() + kNumberRoom)
                       << kGold << UIManager::ConvertNum2(monster.Gold() * role.speGold))
                          .Take());
            log.Close("你赢了这场战斗");
            break;
        }
        case combat::Outcome::Lost: {
            constexpr std::string_view kBeaten = "</color>击败";
            constexpr std::string_view kBy = "你被";
            log.Close((Line(kBy.size() + kRed.size() + monster.nickName.size() + kBeaten.size())
                       << kBy << kRed << monster.nickName << kBeaten)
                          .Take());
            break;
        }
        case combat::Outcome::TimedOut: {
            constexpr std::string_view kBored = "</color>说:跟你打太无聊啦";
            log.Close((Line(kRed.size() + monster.nickName.size() + kBored.size())
                       << kRed << monster.nickName << kBored)
                          .Take());
            log.Close(monster.nickName);
            break;
        }
    }
    out.skill = fight.skill();
    out.reversal = fight.reversal;
    return out;
}

}  // namespace combat
