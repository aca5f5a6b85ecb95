/*
 * Runs the tower on its node: the level list, the automatic fight, the rewards, the daily sweep
 * and the query card. A press on a level slot calls StartFight, which starts the Chain coroutine;
 * Chain alternates AttackEnemy and AttackPlayer with waits between, and Win pays the reward and
 * decides whether the next level follows. The handlers and the coroutine share the present
 * monster, the turn number, the two log lists and the `end` flag, all set afresh by BeginFight.
 * SetUp has to succeed before a fight, since it loads the cleared levels and seeds level 1's
 * monster. Cleared levels live in cleared_ and are copied to the role's log3, which the game save
 * then carries.
 */
#include "modes/secret_realm_tower.hpp"

#include <algorithm>
#include <exception>

#include "core/records/equipment.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_calendar.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "engine/widgets.hpp"
#include "items/equipment_make.hpp"
#include "modes/realm_kit.hpp"
#include "modes/realm_rules.hpp"
#include "modes/realm_screen.hpp"

namespace modes {

using kit::S;

namespace {

constexpr const char* kPanel = "XianJieMiJingPanel";
// The maker line of the tower's pieces.
constexpr const char* kMaker = "系统掉落";
// Matches the ten levels LevelWindow returns at most; the slot nodes are numbered from 0.
constexpr int kSlots = 10;

float Fill(double value, double max) {
    // Written as a negation so that a maximum of zero, below zero or not a number gives an empty
    // bar and no division.
    if (!(max > 0)) return 0;
    const double f = value / max;
    return f < 0 ? 0.0f : (f > 1 ? 1.0f : static_cast<float>(f));
}

// Null when no runtime is current; the blow methods then end the fight.
engine::Random* Rng() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->services().random : nullptr;
}

// The text of a node or, failing that, of the first child below it that has one.
engine::Text* TextIn(engine::Node* n) {
    if (!n) return nullptr;
    if (auto* t = n->GetComponent<engine::Text>()) return t;
    for (const auto& c : n->children())
        if (engine::Text* t = TextIn(c.get())) return t;
    return nullptr;
}

}  // namespace

engine::Node* SecretRealmTower::At(std::string_view path) const {
    return node() ? node()->Find(path) : nullptr;
}

// Binds the buttons once. Without a live role it returns false before setUp_ is set, so a later
// call tries again.
bool SecretRealmTower::SetUp() {
    if (setUp_) return true;
    core::Player* p = core::LiveRole::Find();
    if (!p) return false;
    setUp_ = true;
    cleared_.LoadClearedLevels(p->log3);
    // Handlers keep a handle to the node and look the component up on each press, instead of
    // holding `this`; once either is gone, the press does nothing.
    engine::NodeHandle self(node());
    auto bind = [self](engine::Node* button, std::function<void(SecretRealmTower&)> action) {
        kit::Rebind(button, [self, action] {
            engine::Node* n = self.get();
            if (auto* tower = n ? n->GetComponent<SecretRealmTower>() : nullptr) action(*tower);
        });
    };
    // The order matters: the first handler fills the card with both sides' numbers, then the
    // second may replace them with the monster's present state. With no monster yet the second
    // returns early and leaves the first one's message.
    bind(At("BGGClick/Query"), [](SecretRealmTower& t) {
        t.ShowAttributePanel();
        t.QueryMonster();
    });
    // The chain is stopped before the view is hidden; otherwise the fight would play on unseen,
    // pay rewards and move to further levels.
    bind(At("BGGClick/Return"), [](SecretRealmTower& t) {
        t.StopPending();
        kit::SetActive(t.At("BGGClick"), false);
        t.RefreshLevelButtons();
    });
    bind(At(std::string(kPanel) + "/OneKey"), [](SecretRealmTower& t) { t.OneKeySweep(); });
    bind(At(std::string(kPanel) + "/Return"), [](SecretRealmTower& t) {
        t.StopPending();
        kit::SetActive(t.At(kPanel), false);
        kit::Redraw();
    });
    bind(At(std::string(kPanel) + "/PrevPage"), [](SecretRealmTower& t) { t.GoToPrevPage(); });
    bind(At(std::string(kPanel) + "/NextPage"), [](SecretRealmTower& t) { t.GoToNextPage(); });
    // The query card closes on a press anywhere on it.
    if (engine::Node* card = At("ShowMonster"))
        kit::Rebind(card, [self] {
            engine::Node* n = self.get();
            if (auto* t = n ? n->GetComponent<SecretRealmTower>() : nullptr)
                kit::SetActive(t->At("ShowMonster"), false);
            kit::Redraw();
        });
    kit::SetActive(At(std::string(kPanel) + "/PrevPage"), false);
    RefreshLevelButtons();
    // Comes before any fight because StartFight goes through SetUp, so level 1 is fielded with the
    // seeded values.
    monsters_.InitializeMonsterAttributes();
    return true;
}

void SecretRealmTower::Open() {
    if (!SetUp()) return;
    kit::SetActive(At(kPanel), true);
    RefreshLevelButtons();
}

// --- The level list ------------------------------------------------------------------------

void SecretRealmTower::RefreshLevelButtons() {
    // All slots are hidden first, since the window may hold fewer than ten levels; with nothing
    // cleared only slot 0 comes back.
    for (int i = 0; i < kSlots; ++i)
        kit::SetActive(At(std::string(kPanel) + "/NormalLevelItem" + std::to_string(i)), false);
    const int32_t newest = cleared_.Newest();
    const std::vector<int32_t> levels = LevelWindow(newest);
    engine::NodeHandle self(node());
    for (std::size_t i = 0; i < levels.size() && i < kSlots; ++i) {
        const int32_t level = levels[i];
        engine::Node* slot = At(std::string(kPanel) + "/NormalLevelItem" + std::to_string(i));
        if (!slot) continue;
        slot->SetActive(true);
        // The level is captured by value, so a press starts the level this slot was drawn with.
        kit::Rebind(slot, [self, level] {
            engine::Node* n = self.get();
            if (auto* t = n ? n->GetComponent<SecretRealmTower>() : nullptr) t->StartFight(level);
        });
        kit::SetText(slot->Find("Text"),
                     "关卡" + std::to_string(level) + "    " + GetLevelStatus(cleared_, level));
        kit::SetText(slot->Find("Text (1)"), "掉落：" + GetLevelDrop(level));
    }
    UpdatePageButtonStates(newest);
    kit::Redraw();
}

// currentPage counts from 0 and the label from 1. With newest 25 the next button shows at
// currentPage 0 and 1, and goes at 2, where 30 is not below 25.
void SecretRealmTower::UpdatePageButtonStates(int32_t newest) {
    kit::SetActive(At(std::string(kPanel) + "/PrevPage"), currentPage > 0);
    kit::SetActive(At(std::string(kPanel) + "/NextPage"), 10 * (currentPage + 1) < newest);
    kit::SetText(At(std::string(kPanel) + "/PageText"),
                 "第 " + std::to_string(currentPage + 1) + " 页");
}

void SecretRealmTower::GoToPrevPage() {
    if (currentPage <= 0) return;
    --currentPage;
    RefreshLevelButtons();
}

void SecretRealmTower::GoToNextPage() {
    // The same bound as the button's visibility, so a call from elsewhere cannot run past it
    // either.
    if (10 * (currentPage + 1) >= cleared_.Newest()) return;
    ++currentPage;
    RefreshLevelButtons();
}

// --- The cleared-level record ----------------------------------------------------------------

void SecretRealmTower::MarkLevelAsCleared(int32_t level) {
    // Updates the list first, then copies it to log3. This writes no save; that takes a SaveGame
    // call.
    cleared_.MarkLevelAsCleared(level);
    SaveClearedLevels();
}

// A failure is logged and not passed on, so it does not break off the win that called it; cleared_
// keeps the mark.
void SecretRealmTower::SaveClearedLevels() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    try {
        cleared_.SaveClearedLevels(p->log3);
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("SaveClearedLevels error: ") + e.what());
    }
}

// --- The live fight --------------------------------------------------------------------------

void SecretRealmTower::StopPending() { chain_.Stop(); }

void SecretRealmTower::StartFight(int32_t level) {
    if (!SetUp()) return;
    // The running chain stops first, so its pending blow never lands on this fight.
    StopPending();
    // The handle is kept so that StopPending can end this chain at a wait.
    chain_ = StartCoroutine(Chain(level));
}

void SecretRealmTower::Log(std::string line) { log.push_back(std::move(line)); }

// Resets all state of a fight, for a chosen level as well as for one the chain moves on to. A
// missing role is tolerated here because the first AttackEnemy ends the fight.
void SecretRealmTower::BeginFight(int32_t level) {
    core::Player* p = core::LiveRole::Find();
    currentLevel = level;
    end = false;
    // Both lists are cleared together, because UpdateUI compares their lengths.
    log.clear();
    logvalue.clear();
    roundNum = 1;
    const core::MonsterAttribute values = monsters_.GetMonsterAttribute(level);
    // Built anew from a copy of the cached values, so each fight starts with an unhurt monster.
    monster = core::MonsterAttribute("仙界怪物" + std::to_string(level), level, values.attack,
                                     values.defence, values.hp, false);
    hasMonster_ = true;
    // The role is healed fully before each level, including those the chain starts by itself.
    if (p) p->hp4 = p->maxHp4;
    kit::SetActive(At("BGGClick"), true);
    // This line has no entry in logvalue, so after each blow the log is one longer than the
    // values; UpdateUI relies on that.
    Log("你遇到了Lv." + std::to_string(level) + " " + monster.nickName);
}

// The role strikes first, then the monster, with a wait after each blow that does not end the
// fight. A blow returning true ends the inner loop.
engine::Task SecretRealmTower::Chain(int32_t level) {
    for (;;) {
        BeginFight(level);
        bool won = false;
        for (;;) {
            if (AttackEnemy()) {
                // AttackEnemy also returns true when the role or the random source is gone, so the
                // monster's hit points decide whether this was a win.
                won = monster.hp <= 0;
                break;
            }
            co_await engine::WaitSeconds{kBlowSeconds};
            if (AttackPlayer()) break;
            co_await engine::WaitSeconds{kBlowSeconds};
        }
        // Ends the chain on a defeat, and also after a repeated level, for which Win returns
        // false.
        if (!won || !Win()) co_return;
        // The mark and the reward are done by now; stopping the chain during this wait only skips
        // the next fight.
        co_await engine::WaitSeconds{kNextLevelSeconds};
        level = currentLevel + 1;
    }
}

bool SecretRealmTower::AttackEnemy() {
    if (end) return true;
    core::Player* p = core::LiveRole::Find();
    engine::Random* random = Rng();
    // Ends the fight without a winner: the monster still has hit points, so Chain pays nothing.
    if (!p || !random) {
        end = true;
        return true;
    }
    // The qualifier is needed: inside this member the unqualified name finds the member itself and
    // not the rule.
    TowerBlow blow = modes::AttackEnemy(*p, monster, roundNum, *random);
    Log(std::move(blow.line));
    // Holds the hit points of whichever side was just hit: the monster's here, the role's in
    // AttackPlayer.
    logvalue.push_back(monster.hp);
    UpdateUI();
    return monster.hp <= 0;
}

bool SecretRealmTower::AttackPlayer() {
    if (end) return true;
    core::Player* p = core::LiveRole::Find();
    engine::Random* random = Rng();
    if (!p || !random) {
        end = true;
        return true;
    }
    TowerBlow blow = modes::AttackPlayer(*p, monster, roundNum, *random);
    Log(std::move(blow.line));
    logvalue.push_back(p->hp4);
    UpdateUI();
    // The role loses below 1 hit point, so a remainder of 0.5 is a defeat, while the monster falls
    // only at zero or less.
    if (p->hp4 < 1) {
        Die("你被<color=red>" + monster.nickName + "</color>击败");
        return true;
    }
    // Raised only after the monster's blow, so both blows of a turn carry the same number, pick
    // the skill by it and are tested against the dodge turns with it.
    ++roundNum;
    // A fight that outlasts the limit counts as lost, even if the role is barely hurt.
    if (roundNum > kMaxTurns) {
        Log("<color=red>" + monster.nickName + "</color>说:跟你打太无聊啦");
        Die(monster.nickName);
        return true;
    }
    return false;
}

// Setting `end` makes any further blow return at once. The reason goes both into the log and into
// the tip shown to the player.
void SecretRealmTower::Die(const std::string& tip) {
    end = true;
    Log(tip);
    S().hub().ShowTip("战斗失败" + tip + "\n请提升实力后再次挑战！");
}

// Returns true only for a first clear, which tells Chain to go on to the next level; beating an
// old level again ends after that one fight.
bool SecretRealmTower::Win() {
    end = true;
    core::Player* p = core::LiveRole::Find();
    Log((p ? p->nickName : std::string()) + "击败了" + monster.nickName);
    Log("你赢了这场战斗");
    // Asked before the mark is set, since afterwards it would be true for this level in any case.
    const bool first = !IsLevelCleared(currentLevel);
    // A first clear is marked before the reward's save, so the save carries the mark.
    if (first) MarkLevelAsCleared(currentLevel);
    GiveReward(first);
    // Comes after the mark, so the list already shows this level as beaten and offers the one
    // after it.
    RefreshLevelButtons();
    if (!first) return false;
    Log("<color=green>自动挑战下一关...</color>");
    return true;
}

// --- Rewards ---------------------------------------------------------------------------------

void SecretRealmTower::MakePiece(const std::string& name, const std::string& origin) {
    const std::optional<PieceName> read = ReadPieceName(name);
    // A name that does not follow the tier and part pattern yields no piece and no message.
    if (!read) return;
    core::Equipment piece;
    piece.type = read->part;
    items::CreatEquipment(piece, SlotKindOf(read->part), 666, kMaker, 5, true, -1, -1);
    // Name, origin and tier values are written after CreatEquipment, so they replace whatever it
    // put in those fields. The name precedes SetEquipmentAttributes, which logs it.
    piece.nickName = name;
    piece.madein = origin;
    SetEquipmentAttributes(&piece, read->tier, read->part);
    S().bag().AddEquipment(piece, true);
}

void SecretRealmTower::GiveReward(bool first) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    const int32_t level = currentLevel;
    // A repeated level pays at most a replacement piece: an odd level gives its piece again only
    // if the role neither wears nor holds one of that name, and an even level gives just the
    // message.
    if (!first) {
        S().hub().ShowRollTip("挑战成功");
        if (level % 2 != 0) {
            const std::string name = GenerateEquipment(level);
            const bool worn =
                std::any_of(p->equipmentlist.begin(), p->equipmentlist.end(),
                            [&](const core::Equipment& e) { return e.use && e.nickName == name; });
            if (worn) {
                S().saves().SaveGame(false);
                SaveClearedLevels();
                return;
            }
            const std::vector<core::Equipment>* bag = S().bag().equipmentList();
            // Without a bag list nothing counts as held, and the piece is made.
            const bool held =
                bag && std::any_of(bag->begin(), bag->end(),
                                   [&](const core::Equipment& e) { return e.nickName == name; });
            if (!held) {
                MakePiece(name, "仙界秘境" + std::to_string(level) + "层掉落-额外奖励");
                S().hub().ShowRollTip("额外奖励：恭喜你获得了<color=red>" + name + "</color>");
            }
        }
    } else if (level % 2 != 0) {
        const std::string name = GenerateEquipment(level);
        // A first clear gives the piece without looking for one of the same name.
        MakePiece(name, "仙界秘境" + std::to_string(level) + "层掉落");
        S().hub().ShowRollTip("恭喜你通关了仙界秘境第" + std::to_string(level) +
                              "层获得了<color=red>" + name + "</color>");
    } else {
        const int64_t n = LevelShards(level);
        for (const char* shard : {kHolyAttireShard, kSacramentShard}) {
            // A fragment that could not be granted is not announced, and the other kind is still
            // tried.
            if (!kit::Grant(shard, n, -1)) continue;
            S().hub().ShowRollTip("恭喜你通关了仙界秘境第" + std::to_string(level) +
                                  "层获得了<color=#FF6103>" + shard + "</color>*" +
                                  std::to_string(n));
        }
    }
    // On a first clear the mark is already in log3, so this save contains it; the call after it
    // refreshes the record in memory.
    S().saves().SaveGame(false);
    SaveClearedLevels();
}

// Pays the fragments once a day. `tellRefusal` decides only whether a second try on the same day
// shows a message or passes silently.
void SecretRealmTower::Sweep(bool tellRefusal) {
    core::Player* p = core::LiveRole::Find();
    if (!p || !S().bag().itemList()) return;
    // The sweep may run before the panel was ever opened, so the record is read here; SetUp may
    // load it again without doubling levels.
    if (!setUp_) cleared_.LoadClearedLevels(p->log3);
    const std::string today = services::calendar::SlashDateText(services::calendar::Now());
    // The day of the last sweep is kept in the tower's own record, in the text slot `b1`
    // that nothing else reads; older saves have it empty and sweep once more.
    if (p->log3.b1 == today) {
        if (tellRefusal) S().hub().ShowTip(kSweepOnce);
        return;
    }
    // The day is stamped before anything is granted, and the save at the end carries both.
    p->log3.b1 = today;
    const int32_t level = std::max<int32_t>(cleared_.maxClearedLevel, 1);
    // For highest level 10 the even levels add up to 30, so 600,000 fragments of each kind. With
    // nothing cleared, level is 1 and the amount 0.
    const int64_t amount = SweepShards(level);
    const services::calendar::GameTime now = services::calendar::Now();
    const std::optional<services::calendar::GameTime> from =
        services::calendar::ReadDate("2025-10-05");
    const std::optional<services::calendar::GameTime> to =
        services::calendar::ReadDate("2025-10-07");
    // The window includes its start and excludes its end. Coming after the day check, the cards
    // are granted at most once per day; if either date cannot be read, none are.
    if (from && to && now >= *from && now < *to) kit::Grant("签到重置卡", 5, -1);
    for (const char* shard : {kHolyAttireShard, kSacramentShard}) {
        // A fragment missing from the catalogue is neither granted nor announced.
        std::optional<core::Item> item = S().catalogue().GetItem(shard, 0);
        if (!item) continue;
        // A count of 0 (nothing cleared yet) is still told, as the sweep always has.
        if (amount > 0) kit::Grant(shard, amount, -1);
        S().hub().ShowRollTip("扫荡仙界秘境第" + std::to_string(level) + "层获得了<color=#FF6103>" +
                              shard + "</color>*" + std::to_string(amount));
    }
    S().saves().SaveGame(false);
}

// --- The view --------------------------------------------------------------------------------

void SecretRealmTower::UpdateUI() {
    // The number of log lines after the opening one, that is, of blows so far. With fewer values
    // than that the two lists are out of step and nothing is drawn.
    const std::size_t index = log.empty() ? 0 : log.size() - 1;
    if (logvalue.size() < index) return;
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    try {
        // Both sides are capped at their maximum in the records themselves and not just on screen,
        // so the fight goes on with the capped values.
        p->hp4 = std::min(p->hp4, p->maxHp4);
        monster.hp = std::min(monster.hp, monster.maxhp);
        FightLogPanel view;
        view.Bind(node(), "BGGClick");
        if (auto* bar = At("BGGClick/Battle/Player/HP"))
            if (auto* image = bar->GetComponent<engine::Image>())
                image->fillAmount = Fill(p->hp4, p->maxHp4);
        if (auto* bar = At("BGGClick/Battle/Enemy/HP"))
            if (auto* image = bar->GetComponent<engine::Image>())
                image->fillAmount = Fill(monster.hp, monster.maxhp);
        kit::SetText(At("BGGClick/Battle/Player/Text"),
                     SecretRealmConvertNum(p->hp4) + "/" + SecretRealmConvertNum(p->maxHp4));
        kit::SetText(At("BGGClick/Battle/Enemy/Text"), SecretRealmConvertNum(monster.hp) + "/" +
                                                           SecretRealmConvertNum(monster.maxhp));
        view.SetNames("Lv." + std::to_string(static_cast<int64_t>(p->level)) + " " + p->nickName +
                          "[" + p->artstr + "]",
                      "Lv." + SecretRealmConvertNum(monster.level) + " " + monster.nickName +
                          (monster.boss ? "[BOSS]" : ""));
        std::string text;
        for (const std::string& line : log) text += line + "\n";
        engine::Node* content = At("BGGClick/FightLog/Viewport/Content");
        if (auto* t = content ? content->GetComponent<engine::Text>() : nullptr) t->text = text;
        if (auto* bar = At("BGGClick/FightLog/Scrollbar Vertical"))
            if (auto* s = bar->GetComponent<engine::Scrollbar>()) s->SetValue(0);
        // Room for the log by turn, at least 1400: turn 11 needs 1371 and stays at 1400, turn 12
        // is the first to grow, to 1432.
        const float height = static_cast<float>(std::max(roundNum * 61 + 700, 1400));
        if (content) {
            content->size.y = height;
            content->localPosition.x = 0;
            content->localPosition.y = 0;
        }
        if (engine::Node* viewport = At("BGGClick/FightLog/Viewport")) viewport->size.y = height;
        kit::Redraw();
    } catch (const std::exception& e) {
        engine::Log::Info(std::string("UpdateUI error: ") + e.what());
    }
}

// The first query handler: the monster's and the role's numbers on the card.
void SecretRealmTower::ShowAttributePanel() {
    core::Player* p = core::LiveRole::Find();
    engine::Node* card = At("ShowMonster");
    // Without a card or a live role nothing is opened.
    if (!card || !p) return;
    card->SetActive(true);
    // Before the first fight there is no monster: the card says so rather than
    // showing numbers of nobody.
    if (!hasMonster_) {
        if (engine::Text* t = TextIn(card->Find("QueryDrop"))) t->text = "尚未遇到怪物";
        kit::Redraw();
        return;
    }
    // Shows the monster's maximum hit points, not what is left of them; QueryMonster adds the
    // present value.
    if (engine::Text* t = TextIn(card->Find("QueryDrop")))
        t->text =
            "怪物属性：\n名称：" + monster.nickName + " (Lv." + std::to_string(monster.level) +
            ")\n攻击：" + SecretRealmConvertNum(monster.attack) + "\n防御：" +
            SecretRealmConvertNum(monster.defence) + "\n生命：" +
            SecretRealmConvertNum(monster.maxhp) + "\n\n玩家属性：\n名称：" + p->nickName +
            " (Lv." + std::to_string(static_cast<int64_t>(p->level)) + ")\n攻击：" +
            SecretRealmConvertNum(p->attack4) + "\n防御：" + SecretRealmConvertNum(p->defence4) +
            "\n生命：" + SecretRealmConvertNum(p->maxHp4) + "\n\n";
    kit::SetActive(card->Find("Text"), false);
    kit::Redraw();
}

// The second query handler: the monster's line with its present hit points.
void SecretRealmTower::QueryMonster() {
    engine::Node* card = At("ShowMonster");
    if (!card || !hasMonster_) return;
    engine::Node* drop = card->Find("QueryDrop");
    // Looks at the node itself and not below it, unlike TextIn. If the text sits on a child, this
    // returns and the first handler's numbers stay on the card.
    auto* t = drop ? drop->GetComponent<engine::Text>() : nullptr;
    if (!t) return;
    t->text = "怪物属性：\n名称：" + monster.nickName + " (Lv." + std::to_string(monster.level) +
              ")\n攻击：" + SecretRealmConvertNum(monster.attack) + "\n防御：" +
              SecretRealmConvertNum(monster.defence) + "\n生命：" +
              SecretRealmConvertNum(monster.hp) + "/" + SecretRealmConvertNum(monster.maxhp) + "\n";
    card->SetActive(true);
    kit::Redraw();
}

}  // namespace modes
