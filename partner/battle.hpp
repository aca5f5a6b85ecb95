// The partner's battle screen (`StartBattle2`) on the node "Fight" of the partner root:
// it holds the live partner record, starts fights from the three stage lists, computes
// each fight whole (partner/fight.hpp, on the game's turn-log engine), settles it at
// once, then plays the exchanges back line by line and, on normal maps, starts the next
// fight against the hang-up monster by itself.
//
// Layout under "Fight" (paths from the battle node):
//   TopFunction/Normal|Copy|BOSS|MiJing|OutFile|Help   the stage tabs
//   Return                                              the way back to the main game
//   NormalPanel/NormalItem0..11 (Button; Title, Count)  the open maps
//   SelectNormalMonster/SelectMonster0..4 (Title, Battle, HangUp/Text), Close
//   SelectCopyMonster|SelectBOSSMonster/SelectMonster0..6 (Title, Battle/Text),
//     FunctionButton/OneClear, Close
//   Fighting: Monster|Player/CurrentHP|Nick|HP, FightChat (the fight log, a `Chat`),
//     EXP/CurrentExp|Exp, Introduce/Text, MonsterAtt, Bag, Next, ScreenExtinction,
//     Exit, ReturnYC, ViewMonsterAtt/Text, HangUpModel (the hang-up screen)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/monster2.hpp"
#include "core/records/player_copy.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/node.hpp"
#include "engine/task.hpp"
#include "partner/fight.hpp"
#include "partner/stages.hpp"

namespace core {
struct Player;
}

namespace partner {

class PartnerBattle : public engine::Component {
public:
    static constexpr const char* kTypeName = "StartBattle2";
    std::string_view TypeName() const override { return kTypeName; }

    core::PlayerCopy player;
    int mijingType = 1;
    FightState state;
    std::vector<HitData> hitlist;
    std::vector<int32_t> cCopylist;
    std::vector<int32_t> bBOSSlist;
    core::MapNormal mm2;
    core::Monster2 mk2;
    core::Monster2 monster;

    // `StartBattle2.Init`: takes the partner record saved in the role, binds the screen
    // once and loads the partner's fight tables.
    void Init(const core::Player& role);
    // The battle screen's return button: leaves the partner mode.
    void Leave();
    void Publish() { services::Services().Attach(live_, this); }

    void EnterBattleState(bool infight, const std::string& st);
    void SeeMonster(int32_t mid);
    void NextFight();
    void ExitFight();
    void SelectFunction(const std::string& nowSelect);
    void EnterNormal();
    void EnterCopy();
    void EnterBOSS();
    // The sweep-all buttons.
    void OneClear(const StageKind& kind);
    void AddFightChat(const std::string& text);
    void AddChatALL(const std::string& text);
    void UpdateExp();
    void UpdatePlayerUI(float hp);
    void UpdateMonsterUI(float hp);
    // A bar of the fight screen ("Player" or "Monster"): its label hp/max and its fill;
    // the monster's never below 0.
    void SetBar(std::string_view side, float hp, float max);
    // The two name labels: the monster's and the partner's.
    void ShowFighters(const core::Monster2& m);
    // Plays a fight's exchanges back into the fight log and the two bars, 0.2 s a line,
    // the monster's bar against `monsterMaxHp`.
    engine::Task PlayExchanges(std::vector<HitData> hits, float monsterMaxHp);
    void ViewMonsterATT();

    const std::vector<core::Monster2>& monsters() const;
    const std::vector<core::MapNormal>& maps() const;
    // What a reward reaches: the game's random source, item rows and the partner bag.
    RewardWorld World();

protected:
    void OnDestroyed() override { live_.Reset(); }

private:
    engine::Node* At(std::string_view path) const;
    void Bind();
    void OpenMap(int mapIndex);
    void FillStages(const StageKind& kind);
    void SweepOne(const StageKind& kind, int32_t c, engine::Node* button);
    engine::Task Win(bool won, Settlement s, std::vector<HitData> hits);

    combat::FightLog log_;
    bool bound_ = false;
    services::LiveAttachment<PartnerBattle> live_;
};

}  // namespace partner
