/*
 * Downloads the shared boss record, fights the day's attack on it in memory, uploads it and then
 * replays the finished log. A tap leads from `StartFight` to `WaitOV`, which reads, fights and
 * saves before it starts `ShowLog`; the playback moves bars and text but changes no result. `Rank`
 * goes through the same `Read` and shares `cwb` with the attack. Code that needs the cloud service
 * after an await looks it up again, since it may be gone by then.
 */
#include "guild/city_boss.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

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
#include "ui/screen_hub.hpp"

namespace guild {

namespace {

using ui::kit::Bind;
using ui::kit::Changed;
using ui::kit::SetText;
using ui::kit::Show;

constexpr const char* kCity = "Fight/CityPanel";

constexpr ui::kit::PathsUnder Path{CityBoss::kRoot};

services::Hub& Hub() { return services::Services().hub(); }

// The role record's counters stay 32 bits: a score beyond them is held at their bound.
int32_t Raised(int32_t counter, int64_t by) {
    // Clipping `by` first keeps the 64-bit sum from overflowing. A counter of 2,000,000,000 raised
    // by 3,000,000,000 ends at 2,147,483,647.
    const int64_t sum = static_cast<int64_t>(counter) + std::min<int64_t>(by, INT32_MAX);
    return static_cast<int32_t>(std::min<int64_t>(sum, std::numeric_limits<int32_t>::max()));
}

}  // namespace

CityBoss* CityPanelOfScreen() { return ui::kit::ComponentAt<CityBoss>(CityBoss::kRoot); }

cloud::LoginRole* CityBoss::Cloud() { return services::Services().Live<cloud::LoginRole>(); }

// A missing runtime, resource service or text gives an empty list, not an error.
std::vector<city::BossName> CityBoss::Names() {
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Resources* resources = rt ? rt->services().resources : nullptr;
    std::optional<std::string> text = resources ? resources->LoadText(kNames) : std::nullopt;
    return text ? city::ReadBossNames(*text) : std::vector<city::BossName>{};
}

void CityBoss::FirstShow() {
    // `StartFight` and `Rank` both call this, so the flag keeps the buttons from being bound
    // twice.
    if (shown_) return;
    shown_ = true;
    engine::NodeHandle self(node());
    // The click handlers keep a node handle instead of `this`, so a click after the component is
    // gone does nothing.
    auto on = [self](void (*act)(CityBoss&)) {
        return [self, act] {
            engine::Node* n = self.get();
            if (CityBoss* c = n ? n->GetComponent<CityBoss>() : nullptr) act(*c);
        };
    };
    Bind(Path("Fight"), on([](CityBoss& c) { c.StartFight(); }), true);
    Bind(Path("Shop"), on([](CityBoss& c) { c.Shop(); }), true);
    Bind(Path("Rank"), on([](CityBoss& c) { c.StartCoroutine(c.Rank()); }), true);
    Bind(std::string(kLog) + "/Return", on([](CityBoss& c) { c.Exit(); }), true);
    Bind(
        Path("Return"),
        [] {
            Show(CityBoss::kRoot, false);
            Show(kCity, false);
        },
        true);
    Bind(
        Path("Rank/Scroll View/Close"), [] { Show(Path("Rank/Scroll View"), false); }, true);
    // The row of the player is the login's role id, whether or not the guild document
    // lists the player: a row found by any other key would let a second attack a day
    // through.
    if (cloud::LoginRole* cloud = Cloud()) pid = cloud->pdd.roleId;
}

void CityBoss::StartFight() {
    FirstShow();
    // Disabled before anything else, so a second tap cannot start another attack while the first
    // waits for the download.
    if (engine::Node* n = ui::kit::At(Path("Fight")))
        if (auto* button = n->GetComponent<engine::Button>()) button->interactable = false;
    const core::Player* role = core::LiveRole::Find();
    if (!role) return;
    const bool rerun = netError;
    const bool low = role->level < kFightLevel;
    if (rerun) Hub().ShowRollTip("请重进游戏尝试");
    if (low) Hub().ShowRollTip(std::to_string(kFightLevel) + "级才可参与");
    // Emptied so that `Read` can tell a download that brought nothing from one that filled it.
    if (cloud::LoginRole* cloud = Cloud()) cloud->cwb.reset();
    if (rerun || low) return;
    log_.Append("-----");
    StartCoroutine(WaitOV());
    Changed();
}

engine::Task CityBoss::Read(std::shared_ptr<bool> ok) {
    cloud::LoginRole* cloud = Cloud();
    if (!cloud) co_return;
    co_await cloud->GetCityIEnumerator();
    cloud = Cloud();
    if (!cloud || !cloud->cwb) co_return;
    // Parsed into a local first: a record that fails to parse leaves `cwb` as it was and `ok`
    // false.
    core::CityWolrdBoss read;
    if (!core::FromJson(std::string_view(*cloud->cwb), read).ok) co_return;
    cwb = std::move(read);
    *ok = true;
}

engine::Task CityBoss::WaitOV() {
    auto ok = std::make_shared<bool>(false);
    co_await Read(ok);
    if (!*ok) co_return;
    if (cwb.error) {
        Hub().ShowTip(city::kMaintenance);
        co_return;
    }
    const auto now = services::calendar::Now();
    const int64_t d = services::calendar::DaysSinceEventEpoch(now);
    // Rounds down for days before the epoch as well: day -1 gives -7 / 7 = -1, where a plain
    // division would put it into week 0 with day 6.
    const int64_t w = d >= 0 ? d / 7 : (d - 6) / 7;
    cDay = std::to_string(d);
    Show(kLog, true);
    Show(Path("Rank/Scroll View"), false);
    // Has to run before `RowOf`, so that the row is looked up in the record as reset.
    city::WeeklyReset(cwb, services::calendar::Weekday(now));
    core::Player* role = core::LiveRole::Find();
    cloud::LoginRole* cloud = Cloud();
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Random* random = rt ? rt->services().random : nullptr;
    if (!role || !cloud || !random) co_return;
    core::CityGroup* row = city::RowOf(cwb, pid);
    if (!row) {
        core::CityGroup made;
        made.nick = role->nickName;
        made.lv = static_cast<int32_t>(role->level);
        made.art = role->artstr;
        made.server = cloud->pdd.areaId;
        made.id = cloud->pdd.roleId;
        cwb.numberlist.push_back(made);
        // Points at the stored element and not at `made`, so the fight works on the row inside
        // `cwb`.
        row = &cwb.numberlist.back();
    } else if (city::AttackedOn(*row, d)) {
        Hub().ShowTip("一天只能攻打一次，请明日再来");
        co_return;
    }
    const city::Boss boss = city::BossOf(Names(), w, cwb.cHp);
    // The fight screen as the fight begins.
    SetText(std::string(kLog) + "/BG/Text", boss.introduce);
    log_.SetExperience(role->exp, role->maxExp);
    role->hp = role->maxHp2;
    // Both maxima are kept for `UpdateUI`, which runs long after `boss` is gone.
    bossMax_ = boss.maxHp2;
    roleMax_ = role->maxHp2;
    log_.Prepare("Lv." + WholeText(role->level) + " " + role->nickName + "[" + role->artstr + "]",
                 "Lv." + std::to_string(boss.level) + " " + boss.nickName + "[BOSS]", role->hp,
                 role->maxHp2, boss.hp, boss.maxHp2);
    log_.Clear();
    // Set before the upload, so whether or not that succeeds, `StartFight` refuses another attack
    // for the life of this component.
    netError = true;
    city::Fighter fighter{role->level, role->nickName, role->artstr, role->ce, role->maxHp2};
    fight = city::FightBoss(cwb, *row, boss, fighter, w, d, *random);
    role->hit = Raised(role->hit, fight.score);
    role->allhit = Raised(role->allhit, fight.score);
    role->htc = Raised(role->htc, fight.strikes);
    // Written after the fight, so the text holds the record as the fight left it.
    cloud->cwb = core::ToJson(cwb);
    co_await cloud->UpdateCityEnumerator();
    if (cloud::LoginRole* c = Cloud()) c->PlayMusicByName("Battle");
    // Saving before the playback keeps the raised counters even if the player leaves during the
    // log.
    services::Services().saves().SetSave(true);
    services::Services().saves().SaveGame(true);
    StartCoroutine(ShowLog());
}

engine::Task CityBoss::ShowLog() {
    // Entry 0 is not played; `UpdateUI` refuses it too. A log of 101 entries takes 100 × 0.07 = 7
    // seconds.
    for (std::size_t i = 1; i < fight.log.size(); ++i) {
        co_await engine::WaitSeconds{0.07};
        UpdateUI(i);
    }
    for (const char* line :
         {"----", "----", "每天可以攻打1次", "每次攻打都会根据输出发放相应的魔币",
          "输出只和战力有关，战力越高输出越高",
          "魔币可在<color=orange>商城》黑市</color>中购买稀有道具"}) {
        co_await engine::WaitSeconds{0.05};
        log_.Append(line);
    }
    services::Services().saves().SetSave(true);
    services::Services().saves().SaveGame(false);
}

void CityBoss::UpdateUI(std::size_t index) {
    if (index == 0 || index >= fight.log.size()) return;
    // Line `index` belongs to value `index - 1`. Lines beyond the values are still appended, but
    // move no bar.
    if (fight.logvalue.size() >= index) {
        // The cast to float can round a large value up past the maximum, which is why both bars
        // are capped below. Anything under 1 shows as 0.
        double v = static_cast<float>(fight.logvalue[index - 1]);
        if (v < 1) v = 0;
        // Odd lines carry the boss's remaining value and even lines the player's, so the log must
        // keep alternating.
        if (index % 2 == 1)
            log_.SetBar(true, std::min(v, bossMax_), bossMax_);
        else
            log_.SetBar(false, std::min(v, roleMax_), roleMax_);
    }
    log_.Append(fight.log[index]);
}

engine::Task CityBoss::Rank() {
    FirstShow();
    // Opened before the download, so the pane appears at once and stays open with its earlier text
    // if the read fails.
    Show(Path("Rank/Scroll View"), true);
    Changed();
    auto ok = std::make_shared<bool>(false);
    co_await Read(ok);
    if (!*ok) co_return;
    if (cwb.error) {
        Hub().ShowTip(city::kMaintenance);
        co_return;
    }
    // A player without a row is passed on as a default one.
    core::CityGroup own;
    if (const core::CityGroup* row = city::RowOf(cwb, pid)) own = *row;
    const int32_t r = city::RankLimit(cwb);
    // Uses the `lv` stored in the record, where the attack passes the current week.
    const city::Boss header = city::BossOf(Names(), cwb.lv, cwb.cHp);
    SetText(std::string(kLog) + "/BG/Text", header.introduce);
    const std::string content = Path("Rank/Scroll View/Viewport/Content");
    SetText(content + "/Text", city::RankText(cwb, own, r, header, ui::ScreenHub::TestVersion()));
    // The height follows the row limit: 50 rows give 50 × 40 + 240 = 2240.
    if (engine::Node* box = ui::kit::At(content)) box->size.y = static_cast<float>(r * 40 + 240);
    Changed();
}

void CityBoss::Shop() {
    services::GameServices& s = services::Services();
    s.screen().SelectDownFuction("Shop");
    s.panels().Open("Shop", {{8, 1, 0, -1}, {}});
    const core::Player* role = core::LiveRole::Find();
    Hub().ShowTip(
        "黑市使用<color=yellow>魔币</color>进行交易\n无论价格高低，一周只能买<color=yellow>20个</"
        "color>"
        "商品\n每日签到重置20次\n最多可累" +
        std::to_string(role ? role->maxNum : 0) + "次");
}

void CityBoss::Exit() {
    // Only hides the screen; a running `ShowLog` is not stopped here.
    Show(kLog, false);
    Changed();
}

}  // namespace guild
