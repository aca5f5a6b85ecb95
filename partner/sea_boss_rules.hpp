// The sea boss's rules over its shared record `NiHongBOSS`: the two forms decided by the
// total damage, the panel's texts, the fight of at most 30 strikes (computed whole into
// a turn log of `HitData`), the player's row of the record, the reward count and text,
// and the day mark. Pure computation; the panel and its network steps are in
// partner/sea_boss.hpp.
//
// The day mark is the full date "yyyy/MM/dd" of the game clock, so a fight on the 5th
// of one month does not lock the player out on the 5th of the next. Marks of the older
// "-d-" form stay in the lists and are read, but they never equal a date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/wire/partner_records.hpp"
#include "partner/fight.hpp"

namespace engine {
class Random;
}

namespace partner::sea {

inline constexpr int64_t kSecondFormDamage = 25'000'000;  // from here on the monster fights
inline constexpr int64_t kDamagePerPirate = 5;
inline constexpr int kStrikes = 30;
inline constexpr float kStrikeMin = 0.9f;
inline constexpr float kStrikeMax = 1.2f;
inline constexpr float kStrikeScale = 30;
// The most one fight can deal: 30 strikes of at most 1.2 × 30. The server holds a row's
// damage to it.
inline constexpr int64_t kMaxFightDamage = 1080;
inline constexpr int64_t kRewardCap = 10'000;
inline constexpr float kLevelGate = 120;
inline constexpr int32_t kBossLevel = 10;
inline constexpr const char* kRewardItem = "65032";
inline constexpr const char* kMapSprite = "UI/Map/NiHong";

inline constexpr const char* kOpenShortReply = "泥洪系统异常，请联系群主解决2";
inline constexpr const char* kMaintenance = "正在维护中。。。";
inline constexpr const char* kRestToday = "今日已参与过战斗，需要休整";
inline constexpr const char* kAlreadyJoined = "已经参与过";
inline constexpr const char* kLevelRefusal = "120级开放泥洪岛";
inline constexpr const char* kPirateName = "<color=white>倭寇</color>";
inline constexpr const char* kMonsterName = "<color=white>哥斯拉</color>";
extern const char* const kPirateIntroduce;
extern const char* const kMonsterIntroduce;

// The strike phrases: 7 of the second form, 34 of the pirate form.
const std::vector<std::string>& SkillStr();
const std::vector<std::string>& SkillStr2();

// Today's mark: "yyyy/MM/dd" of the game clock's date.
std::string DayMark(int year, unsigned month, unsigned day);
bool HasMark(const std::vector<std::string>& marks, std::string_view mark);

// The sum of the rows' latest damage (negative rows count 0; the sum saturates).
int64_t TotalDamage(const core::NiHongBOSS& record);

// What the panel shows for a total damage and the second form's maximum.
struct BossView {
    bool secondForm = false;
    std::string nick;       // "JapanCopyPanel/Nick"
    float fill = 0;         // "JapanCopyPanel/Progress"
    std::string label;      // "JapanCopyPanel/Progress/Text"
    std::string introduce;  // "JapanCopyPanel/Introduce"
    int64_t hp = 0;         // maxhp − total
    int64_t maxhp = 0;
};
// A maximum of 0 or less (an operator who set none) shows an empty bar, never a
// division by zero.
BossView ViewOf(int64_t total, int64_t maxHp);

// One fight, computed whole.
struct SeaFight {
    std::vector<HitData> hitlist;
    int64_t allhit = 0;
    double monsterHp = 0;  // the local copy's hit points after the fight
    float playerHp = 0;    // the main character's hit points after the fight
};
// `AttackMonster`/`AttackPlayer` alternated from full hit points: `boss` is the second
// form, `name` the boss name shown, `monsterHp` the local copy's hit points.
SeaFight Fight(bool boss, const std::string& name, int64_t monsterHp, float maxHp2,
               engine::Random& random);

// `UpdatePlayeyNiHong`: a row that already holds today's mark stays as it was (false);
// otherwise it takes the player's identity, today's mark and this fight's damage.
struct Fighter {
    int32_t id = 0;
    int32_t server = 0;
    std::string nick;
    float level = 0;
};
bool UpdatePlayeyNiHong(core::NiHongPlayer& row, const Fighter& who, int64_t hit,
                        std::string_view mark);
// The player's row, made and appended when there is none.
core::NiHongPlayer& RowOf(core::NiHongBOSS& record, int32_t id);
const core::NiHongPlayer* FindRow(const core::NiHongBOSS& record, int32_t id);

// The reward: allhit ÷ 10, at most 10,000 (never below 0).
int64_t RewardCount(int64_t allhit);
std::string RewardText(int64_t count, const std::string& coloredName);

}  // namespace partner::sea
