/*
 * Carries a boss attack from the button press to the end of its replay. Fight fetches the guild
 * document, applies the entry checks and hands the date to StartFight, which works out the whole
 * result in fight_ and starts the upload. The upload's callback reaches NewMethod2, which saves
 * and starts ShowLog; that coroutine walks the finished log and lets UpdateUI move the bars and
 * add the lines. Nothing is decided during the replay, so fight_ has to stay in place until it
 * ends.
 */
#include "guild/gang_fight.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cloud/login/login_role.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "guild/gang_join.hpp"
#include "ui/panel_kit.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace guild {

namespace {

using ui::kit::Roll;
using ui::kit::Show;
using ui::kit::Tip;

constexpr ui::kit::PathsUnder P{GangFight::kRoot};
std::string CN2(double x) { return ui::UIManager::ConvertNum2(x); }
// The fraction is cut off, not rounded: 12.9 gives "12".
std::string Whole(double x) { return std::to_string(static_cast<int64_t>(x)); }

// A zero maximum makes the callers' divisions give infinity or NaN, and std::clamp would let NaN
// through, so a value that is not finite becomes 0. A missing node or image is skipped.
void Fill(std::string_view path, float fill) {
    engine::Node* n = ui::kit::At(path);
    if (auto* image = n ? n->GetComponent<engine::Image>() : nullptr)
        image->fillAmount = std::isfinite(fill) ? std::clamp(fill, 0.0f, 1.0f) : 0.0f;
}

constexpr const char* kSignFirst = "签到之后才可以参与攻打，每次签到只能打1次";

}  // namespace

// The component sits on the guild panel's node, so the lookup uses GangJoin::kRoot;
// GangFight::kRoot is only the prefix for its widgets.
GangFight* FightOfScreen() { return ui::kit::ComponentAt<GangFight>(GangJoin::kRoot); }

// Takes the player's id once. Both row searches below compare against pid, so Fight calls this
// before anything else.
void GangFight::FindNodes() {
    if (found_) return;
    found_ = true;
    if (const core::Player* p = core::LiveRole::Find()) pid = p->id;
}

void GangFight::ShowRollTip(const std::string& info) {
    // The size is in bytes, and the old text is dropped before the new line is added, so the
    // newest line is kept.
    if (text_.size() > 10000) text_.clear();
    text_ += info + "\n";
    // Each message ends in a line break, so the count includes one empty last line: two messages
    // give 3 lines and a height of 3 * 35.3 = 105.9.
    const float lines = static_cast<float>(std::count(text_.begin(), text_.end(), '\n') + 1);
    if (engine::Node* content = ui::kit::At(P("FightLog/Viewport/Content"))) {
        ui::kit::SetText(content, text_);
        content->size.y = rtshift * lines;
    }
    if (engine::Node* bar = ui::kit::At(P("FightLog/Scrollbar Vertical")))
        if (auto* s = bar->GetComponent<engine::Scrollbar>()) s->SetValue(0);
    ui::kit::Changed();
}

engine::Task GangFight::Fight() {
    FindNodes();
    if (netError) {
        Roll("请重进游戏尝试");
        co_return;
    }
    // The way back is hidden while the attack is prepared. NewMethod2 shows it again after an
    // accepted upload, and the daily-limit branch below does so at once.
    Show(P("Return"), false);
    ShowRollTip("修仙帮天下第一！");
    cloud::LoginRole* cloud = GangJoin::Cloud();
    if (!cloud) co_return;
    co_await cloud->GetGangIEnumerator();
    GangJoin* join = PanelOfScreen();
    if (join) join->StartCoroutine(join->QueryMy(false));
    // The coroutine was suspended during the fetch, so the cloud object and its document are
    // looked up again instead of using the earlier pointer.
    cloud = GangJoin::Cloud();
    core::Gang* g = cloud && cloud->gang ? &*cloud->gang : nullptr;
    core::Player* role = core::LiveRole::Find();
    if (!g || !role) co_return;
    if (g->mIndex <= 0) {
        Tip("你来晚了\nBOSS已经被击败\n出现这种情况的原因如下\n网络延迟，其他玩家也正在参与\n长时间"
            "没有刷新页面");
        co_return;
    }
    if (role->log.battleGang < 0) {
        Tip(kSignFirst);
        co_return;
    }
    Show(kRoot, true);
    Show("Role/Gang/Boss/Rank", false);
    core::GangGroup* mg = nullptr;
    for (core::GangGroup& m : g->gangNumberList)
        if (m.id == pid) mg = &m;
    if (!mg) {
        Roll("帮派数据错误，请退出帮派重新加入2");
        co_return;
    }
    // The member's row gets the current name, level and art before the fight, so the later upload
    // carries them too.
    mg->nickname = role->nickName;
    mg->level = role->level;
    mg->art = role->artstr;
    const std::chrono::local_seconds now = ui::kit::Now();
    // Calendar days are compared, not a span of 24 hours: an attack at 23:50 does not block one at
    // 00:10 the next day. A date that cannot be read counts as no attack.
    if (const auto last = ui::kit::ReadDate(mg->aAttack);
        last && std::chrono::floor<std::chrono::days>(*last) ==
                    std::chrono::floor<std::chrono::days>(now)) {
        Show(P("Return"), true);
        ShowRollTip("攻打次数已经上限，请明日再来");
        Roll("攻打次数已经上限，请明日再来");
        co_return;
    }
    // A latch that closes once. If two calls of Fight wait for the fetch together, the second
    // finds att false here and starts no second fight.
    if (!att) co_return;
    att = false;
    StartFight(ui::kit::DayMinute(now));
}

void GangFight::InitBars() {
    const core::Player* p = core::LiveRole::Find();
    if (!p || !fight_) return;
    const GangBoss& m = fight_->monster;
    Fill(P("MapProgress/Image"), 1);
    ui::kit::SetText(P("MapProgress/Text"), "1/1");
    Fill(P("Exp/Image"), p->Exp() / p->maxExp);
    ui::kit::SetText(P("Exp/Text"), Whole(p->Exp()) + "/" + Whole(p->maxExp));
    ui::kit::SetText(P("Battle/Player/Name"),
                     "Lv." + Whole(p->level) + " " + p->nickName + "[" + p->artstr + "]");
    ui::kit::SetText(P("Battle/Enemy/Name"),
                     "Lv." + std::to_string(m.level) + " " + m.nickName + "[BOSS]");
    Fill(P("Battle/Player/HP"), p->hp / p->maxHp2);
    ui::kit::SetText(P("Battle/Player/Text"), CN2(p->hp) + "/" + CN2(p->maxHp2));
    Fill(P("Battle/Enemy/HP"), m.hp / m.maxHp2);
    ui::kit::SetText(P("Battle/Enemy/Text"), CN2(m.hp) + "/" + CN2(m.maxHp2));
}

void GangFight::StartFight(std::string datestr) {
    cloud::LoginRole* cloud = GangJoin::Cloud();
    core::Player* role = core::LiveRole::Find();
    core::Gang* g = cloud && cloud->gang ? &*cloud->gang : nullptr;
    if (!g || !role) return;
    core::GangGroup* mg = nullptr;
    for (core::GangGroup& m : g->gangNumberList)
        if (m.id == pid) mg = &m;
    if (!mg) return;
    mg->dayHit = 0;
    mg->dayCount = 0;
    mg->aAttack = datestr;
    // The running replay reads fight_ by index, so it is stopped before emplace below destroys the
    // old fight.
    replay_.Stop();
    engine::Random* random = runtime().services().random;
    if (!random) return;
    const std::chrono::local_seconds now = ui::kit::Now();
    fight_.emplace(*role, *mg, *g, *random, mohit, FightSetting{ui::ScreenHub::IOS(), newYear});
    text_.clear();
    // The guild's first days: the boss cannot be attacked yet.
    if (const auto made = ui::kit::ReadDate(g->ncd);
        made && std::chrono::floor<std::chrono::days>(now - *made).count() <= 4) {
        sa = true;
        return;
    }
    const auto signed_ =
        role->log.signlist.empty() ? std::nullopt : ui::kit::ReadDate(role->log.signlist.back());
    // This is a span and not a calendar day: a sign-in read as 09:00 yesterday still serves at
    // 08:00 today but not at 10:00. An empty sign-in list is refused as well.
    if (!signed_ || now - *signed_ > std::chrono::hours(24)) {
        Tip(kSignFirst);
        return;
    }
    if (sa) return;
    if (engine::Node* button = ui::kit::At("Role/Gang/Boss/Button"))
        if (auto* b = button->GetComponent<engine::Button>()) b->interactable = false;
    nnn = role->mo.GWL1;
    fight_->Run(now);
    roundNum = fight_->roundNum;
    // Set before the server answers, so a failed upload does not open the way to a second fight.
    netError = true;
    InitBars();
    text_.clear();
    ui::kit::SetText(P("FightLog/Viewport/Content"), text_);
    services::Services().cloud().PlayMusicByName("Battle");
    // The callback may run after the panel is gone. It holds a node handle and looks the component
    // up again, and does nothing if either is missing.
    engine::NodeHandle self(node());
    std::function<void()> stored = [self] {
        engine::Node* n = self.get();
        if (GangFight* f = n ? n->GetComponent<GangFight>() : nullptr) f->NewMethod2();
    };
    cloud->StartCoroutine(cloud->UpdateGangEnumerator(stored, 1));
    services::Services().saves().SaveGame(true);
}

void GangFight::NewMethod2() {
    services::Services().saves().SaveGame(false);
    // The handle is kept so that StartFight can stop this replay.
    replay_ = StartCoroutine(ShowLog());
    Show(P("Return"), true);
    ui::kit::Changed();
}

engine::Task GangFight::ShowLog() {
    if (!fight_) co_return;
    // Entry 0 is not replayed. A log of 41 entries takes 40 steps of 0.2 s, 8 s in all, before the
    // closing dashes.
    for (std::size_t i = 1; fight_ && i < fight_->log.log.size(); ++i) {
        co_await engine::WaitSeconds{0.2};
        UpdateUI(i);
    }
    co_await engine::WaitSeconds{0.05};
    for (int k = 0; k < 5; ++k) {
        ShowRollTip("----");
        co_await engine::WaitSeconds{0.05};
    }
    services::Services().saves().SaveGame(false);
    cloud::LoginRole* cloud = GangJoin::Cloud();
    if (fight_ && cloud && cloud->gang && text_.find("神罚") != std::string::npos) {
        float sum = 0;
        for (const core::GangGroup& m : cloud->gang->gangNumberList) sum += m.cycleHit;
        const float max = fight_->monster.maxHp2;
        // The result is minus the sum of the members' cycleHit: with max 1000 and sum 300, left is
        // -300, the bar is clamped to empty, and the text is a minus sign with 300 over 1000.
        const float left = max - sum - max;
        Fill(P("Battle/Enemy/HP"), left / max);
        // The bar tells how far below nothing the punishment took the boss: one sign.
        ui::kit::SetText(P("Battle/Enemy/Text"), "-" + CN2(-left) + "/" + CN2(max));
    }
    ui::kit::Changed();
}

void GangFight::UpdateUI(std::size_t index) {
    if (!fight_ || index >= fight_->log.log.size()) return;
    core::Player* p = core::LiveRole::Find();
    GangBoss& m = fight_->monster;
    if (const float* v = fight_->log.ValueBefore(index); v && p) {
        p->hp = std::min(p->hp, p->maxHp2);
        m.hp = std::min(m.hp, m.maxHp2);
        const float shown = *v < 1 ? 0.0f : *v;
        // The parity of the log index picks the side: entry 3 moves the boss's bar, entry 4 the
        // player's. Anything under 1, such as 0.4, is shown as 0. An entry without a value only
        // adds its line.
        if (index % 2 == 1) {
            Fill(P("Battle/Enemy/HP"), shown / m.maxHp2);
            ui::kit::SetText(P("Battle/Enemy/Text"), CN2(shown) + "/" + CN2(m.maxHp2));
        } else {
            Fill(P("Battle/Player/HP"), shown / p->maxHp2);
            ui::kit::SetText(P("Battle/Player/Text"), CN2(shown) + "/" + CN2(p->maxHp2));
        }
    }
    ShowRollTip(fight_->log.log[index]);
}

}  // namespace guild
