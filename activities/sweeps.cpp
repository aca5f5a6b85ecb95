/*
 * Spends cards from the bag in large batches and pays the summed rewards at once. The service
 * methods either ask first through Confirm or go straight to TCB, TCC or TCS, which choose between
 * a batch and an ingot or note conversion. Batch does the checks and payments from the Kinds table
 * and reports through `counter` how many runs it made; Report then shows that number and saves.
 * The card exchange at the end uses the same dialog but its own checks.
 */
#include "activities/sweeps.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "items/ingot_notes.hpp"

namespace activities {

namespace {

services::Hub& Hub() { return services::Services().hub(); }

struct Line {
    const char* name;
    int32_t count;
};

// One batch: the card it spends, what it pays and how it reports.
struct Kind {
    const char* card;
    // Serves three purposes: the cards that must be held, the cards taken and the runs added to
    // the counter.
    int32_t size;
    const char* echo;
    // Totals for the whole batch, not for one run.
    std::vector<Line> lines;
    float ingots;
    float gold;
    float exp;
    int64_t kills;
    int64_t bossKills;
    const char* refusal;
};

// The position is the `which` of Batch: 0 for bosses, 1 for dungeons, 2 for secret realms. The
// table is static, so references to its entries stay valid.
const std::array<Kind, 3>& Kinds() {
    static const std::array<Kind, 3> kinds = {{
        {"BOSS刷新卡",
         500,
         "扫荡boss500次获得 ",
         {{"白虎宝珠", 190},
          {"朱雀宝珠", 190},
          {"玄武宝珠", 190},
          {"青龙宝珠", 190},
          {"天罚残页", 180},
          {"龙鳞", 900},
          {"空冥石", 3000},
          {"大魔石", 150},
          {"坦桑石", 1000},
          {"玄铁重剑", 10},
          {"打狗棒", 10},
          {"绣花针", 10},
          {"极冰石胆", 180},
          {"玄星石", 30}},
         2.6e7f,
         5e13f,
         1.2e14f,
         0,
         17500,
         "数量不足"},
        {"副本重置卡",
         300,
         "扫荡副本300次获得 ",
         {{"龙血石", 3600},
          {"龙鳞", 3600},
          {"玄武宝珠", 1800},
          {"白虎宝珠", 1800},
          {"朱雀宝珠", 1800},
          {"青龙宝珠", 1800},
          {"精金石", 10000},
          {"玄星石", 960},
          {"蛋炒饭", 1800}},
         -14000000.0f,
         2.808e13f,
         1.62e14f,
         3358800,
         270000,
         "副本刷新卡数量不足"},
        {"秘境刷新卡",
         200,
         "扫荡秘境200次获得 ",
         {{"天罚残页", 183600},
          {"龙鳞", 20800},
          {"龙血石", 21800},
          {"九级原石", 52},
          {"玄星石", 40}},
         5.67e7f,
         1e14f,
         2.68e14f,
         1499000,
         292200,
         "数量不足"},
    }};
    return kinds;
}

// Must equal the negative ingots of the dungeon entry above: this value guards the balance and
// lowers MB, while that one is what gets charged.
constexpr float kDungeonIngots = 14000000.0f;
constexpr float kTooManyIngots = 900000000.0f;

void Save() { services::Services().saves().SaveGame(false); }

// A card missing from the bag counts as 0, so callers can compare without a null test.
float Held(const char* name) {
    core::Item* stack = services::Services().bag().GetBagItem(name);
    return stack ? stack->count : 0.0f;
}

// Grants `count` of the library item named `name` (source code 1).
void Grant(const std::string& name, int32_t count, int type = 0) {
    std::optional<core::Item> item = services::Services().catalogue().GetItem(name, type);
    services::Services().bag().AddItem(item ? &*item : nullptr, true, count, 1);
}

// Shows `text` and makes the dialog's "Return" run `action`.
void Confirm(const std::string& text, std::function<void()> action) {
    engine::Node* dialog = Hub().ShowTip(text);
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    if (auto* button = ret ? ret->GetComponent<engine::Button>() : nullptr) {
        // Removing the old listeners first keeps whatever "Return" ran before from running along
        // with `action`.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener(std::move(action));
    }
}

void HideQuickBoss() {
    if (engine::Node* quick = services::Services().screen().FindNode("Other/Event/QuickBOSS"))
        quick->SetActive(false);
}

void Report(const std::string& text) {
    Hub().SetNoshowtip(false);
    Hub().ShowRollTip(text);
    Hub().ShowTip(text);
    Save();
}

}  // namespace

// Runs one batch in full or not at all. Both checks come before the first change, so after a
// refusal `counter`, cards and ingots are untouched and the caller reports 0 runs.
void Batch(int32_t which, int32_t& counter) {
    core::Player* role = core::LiveRole::Find();
    if (!role || which < 0 || which > 2) return;
    const Kind& kind = Kinds()[static_cast<std::size_t>(which)];
    const bool dungeon = which == 1;
    if (Held(kind.card) < static_cast<float>(kind.size) ||
        (dungeon && role->yB() < kDungeonIngots)) {
        // When a dungeon sweep lacks both cards and ingots, the message about ingots wins.
        Hub().ShowTip(dungeon && role->yB() < kDungeonIngots
                          ? "快速扫荡会默认购买6次副本，因此需要消耗1400万元宝"
                          : kind.refusal);
        HideQuickBoss();
        return;
    }
    counter += kind.size;
    services::Bag& bag = services::Services().bag();
    bag.AddItem(bag.GetBagItem(kind.card), false, kind.size, 1);
    for (const Line& line : kind.lines) {
        Grant(line.name, line.count);
        Hub().ShowRollTip(std::string("<color=blue>") + kind.echo + line.name + " *" +
                          std::to_string(line.count) + "</color>");
    }
    role->AddYB(kind.ingots, 1);
    // The ingots a dungeon sweep buys its runs with count as spending for the hall.
    if (dungeon) role->MB -= kDungeonIngots;
    role->AddGold(kind.gold, 1);
    role->AddExp(kind.exp, 1);
    // The flag tells the two tallies apart, true being the boss kills. The boss batch has 0
    // ordinary kills and skips this call.
    if (kind.kills) role->AddKillCount(kind.kills, false);
    if (kind.bossKills) role->AddKillCount(kind.bossKills, true);
    HideQuickBoss();
}

namespace {

// The boss and secret-realm sweeps: the conversion instead when ingots pile up.
void SweepOrConvert(int32_t which, const char* report) {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    int32_t count = 0;
    // Above 900 million ingots the press converts instead of sweeping: no cards are spent and the
    // report below names 0 runs. At exactly 900 million it still sweeps.
    if (role->yB() > kTooManyIngots) {
        Hub().ShowTip("元宝过多，已经自动转化为元宝票放在背包");
        items::NewMethod6();
    } else {
        Batch(which, count);
    }
    Report("扫荡" + std::to_string(count) + report);
}

}  // namespace

void TCB() { SweepOrConvert(0, "次BOSS成功"); }
void TCS() { SweepOrConvert(2, "次秘境成功"); }

// Sweeps if the ingots suffice, and otherwise tries to cash in notes. The two are exclusive, so a
// press that uses notes sweeps nothing and reports 0 runs.
void TCC() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    int32_t count = 0;
    if (role->yB() >= kDungeonIngots) {
        Batch(1, count);
    } else if (core::Item* notes = services::Services().bag().GetBagItem("10000元宝");
               notes && notes->count > 90001.0f) {
        // 90000 notes of 10000 ingots each make the 900 million named in the message.
        services::Services().bag().UseItem(*notes, 90000);
        Hub().ShowRollTip("<color=purple>使用元宝票成功，获得9亿元宝</color>");
    }
    Report("扫荡" + std::to_string(count) +
           "次副本成功，每次超级扫荡需要消耗1400万元宝用来购买副本次数");
}

// With `talk` set this only asks, and the sweep runs when "Return" is pressed; without it the
// sweep runs at once. CC and CS work the same way.
void SweepsService::CB(bool talk) {
    if (!talk) return TCB();
    Confirm(
        "是否要使用一键扫荡BOSS功能\n战力大于10亿才可以使用此功能，\n点击后消耗500张<color=orange>"
        "BOSS刷新卡</color>，\n直接获得500张卡的资源，\n按boss页面的所有boss计算\n<color=red>"
        "每次扫荡消耗500张</color>",
        [] { TCB(); });
}

void SweepsService::CC(bool talk) {
    if (!talk) return TCC();
    Confirm(
        "是否要使用一键扫荡副本功能\n等级大于241级才可以使用此功能，\n点击后消耗300张<color=orange>"
        "副本重置卡</color>，\n直接获得300张卡的资源，\n按副本页面的所有副本计算\n此扫荡会默认购买6"
        "次副本，因此需要消耗1400万元宝\n<color=red>每次扫荡消耗300张</color>",
        [] { TCC(); });
}

void SweepsService::CS(bool talk) {
    if (!talk) return TCS();
    Confirm(
        "是否要使用一键扫荡秘境功能\n战力大于10亿才可以使用此功能，\n点击后消耗200张<color=orange>"
        "秘境刷新卡</color>，\n直接获得200张卡的资源，\n按秘境页面的所有关卡计算\n<color=red>"
        "每次扫荡消耗200张</color>",
        [] { TCS(); });
}

namespace {

constexpr const char* kExchangeText =
    "签到重置卡换金刚符，1张签到重置卡可以换100张金刚符，幻境每2亿层200，3亿层300。每次兑换10张"
    "签到重置卡";

}  // namespace

void ExchangeDialog() {
    Confirm(kExchangeText, [] { Exchange(); });
}

// Trades ten cards per call. Each check returns before the bag is changed, so a refused exchange
// costs nothing.
void Exchange() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    services::Bag& bag = services::Services().bag();
    core::Item* cards = bag.GetBagItem("签到重置卡");
    if (!cards || cards->count <= 0.0f) {
        Hub().ShowTip("背包中没有足够的签到重置卡");
        return;
    }
    if (cards->count < 10.0f) {
        Hub().ShowTip("签到重置卡数量不足");
        return;
    }
    // Looked up before the cards are taken, so a missing catalogue entry does not use them up.
    std::optional<core::Item> talisman = services::Services().catalogue().GetItem("五行金刚符", 0);
    if (!talisman) {
        Hub().ShowTip("物品配置错误：未找到五行金刚符");
        return;
    }
    bag.AddItem(cards, false, 10, 1);
    // The ten cards give 1000 with maxzbHJ at 0, and 2 * 1000 + 1000 = 3000 at 200000000. Dividing
    // first keeps the intermediate value small.
    const int32_t amount = role->log.maxzbHJ / 100000000 * 1000 + 1000;
    bag.AddItem(&*talisman, true, amount, 1);
    Hub().ShowRollTip("兑换成功！使用10张签到重置卡获得" + std::to_string(amount) + "个五行金刚符");
    // Offers the next ten cards. This only shows the dialog again, so the calls do not nest:
    // Exchange runs anew when "Return" is pressed.
    ExchangeDialog();
}

}  // namespace activities
