/*
 * Runs the in-game activity screen: it decides from the date which events show, fills their
 * buttons, and turns a press into a claim of items. Hall::Init leads through GS and GetSignTime to
 * BuildMenu, and NewMethod binds the menu's buttons to OpenPanel, which opens a tip, a separate
 * game or a claim panel. Claims pass through AddActiveProp and GrantAll, which record a text key
 * in the player's active list. Week-bound keys end in suffix_, so LimitDate has to run before a
 * panel builds or checks them.
 */
#include "activities/activity_hall.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "activities/daily_sign_in.hpp"
#include "activities/nine_cell_draw.hpp"
#include "activities/stake_games.hpp"
#include "core/wire/wire_records.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "ui/panel_kit.hpp"

namespace activities {

namespace cal = services::calendar;
using std::to_string;

namespace {

// P puts this prefix on each relative path. The helpers below call P themselves, so hand
// BindButton a path without the prefix; kHall is the same node without the trailing slash.
constexpr const char* kRoot = "Role/Activity/";
constexpr const char* kHall = "Role/Activity";
constexpr const char* kMaintenance = "活动正在维护中，请关注Q群公告";

services::Hub& Hub() { return services::Services().hub(); }
std::string P(const std::string& rel) { return kRoot + rel; }
// The spelling is part of the node path, and other literals here repeat it, so changing it in one
// place would leave lookups finding no panel.
std::string Panel(int32_t n) { return "Node/Panle_" + to_string(n); }

// Drops the fraction toward zero, so progress is never rounded up: 34.9 clears read as 34, which
// agrees with a refusal at 35.
std::string Whole(double v) { return to_string(static_cast<int64_t>(std::trunc(v))); }

// Compares whole keys. A claim from another week or day differs in its suffix and so does not
// count as held.
bool Holds(const core::Player& role, const std::string& key) {
    return std::find(role.active.begin(), role.active.end(), key) != role.active.end();
}

// Shows the button and its parent and binds `step` in place of what it did before.
void BindButton(const std::string& path, const std::string& text, std::function<void()> step) {
    ui::kit::SetText(P(path), text);
    ui::kit::Bind(P(path), std::move(step), true);
    ui::kit::Show(P(path), true);
    // The part before the last slash is the parent's path. The parent has to be shown too, because
    // CloseChild and SelectOther may have hidden it, and an active child under a hidden parent
    // stays invisible.
    const std::size_t slash = path.rfind('/');
    if (slash != std::string::npos) ui::kit::Show(P(path.substr(0, slash)), true);
}

// The date window's text: "【" start month "月" start day "日-" ... "日】</size></color>".
std::string WindowText(unsigned month, unsigned from, unsigned to) {
    // Both days fall in the same month. The result closes a size and a color tag that it does not
    // open, so the caller's text must open them. Month 3 with 11 and 17 gives "【3月11日-3月17日】" plus
    // the closing tags.
    const std::string m = to_string(month);
    return "【" + m + "月" + to_string(from) + "日-" + m + "月" + to_string(to) +
           "日】</size></color>";
}

}  // namespace

// A key with this ending stops matching once the week number changes, which is how weekly rewards
// become claimable again without deleting old entries.
std::string WeekSuffix(cal::GameTime now) { return "_" + to_string(cal::WeekNumber(now)); }

// Same idea as WeekSuffix with the day number, so a key built from it holds for one day.
std::string DailyKey(const std::string& name, cal::GameTime now) {
    return name + "_" + to_string(cal::DayNumber(now));
}

// Cuts at the first underscore to get the name shown to the player: "战力达成10w_7" becomes "战力达成10w".
// Without an underscore, find gives npos and the whole key comes back. A name that itself holds an
// underscore would be cut short.
std::string KeyName(const std::string& key) { return key.substr(0, key.find('_')); }

// Days 2 and 6 are the invasion days, and 3 and 0 the days for collecting rewards, as the texts in
// BuildMenu tell them apart. The door is open on all four.
bool WorldBoss(cal::GameTime now) {
    const int w = cal::Weekday(now);
    return w == 2 || w == 3 || w == 6 || w == 0;
}

bool FiveChessPass(cal::GameTime now) {
    const int w = cal::Weekday(now);
    return w == 1 || w == 3 || w == 5;
}

// Computes the menu from its arguments alone and touches no screen. In codes, NewMethod shows a
// button for the value 2 and hides it for others; entries not assigned here keep what Menu starts
// with.
Menu BuildMenu(cal::GameTime now, bool roleLoaded, int32_t mday, const std::string& holidayName,
               const std::string& holidayLabel) {
    Menu m;
    const unsigned d = cal::DayOfMonth(now);
    const unsigned month = cal::Month(now);
    const std::string M = to_string(month);
    unsigned from = 1;
    // Days 11 to 20 leave this as passed in, while the other two branches set it to the first day
    // of their gift window. Copy_1 adds it to a button index to print dates.
    m.mday = mday;
    if (d <= 10) {
        m.mday = 1;
        m.texts[0] =
            "月初大礼包<color=red><size=28>【" + M + "月1日-" + M + "月7日】</size></color>";
    } else if (d <= 20) {
        from = 11;
    } else {
        from = 21;
        m.mday = 21;
        m.texts[0] =
            "月末大礼包<color=red><size=28>【" + M + "月21日-" + M + "月27日】</size></color>";
    }
    // The window is seven days from the start of the current third of the month: the 15th gives 11
    // to 17, and the 31st gives 21 to 27.
    const std::string W = WindowText(month, from, from + 6);

    // The gift text is set for the whole first and last third, but the button is open just for the
    // seven gift days. On the 8th the text exists and the code is 0.
    m.codes[0] = (d <= 7 || (d >= 21 && d <= 27)) ? 2 : 0;
    m.codes[21] = m.codes[22] = m.codes[23] = 3;
    m.codes[24] = 2;
    for (int k = 25; k <= 30; ++k) m.codes[k] = 3;
    // These doors need a player. Without one they are left at Menu's starting values; the next
    // GetSignTime with a player loaded fills them in.
    if (roleLoaded) {
        m.codes[5] = holidayName.empty() ? 0 : 2;
        m.codes[11] = m.codes[15] = m.codes[19] = m.codes[20] = 2;
        m.codes[14] = WorldBoss(now) ? 2 : 0;
    }

    const std::string R = "<color=red><size=28>【每周重置】</size></color>";
    m.texts[1] = "个人造化" + R;
    m.texts[2] = "降妖伏魔" + R;
    m.texts[3] = "返利" + R;
    m.texts[4] = "礼包" + R;
    m.texts[5] = "签到多倍<color=red><size=28>" + holidayLabel;
    m.texts[6] = "永久福利<color=red><size=28>【永久】</size></color>";
    // Texts that end in W open the color and size tags and leave the closing to W. Adding closing
    // tags here would double them.
    m.texts[7] = "喜迎财神<color=red><size=28>【元宝】" + W;
    m.texts[8] = "连续登陆<color=red><size=28>【永久】</size></color>";
    m.texts[9] = "九宫迷阵<color=red><size=28>" + W;
    m.texts[10] = "累计消费<color=red><size=28>" + W;
    m.texts[11] = "襄阳之战<color=red><size=28>【永久】</size></color>";
    m.texts[13] = "珍珑棋局<color=red><size=28>【每周一、三、五】</size></color>";
    m.texts[14] = "黄昏<color=red><size=28>【每周二、六】</size></color>";
    // The suffix tells the two kinds of open day apart, while WorldBoss treats them alike. Keep
    // these day numbers in step with that function.
    const int w = cal::Weekday(now);
    if (w == 2 || w == 6) m.texts[14] += "  【世界BOSS正在入侵中】";
    if (w == 3 || w == 0) m.texts[14] += "  【领取奖励时间】";
    m.texts[15] = "<color=red><size=44>拯救萌新萌新萌萌新</size></color>";
    m.texts[16] = "喜迎财神<color=red><size=28>【金币】" + W;
    m.texts[17] = "无尽挑战" + R;
    m.texts[18] = "通天挑战" + R;
    m.texts[19] = "VIP返利" + R;
    m.texts[20] = "神装收集" + R;
    m.texts[22] = "2<color=red><size=28>" + W;
    m.texts[23] = "冠名福利" + R;
    // Index 24 is labelled "3" and index 30 is labelled "9".
    for (int k = 24; k <= 30; ++k) m.texts[k] = to_string(k - 21) + R;
    return m;
}

// Splits the notice on "￥" and judges the fifth part. The result 0 is the one NewMethod1 accepts;
// 1 and 2 both lead to its refusal.
int32_t CheckNN(const std::string& noticeText) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = noticeText.find("￥", from);
        // When no separator is left, npos as the count takes the rest of the text, so the last
        // part is kept even if empty. Four separators therefore give five parts.
        parts.push_back(noticeText.substr(from, at == std::string::npos ? at : at - from));
        if (at == std::string::npos) break;
        // The separator takes several bytes in the string, so the search moves on by its byte
        // size; moving by one would leave part of the character at the front of the next piece.
        from = at + std::string("￥").size();
    }
    // A notice written without the fifth part offers no new-server welfare.
    if (parts.size() < 5) return 2;
    // Tested first, so a part holding both numbers gives 0.
    if (parts[4].find("155") != std::string::npos) return 0;
    if (parts[4].find("105") != std::string::npos) return 1;
    return 2;
}

// --- The ladders --------------------------------------------------------------------

namespace {

Rewards Each(const std::vector<std::string>& names, int32_t count) {
    Rewards r;
    for (const std::string& n : names) r.emplace_back(n, count);
    return r;
}

// Shared by the spending and endless ladders; Each turns it into one reward per name with an equal
// count.
const std::vector<std::string> kOrbs = {"青龙宝珠", "白虎宝珠", "朱雀宝珠", "玄武宝珠"};

// Labels and thresholds are built side by side: k = 3 gives the label "80w" and the threshold
// 800000. Prefix and label together form the claim key, so renaming a tier makes it claimable
// again in a week where it was already taken.
Ladder CombatPower() {
    Ladder l{2, "战力越高奖励越丰厚", Measure::CombatPower, "战力达成", {}};
    const int32_t a[6][5] = {{50, 1, 100, 10, 20},    {100, 2, 200, 20, 40},
                             {200, 4, 300, 40, 80},   {400, 6, 400, 80, 160},
                             {800, 8, 500, 160, 320}, {1600, 10, 600, 320, 640}};
    double t = 100000;
    for (int k = 0; k < 8; ++k, t *= 2) {
        Tier tier{to_string(10 << k) + "w", t, {}, {}};
        // The first six tiers take their counts from the table row k, in the order of the names
        // array. The last two use another set of items and are written out.
        if (k < 6) {
            const char* names[5] = {"防爆符", "发光的石头", "天罚残页", "六级原石", "棉布5级"};
            for (int c = 0; c < 5; ++c) tier.rewards.emplace_back(names[c], a[k][c]);
        } else if (k == 6) {
            tier.rewards = {{"刻铭符", 500},
                            {"神行の散", 12},
                            {"天罚残页", 700},
                            {"六级原石", 640},
                            {"棉布5级", 640}};
        } else {
            tier.rewards = {{"刻铭符", 1000},
                            {"神行の散", 14},
                            {"天罚残页", 800},
                            {"六级原石", 1280},
                            {"棉布5级", 640}};
        }
        l.tiers.push_back(std::move(tier));
    }
    return l;
}

// Two kinds of tier share this ladder. The first three have no dungeon list and are judged on
// kills; the rest carry map ids, each paired with the number shown to the player, and Refusal
// judges those on clears of each map.
Ladder Dungeons() {
    Ladder l{3, "通关副本就有丰富奖励", Measure::Dungeons, "", {}};
    const std::vector<std::string> S = {"龙鳞",     "龙血石",   "空冥石",  "青龙宝珠",
                                        "白虎宝珠", "朱雀宝珠", "玄武宝珠"};
    l.tiers.push_back({"击杀小怪20w", 200000, Each(S, 20), {}});
    l.tiers.push_back({"击杀小怪50w", 500000, Each(S, 50), {}});
    l.tiers.push_back({"击杀小怪125w", 1250000, Each(S, 125), {}});
    using D = std::vector<std::pair<std::string, int32_t>>;
    l.tiers.push_back({"通关70、80和90副本", 35, Each(S, 30),
                       D{{"5070063", 70}, {"5070062", 80}, {"5070064", 90}}});
    l.tiers.push_back({"通关100、110和120副本", 35, Each(S, 60),
                       D{{"5070100", 100}, {"5070067", 110}, {"5070066", 120}}});
    l.tiers.push_back({"通关130、140和150副本", 35, Each(S, 120),
                       D{{"5070096", 130}, {"5070097", 140}, {"5070101", 150}}});
    l.tiers.push_back({"通关160、170和180副本", 35, Each(S, 240),
                       D{{"5070102", 160}, {"5070233", 170}, {"5070234", 180}}});
    l.tiers.push_back({"通关190、200和210副本", 35, Each(S, 480),
                       D{{"5070235", 190}, {"5070236", 200}, {"5070237", 210}}});
    l.tiers.push_back({"通关220、230、240和250副本", 35, Each(S, 960),
                       D{{"5070238", 220}, {"5070239", 230}, {"5070240", 240}, {"5070241", 250}}});
    return l;
}

Ladder Spending() {
    Ladder l{
        11, "所有消耗元宝的地方都会计入，每个档次的奖励都很超值", Measure::Spent, "消费达成", {}};
    struct Row {
        const char* label;
        double t;
        int32_t glow;
        const char* stone;
        int32_t sc;
        const char* cloth;
        int32_t cc;
    };
    const Row rows[] = {{"10w", 100000, 1, "六级原石", 10, "棉布4级", 10},
                        {"30w", 300000, 1, "六级原石", 10, "棉布4级", 30},
                        {"50w", 500000, 2, "六级原石", 10, "棉布4级", 50},
                        {"100w", 1000000, 2, "六级原石", 25, "棉布5级", 100},
                        {"200w", 2000000, 3, "六级原石", 25, "棉布5级", 200},
                        {"500w", 5000000, 3, "六级原石", 75, "棉布5级", 500},
                        {"1000w", 10000000, 5, "六级原石", 75, "棉布5级", 1000},
                        {"2000w", 20000000, 5, "六级原石", 75, "棉布5级", 1000},
                        {"5000w", 50000000, 7, "八级原石", 3, "棉布5级", 1000},
                        {"8888w", 88880000, 7, "八级原石", 3, "棉布5级", 1000}};
    const char* extra[3] = {"龙鳞", "龙血石", "空冥石"};
    // Runs parallel to rows. The three leading zeros are never read, since those tiers take one of
    // the extra items instead; the fourth tier, "100w", gives 50 of each orb.
    const int32_t orbs[] = {0, 0, 0, 50, 75, 100, 125, 125, 225, 225};
    for (int k = 0; k < 10; ++k) {
        const Row& r = rows[k];
        Tier tier{r.label, r.t, {{"发光的石头", r.glow}, {r.stone, r.sc}, {r.cloth, r.cc}}, {}};
        if (k < 3) {
            tier.rewards.emplace_back(extra[k], 50);
        } else {
            for (const std::string& o : kOrbs) tier.rewards.emplace_back(o, orbs[k]);
        }
        l.tiers.push_back(std::move(tier));
    }
    return l;
}

// The compact flag makes OpenLadder skip claimed tiers. There are nine tiers and nine buttons, so
// the whole ladder fits on the panel at once.
Ladder Endless() {
    Ladder l{18,
             "无尽层数越高奖励越多。\n可获得青龙宝珠、白虎宝珠、朱雀宝珠、玄武宝珠",
             Measure::Endless,
             "无尽层数达到",
             {}};
    const int32_t floors[] = {500, 1000, 2000, 3000, 4000, 5000, 6000, 6500, 6900};
    const int32_t counts[] = {100, 150, 200, 250, 300, 350, 400, 500, 600};
    for (int k = 0; k < 9; ++k)
        l.tiers.push_back({to_string(floors[k]), double(floors[k]), Each(kOrbs, counts[k]), {}});
    l.compact = true;
    l.buttons = 9;
    return l;
}

Ladder Tower() {
    Ladder l{19,
             "通天层数越高奖励越多。\n可获得蛋炒饭、龙鳞、龙血石、空冥石",
             Measure::Tower,
             "通天达成",
             {}};
    std::vector<int64_t> t = {100,   200,   500,    800,    1500,   3000,   5000,   8000,
                              10000, 15000, 20000,  30000,  40000,  50000,  60000,  70000,
                              80000, 90000, 100000, 150000, 200000, 250000, 300000, 350000};
    // The written list holds 24 steps; this loop adds 25 and the next one 51, for 100 tiers in
    // all. They must stay in ascending order, because the reward grows with the position and not
    // with the floor.
    for (int64_t v = 360000; v <= 600000; v += 10000) t.push_back(v);
    for (int64_t v = 630000; v <= 2130000; v += 30000) t.push_back(v);
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Each block of eight tiers raises the factor by one until it stops at 9. Floor 100 (i =
        // 0) gives 3, so 210 of each 70-fold item; floor 10000 (i = 8) gives 4; from floor 600000
        // (i = 48) on it is 9, so 630.
        const int32_t g = static_cast<int32_t>(std::min<std::size_t>(i / 8, 6)) + 3;
        l.tiers.push_back(
            {to_string(t[i]),
             double(t[i]),
             {{"蛋炒饭", g}, {"龙鳞", 70 * g}, {"龙血石", 70 * g}, {"空冥石", 70 * g}},
             {}});
    }
    // There are more tiers than the panel shows at once, so a claim rebuilds the panel and lets
    // the next tier move up.
    l.compact = l.rebuilds = true;
    return l;
}

Ladder Vip() {
    Ladder l{20,
             "VIP等级越高奖励越多。\n可获得黑市购买次数、心法直升卷\n<color=red><"
             "黑市次数最多累加50次，超过将"
             "不会再增加></color>",
             Measure::Vip,
             "VIP等级达到",
             {}};
    const int32_t levels[] = {3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    // The count rises by three per tier: level 3 gives 5 and level 13 gives 32. The extra purchase
    // promised in the opening text is not in the rewards; ClaimTier adds it for this measure.
    for (int k = 0; k < 10; ++k)
        l.tiers.push_back(
            {to_string(levels[k]), double(levels[k]), {{"心法直升卷", 5 + 3 * k}}, {}});
    l.compact = true;
    return l;
}

// The prefix ends in a space, and that space is part of the stored claim key, so trimming it would
// make past claims of the week go unrecognised.
Ladder GodGear() {
    Ladder l{21,
             "神装等级越高奖励越多。可获得玄星石、极冰石胆\n\n<color=orange>"
             "神装分数计算规则：1级神装星光计1分\n"
             "2级神装沧溟计2分，3级神装神舞计3分\n4级神装霸王计4分，5级神装咸鱼计6分\n6级神装天仙计"
             "8分，7级神装金仙"
             "计10分\n8级神装玄仙计12分，9级神装仙王计15分\n10级神装仙帝计18分，11级神装超圣计22分<"
             "/color>",
             Measure::GodGear,
             "神装分数达到 ",
             {}};
    const int32_t t[] = {8,   12,  16,  20,  24,  28,  32,  40,  48,  56,  64,  72,  80,
                         88,  96,  108, 120, 130, 140, 150, 160, 170, 180, 190, 200, 220,
                         240, 260, 280, 300, 320, 340, 360, 380, 400, 420, 440};
    for (int32_t v : t) {
        int32_t star = 0;
        if (v <= 12)
            star = 100;
        else if (v <= 20)
            star = 150;
        else if (v <= 28)
            star = 200;
        else if (v <= 40)
            star = 250;
        else if (v <= 56)
            star = 300;
        else if (v <= 72)
            star = 350;
        else if (v <= 88)
            star = 400;
        else if (v <= 108)
            star = 500;
        else if (v <= 120)
            star = 550;
        else if (v <= 220)
            star = 600;
        else
            star = 600 + 20 * ((v - 220 + 39) / 40);
        // The second item is a fifth of the first. Above 220 the first grows by 20 for each
        // started block of 40 points: 240 and 260 give 620, 280 gives 640, and 440 gives 720.
        l.tiers.push_back({to_string(v),
                           double(v),
                           {{"玄星石", star}, {"极冰石胆", star / 5}, {"龙纹黑金", 2}},
                           {}});
    }
    l.compact = l.rebuilds = true;
    return l;
}

}  // namespace

// Built once on first use and kept for the life of the program. The button handlers in OpenLadder
// hold references to these ladders and tiers, so the list must not be rebuilt or changed later.
const std::vector<Ladder>& Ladders() {
    static const std::vector<Ladder> all = {CombatPower(), Dungeons(), Spending(), Endless(),
                                            Tower(),       Vip(),      GodGear()};
    return all;
}

// Gives null for a panel without a ladder. OpenPanel dereferences the result at once, so each case
// label that leads there needs a ladder with that panel number.
const Ladder* LadderOf(int32_t panel) {
    for (const Ladder& l : Ladders())
        if (l.panel == panel) return &l;
    return nullptr;
}

int32_t GodGearScore(const core::Player& role) {
    // Read down each column of the score table, left column first: the first name part
    // a piece's name holds decides its points.
    static const std::pair<const char*, int32_t> parts[] = {
        {"星光", 1},  {"沧溟", 2},  {"神舞", 3},  {"霸王", 4},   {"咸鱼", 6},   {"天仙", 8},
        {"金仙", 10}, {"玄仙", 12}, {"仙王", 15}, {"仙帝", 18},  {"超圣", 22},  {"绝圣", 25},
        {"霸圣", 28}, {"帝圣", 31}, {"神圣", 35}, {"神帝", 39},  {"至尊", 44},  {"主宰", 49},
        {"天道", 55}, {"轮回", 60}, {"往生", 65}, {"混沌", 70},  {"虚无", 75},  {"远古", 80},
        {"神魔", 85}, {"本源", 90}, {"神罚", 95}, {"永恒", 100}, {"砚川", 105}, {"浮舟", 110}};
    int32_t score = 0;
    // Each of the eight slots adds the points of at most one name part, the first match in the
    // order written, and a name without a match adds nothing. One "星光" and one "沧溟" piece make 3.
    // The player's list must hold at least eight entries.
    for (int slot = 0; slot < 8; ++slot) {
        const std::string& name = role.equipmentlist[slot].nickName;
        for (const auto& [part, points] : parts) {
            if (name.find(part) != std::string::npos) {
                score += points;
                break;
            }
        }
    }
    return score;
}

// Takes the first record with this id. A map without a record counts as zero clears, so Refusal
// can list it as 0/35 like the others.
float Clears(const core::Player& role, const std::string& mapId) {
    for (const core::LogCopy& c : role.logCopy)
        if (c.id == mapId) return c.addcount;
    return 0;
}

double MeasureOf(const core::Player& role, Measure m) {
    switch (m) {
        case Measure::CombatPower:
            return role.ce;
        case Measure::Kills:
        // Both measures read the kill count; the dungeon tiers get their clears from Refusal and
        // do not come here.
        case Measure::Dungeons:
            return role.Killcount();
        case Measure::Spent:
            // The balance counts down as the player spends, so the sign is turned: -300000 reads
            // as 300000 and meets the "30w" tier. A positive balance becomes negative and meets
            // none.
            return -static_cast<double>(role.MB);
        case Measure::Endless:
            return role.AnswerScore2;
        case Measure::Tower:
            return static_cast<double>(role.sky);
        case Measure::Vip:
            return role.Vip();
        case Measure::GodGear:
            return GodGearScore(role);
    }
    return 0;
}

// An empty string means the tier may be claimed; other text is the reason shown to the player. It
// does not look at whether the tier was claimed before, which ClaimTier checks itself.
std::string Refusal(const core::Player& role, const Ladder& ladder, const Tier& tier) {
    if (!tier.dungeons.empty()) {
        bool all = true;
        std::string lines;
        // Goes through the whole list even after one map falls short, so the message shows the
        // progress of every listed dungeon on its own line.
        for (const auto& [id, number] : tier.dungeons) {
            const float clears = Clears(role, id);
            if (clears < 35) all = false;
            if (!lines.empty()) lines += "\n";
            lines += to_string(number) + "副本" + Whole(clears) + "/35";
        }
        return all ? "" : "指定副本需要通关35次才可以领取\n当前已经完成：\n" + lines;
    }
    const double v = MeasureOf(role, ladder.measure);
    // Reaching the threshold exactly is enough. Past this line the switch just picks the wording
    // for the measure that fell short.
    if (v >= tier.threshold) return "";
    switch (ladder.measure) {
        case Measure::CombatPower:
            return "战力不足，无法领取";
        case Measure::Kills:
        case Measure::Dungeons:
            return "已击杀" + Whole(v) + "/" + Whole(tier.threshold);
        case Measure::Spent:
            return "签到后才会统计，消费不足，无法领取\n你当前消费总额为:" +
                   services::Services().screen().ConvertNum2(v);
        case Measure::Endless:
            return "无尽层数不足，无法领取\n当前无尽层数：" + Whole(v);
        case Measure::Tower:
            return "通天层数不足，无法领取\n当前通天层数：" + Whole(v);
        case Measure::Vip:
            return "VIP等级不足，无法领取\n当前VIP等级：" + Whole(v);
        case Measure::GodGear:
            return "神装分数不足\n当前进度为" + Whole(v) + "/" + Whole(tier.threshold);
    }
    return "";
}

// --- The member ladder ----------------------------------------------------------------

std::string GradeText(int32_t grade) {
    static const char* texts[] = {
        "你当前还没有会员，通过拯救萌新可免费获取",
        "白金会员：灵石获得数量增加10%, 签到额外获得灵石30, 帮派商店购买赠送10%, 攻防血加成2%, "
        "魔币获得数量增加20%, 每天签到额外获得魔币100, "
        "黑金10，盲盒1，牛排600，蛋炒饭600，咖喱600，青椒肉丝600，鱼香肉丝600",
        "铂金会员：灵石获得数量增加20%, 签到额外获得灵石50, 帮派商店购买赠送20%, 攻防血加成4%, "
        "魔币获得数量增加30%, 每天签到额外获得魔币200, "
        "黑金20，盲盒2，牛排1200，蛋炒饭1200，咖喱1200，青椒肉丝1200，鱼香肉丝1200",
        "王者会员：灵石获得数量增加30%, 签到额外获得灵石100, 帮派商店购买赠送30%, 攻防血加成6%, "
        "魔币获得数量增加50%, 每天签到额外获得魔币500, "
        "黑金30，盲盒3，牛排1800，蛋炒饭1800，咖喱1800，青椒肉丝1800，鱼香肉丝1800",
        "荣耀会员：灵石获得数量增加50%, 签到额外获得灵石200, 帮派商店购买赠送50%, 攻防血加成10%, "
        "魔币获得数量增加100%, 每天签到额外获得魔币1000, "
        "黑金50，盲盒5，牛排3000，蛋炒饭3000，咖喱3000，青椒肉丝3000，鱼香肉丝3000",
        "冠名大佬：灵石获得数量增加100%, 签到额外获得灵石500, 帮派商店购买赠送80%, 攻防血加成20%, "
        "魔币获得数量增加200%, 每天签到额外获得魔币5000, "
        "黑金80，盲盒8，牛排4800，蛋炒饭4800，咖喱4800，青椒肉丝4800，鱼香肉丝*4800"};
    std::string out = "当前会员等级为";
    // A grade outside 0 to 5 leaves the heading alone, which keeps the array from being read out
    // of range.
    if (grade >= 0 && grade <= 5) out += texts[grade];
    return out;
}

namespace {

// Writes the entry that Climb stores and compares as text. ReadPlainDate has to accept the same
// form, so change the two together.
std::string PlainDate(std::chrono::local_days d) {
    const std::chrono::year_month_day ymd{d};
    return to_string(int(ymd.year())) + "-" + to_string(unsigned(ymd.month())) + "-" +
           to_string(unsigned(ymd.day()));
}

// For messages to the player; nothing reads this form back.
std::string ChineseDate(std::chrono::local_days d) {
    const std::chrono::year_month_day ymd{d};
    return to_string(int(ymd.year())) + "年" + to_string(unsigned(ymd.month())) + "月" +
           to_string(unsigned(ymd.day())) + "日";
}

void SaveLocal() { services::Services().saves().SaveGame(false); }

// "yyyy-M-d" without leading zeros, as the climb record writes it.
std::optional<std::chrono::local_days> ReadPlainDate(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    char a = 0, b = 0;
    // All five fields must be read and both separators must be "-". An empty text or one with
    // another separator gives no date, though text after the day is not looked at.
    if (std::sscanf(text.c_str(), "%d%c%u%c%u", &y, &a, &m, &b, &d) != 5 || a != '-' || b != '-')
        return std::nullopt;
    const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m},
                                          std::chrono::day{d}};
    // Catches numbers that parse but name no day, such as 2024-2-30, before they are converted to
    // a day count.
    if (!ymd.ok()) return std::nullopt;
    return std::chrono::local_days{ymd};
}

}  // namespace

// Moves the member grade up by one step a day and returns the text to show, or an empty string for
// nothing. Each step appends its date and a "+" to artAttribute, so the number of pieces after
// splitting tells which step is next: an empty record gives one piece and step 1,
// "2024-3-1+2024-3-2+" gives three and step 3.
std::string Climb(core::Player& role, cal::GameTime now) {
    // A reference, so assigning it further down changes the player's record itself.
    int32_t& grade = role.xo.vip;
    if (grade == 5) return "你已领取完所有的福利";
    const std::chrono::local_days today = std::chrono::floor<std::chrono::days>(now);
    const std::string T = PlainDate(today);
    std::vector<std::string> parts;
    {
        std::size_t from = 0;
        for (;;) {
            const std::size_t at = role.artAttribute.find('+', from);
            parts.push_back(
                role.artAttribute.substr(from, at == std::string::npos ? at : at - from));
            if (at == std::string::npos) break;
            from = at + 1;
        }
    }
    const std::size_t L = parts.size();
    // A climb entry is the whole text between two "+": matching it whole keeps an
    // earlier "2024-3-1" from being taken for today's "2024-3-15" or the other way round.
    if (std::find(parts.begin(), parts.end(), T) != parts.end()) {
        if (L > 5) return "";
        // Five pieces with today among them mean the fourth step was made today, so the last one
        // is three days off; earlier steps open tomorrow. With three pieces on 2024-3-15 the
        // message names 2024年3月16日.
        const std::string next = ChineseDate(today + std::chrono::days(L == 5 ? 3 : 1));
        return std::string(L == 5 ? "" : "今天") + "已经领取过了\n" + next + "可领取下一档会员";
    }
    int32_t step = 0;
    std::string dialog;
    if (L == 1) {
        step = 1, dialog = "恭喜你成为白金会员";
    } else if (L == 2) {
        step = 2, dialog = "恭喜你成为铂金会员";
    } else if (L == 3) {
        step = 3, dialog = "恭喜你成为王者会员";
    } else if (L == 4) {
        step = 4, dialog = "恭喜你成为荣耀会员";
    } else if (L == 5) {
        // The record ends in "+", so the final piece is empty and the last date sits one before
        // it: with five pieces, parts[3].
        const std::optional<std::chrono::local_days> last = ReadPlainDate(parts[L - 2]);
        // An unreadable last date waits as if the fourth step were made today rather
        // than granting the top grade.
        const std::chrono::local_days opens = (last ? *last : today) + std::chrono::days(3);
        // The opening moment is midnight at the start of the third day after the fourth step. A
        // last date of 2024-3-4 opens the step at 2024-3-7 00:00, whatever hour the fourth was
        // claimed.
        if (now >= opens) {
            step = 5, dialog = "恭喜你成为冠名大佬";
        } else {
            SaveLocal();
            return "冠名大佬免费领取日期为" + ChineseDate(opens) + "后";
        }
    } else {
        SaveLocal();
        return "";
    }
    // Grade and date change together before the save, so the stored record does not hold one
    // without the other.
    grade = step;
    role.artAttribute += T + "+";
    SaveLocal();
    return dialog;
}

// --- The component ------------------------------------------------------------------

void Hall::Enable() {
    services::Services().cloud().UpdateNotice();
    if (engine::Node* node = ui::kit::At(kHall))
        services::Services().cloud().GoSeverEquipStrong(*node);
    const core::YCNotice* kn = services::Services().cloud().kn();
    // With no record to read, the hall stays open. A record that closes it brings up the
    // maintenance tip and hides the whole screen.
    if (kn && !kn->openActive) {
        Hub().ShowTip(kMaintenance);
        ui::kit::Show(kHall, false);
    }
}

void Hall::Init() {
    // A new game screen gets new door panels.
    engine::Node* node = ui::kit::At(kHall);
    if (node != screen_) {
        screen_ = node;
        // Emptying this blocks claims on the new screen until one of its panels has run LimitDate.
        suffix_.clear();
    }
    // Runs before GS, because it may hide the hall; GS then finds it hidden and leaves the menu
    // unbuilt.
    if (node && node->activeInHierarchy()) Enable();
    if (core::LiveRole::Find()) GS(true);
}

void Hall::GS(bool pass) {
    if (ui::kit::Shown(kHall)) GetSignTime(pass);
}

// Always recomputes menu_, but refills the buttons just when pass is true. The old mday goes back
// in because BuildMenu leaves it unchanged on days 11 to 20.
void Hall::GetSignTime(bool pass) {
    const cal::GameTime now = cal::Now();
    std::string label;
    const std::string holiday =
        activities::NewMethod2(cal::Month(now), cal::DayOfMonth(now), &label);
    menu_ = BuildMenu(now, core::LiveRole::Find() != nullptr, menu_.mday, holiday, label);
    if (pass) NewMethod();
}

namespace {

// Ties a button number to its places in the menu's texts and codes, which do not follow the same
// offset.
struct Entry {
    int32_t button, text, code;
};

std::vector<Entry> Entries() {
    std::vector<Entry> e;
    for (int32_t b = 1; b <= 30; ++b) {
        if (b == 9 || b == 23) continue;
        // Texts sit one below the button number throughout. Codes do so up to button 22 and match
        // the number from 24 on: button 22 uses text 21 and code 21, while button 24 uses text 23
        // and code 24.
        e.push_back({b, b - 1, b >= 24 ? b : b - 1});
    }
    return e;
}

}  // namespace

// Refills the main list from menu_ and may run again on the same screen: binding replaces the
// earlier handler, and the component checks below keep the games from being added twice.
void Hall::NewMethod() {
    SelectOther(1);
    for (const Entry& e : Entries()) {
        const std::string path = "Main/NormalLevelItem" + to_string(e.button);
        ui::kit::SetText(P(path), menu_.texts[e.text]);
        // Copied so the handler keeps the number by value; the vector of entries is gone by the
        // time the button is pressed.
        const int32_t button = e.button;
        ui::kit::Bind(
            P(path), [this, button] { OpenPanel(button); }, true);
        bool shown = menu_.codes[e.code] == 2;
        // The gift text is empty on days 11 to 20, unless Menu starts with one, and a button
        // without text stays hidden.
        if (e.button == 1) shown = shown && !menu_.texts[0].empty();
        ui::kit::Show(P(path), shown);
    }
    // The stake games and the nine-cell draw are set up once per game screen: each
    // panel node of a screen gets its component, and its setup, the first time only.
    if (engine::Node* panel = ui::kit::At(P(Panel(8)));
        panel && !panel->GetComponent<activities::IngotStakeGame>())
        panel->AddComponent<activities::IngotStakeGame>()->Init();
    if (engine::Node* panel = ui::kit::At(P(Panel(10)));
        panel && !panel->GetComponent<activities::NineCellDraw>())
        panel->AddComponent<activities::NineCellDraw>()->Init();
    if (engine::Node* panel = ui::kit::At(P(Panel(17)));
        panel && !panel->GetComponent<activities::GoldStakeGame>())
        panel->AddComponent<activities::GoldStakeGame>()->Init();
    // OpenPanel later opens this panel under the same name, so both strings have to match.
    if (engine::Node* panel = ui::kit::At(P(Panel(12))))
        services::Services().panels().Register("BattleOfXY", *panel);
}

// State 1 shows the button list and 0 the panel area; another value hides both. The panels are
// hidden in either case, so a door starts with none of the earlier ones left open.
void Hall::SelectOther(int32_t state) {
    ui::kit::Show(P("Main"), state == 1);
    ui::kit::Show(P("Node"), state == 0);
    for (int32_t n = 1; n <= 30; ++n)
        if (n != 23) ui::kit::Show(P(Panel(n)), false);
}

void Hall::LimitDate() {
    // Before any switch record has been read the hall counts as open, as the enabling
    // step does, so a claim never writes a key without its week.
    const core::YCNotice* kn = services::Services().cloud().kn();
    if (!kn || kn->openActive) {
        suffix_ = WeekSuffix(cal::Now());
    } else {
        Hub().ShowTip(kMaintenance);
    }
}

// Writes into panel 4, which stays on the screen as a page, unlike the hub's own ShowTip that the
// doors call for short hints. It is visible when the panel area is, so OpenPanel calls
// SelectOther(0) first.
void Hall::ShowTip(const std::string& tip) {
    ui::kit::SetText(P("Node/Panle_4/Text"), tip);
    ui::kit::Show(P("Node/Panle_4"), true);
}

// Hides direct children and leaves the panel itself alone. A compact ladder then shows just the
// buttons it binds, so slots without a tier stay hidden.
void Hall::CloseChild(int32_t n) {
    engine::Node* panel = ui::kit::At(P(Panel(n)));
    if (!panel) return;
    for (const auto& child : panel->children()) child->SetActive(false);
}

// Returns true when the bundle was granted and its key written. The caller's list is emptied on
// every path, so pass a copy if the rewards are needed again. The game is saved after a refusal
// too.
bool Hall::AddActiveProp(Rewards& article, const std::string& cdk, bool sb) {
    core::Player* role = core::LiveRole::Find();
    bool granted = false;
    if (sb && role) granted = GrantAll(article, cdk, *role);
    article.clear();
    SaveLocal();
    return granted;
}

// Works in two passes: it first looks up each item and asks the bag for room, then adds them. An
// unknown name or a full bag thus ends the claim before anything is given and leaves the key
// unwritten.
bool Hall::GrantAll(const Rewards& article, const std::string& cdk, core::Player& role) {
    std::vector<core::Item> items;
    for (const auto& [name, count] : article) {
        std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
        if (!item) {
            Hub().QuestionLog(29, "未知物品：" + name);
            return false;
        }
        items.push_back(std::move(*item));
    }
    services::Bag& bag = services::Services().bag();
    if (!bag.HasRoomFor(items, "背包已满，领取还需要")) return false;
    Hub().ShowRollTip("领取<color=purple>" + KeyName(cdk) + "</color>大礼包成功");
    for (std::size_t k = 0; k < items.size(); ++k) {
        // Items were pushed in the order of article, so one index fits both lists.
        const auto& [name, count] = article[k];
        // If the bag turns an item down, its lock and its tip are skipped and the loop goes on to
        // the next one.
        if (!bag.AddItem(&items[k], true, count, 161)) continue;
        if (name == "心法直升卷")
            if (core::Item* stack = bag.GetBagItem(name)) stack->lockItem = true;
        Hub().ShowRollTip("得到" + Hub().GetQualityColor(items[k]) + "*" + to_string(count));
    }
    // This entry is what Holds finds later, so it is the mark that the bundle has been taken.
    role.active.push_back(cdk);
    return true;
}

// Gives a one-time welfare for a level. Its mark goes into lr as the bare level number, with no
// week or day, so it does not come round again as the ladder claims do.
void Hall::NewMethod1(int32_t limitLV) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    std::string notice;
    if (const core::PGSave* n = services::Services().cloud().notice()) {
        // A notice that is absent or cannot be decrypted leaves the text empty. CheckNN then finds
        // a single part and returns 2, which ends in the refusal tip.
        auto text = core::EncryptionCode::TryDecrypt(n->playerData1);
        if (text) notice = text.value;
    }
    const std::string key = to_string(limitLV);
    const bool claimed = std::find(role->lr.begin(), role->lr.end(), key) != role->lr.end();
    // The level has to lie between the asked one and 350, both included: for limitLV 155, a player
    // at 155 or 350 passes and one at 351 does not.
    if (!claimed && CheckNN(notice) == 0 && role->level >= limitLV && role->level <= 350) {
        services::Catalogue& lib = services::Services().catalogue();
        std::optional<core::Item> a = lib.GetItem("玄星石", 0), b = lib.GetItem("极冰石胆", 0);
        // The welfare is written as claimed only when the bag takes both.
        if (!a || !b || !services::Services().bag().HasRoomFor({*a, *b}, "背包已满，领取还需要"))
            return;
        services::Services().bag().AddItem(&*a, true, 200, -1);
        services::Services().bag().AddItem(&*b, true, 40, -1);
        Hub().ShowTip("获得" + (a ? Hub().GetQualityColor(*a) : "玄星石") + "*200\n获得" +
                      (b ? Hub().GetQualityColor(*b) : "极冰石胆") + "*40");
        role->lr.push_back(key);
        SaveLocal();
        return;
    }
    Hub().ShowTip("不满足领取条件。\n新区福利，开区前90天可领取一件105升155神装升级材料");
}

// Swaps the button list for the panel area first, then shows the panel that belongs to the button.
// A number without a case leaves that area with no panel in it.
void Hall::OpenPanel(int32_t button) {
    SelectOther(0);
    const cal::GameTime now = cal::Now();
    switch (button) {
        case 1:
            return Copy_1();
        case 2:
        case 3:
        case 11:
        case 18:
        case 19:
        case 20:
        case 21:
            // The opening flag is true here, so the ladder's introduction is shown; the rebuild
            // after a claim passes false.
            return OpenLadder(*LadderOf(button), true);
        case 6:
            Hub().ShowTip("节假日会有多倍签到奖励，一般是3倍");
            return ShowTip(
                "签到可获取多倍奖励。签到奖励包括日常签到、月卡奖励和vip每日奖励。vip的签到倍数和活"
                "动的倍数"
                "可叠加，如vip4是3倍奖励，加上活动的3倍奖励，最终得到3+3=6倍");
        case 7:
            return ShowTip(
                "关于帮主：帮主和副帮主都需要找群主授予。其中帮主是vip积分最高者获得，副帮主是QQ群"
                "内较活跃的"
                "玩家。当帮派boss血量达到50%以下并且帮主或者副帮主的名字是<color=green>绿色</"
                "color>时，符合以"
                "上条件的玩家可以向群主申请更换。");
        case 8:
            Hub().ShowTip(
                "<color=orange>元宝</"
                "color>财神活动共9个档次，分别是18888、188888、\n1888888、8888888、"
                "18888888、28888888、\n58888888、88888888、128888888\n<color=red>"
                "必定参与的活动，稳赚不赔</color>");
            LimitDate();
            return ui::kit::Show(P("Node/Panle_8"), true);
        case 17:
            Hub().ShowTip(
                "<color=orange>金币</"
                "color>财神活动共9个档次\n分别是1兆、3兆、9兆、27兆、68兆、\n128兆、256兆、"
                "512兆、888兆\n<color=red>必定参与的活动，稳赚不赔</color>");
            LimitDate();
            return ui::kit::Show(P("Node/Panle_17"), true);
        case 10:
            Hub().ShowTip(
                "这是一个看脸的活动，首先看奖励的格子有没有想要的物品，有的话就一直点突破，运气好一"
                "次拿所有的奖"
                "励，运气不好上百万也拿不完，一般是在60w元宝左右");
            LimitDate();
            return ui::kit::Show(P("Node/Panle_10"), true);
        case 12:
            Hub().ShowTip(
                "襄阳活动是后期战力提升最快的途径之一，建议心法等级提高些或者209级后再参与");
            // Without the battle's own panel its hint is all the door shows.
            if (engine::Node* panel = ui::kit::At(P("Node/Panle_12"));
                !panel || panel->HoldsNothing())
                return Hub().ShowRollTip("尚未开放");
            ui::kit::Show(P("Node/Panle_12"), true);
            ui::kit::Show(P("Node/Panle_12/Dialog"), false);
            return services::Services().panels().Open("BattleOfXY");
        case 14:
            Hub().ShowTip(
                "棋局活动可一直重置且不花费元宝，但是每天只能获取三次奖励\n<color=green>"
                "需要每次都参与，否则会在之"
                "后的一次无法正常参与</color>");
            if (FiveChessPass(now)) {
                ui::kit::Show(P("Node/Panle_14"), true);
                return services::Services().panels().Open("FiveChess");
            }
            Hub().ShowRollTip("活动已经结束或者未开始");
            Hub().ShowRollTip("尝试签到后再进行操作");
            return Hub().ShowRollTip("【每周一、三、五】开放棋局活动");
        case 15: {
            core::Player* role = core::LiveRole::Find();
            if (!role) return;
            if (role->level < 150) {
                std::string opens;
                // The time shown is one hour after the first sign-in entry, so 10:00 there reads
                // as 11:00. With no entry or an unreadable one, the tip has a blank in its place.
                if (!role->log.signlist.empty())
                    if (auto t = cal::ReadDate(role->log.signlist[0]))
                        opens = cal::MinuteText(*t + std::chrono::hours(1));
                Hub().ShowTip("此功能将于 " + opens + " 开放并且等级需要达到150级");
                return;
            }
            if (WorldBoss(now)) {
                ui::kit::Show(P("Node/Panle_15"), true);
                return services::Services().panels().Open("Overload");
            }
            Hub().ShowRollTip("活动已经结束或者未开始");
            Hub().ShowRollTip("尝试签到后再进行操作");
            return Hub().ShowRollTip("【每周二、六】黄昏将会入侵");
        }
        case 16:
            return Copy_16();
        case 24:
            return Copy_24();
        default:
            return;
    }
}

void Hall::Copy_1() {
    const cal::GameTime now = cal::Now();
    const unsigned d = cal::DayOfMonth(now);
    // Names the gift window and becomes part of the claim key. Days 8 to 20 give an empty word.
    const std::string word = d < 8 ? "月初" : (d <= 20 ? "" : "月末");
    Hub().ShowTip(word + "福利\n只要登陆即可领取\n等级越高领取的数量就越多！");
    LimitDate();
    ui::kit::Show(P("Node/Panle_1"), true);
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    // Position of today within its window: the 5th gives 5 and the 23rd gives 3. It picks the one
    // button open today and also scales the reward.
    const int32_t n = static_cast<int32_t>(d <= 20 ? d : d - 20);
    // Holds the day's position as well as the week, so each gift day has its own key: the 23rd
    // gives "月末大礼包3" and the week suffix.
    const std::string key = word + "大礼包" + to_string(n) + suffix_;
    for (int32_t i = 0; i < 7; ++i) {
        std::string status;
        int32_t state = 0;  // 1 later, -1 past, 0 today
        if (i + 1 > n) {
            status = "<color=purple>(未领取)</color>", state = 1;
        } else if (i + 1 < n) {
            status = "<color=orange>(已过期)</color>", state = -1;
        } else {
            status =
                Holds(*role, key) ? "<color=red>(已领取)</color>" : "<color=green>(可领取)</color>";
        }
        // The date comes from the window's first day: with mday 21, the third button (i = 2) shows
        // the 23rd.
        const std::string text =
            to_string(cal::Month(now)) + "月" + to_string(i + menu_.mday) + "日" + status;
        // State and key are copied in as they were when the panel opened, while the player and the
        // claimed check are looked up again at each press, so a second press after a claim is
        // turned away.
        BindButton(Panel(1) + "/Node" + to_string(i + 1), text, [this, state, key, n] {
            core::Player* p = core::LiveRole::Find();
            if (!p) return;
            if (suffix_.empty()) return (void)Hub().ShowTip(kMaintenance);
            if (state == 1) return (void)Hub().ShowTip("还没到时间呢");
            if (state == -1) return (void)Hub().ShowTip("已经过期了");
            if (Holds(*p, key)) return (void)Hub().ShowTip("已经领取过了");
            // A thousand per position in the window, plus 13 per level for levels 400 to 999.
            // Position 3 at level 400 gives 3000 + 5200 = 8200. The level is truncated first, so
            // 399.9 gets no extra.
            int32_t count = 1000 * n;
            const int32_t lv = static_cast<int32_t>(std::trunc(p->level));
            if (lv >= 400 && lv <= 999) count += 13 * lv;
            Rewards r = {{"圣装碎片", count}, {"圣器碎片", count}};
            AddActiveProp(r, key, true);
        });
    }
}

void Hall::OpenLadder(const Ladder& ladder, bool opening) {
    if (opening) Hub().ShowTip(ladder.opening);
    LimitDate();
    ui::kit::Show(P(Panel(ladder.panel)), true);
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    // Has to come before the loop, which shows again just the slots that are in use.
    if (ladder.compact) CloseChild(ladder.panel);
    std::size_t n = 0;
    for (std::size_t k = 0; k < ladder.tiers.size(); ++k) {
        const Tier& tier = ladder.tiers[k];
        const std::string name = ladder.prefix + tier.label;
        std::size_t slot = k + 1;
        if (ladder.compact) {
            // Claimed tiers take no slot, so later ones move up: once the first is claimed, the
            // second sits on Node1. Ladders that are not compact keep each tier on its own node
            // and leave the claimed check to ClaimTier.
            if (Holds(*role, name + suffix_)) continue;
            // Stops when the panel's slots are full; the tiers left over appear as earlier ones
            // are claimed.
            if (n == ladder.buttons) break;
            slot = ++n;
        }
        const std::string button = Panel(ladder.panel) + "/Node" + to_string(slot);
        // The ladder and the tier are captured by reference, which holds because they live in the
        // static list of Ladders. The button path is a local string and must be copied.
        BindButton(button, name,
                   [this, &ladder, &tier, button] { ClaimTier(ladder, tier, button); });
    }
    if (ladder.compact && n == 0) Hub().ShowTip("已经领取所有奖励");
}

// Checks run from player to week to condition to bag, and each stops with its own message or
// silently. The key is built the same way as in OpenLadder, and the two must agree or a claimed
// tier would show up again.
void Hall::ClaimTier(const Ladder& ladder, const Tier& tier, const std::string& button) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    if (suffix_.empty()) {
        // The week is unknown while the hall is under maintenance: nothing is claimed.
        Hub().ShowTip(kMaintenance);
        return;
    }
    const std::string key = ladder.prefix + tier.label + suffix_;
    // Changes which message wins. Dungeon tiers report an earlier claim before looking at
    // progress; the others report missing progress first.
    const bool claimedFirst = ladder.measure == Measure::Dungeons;
    if (claimedFirst && Holds(*role, key)) return (void)Hub().ShowTip("已经领取过了");
    if (const std::string refusal = Refusal(*role, ladder, tier); !refusal.empty())
        return (void)Hub().ShowTip(refusal);
    if (Holds(*role, key)) return (void)Hub().ShowTip("已经领取过了");
    // A copy, because AddActiveProp empties the list it gets and the tier's own rewards must last
    // for later claims.
    Rewards r = tier.rewards;
    // A claim the bag refused leaves its key unwritten and counts nothing.
    if (!AddActiveProp(r, key, !tier.rewards.empty()) && !tier.rewards.empty()) return;
    if (ladder.measure == Measure::Vip) {
        role->shtc += 1;
        Hub().ShowRollTip("黑市购买次数+1");
    }
    // Hides the pressed button at once. On ladders that rebuild, the call after it then binds the
    // slots anew with the remaining tiers.
    if (ladder.compact) ui::kit::Show(P(button), false);
    if (ladder.rebuilds) OpenLadder(ladder, false);
}

// Neither handler uses the hall or suffix_: Climb keeps its own dates in the player's record, so
// the weekly reset does not touch the member grade.
void Hall::Copy_16() {
    ui::kit::Show(P(Panel(16)), true);
    BindButton(Panel(16) + "/Node13", "拯救萌新", [] {
        core::Player* role = core::LiveRole::Find();
        if (!role) return;
        const std::string dialog = Climb(*role, cal::Now());
        if (!dialog.empty()) Hub().ShowTip(dialog);
    });
    BindButton(Panel(16) + "/Cureent", "当前会员", [] {
        if (core::Player* role = core::LiveRole::Find()) Hub().ShowTip(GradeText(role->xo.vip));
    });
}

// Offers one bundle per name and day. The keys come from DailyKey and not from suffix_, so they
// turn over with the day number.
void Hall::Copy_24() {
    CloseChild(24);
    LimitDate();
    ui::kit::Show(P(Panel(24)), true);
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    const cal::GameTime now = cal::Now();
    int32_t n = 0;
    for (const char* name : {"白金会员", "铂金会员", "王者会员", "荣耀会员", "冠名大佬"}) {
        const std::string key = DailyKey(name, now);
        if (Holds(*role, key)) continue;
        // The number goes up just for unclaimed names, so the remaining bundles fill the nodes
        // from the first one on.
        const std::string button = Panel(24) + "/Node" + to_string(++n);
        BindButton(button, std::string(name) + "<color=red>[未领取]</color>", [this, key, button] {
            core::Player* p = core::LiveRole::Find();
            if (!p) return;
            if (Holds(*p, key)) return (void)Hub().ShowTip("已经领取过了");
            Rewards r = {{"圣装碎片", 20000}, {"圣器碎片", 20000}};
            // Read before the count goes up, so the date below is written with the first bundle
            // and kept after that.
            const bool first = p->xo.gmc == 0;
            // Counted only for a bundle the bag took.
            if (!AddActiveProp(r, key, true)) return;
            p->xo.gmc += 1;
            // Adds the same 20000 as each item count in the bundle; change them together if this
            // total is to keep matching.
            p->xo.szsp += 20000;
            if (first) p->xo.gmtime = cal::SlashDateText(cal::Now());
            ui::kit::Show(P(button), false);
        });
    }
    if (n == 0) Hub().ShowTip("已经领取了所有奖励");
}

}  // namespace activities
