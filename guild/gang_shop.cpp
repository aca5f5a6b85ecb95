/*
 * Turns boss level, guild level and role level into a shop limit and a price, then books one
 * purchase on the role. ShopFactorsOf gives the quantity and price factors, ShareOf the role's
 * part of the limit, and LimitLeft combines them with the units already bought. Buy takes the
 * price factor and a remaining limit, and it is the one function here that changes the role.
 * Products are cut to whole numbers at each stage, so the order of the multiplications matters.
 */
#include "guild/gang_shop.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/records/player.hpp"

namespace guild {

namespace {
std::string Shortest(float value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}
}  // namespace

const std::array<ShopItem, 10>& ShopItems() {
    // Each entry's index is also its slot in the role's buylog, so the indexes must stay unique
    // and below the 12 slots that Buy provides.
    static const std::array<ShopItem, 10> kItems = {{
        {0, "传帮玉玺", 2, 0, 18880000},
        {1, "心法直升卷", 10, 0, 9000},
        {2, "秘境刷新卡", 4, 0, 15000},
        {3, "副本重置卡", 4, 0, 7000},
        {4, "BOSS刷新卡", 4, 0, 2000},
        {5, "100个天罚残页", 100, 0, 4000},
        {6, "咖喱饭", 40, 0, 2000},
        {7, "青椒肉丝", 30, 0, 3000},
        {8, "鱼香肉丝", 24, 0, 4000},
        {9, "六星龙珠", 1, 0, 10010000},
    }};
    return kItems;
}

// Overwrites nick, so Buy passes a copy of the entry's name; other names keep their text and count
// as one piece per unit.
void NewMethod2(std::string& nick, int32_t& lCount) {
    lCount = 1;
    if (nick == "100个天罚残页") {
        nick = "天罚残页";
        lCount = 100;
    }
}

float BossBonus(int32_t L) {
    // L / 10 is an integer division, so the rate rises in steps of ten levels: 99 gives 0.0039 x
    // 99 = 0.3861, 100 gives 0.004 x 100 = 0.4.
    return (static_cast<float>(L / 10) * 0.0001f + 0.003f) * static_cast<float>(L);
}

// With boss level 100 and guild level 20, C is 0.4, so the quantity factor is 3.28 and the price
// factor 0.6. From guild level 30 a fixed D replaces C, and the boss level then moves the quantity
// factor alone. Below 30, D is held at 0.8 once C passes it, which keeps the price factor from
// reaching zero.
ShopFactors ShopFactorsOf(int32_t bossLevel, int32_t guildLevel) {
    const float C = BossBonus(bossLevel);
    ShopFactors f;
    f.moreCount = 1.0f + 5.7f * C;
    float D = C;
    if (guildLevel >= 42)
        D = 0.55f;
    else if (guildLevel >= 39)
        D = 0.6f;
    else if (guildLevel >= 36)
        D = 0.65f;
    else if (guildLevel >= 33)
        D = 0.7f;
    else if (guildLevel >= 30)
        D = 0.75f;
    else if (1.0f - C < 0.2f)
        D = 0.8f;
    f.fa = 1.0f - D;
    return f;
}

// Text that is not wholly a number becomes 0 and is then raised to 1, as are "0" and "-5";
// "99999999999" overflows the parse but gives 10000.
int32_t ShopCountInput(std::string_view text) {
    int32_t n = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size()) {
        // A number too long for the counter is still a number: it is lowered to the top.
        const bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        n = digits ? 10000 : 0;
    }
    return std::clamp(n, 1, 10000);
}

float ShareOf(float abd, int32_t abe, int32_t guildLevel, float roleLevel) {
    static constexpr float kTable[5][5] = {{0.01f, 0.05f, 0.1f, 0.2f, 0.3f},
                                           {0.05f, 0.1f, 0.2f, 0.3f, 0.4f},
                                           {0.1f, 0.2f, 0.3f, 0.4f, 0.5f},
                                           {0.2f, 0.4f, 0.5f, 0.6f, 0.7f},
                                           {0.3f, 0.5f, 0.6f, 0.7f, 0.8f}};
    int row = -1;
    if (guildLevel >= 45)
        row = 0;
    else if (guildLevel >= 40)
        row = 1;
    else if (guildLevel >= 35)
        row = 2;
    else if (guildLevel >= 30)
        row = 3;
    else if (guildLevel >= 26)
        row = 4;
    int col = -1;
    if (roleLevel < 256)
        col = 0;
    else if (roleLevel < 300)
        col = 1;
    else if (roleLevel < 350)
        col = 2;
    else if (roleLevel < 400)
        col = 3;
    else if (roleLevel < 450)
        col = 4;
    // A guild below 26 or a role from level 450 has no table cell and keeps the share passed in,
    // cut to 1.
    if (row >= 0 && col >= 0) abd = kTable[row][col];
    if (abd > 1) abd = 1;
    // Runs after the cap because the rounds bonus may exceed 1. Guild 30, role level 420 and 95
    // rounds: the table gives 0.7, the threshold is 400, and the result is 1.05.
    if (roleLevel >= static_cast<float>(ShareThreshold(guildLevel))) {
        if (abe >= 121)
            abd = 1.1f;
        else if (abe >= 91)
            abd = 1.05f;
    }
    return abd;
}

int32_t ShareThreshold(int32_t guildLevel) {
    if (guildLevel >= 35) return 450;
    if (guildLevel >= 30) return 400;
    return 350;
}

int32_t LimitLeft(const ShopItem& item, const ShopFactors& f, float abd, int32_t bought) {
    // Cut to a whole number twice: 10 units at factor 3.28 make 32, a share of 0.5 makes 16, and 6
    // bought leave 10. A share that has since dropped gives 0, not a negative count.
    const int32_t limit = static_cast<int32_t>(f.moreCount * static_cast<float>(item.limitCount));
    return std::max(0, static_cast<int32_t>(abd * static_cast<float>(limit)) - bought);
}

VipBonus VipBonusOf(int32_t vip) {
    switch (vip) {
        case 1:
            return {1.1f, "+10%"};
        case 2:
            return {1.2f, "+20%"};
        case 3:
            return {1.3f, "+30%"};
        case 4:
            return {1.5f, "+50%"};
        case 5:
            return {1.8f, "+80%"};
        default:
            return {};
    }
}

// Every refusal returns before the role is touched. The limit refusal is a tip, the price and
// contribution refusals are dialogs.
Purchase Buy(core::Player& role, const ShopItem& item, const ShopFactors& f, int32_t b,
             int32_t limit) {
    Purchase out;
    const std::string capped = "帮派商店限购中\n你还可以兑换" + std::to_string(limit) +
                               "个[boss加成" + Shortest(f.moreCount * 100.0f) + "%]";
    if (limit <= 0 || b > limit) {
        out.refusal = capped;
        return out;
    }
    // Zero means all that is left; the check above has already ensured that limit is positive
    // here.
    if (b == 0) b = limit;
    const float P = f.fa * static_cast<float>(item.price) * static_cast<float>(b);
    out.refusalIsDialog = true;
    // Keeps P inside the int32 range for the cast below, and also turns away a negative b.
    if (P < 1.0f || P > 2e9f) {
        out.refusal = "价格异常，请尝试将数量调小一点再进行尝试";
        return out;
    }
    // The contribution must exceed the price; an equal amount is refused.
    if (!(P < static_cast<float>(role.log.gx))) {
        out.refusal = "贡献不足";
        return out;
    }
    std::string nick = item.nick;
    int32_t pieces = 1;
    NewMethod2(nick, pieces);
    role.log.gx -= static_cast<int32_t>(P);
    if (role.log.buylog.size() < 12) role.log.buylog.resize(12);
    // Counts units, not pieces, which is the measure LimitLeft subtracts.
    role.log.buylog[static_cast<std::size_t>(item.index)] += b;
    const VipBonus bonus = VipBonusOf(role.xo.vip);
    out.ok = true;
    out.refusalIsDialog = false;
    out.count = b;
    out.cost = P;
    // The fraction is dropped after the bonus: 5 units of one piece at factor 1.5 give 7.
    out.amount = static_cast<int32_t>(static_cast<float>(pieces * b) * bonus.factor);
    out.suffix = bonus.suffix;
    return out;
}

}  // namespace guild
