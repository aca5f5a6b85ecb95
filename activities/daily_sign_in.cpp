/*
 * Pays the daily sign-in and, separately, the reward for time spent offline. Sign checks the
 * conditions and Sign2 does the work: it records today's date, grants the immediate items, renews
 * the daily counters through ResetCount and starts coroutines that pay the monthly cards and the
 * slower follow-up. The date goes into the list before the first grant, because it bars a second
 * payment and the later steps read the new count. Code that resumes after a wait looks the live
 * role up again, since DecryptTimer can put another object in its place.
 */
#include "activities/daily_sign_in.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "activities/benefit_rules.hpp"
#include "core/progression/number_text.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/services/settings.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace activities {

namespace cal = services::calendar;
using ui::kit::Show;

namespace {

services::Hub& Hub() { return services::Services().hub(); }
void Roll(const std::string& text) { Hub().ShowRollTip(text); }
// A missing item gives an empty text, so a log line can still be built when the catalogue has no
// entry.
std::string Colored(const std::optional<core::Item>& item) {
    return item ? Hub().GetQualityColor(*item) : std::string();
}
std::string I(int64_t n) { return std::to_string(n); }

// Null while no runtime is current, so callers test the pointer before they read or write a
// setting.
engine::Settings* Settings() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->services().settings : nullptr;
}

// Each stack takes one slot whatever its size, and a missing list counts as an empty bag. With 100
// slots and 97 stacks the result is 3; it can turn negative when the bag is over its limit.
int32_t FreeItemSlots(const core::Player& role) {
    const std::vector<core::Item>* stacks = services::Services().bag().itemList();
    const int64_t used = stacks ? static_cast<int64_t>(stacks->size()) : 0;
    return static_cast<int32_t>(static_cast<int64_t>(std::trunc(role.log.maxItemBagCount)) - used);
}

// `Player.ResetDay`: today joins the sign-in list and the stored count follows it.
void ResetDay(core::Player& role, const std::string& today) {
    role.log.signlist.push_back(today);
    // Counted after the push, so signCount includes today, while the n that Sign2 read earlier
    // does not. With n = 29, signCount becomes 30 and the every-30 step of ResetCount fires.
    role.log.signCount = GetSignt(role.log.signlist);
}

}  // namespace

// Looks the item up and hands it to the bag with the count and source number. The returned copy
// serves the caller's message; it is empty when the catalogue lacks the key, so it tells nothing
// about whether the bag took the item.
std::optional<core::Item> Grant(const std::string& key, int type, int32_t count, int32_t source) {
    std::optional<core::Item> item = services::Services().catalogue().GetItem(key, type);
    services::Services().bag().AddItem(item ? &*item : nullptr, true, count, source);
    return item;
}

std::string NewMethod2(unsigned month, unsigned day, std::string* label) {
    const std::string name = HolidayName(month, day);
    if (label) *label = HolidayLabel(name);
    // Written on ordinary days as well, so that the name of a past holiday does not stay in the
    // setting.
    if (engine::Settings* s = Settings()) s->SetString("HolidayRate", name);
    return name;
}

// Attaches the component to the screen node on first use and returns the same one afterwards.
// Without a screen node there is nothing to attach to, and callers get null.
DailySignIn* DailySignIn::Find() {
    engine::Node* host = services::Services().screen().ScreenNode();
    if (!host) return nullptr;
    auto* component = host->GetComponent<DailySignIn>();
    return component ? component : host->AddComponent<DailySignIn>();
}

// --- Sign-in --------------------------------------------------------------------------

void DailySignIn::Sign() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    // The checks run before anything is changed, so a refused player can come back later the same
    // day without having lost the sign-in.
    if (role->level < 35) {
        Roll(
            "签到会重置所有日常，为确保最大收益，建议等级升高，副本、boss和秘境打完再签到\n当前需要"
            "35级才可以签到");
        Show("SignPanel", false);
        return;
    }
    // Zero means an empty list. The cycle arithmetic needs a count of at least 1, so such a role
    // stops here.
    if (GetSignt(role->log.signlist) == 0) {
        Roll("签到异常");
        Show("SignPanel", false);
        return;
    }
    // Four free slots are refused and five are enough, matching the number in the message.
    if (FreeItemSlots(*role) <= 4) {
        Roll("背包空间不足\n至少需要5个格子才能领取");
        Show("SignPanel", false);
        return;
    }
    Sign2(true);
}

// With sure false this just refreshes the stored holiday name and pays nothing. With sure true it
// pays the day's sign-in, going back if today is already in the list.
void DailySignIn::Sign2(bool sure) {
    core::Player* found = core::LiveRole::Find();
    if (!found) return;
    core::Player& role = *found;
    const cal::GameTime now = cal::Now();
    if (cal::Year(now) <= 2017) {
        Hub().QuestionLog(7, "时间异常\n" + cal::MinuteText(now));
        Show("SignPanel", false);
        // Clearing the flag rather than returning lets the holiday setting still be written below;
        // the test on sure then ends the call.
        sure = false;
    }
    const int32_t h = HolidayFactor(NewMethod2(cal::Month(now), cal::DayOfMonth(now)));
    // Read before ResetDay adds today. The cycle day and the cumulative bonus are both defined on
    // this earlier count.
    const int32_t n = GetSignt(role.log.signlist);
    if (!sure) return;

    const std::string today = cal::DateText(now);
    // There is no wait between this search and ResetDay, so a second tap already finds today's
    // date in the list and pays nothing.
    if (std::find(role.log.signlist.begin(), role.log.signlist.end(), today) !=
        role.log.signlist.end()) {
        Show("SignPanel", false);
        Roll("你已经签到过了");
        return;
    }
    // Each line is shown on its own (a toast, a log line): each carries its whole colour,
    // or a tag left open or closing nothing would show as text.
    for (const char* line :
         {"<color=blue>❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤</color>",
          "<color=blue>❤❤❤❤❤❤❤开始发放每日签到奖励❤❤❤❤❤❤❤</color>",
          "<color=blue>❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤</color>", "---", "----", "-----"})
        Roll(line);
    Hub().SetNoshowtip(false);

    // Comes before the grants, as ResetCount and the follow-up depend on the new signCount and
    // list.
    ResetDay(role, today);
    const int32_t d = CycleDay(n);
    // One multiplier serves the daily items, the VIP items and the cards. On a day with holiday
    // factor 3, VIP 6 gets 3 + 6 / 3 + 2 = 7.
    const int32_t m = SignMultiplier(h, role.Vip());

    Grant("青椒肉丝", 0, m, 81);
    Grant(DayItemId(d), 1, m, 82);
    // True on cycle days 4, 9, 14, 19, 24 and 29, which pay pages on top of the crystals. Day 9
    // with m = 2 gives 2 * (4 + 2) = 12 crystals and 2 * (27 + 3) = 60 pages; the log line names
    // just the pages.
    if (d % 5 == 4) {
        Grant("6001336", 1, m * (d / 2 + 2), 83);
        const int32_t pages = m * (3 * d + 3);
        std::optional<core::Item> page = services::Services().catalogue().GetItem("天罚残页", 0);
        Roll("得到签到奖励*" + Colored(page) + I(pages));
        Grant("天罚残页", 0, pages, 84);
    } else {
        // The same formula as in the other branch: day 10 with m = 2 gives 2 * (5 + 2) = 14.
        const int32_t crystals = m * (d / 2 + 2);
        std::optional<core::Item> crystal = services::Services().catalogue().GetItem("6001336", 1);
        Roll("得到签到奖励*" + Colored(crystal) + I(crystals));
        Grant("6001336", 1, crystals, 83);
    }

    if (std::optional<Stone> stone = VipStone(role.Vip())) {
        // The switch governs the log lines alone; the items are granted either way.
        const bool logl = role.xo.logl;
        auto vipGrant = [&](const std::string& name, int32_t count, int32_t source) {
            std::optional<core::Item> item = Grant(name, 0, count, source);
            if (logl) Roll("得到VIP奖励" + Colored(item) + "*" + I(count));
        };
        vipGrant(stone->name, stone->count * m, 85);
        // VIP 6 on an ordinary day has m = 4, so it gets 8 * 4 = 32 stones and 6 * 4 = 24 of each
        // item below.
        const int32_t each = role.Vip() * m;
        // The six items take the source numbers 86 to 91 by their place in the list, so reordering
        // or inserting a name shifts the numbers of those after it.
        int32_t source = 86;
        for (const char* name : {"青龙宝珠", "朱雀宝珠", "白虎宝珠", "玄武宝珠", "龙鳞", "龙血石"})
            vipGrant(name, each, source++);
        Roll(logl ? "日志可在洞府中的设置中关闭" : "VIP奖励领取完毕，详细日志可在洞府中的设置开启");
    }

    // The multiplier is passed along because it belongs to this sign-in; the coroutines look up
    // the role themselves after their wait.
    if (role.cardlv) StartCoroutine(WaitCardA(m));
    if (role.cardLV) StartCoroutine(WaitCardB(m));

    // Since n leaves today out, the first bonus comes with the 31st sign-in: n = 30 gives key
    // 1-30+ and 30 pieces. The stored key stops a repeat on the days up to n = 59, and n = 60
    // opens 2-50+.
    if (std::optional<Cumulative> bonus = CumulativeBonus(n);
        bonus && role.log.signvip.find(bonus->key) == std::string::npos) {
        role.log.signvip += bonus->key;
        std::optional<core::Item> item = Grant("6001362", 1, bonus->count, 80);
        Roll("累计签到" + I(n) + "天奖励" + Colored(item) + "*" + I(bonus->count));
    }

    // Must follow ResetDay, whose signCount it tests, and precede the follow-up, because it sets
    // the cdk flag that DayGift uses up.
    ResetCount(role);

    if (engine::Settings* s = Settings()) s->SetInt("UpdateGang5", 1);
    Hub().SetNoshowtip(false);
    StartCoroutine(GetRankReward());
}

// --- Monthly cards --------------------------------------------------------------------

bool PayCard(core::Player& role, bool gold, int32_t m) {
    // These are references into the role, so assigning to them changes the role itself. Gold uses
    // the dates ending in 30 and cardlv, the other card those ending in 60 and cardLV; the two
    // flags differ only in letter case.
    std::string& startText = gold ? role.log.vipstartdate30 : role.log.vipstartdate60;
    const std::string& endText = gold ? role.log.vipenddate30 : role.log.vipenddate60;
    bool& active = gold ? role.cardlv : role.cardLV;
    const char* expired = gold ? "黄金月卡已经到期" : "钻石月卡已经到期";
    // A card with a missing or unreadable date cannot be paid: it ends, as a run-out card
    // does, rather than staying switched on without ever paying.
    const std::optional<cal::GameTime> last = cal::ReadDate(startText);
    const std::optional<cal::GameTime> end = cal::ReadDate(endText);
    if (!last || !end) {
        active = false;
        Roll(expired);
        return false;
    }
    // The start date works as a cursor that moves one day per payment, not to today, so days
    // without a sign-in do not use up the card. Flooring drops the time of day, which would
    // otherwise disturb the comparison with the end date.
    const cal::GameTime start = std::chrono::floor<std::chrono::days>(*last) + std::chrono::days(1);
    startText = cal::DateText(start);
    // The end day itself still pays. From a start on the 1st and an end on the 3rd, two payments
    // move the cursor to the 2nd and the 3rd; the next attempt reaches the 4th and switches the
    // card off.
    if (std::chrono::floor<std::chrono::days>(*end) < start) {
        active = false;
        Roll(expired);
        return false;
    }
    struct Row {
        const char* name;
        int32_t count;
        int32_t source;
        bool extra;
    };
    // Rows marked extra carry fixed counts and a label of their own, while the others scale with
    // m. With m = 4 the gold card gives 20 of the first item but still 5 of the first extra one.
    const std::vector<Row> rows =
        gold ? std::vector<Row>{{"10000元宝", 5 * m, 70, false}, {"龙鳞", 10 * m, 71, false},
                                {"龙血石", 10 * m, 72, false},   {"咖喱饭", m, 73, false},
                                {"青椒肉丝", 5, 79, true},       {"玄星石", 10, 79, true},
                                {"极冰石胆", 2, 79, true},       {"龙纹黑金", 1, 79, true},
                                {"神器の碎片", 2, 79, true}}
             : std::vector<Row>{{"10000元宝", 12 * m, 74, false}, {"青龙宝珠", 10 * m, 75, false},
                                {"朱雀宝珠", 10 * m, 76, false},  {"白虎宝珠", 10 * m, 77, false},
                                {"玄武宝珠", 10 * m, 78, false},  {"青椒肉丝", m, 79, false},
                                {"青椒肉丝", 10, 79, true},       {"玄星石", 30, 79, true},
                                {"极冰石胆", 6, 79, true},        {"龙纹黑金", 2, 79, true},
                                {"神器の碎片", 6, 79, true}};
    const std::string label = gold ? "得到黄金月卡奖励" : "得到钻石月卡奖励";
    const std::string extraLabel = gold ? "得到<color=#FF00DB>黄金月卡追加</color>奖励"
                                        : "得到<color=#FF00DB>钻石月卡追加</color>奖励";
    for (const Row& row : rows) {
        std::optional<core::Item> item = Grant(row.name, 0, row.count, row.source);
        if (role.xo.logl)
            Roll((row.extra ? extraLabel : label) + Colored(item) + "*" + I(row.count));
    }
    // The second argument picks the currency, as the two messages show. Both amounts are fixed and
    // do not grow with m.
    if (gold) {
        role.AddKillCount(static_cast<int32_t>(50000), false);
        Roll("获得黄金月卡每日福利：50000魂魄");
    } else {
        role.AddKillCount(static_cast<int32_t>(100), true);
        Roll("获得钻石月卡每日福利：100魔核");
    }
    return true;
}

// The role is looked up after the pause, so a role swapped or gone in the meantime is not paid
// through an old pointer.
engine::Task DailySignIn::WaitCardA(int32_t m) {
    co_await engine::WaitSeconds{1};
    if (core::Player* role = core::LiveRole::Find()) PayCard(*role, true, m);
}

// Waits a second longer than the gold card, which keeps the log lines of the two cards apart when
// both are active.
engine::Task DailySignIn::WaitCardB(int32_t m) {
    co_await engine::WaitSeconds{2};
    if (core::Player* role = core::LiveRole::Find()) PayCard(*role, false, m);
}

// --- The daily reset ------------------------------------------------------------------

void ResetCount(core::Player& role) {
    // Renews the role's daily limits and pays the items tied to the reset. It does not check
    // whether the day was already reset, so a further call would grant the items again; Sign2
    // calls it behind its date check.
    role.ResetCopy();
    role.ResetSecret();
    role.mo.HJcount = 70;
    role.mo.GDay = 0;
    role.mo.GWL1 = 0;
    // The cloud service's own reset, not the ResetDay above that records the date.
    services::Services().cloud().ResetDay();
    role.magicevent = "MAGIC";
    role.skycount = 10;
    role.log.battleGang = 2;
    role.log.battleHH = 4;
    role.mo.clear = true;
    // Uses the count with today in it, so it is set on the 5th, 10th and 15th sign-in and so on.
    if (role.log.signCount % 5 == 0) role.log.clearBag = true;

    // The member grade in xo.vip is a different number from the level that Vip() returns. Grades
    // outside 1 to 5 have no bundle and skip this block.
    if (std::optional<MemberBundle> bundle = MemberBundleOf(role.xo.vip)) {
        auto grant = [&](const char* name, int32_t count) {
            std::optional<core::Item> item = Grant(name, 0, count, 1);
            Roll(std::string("获得<color=orange>") + bundle->grade + "</color>签到奖励" +
                 Colored(item) + "*" + I(count));
        };
        grant("龙纹黑金", bundle->heijin);
        grant("龙珠盲盒", bundle->box);
        for (const char* dish : {"牛排", "蛋炒饭", "咖喱饭", "青椒肉丝", "鱼香肉丝"})
            grant(dish, bundle->dish);
    }

    // Paid to members and non-members alike, with 10 as the least amount. A score of 2600000 gives
    // 10 + 5 * 3 = 25.
    const int32_t fragments = ArtifactFragments(role.Vipscore2());
    std::optional<core::Item> fragment = Grant("神器の碎片", 0, fragments, 1);
    Roll("<color=blue>获得签到奖励" + Colored(fragment) + "*" + I(fragments) + "</color>\n");

    if (role.log.signCount % 30 == 0) role.log.gcd3 = 1;
    role.log.canClick = true;

    // Acts on the weekday of the running reset, so a step tied to a weekday on which no reset runs
    // is not made up for later.
    switch (cal::Weekday(cal::Now())) {
        case 2:
            role.log.bossCopy3 = "1";
            break;
        case 5:
            role.log.ol.clear();
            break;
        case 6:
            role.xo.mobai = false;
            role.log.bossCopy3 = "1";
            break;
        default:
            break;
    }

    role.log.donate = false;
    role.log.curzbHJ = role.log.curexpHJ = role.log.curgoldHJ = role.log.curybHJ =
        role.log.curvipHJ = 0;
    role.log.hhr.clear();
    // The product is cut before 10 is added: VIP 5 gives 11.65, so 11 + 10 = 21, and VIP 0 gives
    // 10.
    role.activity.maxnineCount =
        static_cast<int32_t>(std::trunc(static_cast<double>(role.Vip()) * 2.33)) + 10;
    role.activity.ninefrontfreencount = 5;
    role.log.Maxbuyfood(0);
    if (engine::Settings* s = Settings()) s->SetInt("NoShowNotice", 0);
    role.Alreadyenergy(0);
    role.activity.overloadreward = true;
    role.exchangeE = true;
    // Reopens the daily bundle, which DayGift pays and closes again during the follow-up.
    role.cdk = true;
    // The activity hall refreshes itself when shown.
    if (ui::kit::Shown("Role/Activity")) services::Services().activities().GS(false);
}

// --- The follow-up --------------------------------------------------------------------

// The rankings take a role from level 100 to 949 (the upload refuses any other).
static bool Rankable(const core::Player& role) { return role.level >= 100 && role.level <= 949; }

// Pays one reward for each of the five boards from the places stored in the role. It fetches
// nothing itself, so a fresher place counts only if it was stored before this call.
void RankRewards(core::Player& role) {
    struct Board {
        const char* name;
        int64_t place;
    };
    const Board boards[] = {{"等级榜", role.log.lv},
                            {"战力榜", role.log.ce},
                            {"通天塔", role.log.sky},
                            {"幻境", role.log.end},
                            {"无尽榜", role.log.ans}};
    // The hint to open a ranking and update it is for a role the rankings take, and
    // once: below that, or five times over, it points to a door that refuses.
    bool hinted = !Rankable(role);
    for (const Board& board : boards) {
        const RankPay pay = RankReward(board.place);
        std::optional<core::Item> crystal = Grant("6001336", 1, pay.a, 1);
        std::optional<core::Item> token = Grant("6001564", 1, pay.b, 155);
        // A place of 10010 is still paid, from the band of 100 and up: 48 crystals and 3 tokens.
        // It merely adds the hint.
        if (board.place == 10010 && !hinted) {
            Roll("需要点击对应的排行榜然后更新才会上传自己的排名");
            hinted = true;
        }
        const std::string head =
            std::string("获得") + board.name + "第" + I(board.place) + "名奖励:";
        if (role.xo.logl)
            Roll(head + Colored(crystal) + "*" + I(pay.a) + Colored(token) + "*" + I(pay.b));
        // Wrapping the name in std::string compares the characters; comparing two char pointers
        // would compare addresses. This board pays a third item, 63 + 16 = 79 pieces at place 1.
        if (std::string(board.name) == "无尽榜") {
            std::optional<core::Item> soul = Grant("6001249", 1, pay.b + 16, 151);
            if (role.xo.logl) Roll(head + Colored(soul) + "*" + I(pay.b + 16));
        }
    }
}

void DayGift(core::Player& role) {
    if (!role.cdk) {
        Roll("签到时候会自动领取，注意看签到的日志");
    } else {
        // Cleared before the grants, so that another call before the next reset gives just the
        // message.
        role.cdk = false;
        std::optional<core::Item> dish = Grant("鱼香肉丝", 0, 500, 1);
        Grant("10000元宝", 0, 10000, 1);
        Grant("玄星石", 0, 10000, 1);
        Grant("极冰石胆", 0, 2000, 1);
        Roll("得到每日福利" + Colored(dish) + "*500\n10000元宝*10000\n玄星石*10000\n极冰石胆*2000");
        Show("TopPanel/RankingPanel", false);
    }
    // Saves on both branches, so the rewards paid earlier in the follow-up are stored even when
    // the bundle was already taken.
    services::Services().saves().SaveGame(false);
}

void VIPGift(core::Player& role) {
    struct Row {
        int32_t stones;
        float coins;
        const char* tip;
    };
    static constexpr Row kRows[] = {
        {30, 100, "获得<color=#5E3939>白金会员</color>签到奖励灵石*30魔币*100"},
        {50, 200, "获得<color=#006BFF>铂金会员</color>签到奖励灵石*50魔币*200"},
        {100, 500, "获得<color=#FF5600>王者会员</color>签到奖励灵石*100魔币*500"},
        {200, 1000, "获得<color=#FF0000>荣耀会员</color>签到奖励灵石*200魔币*1000"},
        {500, 5000, "获得<color=#EE0099>冠名大佬</color>签到奖励灵石*500魔币*5000"},
    };
    const int32_t grade = role.xo.vip;
    // Guards the table index below. The grade is the same xo.vip that selects the bundle in
    // ResetCount, so a member receives both.
    if (grade < 1 || grade > 5) return;
    const Row& row = kRows[grade - 1];
    // The same name reads without an argument and writes with one, so the new total has to be
    // passed, whereas AddMB takes the increase.
    role.LingShi(role.LingShi() + row.stones);
    role.AddMB(row.coins);
    Roll(row.tip);
}

void GemEssenceGift(core::Player& role) {
    const std::optional<Essence> e = GemEssence(role.Vip(), role.Vipscore2());
    if (!e) return;
    // By the time the follow-up runs, the list already holds today. At VIP 10 with b = 3, a count
    // of 7 leaves 7 % 3 = 1, so the message announces 2 more days.
    const int32_t n = GetSignt(role.log.signlist);
    const std::string head = "<color=#FF00DB>当前是<color=red>vip" + I(role.Vip());
    if (role.Vip() < 13 && n % e->b != 0) {
        Roll(head + "</color>\n再签到<color=blue>" + I(e->b - n % e->b) +
             "天</color>可领取1个</color><color=orange>神级宝石精华和10个青椒肉丝</color>");
        return;
    }
    std::optional<core::Item> essence = Grant("神级宝石精华", 0, e->s, 1);
    std::optional<core::Item> dish = Grant("青椒肉丝", 0, 10 * e->s, 1);
    // In the table a is a multiple of b, so this extra falls on days that pay essence as well. At
    // VIP 10 it comes with every 15th sign-in.
    if (n % e->a == 0) Grant("星河紫砂", 0, e->t, 1);
    Roll(head + "</color>\n每<color=blue>" + (e->b == 1 ? std::string() : I(e->b)) +
         "天</color>可领取" + I(e->s) + "个</color>" + Colored(essence) + "、" + I(10 * e->s) +
         "个" + Colored(dish) + "<已经发放至背包-材料>");
    if (role.Vip() == 13)
        Roll(
            "<color=#FF00DB>vip达到13以上时，每100万积分可多领取一个<已经发放至背包-材料></color>");
}

void SendGift2(core::Player& role) {
    // Counts sign-ins, not calendar days, so a missed day delays the weekly gift without
    // forfeiting it.
    if (role.log.signCount % 7 != 0) return;
    // The dashes on both sides make the id match as a whole; without them id 12 would also be
    // found inside 123.
    if (Hub().hof().find("-" + role.id + "-") != std::string::npos) {
        std::optional<core::Item> dish = Grant("青椒肉丝", 0, 500, 1);
        Roll("<color=red>\n获得鸣人堂奖励" + Colored(dish) + "*500</color>");
    }
    const double score = role.Vipscore2();
    if (score > 500000) {
        // Each full million adds 50 to a base of 100: 2600000 gives 200 dishes and 20 packs. The
        // cap of 5000 is reached at 98 million.
        const int32_t a =
            static_cast<int32_t>(std::min<double>(std::floor(score / 1000000) * 50 + 100, 5000));
        std::optional<core::Item> dish = Grant("青椒肉丝", 0, a, 1);
        std::optional<core::Item> pack = Grant("神壕礼包", 0, a / 10, 1);
        Roll("<color=red>获得SVIP七天签到奖励" + Colored(dish) + "*" + I(a) + Colored(pack) + "*" +
             I(a / 10) + "</color>\n");
    }
}

void SendGift(core::Player& role) {
    const std::string today = cal::SlashDateText(cal::Now());
    // A second guard, apart from the sign-in list: today's date in gssCode means that the gifts
    // and the refill below were already given.
    if (role.log.gssCode.find(today) != std::string::npos) return;
    SendGift2(role);
    role.log.gssCode += today + "+";
    role.log.bossCopy2 = "1";
    role.log.bcCount = 3;
    role.log.bcHelp = 8;
    Roll("黑市购买次数已经重置，可继续购买");
    const BlackMarket market = BlackMarketRefill(role.Vipscore2());
    if (role.Vipscore2() > 400000) Roll("当前黑市次数最大为 " + I(market.c) + " 次");
    // The refill is added to what is left and then capped. With c = 502 and a maximum of 828, 600
    // left gives 1102 and so 828. Adding in 64 bits keeps the sum from overflowing before the cap
    // applies.
    role.shtc = static_cast<int32_t>(
        std::min<int64_t>(static_cast<int64_t>(role.shtc) + market.c, market.max));
    role.maxNum = market.max;
    struct Base {
        const char* id;
        int32_t count;
    };
    for (const Base& base : {Base{"6002022", 1}, Base{"6002000", 1}, Base{"6001496", 10}}) {
        std::optional<core::Item> item = Grant(base.id, 1, base.count, -1);
        Roll("-----获得极爽福利版本每日奖励 " + Colored(item) + "*" + I(base.count));
    }
}

// Runs the follow-up in steps with short pauses. A role pointer is not carried across a wait; a
// role missing at the first or the last lookup ends the coroutine, while the steps between are
// merely skipped.
engine::Task DailySignIn::GetRankReward() {
    // 1. The level ranking, waited for at most kRankWaitSeconds of real time: without a
    // reply the rewards are paid from the places stored by earlier fetches.
    auto answered = std::make_shared<bool>(false);
    // The callback holds the flag through a shared pointer because the reply may come after the
    // deadline, when this coroutine has moved on or ended. A reference to a local would then
    // dangle.
    const bool asked = services::Services().cloud().GetRank(
        1, [answered](int32_t, const std::vector<services::RankRow>&) {
            *answered = true;
            ui::kit::SetText("TopPanel/RankingPanel/Text", "排行榜-等级");
            Show("TopPanel/RankingPanel", true);
        });
    // If the request was not sent, no reply can come, so the wait is skipped and the stored places
    // are paid at once.
    if (asked) {
        engine::Runtime* rt = &runtime();
        const double deadline = rt->time().unscaledTime + kRankWaitSeconds;
        engine::WaitUntil replyOrDeadline{
            [answered, rt, deadline] { return *answered || rt->time().unscaledTime >= deadline; }};
        co_await replyOrDeadline;
    }
    {
        core::Player* role = core::LiveRole::Find();
        if (!role) co_return;
        if ((role->log.lv == 10010 || role->log.end == 10010) && Rankable(*role))
            Hub().ShowTip("需要点击右上角的更新才会有签到奖励");
        // 2. Rank rewards.
        RankRewards(*role);
    }
    co_await engine::WaitSeconds{0.2};
    // 3. Local save, the panel closes and the fight tab opens.
    services::Services().saves().SaveGame(false);
    // Closed after the local save, so the rank rewards are already stored when the player is moved
    // to the fight tab.
    Show("SignPanel", false);
    services::Services().screen().SelectDownFuction("Fight");
    co_await engine::WaitSeconds{0.2};
    // 4. The daily welfare bundle.
    if (core::Player* role = core::LiveRole::Find()) DayGift(*role);
    co_await engine::WaitSeconds{0.2};
    // 5. The rank upload, not awaited: only for a role the rankings take. Below that the
    // upload would answer a sign-in the player made with a refusal about rankings.
    if (const core::Player* role = core::LiveRole::Find(); role && Rankable(*role))
        services::Services().cloud().UpdateRank();
    co_await engine::WaitSeconds{0.2};
    // 6. The pauses in which the other rankings' fetches were once prepared.
    for (int k = 0; k < 5; ++k) co_await engine::WaitSeconds{0.2};
    // 7. The soaring realm's sweep belongs to that realm's panel, which runs it itself.
    co_await engine::WaitSeconds{0.2};
    // Nothing below waits again, so this one reference holds for the remaining gifts and the
    // closing save.
    core::Player* found = core::LiveRole::Find();
    if (!found) co_return;
    core::Player& role = *found;
    // 8. to 10.
    Roll("<color=blue>签到成功，奖励发放完毕，洞府里可以设置日志的开关</color>");
    VIPGift(role);
    GemEssenceGift(role);
    SendGift(role);
    // 11. Closing tips.
    for (const char* line : {"<color=red>❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤</color>",
                             "<color=red>❤❤❤❤❤❤❤每日签到奖励发放完毕❤❤❤❤❤❤❤</color>",
                             "<color=red>❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤❤</color>"})
        Roll(line);
    static constexpr std::array<const char*, 7> kFaces = {
        "<color=red>◝(⑅•ᴗ•⑅)◜..°♡</color>",          "<color=red>(*˘▿˘✽)</color>",
        "<color=red>(●＾∀＾)⊃凸凸⊂(＾∀＾○)</color>", "<color=red>୧((〃•̀ꇴ•〃))૭⁺✧</color>",
        "<color=red>Σ>―(〃°ω°〃)♡→</color>",         "<color=red>♡(*´∀｀*)人(*´∀｀*)♡</color>",
        "<color=red>( ⸝⸝⸝•_•⸝⸝⸝ )♡</color>"};
    engine::Random* random = runtime().services().random;
    // Without a random service the first face is used. The clamp keeps the index within the seven
    // entries whatever number comes back.
    const int pick = random ? random->Range(0, 7) : 0;
    Roll(std::string("新的一天也要元气满满喔") +
         kFaces[static_cast<std::size_t>(std::clamp(pick, 0, 6))]);
    for (const char* line : {"-----", "----", "---"}) Roll(line);
    // 12. The cloud save.
    services::Services().saves().SaveGame(true);
    Show("TopPanel/SettingPanel", false);
}

// --- The offline reward ---------------------------------------------------------------

void DailySignIn::DecryptTimer() {
    core::Player* found = core::LiveRole::Find();
    if (!found) return;
    core::Player& role = *found;
    if (role.log.exittime.empty()) return;
    // An exit time of 1970 was stamped while the game clock had no server time yet; the
    // version step right after this replaces it by the clock. It says nothing of when the
    // role was last played, so it pays nothing and, unlike a real anomaly, never costs the
    // role (which would otherwise be blanked at every entry, the stamp never being renewed).
    if (!ui::ScreenHub::IOS() && role.log.exittime.find("1970") != std::string::npos) return;
    const cal::GameTime now = cal::Now();
    const std::optional<cal::GameTime> last = cal::ReadDate(role.log.exittime);
    // A stored date that cannot be read, one before 2018 and a clock still at 2017 or earlier are
    // treated alike, since no trustworthy gap can be worked out from them. An unreadable date is
    // logged as its raw text.
    if (!last || cal::Year(*last) < 2018 || cal::Year(now) <= 2017) {
        Hub().QuestionLog(41, "时间异常，尝试重新进入游戏解决\n" +
                                  (last ? cal::MinuteText(*last) : role.log.exittime) + "\n" +
                                  cal::MinuteText(now));
        // A blank stand-in takes the role's place, marked so that no save path ever
        // writes it over the stored one; the player restarts the game.
        auto blank = std::make_shared<core::Player>();
        blank->invalid = true;
        core::LiveRole::Set(blank);
        Show("Panel", true);
        return;
    }
    const int64_t gap = (now - *last).count();
    // A negative gap, with the exit time ahead of the clock, lands here too and pays nothing.
    if (gap < 30) {
        Roll("欢迎回来...");
    } else {
        // Pay stops at 86400 seconds, one day, while the message below shows the full gap: after
        // three days it says 72 hours but pays for 24.
        const float s = static_cast<float>(std::min<int64_t>(gap, 86400));
        const float r = OfflineRate(role.level);
        const float exp = OfflineExp(r, s, role.maxExp);
        role.AddExp(exp, 157);
        const std::string expText = services::Services().screen().ConvertNum2(exp);
        // Paid per second of the capped time, so the role's Excessenergy value acts as a rate per
        // second.
        const float energy = s * role.Excessenergy();
        role.AddEnergy(energy, 139);
        const std::string text = "欢迎回来\n你最后一次在线时间为：\n" + cal::MinuteText(*last) +
                                 "\n离线" + I(gap / 3600) + "小时" + I(gap % 3600 / 60) + "分钟" +
                                 I(gap % 60) + "秒\n获得精力" +
                                 I(static_cast<int64_t>(std::trunc(energy))) +
                                 "点\n获得经验<color=red>" + expText + "</color>\n精力可以扫荡关卡";
        std::size_t from = 0;
        for (;;) {
            // Cuts the text at its line breaks so that each line becomes a toast of its own; the
            // last piece has no break after it and ends the loop. The dialog below gets the text
            // whole.
            const std::size_t at = text.find('\n', from);
            Roll(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
            if (at == std::string::npos) break;
            from = at + 1;
        }
        // Both the dialog and its title node may be absent, so each is tested before the title is
        // replaced.
        if (engine::Node* dialog = Hub().ShowTip(text)) {
            if (engine::Node* title = dialog->Find("Text (1)")) ui::kit::SetText(title, "欢迎回来");
        }
    }
    Roll(
        "<color=white><size=35>放置游戏，资源全开放，所有道具货币都可获取\n<color=orange>"
        "熬死大佬，你就是大佬！</color>\n遇到问题可以查看攻略或者加扣扣群</size></color>");
    // Adding zero seconds turns the day into a time in seconds, the form that GameTime has. From
    // this moment on the compensation below is no longer paid, and roles at level 1 get the
    // introduction instead.
    const cal::GameTime newRole =
        std::chrono::local_days{std::chrono::year{2025} / 5 / 1} + std::chrono::seconds(0);
    if (now >= newRole) {
        if (role.level == 1) {
            const std::string intro =
                "村里的希望哟，这可是村里最好的宝剑，带上它，解救村民与水火之中吧！看见村外的墓穴没"
                "，被几个盗墓贼和怪物占据了，如果你能"
                "活着回来，我会将村里最好的装备都给你。\n<color=orange>1.点击副本》墓穴》战斗\n2."
                "加入天山门派</color>\n";
            Roll(intro);
            // The introduction stays until its own buttons close it, read from the top.
            if (engine::Node* dialog = Hub().ShowTip(intro)) {
                if (auto* backdrop = dialog->GetComponent<engine::Button>())
                    backdrop->interactable = false;
                if (engine::Node* label = dialog->Find("Image/Text")) {
                    if (auto* text = label->GetComponent<engine::Text>())
                        text->alignment = engine::TextAlign::UpperLeft;
                }
            }
        }
        return;
    }
    // The mark in reward2 makes the compensation a one-time grant per role. It is searched for
    // inside each entry, so a longer entry containing it counts as well.
    for (const std::string& mark : role.reward2) {
        if (mark.find("202504096666") != std::string::npos) return;
    }
    Grant("签到重置卡", 0, 20, -1);
    Grant("攻击秘术", 0, 20, -1);
    role.reward2.push_back("202504096666");
    Hub().ShowTipALL("<color=green>获得更新补偿：签到重置卡*20，攻击秘术*20</color>");
}

}  // namespace activities
