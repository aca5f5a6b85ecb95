// The fight controller of the fight tab, on the node "Fight" of the main canvas: the
// stage lists and entry (energy, attempts, BOSS respawn, elite and lord rolls, monster
// waves), the fight itself (computed whole by the stage rules, combat::Compute),
// what a win pays (gold and experience at once, drops into the bag, top bar, save) and
// what a loss ends, and the playback of the computed log line by line, after which the
// next fight starts by itself. The chain goes on while another bottom tab is open.
//
// The one live role is the controller's `player`, which reaches LiveRole (a test may put
// a role of its own there).
//
// Layout under "Fight" that Register binds (paths relative to the fight node):
//   BGClick                       the battle view, with
//     Battle/Player/HP|Text|Name  the role's bar (Image), hit points and name (Text)
//     Battle/Enemy/HP|Text|Name   the monster's
//     FightLog/Viewport/Content   the fight-log view (Text), FightLog/Scrollbar Vertical
//     CutSpeed (+ /LabelShow)     the speed list (Dropdown) and its caption (Text)
//     MapProgress/Image|Text, Exp/Image|Text, BG/Text
//     HangUp, HangUp2, Return, Query (Buttons)
//   BigLog                        the big battle log (the hub's)
//   NormalLevel, Copy, Fam, BOSS, Collection, OutField   the stage-kind lists, each with
//     NormalLevelItem0..11 (Button with Text and "Text (1)"), Up, Down, Return
//   Tip (Title, Content, Sure, Add/Text, MoppingUp), ClearUp, CopyDialog (Image/Text, Sure)
// and, under the main canvas, the tab buttons "UpFunction/FunctionBar_Fight/Button (n)",
// the sweep count "Other/Set/Viewport/Content/AutoReply/InputField" and the purchase
// toggle "Other/Set/Viewport/Content/AddALLCount/Toggle".
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/stage_fight.hpp"
#include "core/records/item.hpp"
#include "core/records/live_role.hpp"
#include "core/records/log_copy.hpp"
#include "core/records/map.hpp"
#include "core/records/monster.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/task.hpp"
#include "engine/widgets.hpp"

namespace engine {
class Random;
}

namespace data {
struct DropEntry;
}

namespace combat {

// `StartBattle.player`: every use reaches the one live role of LiveRole.
struct LivePlayer {
    core::Player* operator->() const { return &core::LiveRole::Get(); }
    core::Player& operator*() const { return core::LiveRole::Get(); }
    core::Player* get() const { return core::LiveRole::Find(); }
    explicit operator bool() const { return core::LiveRole::Find() != nullptr; }
    LivePlayer& operator=(std::shared_ptr<core::Player> p) {
        core::LiveRole::Set(std::move(p));
        return *this;
    }
};

class Sweeps;

class StartBattle : public engine::Component {
public:
    static constexpr const char* kTypeName = "StartBattle";
    std::string_view TypeName() const override { return kTypeName; }

    // `StartBattle.player`: the one live role.
    LivePlayer player;

    // The speed multipliers of the list, in order; the allowed ones are its first
    // entries up to the role's `Fightspeed`.
    static constexpr float kSpeeds[12] = {0.2f, 1, 1.5f, 2, 4, 6, 8, 10, 12, 14, 16, 20};

    // --- Fight state --------------------------------------------------------------------
    int32_t maxRoundNum = 30;
    core::Monster monster;
    std::vector<core::Monster> monsterlist;  // still to fight on the current stage, next first
    int32_t roundNum = 1;
    engine::NodeHandle tran;
    int32_t page = 0;
    int32_t maptype = 0;
    std::vector<std::string> log;
    std::vector<float> logvalue;
    float speed = 1;
    // The current stage: a copy of the stage table's row (cMap.clearup and the wave
    // counters belong to the run, not to the table).
    std::optional<core::Map> cMap;
    bool isPlayback = true;
    bool thiswin = false;
    bool stopChallenge = false;
    bool hangup = false;
    bool ClearCopy = false;
    int32_t maxlv = 60;
    int32_t minlv = 50;
    bool sav = true;
    float reversal = 0;

    // --- Views ----------------------------------------------------------------------------
    engine::Image* im1 = nullptr;
    engine::Image* im2 = nullptr;
    engine::Text* te1 = nullptr;
    engine::Text* te2 = nullptr;
    engine::Text* te3 = nullptr;
    engine::Text* te4 = nullptr;
    engine::Text* Content = nullptr;
    engine::Scrollbar* bar = nullptr;
    engine::NodeHandle rt;
    float rtshift = 35.3f;

    StartBattle();
    ~StartBattle() override;

    // --- Fight screen -------------------------------------------------------------------
    void Register();
    void SetFightSpeed();
    void ChangeFightSpeed(int state);
    void UpdateUI(int index);
    void ShowRollTip(const std::string& info);
    void ExitFight();
    engine::Task PlayBack();
    engine::Task NextFight(bool Clearlist);

    // --- The fight ----------------------------------------------------------------------
    void StartFight(bool playeback);
    void Win(const core::Skill& skill);
    void Die(const std::string& tip);
    void EndFight(bool win);
    void RePlayer();
    static std::string ConvertNum(float num) { return combat::ConvertNum(num); }
    static bool ISHit(float hit, float dodge, float additional);
    static bool ISCrit(float crit, float critdistance, float additional);
    static std::string ISHitPercont(float hit, float dodge, float additional, bool mon) {
        return combat::ISHitPercont(hit, dodge, additional, mon);
    }
    static std::string ISCritPercent(float crit, float critdistance, float additional) {
        return combat::ISCritPercent(crit, critdistance, additional);
    }

    // --- Stage lists and entry ----------------------------------------------------------
    void WaitSelect(const std::string& waittype);
    void SelectNode(std::string nowselect);
    void SelectMap(const core::Map* map, int mindex, const std::string& type);
    void EnterFight(bool Clearlist);
    void GetMonsters();
    float ShowBuyTip(core::LogCopy* mc, bool all);
    static void AddStr(const std::string& addstr, std::string& target, bool add);
    void OutField();
    // The elite and lord roll of a normal stage's monster.
    void RollElite(core::Monster& m);
    // The role's record of a stage, or null.
    static core::LogCopy* FindCopy(core::Player& p, std::string_view id);

    // --- Drops and rewards ----------------------------------------------------------------
    // The drops of one won fight against m (the current monster when null), read where
    // it lies; without `log` the lines of the drops that are not food are listed.
    std::vector<std::string> GetReward(const core::Monster* m, bool log);
    // The same, the listed lines appended to `listed` (a sweep collects many fights').
    void GetReward(const core::Monster& m, bool log, std::vector<std::string>& listed);
    // The same with m's drop entries already split (DropEntriesOf), as a sweep splits
    // them once for a batch of fights against the same monster.
    void GetReward(const core::Monster& m, const std::vector<data::DropEntry>& drops, bool log,
                   std::vector<std::string>& listed);
    void GetReward(int fc, const core::Monster* m);
    bool CheckFood(const core::Item& item, int getcount);
    void SetEquipmentLV();
    // The energy value of a food for the daily cap.
    static float FoodEnergy(const core::Player& p, std::string_view nickName);

    // The random source of the game rules.
    static engine::Random& Rng();
    // The game clock.
    static std::chrono::local_seconds Now();

    // A node under the fight node, or null.
    engine::Node* At(std::string_view path) const;
    // A node under the main canvas, or null.
    engine::Node* Canvas(std::string_view path) const;

protected:
    void OnCreated() override;
    void OnDestroyed() override;

private:
    // The controller of the game screen while it runs, for the combat library's own
    // code (the fight face, the breakthrough).
    services::LiveAttachment<StartBattle> live_;
    // After the defeat line: the scores of dungeons and secret realms, then the end.
    void Lose();
    void GrantToken(const std::string& id, int source);
    void OneKey(void (*sweep)(Sweeps&, bool tip));
    // The fights' lines: the shown log gives its buffers back for the next fight's.
    combat::FightLog fightLog_;
    void ShowValue(const std::vector<float>& values, float monsterMax, float roleMax, int index);
    void SetFill(std::string_view path, float fill);
    void FillList(core::Player& p, const std::string& kind, int maxlevel);
    void RecomputeFloors(core::Player& p, int32_t T);
    void OpenPanel(const core::Map& map);
    void SureEnter();
    void OpenPurchase();
    void ConfirmPurchase(bool all);
    // A drop's library item, or none when the library lacks it.
    std::optional<core::Item> LibraryItem(const std::string& id) const;
    // The same item where the library holds it, or null.
    const core::Item* LibraryEntry(std::string_view id) const;
    std::string StageName() const;
    bool BossStage() const;
};

// Drop entries are an item id and a chance per million joined by "*"; false for an
// entry that is not one.
bool SplitDrop(std::string_view entry, std::string& id, int64_t& chance);

// The monster's drop entries split: the ones its table row was split into at load when
// the monster lists the row's entries, else split into `own` (a monster made or changed
// by hand). An entry that is not one stays in its place with an empty id.
const std::vector<data::DropEntry>& DropEntriesOf(const core::Monster& mon,
                                                  std::vector<data::DropEntry>& own);

}  // namespace combat
