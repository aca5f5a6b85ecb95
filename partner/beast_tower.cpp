/*
 * Climbs a tower floor by floor, where lingshouLV counts the cleared floors and so is also the
 * index of the next row in the table. Battle checks that a floor is left, StartFight computes the
 * whole fight at once, and Win pays and saves it before playing it back. Win then calls StartFight
 * again, until a loss, the top or a change of the screen's mode ends the chain. The free functions
 * hold the rules and reach the main bag through TowerWorld; BeastTower supplies the table, the
 * live records and the dialogs.
 */
#include "partner/beast_tower.hpp"

#include <utility>

#include "combat/fight_ui.hpp"
#include "core/progression/number_text.hpp"
#include "core/records/item.hpp"
#include "data/config/load_config.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "partner/battle.hpp"
#include "partner/equipment.hpp"
#include "partner/secret_realm.hpp"
#include "partner/shell.hpp"

namespace partner {

namespace {

constexpr const char* kFragmentsTag = "<color=red>圣装圣器碎片</color>";

// Gives `a` of each fragment id, not `a` in total: 5 puts 5 of both into the bag. Zero, which a
// row worth 0 or 1 halves to, asks the bag for nothing.
void GrantFragments(int32_t a, TowerWorld& world) {
    if (a <= 0) return;
    for (const char* id : kTowerFragments) world.addMainItem(id, a);
}

PartnerBattle* Battle2() { return services::Services().Live<PartnerBattle>(); }

void Tip(const std::string& text) {
    if (PartnerHub* hub = services::Services().Live<PartnerHub>()) hub->ShowTip(text, true, false);
}

}  // namespace

// --- Rules -------------------------------------------------------------------------------

std::optional<TowerRewards> GetMonsterATT(const core::PlayerCopy& p,
                                          const std::vector<core::TowerFloor>& floors) {
    // Widened before subtracting so that the lowest int32 value cannot overflow. Zero cleared
    // floors gives row -1 and no result; 10 cleared floors reads row 9.
    const int64_t row = int64_t{p.lingshouLV} - 1;
    if (row < 0 || row >= static_cast<int64_t>(floors.size())) return std::nullopt;
    const core::TowerFloor& f = floors[static_cast<std::size_t>(row)];
    TowerRewards r;
    r.lv = p.lingshouLV - 1;
    r.singleExp = f.monster.exp;
    r.singleSoul = f.monster.lingshi;
    r.clearExp = f.clearExp;
    r.clearSoul = f.clearSoul;
    return r;
}

std::optional<core::Monster2> NextFloor(const core::PlayerCopy& p,
                                        const std::vector<core::TowerFloor>& floors) {
    if (p.lingshouLV < 0 || static_cast<std::size_t>(p.lingshouLV) >= floors.size())
        return std::nullopt;
    // Works on a copy, so filling the hit points leaves the table's row as it was loaded.
    core::Monster2 m = floors[static_cast<std::size_t>(p.lingshouLV)].monster;
    m.hp = m.maxHp;
    return m;
}

std::optional<std::string> TowerTitle(const core::PlayerCopy& p,
                                      const std::vector<core::TowerFloor>& floors) {
    if (p.lingshouLV <= 0) return std::nullopt;
    const std::optional<TowerRewards> r = GetMonsterATT(p, floors);
    if (!r) return std::nullopt;
    // The shown level is the cleared count plus 99, so 10 cleared floors read Lv.109. The fragment
    // count is halved here just as SettleTower halves it, and the two must stay in step.
    std::string t = "<size=32>Lv." + std::to_string(int64_t{p.lingshouLV} + 99) +
                    " 灵兽塔</size>\n本层获得经验*" + ConvertNum2(r->singleExp) + "、" +
                    kFragmentsTag + "*" + std::to_string(r->singleSoul / 2);
    if (p.lingshouLV < kTowerSweepFloor) return t + "\n10级可扫荡灵兽塔";
    return t + "\n扫荡获得经验*" + ConvertNum2(r->clearExp) + "、" + kFragmentsTag + "*" +
           std::to_string(r->clearSoul / 2) + "\n获得圣装圣器碎片在角色背包，在外域可使用";
}

TowerEnd SettleTower(core::PlayerCopy& p, const core::Monster2& m, bool won, TowerWorld& world) {
    TowerEnd end;
    if (!won) {
        end.endLine = "你被 Lv." + std::to_string(m.level) + m.nick + " 击败";
        return end;
    }
    // Raised before the toast is built, so the toast names the floor just beaten: the first win
    // turns 0 into 1 and announces floor 1.
    p.lingshouLV += 1;
    end.toast = "挑战" + std::to_string(p.lingshouLV) +
                "层灵兽塔成功\n获得圣装圣器碎片在角色背包，在外域可使用";
    p.killdog += 1;
    // Integer halving drops the odd one: a lingshi of 7 gives 3 of each fragment.
    const int32_t a = m.lingshi / 2;
    GrantFragments(a, world);
    // The end line shows what AddExp returns, not the monster's raw exp.
    const float G = p.AddExp(static_cast<float>(m.exp));
    end.endLine = "你战胜了" + m.nick + " 获得" + kFragmentsTag + "*" + std::to_string(a) +
                  "，经验*" + ConvertNum2(G);
    return end;
}

TowerSweep SweepTower(core::PlayerCopy& p, const std::vector<core::TowerFloor>& floors,
                      TowerWorld& world) {
    TowerSweep s;
    // The three refusals come before any change, so a refused sweep leaves the record untouched
    // and the day's sweep unspent.
    if (p.clearLST) {
        s.text = "每天只能扫荡一次灵兽塔！";
        return s;
    }
    if (p.lingshouLV < kTowerSweepFloor) {
        s.text = "灵兽塔10层以上可扫荡";
        return s;
    }
    const std::optional<TowerRewards> r = GetMonsterATT(p, floors);
    if (!r) {
        // A record above the table's top (a shorter table than the save's): no row to pay.
        s.text = kTowerMissingText;
        return s;
    }
    const int32_t a = r->clearSoul / 2;
    p.clearLST = true;
    // Counts one kill for each cleared floor, so a sweep at 12 adds 12.
    p.killdog += p.lingshouLV;
    GrantFragments(a, world);
    const float G = p.AddExp(r->clearExp);
    s.done = true;
    // The bonus is the part of moreExp above 1, as a percentage: 1.5 is shown as 50%.
    s.text = "你击败了" + std::to_string(p.lingshouLV) + "只灵兽，获得" + kFragmentsTag + "碎片*" +
             std::to_string(a) + "，经验*" + ConvertNum2(G) + "其中经验加成" +
             core::progression::FloatText((p.moreExp - 1) * 100) + "%";
    return s;
}

// --- The panel ---------------------------------------------------------------------------

void BeastTower::OnCreated() {
    combat::OnClick(node()->Find("Battle"), [this] { Battle(); });
    combat::OnClick(node()->Find("Clear"), [this] { Clear(); });
}

void BeastTower::OnEnabled() {
    services::Services().Attach(live_, this);
    UpdateTitle();
}

void BeastTower::LoadTable() {
    if (loaded_) return;
    data::LoadConfig* c = services::Services().Live<data::LoadConfig>();
    if (!c) return;
    // Set before the result is known, so a failed read is logged once and not tried again; callers
    // then find the list empty. Without a live LoadConfig the flag stays false and the next call
    // tries again.
    loaded_ = true;
    const data::ConfigResult r = c->LoadLingShouTa(lingshoulist);
    if (!r) engine::Log::Error("spirit-beast tower: " + r.error);
}

TowerWorld BeastTower::World() {
    TowerWorld w;
    w.addMainItem = [](std::string_view id, int32_t count) {
        std::optional<core::Item> item = services::Services().catalogue().GetItem(id, 1);
        if (!item) {
            engine::Log::Error("spirit-beast tower: item " + std::string(id) +
                               " is not in the item catalogue");
            return false;
        }
        return services::Services().bag().AddItem(&*item, true, count, 0);
    };
    return w;
}

void BeastTower::UpdateTitle() {
    LoadTable();
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!p) return;
    if (std::optional<std::string> title = TowerTitle(*p, lingshoulist)) {
        combat::SetText(node()->Find("Title"), *title);
        runtime().MarkChanged();
    }
}

void BeastTower::Battle() {
    // One climb at a time: a press while one plays back is ignored.
    if (Playing()) return;
    LoadTable();
    PartnerBattle* battle = Battle2();
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!battle || !p) return;
    if (lingshoulist.empty()) return Tip(kTowerMissingText);
    if (!NextFloor(*p, lingshoulist)) return Tip(kTowerTopText);
    // Marks the screen as being in the tower's mode, which Win checks before it pays. It is set
    // after the refusals, so a refused press leaves the screen's mode alone.
    battle->mijingType = 2;
    StartFight();
}

// Reached from the button and from the end of each won floor. It looks the floor up afresh each
// time, because the win before it has raised lingshouLV; after the last row this is where the
// chain stops with the top dialog.
bool BeastTower::StartFight() {
    LoadTable();
    PartnerBattle* battle = Battle2();
    if (!battle) return false;
    core::PlayerCopy& player = battle->player;
    std::optional<core::Monster2> next = NextFloor(player, lingshoulist);
    if (!next) {
        Tip(lingshoulist.empty() ? kTowerMissingText : kTowerTopText);
        return false;
    }
    // Kept in the member because Win needs the monster after this function has returned, for the
    // settlement and for the bar's maximum.
    monster = std::move(*next);
    hitlist.clear();
    battle->AddFightChat("\n你遇到了Lv." + std::to_string(monster.level) + monster.nick);
    battle->ShowFighters(monster);
    // Each floor starts at full hit points; damage from the floor before is not carried over.
    player.hp = player.maxHp;
    battle->UpdatePlayerUI(player.maxHp);
    battle->SetBar("Monster", monster.maxHp, monster.maxHp);
    // The screen's experience bar and introduction show the partner and this floor, not
    // what the last stage fight left there.
    battle->UpdateExp();
    combat::SetText(
        battle->node()->Find("Fighting/Introduce/Text"),
        "灵兽塔第" + std::to_string(player.lingshouLV + 1) + "层，守塔灵兽：" + monster.nick);
    combat::SetActive(battle->node()->Find("Fighting"), true);
    if (engine::Node* parent = node()->parent())
        if (auto* realm = parent->GetComponent<SecretRealmPanel>()) realm->MoveOut();
    const FightOutcome out = Compute(player, monster, kTowerFight, log_);
    hitlist = out.hitlist;
    // The new handle replaces that of the climb step which called this, so Playing() follows the
    // newest floor.
    playback_ = StartCoroutine(Win(out.won()));
    return true;
}

engine::Task BeastTower::Win(bool win) {
    PartnerBattle* battle = Battle2();
    // Only a win is tested, and before the settlement. A switch during playback therefore leaves
    // the current floor paid, while the next one, if won, ends here without reward.
    if (!battle) co_return;
    // The player has switched the fight screen to another mode: the climb ends unpaid.
    if (win && battle->mijingType != 2) co_return;
    TowerWorld world = World();
    // Settled and saved before the first line is played, so leaving during the playback neither
    // loses the reward nor lets the floor be won twice.
    const TowerEnd end = SettleTower(battle->player, monster, win, world);
    services::Services().partner().SaveGame(false);
    // PlayExchanges takes the list by value, so the playback does not depend on the member, which
    // the next StartFight clears.
    co_await battle->PlayExchanges(hitlist, monster.maxHp);
    battle->AddFightChat(end.endLine);
    battle->UpdateExp();
    if (!end.toast.empty())
        if (PartnerHub* hub = services::Services().Live<PartnerHub>()) hub->ShowToast(end.toast);
    if (!win) {
        battle->AddFightChat("挑战失败，战斗中止");
        co_return;
    }
    battle->AddFightChat("正在打扫战场");
    co_await engine::WaitSeconds{1};
    battle->AddFightChat("开始挑战下一层灵兽塔");
    // The result is not needed: at the top StartFight shows its own dialog and starts nothing.
    StartFight();
}

void BeastTower::Clear() {
    LoadTable();
    core::PlayerCopy* p = services::Services().partner().livePartner();
    if (!p) return;
    TowerWorld world = World();
    const TowerSweep s = SweepTower(*p, lingshoulist, world);
    Tip(s.text);
    // A refusal has changed nothing, so there is nothing to save.
    if (!s.done) return;
    services::Services().partner().SaveGame(false);
    UpdateTitle();
}

}  // namespace partner
