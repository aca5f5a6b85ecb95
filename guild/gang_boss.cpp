/*
 * Runs a guild's boss from opening to reward over the shared Gang record: boss strength by level,
 * the turn fight, the ranking texts and the claim. OpenBoss starts a cycle at share 1 with cleared
 * rows. Each GangBossFight::Run builds the boss from level and share, lets combat::Run alternate
 * RoleAttack and MonsterAttack, then EndFight recomputes the share from the rows' cycleHit. A kill
 * adds an entry to numberOfWIN and packs the record into old, and GetReward pays from that
 * snapshot, so a new cycle can already be running. OpenRefusal is to be asked before OpenBoss,
 * which checks nothing itself.
 */
#include "guild/gang_boss.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/codec/encryption_code.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "core/json/fields.hpp"
#include "engine/services/random.hpp"
#include "guild/gang_rules.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace guild {

namespace {

std::string CN2(double x) { return ui::UIManager::ConvertNum2(x); }

std::string Fixed4(double x) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", x);
    return buf;
}

// The fraction is cut toward zero, and the value has to fit a 64-bit integer.
std::string Whole(double x) { return std::to_string(static_cast<int64_t>(x)); }

// The divine punishment's rule as the notice tells it.
constexpr const char* kPunishmentRule =
    "BOSS在开启后的第6天没有击败则会触发神罚之力，使BOSS暴毙，等级为历史记录中击败过的最高等级";

// The boss-level share of 天罚.
float LevelShare(int32_t level) {
    // Read from the top, so the first threshold met decides. RoleAttack caps the product of share
    // and maximum at 2e11: at level 10 the maximum is 1.5e12 and 0.017 of it is 2.55e10, under the
    // cap, while at level 100 0.008 of 2.1e14 is cut to 2e11.
    if (level >= 120) return 0.005f;
    if (level >= 90) return 0.008f;
    if (level >= 60) return 0.011f;
    if (level >= 30) return 0.014f;
    return 0.017f;
}

// The life drain's strength.
float DrainFactor(int32_t level) {
    // The factor works twice in MonsterAttack: it scales the boss's heal and is also what one
    // drain adds to oldhp, so a higher level heals more but fills the meter faster.
    if (level >= 120) return 2.2f;
    if (level >= 90) return 1.9f;
    if (level >= 60) return 1.6f;
    if (level >= 30) return 1.3f;
    return 1.0f;
}

// The text starts with "]" because Head supplies the open "[round" before it. The added 200% is
// the tripling of RoleAttack while weak is at least 1.
constexpr const char* kW5 = "]怪物使用了仙法进入虚弱状态\n  虚弱状态下所受伤害增加200%，持续5回合";
constexpr const char* kW2 = "]怪物使用了仙法进入虚弱状态\n  虚弱状态下所受伤害增加200%，持续2回合";

// Reads the level out of a kill entry "index_level": "3_250" gives 250. An entry without a second
// field, or with anything but a whole number there, gives nullopt and leaves the fallback to the
// caller.
std::optional<int32_t> WinLevel(const std::string& win) {
    const std::vector<std::string> fields = core::SplitCopies(win, '_');
    if (fields.size() < 2) return std::nullopt;
    int32_t level = 0;
    const std::string& t = fields[1];
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), level);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return level;
}

}  // namespace

// --- The boss ----------------------------------------------------------------------------

float BossMaxHp(int32_t level) {
    // The base is flat at 3e10 up to level 80, grows by 2% of that a level from 81, and from 400
    // the growth rate itself rises. Level 100: (0.02 * 20 + 1) * 3e10 = 4.2e10, times 100 squared
    // is 4.2e14, halved below 201 to 2.1e14.
    const float L = static_cast<float>(level);
    float base = 3e10f;
    if (level >= 400) {
        const float g = (L - 400.0f) * 0.0001f + 0.035f;
        base = (g * (L - 80.0f) + 1.0f) * 3e10f;
    } else if (level >= 81) {
        base = (0.02f * (L - 80.0f) + 1.0f) * 3e10f;
    }
    float max = base * L * L;
    if (level < 201)
        max *= 0.5f;
    else if (level > 899)
        max = max * 5.67f * 4.04f;
    else if (level >= 800)
        max = max * 4.86f * 3.12f;
    else if (level >= 700)
        max = max * 3.61f * 2.56f;
    else if (level >= 660)
        max = max * 2.33f * 1.61f;
    else if (level >= 600)
        max *= 2.33f;
    else if (level >= 500)
        max *= 1.61f;
    // The first nine levels of the 700, 800 and 900 bands take fixed values that replace the
    // computed maximum, multipliers included. Each table has nine entries, which the range checks
    // below must match.
    static constexpr float k700[] = {2.63e18f, 2.99e18f, 3.36e18f, 3.72e18f, 4.09e18f,
                                     4.46e18f, 4.82e18f, 5.19e18f, 5.55e18f};
    static constexpr float k800[] = {1.042e19f, 1.112e19f, 1.183e19f, 1.253e19f, 1.324e19f,
                                     1.395e19f, 1.465e19f, 1.536e19f, 1.606e19f};
    static constexpr float k900[] = {2.744e19f, 2.895e19f, 3.045e19f, 3.196e19f, 3.347e19f,
                                     3.497e19f, 3.648e19f, 3.799e19f, 3.95e19f};
    if (level >= 700 && level <= 708) return k700[level - 700];
    if (level >= 800 && level <= 808) return k800[level - 800];
    if (level >= 900 && level <= 908) return k900[level - 900];
    // A straight line replaces the formula here: 1169 gives 1.15e20 and 1206 gives 4.85e20.
    if (level >= 1169 && level <= 1206) return 1.15e20f + static_cast<float>(level - 1169) * 1e19f;
    // This comes on top of the multiplier already applied above level 899.
    if (level >= 1207) max *= 3.84f;
    return max;
}

// Scales the role's damage down for high bosses. The bands must stay sorted from high to low,
// since the first one at or below the level wins: 1250 passes every higher band and stops at 1200
// with 0.71. Below 1200 damage is unchanged.
float BossLevelFactor(int32_t level) {
    struct Band {
        int32_t from;
        float factor;
    };
    static constexpr Band kBands[] = {
        {7000, 1e-20f},   {6900, 6.1e-14f}, {6800, 1e-13f},   {6700, 6.1e-13f}, {6600, 1e-12f},
        {6500, 6.1e-12f}, {6400, 1e-11f},   {6300, 6.1e-11f}, {6200, 1e-10f},   {6100, 6.1e-9f},
        {6000, 1e-8f},    {5900, 9e-8f},    {5800, 1.8e-7f},  {5700, 3.6e-7f},  {5600, 6.1e-7f},
        {5500, 1e-6f},    {5400, 9e-6f},    {5300, 1.8e-5f},  {5200, 3.6e-5f},  {5100, 6.1e-5f},
        {5000, 0.0001f},  {4900, 0.0003f},  {4800, 0.0005f},  {4700, 0.0006f},  {4600, 0.0007f},
        {4500, 0.0008f},  {4400, 0.0018f},  {4300, 0.0028f},  {4200, 0.004f},   {4100, 0.0052f},
        {4000, 0.0064f},  {3900, 0.0076f},  {3800, 0.0088f},  {3700, 0.01f},    {3600, 0.02f},
        {3500, 0.04f},    {3400, 0.05f},    {3300, 0.06f},    {3200, 0.07f},    {3100, 0.08f},
        {3000, 0.09f},    {2900, 0.1f},     {2800, 0.11f},    {2700, 0.12f},    {2600, 0.13f},
        {2500, 0.14f},    {2400, 0.15f},    {2300, 0.16f},    {2200, 0.21f},    {2100, 0.26f},
        {2000, 0.31f},    {1900, 0.36f},    {1800, 0.41f},    {1700, 0.46f},    {1600, 0.51f},
        {1500, 0.56f},    {1400, 0.61f},    {1300, 0.66f},    {1200, 0.71f},
    };
    for (const Band& b : kBands)
        if (level >= b.from) return b.factor;
    return 1.0f;
}

// Gives the upper end of RoleAttack's skill roll. The special skills sit on the low numbers, so a
// shorter range for a higher score makes them come up more often.
int32_t SkillRollEnd(double vip) {
    if (vip > 5e7) return 90;
    if (vip > 4e7) return 95;
    if (vip > 3e7) return 100;
    if (vip > 2e7) return 105;
    if (vip > 1e7) return 110;
    if (vip > 8e6) return 115;
    if (vip > 6e6) return 120;
    if (vip > 4e6) return 125;
    if (vip > 2e6) return 130;
    if (vip > 1e6) return 135;
    if (vip > 5e5) return 140;
    return 150;
}

std::string BossName(int32_t level, bool newYear) {
    if (newYear) return "夕";
    // The second remainder keeps a negative level in 0 to 3: -1 % 4 is -1 in C++, which becomes 3.
    switch (((level % 4) + 4) % 4) {
        case 2:
            return "修仙帮长老-玄策";
        case 1:
            return "修仙帮长老-雨打芭蕉凉";
        case 3:
            return "修仙帮帮主-云游石头客";
        default:
            return "修仙帮长老-青青";
    }
}

// The record stores only the level and the remaining share, so hit points are always derived here:
// a maximum of 2.1e14 and a share of 0.5 give 1.05e14.
GangBoss GetMonster(const core::Gang& gang, bool newYear) {
    GangBoss b;
    b.level = gang.copyLV;
    b.maxHp2 = BossMaxHp(gang.copyLV);
    b.hp = b.maxHp2 * gang.mIndex;
    b.nickName = BossName(gang.copyLV, newYear);
    return b;
}

// --- The fight ---------------------------------------------------------------------------

GangBossFight::GangBossFight(core::Player& role, core::GangGroup& mg, core::Gang& gang,
                             engine::Random& random, float& mohit, FightSetting setting)
    : role_(role), mg_(mg), gang_(gang), random_(random), mohit_(mohit), setting_(setting) {}

// The bracket is left open on purpose; each piece of log text that follows begins with "]".
std::string GangBossFight::Head(int round) const { return "[" + std::to_string(round); }

// Resets everything that belongs to one fight, but not mohit_, which is the caller's and keeps
// adding up. EndFight calls this again after a kill to rebuild the boss from the changed record,
// which also clears the log and refills the role.
void GangBossFight::InitFight() {
    monster = GetMonster(gang_, setting_.newYear);
    weak = 0;
    roleActionCanNot = false;
    monsterActionCanNot = false;
    role_.hp = role_.maxHp2;
    log.Clear();
    log.Announce("你遇到了Lv." + std::to_string(monster.level) + " " + monster.nickName);
    roundNum = 1;
}

void GangBossFight::Run(std::chrono::local_seconds now) {
    InitFight();
    // The member's day count starts at 0 and the rounds stop at 30, so the day's limit of
    // 30 attacks is never met inside a fight: every fight ends by a fall or the rounds.
    const combat::Result r = combat::Run(*this, log, 30);
    roundNum = r.roundNum;
    // The closing lines follow the last blow (the core counts one line a blow).
    if (r.outcome == combat::Outcome::Lost)
        log.Close("你被<color=red>" + monster.nickName + "</color>击败");
    if (r.outcome == combat::Outcome::TimedOut)
        log.Close("<color=red>" + monster.nickName + "</color>说:跟你打太无聊啦");
    // The fight's result is only a proposal: EndFight can turn a loss or a timeout into a kill
    // when the punishment is due.
    EndFight(r.won() ? 1 : 0, now);
}

// Counts one action of the role, a paralysed turn included. The cycleCount raised here is what
// GetReward later compares with its minimum of 20.
void GangBossFight::NewMethod() {
    ++mg_.dayCount;
    ++mg_.allCount;
    ++mg_.cycleCount;
    role_.log.gx += 35;
    mg_.allCon += 35;
}

combat::Blow GangBossFight::RoleAttack(int round, combat::Log<float>& out) {
    roundNum = round;
    // The flag costs exactly one turn. That turn still counts as an action, but leaves weak, the
    // pity counters and mohit_ untouched.
    if (roleActionCanNot) {
        roleActionCanNot = false;
        out.Blow(Head(round) + "]角色被麻痹中，行动不能", monster.hp);
        NewMethod();
        return combat::Blow::Continue;
    }
    const bool ny = setting_.newYear;
    const float atk = role_.attack2;
    float f = atk * static_cast<float>(random_.Range(90, 110)) / 100.0f;
    const double vip = role_.Vipscore2();
    int32_t d = random_.Range(1, SkillRollEnd(vip));
    if (setting_.ios) {
        // The order of these adjustments matters: the forced 1 comes first, then high rolls are
        // drawn again, and the remapping for higher scores sees the result of both.
        if (mg_.kill >= 45) d = 1;
        if (d >= 64) d = random_.Range(1, 101);
    }
    if (vip > 5e5) {
        if (d == 5 || d == 6) d = 66;
        if (d == 22 || d == 23) d = 3;
    }
    // 66 is the default and the roll counts only while both counters are below their limits, so k3
    // at 800 or k2 at 120 forces the immortal art. Below them, kill at 63 forces 天罚 whatever was
    // rolled.
    int32_t e = 66;
    if (mg_.k3 < 800 && mg_.k2 < 120) e = mg_.kill >= 63 ? 1 : d;

    std::string head, second;
    int32_t points = 0;
    // A null festive name keeps the ordinary one during the new year event.
    auto named = [&](const char* color, const char* name, const char* festive, bool big) {
        const std::string n = ny && festive ? festive : name;
        head = std::string("]你使出<color=") + color + ">" + (big ? "<size=50><b>" : "") + n +
               (big ? "</b></size>" : "") + "</color>对怪物造成";
    };
    const float bossMax = monster.maxHp2;
    if (e <= 1) {
        named("red", "天罚", "小摔炮", true);
        weak += 2;
        ++role_.tfhit;
        f += std::min(LevelShare(gang_.copyLV) * bossMax, 2e11f);
        // The increment after the blow makes this 1, so the blow itself is the first step toward
        // the next forced one.
        mg_.kill = 0;
        points = 10;
    } else if (e == 2) {
        named("green", "虚弱", "擦炮", false);
        weak += 3;
        f *= 0.6f;
        points = 10;
    } else if (e <= 4) {
        named("white", "越战越勇", "窜天猴", true);
        ++role_.yzyyhit;
        const float r = monster.hp / bossMax;
        // The weaker the boss, the harder this hits: at half its hit points the factor is 233 to
        // the power 0.5, about 15.3, while from a share of 0.6 upward it is a flat 2.
        f = r < 0.6f ? f * std::pow(233.0f, 1.0f - r) : f * 2.0f;
        points = 50;
    } else if (e <= 9) {
        named("green", "生命吸取", "二踢脚", true);
        const float heal = 0.25f * role_.maxHp2;
        // The heal is not held to maxHp2, so the role can stand above its maximum until the next
        // InitFight.
        role_.hp += heal;
        second = "]恢复生命" + CN2(heal) + "点";
        points = 10;
    } else if (e <= 14) {
        named("green", "元素之力", "大摔炮", false);
        f += 2.0f;
        points = 10;
    } else if (e <= 19) {
        named("green", "浮舟一掷", nullptr, false);
        f += 2.0f * atk;
    } else if (e <= 24) {
        // For a score above 5e5 a roll of 23 has already become 3, so only 24 gets here for such a
        // role.
        if ((e == 23 || e == 24) && setting_.ios && role_.ce < 3e13f) {
            named("green", "浮舟一掷", "冲天炮", false);
            f += 2.0f * atk;
            points = 20;
        } else {
            named("green", "麻痹", "麻雷子", false);
            monsterActionCanNot = true;
            points = 10;
        }
    } else if (e <= 34) {
        named("green", "会心一击", "大呲花", false);
        f *= 2.0f;
        points = 20;
    } else if (e == 66) {
        // This skill adds 2 here and 2 again at the end of the branch. From 0 that makes 4, and
        // since the blow itself uses one, the log shows 3 left.
        weak += 2;
        float c = 0.2f * role_.maxHp2;
        const int32_t u = random_.Range(1, 101);
        const char* name = nullptr;
        // The strong form costs 60% of the maximum hit points instead of 20% and resets k3; the
        // ordinary one resets k2. Each leaves the other's counter running.
        if (mg_.k3 > 799 || u < 11) {
            c *= 3.0f;
            name = ny ? "轰天雷" : "独孤九剑";
            ++role_.dgjjhit;
            mg_.k3 = 0;
            f = std::max(f * 100.0f, 3.333311e11f);
            points = 100;
        } else {
            const float r = random_.Range(0.08f, 0.55f);
            second = "]你消耗了" + CN2(c) + "点生命使用了仙法";
            mg_.k2 = 0;
            // The random factor makes this 8 to 55 times the hit, with a floor for weak roles.
            f = std::max(f * r * 100.0f, 3.333311e10f);
            name = ny ? "大地红" : "仙法·基本剑术";
            points = ny ? 60 : 0;
        }
        // The cost can bring the role down to 1 hit point but never fell it.
        role_.hp = std::max(role_.hp - c, 1.0f);
        head =
            std::string("]你使出<color=red><size=50><b>") + name + "</b></size></color>对怪物造成";
        weak += 2;
    } else {
        head = "]你使出<color=red>基本剑术</color>对怪物造成";
    }
    std::string mark;
    // The stack is spent by the same blow that may have added it, so 天罚 from 0 is itself tripled
    // and leaves 1.
    if (weak >= 1) {
        --weak;
        f *= 3.0f;
        mark = "<color=red>[虚" + std::to_string(weak) + "]</color>";
    }
    if (ny) {
        role_.mo.GWL1 += points;
        role_.mo.AGWL1 += points;
    }
    f *= BossLevelFactor(gang_.copyLV);
    // The cap of 1% of the maximum must come after all multipliers, otherwise the tripling could
    // lift a blow above it.
    f = std::min(f, 0.01f * bossMax);
    // mohit_ adds the blow before the reduction, and the blow that crosses 2.1% is already
    // reduced. With blows at the cap the total goes 1%, 2%, 3%: the third one and those after it
    // deal only 0.01% of the maximum.
    mohit_ += f;
    const float dealt = mohit_ > 0.021f * bossMax ? 0.0001f * bossMax : f;
    monster.hp -= dealt;
    std::string line = Head(round) + head + "<color=green>" + CN2(dealt) + "</color>点伤害" + mark;
    if (!second.empty()) line += "\n" + Head(round) + second;
    out.Blow(std::move(line), monster.hp);
    // Roles up to a ce of 5e15 have the fraction dropped in the rows, while the boss loses the
    // full value.
    const float stored = role_.ce > 5e15f ? dealt : std::trunc(dealt);
    mg_.dayHit += stored;
    mg_.allHit += stored;
    mg_.cycleHit += stored;
    ++mg_.kill;
    ++mg_.k2;
    ++mg_.k3;
    // Counted before the result is returned, so the killing blow is an action too.
    NewMethod();
    return monster.hp <= 0 ? combat::Blow::Down : combat::Blow::Continue;
}

combat::Blow GangBossFight::MonsterAttack(int round, combat::Log<float>& out) {
    // Drawn even when the boss is paralysed, so moving it below the check would change the random
    // sequence.
    const int32_t a = random_.Range(1, 101);
    if (monsterActionCanNot) {
        monsterActionCanNot = false;
        out.Blow(Head(round) + "]怪物被麻痹中，行动不能", role_.hp);
    } else if (a > 70) {
        out.Blow(Head(round) + "]你闪避了怪物的攻击", role_.hp);
    } else {
        const float b = random_.Range(0.005f, 0.012f);
        const int32_t c = random_.Range(1, 101);
        const float p = role_.maxHp2;
        const bool weakBuild = setting_.ios && role_.ce < 3e13f;
        std::string head, second;
        float damage = 0;
        // Shared by three ranges of the roll: 2 to 8 for everyone, and 12 to 14 and 18 to 23 for a
        // weak build, which is thereby spared paralysis and part of the cleansing. The damage is a
        // fixed number, not a share of hit points.
        auto thunder = [&] {
            head = "]怪物使出<color=blue>仙法·落雷</color>对你造成";
            damage = 1000000.0f;
            weak += 2;
            second = kW2;
        };
        if (c == 1) {
            head = "]怪物使出<color=white><size=50><b>仙法·天罚</b></size></color>对你造成";
            // Limited to one less than the current hit points, so this blow alone cannot fell the
            // role.
            damage = std::min(0.32f * p, role_.hp - 1.0f);
            weak += 5;
            second = kW5;
            if (setting_.newYear) role_.mo.GWL1 -= 50;
        } else if (c <= 8) {
            thunder();
        } else if (c == 9) {
            head = "]怪物使出<color=blue><size=50><b>生命吸取</b></size></color>对你造成";
            damage = 0.1f * p;
            const float k = DrainFactor(gang_.copyLV);
            // The meter lives in the shared record, so drains from all members' fights add up
            // until a kill sets it back to 0.
            gang_.oldhp += k;
            // The limit is 50 up to level 80 and then grows: level 180 gives (100 * 0.0061 + 1) *
            // 50 = 80.5, cut to 80. A drain that reaches it hurts the boss instead of healing it.
            const int32_t limit =
                gang_.copyLV <= 80
                    ? 50
                    : static_cast<int32_t>(
                          ((static_cast<float>(gang_.copyLV) - 80.0f) * 0.0061f + 1.0f) * 50.0f);
            if (gang_.oldhp < static_cast<float>(limit)) {
                const float heal = monster.maxHp2 * 6.1e-5f * k;
                monster.hp += heal;
                ++role_.xxhit;
                second = "]怪物生命增加<color=blue>" + CN2(heal) + "</color>点";
            } else {
                monster.hp -= 6.66e10f;
                second = "]怪物吸血过多遭到反噬HP降低666亿点";
            }
        } else if (c <= 14) {
            if (c >= 12 && weakBuild) {
                thunder();
            } else {
                head = "]怪物使出<color=blue>麻痹</color>对你造成";
                damage = b * p;
                // Taken back by the next RoleAttack, which loses its turn.
                roleActionCanNot = true;
            }
        } else if (c <= 23) {
            if (c >= 18 && weakBuild) {
                thunder();
            } else {
                head = "]怪物使出<color=blue>高级净化</color>对你造成";
                damage = 1.0f;
                // Removes the stacks the role has built up. A pending paralysis needs no clearing,
                // as the boss would not have acted with it set.
                weak = 0;
                second = "]怪物使用了高级净化，消除了所有的负面状态";
            }
        } else if (c == 66) {
            // The boss's own immortal art weakens it as long as its 天罚 does, and its
            // line says so.
            head = "]怪物使出<color=white><size=50><b>仙法·基本剑术</b></size></color>对你造成";
            damage = random_.Range(0.05f, 0.45f) * p;
            weak += 5;
            second = kW5;
        } else {
            head = "]怪物使出<color=blue>基本剑术</color>对你造成";
            damage = b * p;
        }
        std::string line = Head(round) + head + "<color=blue>" + CN2(damage) + "</color>点伤害";
        if (!second.empty()) line += "\n" + Head(round) + second;
        role_.hp -= damage;
        out.Blow(std::move(line), role_.hp);
        if (role_.hp <= 0) {
            ++role_.diehit;
            return combat::Blow::Down;
        }
    }
    // Reached only while the role stands; a fall returns earlier and keeps the round it happened
    // in.
    roundNum = round + 1;
    return combat::Blow::Continue;
}

// Takes the share from the rows, not from the boss's hit points in the fight, so drain heals and
// backlash do not carry over. With a maximum of 1000 and rows of 300 and 200 it is 0.5. It can go
// below 0, so readers test for greater than 0. maxHp must not be 0.
float RemainingShare(const core::Gang& gang, float maxHp, float punishment) {
    float sum = 0;
    for (const core::GangGroup& m : gang.gangNumberList) sum += m.cycleHit;
    return (maxHp - sum - punishment) / maxHp;
}

// The level comes from the newest kill entry; with no entry, or an unreadable one, the current
// level stays.
int32_t PunishedLevel(const core::Gang& gang) {
    if (gang.numberOfWIN.empty()) return gang.copyLV;
    return WinLevel(gang.numberOfWIN.back()).value_or(gang.copyLV);
}

// Writes the fight back to the record. The row given to the fight has to be an element of
// gang_.gangNumberList, because the share is summed from that list.
void GangBossFight::EndFight(int32_t end, std::chrono::local_seconds now) {
    role_.log.battleGang -= 1;
    punishment = 0;
    const std::optional<std::chrono::local_seconds> next = ui::kit::ReadDate(gang_.next);
    // Falls due once the next opening date has come while the boss still had a share left before
    // this fight. An unreadable date never triggers it.
    if (next && *next <= now && gang_.mIndex > 0) {
        gang_.copyLV = PunishedLevel(gang_);
        end = 1;
        // Taken while monster still has the level that was fought. Subtracting a whole maximum
        // brings the share to 0 or below: 1000 with rows of 300 gives -0.3.
        punishment = monster.maxHp2;
    }
    gang_.mIndex = RemainingShare(gang_, monster.maxHp2, punishment);
    monster.hp = monster.maxHp2 * gang_.mIndex;
    state = end;
    std::string start;
    if (end == 1) {
        // Rebuilds the boss at the level now in the record, so after a punishment the gold and the
        // percentage below use the punished level's maximum.
        InitFight();
        const auto day = std::chrono::floor<std::chrono::days>(now);
        const std::chrono::year_month_day ymd{day};
        gang_.lw += role_.id + "-" + std::to_string(static_cast<unsigned>(ymd.month())) + "m" +
                    std::to_string(static_cast<unsigned>(ymd.day())) + "-";
        gang_.gangGoldCurrent += 5.0 * static_cast<double>(monster.maxHp2);
        // The index is the list size before the entry is added, so the first kill at level 250 is
        // "0_250". It keeps two kills of the same level apart when GetReward looks for an earlier
        // claim.
        const std::string entry =
            std::to_string(gang_.numberOfWIN.size()) + "_" + std::to_string(gang_.copyLV);
        gang_.numberOfWIN.push_back(entry);
        gang_.oldhp = 0;
        // Emptied before packing, otherwise each snapshot would contain the one before it and the
        // record would grow with every kill.
        gang_.old.clear();
        gang_.loger.push_back(ui::kit::DayMinute(now) + "-" + entry + "=" + role_.id);
        // Must follow the push to numberOfWIN, since GetReward reads the last entry of the
        // snapshot. It keeps this cycle's rows, which OpenBoss sets to 0.
        gang_.old = core::EncryptionCode::CompressString(core::ToJson(gang_));
        start = "你赢了这场战斗";
        ++role_.lastOv;
    }
    std::string summary = start + "\n\n本次累计输出: " + CN2(mg_.dayHit) + "占boss总血量的" +
                          Fixed4(static_cast<double>(mg_.dayHit) / monster.maxHp2 * 100.0) + "%";
    if (punishment > 0)
        summary += "\n\n<color=purple><size=31>恭喜你触发神罚机制，BOSS血量-" + CN2(punishment) +
                   "\n" + kPunishmentRule + "</size></color>";
    log.Close(std::move(summary));
}

// --- Ranking, reward, opening -------------------------------------------------------------

std::vector<const core::GangGroup*> ByDamage(const core::Gang& gang) {
    // The pointers lead into the given record and hold only while its member list is unchanged.
    // Equal damage keeps the list order.
    std::vector<const core::GangGroup*> rows;
    for (const core::GangGroup& m : gang.gangNumberList) rows.push_back(&m);
    std::stable_sort(rows.begin(), rows.end(),
                     [](const core::GangGroup* a, const core::GangGroup* b) {
                         return a->cycleHit > b->cycleHit;
                     });
    return rows;
}

namespace {
std::string SectTag(const std::string& art) {
    static const std::pair<const char*, const char*> kTags[] = {
        {"少林", "[<color=#f1f100ff>"}, {"星宿", "[<color=#00a000ff>"},
        {"天山", "[<color=#00c0ffff>"}, {"明教", "[<color=#c40000ff>"},
        {"慕容", "[<color=#c76114ff>"}, {"丐帮", "[<color=orange>"}};
    for (const auto& [sect, tag] : kTags)
        if (art == sect) return std::string(tag) + art + "</color>]";
    // An art outside the table gets no tag at all.
    return {};
}
}  // namespace

// num becomes the 1-based place in the whole list, even beyond the lines shown, or 0 when the id
// is missing. The white colour tag is left open for the caller to close.
std::string RankingText(const std::vector<const core::GangGroup*>& rows, const std::string& myId,
                        int32_t& num, int32_t ranknum, bool master) {
    const auto fighters = std::count_if(rows.begin(), rows.end(),
                                        [](const core::GangGroup* m) { return m->cycleHit > 0; });
    std::string text =
        "本次共有 " + std::to_string(fighters) + " 名成员参与攻打修仙帮<color=white>";
    num = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->id == myId) num = static_cast<int32_t>(i + 1);
    // A negative ranknum is raised to 0 first; as an unsigned size it would otherwise become huge
    // and show every row.
    const std::size_t shown = std::min<std::size_t>(rows.size(), std::max(ranknum, 0));
    for (std::size_t k = 0; k < shown; ++k) {
        const core::GangGroup& m = *rows[k];
        text += "\n第" + std::to_string(k + 1) + "名 Lv." + Whole(m.level) + "<color=purple> " +
                m.nickname + "</color>:" + SectTag(m.art) +
                (m.cycleHit < 1 ? std::string("<color=red>0</color>") : CN2(m.cycleHit));
        if (master) {
            // Divides by full fights of 30 actions: 95 actions count as 3, and fewer than 30 as 1,
            // which avoids a division by zero.
            const int32_t q = m.cycleCount >= 30 ? m.cycleCount / 30 : 1;
            text += "<color=red>" + CN2(m.cycleHit / static_cast<float>(q)) + "</color>";
        }
    }
    return text;
}

std::string BossDescription(const std::string& bossSkill, const core::Gang& gang, bool show) {
    std::string text = bossSkill + "\n<color=blue><size=33>BOSS等级：" +
                       std::to_string(gang.copyLV) + "\nBOSS剩余血量：" +
                       Fixed4(static_cast<double>(gang.mIndex) * 100.0) + "%</size></color>";
    if (show) text += "<color=orange>已吸血：" + Whole(gang.oldhp) + "%</color>";
    return text;
}

namespace {
float BonusC(int32_t L) {
    // L / 10 is a whole-number division, which gives the extra step every ten levels: 129 yields
    // 0.0042 * 129 = 0.5418 and 130 yields 0.0043 * 130 = 0.559.
    return (static_cast<float>(L / 10) * 0.0001f + 0.003f) * static_cast<float>(L);
}
std::string Percent(float x) {
    std::string t = Fixed4(x);
    while (!t.empty() && t.back() == '0') t.pop_back();
    // The point goes after the zeros: "10.0000" becomes "10." and then "10", while "52.5000" stops
    // at "52.5".
    if (!t.empty() && t.back() == '.') t.pop_back();
    return t;
}
}  // namespace

std::string BossBonusNote(int32_t L) {
    const float C = BonusC(L);
    // Only the discount has a floor of 10%: level 30 has a C of 0.099, shown as 10% off, while the
    // purchase bonus uses 0.099 itself and shows 56.43%.
    return "当前攻打Boss的等级为<color=red>Lv." + std::to_string(L) +
           "</color>\n帮派商店贡献消耗<color=red>减少" + Percent(std::max(C, 0.1f) * 100.0f) +
           "%</color>\n帮派商店购买数量<color=red>额外增加" + Percent(C * 5.7f * 100.0f) +
           "%</color>\nBoss等级越高加成越高\n并且每<color=red>10</color>级都会有额外的加成";
}

float RankFactor(int32_t r) {
    if (r <= 5) return 16;
    if (r <= 10) return 14;
    if (r <= 20) return 12;
    if (r <= 30) return 10;
    // Whole-number division gives steps of ten: places 31 to 40 get 9 and 91 to 100 get 3. A place
    // of 0 would land in the top group, so the caller must have found the row first.
    if (r <= 100) return static_cast<float>(9 - (r - 31) / 10);
    return 2;
}

KillReward RewardOf(int32_t rank, const std::string& win, float roleLevel, float maxExp) {
    KillReward k;
    k.bossLevel = WinLevel(win).value_or(0);
    k.d = RankFactor(rank) + 0.1f * static_cast<float>(k.bossLevel);
    // The fraction is dropped before multiplying: place 3 with entry "4_255" gives d = 16 + 25.5 =
    // 41.5 and 41 * 5000 = 205000, while the experience uses the full 41.5.
    k.contribution = static_cast<int32_t>(k.d) * 5000;
    const float base = roleLevel >= 239 ? 5e10f : maxExp * 0.5f;
    k.exp = k.d * base;
    return k;
}

// Pays the role for the last kill. The refusals come before the payment, so a refused claim uses
// up none of the count in gcd3.
Claim GetReward(core::Player& role, core::Gang& current, const std::string& pid) {
    Claim out;
    std::optional<core::Gang> snapshot;
    if (!current.old.empty()) snapshot = Getgangdata(current.old);
    // A snapshot that does not decode is treated as no kill to claim rather than as the
    // current cycle: the claim must never pay for a boss that did not fall.
    if (!current.old.empty() && !snapshot) {
        out.refusal = "没有可领取的奖励\n奖励最多存储一次\n超过一次或者退出帮会将清空";
        return out;
    }
    // With no snapshot stored the current record is read, and it pays only if it has a kill entry
    // that the role has not claimed.
    const core::Gang& R = snapshot ? *snapshot : current;
    const bool claimed =
        !R.numberOfWIN.empty() && std::find(role.bossWin.begin(), role.bossWin.end(),
                                            R.numberOfWIN.back()) != role.bossWin.end();
    if (R.numberOfWIN.empty() || claimed) {
        out.refusal = "没有可领取的奖励\n奖励最多存储一次\n超过一次或者退出帮会将清空";
        return out;
    }
    const std::string W = R.numberOfWIN.back();
    const std::vector<const core::GangGroup*> rows = ByDamage(R);
    // Looked up in the record of the kill, so a member who joined only for the running cycle is
    // refused.
    auto own = std::find_if(R.gangNumberList.begin(), R.gangNumberList.end(),
                            [&](const core::GangGroup& m) { return m.id == pid; });
    if (own == R.gangNumberList.end()) {
        out.refusal = "当前领取的是上一次击杀的boss，只有参与击杀的才可以领取";
        return out;
    }
    const int32_t n = own->cycleCount;
    role.abd = static_cast<float>(n) / 50.0f;
    role.abe = n;
    if (n < 20) {
        out.refusalIsDialog = false;
        out.refusal =
            "BOSS开启后需要参与2天20回合才能获得奖励，一天可以打一次，一次是30回合，当前领取的奖励"
            "是"
            "上个boss的，现在打的会算在当前boss击杀\n" +
            std::to_string(n) + "/30";
        return out;
    }
    if (role.log.gcd3 > 16) {
        out.refusal = "每签到30天重置15次奖励次数\n当前已经领取超过15次";
        return out;
    }
    ++role.log.gcd3;
    int32_t r = 0;
    // Only ten lines are shown, but r receives the role's place among all rows.
    const std::string T = RankingText(rows, pid, r, 10, false);
    out.rank = r;
    out.reward = RewardOf(r, W, role.level, role.maxExp);
    const KillReward& k = out.reward;
    std::fill(role.log.buylog.begin(), role.log.buylog.end(), 0);
    role.log.gx += k.contribution;
    // Credited to the current record, because the snapshot is a local copy that is dropped on
    // return. A role without a row there still gets its own log.gx.
    for (core::GangGroup& m : current.gangNumberList)
        if (m.id == pid) {
            m.contribution += k.contribution;
            m.allCon += k.contribution;
            break;
        }
    // The text shows the experience multiplied by speExp, while AddExp is handed the plain value.
    const std::string shown = CN2(static_cast<double>(k.exp) * role.speExp);
    const std::string won = "<color=red>本帮齐心协力打败了Lv." + std::to_string(k.bossLevel) +
                            "修仙帮长老\n你获得了第" + std::to_string(r) +
                            "名</color>\n获得经验：" + shown + "\n获得帮贡：" +
                            std::to_string(k.contribution);
    // The closing tag here ends the white colour opened by RankingText.
    out.message = T + "</color>\n" + won;
    out.dialog = won;
    role.AddExp(k.exp, -1);
    // Marks this kill as claimed; the search in bossWin above refuses the next attempt.
    role.bossWin.push_back(W);
    out.ok = true;
    return out;
}

std::optional<int32_t> BossLevelInput(std::string_view text) {
    int32_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    // The whole text has to be a number: "12a", a blank text or an overflow becomes 0 and is
    // refused by the range check below.
    if (ec != std::errc() || end != text.data() + text.size()) n = 0;
    if (n < 1 || n > 6999) return std::nullopt;
    return n;
}

// Gives the reason the boss cannot be opened, or an empty text when it can. An unreadable date
// skips the waiting time and leaves only the check on the remaining share.
std::string OpenRefusal(const core::Gang& gang, std::chrono::local_seconds now) {
    if (const std::optional<std::chrono::local_seconds> next = ui::kit::ReadDate(gang.next)) {
        const std::chrono::local_seconds day = std::chrono::floor<std::chrono::days>(*next);
        if (day > now) return "帮派boss每三天可开启一次，下次开启时间为\n" + ui::kit::Day(day);
    }
    if (gang.mIndex > 0) return "帮派boss还没有击退";
    return {};
}

// Starts a cycle. The last kill's snapshot in old stays, so its reward can still be claimed, and
// the rows keep their lifetime totals and pity counters.
void OpenBoss(core::Gang& gang, int32_t lv, const std::string& roleId,
              std::chrono::local_seconds now) {
    gang.copyLV = lv;
    // Midnight two days on: opened at any hour of the 10th, it reads the 12th at 0:00. The same
    // date lets OpenRefusal pass and makes a boss still standing due for the punishment in
    // EndFight.
    gang.next =
        ui::kit::DayMinute(std::chrono::floor<std::chrono::days>(now) + std::chrono::days(2));
    gang.mIndex = 1;
    gang.openBoss.push_back(roleId + "_" + std::to_string(lv));
    for (core::GangGroup& m : gang.gangNumberList) {
        m.cycleHit = 0;
        m.dayHit = 0;
        m.cycleCount = 0;
        m.dayCount = 0;
        m.aAttack = "2019/5/21 0:00:00";
    }
}

}  // namespace guild
