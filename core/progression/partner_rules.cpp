// The partner's growth rules that need nothing but the record: its currency, the VIP
// label and factor tables, the membership factors and the advancement titles.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/progression/number_text.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/records/player_copy.hpp"

namespace core {

namespace {

// Factor of a level from 1 to the table's size; 0 outside.
template <std::size_t N>
float ByLevel(const std::array<float, N>& table, int32_t level) {
    // The range is checked before the subtraction and the cast, so level 0 or a negative level
    // cannot become a huge index.
    if (level < 1 || level > static_cast<int32_t>(N)) return 0;
    return table[static_cast<std::size_t>(level - 1)];
}

// Reads the grade from the live role, not from the record the caller works on; without a live role
// it is 0, which ByLevel turns into a factor of 0.
int32_t LiveGrade() {
    const Player* live = LiveRole::Find();
    return live ? live->xo.vip : 0;
}

// One job's row: job is the key compared with jobs, and titles is indexed by jobQuality - 1, so
// the order of the titles is part of the rule.
struct JobTitles {
    const char* job;
    const char* prefix;
    std::array<const char*, 20> titles;
};

const std::array<JobTitles, 4> kJobs = {{
    {"战士", "战：", {"战士",     "狂战士",   "魔剑士",   "剑圣",     "剑皇",
                      "噬魂者",   "刀锋武者", "毁灭者",   "灵魂武者", "战神",
                      "破晓勇者", "深渊战士", "荣耀守卫", "神圣裁决", "火龙战士",
                      "狂暴战士", "钢铁壁垒", "无畏勇士", "狮心骑士", "驭光骑士"}},
    {"法师", "法：", {"法师",     "元素师",   "魔导师",   "火舞",     "冰灵",
                      "灵魂巫师", "冰雪法师", "大魔导师", "暗影法师", "混沌法师",
                      "时空领主", "虚空巫师", "元素游侠", "夜之君主", "深渊祭司",
                      "塑能法师", "奥术统帅", "寒冰领主", "夜之女皇", "驭光骑士"}},
    {"骑士", "骑：", {"骑士",     "魔枪骑士", "皇家骑士", "圣骑士",   "萌骑士",
                      "龙骑士",   "冰魂骑士", "雷神",     "火灵骑士", "荣耀骑士",
                      "狮心骑士", "夜影骑士", "银翼骑士", "晨星骑士", "战争骑士",
                      "火龙骑士", "影月骑士", "烈焰骑士", "圣殿骑士", "驭光骑士"}},
    {"龙语者", "龙：", {"龙语者",   "龙魂使者", "游侠",     "风行者",   "影舞者",
                        "龙心武者", "驭龙斗士", "神圣武士", "龙之舞者", "龙翼舞者",
                        "龙息术士", "龙威剑客", "龙血武者", "龙影行者", "龙驯者",
                        "龙骑将",   "龙心导师", "龙语诗人", "龙影猎手", "神谕者"}},
}};

}  // namespace

// Gains and losses run up in separate totals. A loss is added with its sign, so a count of -30
// lowers both lingshi and reducelingshi by 30. The balance is not held at 0.
float PlayerCopy::AddLingshi(float count) {
    lingshi += count;
    if (count > 0) {
        log.alllingshi += count;
    } else {
        log.reducelingshi += count;
    }
    return count;
}

std::string progression::VipLabel(int32_t vip) {
    const std::string n = std::to_string(vip);
    if (vip == 4) return "<color=#FFFF00ff>v" + n + "</color>";
    if (vip >= 5 && vip <= 8) return "<color=#ff00ffff>v" + n + "</color>";
    if (vip >= 9 && vip <= 12) return "<color=#FF6103ff>V" + n + "</color>";
    if (vip == 13) return "<color=#ff0000ff><size=30>神壕</size></color>";
    // Takes every level the tests above leave over: 3 and below, and also anything above 13.
    return "<color=#00ff00ff>V" + n + "</color>";
}

std::string PlayerCopy::GetVIP() const { return progression::VipLabel(vip); }

float PlayerCopy::GetVIPATT() const {
    static constexpr std::array<float, 8> kTable = {0.01f, 0.02f, 0.03f, 0.04f,
                                                    0.06f, 0.08f, 0.1f,  0.12f};
    // A vip of 3 gives 0.03; 0 or 9 lies outside the eight entries and gives 0.
    return ByLevel(kTable, vip);
}

float PlayerCopy::GetVIPATT2() const {
    static constexpr std::array<float, 8> kTable = {0.05f, 0.11f, 0.18f, 0.26f,
                                                    0.35f, 0.45f, 0.56f, 0.68f};
    return ByLevel(kTable, vip);
}

float PlayerCopy::GetGMATT() const {
    static constexpr std::array<float, 5> kTable = {0.01f, 0.02f, 0.03f, 0.04f, 0.06f};
    // Depends on the live role's grade and not on this record's vip, so two records give the same
    // factor at the same moment.
    return ByLevel(kTable, LiveGrade());
}

float PlayerCopy::GetGMATT2() const {
    static constexpr std::array<float, 5> kTable = {0.05f, 0.11f, 0.18f, 0.27f, 0.39f};
    return ByLevel(kTable, LiveGrade());
}

int32_t PlayerCopy::GetStrongMin() const {
    // The list always has twelve entries in a loaded record; a shorter damaged one is
    // read as far as it goes.
    const std::size_t n = std::min<std::size_t>(strongList.size(), 8);
    // For an empty range std::min_element returns the end iterator, which must not be
    // dereferenced.
    if (n == 0) return 0;
    return *std::min_element(strongList.begin(),
                             strongList.begin() + static_cast<std::ptrdiff_t>(n));
}

std::string PlayerCopy::GetJobStr(bool prefix) const {
    for (const JobTitles& job : kJobs) {
        if (jobs != job.job) continue;
        std::string text = prefix ? job.prefix : "";
        // A quality outside 1 to 20 adds no title, leaving the bare prefix or an empty text. For
        // "法师" at quality 3 with the prefix the result is "法：魔导师".
        if (jobQuality >= 1 && jobQuality <= 20)
            text += job.titles[static_cast<std::size_t>(jobQuality - 1)];
        return text;
    }
    // An unknown job gives an empty text even when the prefix was asked for.
    return "";
}

}  // namespace core
