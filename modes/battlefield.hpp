// The battlefield of the activity hall ("襄阳之战", panel "Node/Panle_12"): its BOSS
// stages fought by the stage fight, the sweep that turns eaten food into kills, and the
// war-merit shop. The rules are plain functions in single precision; `BattleOfXY` is
// the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/log_copy.hpp"
#include "engine/component.hpp"

namespace core {
struct Player;
struct Item;
}  // namespace core

namespace modes::battlefield {

inline constexpr float kOpenLevel = 105;
inline constexpr float kMinBudget = 1e9f;
inline constexpr float kMaxBudget = 8e10f;

// Energy per unit of a food; 0 for a food the sweep never eats.
float FoodEnergy(std::string_view name, float excessenergy, float maxenergy);
// The typed budget: 0 when it is not a number, then held to 1e9..8e10.
float ReadBudget(std::string_view text);
// 60 minus the battle cry, taken as 10 above 52 and as 35 from 36 to 52.
int32_t BattleCryDivisor(int32_t speBattleCry);

struct FoodPick {
    std::string name;
    float energy = 0;  // per unit
    float count = 0;   // units in the stack
};
struct Eaten {
    std::string name;
    int32_t units = 0;
};
struct Sweep {
    std::vector<Eaten> eaten;  // only foods with units taken
    float energy = 0;
    int64_t kills = 0;
};
// The run over the selected foods in slot order.
Sweep Run(float budget, const std::vector<FoodPick>& foods, int32_t speBattleCry);

struct Rates {
    float exp = 0, gold = 0, merit = 0;
};
// Per kill: the three battlefield stages pay; any other target pays nothing.
Rates RatesOf(std::string_view targetId);

struct Offer {
    std::string name;
    float price = 0;
    int32_t units = 1;
    int herb = 0;     // 1..5 for the herbs of the meridian stages, else 0
    int essence = 0;  // 1..4 for the four essences, else 0
};
// The shop's offers in order; `inBag` counts an item of that name in the bag.
std::vector<Offer> Offers(const core::Player& role,
                          const std::function<float(std::string_view)>& inBag);
// The essences' use cap shown beside them.
int32_t EssenceCap(float level);
// The allowance of a herb (`mo.lv1` .. `mo.lv5`); null for another number.
int32_t* HerbAllowance(core::Player& role, int herb);
// The origin count an essence raises.
int32_t EssenceUsed(const core::Player& role, int essence);
// The food name inside a slot's coloured text: between the first ">" and the next "<".
std::string FoodNameOf(std::string_view slotText);

}  // namespace modes::battlefield

namespace modes {

class BattleOfXY : public engine::Component {
public:
    static constexpr const char* kTypeName = "BattleOfXY";
    std::string_view TypeName() const override { return kTypeName; }

    std::optional<core::LogCopy> target;

    void Init();
    void UpdateScore();
    void EnterFight();
    void MoppingUp();
    void StartMoppingup();
    void SelectAllToggle(bool state);
    void FightShop();
    void NewMethod(float price, const std::string& item);

private:
    void PressOffer(const battlefield::Offer& offer);
    // The names of the chosen foods the bag holds unlocked, in slot order.
    std::vector<std::string> SelectedFoods();
    void RunSweep(float budget);
    bool Refused();
    std::string targetName_;
};

}  // namespace modes
