// The pets' rules over the role's records alone: the roster of 72 pets in nine star
// grades, the summon schedule on the lifetime counter, pet levels, the commander's bonus,
// training levels and their feed values, the dog-food budget of body tempering with its
// level rule, and the assist costs. The panel (pets/pet.hpp) shows what these decide.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/records/mmorpg.hpp"

namespace engine {
class Random;
}

namespace pets {

inline constexpr int kPets = 72;

// The roster. Number 0 is dog food ("狗粮"), which shares the lookups but is never owned.
// Each answers neutrally (empty text, 0) for a number outside 0..72.
std::string NameOf(int n);
// "<color=TAG>name</color>".
std::string ColoredName(int n);
// "<color=TAG>S星</color>".
std::string StarText(int n);
// The star grade; 1 for dog food, 0 outside 0..72.
int StarOf(int n);
// The rate one level of pet n adds to the bonus sum; 0 outside 1..72.
float RateOf(int n);
// The first and last pet of a grade 1..9.
int FirstOfGrade(int stars);
int LastOfGrade(int stars);

// The summon schedule: the grade a single summon yields with the counter `before` it
// (the remainder test reads it; the threshold test reads the counter after it), or 0
// for dog food.
int ScheduledGrade(int32_t before);

// What summons yielded, kept as a kennel of a new role: dog food in `gl`, copies in `p`.
using Yield = core::Kennel1;

// One summon: raises the counter, then grants dog food or one copy of a pet of the
// scheduled grade (the pet drawn uniformly within the grade) to the kennel and `yield`.
void SummonOnce(core::Kennel1& kennel, core::PetInfo& info, Yield& yield, engine::Random& random);

// The result list of a summon operation: the left and right texts and their line count.
struct ResultText {
    std::string left, right;
    int lines = 0;
};
ResultText ResultOf(const Yield& yield);

// Pet levels: a level costs 5 copies held and 10 dog food.
inline constexpr int32_t kMaxPetLevel = 100;
inline constexpr int32_t kCopiesPerLevel = 5;
inline constexpr int32_t kFoodPerLevel = 10;
enum class LevelStep { Raised, Full, Short };
// One level for pet k (1..72): raises it when it can. `Short` for a number outside.
LevelStep LevelUpOnce(core::Kennel1& kennel, int k);
// Copies not yet spent on levels: copies - 5 x level.
int32_t SpareCopies(const core::Kennel1& kennel, int k);
// The sum of the 72 levels.
int32_t TotalLevels(const core::Kennel1& kennel);

// The commander's bonus: h x (sum of level x rate) x (commander's stars x 0.01), in
// 32-bit floats; `assists` is the assist factor (1 + 0.08 per owned slot).
float PetAtt(const core::Kennel1& kennel, int n);
float PetBonus(const core::Kennel1& kennel, float assists);

// Training: the experience level L needs, min(L x 5e9, 5e11), as a 32-bit float.
float TrainingNeed(int32_t level);
// Turns experience into training levels while it is strictly above the need.
void TrainingLevelUp(core::PetInfo& info);
// The experience one gem of a quality gives (its whole part looks it up; 0 outside 1..20).
float GemValue(float quality);
// One gem essence: 61,500,000 x the factor of its grade.
inline constexpr float kEssenceValue = 61500000.0f;
float EssenceFactor(const std::string& name);

// Body tempering: eight entries, three that grow to 1,000,000 under a checkpoint every
// 10,000 levels and five that stop at 100.
inline constexpr int kTemperEntries = 8;
inline constexpr int32_t kTemperCost = 1000;
inline constexpr int32_t kShortTop = 100;
inline constexpr int32_t kLongTop = 1000000;
inline constexpr int32_t kCheckpoint = 10000;
// The dog-food budget: dog food held, plus 2^stars per spare copy of every pet at the top
// level, minus 1,000 per tempering level bought. Summed in 64 bits (three entries of a
// million levels pass what 32 bits hold) and clamped to the 32-bit range it is kept in.
int32_t DogFoodBudget(const core::Kennel1& kennel, const std::vector<core::LianTi>& entries);
bool GrowsLong(int entry);
// The entry's name, from the table (the saved `nick` is only shown).
std::string TemperName(int entry);

enum class TemperStep { Raised, Capped, Capped2, NoFood, Checkpoint };
struct TemperResult {
    TemperStep step = TemperStep::Raised;
    std::string message;  // the dialog or rolling tip of the step
    int32_t budget = 0;   // the budget the step read
};
// One level of entry i, decided on the budget the entries and the kennel give now.
TemperResult TemperOnce(std::vector<core::LianTi>& entries, const core::Kennel1& kennel, int entry);
// The text of entry i on the tempering page.
std::string TemperText(const std::vector<core::LianTi>& entries, int entry);

// Assists: 35 slots, slot i costs 700 + 216 x i "天晶石".
inline constexpr int kAssistSlots = 35;
inline constexpr const char* kAssistMaterial = "天晶石";
int32_t AssistCost(int slot);

// Number texts: the general form with at most `digits` significant digits, and a whole
// number (saturated) without decimals.
std::string General(double value, int digits);
std::string Fixed(double value, int decimals);

}  // namespace pets
