// The outer-domain hub's rules over the role record alone: the entry rule, the level
// gates of its doors, the pages of the city panel, the hall-of-fame text and the
// divine-beast factors.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {
struct Gang;
struct Player;
}  // namespace core

namespace domain {

// The floor score a full answer run gives; entry asks for more than `kEntryScore`.
inline constexpr float kFullAnswerScore = 6900.0f;
inline constexpr float kEntryScore = 6888.0f;
inline constexpr int64_t kEntrySky = 1000;
inline constexpr float kEntryPower = 1e9f;

// The role's id stands in the member list of the guild copy; false without a guild.
bool IsGuildMember(const core::Gang* gang, std::string_view roleId);

// The entry rule (`OutCity.Enter`): a role past floor 1000 counts the whole floor score,
// one past level 130 the endless score of 100 (both set, also over higher values, whether
// or not the hub opens); then true when the hub opens: floor above 1000, a guild member,
// combat power above 1e9 and the floor score above 6888.
bool ApplyEntryRule(core::Player& role, bool member);

// The pages of the city panel, in the order the hub switches them.
const std::vector<std::string>& CityPages();

// A door's level gate: below `level` the door refuses with `text` (as dialog and toast
// when `all`).
struct DoorGate {
    float level = 0;
    const char* text = "";
    bool all = false;
};

// The gate of the door button of that name; none for an ungated door.
std::optional<DoorGate> GateOf(std::string_view door);

// One entry of the hall-of-fame text: a row of "+"-separated rows, trimmed and split at
// "-" into title, description and the honoured player's name.
struct FameFields {
    std::string title, description, name;
};
inline constexpr int kFameEntries = 20;

// The first twenty rows of the hall-of-fame text; a missing row, or one with fewer than
// three fields, is none (its entry is left empty).
std::vector<std::optional<FameFields>> ParseHallOfFame(std::string_view hof);

// The title of entry `i` as the hall shows it: the first three and the eleventh in their
// colours.
std::string FameTitle(int i, const std::string& title);

// The divine-beast page's level factors: attack and defence `s`, hit points `r`.
struct BeastFactors {
    double s = 1, r = 1;
};
BeastFactors BeastFactorsOf(float level);

}  // namespace domain
