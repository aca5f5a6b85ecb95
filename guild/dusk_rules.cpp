/*
 * Simulates attacks on a boss that grows with each closed cycle and whose remaining life is the
 * share mIndex in a shared record. CycleCheck opens and closes cycles by weekday, EnterRow gives
 * the attacker a row, AttemptOutcome says whether it may act, and FightBoss plays the turns,
 * adding damage straight to that row. EndFight must follow, since it alone turns the rows' damage
 * into the new share and closes a won cycle. A share of exactly 1 means an untouched boss and
 * makes EnterRow drop the old rows.
 */
#include "guild/dusk_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/text/text.hpp"
#include "engine/services/random.hpp"
#include "ui/ui_manager.hpp"

namespace guild::dusk {

namespace {

std::string Num(double value) { return ui::UIManager::ConvertNum2(value); }

std::string Fixed4(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return buffer;
}

// Infinity and NaN have no integer value, so they print as 0; 57.9 prints as 57.
std::string Whole(double v) {
    if (!std::isfinite(v)) return "0";
    return std::to_string(static_cast<int64_t>(std::trunc(v)));
}

std::string SectTag(const std::string& art) {
    static const std::pair<const char*, const char*> kColours[] = {
        {"少林", "#f1f100ff"}, {"星宿", "#00a000ff"}, {"天山", "#00c0ffff"},
        {"明教", "#c40000ff"}, {"慕容", "#c76114ff"}, {"丐帮", "orange"},
    };
    for (const auto& [sect, colour] : kColours)
        if (art == sect) return "[<color=" + std::string(colour) + ">" + art + "</color>]";
    return {};
}

// U{a..b}: both ends included.
int Draw(engine::Random& random, int a, int b) { return random.Range(a, b + 1); }

}  // namespace

Boss BossOf(const core::WorldBoss& wb, const std::vector<BossName>& names, int64_t lv) {
    Boss b;
    // Each closed cycle adds 25 units and one level: 70 units and 4 closed cycles make 170 units,
    // about 1.7e22 life, at level 1004.
    const int32_t w = static_cast<int32_t>(wb.numberOfWIN.size());
    // Two single-precision products: 70 units and no closed cycle give 6.99999977472e21.
    b.maxHp2 = static_cast<float>(wb.maxhp + 25 * w) * 1e12f;
    b.maxHp2 = b.maxHp2 * 1e8f;
    b.level = w + 1000;
    b.hp = b.maxHp2 * wb.mIndex;
    if (!names.empty()) {
        const int64_t count = static_cast<int64_t>(names.size());
        // The second modulo keeps a negative number in range: with five names, -1 gives index 4.
        const std::size_t k = static_cast<std::size_t>(((lv % count) + count) % count);
        b.nickName = names[k].name;
        b.introduce = names[k].introduce;
    }
    return b;
}

// The list's length is also the count of closed cycles that BossOf reads, so a call makes the next
// boss stronger. With four entries and copyLV 12 the new entry is "4_12".
void CloseCycle(core::WorldBoss& wb) {
    wb.numberOfWIN.push_back(std::to_string(wb.numberOfWIN.size()) + "_" +
                             std::to_string(wb.copyLV));
    wb.mIndex = 1;
    wb.output = false;
}

// Returns true only when this call closed a cycle. Weekdays 3 and 0 close, 2 and 6 open, and the
// others just clear the output flag.
bool CycleCheck(core::WorldBoss& wb, int weekday) {
    switch (weekday) {
        case 3:
        case 0:
            // After closing, mIndex is 1 and reset is 1, so another call on the same day does
            // nothing.
            if (wb.mIndex != 1.0f || wb.reset != 1) {
                wb.reset = 1;
                CloseCycle(wb);
                return true;
            }
            return false;
        case 2:
        case 6:
            // Opens only after a closing day has set reset to 1; the 2 left by a win does not
            // qualify. Setting it to 0 below keeps the counters from being wiped again that day.
            // The lifetime totals are untouched.
            if (wb.reset == 1) {
                for (core::GangGroup& row : wb.gangNumberList) {
                    row.cycleCount = 0;
                    row.dayCount = 0;
                    row.cycleHit = 0;
                    row.dayHit = 0;
                }
                wb.reset = 0;
                wb.output = true;
                wb.copyLV += 1;
            }
            return false;
        default:
            wb.output = false;
            return false;
    }
}

core::GangGroup* RowOf(core::WorldBoss& wb, const std::string& id) {
    for (core::GangGroup& row : wb.gangNumberList)
        if (row.id == id) return &row;
    return nullptr;
}

// The reference leads into the vector and is good only until rows are added or cleared.
core::GangGroup& EnterRow(core::WorldBoss& wb, const core::GangGroup& made) {
    // Must come before the search, or a row of the finished cycle would be found and kept.
    if (wb.mIndex == 1.0f) wb.gangNumberList.clear();
    core::GangGroup* row = RowOf(wb, made.id);
    if (!row) {
        wb.gangNumberList.push_back(made);
        row = &wb.gangNumberList.back();
    }
    // Refreshed for a row that already existed too, since these may have changed since it was
    // made; its counters stay.
    row->nickname = made.nickname;
    row->level = made.level;
    row->art = made.art;
    return *row;
}

// The cooldown is tested first, so a row that is both waiting and used up gives 'A'. Exactly
// resetcd seconds is long enough.
char AttemptOutcome(const core::WorldBoss& wb, const core::GangGroup& row, int64_t secondsSince) {
    if (secondsSince < wb.resetcd) return 'A';
    if (row.cycleCount >= wb.limitAttack) return 'B';
    return 'C';
}

// Whole-number division: a limit of 60 reads as 2 attacks, and 5400 seconds read as 1 hour.
std::string CooldownText(const core::WorldBoss& wb, const std::string& nextTime) {
    return "每天只能出手" + std::to_string(wb.limitAttack / 30) + "次，每次出手后需要等待" +
           std::to_string(wb.resetcd / 3600) + "小时，下一次出手时间为：" + nextTime;
}

std::string ActionsUsedText(const core::WorldBoss& wb) {
    return "每天只能出手" + std::to_string(wb.limitAttack / 30) + "次，请明日再来";
}

// Plays turns of one player action and one boss answer. State 1 is a win, 2 a row with no actions
// left, 0 a defeat or the last turn reached. Row and fighter are changed as the fight goes, and
// kill, k2 and k3 carry over in the row from fight to fight.
Fight FightBoss(core::GangGroup& mg, const Boss& boss, Fighter& role, engine::Random& random) {
    Fight f;
    f.bossMax = boss.maxHp2;
    f.bossHp = boss.hp;
    role.hp = role.maxHp2;
    // Counts the player's coming hits that do triple damage. Skills of both sides raise it.
    int32_t weak = 0;
    // Each flag makes the other side lose one action and is cleared when that action is skipped.
    bool roleSkips = false, bossSkips = false;
    f.log.push_back("你遇到了Lv." + std::to_string(boss.level) + " " + boss.nickName);
    for (int32_t n = 1;; ++n) {
        const std::string at = "[" + std::to_string(n);
        // The player's action.
        if (mg.cycleCount >= 71) {
            // Checked on every turn because cycleCount rises inside the loop: a row starting at 70
            // gets one more action.
            f.log.push_back("攻打次数已经上限，请明日再来");
            f.state = 2;
            return f;
        }
        // 99 and 100 are a dodge, so 2 in 100. The number is drawn before the paralysis test, so a
        // skipped turn uses it up as well.
        const int r = Draw(random, 1, 100);
        bool hit = false;
        if (roleSkips) {
            roleSkips = false;
            f.log.push_back(at + "]角色被麻痹中，行动不能");
            f.logvalue.push_back(f.bossHp);
        } else if (r >= 99) {
            f.log.push_back(at + "]你的攻击被怪物闪避了");
            f.logvalue.push_back(f.bossHp);
        } else {
            hit = true;
            // The base damage varies from 90% to 109% of attack2.
            const float a = role.attack2 * static_cast<float>(Draw(random, 90, 109)) * 0.01f;
            // Picks the skill. The hit counters force the rare ones: k3 at 800 or k2 at 120 gives
            // 66, else kill at 54 gives 1. Otherwise 1 to 100 is drawn, and 66 is a single number
            // cut out of the basic strike's range.
            int c = 0;
            if (mg.k3 >= 800 || mg.k2 >= 120)
                c = 66;
            else if (mg.kill >= 54)
                c = 1;
            else
                c = Draw(random, 1, 100);
            std::string head, extra;
            float d = a;
            if (c == 66) {
                const float h = role.maxHp2 * 0.2f;
                // One in ten of these hits is the stronger form, and k3 at 800 forces it. It
                // resets only its own counter, so if k2 is due as well, the next hit is a 66
                // again.
                const int e = Draw(random, 1, 100);
                float cost = 0;
                if (e <= 10 || mg.k3 >= 800) {
                    cost = 3 * h;
                    d = a * 100;
                    // A weak result is replaced by a fixed amount for the level: attack2 of 1e9
                    // gives at most 1.09e11, so below level 210 the hit becomes about 1.67e11.
                    if (d < 3.3e11f) d = role.level < 210 ? 166665551872.0f : 333331103744.0f;
                    mg.k3 = 0;
                    role.dgjjhit += 1;
                    head = "]你消耗了" + Num(cost) +
                           "点生命\n使用了<color=white><size=80><b>独孤九剑</b></size></color>";
                } else {
                    cost = h;
                    d = a * random.Range(0.08f, 0.55f) * 100;
                    if (d < 3.3e10f) d = role.level < 210 ? 16666555392.0f : 33333110784.0f;
                    mg.k2 = 0;
                    head =
                        "]你使出<color=red><size=50><b>仙法·基本剑术</b></size></color>对怪物造成";
                    extra = at + "]你消耗了" + Num(cost) + "点生命使用了仙法";
                }
                // The skill's cost stops at 1 life, so it cannot defeat the player by itself.
                role.hp = std::max(role.hp - cost, 1.0f);
                weak += 4;
            } else if (c == 1) {
                const float cap = role.ce > 1e12   ? 5e13f
                                  : role.ce > 1e11 ? 2e13f
                                  : role.ce > 1e10 ? 1e13f
                                                   : 3e12f;
                // For a boss of 7e21 life the added part is 7e17, so the cap by ce decides: 3e12
                // up to 5e13. Below level 255 the next line lowers it to 1.6e11.
                d = std::min(a + boss.maxHp2 * 0.0001f, cap);
                if (d > 1.6e11f && role.level < 255) d = 1.6e11f;
                weak += 2;
                mg.kill = 0;
                role.tfhit += 1;
                head = "]你使出<color=red><size=50><b>天罚</b></size></color>对怪物造成";
            } else if (c == 2) {
                // The weakness added here already counts for this hit, so 0.6 times 3 gives 1.8
                // times the base damage, with two tripled hits left if there were none before.
                d = a * 0.6f;
                weak += 3;
                head = "]你使出<color=green>虚弱</color>对怪物造成";
            } else if (c <= 4) {
                // Grows as the boss weakens, but only below 60% life: at 50% the factor is the
                // square root of 233, about 15.3.
                const float q = f.bossHp / boss.maxHp2;
                d = q < 0.6f ? a * std::pow(233.0f, 1 - q) : a;
                role.yzyyhit += 1;
                head = "]你使出<color=white><size=50><b>越战越勇</b></size></color>对怪物造成";
            } else if (c <= 14) {
                d = a * 1.2f;
                head = "]你使出<color=green>元素之力</color>对怪物造成";
            } else if (c <= 19) {
                // The addition uses the unvaried attack, so the total lies between 2.9 and 3.09
                // times attack2.
                d = a + 2 * role.attack2;
                head = "]你使出<color=green>浮舟一掷</color>对怪物造成";
            } else if (c <= 24) {
                // Damage stays at the base value; the gain is that the boss loses its next answer.
                bossSkips = true;
                head = "]你使出<color=green>麻痹</color>对怪物造成";
            } else if (c <= 34) {
                d = a * 2;
                head = "]你使出<color=green>会心一击</color>对怪物造成";
            } else {
                head = "]你使出<color=red>基本剑术</color>对怪物造成";
            }
            std::string suffix;
            // Applied after the skill is chosen, so a skill that adds 4 triples its own hit and
            // shows 3 left.
            if (weak >= 1) {
                weak -= 1;
                d *= 3;
                suffix = "<color=red>[虚" + std::to_string(weak) + "]</color>";
            }
            std::string line = at + head + "<color=green>" + Num(d) + "</color>点伤害" + suffix;
            if (!extra.empty()) line += "\n" + extra;
            f.log.push_back(line);
            f.bossHp -= d;
            // The full damage is credited, even the part beyond the boss's remaining life.
            mg.dayHit += d;
            mg.allHit += d;
            mg.cycleHit += d;
            // These count hits, not turns: a dodged or paralysed turn does not bring a forced
            // skill nearer. A counter just reset to 0 becomes 1 here.
            mg.kill += 1;
            mg.k2 += 1;
            mg.k3 += 1;
            f.logvalue.push_back(f.bossHp);
        }
        // Unlike the damage, actions are counted for dodged and paralysed turns too.
        mg.dayCount += 1;
        mg.allCount += 1;
        mg.cycleCount += 1;
        mg.contribution += 1;
        mg.allCon += 1;
        // Decided before the answer, so a beaten boss does not strike back.
        if (hit && f.bossHp <= 0) {
            f.state = 1;
            return f;
        }
        // The boss's answer.
        const float maxHp = role.maxHp2;
        // Drawn before the paralysis test as above; 81 to 100 is the player's dodge, 20 in 100.
        const int br = Draw(random, 1, 100);
        if (bossSkips) {
            bossSkips = false;
            f.log.push_back(at + "]怪物被麻痹中，行动不能");
            f.logvalue.push_back(role.hp);
        } else if (br > 80) {
            f.log.push_back(at + "]你闪避了怪物的攻击");
            f.logvalue.push_back(role.hp);
        } else {
            const float b = random.Range(0.005f, 0.012f);
            const int c = Draw(random, 1, 100);
            std::string head, extra;
            float d = maxHp * b;
            const std::string weakLine =
                at + "]怪物使用了仙法进入虚弱状态\n  虚弱状态下所受伤害增加200%，持续";
            if (c == 1) {
                d = maxHp * 0.32f;
                // This strike leaves at least 1 life: with 100 left and a maximum of 1000, the 320
                // is cut to 99.
                if (role.hp <= d) d = role.hp - 1;
                weak += 5;
                head = "]怪物使出<color=white><size=50><b>仙法·天罚</b></size></color>对你造成";
                extra = weakLine + "5回合";
            } else if (c <= 9) {
                // A fixed amount, whatever the player's maximum life.
                d = 2330000;
                weak += 2;
                head = "]怪物使出<color=blue>仙法·落雷</color>对你造成";
                extra = weakLine + "2回合";
            } else if (c <= 14) {
                // Takes effect at the player's next action, in the following turn.
                roleSkips = true;
                head = "]怪物使出<color=blue>麻痹</color>对你造成";
            } else if (c <= 23) {
                d = 1;
                // Cleansing ends the tripled damage, so it works against the player even though
                // the strike itself does 1.
                weak = 0;
                head = "]怪物使出<color=blue>高级净化</color>对你造成";
                extra = at + "]怪物使用了高级净化，消除了所有的负面状态";
            } else if (c == 66) {
                // Unlike the strike for 1, this one is not cut to the life left and can defeat the
                // player.
                d = maxHp * random.Range(0.05f, 0.45f);
                // Its message announces two turns, as 仙法·落雷's does.
                weak += 2;
                head = "]怪物使出<color=white><size=50><b>仙法·基本剑术</b></size></color>对你造成";
                extra = weakLine + "2回合";
            } else {
                head = "]怪物使出<color=blue>基本剑术</color>对你造成";
            }
            std::string line = at + head + "<color=blue>" + Num(d) + "</color>点伤害";
            if (!extra.empty()) line += "\n" + extra;
            f.log.push_back(line);
            role.hp -= d;
            f.logvalue.push_back(role.hp);
            if (role.hp <= 0) {
                f.log.push_back("你被<color=red>" + boss.nickName + "</color>击败");
                role.diehit += 1;
                f.state = 0;
                return f;
            }
        }
        // Ends like a defeat with state 0, but diehit is not raised.
        if (n >= kMostTurns) {
            f.log.push_back("<color=red>" + boss.nickName + "</color>说:跟你打太无聊啦");
            f.state = 0;
            return f;
        }
    }
}

// Month and day are not padded, so March is 3 and not 03.
std::string DateText(int year, unsigned month, unsigned day) {
    return std::to_string(year) + "/" + std::to_string(month) + "/" + std::to_string(day);
}

// Rebuilds the share from the damage in the rows, so FightBoss must have written this fight's hits
// there first.
std::string EndFight(core::WorldBoss& wb, Fight& fight, const core::GangGroup& mg,
                     const std::string& roleId, const std::string& bossName,
                     const std::string& date, unsigned month, unsigned day) {
    float s = 0;
    for (core::GangGroup& row : wb.gangNumberList) {
        // A row holding exactly the first fighter's amount is spared the cut. The comparison can
        // be exact because that amount is assigned from the same constant.
        if (row.cycleHit > kRowHitCap && row.cycleHit != kFirstFighterHit)
            row.cycleHit = kRowHitCap;
        s += row.cycleHit;
    }
    const bool alone = wb.gangNumberList.size() == 1;
    if (alone) {
        core::GangGroup& only = wb.gangNumberList.front();
        only.cycleHit = std::max(only.cycleHit, kFirstFighterHit);
        s += only.cycleHit;
    }
    const float max = fight.bossMax;
    // Replaces the fight's own running figure with the one that follows from the record.
    fight.bossHp = max - s;
    wb.mIndex = max > 0 ? (max - s) / max : 0;
    std::string t;
    if (fight.state == 1) {
        // Wins are chained as text: role 12 in month 3 on day 5 adds "12-3m5-".
        wb.lw += roleId + "-" + std::to_string(month) + "m" + std::to_string(day) + "-";
        wb.reset = 2;
        wb.timer.push_back(date);
        // Comes after the share was computed, because it sets the share back to full for the next
        // boss.
        CloseCycle(wb);
        t = "你赢了这场战斗";
    }
    // The row may have been moved by the cut above; its damage is read from the record.
    const core::GangGroup* own = nullptr;
    for (const core::GangGroup& row : wb.gangNumberList)
        if (row.id == mg.id) own = &row;
    // Falls back to the passed row when the record holds none with its id.
    const core::GangGroup& row = own ? *own : mg;
    if (alone)
        return t + "\n\n本次累计输出: " + Num(row.cycleHit) + "占boss总血量的" +
               Fixed4(static_cast<double>(row.cycleHit) / max * 100) +
               "%\n<color=red>由于你是第一个与" + bossName +
               "战斗的人，伤害额外增加至6666666666666666666666666</color>";
    return t + "\n\n本次累计输出: " + Num(row.dayHit) + "占boss总血量的" +
           Fixed4(static_cast<double>(row.dayHit) / max * 100) + "%";
}

std::string RankText(const core::WorldBoss& wb, const std::string& ownId, const Boss& next,
                     const Boss& after, int32_t* height) {
    const auto acted = std::count_if(wb.gangNumberList.begin(), wb.gangNumberList.end(),
                                     [](const core::GangGroup& r) { return r.allCount > 0; });
    // The print limit counts rows that have ever acted, at most 100, while the list needs damage
    // in this cycle. The height also follows the limit: 10 gives 520.
    const std::size_t n = static_cast<std::size_t>(std::min<std::ptrdiff_t>(acted, 100));
    std::vector<const core::GangGroup*> listed;
    for (const core::GangGroup& r : wb.gangNumberList)
        if (r.cycleHit > 0 && r.cycleCount > 0) listed.push_back(&r);
    if (height) *height = static_cast<int32_t>(n) * 40 + 120;
    int32_t place = 0;
    std::string text;
    if (listed.empty()) {
        text = "<color=red>NULL";
    } else {
        // A full share means the last boss was closed, so next is announced as beaten and after as
        // on its way; otherwise after is shown as already there.
        const bool untouched = wb.mIndex == 1.0f;
        std::string p;
        if (untouched)
            p = "\n<color=blue><size=35>Lv." + std::to_string(next.level) +
                " <color=white><size=50>" + next.nickName +
                "</size></color> 已经被击败</size></color>";
        const std::string q = p + "\n<color=blue><size=35>Lv." + std::to_string(after.level + 1) +
                              " <color=white><size=50>" + after.nickName + "</size></color> " +
                              (untouched ? "即将到达战场" : "已经到达战场");
        text = "本次共有 " + std::to_string(listed.size()) + " 名成员参与攻打黄昏<color=white>" +
               q + "\nBOSS剩余血量：" + Fixed4(static_cast<double>(wb.mIndex) * 100) + "%" +
               "</size></color>";
        // Ranks by damage per action, not by total: 900 in 30 actions stands above 1000 in 50. The
        // filter above guarantees a divisor over zero.
        std::stable_sort(listed.begin(), listed.end(),
                         [](const core::GangGroup* a, const core::GangGroup* b) {
                             return a->cycleHit / static_cast<float>(a->cycleCount) >
                                    b->cycleHit / static_cast<float>(b->cycleCount);
                         });
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const core::GangGroup& r = *listed[i];
            const int32_t at = static_cast<int32_t>(i) + 1;
            // Taken before the limit skips the line, so a role outside the printed part still sees
            // its place; 0 means it is not listed.
            if (r.id == ownId && place == 0) place = at;
            if (i >= n) continue;
            const std::string damage = r.cycleHit < 1 ? "<color=red>0</color>" : Num(r.cycleHit);
            text += "\n第" + std::to_string(at) + "名 <color=red>" + r.server + "区</color>Lv." +
                    Whole(r.level) + "<color=purple> " + r.nickname + "</color>:" + SectTag(r.art) +
                    damage + "<color=red>" + Num(r.cycleHit / static_cast<float>(r.cycleCount)) +
                    "</color>";
        }
    }
    // The first closing tag also ends the red that the empty-list text leaves open.
    return text + "</color>\n<color=blue>当前输出排行第 " + std::to_string(place) + " 名</color>";
}

// With a dash on both sides, "-150-" does not occur inside "-1501-".
std::string ClaimKey(int64_t daysSinceEpoch) { return "-" + std::to_string(daysSinceEpoch) + "-"; }

std::vector<Grant> BonusOf(int32_t grade) {
    // Grades outside 1 to 8 take the nearest end. Grade 1 gives 10, 200, 20, 1 and 1 of the items
    // in order; grade 8 gives 45, 480, 48, 2 and 1.
    const int32_t g = std::clamp(grade, 1, 8);
    return {{"神器の碎片", 5 + 5 * g},
            {"vip积分卡", 160 + 40 * g},
            {"青椒肉丝", 16 + 4 * g},
            {"神壕礼包", g == 8 ? 2 : 1},
            {"龙珠盲盒", 1}};
}

// From level 239 on only a tenth is paid: a maxExp of 5000 gives 500.
float ClaimExp(float level, float maxExp) { return level >= 239 ? maxExp * 0.1f : maxExp; }

}  // namespace guild::dusk
