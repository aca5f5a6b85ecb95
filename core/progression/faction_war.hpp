// The faction war "风云争霸" of the partner's secret realm: the camp a newcomer joins,
// the whole day's war computed from the signed-up list, the daily honour payout and the
// texts of its ranking and battle-log views. One file for the game and the role server:
// the server accepts a client's resolution only when it is exactly what these rules make
// of the stored sign-up list.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/records/player.hpp"
#include "core/wire/partner_records.hpp"

namespace core::faction_war {

inline constexpr const char* kAccount = "FYZB0001";
inline constexpr int32_t kArea = 222;
inline constexpr int32_t kUpdateType = 12;
// The war of the day is resolved from this hour of the game clock (UTC+8) on.
inline constexpr int kResolveHour = 18;
// The resolving client's gate: the level, and below kSignInFreeLevel the sign-in days.
inline constexpr float kResolveLevel = 190;
inline constexpr float kSignInFreeLevel = 400;
inline constexpr std::size_t kResolveSignIns = 11;

// "云岚宗" for camp 1, "炸天帮" for any other.
const char* CampName(int32_t camp);

// The day mark "-" + day of the month + "-".
std::string DayMark(unsigned dayOfMonth);

// The combat power a sign-up carries: the role's power truncated, saturating at the
// 32-bit bounds.
int32_t SignUpCe(double ce2);

// The war's number format: the myriad units from above 1e4, two decimals.
std::string ConvertNum2(float num);

// The camps' power sums (64-bit) and the player's own entry (the last with its id).
struct CampTotals {
    int64_t zhatianCE = 0;  // camp 2
    int64_t yunlanCE = 0;   // camp 1
    const FengYunPlayer* mine = nullptr;
};
CampTotals Totals(const FengYun& pb, int32_t mid);

// The camp of a newcomer: the weaker camp once it is 20% or more behind (a total of 0
// against a positive one is infinitely behind), else randomCamp() (1 or 2, equal chances).
int32_t ChooseCamp(int64_t zhatianCE, int64_t yunlanCE, const std::function<int32_t()>& randomCamp);

// The entry a role signs up with (its camp still 0): the role's level truncated, its id,
// power, nickname, area - 20000 and portrait number.
FengYunPlayer Entrant(const Player& role, int32_t roleId, int32_t areaId);

// Chooses the camp of `entry` (whose id is mid), appends it to pb.player and gives the
// camp in signsign.
void SignFengYun2(FengYun& pb, FengYunPlayer entry, int32_t mid, int64_t zhatianCE,
                  int64_t yunlanCE, int32_t& signsign, const std::function<int32_t()>& randomCamp);

// The day's war on pb: reset set, the log, the winner (appended to logWin), the top
// three, upCount and the sign-up list emptied. A list without anyone only sets reset;
// a war with one camp empty goes to the other without a fight; places the war does not
// fill are blank entries (id 0) that name nobody.
void Resolve(FengYun& pb);

// Whether `nick` stands in the log line as a whole name: between the tags or separators
// the log writes around names, never as a piece of a longer name.
bool HasWholeName(std::string_view line, std::string_view nick);

// Whether the nickname stands as a whole name in any line of the log.
bool TookPart(const FengYun& pb, std::string_view nick);

// The daily payout: when the role's nickname stands in the log and today's mark is not
// the last payout's, the honour of the result (and of a place in the top three) goes to
// the role and its faction-war state, and the dialog text comes back; none otherwise.
std::optional<std::string> PayDaily(const FengYun& pb, Player& role, int32_t mid,
                                    const std::string& dayMark);

// A view of the rank panel: the scrolling list, its title and its footer.
struct View {
    std::string list;
    std::string title;
    std::string footer;
};

// The ranking of the signed-up players by power; the footer names the player's place
// (9999 when it has none).
View RankView(const FengYun& pb, int32_t mid);

// The battle log with the player's lines in red; none when there is no log yet.
std::optional<View> LogView(const FengYun& pb, std::string_view nick);

// The texts of the sign-up.
std::string AlreadyMemberText(int32_t camp);
std::string SignedUpText(int32_t camp);

inline constexpr const char* kReadRefused = "世界BOSS系统异常，请联系群主解决2";
inline constexpr const char* kMaintenance = "正在维护中。。。";
inline constexpr const char* kNoLog = "暂无战况";
inline constexpr const char* kLevelGate = "190级开放诸神黄昏BOSS";
inline constexpr const char* kSignInGate = "签到11天可以参与";

}  // namespace core::faction_war
