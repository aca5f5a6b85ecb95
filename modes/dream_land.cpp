/*
 * Runs the realm panel and its fight screen on one node, leaving the arithmetic to the rules in
 * dream_rules. A realm button goes through Press to RealmAction, which either hands a freshly
 * built monster to PetFight::InitFight or sweeps by way of UpdateUI and Sweep. InitFight computes
 * the fight and pays for it in one go; ShowLog then replays the stored lines and, after a win,
 * calls back into DreamLand for the next floor. Both components read and move the same floor
 * counters in the live role's log, reached through the member pointers of DreamRealm.
 */
#include "modes/dream_land.hpp"

#include <algorithm>
#include <cmath>

#include "combat/fight_ui.hpp"
#include "core/progression/number_text.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "modes/realm_kit.hpp"
#include "modes/soar_fight.hpp"
#include "ui/screen_hub.hpp"

namespace modes {

using kit::S;

namespace {

constexpr const char* kFood = "青椒肉丝";
constexpr const char* kUnits =
    "目前的数字单位：亿、兆、京、垓、秭、穰、沟、涧、正、载、极、恒河沙、阿僧祇、那由他、不可思议、"
    "无量、"
    "大数";

std::string Myriad(double v) { return S().screen().ConvertNum2(v); }
std::string Whole(double v) { return std::to_string(combat::Whole64(v)); }

engine::Node* Screen(const char* path) { return S().screen().FindNode(path); }

// A NaN fill, such as 0/0 from a zero maximum, is drawn as empty, because std::clamp would let NaN
// through.
void SetFill(engine::Node* n, double fill) {
    auto* image = n ? n->GetComponent<engine::Image>() : nullptr;
    if (!image) return;
    image->fillAmount = std::isnan(fill) ? 0.0f : static_cast<float>(std::clamp(fill, 0.0, 1.0));
}

// The food stack above the limit of the role's `Armb` refuses the fight or the sweep.
bool TooMuchFood(const core::Player& p, const char* what) {
    // The test is strict: a stack exactly at the limit passes, and so does a bag without the food.
    // InitFight and OneKey both stop on true, before anything is fought or swept.
    const double limit = DreamFoodLimit(p.mo.Armb);
    const core::Item* food = S().bag().GetBagItem(kFood);
    if (!food || !(static_cast<double>(food->count) > limit)) return false;
    S().hub().ShowTip(kit::ColouredName(kFood) + "数量超过" +
                      core::progression::FloatText(static_cast<float>(limit)) + what);
    return true;
}

// "装备幻境" and the like already end in the realm's word.
std::string RealmWord(const DreamRealm& realm) {
    const std::string d = realm.display;
    // The word is six bytes in UTF-8, three for each character. The size test comes first because
    // compare throws when its start lies past the end of a shorter text.
    return d.size() >= 6 && d.compare(d.size() - 6, 6, "幻境") == 0 ? d : d + "幻境";
}

}  // namespace

void RegisterDreamLand() {
    engine::ComponentRegistry& registry = engine::ComponentRegistry::Instance();
    // Types already in the registry are skipped, so a second call changes nothing.
    if (!registry.Has(DreamLand::kTypeName)) registry.Register<DreamLand>();
    if (!registry.Has(PetFight::kTypeName)) registry.Register<PetFight>();
}

// --- The fight screen -------------------------------------------------------------------

void PetFight::Wire() {
    // Reached from both OnCreated and InitFight; the flag makes the later calls do nothing, so the
    // buttons are bound once.
    if (wired_) return;
    wired_ = true;
    engine::Node* log = Screen("PetLog");
    panel_.Bind(log ? log->parent() : nullptr, "PetLog");
    panel_.lineHeight = 36;
    // The handlers hold a node handle and look the component up at each press, so a press that
    // finds no node or no component does nothing.
    engine::NodeHandle self(node());
    auto bind = [self](engine::Node* button, void (PetFight::*action)()) {
        kit::Rebind(button, [self, action] {
            engine::Node* n = self.get();
            if (PetFight* f = n ? n->GetComponent<PetFight>() : nullptr) (f->*action)();
        });
    };
    bind(panel_.At("Return"), &PetFight::Exit);
    bind(panel_.At("Attribute"), &PetFight::ViewMonster);
}

void PetFight::InitFight(const core::Monster3& monster, int32_t highest) {
    Wire();
    mlv = highest;
    // ShowLog reads monster_ and log_ across its waits, so the old playback is stopped before
    // either of them is replaced.
    playback_.Stop();
    core::Player* found = core::LiveRole::Find();
    if (!found) return;
    core::Player& p = *found;
    monster_ = monster;
    // Above level 400 too much food ends the call here: no fight is computed, no floor is won and
    // no playback starts, which also ends a chain of automatic fights.
    if (p.level > 400 && TooMuchFood(p, "，不能继续战斗")) return;
    SetFill(panel_.At("MapProgress/Image"), 1);
    kit::SetText(panel_.At("MapProgress/Text"), "1/1");
    panel_.SetExp(p.Exp() / p.maxExp, core::progression::FloatText(p.Exp()) + "/" +
                                          core::progression::FloatText(p.maxExp));
    // The cap is written back to the role. The lower end, at least one turn, is held by the clamp
    // in FightDream.
    if (p.mo.HJRound > kDreamMaxTurns) p.mo.HJRound = kDreamMaxTurns;
    // The bars below are drawn before the fight, so health is filled here for them; FightDream
    // fills it once more for its own run.
    p.hp4 = p.maxHp4;
    endFight = false;
    // A reference into monster_, so the fight spends the health of this component's own copy and
    // leaves DreamLand's monster as it was.
    core::Monster3& m = *monster_;
    panel_.SetNames("Lv." + Whole(p.level) + " " + p.nickName + "[" + p.artstr + "]",
                    "Lv." + Whole(m.level) + " " + m.nickName + (m.boss ? "[BOSS]" : ""));
    panel_.SetSide(false, p.hp4 / p.maxHp4, Myriad(p.hp4) + "/" + Myriad(p.maxHp4));
    panel_.SetSide(true, m.hp / m.maxHp4, Myriad(m.hp) + "/" + Myriad(m.maxHp4));
    panel_.ClearLog();
    // The whole fight runs inside this call. Afterwards both health values stand at their final
    // state, which is why both sides were drawn above and why the playback takes its values from
    // log_. EndFight pays before the coroutine starts, so closing the screen early loses no
    // reward.
    const combat::Result r = FightDream(p, m, p.mo.HJRound, Myriad, log_);
    roundNum = r.roundNum;
    EndFight(r.won());
    panel_.Show();
    S().cloud().PlayMusicByName("Battle");
    playback_ = StartCoroutine(ShowLog());
}

// Settles the computed fight. A loss or a time-out only sets endFight, which keeps ShowLog from
// starting another floor.
void PetFight::EndFight(bool won) {
    panel_.ClearLog();
    if (!won) {
        endFight = true;
        return;
    }
    core::Player* found = core::LiveRole::Find();
    const DreamRealm* realm = monster_ ? DreamRealmOf(monster_->type) : nullptr;
    if (!found || !realm) return;
    core::Player& p = *found;
    const core::Monster3& m = *monster_;
    // References into the role's log: assigning to them moves the realm's counters directly.
    int32_t& current = p.log.*realm->current;
    int32_t& highest = p.log.*realm->highest;
    // A win in fewer than 100 rounds also renews nowJump, which stays in this component for later
    // wins.
    const DreamAdvance a = DreamWinFloors(current, highest, roundNum, nowJump);
    current = a.current;
    highest = a.highest;
    const std::string head =
        "成功挑战<color=blue>" + RealmWord(*realm) + std::to_string(current) + "层</color>";
    for (const std::string& line :
         {head + "获得经验+" + Myriad(static_cast<double>(m.Exp) * p.speExp),
          head + "获得金币+" + Myriad(static_cast<double>(m.Gold) * p.speGold)}) {
        log_.Close(line);
        S().hub().ShowRollTip(line);
    }
    // The base amounts are handed over here; speGold and speExp are multiplied in only for the
    // text above.
    p.AddGold(m.Gold, 1);
    p.AddExp(m.Exp, 1);
    // The food is announced and logged only when Grant reports success.
    if (kit::Grant(kFood, a.food, 1)) {
        const std::string got = "获得" + kit::ColouredName(kFood) + "*" + std::to_string(a.food);
        S().hub().ShowRollTip(got);
        log_.Close(got);
    }
    log_.Close("你赢了这场战斗，签到后可以进行扫荡");
}

// Replays the log at 0.07 seconds a line, so 100 lines take about seven seconds. Everything is
// already paid by now; the only game step left is the next automatic fight.
engine::Task PetFight::ShowLog() {
    for (std::size_t i = 1; i < log_.log.size(); ++i) {
        co_await engine::WaitSeconds{0.07};
        UpdateUI(i);
    }
    panel_.ShowRollTip("----");
    co_await engine::WaitSeconds{0.05};
    panel_.ShowRollTip("<color=orange>通关一次即可扫荡</color>");
    if (!autoFight) co_return;
    co_await engine::WaitSeconds{0.1};
    // endFight marks a lost or timed-out fight, so the chain goes on only after a win.
    if (endFight || !monster_) co_return;
    DreamLand* land = node()->GetComponent<DreamLand>();
    if (!land) co_return;
    const std::string kind = monster_->type;
    // The panel is refreshed first so that it shows the floor the win moved to and DreamLand's
    // monster_ belongs to this realm, since ReFight takes the realm from that monster.
    land->UpdateUI(kind, false);
    land->ReFight();
}

void PetFight::UpdateUI(std::size_t i) {
    if (i >= log_.log.size()) return;
    core::Player* p = core::LiveRole::Find();
    // A line without a health value is just printed.
    if (const double* v = log_.ValueBefore(i); v && p && monster_) {
        p->hp4 = std::min(p->hp4, p->maxHp4);
        monster_->hp = std::min(monster_->hp, monster_->maxHp4);
        // The killing blow can leave health at or below zero; anything under 1 is shown as 0.
        const double shown = *v < 1 ? 0.0 : *v;
        // Odd entries move the monster's bar and even ones the role's. This relies on one opening
        // line followed by alternating blows, the role's first; an extra line logged between blows
        // would swap the bars.
        if (i % 2 == 1)
            panel_.SetSide(true, shown / monster_->maxHp4,
                           Myriad(shown) + "/" + Myriad(monster_->maxHp4));
        else
            panel_.SetSide(false, shown / p->maxHp4, Myriad(shown) + "/" + Myriad(p->maxHp4));
    }
    panel_.ShowRollTip(log_.log[i]);
}

void PetFight::Exit() {
    S().saves().SetSave(true);
    S().saves().SaveGame(false);
    playback_.Stop();
    // Ends the automatic chain; the next RealmAction turns it on again.
    autoFight = false;
    panel_.Hide();
}

// Does nothing until InitFight has set a monster. It prints maxHp4, as hp is already spent by the
// computed fight while the playback is still running.
void PetFight::ViewMonster() {
    core::Player* p = core::LiveRole::Find();
    engine::Node* card = panel_.At("QueryDrop");
    if (!p || !monster_ || !card) return;
    const core::Monster3& m = *monster_;
    kit::SetActive(card, true);
    kit::SetText(card->Find("Text"),
                 "<color=green>怪物等级： " + std::to_string(mlv) + " \n怪物名字：" + m.nickName +
                     "\n怪物攻击：" + Myriad(m.attack4) + "\n怪物防御：" + Myriad(m.defence4) +
                     "\n怪物生命：" + Myriad(m.maxHp4) + "\n\n</color><color=orange>Lv." +
                     core::progression::FloatText(p->level) + " " + p->nickName + "\n玩家攻击：" +
                     Myriad(p->attack4) + "\n玩家防御：" + Myriad(p->defence4) + "\n玩家生命：" +
                     Myriad(p->maxHp4) + "</color>\n\n在幻境无法使用任何技能\n" + kUnits);
    kit::Redraw();
}

// --- The realm panel --------------------------------------------------------------------

PetFight* DreamLand::Fight() {
    // The fight is created on first use, on this same node, because ShowLog looks for DreamLand
    // among its own node's components.
    if (PetFight* f = node()->GetComponent<PetFight>()) return f;
    return node()->AddComponent<PetFight>();
}

void DreamLand::Wire() {
    if (wired_) return;
    wired_ = true;
    core::Player* p = core::LiveRole::Find();
    engine::Random* random =
        engine::Runtime::Current() ? engine::Runtime::Current()->services().random : nullptr;
    // 10000 marks an order not drawn yet. A shuffled order uses the digits 1 to 5 once each and
    // can't equal it, so a role's order is drawn once and then kept.
    if (p && random && p->log.hjSize5 == 10000) p->log.hjSize5 = ShuffleBallOrder(*random);
    engine::NodeHandle self(node());
    for (const DreamRealm& realm : DreamRealms()) {
        const std::string kind = realm.kind;
        kit::Rebind(node()->Find(kind + "/Key"), [self, kind] {
            engine::Node* n = self.get();
            if (DreamLand* d = n ? n->GetComponent<DreamLand>() : nullptr)
                d->StartCoroutine(d->Press(kind));
        });
    }
    kit::Rebind(node()->Find("OneKey"), [self] {
        engine::Node* n = self.get();
        if (DreamLand* d = n ? n->GetComponent<DreamLand>() : nullptr) d->OneKey();
    });
    kit::Rebind(node()->Find("Return"), [self] {
        kit::SetActive(self.get(), false);
        kit::Redraw();
    });
    UpdateClearButton();
}

// The kind is taken by value because the coroutine goes on after its caller has returned. The
// button is blocked before the action and for 0.2 seconds after it, so a quick second press can't
// start the action twice.
engine::Task DreamLand::Press(std::string kind) {
    engine::Node* button = node()->Find(kind + "/Key");
    kit::SetInteractable(button, false);
    RealmAction(kind, true);
    co_await engine::WaitSeconds{0.2};
    kit::SetInteractable(node()->Find(kind + "/Key"), true);
}

// Loads a realm's table on first use. A failed load or parse is stored as an empty entry, so it is
// neither read nor logged again. The pointer leads into tables_, whose elements can move when
// another realm is added, so use it before the next call.
const std::vector<DreamRow>* DreamLand::Table(const std::string& kind) {
    for (auto& [k, rows] : tables_)
        if (k == kind) return rows ? &*rows : nullptr;
    const std::string path = "Config/S0/" + kind;
    std::optional<std::vector<DreamRow>> rows;
    if (std::optional<std::string> text = LoadTable(path.c_str())) {
        std::string error;
        rows = ParseDreamTable(path, *text, error);
        if (!rows) engine::Log::Error(error);
    }
    tables_.emplace_back(kind, std::move(rows));
    return tables_.back().second ? &*tables_.back().second : nullptr;
}

bool DreamLand::GetMonster(int64_t floor, const DreamRealm& realm) {
    core::Player* p = core::LiveRole::Find();
    const std::vector<DreamRow>* rows = Table(realm.kind);
    if (!p || !rows) {
        // Clearing the old monster keeps ReFight from carrying on with one left over from an
        // earlier call.
        monster_.reset();
        return false;
    }
    monster_ = DreamMonster(floor, realm.kind, p->log.*realm.current, *rows);
    return true;
}

void DreamLand::RealmAction(const std::string& kind, bool sweep) {
    Wire();
    const DreamRealm* realm = DreamRealmOf(kind);
    core::Player* p = core::LiveRole::Find();
    if (!realm || !p) return;
    PetFight* fight = Fight();
    fight->autoFight = true;
    const int32_t c = p->log.*realm->current;
    const int32_t m = p->log.*realm->highest;
    // With current 15 and highest 14 the floor is fought; with current 0 and highest 14 it is
    // swept. ReFight passes no sweep, so in the second case it only refreshes the buttons.
    if (c > m || m <= 0) {
        if (GetMonster(c, *realm)) {
            fight->InitFight(*monster_, m);
            // A won fight has already moved the floor on inside InitFight, so this shows the next
            // floor while the playback of the last one runs.
            UpdateUI(kind, false);
        }
    } else if (sweep) {
        UpdateUI(kind, true);
    }
    UpdateClearButton();
}

void DreamLand::ReFight() {
    if (!monster_) return;
    // Copied because GetMonster replaces monster_ during the call while the name is still in use.
    const std::string kind = monster_->type;
    RealmAction(kind, false);
}

void DreamLand::UpdateClearButton() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    for (const DreamRealm& realm : DreamRealms()) {
        const int32_t m = p->log.*realm.highest;
        const int32_t c = p->log.*realm.current;
        kit::SetText(node()->Find(std::string(realm.kind) + "/Key/Text"),
                     m > 0 && m >= c ? "扫荡" : "战斗");
    }
    kit::Redraw();
}

void DreamLand::UpdateUI(const std::string& kind, bool sweep) {
    Wire();
    const DreamRealm* realm = DreamRealmOf(kind);
    core::Player* p = core::LiveRole::Find();
    if (!realm || !p) return;
    if (!sweep) kit::SetActive(node()->Find(kind), true);
    // A realm at the last floor hides all five realm nodes and stops before any monster is built
    // or sweep made.
    if (p->log.*realm->current > kDreamFinished - 1) {
        for (const DreamRealm& r : DreamRealms()) kit::SetActive(node()->Find(r.kind), false);
        S().hub().ShowTip(std::string("恭喜你！") + realm->display + "已经通关");
        return;
    }
    // Must come before Sweep, which reads the role and monster_ without checking them.
    if (!GetMonster(p->log.*realm->current, *realm)) return;
    if (sweep && !Sweep(*realm)) return;
    // Read after the sweep, since that moves the floor.
    const int32_t shown = p->log.*realm->current;
    if (engine::Node* image = node()->Find(kind + "/monster"))
        if (auto* im = image->GetComponent<engine::Image>())
            im->sprite = "DrMonsterLv1/" + monster_->id;
    kit::SetText(node()->Find(kind + "/name"), monster_->nickName);
    kit::SetText(node()->Find(kind + "/MapLv"),
                 std::string(realm->display) + "第" + std::to_string(shown) + "层");
    kit::SetText(node()->Find(kind + "/Text"), DreamDescription(*realm));
    UpdateClearButton();
    S().screen().UpdateTopUI(false, false);
}

// Needs a live role and a monster_ of this realm, both made sure of by UpdateUI. True lets the
// caller go on drawing, also when the count is used up.
bool DreamLand::Sweep(const DreamRealm& realm) {
    core::Player& p = *core::LiveRole::Find();
    if (p.mo.HJcount <= 0) {
        S().hub().ShowTip("一天只能扫荡一次");
        return true;
    }
    // One counter serves all realms, so OneKey can take up to five from it.
    p.mo.HJcount -= 1;
    int32_t& current = p.log.*realm.current;
    const int32_t highest = p.log.*realm.highest;
    // Worked in 64 bits so the difference can't overflow. Current 0 and highest 14 give 14 floors,
    // and current then becomes 15, one above the highest, so the next press fights.
    const int64_t n64 = int64_t{highest} - current;
    if (n64 < 1) {
        S().hub().ShowRollTip("已经是最高层数无法扫荡");
        S().hub().ShowTip("已经是最高层数无法扫荡");
        return false;
    }
    const int64_t n = std::min<int64_t>(n64, kDreamFinished);
    current = static_cast<int32_t>(std::min<int64_t>(int64_t{highest} + 1, INT32_MAX));
    const std::string kind = realm.kind;
    const DreamYield y = DreamSweepYield(kind, n, ui::ScreenHub::MaxOrgan());
    // Exp and Gold depend on the realm and not on the floor, so one monster's reward times n pays
    // for the whole sweep.
    const core::Monster3& m = *monster_;
    std::string message =
        "扫荡" + std::string(realm.display) + "1-" + std::to_string(n) + "层获得：\n";
    // Grants what an oversized stack was turned into and tells the player; a zero count is passed
    // over. The tip must hold "{0}", because replace throws when find comes back empty-handed.
    auto convert = [](const char* to, int64_t count, const char* tip) {
        if (count <= 0 || !kit::Grant(to, count, 1)) return;
        std::string text = tip;
        text.replace(text.find("{0}"), 3, std::to_string(count));
        S().hub().ShowRollTip(text);
    };
    if (kind == "DreamEquip" && y.fragments) {
        kit::Grant("神器の碎片", y.shards, 1);
        message += kit::ColouredName("神器の碎片") + "*" + std::to_string(y.shards);
    } else if (kind == "DreamEquip") {
        kit::Grant("玄星石", y.stones, 1);
        kit::Grant("极冰石胆", y.iceStones, 1);
        convert("玄星精华", y.essences, "玄星石数量过多，自动转化为{0}个玄星精华");
        message += kit::ColouredName("玄星石") + "*" + std::to_string(y.stones) + "、" +
                   kit::ColouredName("极冰石胆") + "*" + std::to_string(y.iceStones);
    } else if (kind == "DreamExp") {
        p.AddExp(static_cast<float>(static_cast<double>(m.Exp) * static_cast<double>(n)), 1);
        message += "经验：" +
                   Myriad(static_cast<double>(m.Exp) * static_cast<double>(n) * p.speExp) + "\n";
    } else if (kind == "DreamGold") {
        p.AddGold(static_cast<float>(static_cast<double>(m.Gold) * static_cast<double>(n)), 1);
        message += "金币：" +
                   Myriad(static_cast<double>(m.Gold) * static_cast<double>(n) * p.speGold) + "\n";
    } else if (kind == "DreamYB") {
        kit::Grant("10000元宝", y.cards, 1);
        kit::Grant("蛋炒饭", y.rice, 1);
        convert("五行金刚符", y.talismans, "元宝数量过多，自动转化为{0}个五行金刚符");
        convert("豪华蛋炒饭", y.richRice, "蛋炒饭数量过多，自动转化为{0}个豪华蛋炒饭");
        message += kit::ColouredName("10000元宝") + "*" + std::to_string(y.cards) + "、" +
                   kit::ColouredName("蛋炒饭") + "*" + std::to_string(y.rice);
    } else {
        p.Vipscore2(p.Vipscore2() + static_cast<double>(y.vip));
        message += kit::ColouredName("vip积分卡") + "*" + std::to_string(y.vip);
    }
    // Uses the floor after the move, so a highest floor of 100 already counts as 101. The call
    // also advances lzIndex in the role's log.
    const std::string ball = DreamBall(n, current, p.log.hjSize5, p.log.lzIndex);
    if (!ball.empty() && kit::Grant(ball, 1, 1)) message += "、" + kit::ColouredName(ball) + "*1";
    S().hub().ShowRollTip(message);
    S().hub().ShowTip(message);
    // Draws the new floor and opens the realm's node. Without the sweep flag it can't come back
    // into Sweep.
    UpdateUI(kind, false);
    return true;
}

void DreamLand::OneKey() {
    Wire();
    core::Player* p = core::LiveRole::Find();
    if (!p || TooMuchFood(*p, "，不能继续扫荡")) return;
    for (const DreamRealm& realm : DreamRealms()) UpdateUI(realm.kind, true);
    // One save covers all the sweeps, after the last of them.
    S().saves().SaveGame(false);
    // Each paid sweep opened its realm's node through UpdateUI, so they are closed again here.
    for (const DreamRealm& realm : DreamRealms()) kit::SetActive(node()->Find(realm.kind), false);
    S().hub().ShowRollTip("扫荡完毕\n点击历练可查看扫荡日志");
    S().hub().ShowTip("扫荡完毕\n点击历练可查看扫荡日志");
    kit::Redraw();
}

}  // namespace modes
