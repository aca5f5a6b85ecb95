// The sign-in's, the follow-up's, the offline reward's and the VIP's number rules: plain
// functions of their inputs, so every table of the day's rewards can be checked alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace activities {

// The sign-in count (`Player.GetSignt`): an entry shorter than 10 characters anywhere in
// the list counts 1; otherwise the number of entries.
int32_t GetSignt(const std::vector<std::string>& signlist);
// The day of the 30-day cycle for the count read before today: 30, 1, 2, ... 29, 30, ...
int32_t CycleDay(int32_t n);
// The day item of a cycle day.
std::string DayItemId(int32_t d);
// The holiday of a date, "" when none (the calendar of `Activitys.NewMethod2`).
std::string HolidayName(unsigned month, unsigned day);
// "【name】</size></color>", or "" without a name.
std::string HolidayLabel(const std::string& name);
// 3 for a name with "三", else 6 for one with "六", else 0.
int32_t HolidayFactor(const std::string& name);
// m = H + (1 at VIP 0, else VIP / 3 + 2), at least 1.
int32_t SignMultiplier(int32_t holiday, int32_t vip);
// The VIP bundle's raw stone and its count per unit of m; none below VIP 1.
struct Stone {
    const char* name;
    int32_t count;
};
std::optional<Stone> VipStone(int32_t vip);
// The 30-day bonus of the count read before today: none under 30.
struct Cumulative {
    std::string key;  // "k-c+"
    int32_t count;    // c
};
std::optional<Cumulative> CumulativeBonus(int32_t n);
// `Player.SignVIPScore`.
int32_t SignVIPScore(int32_t days);

// The rank reward of a stored place: A of "6001336", B of "6001564".
struct RankPay {
    int32_t a;
    int32_t b;
};
RankPay RankReward(int64_t place);

// The VIP gem essence of the follow-up: every b sign-ins S essences (and 10S dishes),
// every a sign-ins T "星河紫砂"; none below VIP 8.
struct Essence {
    int32_t b, a, s, t;
};
std::optional<Essence> GemEssence(int32_t vip, double score);

// The black market's refill of the daily gift: c per day and the maximum held.
struct BlackMarket {
    int32_t c;
    int32_t max;
};
BlackMarket BlackMarketRefill(double score);

// The member grade's daily bundle (the daily reset): "龙纹黑金", "龙珠盲盒", each dish.
struct MemberBundle {
    const char* grade;
    int32_t heijin, box, dish;
};
std::optional<MemberBundle> MemberBundleOf(int32_t grade);
// The artifact fragments of the daily reset.
int32_t ArtifactFragments(double score);

// The offline reward's rate of a level.
float OfflineRate(float level);
// The offline experience of s seconds (capped by the caller) at rate r, in float32.
float OfflineExp(float r, float s, float maxExp);

// The VIP level, the next threshold and the label (`Player.UpdateVIP`, `GetVIP`) live
// with the role; the claim rule of the VIP view is here.
struct VipBand {
    double lower;
    double upper;
    int32_t n;
};
// The key of the first open, unclaimed cycle of page `level`, or none.
std::optional<std::string> ClaimableKey(double score, int32_t level,
                                        const std::vector<VipBand>& bands,
                                        const std::vector<std::string>& claimed);
// The VIP view's sign-in factor of a page.
int32_t PageFactor(int32_t page);

}  // namespace activities
