// The fight controller: the fight itself, what a win and a loss do, the fight screen's
// bindings and the playback. Stage lists and entry are in stage_select.cpp, drops in
// drops.cpp.
#include "combat/start_battle.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "combat/fight_ui.hpp"
#include "combat/sweeps.hpp"
#include "combat/stored_time.hpp"
#include "engine/rich_text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "ui/screen_hub.hpp"
#include "data/services/game_services.hpp"
#include "ui/ui_manager.hpp"

namespace combat {

// Computes a whole fight at once and then shows it line by line, chaining into the next fight.
// StartFight resets the bars, runs combat::Compute and passes the outcome to Win or Lose; both go
// through EndFight to RePlayer, which starts the PlayBack coroutine. After a win, PlayBack can
// start NextFight, which leads back to StartFight or EnterFight. These steps share cMap, monster,
// monsterlist, log and logvalue, so anything a playback should show must be in log before EndFight
// runs. Register caches the widgets and connects the buttons, and the flags stopChallenge,
// ClearCopy and hangup steer the chain from outside the coroutine.
StartBattle::StartBattle() = default;

StartBattle::~StartBattle() = default;

void StartBattle::OnCreated() { services::Services().Attach(live_, this); }

void StartBattle::OnDestroyed() { live_.Reset(); }

engine::Random& StartBattle::Rng() {
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Random* random = rt ? rt->services().random : nullptr;
    if (!random) {
        // Every rule draws from the one injected source; running without it would make
        // fights irreproducible, which is a fault of the set-up.
        std::fputs("StartBattle: no random source is injected\n", stderr);
        std::abort();
    }
    return *random;
}

std::chrono::local_seconds StartBattle::Now() { return services::Services().cloud().nowtime(); }

// Null when the controller has no node as well as when the path is not found, so a caller that
// dereferences the result must test it first.
engine::Node* StartBattle::At(std::string_view path) const {
    engine::Node* n = node();
    return n ? n->Find(path) : nullptr;
}

engine::Node* StartBattle::Canvas(std::string_view path) const {
    engine::Runtime* rt = engine::Runtime::Current();
    if (!rt) return nullptr;
    if (engine::Node* canvas = rt->FindTopLevel("Canvas")) {
        if (engine::Node* n = canvas->Find(path)) return n;
    }
    // Fallback when there is no top-level "Canvas" or the path is not below it: the same path is
    // looked up from the runtime itself.
    return rt->Find(path);
}

bool StartBattle::ISHit(float hit, float dodge, float additional) {
    return combat::Passes(combat::HitChance(hit, dodge, additional), Rng());
}

bool StartBattle::ISCrit(float crit, float critdistance, float additional) {
    return combat::Passes(combat::CritChance(crit, critdistance, additional), Rng());
}

// --- The fight ------------------------------------------------------------------------------

void StartBattle::StartFight(bool playeback) {
    // get() can return null where * and -> go straight to the role, so the test is made once here
    // and the reference is used from then on.
    core::Player* role = player.get();
    if (!role || !cMap) return;
    core::Player& p = *role;
    // Only a stage of maptype 1 fought with playback is charged. With 59 energy the method returns
    // before log, monster or isPlayback change and no playback starts; 60 is enough.
    if (cMap->maptype == 1 && playeback) {
        if (p.Energy() < 60) {
            if (engine::Node* dialog = Dialog("精力不足")) {
                if (auto* b = dialog->GetComponent<engine::Button>()) b->interactable = false;
            }
            Toast("精力不足");
            return;
        }
        p.AddEnergy(-60, 127);
    }
    // Must be set before the fight is settled, because RePlayer reads it at the end of Win and
    // Lose.
    isPlayback = playeback;
    reversal = 0;

    SetText(te3,
            "Lv." + std::to_string(Whole64(p.level)) + " " + p.nickName + "[" + p.artstr + "]");
    SetText(te4, "Lv." + std::to_string(Whole64(monster.level)) + " " + monster.nickName +
                     (monster.boss ? "[BOSS]" : ""));
    // Bars and labels start full although the result is about to be known; ShowValue lowers them
    // as the playback reaches each value.
    if (im1) im1->fillAmount = 1;
    if (im2) im2->fillAmount = 1;
    SetText(te1, std::to_string(Whole64(p.maxHp2)) + "/" + std::to_string(Whole64(p.maxHp2)));
    SetText(te2, std::to_string(Whole64(monster.maxHp2)) + "/" +
                     std::to_string(Whole64(monster.maxHp2)));

    // From here until the new lines are moved back, log is a moved-from vector, so nothing called
    // in between may read it.
    fightLog_.Keep(std::move(log));
    combat::FightResult r = combat::Compute(p, monster, maxRoundNum, Rng(), fightLog_);
    log = std::move(fightLog_.log);
    logvalue = std::move(fightLog_.logvalue);
    // Stored before Win or Lose because ShowRollTip picks the height of the log view from it
    // during playback.
    roundNum = r.result.roundNum;
    reversal = r.reversal;
    if (r.result.won()) {
        // The skill is dereferenced on the winning path alone, so Compute has to supply one with
        // every win.
        Win(*r.skill);
    } else {
        // The defeat line is already the fight's last line.
        Lose();
    }
}

void StartBattle::Win(const core::Skill& skill) {
    (void)skill;  // the finishing blow's lines are written with the fight
    // Both must exist on entry. StartFight has tested them; another caller has to do the same.
    core::Player& p = *player;
    core::Map& map = *cMap;
    // The monster fought is the first of the waves with its id (its name may carry an
    // elite's marks that the wave entry does not).
    auto it = std::find_if(monsterlist.begin(), monsterlist.end(),
                           [&](const core::Monster& m) { return m.id == monster.id; });
    // One entry is removed per win, even if several share the id: three equal waves leave two. The
    // emptiness test below relies on this having happened first.
    if (it != monsterlist.end()) monsterlist.erase(it);

    const int kind = map.maptype;
    if (kind == 4) {
        if (Rng().Range(0, 100) < 80) GrantToken("6001566", 191);
        if (core::LogCopy* rec = FindCopy(p, map.id)) {
            // The count rises before it is tested, so wince is stored on the first clear only: 0
            // becomes 1 and p.ce is kept, 1 becomes 2 and the old value stays.
            rec->addcount += 1;
            if (rec->addcount <= 1) rec->wince = p.ce;
            rec->die = true;
        }
    }
    // Rolls from 0 to 10 pay, both ends included. The kind is tested first, so other stages draw
    // no number here and their random sequence does not shift.
    if (kind == 2 && Rng().Range(0, 100) <= 10) GrantToken("6001565", 190);
    if (kind == 2 || kind == 3) {
        std::string closing;
        core::LogCopy* rec = FindCopy(p, map.id);
        if (monsterlist.empty()) {
            // PlayBack reads this after the last line and ends the chain there instead of starting
            // NextFight.
            ClearCopy = true;
            Dialog("恭喜你通关了 " + map.nickName);
            if (rec) {
                rec->addcount += 1;
                if (rec->addcount <= 1) {
                    rec->wince = p.ce;
                    rec->dietime = combat::FormatMinutes(Now());
                }
            }
            // An id that is not a whole number is skipped. maxfloor can only rise here, and the
            // upper limit also keeps the cast within int32_t: with maxfloor 5070100, id "5070101"
            // raises it, while "5070230" changes nothing.
            if (std::optional<int64_t> floor = ParseWhole(map.id);
                floor && *floor <= 5070229 && *floor > p.maxfloor)
                p.maxfloor = static_cast<int32_t>(*floor);
            p.TotalScore();
            if (rec) rec->die = true;
            // Comes after the record, the floor and the score have been updated, so that one save
            // covers them. It does not depend on sav, unlike the save at the end of the method.
            Save();
            closing = "挑战成功";
        } else {
            // The beaten wave is already erased, so the number is what is left to fight: winning
            // the first of three shows 2.
            closing = "<color=orange>剩余" + std::to_string(monsterlist.size()) + "波</color>";
            if (rec) {
                rec->wince = p.ce;
                // maxFloor keeps the furthest wave reached and never drops here, whereas wince is
                // overwritten after each wave won.
                if (map.currentIndex > static_cast<float>(rec->maxFloor))
                    rec->maxFloor = static_cast<int32_t>(map.currentIndex);
            }
        }
        // This line gets no partner in logvalue, so the log can be longer than the values. It has
        // to be added before EndFight, since PlayBack shows a copy of the log.
        log.push_back(closing);
        Toast(closing);
    }

    EndFight(true);
    // A clearup run leaves here, without the gold, experience, drops, bar updates and closing save
    // below.
    if (map.clearup) return;

    p.AddGold(monster.Gold(), 143);
    p.AddExp(monster.Exp(), 123);
    GetReward(&monster, true);
    services::Services().screen().UpdateTopUI(false, false);

    // A stage without a maxIndex shows a full bar instead of dividing by zero; wave 3 of 12 gives
    // 0.25. The experience bar, filled after AddExp so that it includes this win, falls back to
    // empty instead.
    SetFill("BGClick/MapProgress/Image", map.maxIndex > 0 ? map.currentIndex / map.maxIndex : 1.0f);
    SetText(At("BGClick/MapProgress/Text"), std::to_string(Whole64(map.currentIndex)) + "/" +
                                                std::to_string(Whole64(map.maxIndex)));
    SetFill("BGClick/Exp/Image", p.maxExp > 0 ? p.Exp() / p.maxExp : 0.0f);
    SetText(At("BGClick/Exp/Text"),
            std::to_string(Whole64(p.Exp())) + "/" + std::to_string(Whole64(p.maxExp)));
    // sav is false while OneKey runs a sweep, which saves once at its end.
    if (sav) Save();
}

// The line is added before Lose because Lose may start the playback that copies the log.
void StartBattle::Die(const std::string& tip) {
    log.push_back(tip);
    Lose();
}

void StartBattle::Lose() {
    if (cMap && (cMap->maptype == 2 || cMap->maptype == 3)) player->TotalScore();
    EndFight(false);
}

// thiswin is set first, as PlayBack uses it after its last line to choose between the next fight
// and the defeat dialog. A clearup run starts no playback; without a stage the playback still goes
// ahead.
void StartBattle::EndFight(bool win) {
    thiswin = win;
    if (!cMap || !cMap->clearup) RePlayer();
}

void StartBattle::RePlayer() {
    // Stops an earlier playback or a waiting NextFight, which would otherwise write into the same
    // view or start a second chain. This happens even when the new fight is not to be shown.
    StopAllCoroutines();
    if (isPlayback) StartCoroutine(PlayBack());
}

void StartBattle::GrantToken(const std::string& id, int source) {
    std::optional<core::Item> item = ui::UIManager::GetItem(id, 1);
    // An id the lookup does not know grants nothing and shows no message.
    if (!item) return;
    services::Services().bag().AddItem(&*item, true, 1, source);
    Toast("获得 " + ui::ScreenHub::GetQualityColor(*item));
}

// --- Fight screen ---------------------------------------------------------------------------

void StartBattle::Register() {
    // The registered controller is the screen's, also while its node is still hidden.
    services::Services().Attach(live_, this);
    tran = node();
    // These pointers are looked up once and then used by StartFight, ShowValue and ShowRollTip, so
    // Register has to run again if the nodes are rebuilt.
    im1 = Widget<engine::Image>(At("BGClick/Battle/Player/HP"));
    te1 = Widget<engine::Text>(At("BGClick/Battle/Player/Text"));
    im2 = Widget<engine::Image>(At("BGClick/Battle/Enemy/HP"));
    te2 = Widget<engine::Text>(At("BGClick/Battle/Enemy/Text"));
    te3 = Widget<engine::Text>(At("BGClick/Battle/Player/Name"));
    te4 = Widget<engine::Text>(At("BGClick/Battle/Enemy/Name"));
    engine::Node* content = At("BGClick/FightLog/Viewport/Content");
    rt = content;
    Content = Widget<engine::Text>(content);
    bar = Widget<engine::Scrollbar>(At("BGClick/FightLog/Scrollbar Vertical"));
    if (node()) services::Services().sideModes().EnsureTowerComponent(*node());

    // The purchase dialog has no close button of its own: a press beside its confirm
    // button closes it, as every dialog of the game closes.
    OnClick(At("CopyDialog"), [this] { SetActive(At("CopyDialog"), false); });
    OnClick(At("BGClick/Query"), [this] {
        services::Services().quickMenu().QueryMonster(monster, "",
                                                      Canvas("DragPanel2/QueryDrop/InputField"));
    });
    OnClick(Canvas("UpFunction/FunctionBar_Fight/Button"), [this] { WaitSelect("NormalLevel"); });
    OnClick(Canvas("UpFunction/FunctionBar_Fight/Button (1)"), [this] { WaitSelect("Copy"); });
    OnClick(Canvas("UpFunction/FunctionBar_Fight/Button (2)"), [this] {
        if (player->level >= 65) {
            WaitSelect("Fam");
        } else {
            Dialog("<color=yellow>65级开放秘境\n秘境掉落大量珍奇道具\n难度也更高</color>");
        }
    });
    OnClick(Canvas("UpFunction/FunctionBar_Fight/Button (3)"), [this] {
        if (player->level >= 20) {
            WaitSelect("BOSS");
        } else {
            Dialog("<color=yellow>20级开放BOSS</color>");
        }
    });
    OnClick(Canvas("UpFunction/FunctionBar_Fight/Button (4)"), [this] {
        // The level only brings up a notice here. Unlike the buttons for "Fam", "BOSS" and
        // "OutField", this one goes on below its level and opens the panel if it holds something.
        if (player->level < 60) Dialog("<color=yellow>在这里可以挖矿、种地、钓鱼</color>");
        // Without the expeditions' panel, after its notice (or alone) one line says so,
        // and no empty panel covers the fight view.
        engine::Node* panel = At("Collection");
        if (!panel || panel->HoldsNothing()) {
            if (player->level >= 60) Dialog("尚未开放");
            return;
        }
        services::Services().panels().Register("CollectionR", *panel);
        WaitSelect("Collection");
    });
    OnClick(Canvas("UpFunction/FunctionBar_Fight/Button (6)"), [this] {
        if (player->level >= 180) {
            WaitSelect("OutField");
        } else {
            Dialog("180级[炼虚期]才能进入外域");
        }
    });
    for (const char* kind : {"NormalLevel", "Copy", "Fam", "BOSS"}) {
        // The handlers run long after this loop has ended, so each captures its own copy of the
        // name; a reference to k would dangle.
        const std::string k = kind;
        OnClick(At(k + "/Down"), [this, k] { SelectMap(nullptr, 0, k); });
        OnClick(At(k + "/Up"), [this, k] { SelectMap(nullptr, -1, k); });
        OnClick(At(k + "/Return"), [this, k] {
            SetActive(At("Tip"), false);
            SetActive(At("ClearUp"), false);
            SetActive(At(k), false);
            page = 0;
            services::Services().cloud().PlayMusicByName("Normal");
        });
    }
    // The inner lambda must capture nothing, because OneKey takes a plain function pointer.
    OnClick(At("Copy/OneKey"), [this] { OneKey([](Sweeps& s, bool tip) { s.OneKeyCopy(tip); }); });
    OnClick(At("Fam/OneKey"), [this] { OneKey([](Sweeps& s, bool tip) { s.OneKeyFam(tip); }); });
    OnClick(At("BOSS/OneKey"), [this] { OneKey([](Sweeps& s, bool tip) { s.OneKeyBOSS(tip); }); });
    OnClick(At("BGClick/HangUp"), [this] {
        // With hangup set, PlayBack no longer switches the battle view on, so the fights continue
        // behind another tab. ExitFight clears it.
        hangup = true;
        SetActive(At("BGClick"), false);
        services::Services().screen().SelectDownFuction("Role");
    });
    OnClick(At("BGClick/HangUp2"), [] { services::Services().hub().BtnQuitClick(true); });
    OnClick(At("BGClick/Return"), [this] {
        ExitFight();
        services::Services().screen().SelectDownFuction("Fight");
    });
    OnClick(At("Tip/MoppingUp"), [this] {
        // A missing field or text that does not parse counts as 0. On a maptype 1 stage "5" runs
        // QuickClear(5), while "1" falls through to the single MoppingUp.
        int n = 0;
        if (auto* field = Widget<engine::InputField>(
                Canvas("Other/Set/Viewport/Content/AutoReply/InputField")))
            n = ParseInt32(field->text()).value_or(0);
        if (cMap && cMap->maptype == 1 && n > 1) {
            if (Sweeps* s = Sweeps::On(*this)) s->QuickClear(n);
        } else {
            Toast("<color=#00ff00>洞府>设置可以开启连续扫荡模式</color>");
            if (Sweeps* s = Sweeps::On(*this)) s->MoppingUp(true);
        }
    });

    SetFightSpeed();
    SetEquipmentLV();
}

void StartBattle::OneKey(void (*sweep)(Sweeps&, bool tip)) {
    // Keeps Win from saving after each fight of the sweep. The flag is restored and one save made
    // even if no Sweeps component is found.
    sav = false;
    if (Sweeps* s = Sweeps::On(*this)) sweep(*s, true);
    sav = true;
    Save();
}

void StartBattle::SetFightSpeed() {
    core::Player& p = *player;
    std::vector<std::string> options;
    int highest = 0;
    for (int i = 0; i < 12; ++i) {
        // Stopping at the first excess relies on kSpeeds being in ascending order. A limit of 5
        // offers 0.2, 1, 1.5, 2 and 4, leaving highest at 4, the index of the multiplier 4.
        if (kSpeeds[i] > p.Fightspeed()) break;
        options.push_back(SpeedText(kSpeeds[i]) + "倍速");
        highest = i;
    }
    // A speed limit below the slowest multiplier still offers the slowest one: a list
    // without options would leave the playback without a speed.
    if (options.empty()) options.push_back(SpeedText(kSpeeds[0]) + "倍速");
    // The role's limit is rewritten to a multiplier that exists: 5 becomes 4, and anything below
    // 0.2 becomes 0.2.
    p.Fightspeed(kSpeeds[highest]);
    auto* list = Widget<engine::Dropdown>(At("BGClick/CutSpeed"));
    if (list) {
        list->ClearOptions();
        list->AddOptions(options);
        // Old listeners go first so that repeated calls do not stack them. The value is set
        // silently and the new listener added after the direct ChangeFightSpeed call, so the speed
        // is applied and announced once.
        list->onValueChanged.RemoveAllListeners();
        list->SetValueWithoutNotify(highest);
    }
    ChangeFightSpeed(highest);
    if (list) list->onValueChanged.AddListener([this](int state) { ChangeFightSpeed(state); });
}

void StartBattle::ChangeFightSpeed(int state) {
    const float m = kSpeeds[std::clamp(state, 0, 11)];
    // Seconds between two log lines: multiplier 2 gives 0.4, 0.2 gives 4. PlayBack reads speed
    // afresh at each wait, so a change takes hold from the next line.
    speed = 0.8f / m;
    SetText(At("BGClick/CutSpeed/LabelShow"), SpeedText(m) + "倍速");
    Toast("战斗速度调整为" + SpeedText(m) + "倍速");
}

void StartBattle::UpdateUI(int index) {
    // Uses the current fight's members, whereas PlayBack passes the copies it took at its start.
    ShowValue(logvalue, monster.maxHp2, player->maxHp2, index);
}

void StartBattle::ShowValue(const std::vector<float>& values, float monsterMax, float roleMax,
                            int index) {
    // index counts from 1, so 0 and anything past the end leave the bars alone.
    if (index < 1 || static_cast<std::size_t>(index) > values.size()) return;
    // The bars show what is left: a blow past the last hit point reads as 0. The log
    // keeps the value as the fight computed it.
    const int64_t v = std::max<int64_t>(0, Whole64(values[static_cast<std::size_t>(index - 1)]));
    // The values alternate, beginning with the monster: index 3 reads values[2] and moves the
    // monster's bar, index 4 reads values[3] and moves the role's. A value added or left out would
    // swap the sides for the rest of the fight.
    const bool onMonster = index % 2 == 1;
    const float max = onMonster ? monsterMax : roleMax;
    engine::Image* fill = onMonster ? im2 : im1;
    engine::Text* label = onMonster ? te2 : te1;
    if (fill) fill->fillAmount = Fill(static_cast<float>(v) / max);
    SetText(label, std::to_string(v) + "/" + std::to_string(Whole64(max)));
}

void StartBattle::ShowRollTip(const std::string& info) {
    if (!Content) return;
    // Keeps the text from growing without end. The length is tested before the new line is added,
    // so the text can exceed the limit by that line.
    if (engine::Utf8Length(Content->text) > 10000) Content->text.clear();
    Content->text += info + "\n";
    // Up to 30 rounds the height follows the line count with a floor of 500: 10 lines would give
    // 353 and become 500, 20 lines give 706. Longer fights get a fixed height.
    const float h = roundNum <= 30
                        ? std::max(rtshift * static_cast<float>(Content->LineCount()), 500.0f)
                        : 2200.0f;
    if (engine::Node* box = rt.get()) box->size.y = h;
    if (engine::Node* viewport = At("BGClick/FightLog/Viewport")) viewport->size.y = h;
    if (bar) bar->SetValue(0);
    if (engine::Runtime* r = engine::Runtime::Current()) r->MarkChanged();
}

void StartBattle::ExitFight() {
    // Does not cut off a playback in progress: its remaining lines are still shown, and the flag
    // then prevents the next fight.
    stopChallenge = true;
    hangup = false;
    page = 0;
    SetActive(At("BGClick"), false);
    SetActive(At("BigLog"), true);
    for (const char* kind : {"NormalLevel", "Copy", "Fam", "BOSS"}) SetActive(At(kind), false);
}

engine::Task StartBattle::PlayBack() {
    // The lines of the fight that started this playback: a sweep that computes fights
    // meanwhile must not mix its lines into the ones being shown.
    const std::vector<std::string> lines = log;
    const std::vector<float> values = logvalue;
    const float monsterMax = monster.maxHp2;
    const float roleMax = player ? player->maxHp2 : 0.0f;

    if (Content) Content->text.clear();
    // Tested before the battle view is switched on, so a stopped chain does not bring the view
    // back.
    if (stopChallenge) co_return;
    if (!hangup) {
        SetActive(At("BGClick"), true);
        SetActive(At("BigLog"), false);
    }
    co_await engine::WaitSeconds{speed};
    if (!lines.empty()) ShowRollTip(lines[0]);
    co_await engine::WaitSeconds{speed};
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (values.size() >= i) ShowValue(values, monsterMax, roleMax, static_cast<int>(i));
        ShowRollTip(lines[i]);
        co_await engine::WaitSeconds{speed};
    }
    if (ClearCopy) {
        // Cleared once used, or the next stage's playback would also end after its first fight.
        ClearCopy = false;
        stopChallenge = true;
        co_return;
    }
    if (stopChallenge || !cMap) co_return;
    if (thiswin) {
        // A won maptype 4 stage ends here. For maptype 1 the argument is true, so NextFight
        // fetches new monsters; other kinds go on with the waves left.
        if (cMap->maptype != 4) StartCoroutine(NextFight(cMap->maptype == 1));
    } else {
        Dialog("挑战失败");
        StopAllCoroutines();
    }
}

engine::Task StartBattle::NextFight(bool Clearlist) {
    co_await engine::WaitSeconds{1};
    // The stage is tested again because it may have been reset during the one-second wait.
    if (!cMap) co_return;
    cMap->currentIndex += 1;
    if (Clearlist) GetMonsters();
    // With an empty list the previous monster stays in place and is the one fought next.
    if (!monsterlist.empty()) monster = monsterlist.front();
    if (cMap->maptype == 2 || cMap->maptype == 3) {
        // Nothing may follow this call: StartFight can reach RePlayer, which stops all coroutines,
        // this one included.
        StartFight(true);
    } else {
        EnterFight(true);
    }
}

void StartBattle::SetFill(std::string_view path, float fill) {
    if (auto* image = Widget<engine::Image>(At(path))) image->fillAmount = Fill(fill);
}

}  // namespace combat
