// The three equipment tables of the packaged resources, cut at "#" (rows) and ","
// (columns), with every column the game reads checked as a number when the table is
// loaded:
// - "Config/Equipment": one row per ten levels (row = level / 10, the last row for any
//   level beyond); column 2 the name prefix, 3 attack, 4 defence, 5 hit points, 6 dodge,
//   7 hit rate, 8 to 13 the extra stats, 14 the strength (and stamina and health)
//   points, 17 body points, 18 all points.
// - "Config/Special_Base": the magic treasure; row = role level + 1 (row 0 is a
//   header); column 0 its level, 2 its name, 8 to 19, 21 and 33 its stats.
// - "Config/Special_Base2": hidden weapon (rows 2 to 11), fashion (12 to 21) and mount
//   (22 to 31); rows 0 and 1 are headers; column 2 the name, 3 to 18 and 33 the stats.
// A trailing empty row (the text ending in "#") is not a row.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace items {

struct GearRow {
    std::vector<std::string> text;  // the cells as written, trimmed
    std::vector<float> c;           // each cell as a number; 0 where it is not one

    float operator[](std::size_t column) const { return column < c.size() ? c[column] : 0.0f; }
    const std::string& Text(std::size_t column) const;
};

struct TableLoadResult {
    bool ok = true;
    std::string error;  // names the table, the row and the column
};

class EquipmentTables {
public:
    std::vector<GearRow> equipment;     // "Config/Equipment"
    std::vector<GearRow> specialBase;   // "Config/Special_Base"
    std::vector<GearRow> specialBase2;  // "Config/Special_Base2"

    // The row of a level in "Config/Equipment": level / 10, the last row beyond the
    // table, row 0 below it.
    const GearRow& EquipmentRow(int level) const;
    // A row of a special table; the last row when the index is beyond the table.
    const GearRow& SpecialBaseRow(int row) const;
    const GearRow& SpecialBase2Row(int row) const;

    // Cuts and checks one table's text.
    static TableLoadResult ParseEquipment(std::string_view text, std::vector<GearRow>& out);
    static TableLoadResult ParseSpecialBase(std::string_view text, std::vector<GearRow>& out);
    static TableLoadResult ParseSpecialBase2(std::string_view text, std::vector<GearRow>& out);

    // Loads the three tables from a text source (a resource path such as
    // "Config/Equipment" to its text, none when missing). All or nothing.
    using TextSource = std::function<std::optional<std::string>(std::string_view path)>;
    static TableLoadResult Load(const TextSource& source, EquipmentTables& out);

    // The tables of the running game: loaded once from the engine's resources on first
    // use. Null, with the reason written to the engine log and kept in `error`, when
    // they cannot be loaded.
    static const EquipmentTables* Current(std::string* error = nullptr);
    // Puts tables in place (tests, or a loader that read them itself); null forgets
    // them, so the next use loads again.
    static void Set(std::shared_ptr<const EquipmentTables> tables);
};

}  // namespace items
