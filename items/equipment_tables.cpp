/*
 * Loads three text tables, checks them and keeps one shared set for the whole process. Current
 * returns the stored set or, if there is none, has Load fetch and parse all three texts. Parse
 * does the work for each table, guided by a Layout that says which rows and columns must be
 * present and numeric. A set is stored only when every table passes, so the row lookups need no
 * checks of their own and simply clamp the index. Set swaps the stored set directly.
 */
#include "items/equipment_tables.hpp"

#include <charconv>
#include <cmath>
#include <initializer_list>

#include "core/text/text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/resources.hpp"

namespace items {

namespace {

using core::Split;
using core::Trim;

// The whole cell must be a finite number: "5x" fails because parsing stops early, and "inf" fails
// the last test. A leading plus is removed because from_chars does not accept one. On failure out
// may already have been changed, so callers must go by the return value.
bool ParseNumber(std::string_view cell, float& out) {
    if (cell.empty()) return false;
    if (cell.front() == '+') cell.remove_prefix(1);
    const char* end = cell.data() + cell.size();
    auto [ptr, ec] = std::from_chars(cell.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The checks for one table. Header rows are exempt from the column checks but stay in the parsed
// result, so a row's index is its position in the text.
struct Layout {
    const char* path;
    std::size_t headerRows;            // rows at the top that hold no data
    std::size_t minDataRows;           // data rows the game needs, headers included in the index
    std::size_t columns;               // columns every data row must have
    std::vector<std::size_t> numeric;  // columns that must hold numbers
};

// Both ends are included: Range(3, 18) yields 16 columns.
std::vector<std::size_t> Range(std::size_t from, std::size_t to) {
    std::vector<std::size_t> r;
    for (std::size_t i = from; i <= to; ++i) r.push_back(i);
    return r;
}

// Rows are separated by '#' and cells by commas. The output is replaced only on success, and the
// cells are copied, so the text may be released afterwards.
TableLoadResult Parse(const Layout& layout, std::string_view text, std::vector<GearRow>& out) {
    auto fail = [&](std::string message) {
        return TableLoadResult{false, std::string(layout.path) + ": " + std::move(message)};
    };
    // Blank rows at the end are dropped before counting. A blank row in the middle keeps its
    // place, so the indexes after it do not shift.
    std::vector<std::string_view> rows = Split(text, '#');
    while (!rows.empty() && Trim(rows.back()).empty()) rows.pop_back();
    if (rows.size() < layout.minDataRows) {
        return fail("has " + std::to_string(rows.size()) + " rows, " +
                    std::to_string(layout.minDataRows) + " needed");
    }
    std::vector<GearRow> parsed;
    parsed.reserve(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        GearRow row;
        for (std::string_view cell : Split(Trim(rows[r]), ',')) {
            cell = Trim(cell);
            row.text.emplace_back(cell);
            float value = 0;
            // Text and number are pushed for each cell, so both lists share one column index. A
            // cell that is not a number, such as a name, reads as 0.
            row.c.push_back(ParseNumber(cell, value) ? value : 0.0f);
        }
        if (r >= layout.headerRows) {
            // This check also keeps the lookups below in bounds, as long as a layout lists no
            // numeric column at or beyond its column count.
            if (row.text.size() < layout.columns) {
                return fail("row " + std::to_string(r) + " has " + std::to_string(row.text.size()) +
                            " columns, " + std::to_string(layout.columns) + " needed");
            }
            for (std::size_t col : layout.numeric) {
                float value = 0;
                // Parsed again from the text because the stored 0 cannot tell a real zero from a
                // bad cell.
                if (!ParseNumber(row.text[col], value)) {
                    return fail("row " + std::to_string(r) + ", column " + std::to_string(col) +
                                ": \"" + row.text[col] + "\" is not a number");
                }
            }
        }
        parsed.push_back(std::move(row));
    }
    out = std::move(parsed);
    return {};
}

// There is no header, so row 0 is already data. Column 2 holds the name text and is therefore not
// in the numeric range.
const Layout& EquipmentLayout() {
    static const Layout layout{"Config/Equipment", 0, 1, 19, Range(3, 18)};
    return layout;
}

// One header row and at least one data row. Column 33 is the last of the 34.
const Layout& SpecialBaseLayout() {
    static const Layout layout = [] {
        std::vector<std::size_t> numeric{0};
        for (std::size_t c : Range(8, 19)) numeric.push_back(c);
        numeric.push_back(21);
        numeric.push_back(33);
        return Layout{"Config/Special_Base", 1, 2, 34, numeric};
    }();
    return layout;
}

// Two header rows; the minimum of 32 guarantees that indexes up to 31 exist.
const Layout& SpecialBase2Layout() {
    static const Layout layout = [] {
        std::vector<std::size_t> numeric = Range(3, 18);
        numeric.push_back(33);
        return Layout{"Config/Special_Base2", 2, 32, 34, numeric};
    }();
    return layout;
}

// The single owner slot that Current and Set share, created on first use.
std::shared_ptr<const EquipmentTables>& Slot() {
    static std::shared_ptr<const EquipmentTables> tables;
    return tables;
}

// Clamps instead of failing: with 20 rows, index 26 gives row 19 and a negative index gives row 0.
// An empty table gives a static blank row, so the reference is valid in that case too.
const GearRow& RowOrLast(const std::vector<GearRow>& rows, int index) {
    static const GearRow kEmpty;
    if (rows.empty()) return kEmpty;
    if (index < 0) index = 0;
    if (static_cast<std::size_t>(index) >= rows.size()) return rows.back();
    return rows[static_cast<std::size_t>(index)];
}

}  // namespace

// A column past the end gives an empty string with static lifetime, so the returned reference does
// not dangle.
const std::string& GearRow::Text(std::size_t column) const {
    static const std::string kEmpty;
    return column < text.size() ? text[column] : kEmpty;
}

// Ten levels share a row: 50 to 59 all read row 5.
const GearRow& EquipmentTables::EquipmentRow(int level) const {
    return RowOrLast(equipment, level / 10);
}

// The index counts the header, so data starts at row 1.
const GearRow& EquipmentTables::SpecialBaseRow(int row) const {
    return RowOrLast(specialBase, row);
}

// The index counts both headers, so data starts at row 2.
const GearRow& EquipmentTables::SpecialBase2Row(int row) const {
    return RowOrLast(specialBase2, row);
}

TableLoadResult EquipmentTables::ParseEquipment(std::string_view text, std::vector<GearRow>& out) {
    return Parse(EquipmentLayout(), text, out);
}

TableLoadResult EquipmentTables::ParseSpecialBase(std::string_view text,
                                                  std::vector<GearRow>& out) {
    return Parse(SpecialBaseLayout(), text, out);
}

TableLoadResult EquipmentTables::ParseSpecialBase2(std::string_view text,
                                                   std::vector<GearRow>& out) {
    return Parse(SpecialBase2Layout(), text, out);
}

// Works on a local set and moves it out at the end, so a failure in the third table leaves the
// caller's set as it was.
TableLoadResult EquipmentTables::Load(const TextSource& source, EquipmentTables& out) {
    EquipmentTables tables;
    struct Step {
        const char* path;
        TableLoadResult (*parse)(std::string_view, std::vector<GearRow>&);
        std::vector<GearRow>* rows;
    };
    const Step steps[] = {
        {"Config/Equipment", &ParseEquipment, &tables.equipment},
        {"Config/Special_Base", &ParseSpecialBase, &tables.specialBase},
        {"Config/Special_Base2", &ParseSpecialBase2, &tables.specialBase2},
    };
    for (const Step& step : steps) {
        // An empty source function is treated like a missing table.
        std::optional<std::string> text = source ? source(step.path) : std::nullopt;
        if (!text) return TableLoadResult{false, std::string(step.path) + ": the table is missing"};
        TableLoadResult r = step.parse(*text, *step.rows);
        if (!r.ok) return r;
    }
    out = std::move(tables);
    return {};
}

// Only success is remembered; after a failure the next call tries to load again. The returned
// pointer is borrowed from the shared slot, so callers should not keep it across a call to Set.
const EquipmentTables* EquipmentTables::Current(std::string* error) {
    if (Slot()) return Slot().get();
    engine::Runtime* rt = engine::Runtime::Current();
    engine::Resources* resources = rt ? rt->services().resources : nullptr;
    if (resources == nullptr) {
        if (error) *error = "equipment tables: no resources to load them from";
        return nullptr;
    }
    auto tables = std::make_shared<EquipmentTables>();
    // The lambda holds a plain pointer to the resources, which is enough because Load calls it
    // only before returning.
    TableLoadResult r =
        Load([resources](std::string_view path) { return resources->LoadText(path); }, *tables);
    if (!r.ok) {
        engine::Log::Error(r.error);
        if (error) *error = r.error;
        return nullptr;
    }
    Slot() = std::move(tables);
    return Slot().get();
}

// Passing null empties the slot, and the next Current call loads from the resources again. Rows
// taken from the old set become invalid once its last owner releases it.
void EquipmentTables::Set(std::shared_ptr<const EquipmentTables> tables) {
    Slot() = std::move(tables);
}

}  // namespace items
