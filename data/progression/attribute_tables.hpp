// The packaged tables the attribute computation reads: the sect growth row of
// "Config/PlayerArt" (rows split at '#', columns at ','), and single cells of the
// partner's '^'-separated rows.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace data {

namespace progression {

// Columns 10 to 16 of a sect row: the growth of attack, defence, hit points, hit rate,
// dodge, crit and crit resistance per point.
struct SectRow {
    float attack = 0;
    float defence = 0;
    float hp = 0;
    float hitRate = 0;
    float dodge = 0;
    float crit = 0;
    float critRisistance = 0;
};

// Parses the sect row of `art` out of the table text: row art + 1 for sects 0 to 4, row
// 6 for every other value. False with `error` naming the row and column when the table
// is too short or a cell is not a number.
bool ParseSectRow(std::string_view table, int32_t art, SectRow& row, std::string& error);

// The sect row of `art` from the packaged "Config/PlayerArt". The text is read once per
// resource folder of the running engine and kept; false with `error` when the table is
// missing or damaged.
bool ReadSectRow(int32_t art, SectRow& row, std::string& error);

// Where the sect table text comes from. Default: the running engine's resources. Tests
// put their own text in; setting it (or ForgetSectTable) drops the kept text.
void SetSectTableSource(std::function<std::optional<std::string>()> source);
void ForgetSectTable();

// Column `column` of a `separator`-separated row read as a number; false when the row
// has no such column or it is not a number.
bool RowColumn(std::string_view row, char separator, std::size_t column, float& out);

}  // namespace progression

}  // namespace data
