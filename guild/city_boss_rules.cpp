/*
 * Plays out one attack on a boss whose remaining life is kept as a share in a shared record, and
 * keeps the score rows, the Monday emptying and the ranking text around it. A fight runs to its
 * end in local values and only then changes the record: the score enters the fighter's row, the
 * share is recomputed from the rows, and the day is appended. BossOf turns the share back into
 * life for the next fight. WeeklyReset has to come before RowOf, because it clears the list that
 * RowOf points into.
 */
#include "guild/city_boss_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/text/text.hpp"
#include "engine/services/random.hpp"
#include "ui/ui_manager.hpp"

namespace guild::city {

namespace {

std::string Num(double value) { return ui::UIManager::ConvertNum2(value); }

// snprintf cuts a number too long for the buffer to 63 characters instead of writing past it.
std::string Fixed4(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.4f", value);
    return buffer;
}

// A sect outside the table gives an empty string, so its ranking line carries no label.
std::string SectLabel(const std::string& art) {
    static const std::pair<const char*, const char*> kColours[] = {
        {"少林", "#f1f100ff"}, {"星宿", "#00a000ff"}, {"天山", "#00c0ffff"},
        {"明教", "#c40000ff"}, {"慕容", "#c76114ff"}, {"丐帮", "orange"},
    };
    for (const auto& [sect, colour] : kColours)
        if (art == sect) return "[<color=" + std::string(colour) + ">" + art + "</color>]";
    return {};
}

}  // namespace

int64_t StrikeScore(float ce) {
    if (!(ce > 0)) return 0;  // also NaN
    // The product in single precision, as the role's power is kept: 5e17 scores 50.
    const float units = std::trunc(ce * 1e-16f);
    // The bound is tested before the cast, because converting a float outside the int64 range is
    // undefined; infinity ends here too. The integer constant is returned since 1e15 has no exact
    // float.
    if (units >= static_cast<float>(kMostStrikeScore)) return kMostStrikeScore;
    return static_cast<int64_t>(units);
}

// An overflow needs both operands to have the same sign, so the sign of b alone tells which end of
// the range to hold at.
int64_t AddScore(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

// Rows without a name are dropped and columns after the second are ignored: "A,x++B" gives A with
// introduction x and B with an empty one.
std::vector<BossName> ReadBossNames(std::string_view text) {
    std::vector<BossName> out;
    for (const std::string& row : core::SplitCopies(text, '+')) {
        std::vector<std::string> cols = core::SplitCopies(row, ',');
        if (cols.empty() || cols[0].empty()) continue;
        out.push_back({cols[0], cols.size() > 1 ? cols[1] : std::string()});
    }
    return out;
}

Boss BossOf(const std::vector<BossName>& names, int64_t x, float cHp) {
    Boss b;
    b.hp = static_cast<double>(cHp) * kBossHp;
    // Without names the boss keeps its default level and empty texts, but its life already follows
    // the share.
    if (names.empty()) return b;
    const int64_t count = static_cast<int64_t>(names.size());
    // The second modulo brings a negative x into range: with five names, x = -1 gives index 4.
    const int64_t k = ((x % count) + count) % count;
    b.nickName = names[static_cast<std::size_t>(k)].name;
    b.introduce = names[static_cast<std::size_t>(k)].introduce;
    // Levels rise by 1000 per index and stop at 9999: index 3 gives 3000, index 10 would give
    // 10000 and is held.
    b.level = k * 1000 < 9999 ? static_cast<int32_t>(k * 1000) : 9999;
    return b;
}

// lastResetWeek is a flag, not a week number: 0 means a reset is due, 1 means this Monday's is
// done. Without it a second attack on the same Monday would wipe the rows of the first.
void WeeklyReset(core::CityWolrdBoss& record, int weekday) {
    if (weekday != 1) {
        record.lastResetWeek = 0;
        return;
    }
    if (record.lastResetWeek != 0) return;
    record.numberlist.clear();
    // Writing 1 also removes the beaten mark, which is a share of exactly 2.
    record.cHp = 1;
    record.lastResetWeek = 1;
}

// The pointer leads into the record's vector, so adding rows or clearing the list makes it
// invalid.
core::CityGroup* RowOf(core::CityWolrdBoss& record, int32_t pid) {
    for (core::CityGroup& row : record.numberlist)
        if (row.id == pid) return &row;
    return nullptr;
}

bool AttackedOn(const core::CityGroup& row, int64_t day) {
    // Whole entries: day 150 is not found inside "1501-".
    for (const std::string& entry : core::SplitCopies(row.aAttack, '-'))
        if (entry == std::to_string(day)) return true;
    return false;
}

// The row must be an element of record.numberlist; otherwise its new score would be missing from
// the sum that gives the boss's share.
Fight FightBoss(core::CityWolrdBoss& record, core::CityGroup& row, const Boss& boss,
                const Fighter& role, int64_t week, int64_t day, engine::Random& random) {
    Fight f;
    double bossHp = boss.hp;
    float hp = role.maxHp2;
    f.log.push_back("你遇到了Lv." + std::to_string(boss.level) + " " + boss.nickName);
    // Power does not change during the fight, so one strike's score is computed once and added per
    // strike: three strikes at 5e17 score 150.
    const int64_t a = StrikeScore(role.ce);
    for (int32_t turn = 1;; ++turn) {
        f.log.push_back("[" + std::to_string(turn) +
                        "]你使出<color=red>基本剑术</color>对怪物造成<color=yellow>" +
                        Num(role.ce) + "</color>点伤害");
        bossHp -= static_cast<double>(role.ce);
        f.logvalue.push_back(bossHp);
        f.score = AddScore(f.score, a);
        ++f.strikes;
        // Tested before the boss answers, so a killing strike costs the fighter no life.
        if (bossHp <= 0) {
            f.won = true;
            break;
        }
        // An answer takes at most 4.5% of maxHp2, so 22 of them take at most 99%: a fighter with
        // positive life cannot fall before turn 23.
        const float e = random.Range(0.0001f, 0.045f) * role.maxHp2;
        hp -= e;
        f.logvalue.push_back(hp);
        f.log.push_back("[" + std::to_string(turn) +
                        "]怪物使出<color=blue>普通攻击</color>对你造成<color=blue>" + Num(e) +
                        "</color>点伤害");
        if (hp <= 0) {
            f.log.push_back("你被<color=red>" + boss.nickName + "</color>击败");
            break;
        }
        // Reached after both sides have acted, so the last permitted turn still counts its strike.
        if (turn + 1 > kMostTurns) {
            f.log.push_back("<color=red>" + boss.nickName + "</color>说:跟你打太无聊啦");
            break;
        }
    }
    row.hit = AddScore(row.hit, f.score);
    row.cNum = AddScore(row.cNum, f.score);
    row.cANum = AddScore(row.cANum, f.score);
    // The boss's share comes from all rows' scores.
    double sum = 0;
    for (const core::CityGroup& r : record.numberlist) sum += static_cast<double>(r.hit);
    record.cHp = static_cast<float>((kBossHp - sum * 1e8) / kBossHp);
    if (record.cHp < 0)
        for (core::CityGroup& r : record.numberlist) r.hit /= 10;
    std::string start;
    if (f.won) {
        // Set after the share is recomputed, which would otherwise overwrite the mark. RankText
        // looks for exactly this value.
        record.cHp = 2;
        record.timer.push_back(static_cast<int32_t>(week));
        start = "你赢了这场战斗";
    }
    // The day is noted for a win and a loss alike, in the dash-ended form that AttackedOn splits.
    row.aAttack += std::to_string(day) + "-";
    const double output = static_cast<double>(role.ce) * 30 * 1e-16;
    f.log.push_back(start + "\n\n本次累计输出: " + Num(output) + "占boss总血量的" +
                    Fixed4(output / kBossHp * 100) + "%");
    return f;
}

int32_t RankLimit(const core::CityWolrdBoss& record) {
    const auto n = std::count_if(record.numberlist.begin(), record.numberlist.end(),
                                 [](const core::CityGroup& r) { return r.hit > 0; });
    return static_cast<int32_t>(std::min<std::ptrdiff_t>(n, 100));
}

// The headline counts scorers of both kinds, while the list holds only server 0 in a test build
// and only the other servers otherwise, so the count can exceed the lines shown.
std::string RankText(const core::CityWolrdBoss& record, const core::CityGroup& own, int32_t limit,
                     const Boss& header, bool testBuild) {
    std::vector<const core::CityGroup*> rows;
    int32_t n = 0;
    for (const core::CityGroup& r : record.numberlist) {
        if (r.hit <= 0) continue;
        ++n;
        if (testBuild ? r.server == 0 : r.server != 0) rows.push_back(&r);
    }
    if (n < 2) return "<color=red>NULL</color>";
    const std::string h = "<color=blue><size=35>Lv." + std::to_string(header.level) +
                          " <color=white><size=36>" + header.nickName + "</size></color>";
    const std::string beaten = record.cHp == 2 ? "\n" + h + "已经被击败</size></color>" : "";
    const std::string top = "本次共有 " + std::to_string(n) +
                            " 名成员参与讨伐世界BOSS<color=white>" + beaten +
                            "\n</color><size=45>BOSS剩余血量：" +
                            Fixed4(static_cast<double>(record.cHp * 100.0f)) + "%</size>";
    // Pointers are sorted, leaving the record's own order alone; equal scores keep that order.
    std::stable_sort(
        rows.begin(), rows.end(),
        [](const core::CityGroup* a, const core::CityGroup* b) { return a->hit > b->hit; });
    int32_t rank = 0;
    std::string lines;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const core::CityGroup& r = *rows[i];
        const int32_t position = static_cast<int32_t>(i) + 1;
        // The own place is taken before the limit cuts the list, so a role below the last printed
        // line still learns its rank. It stays 0 when the role is not listed.
        if (r.id == own.id && rank == 0) rank = position;
        if (position > limit) continue;
        // The score is scaled back to combat power for display: 50 units appear as 5e17.
        lines += "\n第" + std::to_string(position) + "名 <color=red>" + std::to_string(r.server) +
                 "区</color>Lv." + std::to_string(r.lv) + "<color=purple> " + r.nick +
                 "</color>:" + SectLabel(r.art) + "<color=red>" +
                 Num(static_cast<double>(static_cast<float>(r.hit) * 1e16f)) + "</color>";
    }
    return top + "\n<color=blue>此排名为全服战力排名，和魔币获取无关\n当前输出排行第 " +
           std::to_string(rank) + " 名</color>\n" + lines;
}

}  // namespace guild::city
