/*
 * Turns counts, dates, levels and scores into the amounts that the sign-in, the follow-up and the
 * offline reward pay and the VIP view shows. The functions read their arguments and constant
 * tables and change nothing, so they can be called in any order. In the sign-in they form a chain:
 * the list gives the count, the count gives the cycle day and the bonus key, and holiday and VIP
 * level give the multiplier. Whole-number divisions drop the remainder, and several tables rely on
 * that.
 */
#include "activities/benefit_rules.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace activities {

int32_t GetSignt(const std::vector<std::string>& signlist) {
    for (const std::string& entry : signlist) {
        // One short entry overrides the whole list: 40 entries of which one has 9 characters count
        // 1, not 40. An empty list gives 0, which Sign turns away.
        if (entry.size() < 10) return 1;
    }
    return static_cast<int32_t>(signlist.size());
}

int32_t CycleDay(int32_t n) {
    // A count of 1 gives 0, read as day 30; 2 gives day 1 and 31 gives 30 again. A count of 0
    // would give -1, so callers need at least 1.
    const int32_t r = (n - 1) % 30;
    return r == 0 ? 30 : r;
}

std::string DayItemId(int32_t d) {
    if (d <= 3) return "6001394";
    // Division truncates toward zero, so day 4 gives -1 / 3 = 0 and shares 6001395 with days 5 to
    // 7. Day 8 gives 6001396 and day 30 gives 6001403.
    return std::to_string(6001395 + (d - 5) / 3);
}

std::string HolidayName(unsigned month, unsigned day) {
    struct Row {
        unsigned month, from, to;
        const char* name;
    };
    // Both ends of a range count, and the year plays no part. HolidayFactor reads the factor out
    // of the name, so a row without 三 or 六 in its name would pay no bonus.
    static constexpr Row kRows[] = {
        {1, 1, 1, "元旦六倍"},         {1, 18, 18, "腊八三倍"},         {1, 31, 31, "除夕六倍"},
        {2, 10, 17, "春节三倍"},       {2, 24, 25, "元宵三倍"},         {3, 8, 8, "妇女节三倍"},
        {3, 12, 12, "植树节三倍"},     {3, 15, 15, "消费者权益日三倍"}, {4, 1, 1, "愚人节三倍"},
        {4, 4, 6, "清明节三倍"},       {4, 22, 22, "地球日三倍"},       {5, 1, 5, "劳动节三倍"},
        {5, 8, 8, "母亲节三倍"},       {5, 18, 23, "砚川六周年"},       {6, 1, 1, "儿童节三倍"},
        {6, 3, 3, "端午节三倍"},       {6, 8, 9, "端午节三倍"},         {6, 10, 10, "父亲节三倍"},
        {6, 23, 23, "奥林匹克日三倍"}, {7, 1, 1, "建党节三倍"},         {8, 1, 1, "建军节三倍"},
        {8, 10, 10, "七夕节三倍"},     {8, 18, 18, "中元节三倍"},       {9, 3, 3, "抗战胜利日三倍"},
        {9, 10, 10, "教师节三倍"},     {9, 15, 17, "中秋节三倍"},       {10, 1, 7, "国庆节三倍"},
        {10, 14, 14, "重阳节三倍"},    {11, 17, 17, "学生日三倍"},      {12, 1, 1, "艾滋病日三倍"},
    };
    for (const Row& r : kRows) {
        if (r.month == month && day >= r.from && day <= r.to) return r.name;
    }
    return "";
}

std::string HolidayLabel(const std::string& name) {
    return name.empty() ? "" : "【" + name + "】</size></color>";
}

int32_t HolidayFactor(const std::string& name) {
    if (name.find("三") != std::string::npos) return 3;
    if (name.find("六") != std::string::npos) return 6;
    return 0;
}

int32_t SignMultiplier(int32_t holiday, int32_t vip) {
    // The holiday is added, not multiplied: factor 3 at VIP 7 gives 3 + 7 / 3 + 2 = 7.
    const int32_t m = holiday + (vip == 0 ? 1 : vip / 3 + 2);
    return std::max(m, 1);
}

std::optional<Stone> VipStone(int32_t vip) {
    static constexpr std::array<int32_t, 13> kCounts = {2,  6,  8,  4,  6,  8,  20,
                                                        30, 42, 54, 72, 90, 110};
    if (vip < 1 || vip > 13) return std::nullopt;
    return Stone{vip <= 3 ? "五级原石" : "六级原石", kCounts[static_cast<std::size_t>(vip - 1)]};
}

std::optional<Cumulative> CumulativeBonus(int32_t n) {
    const int32_t k = n / 30;
    if (k <= 0) return std::nullopt;
    // Count 45 gives 1-30+, 65 gives 2-50+ and 95 gives 3-100+. The leading k keeps the keys of
    // later 30-day steps distinct although c stays at 100.
    const int32_t c = n < 60 ? 30 : n < 90 ? 50 : 100;
    return Cumulative{std::to_string(k) + "-" + std::to_string(c) + "+", c};
}

int32_t SignVIPScore(int32_t days) {
    if (days < 30) return 0;
    if (days < 60) return 3000;
    if (days < 90) return 8000;
    // 90 days give 3 * 10000 - 12000 = 18000; each further full 30 days add 10000.
    return days / 30 * 10000 - 12000;
}

RankPay RankReward(int64_t r) {
    static constexpr std::array<int32_t, 31> kBase = {
        50000, 47000, 44000, 41000, 38000, 35000, 33000, 31000, 29000, 27000, 25000,
        23500, 22000, 20500, 19000, 17500, 16000, 14500, 13000, 12000, 11000, 10000,
        9000,  8000,  7000,  6000,  5500,  5000,  4500,  4000,  3500};
    // Multiplying first keeps the precision: base 50000 gives 600, base 4000 gives 48.
    auto a = [](int32_t base) { return 6 * base / 500; };
    if (r >= 1 && r <= 10)
        return {a(kBase[static_cast<std::size_t>(r - 1)]), static_cast<int32_t>(65 - 2 * r)};
    if (r >= 11 && r <= 19)
        return {a(kBase[static_cast<std::size_t>(r - 1)]), static_cast<int32_t>(53 - r)};
    struct Band {
        int64_t from;
        std::size_t entry;
        int32_t b;
    };
    static constexpr Band kBands[] = {{20, 18, 30}, {25, 19, 27}, {30, 20, 24}, {35, 21, 21},
                                      {40, 22, 18}, {45, 23, 15}, {50, 24, 13}, {60, 25, 11},
                                      {70, 26, 9},  {80, 27, 7},  {90, 28, 5},  {100, 29, 3}};
    // Places below 1 never come from a fetch; they take the lowest band as an unfetched one does.
    if (r < 1) r = 100;
    const Band* band = &kBands[0];
    // The bands ascend and the last one reached wins: place 57 stops at 50, so base 7000 gives a =
    // 84 with b = 13. A new band must keep this order.
    for (const Band& b : kBands) {
        if (r >= b.from) band = &b;
    }
    return {a(kBase[band->entry]), band->b};
}

std::optional<Essence> GemEssence(int32_t vip, double score) {
    switch (vip) {
        case 8:
            return Essence{5, 25, 1, 1};
        case 9:
            return Essence{4, 20, 1, 1};
        case 10:
            return Essence{3, 15, 1, 1};
        case 11:
            return Essence{2, 10, 1, 1};
        case 12:
            return Essence{1, 5, 1, 1};
        case 13:
            // A score of 2500000 gives 2 + 1 = 3 for s and 0 + 1 = 1 for t.
            return Essence{1, 5, static_cast<int32_t>(std::floor(score / 1000000)) + 1,
                           static_cast<int32_t>(std::floor(score / 3000000)) + 1};
        default:
            return std::nullopt;
    }
}

BlackMarket BlackMarketRefill(double score) {
    int32_t c = 500;
    // A score of 1000000 gives c = 502 and a maximum of 828, the fraction of 828.3 being cut.
    if (score > 400000) c = static_cast<int32_t>(std::floor(score / 400000)) + 500;
    const int32_t max = static_cast<int32_t>(static_cast<float>(c) * 1.65f);
    return {c, max};
}

std::optional<MemberBundle> MemberBundleOf(int32_t grade) {
    static constexpr MemberBundle kRows[] = {{"白金会员", 10, 1, 600},
                                             {"铂金会员", 20, 2, 1200},
                                             {"王者会员", 30, 3, 1800},
                                             {"荣耀会员", 50, 5, 3000},
                                             {"冠名大佬", 80, 8, 5000}};
    if (grade < 1 || grade > 5) return std::nullopt;
    return kRows[grade - 1];
}

int32_t ArtifactFragments(double score) {
    int32_t count = 10;
    // The extra begins with a jump: 1000000 still gives 10, just above it gives 10 + 2 * 3 = 16.
    if (score > 1000000) count += static_cast<int32_t>(std::floor(score / 500000)) * 3;
    return count;
}

float OfflineRate(float level) {
    if (level < 1) return 1;
    if (level < 60) return 10;
    if (level < 90) return 5;
    if (level < 120) return 3;
    if (level < 150) return 1.2f;
    if (level < 180) return 0.9f;
    if (level < 210) return 0.6f;
    if (level < 240) return 0.3f;
    if (level < 255) return 0.1f;
    return 0.3f;
}

float OfflineExp(float r, float s, float maxExp) {
    // A day has 1440 minutes, so a full day pays r times maxExp. With r = 3 and maxExp = 14400,
    // one hour gives 3 * 60 * 10 = 1800.
    const float perMinute = maxExp / 1440.0f;
    const float minutes = s / 60.0f;
    return r * (minutes * perMinute);
}

std::optional<std::string> ClaimableKey(double score, int32_t level,
                                        const std::vector<VipBand>& bands,
                                        const std::vector<std::string>& claimed) {
    int32_t R = 0, r = 0;
    if (score < 40000000) {
        for (const VipBand& band : bands) {
            if (band.lower <= score && score < band.upper) {
                if (band.n < -11) return std::nullopt;
                // Twelve pages make a cycle: n = 29 gives R = 2 and r = 5, so cycles 0 and 1 are
                // open on pages 1 to 12 and cycle 2 on pages 1 to 5.
                R = band.n / 12;
                r = band.n % 12;
                break;
            }
        }
    }
    // Trying cycles from 0 upward hands out the oldest unclaimed one first, one key per call; page
    // 3 of cycle 1 is 1_3.
    for (int32_t p = 0; p <= R; ++p) {
        const bool open = p < R || level <= r;
        if (!open) continue;
        const std::string key = std::to_string(p) + "_" + std::to_string(level);
        if (std::find(claimed.begin(), claimed.end(), key) == claimed.end()) return key;
    }
    return std::nullopt;
}

int32_t PageFactor(int32_t page) {
    // For pages 1 to 12 this equals the VIP part of SignMultiplier, so the two formulas have to
    // change together.
    if (page <= 2) return 2;
    if (page <= 5) return 3;
    if (page <= 8) return 4;
    if (page <= 11) return 5;
    if (page == 12) return 6;
    return 1;
}

}  // namespace activities
