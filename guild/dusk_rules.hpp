// The Dusk world boss's rules over its shared record: the weekly cycle (fights on
// Tuesday and Saturday, rewards on Wednesday and Sunday), the boss of a cycle, the whole
// fight of one attempt as a turn log, its end with the boss's share from all rows, the
// ranking text and the claim's grants. Plain functions; the panel (`Overload`) reads,
// shows and uploads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/shared_world.hpp"
#include "guild/city_boss_rules.hpp"

namespace engine {
class Random;
}

namespace guild::dusk {

inline constexpr const char* kMaintenance = "活动正在维护中，请关注群内公告";
inline constexpr int32_t kJoinLevel = 150;
inline constexpr float kTopLevel = 650;
inline constexpr int32_t kMostTurns = 30;
// The first fighter of a fresh boss: its cycle damage is raised to this.
inline constexpr float kFirstFighterHit = 6.6666666e24f;
inline constexpr float kRowHitCap = 9e23f;

// The boss names of "BOSSTEXT": rows split by "+", fields by ",".
// The boss names share the city boss's table form.
using city::BossName;
using city::ReadBossNames;

struct Boss {
    int32_t level = 1000;
    std::string nickName;
    std::string introduce;
    float maxHp2 = 0;
    float hp = 0;
};
// The boss of name row `lv` for the record's closed cycles, `maxhp` and share `mIndex`.
Boss BossOf(const core::WorldBoss& wb, const std::vector<BossName>& names, int64_t lv);

// The weekly cycle check; weekday 0 is Sunday. True when the record is to be uploaded
// now (the Wednesday or Sunday closing).
bool CycleCheck(core::WorldBoss& wb, int weekday);
// Closes a cycle: the entry of `numberOfWIN`, a full boss, fights closed.
void CloseCycle(core::WorldBoss& wb);
// Fights are refused on these days.
inline bool RewardDay(int weekday) { return weekday == 3 || weekday == 0; }

// The row of role `id`, or null.
core::GangGroup* RowOf(core::WorldBoss& wb, const std::string& id);
// The attempt's rows: a fresh boss (share exactly 1) starts an empty list; the role's
// row is added when missing and refreshed; the row returned.
core::GangGroup& EnterRow(core::WorldBoss& wb, const core::GangGroup& made);

// What the row's timing allows: 'A' cooling down, 'B' actions used up, 'C' a fight.
char AttemptOutcome(const core::WorldBoss& wb, const core::GangGroup& row, int64_t secondsSince);
// The refusal texts of outcomes A (with the next allowed time) and B.
std::string CooldownText(const core::WorldBoss& wb, const std::string& nextTime);
std::string ActionsUsedText(const core::WorldBoss& wb);

// The role as the fight reads and changes it.
struct Fighter {
    float level = 0;
    double ce = 0;
    float attack2 = 0;
    float maxHp2 = 0;
    float hp = 0;
    int32_t tfhit = 0, yzyyhit = 0, dgjjhit = 0, diehit = 0;
};

struct Fight {
    std::vector<std::string> log;  // line 0 the encounter, never played back
    std::vector<float> logvalue;   // the bar value of line i is logvalue[i - 1]
    int32_t state = 0;             // 0 lost or bored, 1 killed, 2 actions used up
    float bossMax = 0;
    float bossHp = 0;
};
// The whole fight of `row` against `boss`: the turn log, the row's counters and damage,
// the role's counters and hit points.
Fight FightBoss(core::GangGroup& row, const Boss& boss, Fighter& role, engine::Random& random);

// The fight's end on the record: the rows' damage summed into the boss's share, and on a
// kill the killer's entry, the date and the closed cycle. date: "y/m/d" without leading
// zeros; month and day of the server date. Returns the summary line.
std::string EndFight(core::WorldBoss& wb, Fight& fight, const core::GangGroup& row,
                     const std::string& roleId, const std::string& bossName,
                     const std::string& date, unsigned month, unsigned day);

// The date text of the kill list: year/month/day without leading zeros.
std::string DateText(int year, unsigned month, unsigned day);

// The ranking text, with the bosses of rows copyLV + 1 and copyLV + 2 for its header;
// the content height goes to *height.
std::string RankText(const core::WorldBoss& wb, const std::string& ownId, const Boss& next,
                     const Boss& after, int32_t* height);

// The claim key of day count d: "-" + d + "-".
std::string ClaimKey(int64_t daysSinceEpoch);
// The bonus items of grade g (1 to 8), in the table's order.
struct Grant {
    const char* name;
    int32_t count;
};
std::vector<Grant> BonusOf(int32_t grade);
// The experience of a claim.
float ClaimExp(float level, float maxExp);

}  // namespace guild::dusk
