// The immortal realm's two packaged tables: the soaring levels "Config/MonsterSoar" and
// the dungeon floors "A_New_Config/xianjieFuben". Each is read whole; a row too short for
// a column the realm reads, or a cell that is not the number it should be, refuses the
// whole table with the table, row and column named, so no list is built from a table
// that would shift the levels or floors behind a broken row.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/monster.hpp"

namespace modes {

inline constexpr const char* kSoarTable = "Config/MonsterSoar";
inline constexpr const char* kDungeonTable = "A_New_Config/xianjieFuben";

// The two kinds of soaring level, as the table's kind column writes them.
inline constexpr int kNormalKind = 1;
inline constexpr int kBossKind = 3;

// The dungeon has six locations; from floor 691 on a location repeats its row 690,
// scaled, so every location needs rows 0 to 690.
inline constexpr int kLocations = 6;
inline constexpr int kScaledFromFloor = 690;

// The soaring monsters in table order (kinds mixed), from the rows after the two header
// rows. Empty rows are left out.
std::optional<std::vector<core::Monster>> ParseSoarTable(std::string_view text, std::string& error);

// The monsters of one soaring kind, in table order.
std::vector<core::Monster> SoarKind(const std::vector<core::Monster>& all, int kind);

// The dungeon floors by location: index 0 holds location 1, and its entry k is floor
// k + 1. Row 0 of the text is a header; rows with fewer than two columns (an empty
// trailing row) are left out.
using DungeonFloors = std::array<std::vector<core::MMonster>, kLocations>;
std::optional<DungeonFloors> ParseDungeonTable(std::string_view text, std::string& error);

}  // namespace modes
