/*
 * Runs the sea boss panel in the game. `Open` reads the shared record, `OpenPanel` keeps a local
 * copy and draws it, and `StartFight` computes the whole fight before anything is sent.
 * `UpdateNiHongIE` then writes the result into a freshly read record and pays only after the
 * upload was accepted; `ShowLog` plays the stored turns back last. The steps share `monster`,
 * `hitlist` and `allhit`, so a fight needs a record that has been read first.
 */
#include "partner/sea_boss.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "cloud/login/login_role.hpp"
#include "combat/fight_ui.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/config/load_config.hpp"
#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "partner/battle.hpp"
#include "partner/sea_boss_rules.hpp"
#include "partner/shell.hpp"

namespace partner {

namespace {

namespace cal = services::calendar;

// This lookup and the next can come back null, so callers look up at the moment of use and test
// the result.
cloud::LoginRole* Cloud() { return services::Services().Live<cloud::LoginRole>(); }
PartnerBattle* FightScreen() { return services::Services().Live<PartnerBattle>(); }

// The level is a float and is cut toward zero, so 120.9 shows as "120".
std::string Level(float level) { return std::to_string(static_cast<int64_t>(std::trunc(level))); }

// The record of a login's JSON; none, with the reason shown, when it does not read.
std::optional<core::NiHongBOSS> ReadRecord(const std::string& json) {
    // A failed parse shows its reason here, so callers need only stop on an empty result.
    core::NiHongBOSS record;
    if (core::JsonResult r = core::FromJson(std::string_view(json), record); !r.ok) {
        NiHongDao::Tip("泥洪岛数据无法读取：" + r.error);
        return std::nullopt;
    }
    return record;
}

}  // namespace

// --- The stepped tasks ----------------------------------------------------------------

std::string SeaBossRecordTasks::Today() {
    // Reads the clock at each call, so a mark taken before a login can differ from one taken after
    // it.
    const cal::GameTime now = cal::Now();
    return sea::DayMark(cal::Year(now), cal::Month(now), cal::DayOfMonth(now));
}

engine::Task SeaBossRecordTasks::GetNiHongBoss() {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    // The reply is filled while this task is suspended, hence the shared pointer held by both
    // sides.
    auto login = std::make_shared<cloud::LoginRole::SharedReply>();
    std::string account = kAccount, digit = "2", shortText = sea::kOpenShortReply;
    co_await cloud->LoginShared(std::move(account), kArea, std::move(digit), login, true, false,
                                std::move(shortText));
    // Each early exit from here on leaves `opened_` false, which makes `StartFight` refuse until a
    // later read succeeds.
    if (!login->ok) co_return;
    std::optional<core::NiHongBOSS> record = ReadRecord(login->json);
    if (!record) co_return;
    if (record->erro) co_return NiHongDao::Tip(sea::kMaintenance);
    panel_.OpenPanel(*record);
}

// Takes the identity from the live role and the login. False can also mean that one of the two is
// gone, in which case the row is untouched as well.
bool SeaBossRecordTasks::UpdatePlayeyNiHong(int32_t id, core::NiHongPlayer& pp, int64_t hit,
                                            const std::string& ptim) const {
    const core::Player* role = core::LiveRole::Find();
    cloud::LoginRole* cloud = Cloud();
    if (!role || !cloud) return false;
    sea::Fighter who{id, cloud->pdd.areaId, role->nickName, role->level};
    return sea::UpdatePlayeyNiHong(pp, who, hit, ptim);
}

engine::Task SeaBossRecordTasks::UpdateNiHongIE(int64_t allhit) {
    // Taken once, so that the check on the role's list and the mark added after the upload use the
    // same string.
    const std::string today = Today();
    core::Player* role = core::LiveRole::Find();
    cloud::LoginRole* cloud = Cloud();
    if (!role || !cloud) co_return;
    if (sea::HasMark(role->log.activelist, today)) co_return NiHongDao::Tip(sea::kAlreadyJoined);
    if (role->level < sea::kLevelGate) co_return NiHongDao::Tip(sea::kLevelRefusal);
    const int32_t id = cloud->pdd.roleId;
    // Stays empty until `done` runs, so an upload that never reports back is treated like a
    // refused one.
    std::optional<bool> accepted;
    bool written = false;
    // The login renews the game clock: the row takes the day the server says it is.
    std::function<bool(std::string&)> change = [&](std::string& json) {
        // The callback captures locals by reference, which holds because this task stays
        // suspended, with its locals alive, until the cycle ends. `json` is replaced only on the
        // path that returns true.
        std::optional<core::NiHongBOSS> record = ReadRecord(json);
        if (!record) return false;
        // `RowOf` returns a reference into `record`, so filling the row changes the record that is
        // serialised below.
        written = UpdatePlayeyNiHong(id, sea::RowOf(*record, id), allhit, Today());
        if (!written) {
            NiHongDao::Tip(sea::kRestToday);
            return false;
        }
        json = core::ToJson(*record);
        return true;
    };
    std::function<void(bool)> done = [&](bool ok) { accepted = ok; };
    std::string account = kAccount, digit = "9", tag = "CCC\n";
    co_await cloud->SharedCycle(std::move(account), kArea, kUpdateType, std::move(digit),
                                std::move(tag), 0, false, std::move(change), std::move(done));
    // Both are needed: the row was really written into the fresh copy, and the upload of that copy
    // was accepted.
    if (!written || !accepted || !*accepted) co_return;
    // The server took the fight: the role's mark, the count and the reward.
    role = core::LiveRole::Find();
    // The role may have been replaced or removed during the upload, so the pointer from before the
    // wait is not reused.
    if (!role) co_return;
    // With the mark on the role, another call on the same day stops at the `HasMark` test above.
    role->log.activelist.push_back(today);
    role->log.NHCount += 1;
    std::string text;
    data::LoadConfig* config = services::Services().Live<data::LoadConfig>();
    std::optional<core::Item2> item = config ? config->GetItem(sea::kRewardItem) : std::nullopt;
    const int64_t count = sea::RewardCount(allhit);
    // When the configuration or the item is missing, the fight still counts and is saved, but
    // nothing is added and the text says so.
    if (item) {
        services::Services().partner().AddItem(*item, count);
        text = sea::RewardText(count, PartnerHub::GetQualityColor(*item));
    } else {
        text = "\n奖励物品" + std::string(sea::kRewardItem) + "不存在";
    }
    NiHongDao::Tip(text);
    // Saving comes after the mark, the count and the item, so one save holds all three.
    services::Services().partner().SaveGame(true);
    panel_.StartCoroutine(panel_.ShowLog(text));
}

// --- The panel -----------------------------------------------------------------------

void NiHongDao::Tip(const std::string& text) {
    // Without a live hub the message is dropped silently.
    if (PartnerHub* hub = services::Services().Live<PartnerHub>()) hub->ShowTip(text, true, false);
}

// Searches from the parent of this node, because the detail panel is a sibling. The result is null
// until `Bind` has set `tran`.
engine::Node* NiHongDao::Under(std::string_view path) const {
    engine::Node* t = tran.get();
    return t ? t->Find(path) : nullptr;
}

// Goes one level higher than `Under`: the fight screen is the parent of the secret-realm panel.
engine::Node* NiHongDao::Screen(std::string_view path) const {
    engine::Node* t = tran.get();
    engine::Node* fight = t ? t->parent() : nullptr;
    return fight ? fight->Find(path) : nullptr;
}

void NiHongDao::OnCreated() {
    skillstr = sea::SkillStr();
    skillstr2 = sea::SkillStr2();
}

void NiHongDao::Bind() {
    // `Open` calls this at every showing; the guard keeps the wiring to the first.
    if (bound_) return;
    bound_ = true;
    tran = engine::NodeHandle(node()->parent());
    engine::NodeHandle self(node());
    // The handlers keep a node handle instead of `this` and find the component at the click, so a
    // click after the panel is gone does nothing.
    auto on = [self](void (*act)(NiHongDao&)) {
        return [self, act] {
            engine::Node* n = self.get();
            if (NiHongDao* c = n ? n->GetComponent<NiHongDao>() : nullptr) act(*c);
        };
    };
    // "Battle" does nothing of its own; the panel's layout shows the detail panel.
    combat::OnClick(node()->Find("Battle"), on([](NiHongDao& c) {
                        c.Battle();
                        combat::SetActive(c.Under("JapanCopyPanel"), true);
                        c.runtime().MarkChanged();
                    }));
    combat::OnClick(Under("JapanCopyPanel/Attack"), on([](NiHongDao& c) { c.StartFight(); }));
    combat::OnClick(Under("JapanCopyPanel/Close"), on([](NiHongDao& c) {
                        combat::SetActive(c.Under("JapanCopyPanel"), false);
                        c.runtime().MarkChanged();
                    }));
    // The fight screen's backdrop is the sea boss's only while its fight is shown.
    combat::OnClick(Screen("Fighting/Exit"), on([](NiHongDao& c) {
                        combat::SetActive(c.Screen("Fighting/FightBG"), false);
                    }));
}

void NiHongDao::OnEnabled() { services::Services().Attach(live_, this); }

void NiHongDao::Open() {
    Bind();
    // Cleared before the read starts, so an attack pressed while it runs is refused instead of
    // using the old copy.
    opened_ = false;
    StartCoroutine(tasks_.GetNiHongBoss());
}

void NiHongDao::OpenPanel(const core::NiHongBOSS& mon) {
    // The hit points in the copy are overwritten by `GetBOSSNick` below, so `opened_` is set only
    // after it has run.
    monster = mon;
    const std::string nick = GetBOSSNick();
    combat::SetText(Under("JapanCopyPanel/Nick"), nick);
    opened_ = true;
    runtime().MarkChanged();
}

int64_t NiHongDao::NewMethod() const { return sea::TotalDamage(monster); }

// More than a getter: it works out the hit points and the form from the summed damage, stores them
// in `monster` and `secondForm_`, and redraws the detail panel. Without a cloud service the
// maximum counts as 0.
std::string NiHongDao::GetBOSSNick() {
    cloud::LoginRole* cloud = Cloud();
    const int64_t maxHp = cloud ? cloud->noticeHV.NHMaxHp : 0;
    const sea::BossView v = sea::ViewOf(NewMethod(), maxHp);
    monster.maxhp = v.maxhp;
    monster.hp = v.hp;
    secondForm_ = v.secondForm;
    if (auto* bar = combat::Widget<engine::Image>(Under("JapanCopyPanel/Progress")))
        bar->fillAmount = combat::Fill(v.fill);
    combat::SetText(Under("JapanCopyPanel/Progress/Text"), v.label);
    combat::SetText(Under("JapanCopyPanel/Introduce"), v.introduce);
    combat::SetText(Under("JapanCopyPanel/Nick"), v.nick);
    return v.nick;
}

void NiHongDao::StartFight() {
    // The detail panel closes first, so it is also gone when one of the checks below refuses the
    // fight.
    combat::SetActive(Under("JapanCopyPanel"), false);
    runtime().MarkChanged();
    cloud::LoginRole* cloud = Cloud();
    PartnerBattle* battle = FightScreen();
    core::Player* role = core::LiveRole::Find();
    engine::Random* random = runtime().services().random;
    if (!cloud || !battle || !role || !random) return;
    if (!opened_) return Tip("泥洪岛数据尚未读取，请稍后再试");
    // This tests the copy read at opening; `UpdateNiHongIE` tests the role's own list and then a
    // fresh record.
    if (const core::NiHongPlayer* row = sea::FindRow(monster, cloud->pdd.roleId);
        row && sea::HasMark(row->time, SeaBossRecordTasks::Today()))
        return Tip(sea::kRestToday);
    // The fight screen.
    engine::Node* bg = Screen("Fighting/FightBG");
    if (auto* image = combat::Widget<engine::Image>(bg)) {
        image->sprite = sea::kMapSprite;
        image->color = engine::Color::White();
    }
    combat::SetActive(bg, true);
    player = role;
    engine::Text* nick = combat::Widget<engine::Text>(Under("JapanCopyPanel/Nick"));
    // The name on screen is preferred, so the form chosen from it below is the one the player saw.
    const std::string name = nick ? nick->text : GetBOSSNick();
    monster.nick = name;
    monster.lv = sea::kBossLevel;
    hitlist.clear();
    battle->AddFightChat("\n你遇到了Lv." + std::to_string(sea::kBossLevel) + name);
    combat::SetText(Screen("Fighting/Monster/Nick"),
                    "Lv." + std::to_string(sea::kBossLevel) + " " + name);
    combat::SetText(Screen("Fighting/Player/Nick"),
                    "Lv." + Level(role->level) + " " + role->nickName);
    // Written to the live role itself: each fight starts from full hit points.
    role->hp = role->maxHp2;
    playerMax_ = role->maxHp2;
    round = 0;
    UpdatePlayerUI(role->hp);
    UpdateMonsterUI(static_cast<float>(monster.hp));
    combat::SetActive(Screen("Fighting"), true);
    // The secret realm out of view while the fight is shown, still active so this
    // panel's tasks and the realm's mode stay as they are; its "MiJing" tab brings it
    // back into view.
    if (engine::Node* realm = tran.get()) realm->localPosition.x = -std::max(1000.f, realm->size.x);
    allhit = 0;
    // The name carries colour tags, so the form is found by searching inside it, not by comparing
    // the whole string.
    const bool boss = name.find("哥斯拉") != std::string::npos;
    secondForm_ = boss;
    sea::SeaFight fight = sea::Fight(boss, name, monster.hp, role->maxHp2, *random);
    hitlist = std::move(fight.hitlist);
    allhit = fight.allhit;
    round = static_cast<int32_t>(hitlist.size());
    // Only the local copy changes; the shared record receives damage through the player's row.
    monster.hp = static_cast<int64_t>(fight.monsterHp);
    // The role has its final hit points at once, while the bars follow later from the turn log.
    role->hp = fight.playerHp;
    runtime().MarkChanged();
    StartCoroutine(tasks_.UpdateNiHongIE(allhit));
}

// Uses the maximum stored at the start of the fight, so the bar keeps its scale through the
// playback.
void NiHongDao::UpdatePlayerUI(float hit) {
    if (PartnerBattle* battle = FightScreen()) battle->SetBar("Player", hit, playerMax_);
}

void NiHongDao::UpdateMonsterUI(float hit) {
    PartnerBattle* battle = FightScreen();
    if (!battle) return;
    // The pirate form has no hit points to show, so its bar stays full at 5 of 5.
    if (secondForm_)
        battle->SetBar("Monster", hit, static_cast<float>(monster.maxhp));
    else
        battle->SetBar("Monster", 5, 5);
}

engine::Task NiHongDao::ShowLog(std::string winStr) {
    // A copy, because a new fight clears `hitlist` while this task may be waiting between turns.
    const std::vector<HitData> hits = hitlist;
    for (const HitData& h : hits) {
        co_await engine::WaitSeconds{0.2};
        if (PartnerBattle* battle = FightScreen()) battle->AddFightChat(h.mContent);
        UpdateMonsterUI(h.mHit);
        co_await engine::WaitSeconds{0.2};
        // "1" stands for a turn without a boss strike; `Fight` sets no `pContent` for the last of
        // its 30 strikes. A full turn takes 0.4 seconds, so 30 turns play for about 12.
        if (h.pContent != "1") {
            if (PartnerBattle* battle = FightScreen()) battle->AddFightChat(h.pContent);
            UpdatePlayerUI(h.pHit);
        }
    }
    if (PartnerBattle* battle = FightScreen()) battle->AddFightChat(winStr);
}

}  // namespace partner
