// The three-sect brawl's rules over its shared record (`ZhaTianBang`): the sign-up's
// placement into a sect, the Saturday match simulated whole on combat power, the stored
// result, and the texts and grants of the panel's states: the show, the worship, the
// reward with the bet's settlement, the ranking and the match text. Plain functions; the
// panel (`Disordered`) fetches, shows and uploads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/records/shared_world.hpp"

namespace engine {
class Random;
}

namespace guild::brawl {

inline constexpr const char* kZha = "炸天帮";
inline constexpr const char* kYun = "云岚宗";
inline constexpr const char* kTang = "唐门";
inline constexpr int32_t kLevel = 255;
inline constexpr const char* kMatchDayRefusal = "每周六为比赛时间，无法报名、膜拜和领取奖励";
inline constexpr const char* kSignUpMaintenance = "系统正在维护中，请关注群内公告或者游戏公告12";
inline constexpr const char* kShowMaintenance = "系统正在维护中，请关注群内公告或者游戏公告11";
// The stakes of the seven bet buttons.
inline constexpr int32_t kStakes[7] = {1000, 2000, 5000, 8000, 10000, 13000, 17000};
bool IsStake(int32_t stake);

// The three sects in their fixed order.
core::SanGuo& Sect(core::ZhaTianBang& z, int index);
const core::SanGuo& Sect(const core::ZhaTianBang& z, int index);
const char* SectName(int index);

// The sect (0 to 2) whose list holds role `id`, or none.
std::optional<int> SectOf(const core::ZhaTianBang& z, const std::string& id);
// The "无需重复报名" text of sect `index`.
std::string AlreadySignedText(int index);
// The combat power a sign-up records (a test build divides it by 100 first).
double SignUpCe(double ce2, bool testBuild);
// Places the new member: at random while fewer than three signed up, else into the sect
// of the smallest summed power. Clears `alreadyReset`. Returns the sect's index.
int PlaceMember(core::ZhaTianBang& z, core::SanGuoPerson person, engine::Random& random);

// Whether the match is due on a match day.
bool MatchDue(const core::ZhaTianBang& z);
// The match, on the record: the places, `first`, `second`, `third`, `pk`, `round`, and
// `num` raised when a champion came out (a sect without members leaves at once and is
// ranked last; with no member at all nothing is decided and nothing named). True when
// a champion was named.
bool RunMatch(core::ZhaTianBang& z);
// The stored result: `alreadyReset` and the three sects emptied, their orders kept.
void StoreResult(core::ZhaTianBang& z);

// State 1's texts.
std::string TitleText(const core::ZhaTianBang& z);
// The sign-up counts (empty unless all three sects have members).
std::string NumberCountText(const core::ZhaTianBang& z);
// The match day's summary of the stored match.
std::string SummaryText(const core::ZhaTianBang& z);
// The last entry of a name list, "" when empty.
std::string Last(const std::vector<std::string>& names);
// The champion's name of the last match (entry `num` of `FirstStr`, else the last).
std::string Champion(const core::ZhaTianBang& z);

// The reward's key of the last match.
std::string RewardKey(const core::ZhaTianBang& z);
// The place (1 to 3) of role `id` in the last match, with its score; none when absent.
struct Place {
    int place = 0;
    int32_t score = 0;
};
std::optional<Place> PlaceOf(const core::ZhaTianBang& z, const std::string& id);

// The reward of a place: the counts of "牛排", "青椒肉丝" and "龙纹黑金", and the head text.
struct Reward {
    bool refused = false;  // a score above 30: nothing is paid
    int32_t dishes = 0;    // of "牛排" and of "青椒肉丝" each
    int32_t gold = 0;      // of "龙纹黑金"
    std::string head;
};
Reward RewardOf(int place, int32_t score, float level);
// The bet's settlement: the payout before the bonus factor (0 for another stake), and
// the text; `won` when the bet named the champion.
struct Bet {
    bool settles = false;
    bool won = false;
    int32_t payout = 0;
    int32_t granted = 0;
    std::string text;
};
Bet SettleBet(int32_t stake, const std::string& betOn, const std::string& champion, float factor);

// State 5: the ranking text; matchDay: by score from the match, else the sign-ups by power.
std::string RankText(const core::ZhaTianBang& z, bool matchDay, const std::string& ownId);
// State 6: the match text with the role's name marked.
std::string PkText(const core::ZhaTianBang& z, const std::string& nick);
// Up to three nicknames joined by "、" (the unused helper of the panel's routines).
std::string NewMethod3(const std::vector<core::SanGuoPerson>& list);

// The bet's texts.
std::string BetLabel(const std::string& gangstate, int32_t stake);
std::string BetQuestion(const std::string& gangstate, int32_t stake);

}  // namespace guild::brawl
