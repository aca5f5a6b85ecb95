// The secret-realm tower (仙界秘境), on the fight node "Fight": the level panel
// "Fight/XianJieMiJingPanel" with its ten level slots and the sweep, and the live fight
// view "Fight/BGGClick", where the role's blow and the monster's alternate one every
// 0.1 s for at most 100 turns. A first clear pays the level, marks it cleared and fights
// the next level by itself 1 s later; a repeat clear pays the repeat reward and stops.
//
// One chain of fights runs at a time: a level press stops the running chain (its pending
// blows and its delayed next level) before its own fight starts, so two fights never
// share the state and no win is paid twice. A first clear is marked before the save
// that carries its reward. The sweep pays once a game day, whether the button or the
// sign-in asks first.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/records/monster.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/task.hpp"
#include "modes/secret_realm_rules.hpp"

namespace core {
struct Player;
}

namespace modes {

// Registers under the screen's type name `XianJieMiJingBattle`.
class SecretRealmTower : public engine::Component {
public:
    static constexpr const char* kTypeName = "XianJieMiJingBattle";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr double kBlowSeconds = 0.1;
    static constexpr double kNextLevelSeconds = 1.0;
    static constexpr int32_t kMaxTurns = 100;

    int32_t roundNum = 1;
    int32_t currentLevel = 1;
    int32_t currentPage = 0;
    bool end = false;
    core::MonsterAttribute monster;
    std::vector<std::string> log;
    std::vector<double> logvalue;

    // Shows the level panel with the live role; the first showing sets the screen up.
    void Open();
    // A level press: stops the running chain, then fights the level.
    void StartFight(int32_t level);
    // Stops every pending step (blows and the delayed next level).
    void StopPending();
    bool fighting() const { return chain_.Valid() && !chain_.Done(); }

    // The sweep (`OneKeySweep`, also `NewSweepMethod`): fragments for the newest ten
    // levels; refused, and told, when today's sweep is paid.
    void OneKeySweep() { Sweep(true); }
    void NewSweepMethod() { OneKeySweep(); }
    // The sweep; a refusal is told only when `tellRefusal` (the sign-in asks silently).
    void Sweep(bool tellRefusal);

    // The list of the newest ten levels and the page controls.
    void RefreshLevelButtons();
    void GoToPrevPage();
    void GoToNextPage();
    void ShowAttributePanel();

    TowerMonsters& monsters() { return monsters_; }
    ClearedLevels& cleared() { return cleared_; }
    const ClearedLevels& cleared() const { return cleared_; }
    bool IsLevelCleared(int32_t level) const { return cleared_.IsLevelCleared(level); }
    void MarkLevelAsCleared(int32_t level);
    void SaveClearedLevels();

protected:
    void Start() override { SetUp(); }

private:
    bool SetUp();
    engine::Node* At(std::string_view path) const;
    void Log(std::string line);
    engine::Task Chain(int32_t level);
    void BeginFight(int32_t level);
    // One blow each; true when the fight ended with it.
    bool AttackEnemy();
    bool AttackPlayer();
    // The win: true when it was a first clear (the chain goes on).
    bool Win();
    void Die(const std::string& tip);
    void GiveReward(bool first);
    void MakePiece(const std::string& name, const std::string& origin);
    void UpdateUI();
    void UpdatePageButtonStates(int32_t newest);
    void QueryMonster();

    bool setUp_ = false;
    TowerMonsters monsters_;
    ClearedLevels cleared_;
    bool hasMonster_ = false;
    engine::TaskHandle chain_;
};

}  // namespace modes
