/*
 * Holds the raid's rules apart from the screen: time, random numbers and the player's values come
 * in as arguments, and results go back as data or as changes to the record passed in. A copy
 * starts in `NewCopy` with a health share of 1, `FightCopy` lowers it by the recorded hits, and
 * `ClaimReward` pays once it is zero or less. The creation stamp decides through `AgeHours`
 * whether a copy can still be listed as running, kept or claimed. The difficulty id ties the
 * tables together.
 */
#include "guild/team_raid_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "data/services/game_calendar.hpp"
#include "engine/services/random.hpp"
#include "ui/ui_manager.hpp"

namespace guild::raid {

namespace {

// The row number is the id stored in each copy and also the dropdown's index. Moving rows would
// turn copies already in the record into other bosses.
constexpr Difficulty kDifficulties[kDifficultyCount] = {
    {"<color=#808a87>10级 <月色森林>破颅者の马加</color>", 6, 10, 300, 20, 1},
    {"<color=#808a87>20级 <冰雪神殿>黑翼吞噬者の血吼</color>", 12, 13, 330, 25, 1},
    {"<color=#808a87>30级 <暮色峡谷>日落镰刀の羽月</color>", 24, 16, 360, 30, 1},
    {"<color=#1e90ff>40级 <逆风平原>暮色游侠の奥丹</color>", 48, 19, 390, 35, 1},
    {"<color=#1e90ff>50级 <龙牙部落>逐风者の卡伦</color>", 60, 22, 420, 40, 2},
    {"<color=#1e90ff>60级 <熔火天坑>冰霜之翼の龙骨</color>", 72, 27, 470, 47, 2},
    {"<color=#ff00ff>70级 <水晶溪谷>死灵骑士の血刃</color>", 100, 32, 520, 54, 2},
    {"<color=#FF6103>80级 <葬神沙漠>冰霜战歌の达尔</color>", 180, 37, 570, 61, 2},
    {"<color=#ff0000>90级 <离火沙漠>霜之剑刃の安妮</color>", 240, 42, 620, 68, 3},
    {"<color=#ee0099>100级 <暴戾军团>毁灭深渊の明宇</color>", 300, 50, 670, 80, 3},
};

// Runs parallel to the table above; both need the same order.
constexpr float kMonsterHp[kDifficultyCount] = {1e16f,    1.1e17f,  3.2e17f,  8.3e17f,  1.24e18f,
                                                2.05e18f, 3.36e18f, 5.37e18f, 8.68e18f, 1.399e19f};

bool InRange(int32_t id) { return id >= 0 && id < kDifficultyCount; }

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string Num(double value) { return ui::UIManager::ConvertNum2(value); }

}  // namespace

// An id out of range gets the first row, so the caller always has a valid reference.
const Difficulty& DifficultyOf(int32_t id) { return kDifficulties[InRange(id) ? id : 0]; }

// Here a bad id yields four zeros and not the first row, so it earns nothing. The order has to
// match `kRewardNames`, which `GetReward` pairs by position.
std::vector<int32_t> RewardCounts(int32_t id) {
    if (!InRange(id)) return {0, 0, 0, 0};
    const Difficulty& d = kDifficulties[id];
    return {d.fragments, d.vipCards, d.food, d.packs};
}

float MonsterMaxHp(int32_t id) { return kMonsterHp[InRange(id) ? id : 0]; }

// Gives 1000 for id 0 and 10000 for id 9.
int32_t MonsterLevel(int32_t id) { return id * 1000 + 1000; }

std::string StampText(GameTime t) {
    const auto day = std::chrono::floor<std::chrono::days>(t);
    const std::chrono::hh_mm_ss<std::chrono::seconds> time{t - day};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s %02d:%02d:%02d",
                  services::calendar::DateText(t).c_str(), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return buffer;
}

// Hours with fractions: 90 minutes give 1.5. A stamp of "1" or an unreadable one has no age, and
// callers differ on that: `DropAgedCopies` keeps the copy, `ListLine` shows it as failed and
// `ClaimReward` refuses it.
std::optional<double> AgeHours(const core::BOSSItem& copy, GameTime now) {
    if (copy.cTime == "1") return std::nullopt;
    std::optional<GameTime> made = services::calendar::ReadDate(copy.cTime);
    if (!made) return std::nullopt;
    return std::chrono::duration<double, std::ratio<3600>>(now - *made).count();
}

std::optional<core::TeamBoss> ReadRecord(std::string_view json) {
    // With exceptions switched off, broken text gives a discarded value to test for. The "boss"
    // list must be present, so that some other answer is not taken for an empty record.
    nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("boss") ||
        !parsed["boss"].is_array())
        return std::nullopt;
    core::TeamBoss record;
    if (!core::FromJson(json, record).ok) return std::nullopt;
    return record;
}

void DropAgedCopies(core::TeamBoss& record, GameTime now) {
    std::erase_if(record.boss, [now](const core::BOSSItem& copy) {
        std::optional<double> age = AgeHours(copy, now);
        // A copy exactly `kJoinHours` old goes, the same limit as in `ClaimReward`.
        return age && *age >= kJoinHours;
    });
}

// The results point into `record` and last only as long as it is unchanged. A test build sees only
// copies of area 0.
std::vector<const core::BOSSItem*> ListedCopies(const core::TeamBoss& record, bool testBuild) {
    std::vector<const core::BOSSItem*> out;
    for (const core::BOSSItem& copy : record.boss)
        if (!testBuild || copy.captain.area == 0) out.push_back(&copy);
    // The stamp text sorts as its moment; a never-stamped copy ("1") goes last.
    std::stable_sort(out.begin(), out.end(), [](const core::BOSSItem* a, const core::BOSSItem* b) {
        const bool sa = a->cTime != "1", sb = b->cTime != "1";
        if (sa != sb) return sa;
        // Descending text puts the newest first: on the same day, 09:00:00 comes before 08:59:59.
        return a->cTime > b->cTime;
    });
    // Cut after sorting, so it is the oldest and the unstamped copies that fall off.
    if (out.size() > kListPlaces) out.resize(kListPlaces);
    return out;
}

std::string Percent(float share) { return Fixed(static_cast<double>(share) * 100, 2) + "%"; }

std::string ListLine(const core::BOSSItem& copy, GameTime now) {
    std::optional<double> age = AgeHours(copy, now);
    const std::string status = !age || *age > kLifeHours
                                   ? std::string("任务失败")
                                   : "剩余" + Fixed(kLifeHours - *age, 2) + "小时";
    return "<color=#FF5300>" + copy.title + " " + Percent(copy.mIndex) + "</color>\n<size=25>" +
           status + "  " + std::to_string(copy.lsp.size()) + "/" + std::to_string(copy.maxPeople) +
           "</size>";
}

core::BOSSItem* FindCopy(core::TeamBoss& record, std::string_view captainId) {
    for (core::BOSSItem& copy : record.boss)
        if (copy.captain.id == captainId) return &copy;
    return nullptr;
}

// The cast only selects the other overload, which does not write; the result is const again. With
// equal keys the first copy wins.
const core::BOSSItem* FindCopy(const core::TeamBoss& record, std::string_view captainId) {
    return FindCopy(const_cast<core::TeamBoss&>(record), captainId);
}

core::BOSSItem NewCopy(int32_t needMan, int32_t hard, const std::string& copy,
                       const std::string& title, const CaptainOf& captain, GameTime now) {
    core::BOSSItem item;
    item.nickname = copy;
    item.id = hard;
    item.maxPeople = needMan;
    // Half the team, rounded down: 24 places need 12 members and 5 would need 2.
    item.minPeople = needMan / 2;
    item.mIndex = 1;
    item.title = title;
    item.cTime = StampText(now);
    item.captain.id = captain.id;
    item.captain.masterNick = captain.nick;
    item.captain.ce = captain.ce;
    item.captain.area = captain.area;
    // The member list is still empty: the captain enters it through `StartFight`, like any other
    // member.
    return item;
}

std::string FreeCaptainKey(const core::TeamBoss& record, int32_t roleId) {
    // A captain leads one copy a day at most (the daily sign-in ends every team), so the
    // role id with a running number keeps today's key apart from older copies' keys.
    for (int n = 1;; ++n) {
        std::string key = std::to_string(roleId) + "-" + std::to_string(n);
        if (!FindCopy(record, key)) return key;
    }
}

core::PlayerHit* MemberOf(core::BOSSItem& copy, std::string_view roleId) {
    for (core::PlayerHit& hit : copy.lsp)
        if (hit.id == roleId) return &hit;
    return nullptr;
}

// Plays up to 30 rounds, the player striking first, then writes the damage into the member's
// entry, which must be in the copy beforehand. `log` has one greeting ahead of the rounds, and
// `logvalue` one entry per blow; `UpdateUI` depends on that.
Fight FightCopy(core::BOSSItem& copy, const std::string& memberId, const Fighter& role,
                engine::Random& random) {
    Fight f;
    const std::string name = copy.nickname;
    f.monsterMaxHp = MonsterMaxHp(copy.id);
    f.playerMaxHp = role.maxHp2;
    float monsterHp = f.monsterMaxHp * copy.mIndex;
    float playerHp = role.maxHp2;
    f.log.push_back("你遇到了Lv." + std::to_string(MonsterLevel(copy.id)) + " " + name);
    for (int32_t round = 1;; ++round) {
        const float r = random.Range(0.9f, 1.1f);
        // The critical factor applies in every round, in thousandths: attack 1000, critical 1500
        // and final hit 2 give 3000, and the random factor spreads that from 2700 to 3300.
        const float d = r * (role.finalHit * (role.attack2 * (role.critTime * 0.001f)));
        monsterHp -= d;
        f.mHit += d;
        f.logvalue.push_back(monsterHp);
        f.log.push_back("[" + std::to_string(round) +
                        "]你使出<color=red>基本剑术</color>对怪物造成<color=yellow>" + Num(d) +
                        "</color>点伤害");
        // A beaten monster does not strike back, so a won fight ends on the player's blow.
        if (monsterHp <= 0) {
            f.won = true;
            break;
        }
        const float s = random.Range(0.0001f, 0.045f);
        // A blow costs at most 4.5 percent of full health, so the player cannot fall before round
        // 23: 22 blows take 99 percent at most.
        const float e = s * role.maxHp2;
        playerHp -= e;
        f.logvalue.push_back(playerHp);
        f.log.push_back("[" + std::to_string(round) +
                        "]怪物使出<color=blue>普通攻击</color>对你造成<color=blue>" + Num(e) +
                        "</color>点伤害");
        if (playerHp <= 0) {
            f.log.push_back("你被<color=red>" + name + "</color>击败");
            break;
        }
        if (round + 1 > 30) {
            f.log.push_back("<color=red>" + name + "</color>说:来啊！再与我战30回合！");
            break;
        }
    }
    f.playerHp = playerHp;
    // The share left is what all recorded hits leave of the full monster: the share the
    // fight began with already holds the others' damage, so it is not taken off twice.
    if (core::PlayerHit* own = MemberOf(copy, memberId)) own->hit = f.mHit;
    double recorded = 0;
    for (const core::PlayerHit& hit : copy.lsp) recorded += hit.hit;
    // With a maximum of 1e16, others' hits of 6e15 and 1e15 from this fight, 0.3 is left. The last
    // blow may exceed what remained, so the share can drop below zero and a cleared copy is tested
    // with `<= 0`, not `== 0`.
    copy.mIndex = static_cast<float>((f.monsterMaxHp - recorded) / f.monsterMaxHp);
    if (f.won) {
        std::string ce;
        core::fields::AppendFloat(ce, role.ce);
        copy.kill = role.roleRecordId + "+" + ce;
    }
    f.summary = std::string(f.won ? "你赢了这场战斗" : "") + "\n\n本次累计输出: " + Num(f.mHit) +
                "占boss总血量的" + Fixed(f.mHit / f.monsterMaxHp * 100.0, 4) + "%";
    // The summary is also the last log line, so the playback ends with it.
    f.log.push_back(f.summary);
    return f;
}

std::string TeamText(const core::BOSSItem& copy) {
    return "当前所属队伍\n<color=red>" + copy.title + "</color>\n" + copy.nickname +
           "\n副本进度为 " + Percent(copy.mIndex);
}

std::string RankText(const core::BOSSItem& copy) {
    // Pointers are sorted, so the copy's own order of entries stays as it is; equal hits keep that
    // order.
    std::vector<const core::PlayerHit*> rows;
    for (const core::PlayerHit& hit : copy.lsp) rows.push_back(&hit);
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const core::PlayerHit* a, const core::PlayerHit* b) { return a->hit > b->hit; });
    std::string text;
    for (std::size_t i = 0; i < rows.size() && i < kRankRows; ++i)
        text +=
            "\n第" + std::to_string(i + 1) + "名：" + rows[i]->nick + "     " + Num(rows[i]->hit);
    return text;
}

// Judges a claim without changing anything; the caller acts on `leaveTeam`, `countUsed` and
// `counts`. The order of the checks matters: age comes first, so a cleared copy that has expired
// pays nothing.
Claim ClaimReward(const core::TeamBoss& record, const std::string& team, int32_t bcCount,
                  GameTime now, bool testBuild) {
    Claim c;
    const core::BOSSItem* copy = team == kNoTeam ? nullptr : FindCopy(record, team);
    if (!copy) {
        c.text = kNoReward;
        return c;
    }
    if (copy->cTime == "1") {
        c.kind = Claim::Kind::Unstamped;
        c.text = "你还没有加入队伍";
        return c;
    }
    std::optional<double> age = AgeHours(*copy, now);
    if (!age || *age >= kJoinHours) {
        c.kind = Claim::Kind::Expired;
        c.leaveTeam = true;
        c.text = "副本创建已经超出24小时，已自动退出";
        return c;
    }
    // With `minPeople` 12, 11 entries are refused and 12 pass, whether or not the boss is beaten.
    // The cast keeps the comparison signed.
    if (!testBuild && static_cast<int64_t>(copy->lsp.size()) < copy->minPeople) {
        c.kind = Claim::Kind::TooFew;
        c.leaveTeam = true;
        c.text = "副本参与人数过少，无法获得奖励，可以重新开启副本，奖励次数不会消耗";
        return c;
    }
    // The boss still has health, so the player stays in the team and sees its progress.
    if (copy->mIndex > 0) {
        c.kind = Claim::Kind::NotCleared;
        c.text = TeamText(*copy);
        return c;
    }
    c.kind = Claim::Kind::Granted;
    c.leaveTeam = true;
    c.countUsed = bcCount > 0;
    c.counts = RewardCounts(copy->id);
    return c;
}

std::string GrantedText(const core::BOSSItem& copy, const std::vector<std::string>& coloured,
                        const std::vector<int32_t>& counts) {
    std::string text = "在队长 <color=red>" + copy.captain.masterNick +
                       "</color> 的带领下，成功战胜了\n <color=blue>" + copy.nickname +
                       "</color> \n获得\n";
    // Names and counts pair by position, and the shorter list sets the end.
    for (std::size_t i = 0; i < coloured.size() && i < counts.size(); ++i) {
        if (i > 0) text += " \n";
        text += coloured[i] + "*" + std::to_string(counts[i]);
    }
    return text;
}

}  // namespace guild::raid
