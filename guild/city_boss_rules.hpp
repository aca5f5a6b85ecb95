// The city boss's rules over its shared record: the weekly reset, the fighter's row, the
// boss of a week, the whole fight of one attack with its scores, and the ranking text.
// Plain functions; the panel (`CityBoss`) reads, shows and uploads.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/shared_raids.hpp"

namespace engine {
class Random;
}

namespace guild::city {

inline constexpr double kBossHp = 1e58;
inline constexpr const char* kMaintenance = "活动正在维护中，请关注群内公告";
inline constexpr int32_t kMostTurns = 30;
// A strike's score is 1 per 1e16 of combat power, computed in 64 bits and held at this
// bound: thirty strikes of every fighter of every area still add up inside 64 bits.
inline constexpr int64_t kMostStrikeScore = 1'000'000'000'000'000;  // 1e15

// The score of one strike of combat power `ce`: whole units of 1e16, never negative.
int64_t StrikeScore(float ce);
// a + b held inside 64 bits.
int64_t AddScore(int64_t a, int64_t b);

// The boss names of "CityBOSSTEXT": rows split by "+", columns by ",".
struct BossName {
    std::string name;
    std::string introduce;
};
std::vector<BossName> ReadBossNames(std::string_view text);

struct Boss {
    int32_t level = 1;
    std::string nickName;
    std::string introduce;
    double maxHp2 = kBossHp;
    double hp = kBossHp;
};
// The boss of index x (the week, or the record's level) at the record's share `cHp`.
Boss BossOf(const std::vector<BossName>& names, int64_t x, float cHp);

// The weekly reset: on a Monday the first attack of the week empties the rows and fills
// the boss again; any other day's attack marks the next Monday's reset as due.
void WeeklyReset(core::CityWolrdBoss& record, int weekday);

// The row of role `pid`, or null.
core::CityGroup* RowOf(core::CityWolrdBoss& record, int32_t pid);
// Whether the row's days attacked hold the day number `day`.
bool AttackedOn(const core::CityGroup& row, int64_t day);

struct Fighter {
    double level = 0;
    std::string nickName;
    std::string artstr;
    float ce = 0;
    float maxHp2 = 0;
};
struct Fight {
    std::vector<std::string> log;
    std::vector<double> logvalue;
    bool won = false;
    int64_t score = 0;    // added to the row's hit, cNum and cANum (and the role's hit, allhit)
    int32_t strikes = 0;  // the role record's htc grows by these
};
// One attack, computed whole, applied to the record: the row's scores, the boss's share
// from all rows, the day attacked, and on a win the beaten mark and the week.
Fight FightBoss(core::CityWolrdBoss& record, core::CityGroup& row, const Boss& boss,
                const Fighter& role, int64_t week, int64_t day, engine::Random& random);

// The ranking text for the own row (none: a default row) and the limit r.
std::string RankText(const core::CityWolrdBoss& record, const core::CityGroup& own, int32_t limit,
                     const Boss& header, bool testBuild);
// Rows with a score, at most 100.
int32_t RankLimit(const core::CityWolrdBoss& record);

}  // namespace guild::city
