/*
 * Runs the partner's fight screen: it fills the stage lists, starts fights and plays them back
 * with chat lines and bars. A challenge button stores its map and monster in `mm2` and `mk2` and
 * calls EnterBattleState, which sets the fight kind and hands a monster id to SeeMonster. That
 * computes the whole fight at once, settles and saves it, then starts the coroutine Win, which
 * only replays the result and may call SeeMonster again for the next round.
 * `state.autoBattleState` keeps this chain going at 1, and a new chain must stop the old one
 * first. Rewards and sweeps reach the bag and the tables through the callbacks built by World.
 */
#include "partner/battle.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "combat/fight_ui.hpp"
#include "core/records/player.hpp"
#include "data/config/load_config.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/widgets.hpp"
#include "partner/beast_tower.hpp"
#include "partner/colors.hpp"
#include "partner/equipment.hpp"
#include "partner/secret_realm.hpp"
#include "partner/shell.hpp"

namespace partner {

namespace {

// Looked up afresh on each call, so it may be null; callers check before use.
PartnerHub* Hub() { return services::Services().Live<PartnerHub>(); }

void Tip(const std::string& text) {
    if (PartnerHub* hub = Hub()) hub->ShowTip(text, true, false);
}

void Toast(const std::string& text) {
    if (PartnerHub* hub = Hub()) hub->ShowToast(text);
}

data::LoadConfig* Config() { return services::Services().Live<data::LoadConfig>(); }

// Returned by reference when no config is live, so callers can loop over a table without a null
// check.
const std::vector<core::Monster2> kNoMonsters;
const std::vector<core::MapNormal> kNoMaps;

int64_t ClockSeconds() { return services::Services().cloud().nowtime().time_since_epoch().count(); }

}  // namespace

// Null when the component has no node or the path finds nothing.
engine::Node* PartnerBattle::At(std::string_view path) const {
    return node() ? node()->Find(path) : nullptr;
}

const std::vector<core::Monster2>& PartnerBattle::monsters() const {
    data::LoadConfig* c = Config();
    return c ? c->monster2list : kNoMonsters;
}

const std::vector<core::MapNormal>& PartnerBattle::maps() const {
    data::LoadConfig* c = Config();
    return c ? c->mapnormallist : kNoMaps;
}

// Bundles the callbacks through which StageList, Settle and Sweep reach the config, the bag and
// the random source. `makeDrop` captures `this`, so a world must not outlive the panel; each user
// here builds a local one for a single call.
RewardWorld PartnerBattle::World() {
    RewardWorld w;
    w.random = runtime().services().random;
    // The config is looked up when the item is asked for, not when the world is built, so a config
    // that is gone by then gives no item.
    w.item = [](std::string_view id) -> std::optional<core::Item2> {
        data::LoadConfig* c = Config();
        return c ? c->GetItem(id) : std::nullopt;
    };
    w.addItem = [](const core::Item2& item, int64_t count) {
        services::Services().partner().AddItem(item, count);
    };
    // Rolls the piece in place and reports whether it worked. Without a config or a random source
    // it returns false before touching the piece; a failed roll is also logged.
    w.makeDrop = [this](core::Equipment2& e) {
        data::LoadConfig* c = Config();
        engine::Random* random = runtime().services().random;
        if (!c || !random) return false;
        const RollResult r =
            CreatEquipment(e, "怪物掉落", 0, c->equiplist, *random, player, ClockSeconds());
        if (!r.ok) engine::Log::Error("partner drop not made: " + r.error);
        return r.ok;
    };
    w.keepDrop = [](core::Equipment2 e) {
        if (services::PartnerBag* bag = services::Services().partner().bag())
            bag->equipmentlist.push_back(std::move(e));
    };
    w.colored = [](const core::Equipment2& e) { return GetQualityColor(e); };
    w.coloredItem = [](const core::Item2& it) { return GetQualityColor(it); };
    return w;
}

// --- Set-up ------------------------------------------------------------------------------

void PartnerBattle::Init(const core::Player& role) {
    player = role.pc;
    // The fight tables load only if one of them is empty, so a later Init does not load them
    // again. A failed load is logged and the buttons are still bound.
    if (data::LoadConfig* c = Config();
        c && (c->monster2list.empty() || c->mapnormallist.empty())) {
        const data::ConfigResult r = c->LoadPartnerFight();
        if (!r) engine::Log::Error("partner fights: " + r.error);
    }
    Bind();
}

// The flag keeps a second Init from binding the same buttons twice.
void PartnerBattle::Bind() {
    if (bound_) return;
    bound_ = true;
    combat::OnClick(At("Fighting/MonsterAtt"), [this] { ViewMonsterATT(); });
    // The figures view closes itself when clicked.
    combat::OnClick(At("Fighting/ViewMonsterAtt"),
                    [this] { combat::SetActive(At("Fighting/ViewMonsterAtt"), false); });
    combat::OnClick(At("Fighting/Bag"), [] {
        if (NotBuiltDoor("Partner/Bag")) return;
        if (auto* ui = services::Services().Live<PartnerInterface>()) ui->OpenBagSelect();
    });
    combat::OnClick(At("Fighting/Next"), [this] { NextFight(); });
    combat::OnClick(At("Fighting/ScreenExtinction"), [this] {
        PartnerHub* hub = Hub();
        engine::Node* tip =
            hub ? hub->ShowTip(
                      "进入挂机，屏幕首先会变成白色，除了2个按钮外没有任何文字，第一个按"
                      "钮可输入颜色代码，如FF0000是红色，FFFFFF白色，000000黑色，808080灰"
                      "色，第二个按钮退出挂机",
                      true, false)
                : nullptr;
        // The tip's button may be clicked long after this handler returned, so it holds a node
        // handle instead of `this` and does nothing once the fight node is gone.
        engine::NodeHandle self(node());
        combat::OnClick(tip ? tip->Find("Sure") : nullptr, [self] {
            engine::Node* fight = self.get();
            if (!fight) return;
            combat::SetActive(fight->Find("Fighting/HangUpModel"), true);
            if (engine::Node* root = fight->parent()) combat::SetActive(root->Find("Bag"), false);
        });
    });
    // Coroutines stop first, so a replay cannot start another fight after the screen closes. Only
    // the rest of the replay is lost, since SeeMonster settled and saved the fight before playing
    // it.
    combat::OnClick(At("Fighting/Exit"), [this] {
        StopAllCoroutines();
        ExitFight();
        services::Services().partner().UpdateTopUI();
        if (engine::Node* root = node()->parent()) combat::SetActive(root->Find("Bag"), false);
    });
    for (const char* path : {"Fighting/ReturnYC", "Return"})
        combat::OnClick(At(path), [this] { Leave(); });
    for (const char* tab : {"Normal", "Copy", "BOSS", "MiJing", "OutFile", "Help"}) {
        const std::string name = tab;
        combat::OnClick(At("TopFunction/" + name), [this, name] { SelectFunction(name); });
    }
    combat::OnClick(At("SelectCopyMonster/FunctionButton/OneClear"), [this] { OneClear(kCopies); });
    combat::OnClick(At("SelectBOSSMonster/FunctionButton/OneClear"), [this] { OneClear(kBosses); });
    for (const char* list :
         {"NormalPanel", "SelectNormalMonster", "SelectCopyMonster", "SelectBOSSMonster"}) {
        const std::string path = list;
        combat::OnClick(At(path + "/Close"), [this, path] { combat::SetActive(At(path), false); });
    }
}

void PartnerBattle::Leave() {
    PartnerBagPanel* bag = services::Services().Live<PartnerBagPanel>();
    if (bag && bag->bag.speedIn) return Tip("界王拳道具正在生效中，请等待效果结束再尝试");
    // The root stays live, so the partner's fights go on; it is moved clear of the
    // screen, by its whole width where that is more than the usual 1000.
    engine::Node* root = node() ? node()->parent() : nullptr;
    if (!root) return;
    // A root 1920 wide goes to x = -1920, one 800 wide to x = -1000.
    root->localPosition = {-std::max(1000.f, root->size.x), 0, 0};
    runtime().MarkChanged();
}

// --- Fights ------------------------------------------------------------------------------

void PartnerBattle::EnterBattleState(bool infight, const std::string& st) {
    // With `infight` the monster comes from `state.nextmap`, where 0 means not set and falls back
    // to the partner's current normal stage. Without it the caller must have set `mk2` and `mm2`
    // already.
    if (infight) {
        if (state.nextmap == 0) state.nextmap = player.normalLV;
        std::optional<core::Monster2> next = GetMonster(monsters(), state.nextmap);
        if (!next) return Tip("没有更多的怪物了");
        mk2 = *next;
    }
    // One chain at a time: a new fight ends the running one.
    StopAllCoroutines();
    // 1 lets Win go on to another fight. It also replaces the 2 that NextFight sets.
    state.autoBattleState = 1;
    int32_t id = mk2.id;
    // Copy and BOSS fights take their id from the partner's current `copyLV` or `bossLV`; only a
    // normal fight uses the id in `mk2`.
    if (st == "Copy") {
        state.mapType = kCopyFight;
        id = CopyMonsterId(player.copyLV);
    } else if (st == "BOSS") {
        state.mapType = kBossFight;
        id = BossMonsterId(player.bossLV);
    } else {
        state.mapType = kNormalFight;
    }
    // The panel name is built from `st`, so "Copy" hides "SelectCopyMonster". The strings passed
    // in must match the node names.
    combat::SetActive(At("Select" + st + "Monster"), false);
    if (st == "Normal") combat::SetActive(At("NormalPanel"), false);
    combat::SetActive(At("Fighting"), true);
    // Used for the introduction only; a missing row leaves just the map's text here, and
    // SeeMonster reports it.
    std::optional<core::Monster2> row = GetMonster(monsters(), id);
    combat::SetText(At("Fighting/Introduce/Text"), mm2.introduce + (row ? row->introduce : ""));
    UpdateExp();
    SeeMonster(id);
}

// Does one complete round: it loads the monster, computes the fight, settles it, saves, and only
// then starts the replay. Closing or replacing the replay therefore does not undo the result.
// Without a monster row it logs, writes a chat line and starts nothing, which ends the chain.
void PartnerBattle::SeeMonster(int32_t mid) {
    hitlist.clear();
    std::optional<core::Monster2> row = GetMonster(monsters(), mid);
    if (!row) {
        engine::Log::Error("partner fight: no monster row " + std::to_string(mid));
        AddFightChat("没有找到这只怪物");
        return;
    }
    // The member is a copy, so the boss and copy changes below leave the table row as it was. They
    // must run before Compute, which takes the changed figures.
    monster = *row;
    if (state.mapType == kBossFight) ChangeToBOSS(monster);
    if (state.mapType == kCopyFight) ChangeToCopy(monster);
    FightOutcome out = Compute(player, monster, state.mapType, log_);
    // Relies on Compute having left at least one line in the log.
    AddFightChat(log_.log.front());
    ShowFighters(monster);
    // Both bars start full; the replay then lowers them from the recorded hits.
    UpdateMonsterUI(monster.maxHp);
    UpdatePlayerUI(player.maxHp);
    hitlist = out.hitlist;
    RewardWorld world = World();
    // Early lines go to the chat now, ahead of the replay; the win, drop and stage lines travel in
    // `s` and appear when Win has played the hits.
    Settlement s = Settle(state, player, monster, out.won(), world);
    for (const std::string& line : s.earlyLines) AddFightChat(line);
    if (s.hideNext) combat::SetActive(At("Fighting/Next"), false);
    services::Services().partner().SaveGame(false);
    // `hitlist` is copied into the coroutine, so clearing the member for the next fight does not
    // disturb a replay.
    StartCoroutine(Win(out.won(), std::move(s), hitlist));
}

engine::Task PartnerBattle::PlayExchanges(std::vector<HitData> hits, float monsterMaxHp) {
    for (const HitData& h : hits) {
        co_await engine::WaitSeconds{0.2f};
        AddFightChat(h.mContent);
        SetBar("Monster", h.mHit, monsterMaxHp);
        co_await engine::WaitSeconds{0.2f};
        // "1" is a marker for no answering blow: no chat line is added and the partner's bar stays
        // as it was, though the second wait has already passed.
        if (h.pContent != "1") {
            AddFightChat(h.pContent);
            UpdatePlayerUI(h.pHit);
        }
    }
}

// The settlement and hits are taken by value because they must live in the coroutine frame;
// SeeMonster's locals are gone after the first wait.
engine::Task PartnerBattle::Win(bool won, Settlement s, std::vector<HitData> hits) {
    co_await PlayExchanges(std::move(hits), monster.maxHp);
    AddFightChat(s.winLine);
    if (!s.dropLine.empty()) AddChatALL(s.dropLine);
    UpdateExp();
    if (!s.stageLine.empty()) Tip(s.stageLine);
    // Any state other than 1 ends the chain here, after the result has been shown.
    if (state.autoBattleState != 1) co_return;
    co_await engine::WaitSeconds{1};
    // The pause before the next fight is 2 seconds up to a `dayHitCount` of 1000 and 4 seconds
    // from 1001 on, counting the waits before and after this block.
    if (player.dayHitCount > 1000) {
        AddFightChat("正在寻找怪物3，1000个怪之后是3秒");
        co_await engine::WaitSeconds{1};
        AddFightChat("正在寻找怪物2");
        co_await engine::WaitSeconds{1};
    }
    AddFightChat("正在打扫战场");
    co_await engine::WaitSeconds{1};
    // The state is checked again because it may have changed during the waits. SeeMonster starts a
    // new coroutine for the next replay, and this one runs on to the lines below.
    if (state.autoBattleState == 1 && s.autoFlag) SeeMonster(player.autoMapBattle);
    // The kind of stage won is recognised by words inside the stage line, so rewording that text
    // in the settlement would stop the list from being reopened.
    if (won && s.stageLine.find("副本") != std::string::npos) SelectFunction("Copy");
    if (won && s.stageLine.find("BOSS") != std::string::npos) SelectFunction("BOSS");
}

// Breaks off the running replay and goes straight to the next normal stage, whichever kind of
// fight was on.
void PartnerBattle::NextFight() {
    StopAllCoroutines();
    state.autoBattleState = 2;
    AddFightChat("<color=red><size=36>\n》》》》》开始挑战下一关《《《《《\n</size></color>");
    EnterBattleState(true, "Normal");
}

// Does not stop coroutines itself; the Exit button does that first. With the state at 0, a replay
// still running would finish but start no further fight.
void PartnerBattle::ExitFight() {
    state.autoBattleState = 0;
    combat::SetActive(At("Fighting"), false);
}

// --- Stage lists -------------------------------------------------------------------------

void PartnerBattle::SelectFunction(const std::string& nowSelect) {
    combat::SetActive(At("Fighting/Next"), nowSelect == "Normal");
    // Shows one of the four lists and hides the other three.
    const auto only = [this](const char* shown) {
        for (const char* list :
             {"NormalPanel", "SelectNormalMonster", "SelectCopyMonster", "SelectBOSSMonster"})
            combat::SetActive(At(list), std::string_view(list) == shown);
    };
    if (nowSelect == "Normal") {
        // 1 makes ViewMonsterATT show this panel's own monster instead of the tower's.
        mijingType = 1;
        only("NormalPanel");
        EnterNormal();
    } else if (nowSelect == "Copy") {
        mijingType = 1;
        only("SelectCopyMonster");
        EnterCopy();
    } else if (nowSelect == "BOSS") {
        mijingType = 1;
        only("SelectBOSSMonster");
        EnterBOSS();
    } else if (nowSelect == "MiJing") {
        engine::Node* panel = At("MiJingPanel");
        if (auto* realm = panel ? panel->GetComponent<SecretRealmPanel>() : nullptr) realm->Open();
    }
    runtime().MarkChanged();
}

void PartnerBattle::EnterNormal() {
    const std::vector<NormalSlot> slots = NormalList(player, maps());
    for (std::size_t p = 0; p < slots.size(); ++p) {
        engine::Node* item = At("NormalPanel/NormalItem" + std::to_string(p));
        if (!item) continue;
        item->SetActive(true);
        combat::SetText(item->Find("Title"), slots[p].title);
        combat::SetText(item->Find("Count"), slots[p].count);
        // The index is copied into the click handler, because the slots are gone when the click
        // comes.
        const int index = slots[p].mapIndex;
        combat::Rebind(item, [this, index] { OpenMap(index); });
    }
}

void PartnerBattle::OpenMap(int mapIndex) {
    const std::vector<core::MapNormal>& table = maps();
    // The index was stored when the list was filled, so it is checked against the table as it is
    // now.
    if (mapIndex < 0 || static_cast<std::size_t>(mapIndex) >= table.size()) return;
    const core::MapNormal& map = table[static_cast<std::size_t>(mapIndex)];
    // The 1-based number of the map in progress, at five stages a map: 5000005 gives 9 / 5 = 1 and
    // 5000006 gives 10 / 5 = 2. With E = 2, index 0 is refused as cleared and index 1 opens.
    const int E = (player.normalLV - 5000000 + 4) / 5;
    if (mapIndex < E - 1) return Tip("已经通关 " + map.nick);
    combat::SetActive(At("SelectNormalMonster"), true);
    const std::vector<MonsterSlot> slots = MapMonsters(player, map, monsters());
    // All five nodes are visited, so a map with three monsters hides the last two, which an
    // earlier map may have shown.
    for (std::size_t q = 0; q < 5; ++q) {
        engine::Node* slot = At("SelectNormalMonster/SelectMonster" + std::to_string(q));
        if (!slot) continue;
        slot->SetActive(q < slots.size());
        if (q >= slots.size()) continue;
        const MonsterSlot& s = slots[q];
        combat::SetText(slot->Find("Title"), s.title);
        engine::Node* battle = slot->Find("Battle");
        engine::Node* hangUp = slot->Find("HangUp");
        if (s.state == MonsterState::Next) {
            combat::SetActive(hangUp, false);
            combat::SetActive(battle, true);
            const core::Monster2 m = s.monster;
            // Map and monster are captured as copies, so the button does not depend on the table
            // or the slot list later.
            combat::Rebind(battle, [this, map, m] {
                mm2 = map;
                mk2 = m;
                EnterBattleState(false, "Normal");
            });
        } else {
            combat::SetActive(battle, false);
            // Drops the challenge an earlier map may have left on this button.
            combat::Rebind(battle, [] {});
            combat::SetText(slot->Find("HangUp/Text"), s.hangUpText);
            combat::SetActive(hangUp, true);
        }
    }
    runtime().MarkChanged();
}

void PartnerBattle::EnterCopy() { FillStages(kCopies); }
void PartnerBattle::EnterBOSS() { FillStages(kBosses); }

// Fills either list from one routine. The kind is told by address, so callers must pass `kCopies`
// or `kBosses` themselves; a copy of `kCopies` would be taken for the bosses.
void PartnerBattle::FillStages(const StageKind& kind) {
    const bool copies = &kind == &kCopies;
    const std::string list = copies ? "SelectCopyMonster" : "SelectBOSSMonster";
    RewardWorld world = World();
    // StageList gets the member list to write to, and OneClear later reads its numbers from there.
    std::vector<int32_t>& sweepable = copies ? cCopylist : bBOSSlist;
    const auto slots = StageList(kind, player, maps(), monsters(), world, sweepable);
    for (std::size_t p = 0; p < slots.size(); ++p) {
        engine::Node* slot = At(list + "/SelectMonster" + std::to_string(p));
        if (!slot) continue;
        const StageSlot& s = slots[p];
        slot->SetActive(s.button != StageButton::Hidden);
        if (s.button == StageButton::Hidden) continue;
        engine::Node* button = slot->Find("Battle");
        combat::SetInteractable(button, s.interactable);
        combat::SetText(slot->Find("Title"), s.title);
        combat::SetText(button ? button->Find("Text") : nullptr, s.buttonText);
        if (s.button == StageButton::Challenge) {
            const core::MapNormal map = s.map;
            const core::Monster2 foe = s.foe;
            const std::string st = copies ? "Copy" : "BOSS";
            combat::Rebind(button, [this, map, foe, st] {
                mm2 = map;
                mk2 = foe;
                EnterBattleState(false, st);
            });
        } else {
            const int32_t c = s.number;
            engine::NodeHandle b(button);
            // `kind` is captured by reference and must outlive the button, as the two shared
            // constants do. The button goes in as a handle, and SweepOne accepts null if it is
            // gone.
            combat::Rebind(button, [this, &kind, c, b] { SweepOne(kind, c, b.get()); });
        }
    }
    runtime().MarkChanged();
}

// Sweeps a single stage from its own button, then disables and relabels that button directly
// instead of refilling the whole list.
void PartnerBattle::SweepOne(const StageKind& kind, int32_t c, engine::Node* button) {
    int count = 0;
    RewardWorld world = World();
    const SweepResult r = Sweep(kind, c, false, player, monsters(), world, count);
    if (!r.text.empty()) Tip(r.text);
    combat::SetInteractable(button, false);
    combat::SetText(button ? button->Find("Text") : nullptr, "已扫荡");
    services::Services().partner().SaveGame(false);
}

// Sweeps the stages found when the list of this kind was last filled. An empty list leaves `count`
// at 0 and ends in the "nothing to sweep" tip.
void PartnerBattle::OneClear(const StageKind& kind) {
    const bool copies = &kind == &kCopies;
    int count = 0;
    RewardWorld world = World();
    const std::vector<int32_t> numbers = copies ? cCopylist : bBOSSlist;
    for (int32_t c : numbers) {
        const SweepResult r = Sweep(kind, c, true, player, monsters(), world, count);
        if (r.done) Toast(r.text);
    }
    // Redraws the buttons after the sweep and refreshes the list of sweepable stages, even when
    // nothing was swept.
    FillStages(kind);
    if (count < 1) return Tip(kind.nothingToSweep);
    services::Services().partner().UpdateTopUI();
    if (!copies) Toast("月卡可享受九天魔晶额外加成");
}

// --- Views -------------------------------------------------------------------------------

void PartnerBattle::AddFightChat(const std::string& text) {
    engine::Node* n = At("Fighting/FightChat");
    // Without the chat node or its component the line is dropped silently.
    if (auto* chat = n ? n->GetComponent<PartnerChat>() : nullptr) chat->AddChat(text);
}

void PartnerBattle::AddChatALL(const std::string& text) {
    AddFightChat(text);
    if (PartnerHub* hub = Hub()) hub->AddChat(text, true);
}

void PartnerBattle::UpdateExp() {
    combat::SetText(At("Fighting/EXP/CurrentExp"),
                    ConvertNum2(player.exp) + "/" + ConvertNum2(player.maxExp));
    // A maximum of 0 gives an empty bar instead of a division by zero; 250 of 1000 experience
    // fills a quarter.
    if (auto* bar = combat::Widget<engine::Image>(At("Fighting/EXP/Exp")))
        bar->fillAmount = combat::Fill(player.maxExp > 0 ? player.exp / player.maxExp : 0);
    runtime().MarkChanged();
}

void PartnerBattle::UpdatePlayerUI(float hp) { SetBar("Player", hp, player.maxHp); }

void PartnerBattle::UpdateMonsterUI(float hp) { SetBar("Monster", hp, monster.maxHp); }

// `side` is part of the node path, so it must be "Monster" or "Player". The test `!(hp > 0)` also
// turns a NaN into 0 for the monster, which `hp < 0` would not.
void PartnerBattle::SetBar(std::string_view side, float hp, float max) {
    // A killing blow leaves the monster's hit points below zero; a dead monster shows 0.
    // The partner's own label keeps the value: a normal fight goes on past it.
    if (side == "Monster" && !(hp > 0)) hp = 0;
    const std::string at = "Fighting/" + std::string(side);
    combat::SetText(At(at + "/CurrentHP"), ConvertNum2(hp) + "/" + ConvertNum2(max));
    if (auto* bar = combat::Widget<engine::Image>(At(at + "/HP")))
        bar->fillAmount = combat::Fill(max > 0 ? hp / max : 0);
    runtime().MarkChanged();
}

void PartnerBattle::ShowFighters(const core::Monster2& m) {
    combat::SetText(At("Fighting/Monster/Nick"), "Lv." + std::to_string(m.level) + " " + m.nick);
    combat::SetText(At("Fighting/Player/Nick"),
                    "Lv." + std::to_string(player.level) + " " + player.nick);
}

// Writes the figures as they are at the click; the text is not updated while the view stays open.
void PartnerBattle::ViewMonsterATT() {
    // While the spirit-beast tower fights, its monster.
    const BeastTower* tower = services::Services().Live<BeastTower>();
    const core::Monster2& m = mijingType > 1 && tower ? tower->GetViewMonster() : monster;
    const core::PlayerCopy& p = player;
    combat::SetText(At("Fighting/ViewMonsterAtt/Text"),
                    "Lv." + std::to_string(m.level) + " " + m.nick + "\n怪物攻击：" +
                        ConvertNum2(m.attack) + "\n怪物防御：" + ConvertNum2(m.defence) +
                        "\n怪物生命：" + ConvertNum2(m.maxHp) + "\n\nLv." +
                        std::to_string(p.level) + " " + p.nick + "\n角色攻击：" +
                        ConvertNum2(p.attack) + "\n角色防御：" + ConvertNum2(p.defence) +
                        "\n角色生命：" + ConvertNum2(p.maxHp));
    combat::SetActive(At("Fighting/ViewMonsterAtt"), true);
    runtime().MarkChanged();
}

}  // namespace partner
