/*
 * Runs the dungeon's fights and plays them back. A location press picks the next floor, StartFight
 * computes the whole fight at once into log_, and the EndFight coroutine then shows that log line
 * by line. Rewards are handed out before the playback, not after it. A win leads from EndFight
 * back into AttackCopy, which makes the chain; monster_, foe_ and log_ hold the current fight and
 * are overwritten by the next one.
 */
#include "modes/xianjie_sc.hpp"

#include <algorithm>

#include "combat/fight_ui.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "modes/realm_kit.hpp"
#include "modes/realm_rules.hpp"
#include "modes/soar_fight.hpp"

namespace modes {

using kit::S;

namespace {

std::string Myriad(double v) { return S().screen().ConvertNum2(v); }

std::string RoleLabel(const core::Player& p) {
    return "Lv." + std::to_string(combat::Whole64(p.level)) + " " + p.nickName + "[" + p.artstr +
           "]";
}

}  // namespace

// Returns false without a role or below the gate level and leaves setUp_ clear, so a later Open
// tries again. Once past the gate it runs a single time: a table that fails to load or parse is
// not read again, monsterlist_ stays empty, and AttackCopy then does nothing.
bool XianjieSc::SetUp() {
    if (setUp_) return true;
    core::Player* p = core::LiveRole::Find();
    if (!p || p->level < kGateLevel) return false;
    setUp_ = true;
    if (std::optional<std::string> text = LoadTable(kDungeonTable)) {
        std::string error;
        monsterlist_ = ParseDungeonTable(*text, error);
        if (!monsterlist_) engine::Log::Error(error);
    }
    panel_.Bind(node(), "XianjieFightLog");
    // The handlers hold a node handle and look the component up at press time instead of capturing
    // this, so a press that finds no node or component does nothing.
    engine::NodeHandle self(node());
    auto bind = [self](engine::Node* button, std::function<void(XianjieSc&)> action) {
        kit::Rebind(button, [self, action] {
            engine::Node* n = self.get();
            if (XianjieSc* sc = n ? n->GetComponent<XianjieSc>() : nullptr) action(*sc);
        });
    };
    bind(panel_.At("Return"), [](XianjieSc& sc) {
        sc.Labels();
        sc.panel_.Hide();
    });
    bind(panel_.At("MonAtt"), [](XianjieSc& sc) { sc.ShowMonAtt(); });
    bind(node()->Find("XianJieFubenPanel/OneKey"),
         [](XianjieSc&) { S().hub().ShowTip(kSweepOnce); });
    // The panel's way back to the fight tab.
    bind(node()->Find("XianJieFubenPanel/Return"), [](XianjieSc& sc) {
        kit::SetActive(sc.node()->Find("XianJieFubenPanel"), false);
        kit::Redraw();
    });
    // The button nodes are numbered from 0 and the locations from 1: location 1 is
    // NormalLevelItem0.
    for (int k = 1; k <= kLocations; ++k)
        bind(node()->Find("XianJieFubenPanel/NormalLevelItem" + std::to_string(k - 1)),
             [k](XianjieSc& sc) { sc.PressLocation(k); });
    Labels();
    return true;
}

// The level beside a location's name is the number of floors recorded for it, so the labels go
// stale after a win until this runs again; the log panel's Return button does that.
void XianjieSc::Labels() {
    const core::Player* p = core::LiveRole::Find();
    if (!p) return;
    for (int k = 1; k <= kLocations; ++k) {
        engine::Node* label =
            node()->Find("XianJieFubenPanel/NormalLevelItem" + std::to_string(k - 1) + "/Text");
        kit::SetText(label, std::string(LocationOf(k).name) + " Lv." +
                                std::to_string(FloorsOf(*p, k)->size()));
    }
    kit::Redraw();
}

void XianjieSc::Open() {
    SetUp();
    kit::SetActive(node()->Find("XianJieFubenPanel"), true);
    kit::Redraw();
}

void XianjieSc::PressLocation(int location) {
    // The stop belongs here and not in AttackCopy, because EndFight calls AttackCopy from inside
    // the running chain.
    chain_.Stop();
    state = location;
    AttackCopy(location);
}

void XianjieSc::AttackCopy(int location) {
    core::Player* p = core::LiveRole::Find();
    // The range check has to come before the table is indexed with location - 1 and before
    // LocationOf or FloorsOf use the number.
    if (!p || !monsterlist_ || location < 1 || location > kLocations) return;
    nowSelect = "Copy";
    state = location;
    monster_ = NextFloor((*monsterlist_)[static_cast<std::size_t>(location - 1)],
                         *FloorsOf(*p, location), location);
    StartFight();
}

void XianjieSc::StartFight() {
    core::Player* p = core::LiveRole::Find();
    engine::Random* random =
        engine::Runtime::Current() ? engine::Runtime::Current()->services().random : nullptr;
    if (!p || !random || !monster_) return;
    panel_.SetReturnInteractable(false);
    // The cap is written to the role's own record, not just applied to this fight.
    if (p->mo.soarCount > 100) p->mo.soarCount = 100;
    // The last two fields both take maxHp, so the foe enters at full health.
    foe_ = {monster_->nick, monster_->attack, monster_->defence, monster_->maxHp, monster_->maxHp};
    roundNum = 0;
    panel_.ClearLog();
    const combat::Result r = FightRealm(*p, foe_, p->mo.soarCount, *random, log_);
    roundNum = r.roundNum;
    // The foe's end values go back into monster_, this component's own record; the next AttackCopy
    // replaces it with a new floor.
    monster_->maxHp = foe_.maxHp;
    monster_->hp = foe_.hp;
    monster_->attack = foe_.attack;
    monster_->defence = foe_.defence;
    if (r.won()) {
        Win(*p);
    } else {
        chain_ = StartCoroutine(EndFight(false));
    }
}

// Pays for the win and asks for the save before EndFight starts, so a chain stopped halfway
// through its playback has already been credited. Gold and experience come with each win, the
// spirit stone and the location's material only when RecordFirstClear reports a first clear. It
// relies on state still naming the location that was fought.
void XianjieSc::Win(core::Player& role) {
    const float level = static_cast<float>(monster_->level);
    role.AddGold(level, 1);
    role.AddExp(level, 1);
    std::vector<int32_t>& floors = *FloorsOf(role, state);
    const bool first = RecordFirstClear(floors, monster_->level);
    if (first) {
        role.AddLingShi(1);
        const Location& at = LocationOf(state);
        kit::Grant(at.material, at.amount, 1);
        S().hub().ShowRollTip(std::string("首次通关 ") + at.name + " 第" +
                              std::to_string(floors.size()) + "层，获得" +
                              kit::ColouredName(at.material) + "*" + std::to_string(at.amount));
    }
    log_.Close("你赢了这场战斗");
    if (first) log_.Close("获得一块<color=#ee0099>灵石</color>");
    S().screen().UpdateTopUI(false, false);
    S().saves().SaveGame(false);
    chain_ = StartCoroutine(EndFight(true));
}

// Plays back a fight that is already decided: it fills both sides, the names and the experience
// bar, then steps through the log. Nothing here changes the outcome. A loss ends the chain, a win
// starts the next floor after a short pause.
engine::Task XianjieSc::EndFight(bool win) {
    S().fight().WaitSelect("Copy");
    core::Player* p = core::LiveRole::Find();
    if (!p || !monster_) co_return;
    panel_.SetSide(false, p->hp4 / p->maxHp4, Myriad(p->hp4) + "/" + Myriad(p->maxHp4));
    panel_.SetSide(true, foe_.hp / foe_.maxHp, Myriad(foe_.hp) + "/" + Myriad(foe_.maxHp));
    panel_.SetNames(RoleLabel(*p),
                    "Lv." + std::to_string(monster_->level) + " " + monster_->nick + "[仙界]");
    panel_.Show();
    panel_.SetExp(p->Exp() / p->maxExp, SoarConvertNum(p->Exp()) + "/" + SoarConvertNum(p->maxExp));
    // Entry 0 is not played. With 0.07 seconds before each line, a log of 101 entries takes about
    // 7 seconds.
    for (std::size_t i = 1; i < log_.log.size(); ++i) {
        co_await engine::WaitSeconds{0.07};
        UpdateUI(i);
    }
    if (win) {
        co_await engine::WaitSeconds{0.1};
        // The chain goes on: the next floor's fight and its own playback start here.
        AttackCopy(state);
    }
    panel_.SetReturnInteractable(true);
}

// Shows one log line and, where the log holds a health value for it, moves one health bar. Odd
// entries move the foe's bar and even ones the role's, so an extra line put into the middle of the
// log would swap the sides of those after it.
void XianjieSc::UpdateUI(std::size_t i) {
    if (i >= log_.log.size()) return;
    core::Player* p = core::LiveRole::Find();
    if (const double* v = log_.ValueBefore(i); v && p) {
        p->hp4 = std::min(p->hp4, p->maxHp4);
        foe_.hp = std::min(foe_.hp, foe_.maxHp);
        // A value below 1 is drawn as 0: both 0.6 and -300 give an empty bar, so the bar's
        // fraction does not go negative.
        const double shown = *v < 1 ? 0.0 : *v;
        if (i % 2 == 1) {
            panel_.SetSide(true, shown / foe_.maxHp, Myriad(shown) + "/" + Myriad(foe_.maxHp));
        } else {
            panel_.SetSide(false, shown / p->maxHp4, Myriad(shown) + "/" + Myriad(p->maxHp4));
        }
    }
    panel_.ShowRollTip(log_.log[i]);
}

void XianjieSc::ShowMonAtt() {
    core::Player* p = core::LiveRole::Find();
    if (!monster_ || !p) return;
    // After a fight the values are its end values; a side beaten past its last point
    // shows 0.
    auto hp = [](double v) { return Myriad(v > 0 ? v : 0.0); };
    engine::Node* att = S().screen().FindNode("SoarMonAtt");
    kit::SetActive(att, true);
    kit::SetText(att ? att->Find("Text") : nullptr,
                 "Lv." + std::to_string(monster_->level) + " " + monster_->nick +
                     "[仙界]\n怪物攻击：" + Myriad(foe_.attack) + "\n怪物防御：" +
                     Myriad(foe_.defence) + "\n怪物生命：" + hp(foe_.hp) + "/" +
                     Myriad(foe_.maxHp) + "\n\n\n" + RoleLabel(*p) + "\n角色攻击：" +
                     Myriad(p->attack4) + "\n角色防御：" + Myriad(p->defence4) + "\n角色生命：" +
                     hp(p->hp4) + "/" + Myriad(p->maxHp4) + "\n");
    kit::Redraw();
}

}  // namespace modes
