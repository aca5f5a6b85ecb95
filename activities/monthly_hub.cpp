/*
 * Runs a menu of monthly offers: six packs that can be bought once each, and two sets of rewards
 * claimed against totals in the role's `mo` record. EnterNewAct turns the player away after the
 * month's closing date, otherwise binds the buttons and shows the menu, which Open swaps for one
 * panel. A pack passes through RegisterBuyYB, which asks, and YBBuyACT, which checks again and
 * charges; rewards are claimed straight from their buttons. A completed purchase or claim leaves
 * its trace in `mo` before the save, and that trace is what refuses a repeat.
 */
#include "activities/monthly_hub.hpp"

#include <array>
#include <functional>
#include <optional>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"

namespace activities {

namespace cal = services::calendar;
using std::to_string;

namespace {

constexpr const char* kHub = "Activity";

services::Hub& Hub() { return services::Services().hub(); }
std::string P(const std::string& rel) { return std::string(kHub) + "/" + rel; }

// `dishes` is the amount of each of the five dishes, so the first pack's 50 means 250 dishes in
// all. `priceText` is only displayed while `price` is checked and charged, so the two have to be
// changed together.
struct Pack {
    int32_t price;
    const char* priceText;
    int32_t dishes, shards, essence, blackGold;
};
constexpr std::array<Pack, 6> kPacks = {{{20000000, "2000万", 50, 20, 2, 2},
                                         {30000000, "3000万", 75, 30, 3, 3},
                                         {50000000, "5000万", 125, 50, 5, 5},
                                         {100000000, "1亿", 250, 100, 10, 10},
                                         {200000000, "2亿", 750, 300, 30, 30},
                                         {500000000, "5亿", 1250, 500, 50, 50}}};
const char* kDishes[5] = {"蛋炒饭", "牛排", "咖喱饭", "青椒肉丝", "鱼香肉丝"};

// Returns a reference into the role's record, so assigning to it marks the pack as bought. The
// index runs from 1 to 6 and is not checked here; both callers reject other values first.
int32_t& Flag(core::Player& role, int32_t index) {
    int32_t* flags[6] = {&role.mo.YB1, &role.mo.YB2, &role.mo.YB3,
                         &role.mo.YB4, &role.mo.YB5, &role.mo.YB6};
    return *flags[index - 1];
}

std::string Contents(const Pack& p) {
    return "食物包（蛋炒饭、牛排、咖喱饭、青椒肉丝、鱼香肉丝）" + to_string(p.dishes) +
           "、神器碎片" + to_string(p.shards) + "、神级精华" + to_string(p.essence) + "、黑金" +
           to_string(p.blackGold);
}

// A name the catalogue does not know reaches the bag as a null item and comes back as an empty
// optional, which Coloured then replaces with the plain name.
std::optional<core::Item> Grant(const std::string& name, int32_t count, int32_t source) {
    std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
    services::Services().bag().AddItem(item ? &*item : nullptr, true, count, source);
    return item;
}

std::string Coloured(const std::optional<core::Item>& item, const std::string& name) {
    return item ? Hub().GetQualityColor(*item) : name;
}

void CloudSave() { services::Services().saves().SaveGame(true); }

// The flag is needed beside the pointer: before the first binding `boundScreen` is null, and a hub
// that was not found would compare equal to it and pass for already bound.
bool bound = false;
const void* boundScreen = nullptr;

void ReturnBack() {
    ui::kit::Show(P("Main"), true);
    ui::kit::Show(P("Node"), false);
}

// The hub's buttons, bound once per game screen.
void Bind() {
    engine::Node* hub = ui::kit::At(kHub);
    // A new game screen brings a different hub node whose buttons have no listeners yet, so a
    // changed pointer leads to binding again.
    if (bound && hub == boundScreen) return;
    bound = true;
    boundScreen = hub;
    for (const char* n : {"4", "5", "6", "11"}) {
        const std::string panel = std::string("Panle_") + n;
        ui::kit::Bind(
            P(std::string("Main/NormalLevelItem") + n), [panel] { Open(panel); }, true);
        ui::kit::Bind(
            P("Node/" + panel + "/Return"), [] { ReturnBack(); }, true);
    }
    ui::kit::Bind(
        P("Main/NormalLevelItem9"), [] { ui::kit::Show(kHub, false); }, true);
    for (int32_t k = 1; k <= 6; ++k)
        ui::kit::Bind(
            P("Node/Panle_4/Node" + to_string(k)), [k] { RegisterBuyYB(k); }, true);
    const int32_t day[3] = {100, 200, 300};
    for (int32_t k = 1; k <= 3; ++k) {
        const int32_t t = day[k - 1];
        ui::kit::Bind(
            P("Node/Panle_5/Node" + to_string(k)), [t] { RegisterGangActive_Day(t); }, true);
    }
    // These values are both the button order and the claim thresholds. Each one needs a case in
    // RegisterGangActive_LongDay to pay anything; 8888 has none and ends in the default branch.
    const int32_t month[8] = {233, 365, 666, 888, 1088, 1688, 2022, 8888};
    for (int32_t k = 1; k <= 8; ++k) {
        const int32_t t = month[k - 1];
        ui::kit::Bind(
            P("Node/Panle_6/Node" + to_string(k)), [t] { RegisterGangActive_LongDay(t); }, true);
    }
}

}  // namespace

// The closing moment is 00:00 at the start of the 29th, or of the 27th in February, so that day
// itself is already outside except for its first instant. A fixed 29 would not be a valid date in
// a common-year February.
cal::GameTime End(cal::GameTime now) {
    const std::chrono::year_month_day today{std::chrono::floor<std::chrono::days>(now)};
    const unsigned last = unsigned(today.month()) == 2 ? 27 : 29;
    return std::chrono::local_days{today.year() / today.month() / std::chrono::day{last}};
}

// Splits the whole minutes left into days, hours and minutes. On 15 March at 10:30 there are 19530
// minutes until the 29th, shown as 13 days, 13 hours and 30 minutes. The parts turn negative after
// the closing moment, so EnterNewAct tests for that first.
std::string RemainingText(cal::GameTime now) {
    const auto left = std::chrono::duration_cast<std::chrono::minutes>(End(now) - now);
    const auto days = left.count() / (24 * 60);
    const auto hours = left.count() / 60 % 24;
    const auto minutes = left.count() % 60;
    return "返回上一级  <size=30><color=orange>   活动时间剩余" + to_string(days) + "天" +
           to_string(hours) + "小时" + to_string(minutes) + "分</color></size>";
}

void EnterNewAct() {
    const cal::GameTime now = cal::Now();
    if (End(now) < now) {
        Hub().ShowTip("活动已经结束，每个月的1号重置并开启此活动\n");
        return;
    }
    Bind();
    ui::kit::SetText(P("Main/NormalLevelItem9/Text"), RemainingText(now));
    ui::kit::Show(P("Main"), true);
    ui::kit::Show(P("Node"), false);
    ui::kit::Show(kHub, true);
}

// Only "Panle_5" has an entry condition. Its tip with the current total appears even when the role
// is then refused, and a refusal returns before any panel is switched, leaving the menu in view.
void Open(const std::string& name) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    if (name == "Panle_5") {
        Hub().ShowTip("3项奖励只能领取1个，请选择最高的进行领取，当前威力值：" +
                      to_string(role->mo.GWL1) + "/300\n威力值将会在签到后重置");
        if (role->level < 130 || role->log.signCount < 7) {
            Hub().ShowTip("130级开放活动");
            return;
        }
    }
    for (int n = 1; n <= 9; ++n) ui::kit::Show(P("Node/Panle_" + to_string(n)), false);
    ui::kit::Show(P("Main"), false);
    ui::kit::Show(P("Node"), true);
    ui::kit::Show(P("Node/" + name), true);
}

void RegisterBuyYB(int32_t index) {
    core::Player* role = core::LiveRole::Find();
    if (!role || index < 1 || index > 6) return;
    if (Flag(*role, index) >= 1) {
        Hub().ShowTip("限购中，可购买次数已经用完");
        return;
    }
    const Pack& p = kPacks[static_cast<std::size_t>(index - 1)];
    engine::Node* dialog = Hub().ShowTip("是否购买 福利礼包" + to_string(index) + " （" +
                                         p.priceText + "元宝）  \n礼包包含" + Contents(p));
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    if (auto* button = ret ? ret->GetComponent<engine::Button>() : nullptr) {
        // The dialog's own listeners are removed so that its button does nothing but buy. The new
        // one captures just the index, and YBBuyACT looks the role up again at the click, since
        // role and balance may have changed while the dialog was open.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([index] { YBBuyACT(index); });
    }
}

void YBBuyACT(int32_t index) {
    core::Player* role = core::LiveRole::Find();
    if (!role || index < 1 || index > 6) return;
    // The offer may be confirmed again after a purchase (a second offer dialog left
    // open): the month's flag decides here too.
    if (Flag(*role, index) >= 1) {
        Hub().ShowTip("限购中，可购买次数已经用完");
        return;
    }
    const Pack& p = kPacks[static_cast<std::size_t>(index - 1)];
    if (role->level < 90) {
        Hub().ShowTip("90级以上才可以参与此活动");
        return;
    }
    // The balance is a float. The six prices are all exactly representable as floats, so the casts
    // here and in the charge below lose nothing.
    if (role->yB() < static_cast<float>(p.price)) {
        Hub().ShowTip("元宝不足");
        return;
    }
    Flag(*role, index) = 1;
    // The grants are numbered in order: the dishes take 1 to 5, the shards 6, the essence 7 and
    // the black gold 8.
    int32_t source = 1;
    for (const char* dish : kDishes) Grant(dish, p.dishes, source++);
    Grant("神器の碎片", p.shards, source++);
    Grant("神级宝石精华", p.essence, source++);
    Grant("龙纹黑金", p.blackGold, source++);
    role->AddYB(-static_cast<float>(p.price), 1);
    Hub().ShowTip("消耗" + services::Services().screen().ConvertNum2(p.price) + "元宝购买成功获得" +
                  Contents(p));
    CloudSave();
}

void RegisterGangActive_Day(int32_t t) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    if (role->log.signCount < 7) {
        Hub().ShowTip("不满足领取条件");
        return;
    }
    if (role->mo.GWL1 < t) {
        Hub().ShowTip("不满足领取条件" + to_string(role->mo.GWL1) + "/" + to_string(t));
        return;
    }
    // These defaults are the reward for 100; the two lines below replace them for 200 and 300.
    std::pair<const char*, int32_t> a{"蛋炒饭", 100}, b{"咖喱饭", 100};
    if (t == 200) a = {"神壕礼包", 10}, b = {"神级宝石精华", 3};
    if (t == 300) a = {"神器の碎片", 188}, b = {"青椒肉丝", 288};
    const std::optional<core::Item> first = Grant(a.first, a.second, 1);
    const std::optional<core::Item> second = Grant(b.first, b.second, 2);
    // Dropping the total to 1 puts it below all three thresholds, so one claim uses up the other
    // two. With 250, the 200 reward can be taken and the 100 reward is then refused.
    role->mo.GWL1 = 1;
    Hub().ShowTip("获得" + Coloured(first, a.first) + "*" + to_string(a.second) + "\n获得" +
                  Coloured(second, b.first) + "*" + to_string(b.second));
    CloudSave();
}

void RegisterGangActive_LongDay(int32_t t) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    if (role->log.signCount < 7) {
        Hub().ShowTip("不满足领取条件");
        return;
    }
    // Claimed thresholds are appended to one string, such as "+233+666", and found by substring.
    // The plus sign stops a match in the middle of a number but not at its start: "+888" would
    // also be found in "+8888", which is never stored. A new threshold must not begin with the
    // digits of another.
    const std::string mark = "+" + to_string(t);
    if (role->mo.GActive.find(mark) != std::string::npos) {
        Hub().ShowTip("已经领取过了");
        return;
    }
    if (t >= role->mo.AGWL1) {
        Hub().ShowTip("不满足领取条件" + to_string(role->mo.AGWL1) + "/" + to_string(t));
        return;
    }
    const char* name = nullptr;
    int32_t count = 0;
    switch (t) {
        case 233:
            name = "蛋炒饭", count = 288;
            break;
        case 365:
            name = "咖喱饭", count = 288;
            break;
        case 666:
            name = "青椒肉丝", count = 288;
            break;
        case 888:
            name = "神器の碎片", count = 288;
            break;
        case 1088:
            name = "咖喱饭", count = 2022;
            break;
        case 1688:
            name = "青椒肉丝", count = 2022;
            break;
        case 2022:
            name = "神器の碎片", count = 2022;
            break;
        // Returning here skips the mark and the save, so a threshold without a reward is never
        // recorded as claimed.
        default:
            Hub().ShowTip("活动已经过期");
            return;
    }
    const std::optional<core::Item> item = Grant(name, count, 1);
    // Only the mark is written and the total stays as it is, so one total can open several
    // thresholds, each claimed separately.
    role->mo.GActive += mark;
    Hub().ShowTip("获得" + Coloured(item, name) + "*" + to_string(count));
    CloudSave();
}

}  // namespace activities
