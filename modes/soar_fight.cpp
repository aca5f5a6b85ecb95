/*
 * Runs the immortal realm's gate, its level and boss fights and its daily sweep. ShowLevels fills
 * the level buttons from a table read once, and a press on one hands a copy of its monster to
 * StartFight. That settles the whole fight in one call, and a win is paid and saved at once. The
 * coroutine EndFight then replays the finished log on the panel, so monster_, foe_ and log_ must
 * stay as the fight left them until the next one starts. ClearSoar stands apart from the fights
 * and runs on the role's own mo.clear flag.
 */
#include "modes/soar_fight.hpp"

#include <algorithm>
#include <cstdint>

#include "combat/fight_ui.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "modes/realm_kit.hpp"
#include "modes/realm_rules.hpp"
#include "modes/realm_tables.hpp"

namespace modes {

using kit::S;

namespace {

constexpr const char* kGateText =
    "进入仙界之后将开启新的关卡、副本、秘境和BOSS，新的关卡、副本、秘境和BOSS与之前的精力、副本刷新"
    "卡、"
    "秘境刷新卡和BOSS刷新卡没有联系。仙界的关卡、副本、秘境和BOSS首次通关可获得首通奖励，之后只要"
    "<color=red>一键扫荡</color>即可";

std::string Whole(float v) { return std::to_string(combat::Whole64(v)); }

// A role label: "Lv." + level + " " + name + "[" + sect + "]".
std::string RoleLabel(const core::Player& p) {
    return "Lv." + Whole(p.level) + " " + p.nickName + "[" + p.artstr + "]";
}

}  // namespace

// A missing runtime, a missing resource service and a missing file all end the same way: one error
// line in the log and an empty optional, which the caller has to test.
std::optional<std::string> LoadTable(const char* path) {
    engine::Runtime* rt = engine::Runtime::Current();
    const engine::Resources* res = rt ? rt->services().resources : nullptr;
    std::optional<std::string> text = res ? res->LoadText(path) : std::nullopt;
    if (!text) engine::Log::Error(std::string("table \"") + path + "\" is missing");
    return text;
}

// --- The gate ---------------------------------------------------------------------------

void Soar::OnCreated() {
    // The press comes long after this call, so the callback keeps a handle and looks the component
    // up again each time. A node or component that is gone by then makes the press do nothing.
    engine::NodeHandle self(node());
    kit::Rebind(node(), [self] {
        engine::Node* n = self.get();
        if (Soar* gate = n ? n->GetComponent<Soar>() : nullptr) gate->EnterGate();
    });
}

void Soar::EnterGate() {
    core::Player* p = core::LiveRole::Find();
    // A role whose soarState is no longer 0 has already entered, so the gate stays silent for it.
    if (!p || p->mo.soarState != 0) return;
    if (p->level < kGateLevel) {
        S().hub().ShowTip("350级才可进入仙界之门");
        return;
    }
    // The callback runs only on the player's confirmation, so it finds the live role again instead
    // of keeping the pointer p from this call.
    kit::Confirm(S().hub().ShowTip(kGateText), [] {
        core::Player* role = core::LiveRole::Find();
        if (!role) return;
        role->mo.soarState = 1;
        S().hub().ShowRollTip("进入了仙界");
        role->xo.xjC += 1;
        S().screen().SelectDownFuction("Fight");
    });
}

// --- The soaring panel ------------------------------------------------------------------

engine::Node* SoarFight::FightNode() const { return node() ? node()->parent() : nullptr; }

// Both ShowLevels and StartFight call this first, and wired_ makes the later calls return at once.
// The panel must be bound before the At lookups below, which search in it.
void SoarFight::Wire() {
    if (wired_) return;
    wired_ = true;
    engine::Node* fight = FightNode();
    panel_.Bind(fight, "SoarFightLog");
    engine::NodeHandle self(node());
    // The action is a plain function pointer, so the lambdas passed in can't capture anything.
    // They work on the SoarFight found at the time of the press.
    auto bind = [self](engine::Node* button, void (*action)(SoarFight&)) {
        kit::Rebind(button, [self, action] {
            engine::Node* n = self.get();
            if (SoarFight* f = n ? n->GetComponent<SoarFight>() : nullptr) action(*f);
        });
    };
    bind(panel_.At("Return"), [](SoarFight& f) { f.panel_.Hide(); });
    bind(node()->Find("Return"), [](SoarFight& f) {
        kit::SetActive(f.node(), false);
        kit::Redraw();
    });
    bind(panel_.At("MonAtt"), [](SoarFight& f) { f.ShowMonAtt(); });
    // This button only tells the player about the sweep. The sweep itself is ClearSoar, which is
    // called from outside this class.
    bind(node()->Find("OneKey"), [](SoarFight&) { S().hub().ShowTip(kSweepOnce); });
    // The attribute panel closes on a press anywhere on it.
    engine::Node* att = S().screen().FindNode("SoarMonAtt");
    kit::Rebind(att, [att = engine::NodeHandle(att)] {
        kit::SetActive(att.get(), false);
        kit::Redraw();
    });
}

const std::vector<core::Monster>* SoarFight::Table() {
    // The flag is set before the load, so a missing or malformed table is reported once and not
    // read again on each showing. The pointer returned points into table_ and lives as long as
    // this component.
    if (!tableRead_) {
        tableRead_ = true;
        if (std::optional<std::string> text = LoadTable(kSoarTable)) {
            std::string error;
            table_ = ParseSoarTable(*text, error);
            if (!table_) engine::Log::Error(error);
        }
    }
    return table_ ? &*table_ : nullptr;
}

void SoarFight::ShowLevels(const std::string& kind) {
    Wire();
    core::Player* p = core::LiveRole::Find();
    const std::vector<core::Monster>* all = Table();
    if (!p) return;
    // Anything other than "BOSS" lists the normal levels. Without a table the list is empty.
    const std::vector<core::Monster> list =
        all ? SoarKind(*all, kind == "BOSS" ? kBossKind : kNormalKind)
            : std::vector<core::Monster>{};
    nowsele = kind;
    const std::vector<int32_t>* cleared = ClearedOf(*p, kind);
    const int n = cleared ? static_cast<int>(cleared->size()) : 0;
    // The window holds indices into list, chosen from the number of cleared levels and the list's
    // size. Button j shows entry window[j], and buttons past the window's end are hidden: a window
    // of 3 leaves buttons 0 to 2 showing.
    const std::vector<int> window = SoarWindow(n, static_cast<int>(list.size()));
    for (int j = 0; j < kLevelButtons; ++j) {
        engine::Node* button = node()->Find("NormalLevelItem" + std::to_string(j));
        if (!button) continue;
        kit::SetInteractable(button, true);
        if (static_cast<std::size_t>(j) >= window.size()) {
            button->SetActive(false);
            continue;
        }
        button->SetActive(true);
        const core::Monster& m =
            list[static_cast<std::size_t>(window[static_cast<std::size_t>(j)])];
        if (button->ChildCount() > 1) {
            kit::SetText(button->GetChild(0), m.nickName);
            kit::SetText(button->GetChild(1), "怪物等级：" + combat::FloatText(m.level));
        }
        engine::NodeHandle self(node());
        // The monster is captured by value because list is a local that is gone before any press.
        kit::Rebind(button, [self, copy = m] {
            engine::Node* n2 = self.get();
            if (SoarFight* f = n2 ? n2->GetComponent<SoarFight>() : nullptr) f->StartFight(copy);
        });
    }
    node()->SetActive(true);
    kit::Redraw();
}

void SoarFight::StartFight(core::Monster copy) {
    Wire();
    core::Player* p = core::LiveRole::Find();
    engine::Random* random =
        engine::Runtime::Current() ? engine::Runtime::Current()->services().random : nullptr;
    if (!p || !random) return;
    // One playback at a time: a fight started while one plays replaces it.
    playback_.Stop();
    // Return stays disabled while the log plays; EndFight enables it again after the last line.
    panel_.SetReturnInteractable(false);
    monster_ = std::move(copy);
    // Both life fields start from maxHp2, so the foe enters every fight at full life.
    foe_ = {monster_->nickName, monster_->attack2, monster_->defence2, monster_->maxHp2,
            monster_->maxHp2};
    roundNum = 0;
    panel_.ClearLog();
    const combat::Result r = FightRealm(*p, foe_, p->mo.soarCount, *random, log_);
    roundNum = r.roundNum;
    // The fight changes foe_, and its end values are copied back so that monster_ agrees with it.
    monster_->maxHp2 = foe_.maxHp;
    monster_->hp = foe_.hp;
    monster_->attack2 = foe_.attack;
    monster_->defence2 = foe_.defence;
    if (r.won()) {
        Win(*p);
    } else {
        playback_ = StartCoroutine(EndFight(false));
    }
}

// Gold and experience are paid on every win, spirit stones only on a first clear: 1 for a normal
// level, 3 for a boss. All of it is paid before the playback starts, so a new fight that cuts the
// playback short costs the player nothing.
void SoarFight::Win(core::Player& role) {
    const float level = monster_->level;
    role.AddGold(level, 1);
    role.AddExp(level, 1);
    bool first = false;
    // Clears are recorded by whole level number, and RecordFirstClear both tests and records, so
    // it must run once per win and only on the list that matches nowsele.
    const int32_t L = static_cast<int32_t>(combat::Whole64(level));
    if (nowsele == "NormalLevel" && RecordFirstClear(role.mo.normalLV, L)) {
        role.AddLingShi(1);
        first = true;
    } else if (nowsele == "BOSS" && RecordFirstClear(role.mo.boss, L)) {
        role.AddLingShi(3);
        first = true;
    }
    // The closing lines have to be in the log before EndFight starts, or the replay could end
    // without them.
    log_.Close("你赢了这场战斗");
    if (first) log_.Close("获得一块<color=#ee0099>灵石</color>");
    S().screen().UpdateTopUI(false, false);
    S().saves().SaveGame(false);
    playback_ = StartCoroutine(EndFight(true));
}

engine::Task SoarFight::EndFight(bool win) {
    S().fight().WaitSelect(nowsele);
    core::Player* p = core::LiveRole::Find();
    if (!p || !monster_) co_return;
    auto side = [](float hp, float max) { return SoarConvertNum(hp) + "/" + SoarConvertNum(max); };
    panel_.SetSide(false, p->hp / p->maxHp2, side(p->hp, p->maxHp2));
    panel_.SetSide(true, foe_.hp / foe_.maxHp, side(foe_.hp, foe_.maxHp));
    panel_.SetNames(RoleLabel(*p), "Lv." + Whole(monster_->level) + " " + monster_->nickName +
                                       (monster_->boss ? "[BOSS]" : ""));
    panel_.Show();
    panel_.SetExp(p->Exp() / p->maxExp, SoarConvertNum(p->Exp()) + "/" + SoarConvertNum(p->maxExp));
    // Entry 0 is not replayed. A log of 21 entries gives 20 waits of 0.07 s, about 1.4 s, and a
    // win adds another 0.1 s before Return is enabled.
    for (std::size_t i = 1; i < log_.log.size(); ++i) {
        co_await engine::WaitSeconds{0.07};
        UpdateUI(i);
    }
    if (win) co_await engine::WaitSeconds{0.1};
    panel_.SetReturnInteractable(true);
}

void SoarFight::UpdateUI(std::size_t i) {
    if (i >= log_.log.size()) return;
    core::Player* p = core::LiveRole::Find();
    // A line without a value of its own only rolls its text and leaves the bars alone.
    if (const float* v = log_.ValueBefore(i); v && p) {
        p->hp = std::min(p->hp, p->maxHp2);
        foe_.hp = std::min(foe_.hp, foe_.maxHp);
        // Anything below 1, negative values included, is shown as 0, so a beaten side never shows
        // a fraction or a minus sign.
        const float shown = *v < 1 ? 0.0f : *v;
        // The parity of the index picks the side: odd lines move the foe's bar, even lines the
        // role's. At i = 3 with a value of 50 and a foe maximum of 200, the foe's bar goes to
        // 0.25. A line inserted into the middle of the log would swap the sides from there on.
        if (i % 2 == 1) {
            panel_.SetSide(true, shown / foe_.maxHp,
                           SoarConvertNum(shown) + "/" + SoarConvertNum(foe_.maxHp));
        } else {
            panel_.SetSide(false, shown / p->maxHp2,
                           SoarConvertNum(shown) + "/" + SoarConvertNum(p->maxHp2));
        }
    }
    panel_.ShowRollTip(log_.log[i]);
}

void SoarFight::ShowMonAtt() {
    core::Player* p = core::LiveRole::Find();
    // monster_ is empty until the first StartFight, so a press before any fight gets just the tip.
    if (!monster_ || !p) {
        S().hub().ShowTip("未知错误");
        return;
    }
    auto num = [](double v) { return S().screen().ConvertNum2(v); };
    // After a fight the values are its end values; a side beaten past its last point
    // shows 0.
    auto hp = [&num](double v) { return num(v > 0 ? v : 0.0); };
    engine::Node* att = S().screen().FindNode("SoarMonAtt");
    kit::SetActive(att, true);
    kit::SetText(att ? att->Find("Text") : nullptr,
                 "Lv." + Whole(monster_->level) + " " + monster_->nickName +
                     (monster_->boss ? "[BOSS]" : "") + "\n怪物攻击：" + num(foe_.attack) +
                     "\n怪物防御：" + num(foe_.defence) + "\n怪物生命：" + hp(foe_.hp) + "/" +
                     num(foe_.maxHp) + "\n\n\n" + RoleLabel(*p) + "\n角色攻击：" + num(p->attack2) +
                     "\n角色防御：" + num(p->defence2) + "\n角色生命：" + hp(p->hp) + "/" +
                     num(p->maxHp2) + "\n");
    kit::Redraw();
}

// --- The daily sweep --------------------------------------------------------------------

void SoarFight::ClearSoar() {
    core::Player* found = core::LiveRole::Find();
    if (!found) return;
    core::Player& p = *found;
    // mo.clear is true while the sweep is still owed. It is lowered below, before the save, so the
    // saved role holds both the reward and the spent flag.
    if (!p.mo.clear) {
        S().hub().ShowTip(kSweepOnce);
        return;
    }
    // The factor starts at 1 and passes through both calls before PlanSweep reads it, so the plan
    // must come after them.
    float factor = 1;
    S().domain().GetLingshi(factor);
    p.GetVIPLingshi(factor);
    const SweepPlan plan = PlanSweep(p, factor);
    // The sum is done unsigned because signed overflow is undefined. A total of 2147483647 plus 1
    // wraps to -2147483648 instead.
    p.mo.allLS = static_cast<int32_t>(static_cast<uint32_t>(p.mo.allLS) +
                                      static_cast<uint32_t>(plan.stones));
    p.AddLingShi(plan.stones);
    p.mo.clear = false;
    // Finished upgrades turn the material they no longer need into the one they pay.
    auto convert = [](const char* from, const char* to) {
        core::Item* stack = S().bag().GetBagItem(from);
        // Written as a negated test so that a NaN count is turned away along with zero and
        // negative ones.
        if (!stack || !(stack->count > 0)) return;
        const int64_t count = combat::Whole64(stack->count);
        core::Item copy = *stack;
        // The count and the copy are taken beforehand, and stack is not read after this call,
        // which may change the bag's entry. The new material is granted only if the call succeeds.
        if (S().bag().AddItem(&copy, false,
                              static_cast<int32_t>(std::min<int64_t>(count, INT32_MAX)), 1))
            kit::Grant(to, count, 1);
    };
    // Conversion comes before the grants below, so it touches only what the bag held before those
    // grants.
    if (plan.holyVessel) convert("燚焱炎火", "圣器碎片");
    if (plan.holyArmour) convert("天晶石", "圣装碎片");
    S().hub().ShowRollTip("扫荡仙界关卡完毕，获得灵石*" + std::to_string(plan.normalTip));
    S().hub().ShowRollTip("扫荡仙界BOSS完毕，获得灵石*" + std::to_string(plan.bossTip));
    // This loop hands out materials only. The stones in its message, 10 for 5 floors, are not paid
    // here; the single stone payment is the AddLingShi call above.
    for (const SweepGrant& g : plan.grants) {
        kit::Grant(g.material, g.amount, 1);
        S().hub().ShowRollTip(std::string("扫荡") + LocationOf(g.location).name +
                              "完毕，获得灵石*" + std::to_string(2 * g.floors) +
                              (g.location <= 2 ? "，" : ",") + kit::ColouredName(g.material) + "*" +
                              std::to_string(g.amount));
    }
    S().saves().SaveGame(true);
}

}  // namespace modes
