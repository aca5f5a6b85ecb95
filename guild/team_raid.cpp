/*
 * Runs the team-raid page: it lists the shared copies, lets a player create or join one, fights
 * once for them and pays the reward. `Init` binds the buttons and fills the list; a confirmed join
 * or creation goes through `StartFight` to `WaitOV`, which computes the fight, uploads the record
 * and starts the playback. These steps share `tboss`, which `Read` replaces as a whole, so
 * pointers into it must not be kept across a `co_await`. The player's team is the captain key in
 * `log.bossCopy2`. The decisions themselves come from the `raid` rules.
 */
#include "guild/team_raid.hpp"

#include <cmath>
#include <memory>

#include "cloud/login/login_role.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_calendar.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "ui/panel_kit.hpp"
#include "ui/role_panel.hpp"
#include "ui/screen_hub.hpp"

namespace guild {

namespace {

using ui::kit::Bind;
using ui::kit::Changed;
using ui::kit::SetText;
using ui::kit::Show;

constexpr const char* kCity = "Fight/CityPanel";
constexpr const char* kRankText = "BossRankHelp/Scroll View/Viewport/Content/Text";

constexpr ui::kit::PathsUnder Path{Artifact::kRoot};

services::Hub& Hub() { return services::Services().hub(); }

// This text is the key of the member entries: `StartFight` stores it and searches by it. In
// another form, players already in the record would count as new.
std::string RoleIdText() {
    cloud::LoginRole* cloud = Artifact::Cloud();
    return cloud ? std::to_string(cloud->pdd.roleId) : std::string("0");
}

// The dialog's "Return" bound to `action` alone; with `close` the press also closes the
// dialog.
void OnReturn(engine::Node* dialog, std::function<void()> action, const char* label = nullptr,
              bool close = true) {
    engine::Node* ret = dialog ? dialog->Find("Return") : nullptr;
    auto* button = ret ? ret->GetComponent<engine::Button>() : nullptr;
    if (!button) return;
    // The old listeners go first, or the button would run its former action as well as this one.
    button->onClick.RemoveAllListeners();
    if (label) SetText(ret, label);
    // The listener holds a handle and not the pointer, since the dialog may be gone by the time of
    // the press.
    engine::NodeHandle own(dialog);
    button->onClick.AddListener([own, close, action = std::move(action)] {
        if (engine::Node* d = own.get(); d && close) d->runtime()->Destroy(d);
        action();
    });
}

// Runs `method` on the page's component, if the page still stands.
template <class F>
std::function<void()> OnPanel(engine::NodeHandle self, F method) {
    // The component is looked up at the press, not at binding, so a button that outlives the page
    // does nothing.
    return [self, method] {
        engine::Node* n = self.get();
        if (Artifact* a = n ? n->GetComponent<Artifact>() : nullptr) method(*a);
    };
}

}  // namespace

Artifact* RaidPanelOfScreen() { return ui::kit::ComponentAt<Artifact>(Artifact::kRoot); }

cloud::LoginRole* Artifact::Cloud() { return services::Services().Live<cloud::LoginRole>(); }

void Artifact::FirstShow() {
    // `Init` comes through here at every opening and every refresh; the flag keeps the binding to
    // the first time.
    if (shown_) return;
    shown_ = true;
    engine::NodeHandle self(node());
    Bind(
        std::string(kLog) + "/Return", [] { Show(Artifact::kLog, false); }, true);
    Bind(
        Path("Return"),
        [] {
            Show(Artifact::kRoot, false);
            Show(kCity, false);
        },
        true);
    Bind(Path("Creat"), OnPanel(self, [](Artifact& a) { a.Create(); }), true);
    Bind(Path("GetReward"), OnPanel(self, [](Artifact& a) { a.StartCoroutine(a.GetReward()); }),
         true);
    Bind(Path("My"), OnPanel(self, [](Artifact& a) { a.StartCoroutine(a.ViewMy()); }), true);
    Bind(
        Path("Dialog/Close"), [] { Show(Path("Dialog"), false); }, true);
    Bind(
        "BossRankHelp/Return", [] { Show("BossRankHelp", false); }, true);
    engine::Node* select = ui::kit::At(Path("Dialog/Select"));
    if (auto* drop = select ? select->GetComponent<engine::Dropdown>() : nullptr) {
        // Options are added in difficulty order, so the dropdown's index is the difficulty id that
        // `ChangeCopyLV` takes.
        drop->ClearOptions();
        std::vector<std::string> texts;
        for (int32_t i = 0; i < raid::kDifficultyCount; ++i)
            texts.push_back(raid::DifficultyOf(i).text);
        drop->AddOptions(texts);
        drop->onValueChanged.RemoveAllListeners();
        drop->onValueChanged.AddListener([self](int lv) {
            engine::Node* n = self.get();
            if (Artifact* a = n ? n->GetComponent<Artifact>() : nullptr) a->ChangeCopyLV(lv);
        });
        // The difficulty shown can be confirmed as it stands.
        Bind(
            Path("Dialog/Sure"),
            [self] {
                engine::Node* n = self.get();
                Artifact* a = n ? n->GetComponent<Artifact>() : nullptr;
                engine::Node* s = ui::kit::At(Path("Dialog/Select"));
                auto* d = s ? s->GetComponent<engine::Dropdown>() : nullptr;
                if (a && d) a->ChangeCopyLV(d->value());
            },
            true);
    }
}

void Artifact::Init() {
    FirstShow();
    // The counts are the player's own and show at once; the list follows when the server has
    // answered.
    if (const core::Player* role = core::LiveRole::Find())
        SetText(Path("TextCount"), "奖励次数：" + std::to_string(role->log.bcCount) +
                                       "\n参与次数：" + std::to_string(role->log.bcHelp));
    StartCoroutine(WaitInit());
}

// Gets the shared record afresh and hands success out through `ok`, as the coroutine returns no
// value. An unreadable answer leaves `tboss` empty.
engine::Task Artifact::Read(std::shared_ptr<bool> ok) {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    // Cleared before the request, so that the copy of an earlier read cannot pass for the new
    // answer.
    cloud->tboss.reset();
    co_await cloud->GetBOSSIEnumerator();
    // Looked up again, because the service may have gone while the request ran.
    cloud = Cloud();
    std::optional<core::TeamBoss> read =
        cloud && cloud->tboss ? raid::ReadRecord(*cloud->tboss) : std::nullopt;
    hasRecord = read.has_value();
    tboss = read ? std::move(*read) : core::TeamBoss{};
    *ok = hasRecord;
}

engine::Task Artifact::WaitInit() {
    auto ok = std::make_shared<bool>(false);
    co_await Read(ok);
    if (!*ok) {
        Hub().ShowTip(raid::kNoServer);
        co_return;
    }
    const raid::GameTime now = services::calendar::Now();
    // The pointers lead into `tboss`; they hold because nothing between here and the end of the
    // loop waits.
    const std::vector<const core::BOSSItem*> listed =
        raid::ListedCopies(tboss, ui::ScreenHub::TestVersion());
    engine::NodeHandle self(node());
    // The list has a fixed number of entry nodes. They are reused at each refresh, so the ones
    // left over must be hidden or they would show old copies.
    for (std::size_t i = 0; i < raid::kListPlaces; ++i) {
        const std::string entry = Path("Viewport/Content/GemItem0 (" + std::to_string(i) + ")");
        if (i >= listed.size()) {
            Show(entry, false);
            continue;
        }
        const core::BOSSItem& copy = *listed[i];
        Show(entry, true);
        SetText(entry + "/Text (1)", raid::ListLine(copy, now));
        if (copy.mIndex <= 1) {
            SetText(entry + "/Button", "加入");
            // The button captures the captain's key and not the copy, which the next `Read`
            // destroys. A cleared copy gets the button too; `Join` turns it away.
            Bind(entry + "/Button",
                 OnPanel(self, [key = copy.captain.id](Artifact& a) { a.Join(key); }), true);
        }
    }
    Changed();
}

void Artifact::Join(std::string captainId) {
    const core::BOSSItem* copy = raid::FindCopy(tboss, captainId);
    if (!copy) return;
    // `mIndex` is the share of the boss's health left: 1 is untouched, 0.4 is 40 percent, zero or
    // below is cleared.
    if (!(copy->mIndex > 0 && copy->mIndex <= 1)) {
        Hub().ShowTipALL("副本已经通关，无法加入2");
        return;
    }
    engine::Node* dialog = Hub().ShowTipALL("是否要加入 <color=red>" + copy->captain.masterNick +
                                            " </color>的队伍\n难度为" + copy->nickname +
                                            "\n加入队伍后会自动参与攻打副本，并且无法退出当前队伍，"
                                            "直到副本创建后的24小时或者副本通关领取奖励");
    engine::NodeHandle self(node());
    OnReturn(dialog, OnPanel(self, [captainId](Artifact& a) {
                 // Everything is checked again at the press, because the list may have been read
                 // anew or the copy finished or aged while the dialog stood open.
                 const core::BOSSItem* c = raid::FindCopy(a.tboss, captainId);
                 if (!c) return;
                 if (!(c->mIndex > 0 && c->mIndex <= 1)) {
                     Hub().ShowTipALL("副本已经通关，无法加入1");
                     return;
                 }
                 std::optional<double> age = raid::AgeHours(*c, services::calendar::Now());
                 // A copy without a readable stamp has no age and is refused like one that is too
                 // old.
                 if (!age || *age >= raid::kJoinHours) {
                     Hub().ShowTipALL("副本创建已经超出24小时，无法参与");
                     return;
                 }
                 // State 0 joins an existing copy and 1 creates one. The copy is passed by value,
                 // since the read inside `StartFight` replaces the record it lies in.
                 a.StartCoroutine(a.StartFight(*c, 0));
             }));
}

void Artifact::Create() {
    const core::Player* role = core::LiveRole::Find();
    if (!role) return;
    // Membership is tested before the count, so a player in a team hears about the team even when
    // no participation is left.
    if (role->log.bossCopy2 != raid::kNoTeam)
        Hub().ShowTipALL("已经在其他的队伍中，无法创建");
    else if (role->log.bcHelp > 0)
        Show(Path("Dialog"), true);
    else
        Hub().ShowTipALL(raid::kCountsUsed);
    Changed();
}

// Changes nothing yet: it only asks for confirmation, and the creation starts from the dialog's
// button. An index outside the table is ignored.
void Artifact::ChangeCopyLV(int32_t lv) {
    if (lv < 0 || lv >= raid::kDifficultyCount) return;
    const raid::Difficulty& d = raid::DifficultyOf(lv);
    engine::Node* dialog = Hub().ShowTip(
        "是否创建<color=red>" + std::to_string(d.teamSize) + "</color>人副本" + d.text +
        "\n创建之后至少需要达到<color=#0f0f>" + std::to_string(d.teamSize / 2) +
        "</color>人才能领取奖励，少于此人数即便通关副本也不能领取");
    engine::NodeHandle self(node());
    OnReturn(dialog, OnPanel(self, [lv](Artifact& a) {
                 const core::Player* role = core::LiveRole::Find();
                 if (!role) return;
                 // The power limit is tested at the press, against the player's current value;
                 // exactly 1e12 is enough.
                 if (role->ce < kCreatePower) {
                     Hub().ShowTip("修为尚且，达到一兆战力可以创建队伍");
                     return;
                 }
                 const raid::Difficulty& chosen = raid::DifficultyOf(lv);
                 a.CreatCopy(chosen.teamSize, lv, chosen.text);
             }));
}

void Artifact::CreatCopy(int32_t needMan, int32_t hard, const std::string& copy) {
    const core::Player* role = core::LiveRole::Find();
    cloud::LoginRole* cloud = Cloud();
    if (!role || !cloud) return;
    std::string title;
    if (engine::InputField* field = ui::kit::InputAt(Path("Dialog/Title"))) title = field->text();
    // An empty title, or a missing input field, falls back to one made from the player's name.
    if (title.empty()) title = role->nickName + "的队伍";
    raid::CaptainOf captain;
    // The key is made unique against the copies read last; the attempt reads again and
    // the server keeps the first copy of a key.
    captain.id = raid::FreeCaptainKey(tboss, cloud->pdd.roleId);
    captain.nick = role->nickName;
    captain.ce = role->ce;
    captain.area = cloud->pdd.areaId;
    StartCoroutine(StartFight(
        raid::NewCopy(needMan, hard, copy, title, captain, services::calendar::Now()), 1));
}

// Enters the player in a copy and starts the single attempt. `bo` is the copy as the caller knew
// it; after the read, the record's own version takes its place if it is there.
engine::Task Artifact::StartFight(core::BOSSItem bo, int32_t state) {
    {
        // This first check spares a player who has a team the request. The block ends before the
        // wait, so the role pointer is not carried across it and is fetched again below.
        const core::Player* role = core::LiveRole::Find();
        if (!role) co_return;
        if (role->log.bossCopy2 != raid::kNoTeam) {
            Hub().ShowTipALL("已经在队伍中或者参与过");
            co_return;
        }
    }
    auto ok = std::make_shared<bool>(false);
    co_await Read(ok);
    if (!*ok) co_return;
    core::Player* role = core::LiveRole::Find();
    if (!role) co_return;
    if (state == 1) {
        // Another captain may have taken the key since the list was read.
        if (cloud::LoginRole* cloud = Cloud(); cloud && raid::FindCopy(tboss, bo.captain.id))
            bo.captain.id = raid::FreeCaptainKey(tboss, cloud->pdd.roleId);
        // The new copy may be added only after the read, which would otherwise wipe it out. It
        // reaches the server with the upload in `WaitOV`.
        tboss.boss.push_back(bo);
    }
    core::BOSSItem* fresh = raid::FindCopy(tboss, bo.captain.id);
    // The attempt works on a copy of its own, which stays whole when a later `Read` replaces
    // `tboss`.
    dog = fresh ? *fresh : bo;
    // Set before the member check, so a player the record already lists is tied to that team again
    // and can view it and claim from it.
    role->log.bossCopy2 = dog.captain.id;
    const std::string id = RoleIdText();
    if (raid::MemberOf(dog, id)) {
        Hub().ShowTip("每次副本只能出手一次");
        netError = true;
        co_return;
    }
    core::PlayerHit member;
    member.id = id;
    member.di = role->id;
    member.nick = role->nickName;
    // Only `dog` gets the entry here, with no damage yet: `FightCopy` fills in the hit, and
    // `WaitOV` puts the copy back into the record.
    dog.lsp.push_back(member);
    ppt = id;
    const bool rerun = netError;
    const bool low = role->level < kFightLevel;
    if (rerun) Hub().ShowRollTip("请重进游戏尝试");
    if (low) Hub().ShowTip(std::to_string(kFightLevel) + "级才可参与");
    // All three conditions must hold: no earlier attempt, level 261 or above, and more than 16
    // sign-in days, so 16 is refused and 17 passes.
    if (!rerun && !low && ui::RolePanel::GetSignt(*role) > kSignDays) {
        log_.Append("-----");
        co_await WaitOV(state);
        co_return;
    }
    netError = true;
}

engine::Task Artifact::WaitOV(int32_t state) {
    // Set before anything can wait or fail, so a second attempt finds it set.
    netError = true;
    if (dog.error) {
        Hub().ShowTip(raid::kMaintenance);
        co_return;
    }
    core::Player* role = core::LiveRole::Find();
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Random* random = rt ? rt->services().random : nullptr;
    if (!role || !random) co_return;
    Show(kLog, true);
    SetText(std::string(kLog) + "/BG/Text",
            dog.title + "\n伤害计算方式：\n攻击*（暴伤*0.001）*最终伤害");
    // The bar opens at the health the team has left: with a maximum of 1e16 and a share of 0.4 it
    // starts at 4e15.
    const float max = raid::MonsterMaxHp(dog.id);
    log_.SetExperience(role->exp, role->maxExp);
    role->hp = role->maxHp2;
    log_.Prepare("Lv." + WholeText(role->level) + " " + role->nickName + "[" + role->artstr + "]",
                 dog.nickname, role->hp, role->maxHp2, max * dog.mIndex, max);
    log_.Clear();
    raid::Fighter fighter;
    fighter.level = role->level;
    fighter.nickName = role->nickName;
    fighter.artstr = role->artstr;
    fighter.attack2 = role->attack2;
    fighter.critTime = role->critTime;
    fighter.finalHit = role->finalHit;
    fighter.maxHp2 = role->maxHp2;
    fighter.roleRecordId = role->id;
    fighter.ce = role->ce;
    // The whole fight is computed here in one go and changes `dog`; what the player watches later
    // is a playback of `fight`.
    fight = raid::FightCopy(dog, ppt, fighter, *random);
    role->hp = fight.playerHp;
    // The copy goes back at its own place; a copy gone from the record stays out.
    if (core::BOSSItem* at = raid::FindCopy(tboss, dog.captain.id)) *at = dog;
    // Runs after the copy is back in place, since erasing moves the list's elements and would
    // spoil a pointer found earlier.
    raid::DropAgedCopies(tboss, services::calendar::Now());
    if (cloud::LoginRole* cloud = Cloud()) {
        // The upload replaces the service's whole record. No step of this method waits before this
        // line; a `co_await` added above would let another `Read` swap `tboss` and lose the fight.
        cloud->tboss = core::ToJson(tboss);
        co_await cloud->UpdateBOSSEnumerator();
    }
    if (cloud::LoginRole* cloud = Cloud()) cloud->PlayMusicByName("Battle");
    services::Services().saves().SaveGame(false);
    // Playback runs beside the refresh: it uses only `fight`, so the `Read` that `Init` starts
    // does not disturb it.
    StartCoroutine(ShowLog());
    Init();
    if (state == 1) {
        Hub().ShowTip("创建副本成功");
        Show(Path("Dialog"), false);
        Init();
    }
}

engine::Task Artifact::ShowLog() {
    // Starts at 1, because the first line is the greeting and has no health value.
    for (std::size_t i = 1; i < fight.log.size(); ++i) {
        co_await engine::WaitSeconds{0.07};
        UpdateUI(i);
    }
    for (const char* line : {"----", "----", "每次副本可以攻打1次"}) {
        co_await engine::WaitSeconds{0.05};
        log_.Append(line);
    }
}

void Artifact::UpdateUI(std::size_t index) {
    if (index == 0 || index >= fight.log.size()) return;
    if (fight.logvalue.size() >= index) {
        const double v = fight.logvalue[index - 1];
        if (index % 2 == 1)
            log_.SetBar(true, v, fight.monsterMaxHp);
        else
            log_.SetBar(false, v, fight.playerMaxHp);
    }
    log_.Append(fight.log[index]);
}

engine::Task Artifact::ViewMy() {
    auto ok = std::make_shared<bool>(false);
    co_await Read(ok);
    if (!*ok) {
        Hub().ShowTip(raid::kNoServer);
        co_return;
    }
    core::Player* role = core::LiveRole::Find();
    if (!role) co_return;
    const core::BOSSItem* copy = raid::FindCopy(tboss, role->log.bossCopy2);
    if (!copy) {
        // Reached only after a successful read, so a server failure never costs the player the
        // team; a key the record no longer knows is dropped.
        role->log.bossCopy2 = raid::kNoTeam;
        Hub().ShowTip("你还没有加入队伍");
        co_return;
    }
    engine::Node* dialog = Hub().ShowTip(raid::TeamText(*copy));
    // The text is made now and captured, because `copy` may be gone when the button is pressed.
    const std::string ranking = raid::RankText(*copy);
    engine::NodeHandle shown(dialog);
    // The dialog stays open after the press, which is why the listener hides its own button
    // through this handle.
    OnReturn(
        dialog,
        [ranking, shown] {
            SetText(kRankText, ranking);
            Show("BossRankHelp", true);
            if (engine::Node* d = shown.get())
                if (engine::Node* ret = d->Find("Return")) ret->SetActive(false);
            Changed();
        },
        "查看排行", false);
}

engine::Task Artifact::GetReward() {
    auto ok = std::make_shared<bool>(false);
    co_await Read(ok);
    if (!*ok) {
        Hub().ShowTip(raid::kNoServer);
        co_return;
    }
    core::Player* role = core::LiveRole::Find();
    if (!role) co_return;
    // `ClaimReward` only judges; every change to the player is made below according to its answer.
    const raid::Claim claim =
        raid::ClaimReward(tboss, role->log.bossCopy2, role->log.bcCount, services::calendar::Now(),
                          ui::ScreenHub::TestVersion());
    if (claim.kind != raid::Claim::Kind::Granted) {
        // An expired copy or one with too few members ends the membership; an uncleared one keeps
        // it.
        if (claim.leaveTeam) role->log.bossCopy2 = raid::kNoTeam;
        if (claim.kind == raid::Claim::Kind::NoReward)
            Hub().ShowTipALL(claim.text);
        else
            Hub().ShowTip(claim.text);
        co_return;
    }
    const core::BOSSItem* copy = raid::FindCopy(tboss, role->log.bossCopy2);
    if (!copy) co_return;
    // The items first: a claim whose items cannot all be granted keeps the player in the
    // team, to claim again once the bag has room.
    services::GameServices& s = services::Services();
    std::vector<core::Item> items;
    for (const char* name : raid::kRewardNames)
        if (std::optional<core::Item> item = s.catalogue().GetItem(name, 0)) items.push_back(*item);
    // Items and counts are matched by position. A name missing from the catalogue would shift the
    // later ones onto wrong counts, so the claim stops and the team is kept.
    if (items.size() != std::size(raid::kRewardNames)) {
        Hub().ShowTip("奖励物品缺失，无法领取");
        co_return;
    }
    if (!s.bag().HasRoomFor(items, "背包已满，领取还需要")) co_return;
    // Clearing the key is what bars a second claim; it happens only once the room is certain, with
    // no wait before the items are added.
    role->log.bossCopy2 = raid::kNoTeam;
    std::vector<std::string> coloured;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (claim.counts[i] > 0) s.bag().AddItem(&items[i], true, claim.counts[i], 1);
        coloured.push_back(Hub().GetQualityColor(items[i]));
    }
    // The count is lowered only from above zero, so a claim cannot make it negative.
    if (claim.countUsed)
        role->log.bcCount -= 1;
    else
        Hub().ShowTipALL(raid::kCountsUsed);
    Hub().ShowTipALL(raid::GrantedText(*copy, coloured, claim.counts));
    // Saved last, so the items, the count and the cleared team go into the same save.
    s.saves().SaveGame(true);
}

}  // namespace guild
