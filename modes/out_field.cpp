/*
 * Runs the climb of a tower in two ways: attempts that are played back line by line, and a sweep
 * that fights in batches without playback. NormalFight pays for an attempt and starts a chain in
 * which StartFight settles a floor through NoShow, EndFight plays the log and, after a win, calls
 * StartFight again. StartQuick pays for a sweep, whose coroutine AFQ calls QuickFight until stop
 * is set. Both share monster_, log_ and the role's floor, so they must not run together: stop is
 * true while no sweep runs, and end breaks the chain of an attempt.
 */
#include "modes/out_field.hpp"

#include "combat/fight_ui.hpp"
#include "core/progression/number_text.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "modes/realm_kit.hpp"
#include "modes/soar_fight.hpp"
#include "modes/tower_rules.hpp"

namespace modes {

using kit::S;

namespace {

constexpr const char* kNoAttempts = "今日挑战次数已经用完\n签到后可重置";
constexpr const char* kCleared = "恭喜你！通天塔已经通关";
constexpr const char* kQuickAsk =
    "此功能用于战力大幅提升之后\n点击确认开始快速扫荡，扫荡将会模拟正常战斗\n胜率<=80%时会自动停止";
constexpr const char* kUnits =
    "目前的数字单位：亿、兆、京、垓、秭、穰、沟、涧、正、载、极、恒河沙、阿僧祇、那由他、不可思议、"
    "无量、"
    "大数";

std::string Myriad(double v) { return S().screen().ConvertNum2(v); }

// The method is a template argument, so the listener carries only a node handle. It resolves that
// at click time and does nothing if the panel or its component is gone.
template <void (OutField::*Action)()>
void Bind(engine::Node* button, engine::Node* self) {
    kit::Rebind(button, [h = engine::NodeHandle(self)] {
        engine::Node* n = h.get();
        if (OutField* f = n ? n->GetComponent<OutField>() : nullptr) (f->*Action)();
    });
}

}  // namespace

void RegisterOutField() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    if (!registry.Has(OutField::kTypeName)) registry.Register<OutField>();
}

// Runs once, however often the entry points call it. The flag is set before the name table loads,
// so a failed load is logged but not retried. It must come before the first fight, because NoShow
// hands namelist to TowerMonster.
void OutField::Wire() {
    if (wired_) return;
    wired_ = true;
    if (std::optional<std::string> text = LoadTable(kTowerNames)) namelist = ParseTowerNames(*text);
    if (namelist.empty()) engine::Log::Error(std::string(kTowerNames) + " names no monster");
    panel_.Bind(node(), "BGClick");
    panel_.lineHeight = 35.3f;
    engine::Node* self = node();
    Bind<&OutField::AskQuick>(self->Find("AutoQuick"), self);
    Bind<&OutField::StopQuick>(self->Find("StopQuick"), self);
    Bind<&OutField::LeaveClimb>(self->Find("BGClick/Return2"), self);
    Bind<&OutField::Close>(self->Find("Return"), self);
    Bind<&OutField::SpeedPowder>(self->Find("BGClick/Return"), self);
    Bind<&OutField::EnterCity>(self->Find("Enter"), self);
    Bind<&OutField::NormalFight>(self->Find("Challenge"), self);
    Bind<&OutField::Query>(self->Find("BGClick/Query"), self);
    kit::Rebind(self->Find("ShopPanel/Potential"), [h = engine::NodeHandle(self)] {
        engine::Node* n = h.get();
        if (OutField* f = n ? n->GetComponent<OutField>() : nullptr) f->BuyShop("6001682");
    });
    kit::SetActive(self->Find("StopQuick"), false);
}

// The calculation follows the role's outfield flag as it stands, so callers that leave the tower
// clear the flag first.
void OutField::Recompute() {
    if (core::Player* p = core::LiveRole::Find()) p->CalculateBaseAttribute();
}

void OutField::NormalFight() {
    Wire();
    core::Player* p = core::LiveRole::Find();
    // A running sweep climbs by itself; an attempt beside it would climb at its steps.
    if (!p || !stop) return;
    if (p->skycount <= 0) {
        S().hub().ShowTip(kNoAttempts);
        return;
    }
    // The tower's attribute mode: the health points gain a quarter of the strength
    // points; the values stay until the next recompute.
    p->outfield = true;
    // The flag is on just for this call; the computed values, not the flag, carry the tower's mode
    // through the climb.
    p->CalculateBaseAttribute();
    p->outfield = false;
    end = false;
    // One attempt pays for the whole climb: the floors that follow a win start from EndFight and
    // don't come through here.
    p->skycount -= 1;
    S().hub().ShowTip("今日挑战次数剩余" + std::to_string(p->skycount) + "次\n签到后可重置");
    StartFight();
}

// Counts the fight and checks the top before anything is fought. Reaching the top also uses up the
// day's remaining attempts.
void OutField::StartFight() {
    if (end) return;
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    p->sky4 += 1;
    if (p->Sky3() >= kTowerTop) {
        stop = true;
        p->skycount = 0;
        S().hub().ShowTip(kCleared);
        return;
    }
    panel_.Show();
    panel_.ClearLog();
    // The fight is decided and the floor raised here, before playback begins, so stopping the
    // playback doesn't undo a win.
    const bool win = NoShow();
    playback_.Stop();
    playback_ = StartCoroutine(EndFight(win));
}

// Fights the current floor at once and returns whether it was won. A loss, a missing role or a
// missing random source gives false and leaves the floor unchanged.
bool OutField::NoShow() {
    core::Player* p = core::LiveRole::Find();
    engine::Random* random =
        engine::Runtime::Current() ? engine::Runtime::Current()->services().random : nullptr;
    if (!p || !random) return false;
    monster_ = TowerMonster(p->Sky3(), namelist);
    const combat::Result r = FightTower(*p, *monster_, *random, Myriad, log_);
    if (!r.won()) return false;
    // The share of health left, 1 for an untouched player, is what TowerStep uses along with the
    // floor to set how far a win climbs.
    const float left = static_cast<float>(p->hp4 / p->maxHp4);
    int64_t step = TowerStep(p->Sky3(), left);
    if (!stop) {
        // A sweep climbs a third as far per win, rounded down: a step of 10 becomes 3. limi counts
        // the wins of the batch for QuickFight.
        step /= 3;
        limi += 1;
    }
    p->Sky3(p->Sky3() + step);
    log_.Close("通天塔内无法获得经验");
    log_.Close("通天塔内无法获得金币");
    log_.Close("你赢了这场战斗");
    S().screen().UpdateTopUI(false, false);
    panel_.SetExp(p->Exp() / p->maxExp,
                  TowerConvertNum(p->Exp()) + "/" + TowerConvertNum(p->maxExp));
    return true;
}

void OutField::ShowEnd() {
    core::Player* p = core::LiveRole::Find();
    if (!p || !monster_) return;
    const core::NewMonster& m = *monster_;
    panel_.SetSide(false, p->hp4 / p->maxHp4,
                   TowerConvertNum(p->hp4) + "/" + TowerConvertNum(p->maxHp4));
    panel_.SetSide(true, m.hp / m.maxhp, TowerConvertNum(m.hp) + "/" + TowerConvertNum(m.maxhp));
    panel_.SetNames("Lv." + std::to_string(combat::Whole64(p->level)) + " " + p->nickName + "[" +
                        p->artstr + "]",
                    "Lv." + TowerConvertNum(static_cast<float>(m.level)) + " " + m.nickName +
                        (m.boss ? "[BOSS]" : ""));
}

engine::Task OutField::EndFight(bool win) {
    ShowEnd();
    // A sweep's fights are not played back and start no fight of their own.
    if (!stop) co_return;
    // Entry 0 is skipped. At 0.07 seconds a line, a log of 101 entries plays for about 7 seconds.
    for (std::size_t i = 1; i < log_.log.size(); ++i) {
        co_await engine::WaitSeconds{0.07};
        UpdateUI(i);
    }
    // A loss ends the chain here; a win waits briefly and goes on to the next floor.
    if (!win) co_return;
    co_await engine::WaitSeconds{0.1};
    StartFight();
}

// Shows one log line and, if the log holds a value for it, moves one health bar: the monster's for
// odd lines, the player's for even ones. Values below 1 are shown as 0.
void OutField::UpdateUI(std::size_t i) {
    if (i >= log_.log.size()) return;
    core::Player* p = core::LiveRole::Find();
    if (const double* v = log_.ValueBefore(i); v && p && monster_) {
        const double shown = *v < 1 ? 0.0 : *v;
        if (i % 2 == 1)
            panel_.SetSide(true, shown / monster_->maxhp,
                           Myriad(shown) + "/" + Myriad(monster_->maxhp));
        else
            panel_.SetSide(false, shown / p->maxHp4, Myriad(shown) + "/" + Myriad(p->maxHp4));
    }
    panel_.ShowRollTip(log_.log[i]);
}

void OutField::AskQuick() {
    Wire();
    kit::Confirm(S().hub().ShowTip(kQuickAsk), [h = engine::NodeHandle(node())] {
        engine::Node* n = h.get();
        if (OutField* f = n ? n->GetComponent<OutField>() : nullptr) f->StartQuick();
    });
}

void OutField::StartQuick() {
    core::Player* p = core::LiveRole::Find();
    if (!p || sweeping()) return;
    if (p->skycount <= 0) {
        S().hub().ShowTip(kNoAttempts);
        return;
    }
    p->skycount -= 1;
    // Must be cleared before AFQ starts, because its loop runs only while stop is false. It also
    // makes NormalFight refuse and NoShow count wins.
    stop = false;
    // An attempt's playback would start its next floor beside the sweep.
    playback_.Stop();
    kit::SetActive(node()->Find("StopQuick"), true);
    kit::Redraw();
    sweep_ = StartCoroutine(AFQ());
}

engine::Task OutField::AFQ() {
    for (int batch = 1; !stop; ++batch) {
        co_await engine::WaitSeconds{0.2};
        // The sweep may have been ended during the wait, so the flag is read again before another
        // batch is fought.
        if (stop) break;
        QuickFight();
        if (batch % 3 == 0) S().screen().UpdateTopUI(false, true);
    }
}

void OutField::QuickFight() {
    limi = 0;
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    p->sky4 += 1;
    if (p->Sky3() > kTowerTop - 1) {
        p->skycount = 0;
        EndSweep(false);
        S().hub().ShowTip(kCleared);
        return;
    }
    // The results are ignored here, as limi already counts the wins. A lost fight doesn't cut the
    // batch short; the next one meets the same floor.
    for (int k = 0; k < 5; ++k) NoShow();
    ShowEnd();
    log_.Clear();
    S().hub().ShowTipALL("扫荡结束，当前为通天塔" + std::to_string(p->Sky3()) +
                         "层\n当前战力为<color=orange>" + Myriad(p->ce2) + "</color>");
    // Only five wins out of five carry the sweep on. Four, which is 80%, end it, as the question
    // before the sweep announced.
    if (limi <= 4) {
        EndSweep(true);
        S().hub().ShowTip("不满足扫荡条件\n需要秒杀怪物或者80%战胜前边50层");
    }
}

// Doesn't stop the coroutine itself, since QuickFight calls this from inside it; the stop flag
// lets AFQ leave its loop.
void OutField::EndSweep(bool save) {
    stop = true;
    kit::SetActive(node()->Find("StopQuick"), false);
    kit::Redraw();
    if (!save) return;
    S().saves().SetSave(true);
    S().saves().SaveGame(false);
}

// Does nothing without a sweep, so Close can call it unconditionally. It comes from outside the
// coroutine and therefore stops that first.
void OutField::StopQuick() {
    if (stop) return;
    sweep_.Stop();
    EndSweep(true);
}

// Setting end and stopping the playback together keep a further floor from starting. The recompute
// then replaces the tower attributes that NormalFight left on the role.
void OutField::LeaveClimb() {
    end = true;
    playback_.Stop();
    if (core::Player* p = core::LiveRole::Find()) p->outfield = false;
    Recompute();
    panel_.Hide();
    S().saves().SetSave(true);
    S().saves().SaveGame(true);
}

void OutField::Close() {
    // A sweep left running behind a closed panel could not be stopped any more.
    StopQuick();
    if (core::Player* p = core::LiveRole::Find()) p->outfield = false;
    Recompute();
    S().cloud().PlayMusicByName("Normal");
    S().screen().UpdateTopUI(true, true);
    kit::SetActive(node(), false);
    kit::Redraw();
}

void OutField::EnterCity() {
    if (core::Player* p = core::LiveRole::Find()) p->outfield = false;
    Recompute();
    S().domain().Enter();
}

void OutField::SpeedPowder() {
    core::Item* powder = S().bag().GetBagItem("神行の散");
    if (!powder || !(powder->count > 0)) {
        S().hub().ShowTip("该道具数量不足");
        return;
    }
    // AddItem gets a copy, so its argument is not the entry that GetBagItem returned. The time
    // effect follows only if AddItem succeeds.
    const core::Item copy = *powder;
    if (S().bag().AddItem(&copy, false, 1, 1)) S().screen().SetTime(10);
}

void OutField::BuyShop(const std::string& id) {
    if (!S().catalogue().GetItem(id, 1)) S().hub().ShowTip("不存在的物品");
}

void OutField::Query() {
    engine::Node* card = S().screen().FindNode("DragPanel2/QueryDrop");
    kit::SetActive(card, true);
    core::Player* p = core::LiveRole::Find();
    // monster_ is empty until a first fight has been set up; after that the card describes the
    // monster fought last.
    if (!monster_ || !p) {
        S().hub().ShowTip("没有这个怪物");
        return;
    }
    const core::NewMonster& m = *monster_;
    kit::SetText(card ? card->Find("Text") : nullptr,
                 "<color=green>怪物等级： " + std::to_string(m.level) + " \n怪物名字：" +
                     m.nickName + "\n怪物攻击：" + Myriad(m.attack) + "\n怪物防御：" +
                     Myriad(m.defence) + "\n怪物生命：" + Myriad(m.maxhp) +
                     "\n\n</color><color=orange>Lv." + core::progression::FloatText(p->level) +
                     " " + p->nickName + "\n玩家攻击：" + Myriad(p->attack4) + "\n玩家防御：" +
                     Myriad(p->defence4) + "\n玩家生命：" + Myriad(p->maxHp4) +
                     "</color>\n\n在通天塔中只有越战越勇和天罚技能生效\n" + kUnits);
    kit::Redraw();
}

}  // namespace modes
