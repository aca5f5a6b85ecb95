// The team raid's rules over the shared raid record: the ten difficulties and their
// monsters, a copy's age and list line, the making of a copy, one member's attempt and
// fight, the own-team ranking and the reward claim. Plain functions over the record and
// the role's fields; the panel (`Artifact`) reads, shows, grants and uploads.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/shared_raids.hpp"

namespace engine {
class Random;
}

namespace guild::raid {

using GameTime = std::chrono::local_seconds;

struct Difficulty {
    const char* text;   // the copy's `nickname`
    int32_t teamSize;   // `maxPeople`; `minPeople` is half of it
    int32_t fragments;  // "神器の碎片"
    int32_t vipCards;   // "vip积分卡"
    int32_t food;       // "青椒肉丝"
    int32_t packs;      // "神壕礼包"
};
inline constexpr int32_t kDifficultyCount = 10;
const Difficulty& DifficultyOf(int32_t id);  // id in 0..9
// The four reward item names, in the order the claim grants and lists them.
inline constexpr const char* kRewardNames[4] = {"神器の碎片", "vip积分卡", "青椒肉丝", "神壕礼包"};
// The counts of the four rewards of a copy's difficulty; all 0 for an id outside 0..9.
std::vector<int32_t> RewardCounts(int32_t id);

// The monster of a copy's difficulty: its full hit points (a 32-bit float) and level.
float MonsterMaxHp(int32_t id);
int32_t MonsterLevel(int32_t id);

// A copy's creation stamp, "yyyy-MM-dd HH:mm:ss" on the game clock.
std::string StampText(GameTime t);
// Hours since the copy's stamp; none for a copy never stamped ("1") or a stamp that is
// no date.
std::optional<double> AgeHours(const core::BOSSItem& copy, GameTime now);
inline constexpr double kLifeHours = 24;
inline constexpr double kJoinHours = 25;  // joining and claiming give up from here on

// The record as read: none when the text is no raid record or holds no copy list.
std::optional<core::TeamBoss> ReadRecord(std::string_view json);

// Copies aged 25 hours or more leave the record before it is uploaded: nobody may join
// or claim them any longer, and they would fill the list's 30 places.
void DropAgedCopies(core::TeamBoss& record, GameTime now);
// The copies the list shows, newest stamp first (so new copies are never pushed out by
// old ones), at most 30; a test build lists only the copies of area-0 captains.
std::vector<const core::BOSSItem*> ListedCopies(const core::TeamBoss& record, bool testBuild);
inline constexpr std::size_t kListPlaces = 30;
// The entry text of a copy in the list.
std::string ListLine(const core::BOSSItem& copy, GameTime now);
// `mIndex` as a percentage with two decimals, e.g. "42.50%".
std::string Percent(float share);

// The first copy of the team keyed `captainId`.
core::BOSSItem* FindCopy(core::TeamBoss& record, std::string_view captainId);
const core::BOSSItem* FindCopy(const core::TeamBoss& record, std::string_view captainId);

// A new copy of difficulty `hard` for a team of `needMan` led by the creator.
struct CaptainOf {
    std::string id;  // the team key: unique among the copies
    std::string nick;
    float ce = 0;
    int32_t area = 0;
};
core::BOSSItem NewCopy(int32_t needMan, int32_t hard, const std::string& copy,
                       const std::string& title, const CaptainOf& captain, GameTime now);
// A captain key that no copy of the record holds, made from the creator's role id.
std::string FreeCaptainKey(const core::TeamBoss& record, int32_t roleId);

// The attributes a raid fight reads of the role.
struct Fighter {
    double level = 0;
    std::string nickName;
    std::string artstr;
    float attack2 = 0;
    float critTime = 0;
    float finalHit = 0;
    float maxHp2 = 0;
    std::string roleRecordId;  // `Player.id`
    float ce = 0;
};

// One fight on a copy, computed whole. `log[0]` is the encounter line; line i (from 1)
// of a strike belongs to `logvalue[i-1]`; the closing lines have no value.
struct Fight {
    std::vector<std::string> log;
    std::vector<float> logvalue;
    float monsterMaxHp = 0;
    float playerMaxHp = 0;
    float mHit = 0;      // this fight's damage
    float playerHp = 0;  // the role's hit points when the fight ended
    bool won = false;
    std::string summary;
};
// Fights the copy's monster and writes the copy's new share. The member's own entry must
// already be in `copy.lsp` (with no damage yet); it gets this fight's damage, and the
// share becomes what the record's own hits leave: every member's damage counted once,
// whatever share the copy showed when the fight began. A win writes `kill`.
Fight FightCopy(core::BOSSItem& copy, const std::string& memberId, const Fighter& role,
                engine::Random& random);

// The member's entry of the copy, or none.
core::PlayerHit* MemberOf(core::BOSSItem& copy, std::string_view roleId);

// The own-team text and the damage ranking (at most 100 rows, strongest first).
std::string TeamText(const core::BOSSItem& copy);
std::string RankText(const core::BOSSItem& copy);
inline constexpr std::size_t kRankRows = 100;

// What a reward claim comes to.
struct Claim {
    enum class Kind {
        NoReward,    // no team or its copy is gone
        Unstamped,   // "你还没有加入队伍"
        Expired,     // 25 hours or more: out of the team
        TooFew,      // fewer members than the minimum: out of the team
        NotCleared,  // the progress text
        Granted,     // out of the team, the items granted
    };
    Kind kind = Kind::NoReward;
    std::string text;             // the tip shown
    bool leaveTeam = false;       // `bossCopy2` becomes "1"
    bool countUsed = false;       // `bcCount` lowered by 1
    std::vector<int32_t> counts;  // the four rewards' counts (Granted)
};
// The claim for the role's team key `team` and reward count `bcCount`. Every refusal
// stops the claim: only a cleared copy, claimed within its time and by a team that
// reached its minimum, pays.
Claim ClaimReward(const core::TeamBoss& record, const std::string& team, int32_t bcCount,
                  GameTime now, bool testBuild);
// The claim's list of the granted items, each name already in its quality colour.
std::string GrantedText(const core::BOSSItem& copy, const std::vector<std::string>& coloured,
                        const std::vector<int32_t>& counts);

inline constexpr const char* kNoTeam = "1";
inline constexpr const char* kNoServer = "服务器未连接";
inline constexpr const char* kMaintenance = "活动正在维护中，请关注群内公告";
inline constexpr const char* kNoReward =
    "没有可领取的奖励，挑战副本成功后可在此领取奖励，每周三次，每周日签到重置";
inline constexpr const char* kCountsUsed = "本周奖励次数和助攻次数均已消耗完毕，无法创建副本";

}  // namespace guild::raid
