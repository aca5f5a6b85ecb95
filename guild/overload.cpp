/*
 * Runs the boss event's panel: joining a fight, showing the ranking and claiming the reward.
 * JoinFight starts Attempt, which reads the shared record, fights on the role's own row, uploads
 * the result and hands the log to ShowLog for a timed replay. Rank and GetReward read the same
 * record through Read and first upload it when CycleCheck asks for that. The record and the cloud
 * component can change during a wait, so they are looked up again after each co_await that
 * precedes further use of them.
 */
#include "guild/overload.hpp"

#include <algorithm>
#include <cmath>

#include "cloud/login/login_role.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace guild {

namespace {

using ui::kit::Bind;
using ui::kit::Changed;
using ui::kit::SetText;
using ui::kit::Show;
namespace cal = services::calendar;

constexpr ui::kit::PathsUnder Path{Overload::kRoot};

services::Hub& Hub() { return services::Services().hub(); }

engine::Random* Rng() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->services().random : nullptr;
}

// The coloured names and counts of the bonus items, "、" between them.
std::string BonusList(const std::vector<dusk::Grant>& grants) {
    // The text opens with a line break because it is appended to a longer message; a name the
    // catalogue does not know is shown plain.
    std::string text = "\n";
    for (std::size_t i = 0; i < grants.size(); ++i) {
        std::optional<core::Item> item =
            services::Services().catalogue().GetItem(grants[i].name, 0);
        if (i > 0) text += "、";
        text += (item ? Hub().GetQualityColor(*item) : std::string(grants[i].name)) + "*" +
                std::to_string(grants[i].count);
    }
    return text;
}

// An unknown name reaches AddItem as a null item.
void Grant(const char* name, int32_t count, int32_t source) {
    std::optional<core::Item> item = services::Services().catalogue().GetItem(name, 0);
    services::Services().bag().AddItem(item ? &*item : nullptr, true, count, source);
}

}  // namespace

Overload* OverloadOfScreen() { return ui::kit::ComponentAt<Overload>(Overload::kRoot); }

cloud::LoginRole* Overload::Cloud() { return services::Services().Live<cloud::LoginRole>(); }

// Gives an empty list when the runtime, its resources or the text is missing, so callers need no
// check of their own.
std::vector<dusk::BossName> Overload::Names() {
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Resources* resources = rt ? rt->services().resources : nullptr;
    std::optional<std::string> text = resources ? resources->LoadText(kNames) : std::nullopt;
    return text ? dusk::ReadBossNames(*text) : std::vector<dusk::BossName>{};
}

void Overload::Dialog(const std::string& text) {
    lastText = text;
    Hub().ShowTip(text);
}

// The three button actions also call this, so they work and have pid even when started before the
// panel was shown.
void Overload::FirstShow() {
    if (shown_) return;
    shown_ = true;
    // The handlers hold a node handle instead of this, so a click arriving after the panel is gone
    // finds no component and does nothing.
    engine::NodeHandle self(node());
    auto on = [self](void (*act)(Overload&)) {
        return [self, act] {
            engine::Node* n = self.get();
            if (Overload* c = n ? n->GetComponent<Overload>() : nullptr) act(*c);
        };
    };
    Bind(Path("JoinFight"), on([](Overload& c) { c.JoinFight(); }), true);
    Bind(Path("GetReward"), on([](Overload& c) { c.StartCoroutine(c.GetReward()); }), true);
    Bind(Path("Rank"), on([](Overload& c) { c.StartCoroutine(c.Rank()); }), true);
    Bind(
        Path("Rank/Scroll View/Close"), [] { Show(Path("Rank/Scroll View"), false); }, true);
    Bind(
        std::string(kLog) + "/Return",
        [] {
            // Puts back the normal music that Attempt replaced with the battle track.
            if (cloud::LoginRole* cloud = Cloud()) cloud->PlayMusicByName("Normal");
            Show(kLog, false);
            Changed();
        },
        true);
    if (cloud::LoginRole* cloud = Cloud()) pid = std::to_string(cloud->pdd.roleId);
}

void Overload::JoinFight() {
    FirstShow();
    const core::Player* role = core::LiveRole::Find();
    if (!role) return;
    if (role->level > dusk::kTopLevel) {
        Dialog("等级超过650级，无法参与此活动");
        return;
    }
    // The button is switched off even when an attempt was already started; joined is what blocks
    // the second one.
    if (engine::Node* n = ui::kit::At(Path("JoinFight")))
        if (auto* button = n->GetComponent<engine::Button>()) button->interactable = false;
    if (joined) return;
    // Set before the entry conditions, so a role that fails them has used its try on this
    // component as well.
    joined = true;
    if (role->ce < 1.5e6 || role->level < dusk::kJoinLevel || role->log.signCount <= 2) return;
    // Read reports success when a record is present after the fetch. Clearing the old one first
    // makes a failed fetch show up as a failure instead of a fight on stale data.
    if (cloud::LoginRole* cloud = Cloud()) cloud->wb.reset();
    log_.Append("-----");
    StartCoroutine(Attempt());
    Changed();
}

// The task returns no value, so the result goes through a shared flag that outlives the
// suspension; it stays false on each early exit.
engine::Task Overload::Read(std::shared_ptr<bool> ok) {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    co_await cloud->GetOverloadIEnumerator();
    cloud = Cloud();
    if (!cloud || !cloud->wb) co_return;
    *ok = true;
}

engine::Task Overload::Attempt() {
    auto ok = std::make_shared<bool>(false);
    co_await Read(ok);
    cloud::LoginRole* cloud = Cloud();
    if (!*ok || !cloud) co_return;
    core::WorldBoss& wb = *cloud->wb;
    const cal::GameTime now = cal::Now();
    const int weekday = cal::Weekday(now);
    const std::string today = dusk::DateText(cal::Year(now), cal::Month(now), cal::DayOfMonth(now));
    // The checks run from the record's general state down to the role's own, and nothing on the
    // role or its row changes until they pass. The three "beaten" dialogs differ in their number
    // of exclamation marks, which tells which check refused.
    if (wb.sw) co_return Dialog(dusk::kMaintenance);
    if (std::find(wb.timer.begin(), wb.timer.end(), today) != wb.timer.end())
        co_return Dialog("黄昏已经被击退，快去领取奖励吧！！！");
    if (dusk::CycleCheck(wb, weekday)) {
        co_await cloud->UpdateOverloadEnumerator();
        cloud = Cloud();
        if (!cloud || !cloud->wb) co_return;
    }
    // Taken afresh because the update above may have replaced the record that wb refers to.
    core::WorldBoss& record = *cloud->wb;
    if (!record.output) co_return Dialog("黄昏已经被击退，快去领取奖励吧！");
    if (dusk::RewardDay(weekday)) co_return Dialog("黄昏已经被击退，快去领取奖励吧！！");
    if (record.mIndex <= 0)
        co_return Dialog(
            "你来晚了\nBOSS已经被击败\n出现这种情况的原因如下\n网络延迟，其他玩家也正在参与\n"
            "长时间没有刷新页面");
    core::Player* role = core::LiveRole::Find();
    engine::Random* random = Rng();
    if (!role || !random) co_return;
    // Zero still passes, so a counter at 1 allows two fights: one at 1, one at 0, and -1 is
    // refused.
    if (role->log.battleHH < 0) co_return Dialog("签到之后才可以参与攻打，每次活动只能打2次");
    Show(kLog, true);
    Show(Path("Rank/Scroll View"), false);
    core::GangGroup made(*role);
    made.id = pid;
    made.server = std::to_string(cloud->pdd.areaId);
    // mg is a reference into the record. No co_await may come between here and EndFight, or the
    // row could be replaced while it is in use.
    core::GangGroup& mg = dusk::EnterRow(record, made);
    const std::optional<cal::GameTime> last = cal::ReadDate(mg.aAttack);
    // A missing or unreadable last attack counts as infinitely long ago.
    const int64_t since =
        last ? std::chrono::duration_cast<std::chrono::seconds>(now - *last).count() : INT64_MAX;
    const char outcome = dusk::AttemptOutcome(record, mg, since);
    if (outcome != 'C') {
        const std::string text =
            outcome == 'A'
                ? dusk::CooldownText(record,
                                     cal::MinuteText(*last + std::chrono::seconds(record.resetcd)))
                : dusk::ActionsUsedText(record);
        log_.Append(text);
        co_return Dialog(text);
    }
    // The fight.
    mg.aAttack = cal::MinuteText(now);
    mg.dayHit = 0;
    mg.dayCount = 0;
    const dusk::Boss boss = dusk::BossOf(record, Names(), record.copyLV);
    SetText(std::string(kLog) + "/BG/Text", boss.introduce);
    log_.Clear();
    log_.SetExperience(role->exp, role->maxExp);
    // Must precede Prepare, which draws the role's bar from hp.
    role->hp = role->maxHp2;
    bossMax_ = boss.maxHp2;
    roleMax_ = role->maxHp2;
    log_.Prepare("Lv." + WholeText(role->level) + " " + role->nickName + "[" + role->artstr + "]",
                 "Lv." + std::to_string(boss.level) + " " + boss.nickName + "[BOSS]", role->hp,
                 role->maxHp2, boss.hp, boss.maxHp2);
    // The fight works on a copy of the role's values. The five it hands back are written to the
    // role by hand below, so a further value changed by the fight needs a line there too.
    dusk::Fighter fighter;
    fighter.level = role->level;
    fighter.ce = role->ce;
    fighter.attack2 = role->attack2;
    fighter.maxHp2 = role->maxHp2;
    fighter.tfhit = role->tfhit;
    fighter.yzyyhit = role->yzyyhit;
    fighter.dgjjhit = role->dgjjhit;
    fighter.diehit = role->diehit;
    fight = dusk::FightBoss(mg, boss, fighter, *random);
    role->hp = fighter.hp;
    role->tfhit = fighter.tfhit;
    role->yzyyhit = fighter.yzyyhit;
    role->dgjjhit = fighter.dgjjhit;
    role->diehit = fighter.diehit;
    // The fight's end.
    netError = true;
    role->log.battleHH -= 1;
    // EndFight receives the record and the row together; a copy keeps the row's values independent
    // of the record that holds it.
    const core::GangGroup own = mg;
    // The closing line joins the log, so ShowLog replays it last.
    fight.log.push_back(dusk::EndFight(record, fight, own, pid, boss.nickName, today,
                                       cal::Month(now), cal::DayOfMonth(now)));
    if (fight.state == 1) role->lastOv += 1;
    // The shared record goes up before the local save, and mg and record are not used after this
    // wait.
    co_await cloud->UpdateOverloadEnumerator();
    if (cloud::LoginRole* c = Cloud()) c->PlayMusicByName("Battle");
    services::Services().saves().SetSave(true);
    services::Services().saves().SaveGame(true);
    StartCoroutine(ShowLog());
}

// Replays the finished fight; the result is already booked, so stopping here loses display lines
// and the last save, not the outcome. Entry 0 is skipped, and 101 entries take about 7 seconds.
engine::Task Overload::ShowLog() {
    for (std::size_t i = 1; i < fight.log.size(); ++i) {
        co_await engine::WaitSeconds{0.07};
        UpdateUI(i);
    }
    for (const char* line :
         {"----", "每天可以攻打2次", "第一次随便打", "第二次最好在boss血量60%以下"}) {
        co_await engine::WaitSeconds{0.05};
        log_.Append(line);
    }
    co_await engine::WaitSeconds{0.05};
    log_.Append("触发越战越勇技能后血量越少伤害越高");
    log_.Append("----");
    co_await engine::WaitSeconds{0.05};
    log_.Append("----");
    co_await engine::WaitSeconds{0.05};
    log_.Append("----");
    services::Services().saves().SetSave(true);
    services::Services().saves().SaveGame(false);
}

void Overload::UpdateUI(std::size_t index) {
    if (index == 0 || index >= fight.log.size()) return;
    if (fight.logvalue.size() >= index) {
        float v = fight.logvalue[index - 1];
        // A remainder below one point is drawn as an empty bar.
        if (v < 1) v = 0;
        if (index % 2 == 1)
            log_.SetBar(true, std::min(v, bossMax_), bossMax_);
        else
            log_.SetBar(false, std::min(v, roleMax_), roleMax_);
    }
    log_.Append(fight.log[index]);
}

// Opens the list before the read, so the player sees it at once and the text follows when the
// record arrives.
engine::Task Overload::Rank() {
    FirstShow();
    Show(Path("Rank/Scroll View"), true);
    Changed();
    auto ok = std::make_shared<bool>(false);
    co_await Read(ok);
    cloud::LoginRole* cloud = Cloud();
    if (!*ok || !cloud) co_return;
    if (dusk::CycleCheck(*cloud->wb, cal::Weekday(cal::Now()))) {
        co_await cloud->UpdateOverloadEnumerator();
        cloud = Cloud();
        if (!cloud || !cloud->wb) co_return;
    }
    const core::WorldBoss& wb = *cloud->wb;
    if (wb.sw) co_return Dialog(dusk::kMaintenance);
    const std::vector<dusk::BossName> names = Names();
    const dusk::Boss current = dusk::BossOf(wb, names, wb.copyLV);
    SetText(std::string(kLog) + "/BG/Text", current.introduce);
    log_.Clear();
    int32_t height = 120;
    const std::string text =
        dusk::RankText(wb, pid, dusk::BossOf(wb, names, int64_t{wb.copyLV} + 1),
                       dusk::BossOf(wb, names, int64_t{wb.copyLV} + 2), &height);
    lastText = text;
    const std::string content = Path("Rank/Scroll View/Viewport/Content");
    SetText(content + "/Text", text);
    // RankText reports the height its text needs through the pointer; the content box takes it so
    // that the list scrolls to the end.
    if (engine::Node* box = ui::kit::At(content)) box->size.y = static_cast<float>(height);
    Changed();
}

engine::Task Overload::GetReward() {
    FirstShow();
    if (netError) {
        Hub().ShowRollTip("请重进游戏尝试");
        co_return;
    }
    const core::Player* live = core::LiveRole::Find();
    // The digit at the end of the "nothing to claim" dialogs tells the refusals apart: 3 for the
    // level, 2 for a reward already claimed.
    if (!live || live->level < dusk::kJoinLevel) co_return Dialog("没有可领取的奖励3");
    auto ok = std::make_shared<bool>(false);
    co_await Read(ok);
    cloud::LoginRole* cloud = Cloud();
    if (!*ok || !cloud) co_return;
    if (cloud->wb->sw) co_return Dialog(dusk::kMaintenance);
    const cal::GameTime now = cal::Now();
    if (dusk::CycleCheck(*cloud->wb, cal::Weekday(now))) {
        co_await cloud->UpdateOverloadEnumerator();
        cloud = Cloud();
        if (!cloud || !cloud->wb) co_return;
    }
    // Looked up again because live dates from before the waits. No co_await follows, so of two
    // claims started together the later one sees what the first has marked.
    core::Player* role = core::LiveRole::Find();
    engine::Random* random = Rng();
    if (!role || !random) co_return;
    const std::string key = dusk::ClaimKey(cal::DaysSinceEventEpoch(now));
    if (role->log.ol.find(key) != std::string::npos) co_return Dialog("没有可领取的奖励2");
    services::GameServices& s = services::Services();
    const std::optional<double> hours = cloud->HoursSinceFirstSignIn();
    // A role within 168 hours (seven days) of its first sign-in, or without a known time, gets the
    // newcomer's gift instead of the reward. Moving bossCopy3 from "1" to "2" makes that gift a
    // single one; with another value nothing is granted, but the save and the page change still
    // run. The day's key is not marked on this path.
    if (!hours || *hours < 168) {
        std::string text;
        if (role->log.bossCopy3 == "1") {
            role->log.bossCopy3 = "2";
            const std::vector<dusk::Grant> bonus = dusk::BonusOf(random->Range(1, 9));
            for (const dusk::Grant& g : bonus) Grant(g.name, g.count, 1);
            Grant("3级黄昏礼包", 1, -1);
            text = BonusList(bonus);
        }
        s.saves().SetSave(true);
        s.saves().SaveGame(false);
        s.screen().SelectDownFuction("Fight");
        Hub().ShowRollTip(text);
        co_return Dialog(text);
    }
    // Marks the day as claimed ahead of the grants; the key check above looks for it in this
    // string.
    role->log.ol += "-" + key + "-";
    Grant("1级黄昏礼包", 1, -1);
    Grant("3级黄昏礼包", 1, -1);
    // Worked out before AddExp, since gaining experience may change the level and maxExp it is
    // based on.
    const float e = dusk::ClaimExp(role->level, role->maxExp);
    role->AddExp(e, -1);
    // The announced "金币+20%" pays its figure: the gold multiplier times nothing.
    const float gold = role->speGold * 0;
    role->AddGold(gold, -1);
    std::string bonus;
    if (role->log.bossCopy3 == "1") {
        role->log.bossCopy3 = "2";
        // The set is fixed here, while the newcomer's path draws one at random; both share the
        // bossCopy3 mark, so a role gets one or the other.
        const std::vector<dusk::Grant> grants = dusk::BonusOf(1);
        for (const dusk::Grant& g : grants) Grant(g.name, g.count, 1);
        bonus = BonusList(grants);
    }
    std::string first = "1级黄昏礼包";
    if (std::optional<core::Item> item = s.catalogue().GetItem(first, 0))
        first = Hub().GetQualityColor(*item);
    const std::string text =
        "<color=red>修真者们齐心协力打败了Lv." + std::to_string(cloud->wb->numberOfWIN.size()) +
        "黄昏，你</color>\n获得经验：" + ui::UIManager::ConvertNum2(e * role->speExp) +
        "、获得金币：" + WholeText(gold) + "\n获得排名奖励：" + first + "*1\n" +
        "恭喜修真者们击杀了黄昏，天道将会按功德给予参与的修真者奖赏<color=#"
        "00ff00>3级黄昏礼包</color>*1，金币+20%，" +
        bonus;
    s.saves().SetSave(true);
    s.saves().SaveGame(false);
    s.screen().SelectDownFuction("Fight");
    Dialog(text);
}

}  // namespace guild
