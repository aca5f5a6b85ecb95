/*
 * Works out the sea boss's numbers and texts without touching the screen or the network.
 * `TotalDamage` feeds `ViewOf`, which decides the form; the caller passes that form to `Fight`,
 * which returns the complete turn log. The row functions change only the record handed to them,
 * and chance comes only from the generator passed in.
 */
#include "partner/sea_boss_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/services/random.hpp"
#include "partner/equipment.hpp"

namespace partner::sea {

// A const at namespace scope is internal to its file by default; the extern declarations in the
// header make these two texts visible elsewhere.
const char* const kPirateIntroduce =
    "来自泥洪岛的海盗，他们从13世纪开始就经常在Z国沿海地区进行掠夺和破坏。在泥洪岛战国时期，"
    "一些失业的武士和浪人成为了倭寇，他们袭击Z国和东南亚国家的沿海地区，造成了很大的破坏和影响"
    "。";
const char* const kMonsterIntroduce =
    "它是一种类似蜥蜴站立状态的动物，体型庞大，拥有强大的物理攻击和原子能能力，可以在原子反应中"
    "释放出巨大的能量。哥斯拉通常被认为是泥洪岛排放核污染水到海中诞生的怪兽之一。";

namespace {

std::string Red(const char* weapon) {
    return std::string("<size=42><color=red>") + weapon + "</color></size>";
}

}  // namespace

// Built at the first call and kept, so the reference stays valid. `Fight` puts the boss's name
// directly after the phrase, which is why most end in an open verb or preposition.
const std::vector<std::string>& SkillStr() {
    static const std::vector<std::string> list = {
        "使用" + Red("三八式步枪") + "击中",
        "使用" + Red("木柄手榴弹") + "对",
        "使用" + Red("雪枫刀") + "对",
        "使用" + Red("大刀") + "对",
        "使用" + Red("刺刀") + "对",
        "埋下的" + Red("地雷") + "爆炸对",
        "掏出" + Red("意大利炮"),
    };
    return list;
}

const std::vector<std::string>& SkillStr2() {
    static const std::vector<std::string> list = [] {
        std::vector<std::string> l = {"拿起" + Red("三八式步枪"),
                                      "拿起" + Red("木柄手榴弹") + "扔向倭寇群共计"};
        const char* const arts[] = {"六脉神剑",     "玄铁剑法", "太极剑法",   "追魂夺命连环剑",
                                    "苗家剑",       "辟邪剑法", "玉女素心剑", "全真剑法",
                                    "九阴真经剑法", "万剑归宗"};
        const auto weapon = [&](const char* name, int count, const char* extra) {
            // Takes the first `count` names of `arts`, so `count` must not exceed 10. The list
            // comes to 2 + 10 + 9 + 11 + 2 = 34 phrases.
            for (int i = 0; i < count; ++i)
                l.push_back("拔出腰间的<size=42><color=red>" + std::string(name) +
                            "</color></size>使出<color=orange>" + arts[i] + "</color>");
            if (extra)
                l.push_back("拔出腰间的<size=42><color=red>" + std::string(name) +
                            "</color></size>使出<color=orange>" + extra + "</color>");
        };
        weapon("雪枫刀", 10, nullptr);
        weapon("大刀", 9, nullptr);
        weapon("刺刀", 10, "独狐九剑");
        l.push_back("埋下的" + Red("地雷") + "爆炸");
        l.push_back("掏出" + Red("意大利炮"));
        return l;
    }();
    return list;
}

// Zero padding gives each date one spelling, which `HasMark` needs because it compares whole
// strings: 2024, 3, 5 becomes "2024/03/05".
std::string DayMark(int year, unsigned month, unsigned day) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", year, month, day);
    return buf;
}

bool HasMark(const std::vector<std::string>& marks, std::string_view mark) {
    return std::find(marks.begin(), marks.end(), mark) != marks.end();
}

int64_t TotalDamage(const core::NiHongBOSS& record) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    int64_t total = 0;
    for (const core::NiHongPlayer& p : record.player) {
        if (p.Whit <= 0) continue;
        // Compares against the room left before adding, since a signed overflow would be
        // undefined.
        total = p.Whit > kMax - total ? kMax : total + p.Whit;
    }
    return total;
}

BossView ViewOf(int64_t total, int64_t maxHp) {
    BossView v;
    v.maxhp = maxHp;
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    total = std::max<int64_t>(total, 0);
    // Goes negative when the damage exceeds the maximum; the comparison keeps the subtraction from
    // overflowing.
    v.hp = maxHp < kMin + total ? kMin : maxHp - total;
    // Below the limit the bar fills up: 10,000,000 damage gives 0.4 and 2,000,000 pirates. At
    // exactly 25,000,000 the second form begins and its bar runs down instead: 30,000,000 of
    // 40,000,000 leaves 0.25.
    if (total < kSecondFormDamage) {
        v.fill = static_cast<float>(total) / static_cast<float>(kSecondFormDamage);
        v.label = "已击杀倭寇" + std::to_string(total / kDamagePerPirate) + "只";
        v.nick = kPirateName;
        v.introduce = kPirateIntroduce;
        return v;
    }
    v.secondForm = true;
    v.fill =
        maxHp > 0
            ? std::clamp(static_cast<float>(static_cast<double>(v.hp) / static_cast<double>(maxHp)),
                         0.f, 1.f)
            : 0.f;
    v.label =
        ConvertNum2(static_cast<double>(v.hp)) + "/" + ConvertNum2(static_cast<double>(maxHp));
    v.nick = kMonsterName;
    v.introduce = kMonsterIntroduce;
    return v;
}

SeaFight Fight(bool boss, const std::string& name, int64_t monsterHp, float maxHp2,
               engine::Random& random) {
    SeaFight out;
    out.monsterHp = static_cast<double>(monsterHp);
    out.playerHp = maxHp2;
    const std::vector<std::string>& phrases = boss ? SkillStr() : SkillStr2();
    // Ends after the last strike or when the player is beaten. The monster's hit points are not
    // tested and may drop below 0.
    for (int round = 0;;) {
        // The player's strike.
        const float r = random.Range(kStrikeMin, kStrikeMax) * kStrikeScale;
        // `r` lies between about 27 and 36 and only its whole part counts: 34.7 deals 34, and in
        // the pirate form shows 6 pirates.
        const int64_t damage = static_cast<int64_t>(std::trunc(r));
        out.allhit += damage;
        out.monsterHp -= static_cast<double>(damage);
        HitData hd;
        hd.mHit = static_cast<float>(out.monsterHp);
        // The index relies on the integer `Range` leaving out its upper bound.
        const std::string& phrase =
            phrases[static_cast<std::size_t>(random.Range(0, static_cast<int>(phrases.size())))];
        const std::string at = "[" + std::to_string(round) + "]";
        if (boss)
            hd.mContent = at + "你" + phrase + name + "造成了<color=red>" + ConvertNum2(r) +
                          "</color>点伤害\n\n";
        else
            hd.mContent = at + "你" + phrase + "消灭了" +
                          std::to_string(static_cast<int64_t>(std::trunc(r / kDamagePerPirate))) +
                          "只倭寇<color=red>\n\n";
        ++round;
        // The last strike gets no answer, so a full fight has 30 strikes and 29 replies.
        if (round >= kStrikes) {
            out.hitlist.push_back(std::move(hd));
            break;
        }
        // The boss's strike.
        const float f = boss ? random.Range(0.027f, 0.033f) : random.Range(0.005f, 0.02f);
        // A share of the maximum, not of what is left. In the second form 29 replies take at most
        // 95.7%, so a maximum of 1,000 keeps about 43; only a very small maximum ends the fight
        // early.
        const float lost = maxHp2 * f;
        out.playerHp -= lost;
        hd.pHit = out.playerHp;
        hd.pContent = "[" + std::to_string(round) + "]" + name + "对你造成了<color=green>" +
                      ConvertNum2(lost) + "</color>点伤害";
        // Stored before the test below, so the blow that ends the fight is still played back.
        out.hitlist.push_back(std::move(hd));
        if (out.playerHp < 1) break;
    }
    return out;
}

bool UpdatePlayeyNiHong(core::NiHongPlayer& row, const Fighter& who, int64_t hit,
                        std::string_view mark) {
    // Tested before any write, so a refused row keeps all its values.
    if (HasMark(row.time, mark)) return false;
    row.id = who.id;
    row.server = who.server;
    row.nick = who.nick;
    row.lv = static_cast<int32_t>(std::trunc(who.level));
    row.time.emplace_back(mark);
    // Replaces the earlier damage while the marks pile up: 900 yesterday and 950 today leave 950.
    row.Whit = hit;
    return true;
}

// The reference points into the vector and is valid only until rows are added or removed. With
// duplicate ids the first row is used.
core::NiHongPlayer& RowOf(core::NiHongBOSS& record, int32_t id) {
    for (core::NiHongPlayer& p : record.player)
        if (p.id == id) return p;
    core::NiHongPlayer made;
    made.id = id;
    record.player.push_back(std::move(made));
    return record.player.back();
}

// Unlike `RowOf` it adds nothing and returns null when the player has no row.
const core::NiHongPlayer* FindRow(const core::NiHongBOSS& record, int32_t id) {
    for (const core::NiHongPlayer& p : record.player)
        if (p.id == id) return &p;
    return nullptr;
}

// Whole division: 1080 gives 108 and 9 gives 0.
int64_t RewardCount(int64_t allhit) { return std::clamp<int64_t>(allhit / 10, 0, kRewardCap); }

std::string RewardText(int64_t count, const std::string& coloredName) {
    return "\n<color=red>获得" + std::to_string(count) + "个" + coloredName + "</color>";
}

}  // namespace partner::sea
