// The partner's fights on the game's turn-log engine (combat::Run over combat::FightLog):
// the partner's blow by its five skill slots, the monster's blow, the copy-guard and
// boss variants, the item rewards of a win and what a won or lost fight changes of the
// partner's progress. Pure computation over the partner record, the monster and the
// world a reward reaches (random source, item rows, bag); the battle screen
// (partner/battle.hpp) plays the lines back and chains the fights.
//
// A fight is bounded: after kMaxExchanges exchanges it ends as a loss, so a fight the
// partner cannot lose (a normal fight at or below its hang-up monster) or one where
// neither side takes damage never holds the game. Damage is never below 0.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/stage_fight.hpp"
#include "combat/turn_log.hpp"
#include "core/records/equipment2.hpp"
#include "core/records/item2.hpp"
#include "core/records/monster2.hpp"
#include "core/records/player_copy.hpp"

namespace engine {
class Random;
}

namespace partner {

inline constexpr int kMaxExchanges = 1000;

// The kinds of fight (`mapType`).
inline constexpr int kCopyFight = 1;
inline constexpr int kBossFight = 2;
inline constexpr int kNormalFight = 5;

// The names of the sword skill "62101" by level 0 to 50.
extern const char* const kSwordSkills[51];

// One exchange of the turn log, read off the fight log: the partner's blow and, unless
// it felled the monster, the monster's.
struct HitData {
    float pHit = 0;              // the partner's hit points after the monster's blow
    float mHit = 0;              // the monster's after the partner's
    std::string pContent = "1";  // "1": the monster did not strike
    std::string mContent;
};
std::vector<HitData> Exchanges(const combat::FightLog& log);

// The monster row a copy or boss number fights.
inline int32_t CopyMonsterId(int32_t copyLV) { return copyLV * 5 + 14; }
inline int32_t BossMonsterId(int32_t bossLV) { return bossLV * 5 - 4999975; }
void ChangeToCopy(core::Monster2& m);
void ChangeToBOSS(core::Monster2& m);
// A copy of the first row with that id, or none.
std::optional<core::Monster2> GetMonster(const std::vector<core::Monster2>& table, int32_t id);

// How a kind of fight bends the partner's rules.
struct FightPolicy {
    // The partner's fall does not end the fight (a normal fight at or below the hang-up
    // monster).
    bool unlosable = false;
    // A skill id without a rule of its own is named by its id (the spirit-beast tower)
    // rather than as a normal strike.
    bool namesOtherSkills = false;
};

// The rules of one partner fight for combat::Run: round r of the engine is exchange
// r - 1 of the partner's log.
class PartnerFightRules {
public:
    PartnerFightRules(core::PlayerCopy& partner, core::Monster2& monster, FightPolicy policy)
        : p_(partner), m_(monster), policy_(policy) {}
    PartnerFightRules(core::PlayerCopy& partner, core::Monster2& monster, bool unlosable)
        : PartnerFightRules(partner, monster, FightPolicy{unlosable, false}) {}
    combat::Blow RoleAttack(int round, combat::FightLog& log);
    combat::Blow MonsterAttack(int round, combat::FightLog& log);

private:
    core::PlayerCopy& p_;
    core::Monster2& m_;
    FightPolicy policy_;
};

struct FightOutcome {
    combat::Outcome outcome = combat::Outcome::Lost;
    std::vector<HitData> hitlist;
    // The exchanges fought (the bound's loss has kMaxExchanges).
    int exchanges = 0;
    bool won() const { return outcome == combat::Outcome::Won; }
};

// `SeeMonster`'s computation against a monster whose variant is applied: both sides at
// full hit points, the announcement "\n你遇到了Lv." + level + name as line 0, then the
// exchanges. A normal fight against a monster at or below `autoMapBattle` is not lost
// when the partner falls; the bound still ends it.
FightOutcome Compute(core::PlayerCopy& partner, core::Monster2& monster, int mapType,
                     combat::FightLog& log);
// The same computation under a policy of its own.
FightOutcome Compute(core::PlayerCopy& partner, core::Monster2& monster, const FightPolicy& policy,
                     combat::FightLog& log);

// What the rewards reach.
struct RewardWorld {
    engine::Random* random = nullptr;
    // A row of the partner's item table, or none.
    std::function<std::optional<core::Item2>(std::string_view id)> item;
    // Puts a count of an item into the partner bag.
    std::function<void(const core::Item2& item, int64_t count)> addItem;
    // Rolls a monster drop of `e.level` (`CreatEquipment("怪物掉落", 0)`); false when it
    // could not be made.
    std::function<bool(core::Equipment2& e)> makeDrop;
    // Appends a kept drop to the bag's equipment list.
    std::function<void(core::Equipment2 e)> keepDrop;
    // A piece's or an item's name in its quality colour.
    std::function<std::string(const core::Equipment2& e)> colored;
    std::function<std::string(const core::Item2& item)> coloredItem;
};

// The gems of a copy guard (`GetCopyGem`): level ÷ 10 gems split over "90101",
// "90201" and "90301".
void GetCopyGem(const core::Monster2& m, RewardWorld& world);
// `NewMethod`: n = level ÷ 10, A = "70101", B = "62133", "62132" or "62131" by n mod 3.
struct BossItems {
    int32_t n = 0;
    std::optional<core::Item2> a;
    std::optional<core::Item2> b;
};
BossItems NewMethod(const core::Monster2& m, RewardWorld& world);
// `GetBOSSProp`: the month cards raise the count of A.
void GetBOSSProp(const core::Monster2& m, const core::PlayerCopy& p, RewardWorld& world);

// The battle screen's state that a fight's end reads and changes.
struct FightState {
    int mapType = kCopyFight;
    int autoBattleState = 1;
    int32_t nextmap = 0;
};

// What the end of a fight says and does next.
struct Settlement {
    std::string winLine;
    std::string dropLine;
    std::string stageLine;
    // Written into the fight log at once, before the playback (auto-decomposed drops).
    std::vector<std::string> earlyLines;
    bool autoFlag = false;  // the chain goes on with the hang-up monster
    bool hideNext = false;  // a lost normal fight hides the Next button
};

// `Win` step 1: counters, grants and progress of a won or lost fight.
Settlement Settle(FightState& state, core::PlayerCopy& p, const core::Monster2& m, bool won,
                  RewardWorld& world);

}  // namespace partner
