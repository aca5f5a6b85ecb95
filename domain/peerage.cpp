/*
 * Turns the totals a role has invested in three currencies into ranks, bonuses and label texts by
 * way of fixed tables indexed by rank. The Invest functions move currency from the role into a
 * total and at once store the new rank in the same record. The bonus, progress and text functions
 * read that stored rank instead of working it out again, so a total changed without its rank would
 * show and pay the old one. Ranks outside the tables fall back to index 0 or to no bonus.
 */
#include "domain/peerage.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/records/player.hpp"
#include "core/records/xianjie_att.hpp"
#include "ui/ui_manager.hpp"

namespace domain::peerage {

namespace {

constexpr std::array<const char*, 12> kNames = {"平民", "男爵", "子爵", "伯爵", "候爵", "公爵",
                                                "王爵", "皇爵", "帝爵", "神王", "神皇", "神帝"};
constexpr std::array<float, 12> kAtt = {0,     0.01f, 0.02f, 0.03f, 0.04f, 0.05f,
                                        0.06f, 0.07f, 0.08f, 0.10f, 0.12f, 0.13f};
// Indexed by rank like the tables around it; a rank added or removed must change them all together
// with kTopRank.
constexpr std::array<float, 12> kLingshi = {0,     0.05f, 0.10f, 0.15f, 0.20f, 0.25f,
                                            0.35f, 0.45f, 0.55f, 0.65f, 0.75f, 1.00f};
// Thresholds T(1) to T(11), at index 1 to 11.
constexpr std::array<int32_t, 12> kGold = {0,      1000,    6000,    16000,    66000,    166000,
                                           666000, 1666000, 6666000, 16666000, 66666000, 166666000};
// RankIn stops at index 1, so the 0 at the front of each threshold table is not compared;
// TrackProgress subtracts it at rank 0.
constexpr std::array<float, 12> kYB = {0,         1e10f,      6e10f,      1.6e11f,
                                       6.6e11f,   1.66e12f,   6.66e12f,   1.666e13f,
                                       6.666e13f, 1.6666e14f, 6.6666e14f, 1.66666e15f};
constexpr std::array<float, 12> kMB = {0,     1e6f,  1e8f,  1e10f, 1e12f, 1e14f,
                                       1e15f, 1e16f, 1e17f, 1e18f, 1e19f, 1e20f};
// The shown subtraction and span of each rank, 0 to 11.
constexpr std::array<double, 12> kGoldSpan = {1000,     5000,     10000,     50000,
                                              100000,   500000,   1000000,   5000000,
                                              10000000, 50000000, 100000000, 999999999};
// In units of 1e8, which TrackProgress multiplies back: 500 at rank 1 stands for 5e10, the gap
// between the thresholds 1e10 and 6e10. The top rank has no next threshold, so its span is a plain
// large number.
constexpr std::array<float, 12> kYBSpanYi = {
    100, 500, 1000, 5000, 10000, 50000, 100000, 500000, 1000000, 5000000, 10000000, 999999999.0f};
// Running sums of the spans in kMBSpan, not the thresholds of kMB: rank 2 has 1e6 + 1e8 = 1.01e8.
constexpr std::array<float, 12> kMBSub = {0,
                                          1e6f,
                                          1.01e8f,
                                          1.0101e10f,
                                          1.010101e12f,
                                          1.01010101e14f,
                                          1.101010101e15f,
                                          1.1101010101e16f,
                                          1.11101010101e17f,
                                          1.111101010101e18f,
                                          1.1111101010101e19f,
                                          1.11111101010101e20f};
constexpr std::array<float, 12> kMBSpan = {1e6f,  1e8f,  1e10f, 1e12f, 1e14f, 1e15f,
                                           1e16f, 1e17f, 1e18f, 1e19f, 1e20f, 1e22f};

// Rank 0 counts as outside: it has a name but no bonus, and Shown maps it to index 0 anyway.
bool InRange(int32_t index) { return index >= 1 && index <= kTopRank; }
std::size_t At(int32_t index) { return static_cast<std::size_t>(index); }
// A rank read from a record, kept inside the tables.
std::size_t Shown(int32_t index) { return InRange(index) ? At(index) : 0; }

// Scans from the top, so the first threshold passed gives the highest rank. The comparison is
// strict: a gold total of 1000 is still rank 0, 1001 is rank 1.
template <class T, class Table>
int32_t RankIn(T total, const Table& thresholds) {
    for (int32_t k = kTopRank; k >= 1; --k)
        if (total > thresholds[At(k)]) return k;
    return 0;
}

// Rounds to the nearest whole number, since a fraction such as 0.07f is not exact and a plain cast
// could lose one percent.
int32_t Percent(float fraction) { return static_cast<int32_t>(std::lround(fraction * 100.0f)); }

}  // namespace

std::string RankName(int32_t index) { return kNames[Shown(index)]; }
float AttFraction(int32_t index) { return InRange(index) ? kAtt[At(index)] : 0.0f; }
float LingshiFraction(int32_t index) { return InRange(index) ? kLingshi[At(index)] : 0.0f; }

int32_t GoldRank(int32_t allGold) { return RankIn(allGold, kGold); }
int32_t YBRank(float allYB) { return RankIn(allYB, kYB); }
int32_t MBRank(float allMB) { return RankIn(allMB, kMB); }

// The three ranks add up and do not multiply: gold rank 3, ingot rank 2 and demon-coin rank 1 add
// 0.03 + 0.02 + 0.01 = 0.06 to c.
float GetNobilityATT(const core::XianJieAtt& xo, float c) {
    c += AttFraction(xo.goldIndex);
    c += AttFraction(xo.ybIndex);
    c += AttFraction(xo.mbIndex);
    return c;
}

// Ingots come before gold here, unlike in GetNobilityATT; float sums can depend on the order in
// their last digits.
void GetLingshi(const core::XianJieAtt& xo, float& c) {
    c += LingshiFraction(xo.ybIndex);
    c += LingshiFraction(xo.goldIndex);
    c += LingshiFraction(xo.mbIndex);
}

// Hands back the stored index unchecked; RankName and the fraction functions deal with one outside
// the tables.
int32_t RankOf(const core::XianJieAtt& xo, int32_t state) {
    if (state == 3) return xo.mbIndex;
    if (state == 1) return xo.goldIndex;
    return xo.ybIndex;
}

Progress TrackProgress(const core::XianJieAtt& xo, int32_t state) {
    Progress p;
    if (state == 1) {
        const std::size_t r = Shown(xo.goldIndex);
        // Widened to double before the subtraction, so it cannot overflow 32 bits. A total of 7000
        // at rank 2 gives 7000 - 6000 = 1000, of a span of 10000.
        p.progress = static_cast<double>(xo.AllGold) - kGold[r];
        p.span = kGoldSpan[r];
    } else if (state == 2) {
        const std::size_t r = Shown(xo.ybIndex);
        // Subtracted in single precision, the precision the total is kept in, and widened
        // afterwards.
        p.progress = static_cast<double>(xo.AllYB - kYB[r]);
        p.span = static_cast<double>(kYBSpanYi[r]) * 1e8;
    } else if (state == 3) {
        const std::size_t r = Shown(xo.mbIndex);
        p.progress = static_cast<double>(xo.AllMB - kMBSub[r]);
        p.span = kMBSpan[r];
    }
    // A state outside 1 to 3 reaches this point with progress and span both 0.
    return p;
}

// Rank 5 shows 5% for the fighting bonuses and 25% for spirit stones. A state other than 1 and 3
// is labelled as ingots, matching the fallback of RankOf.
std::string RankText(const core::XianJieAtt& xo, int32_t state) {
    const int32_t rank = RankOf(xo, state);
    const char* track = state == 1 ? "【金币】" : state == 3 ? "【魔币】" : "【元宝】";
    return RankName(rank) + track + "\n攻防血 +" + std::to_string(Percent(AttFraction(rank))) +
           "%\n灵石获得 +" + std::to_string(Percent(LingshiFraction(rank))) + "%";
}

std::string BarText(const core::XianJieAtt& xo, int32_t state) {
    const Progress p = TrackProgress(xo, state);
    // Cuts off the decimals, toward zero for a negative value too, because std::to_string on a
    // double would print six of them.
    auto whole = [](double v) { return std::to_string(static_cast<int64_t>(std::trunc(v))); };
    switch (state) {
        case 1:
            return whole(p.progress) + "京金币/" + whole(p.span) + "京金币";
        case 2:
            return ui::UIManager::ConvertNum2(p.progress) + "元宝/" +
                   ui::UIManager::ConvertNum2(p.span) + "元宝";
        case 3:
            return ui::UIManager::ConvertNum2(p.progress) + "魔币/" +
                   ui::UIManager::ConvertNum2(p.span) + "魔币";
        default:
            return {};
    }
}

int32_t InvestGold(core::Player& role) {
    const float jing = role.Gold() / kOneJing;
    int32_t n = 0;
    // Casting a float beyond the int32_t range is undefined, so such amounts are capped before any
    // cast. The literal rounds up to 2147483648 as a float, so whatever falls below it fits.
    if (jing >= 2147483647.0f)
        n = std::numeric_limits<int32_t>::max();
    else if (jing >= 1.0f)
        n = static_cast<int32_t>(jing);
    // The total is a 32-bit count: it stops at its largest value, and the gold that could
    // no longer be credited stays with the role.
    const int32_t room = std::numeric_limits<int32_t>::max() - std::max(role.xo.AllGold, 0);
    // A negative total counts as 0 in the room above, as subtracting it from the largest value
    // would overflow.
    if (n > room) n = room;
    // Less than one whole unit, or a full total, leaves the role untouched.
    if (n < 1) return 0;
    // Just the credited units are paid: 3.5e16 gold gives n = 3 and leaves about 5e15 with the
    // role.
    role.Gold(role.Gold() - static_cast<float>(n) * kOneJing);
    role.xo.AllGold += n;
    role.xo.goldIndex = GoldRank(role.xo.AllGold);
    return n;
}

float InvestYB(core::Player& role, float tickets) {
    // Read before the balance is cleared, or the ingots would be lost. The tickets must already
    // have left the bag, as nothing here takes them.
    const float amount = tickets + role.yB();
    role.yB(0);
    role.xo.AllYB += amount;
    role.xo.ybIndex = YBRank(role.xo.AllYB);
    return amount;
}

float InvestMB(core::Player& role) {
    const float amount = role.kkb();
    role.kkb(0);
    role.xo.AllMB += amount;
    // The rank follows from the total, not from the amount just added, so several small
    // investments reach the same ranks as one large one, apart from float rounding.
    role.xo.mbIndex = MBRank(role.xo.AllMB);
    return amount;
}

}  // namespace domain::peerage
