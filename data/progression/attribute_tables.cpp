/*
 * Turns delimited table text into the factors used by the attribute computation, and keeps the
 * sect table in one process-wide cache. ReadSectRow first makes sure the text is current, from an
 * installed source or from the running engine's resource folder, then answers from a row parsed
 * earlier or hands the text to ParseSectRow. RowColumn stands apart and reads one cell without the
 * cache.
 */
#include "data/progression/attribute_tables.hpp"

#include <utility>
#include <vector>

#include "core/progression/number_text.hpp"
#include "core/text/text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/resources.hpp"

namespace data {

namespace progression {

namespace {

constexpr std::string_view kSectTable = "Config/PlayerArt";

using core::Split;

// loaded says that a read was tried, text whether it brought anything. The rows in parsed belong
// to the present text and must be dropped with it.
struct SectCache {
    std::function<std::optional<std::string>()> source;  // empty: the engine's resources
    const engine::Resources* folder = nullptr;           // the folder the text came from
    bool loaded = false;
    std::optional<std::string> text;
    // Rows already parsed out of `text`, by row index (1 to 6).
    std::optional<SectRow> parsed[7];
    void Drop() {
        loaded = false;
        folder = nullptr;
        text.reset();
        for (auto& row : parsed) row.reset();
    }
};

SectCache& Cache() {
    static SectCache cache;
    return cache;
}

}  // namespace

bool ParseSectRow(std::string_view table, int32_t art, SectRow& row, std::string& error) {
    const std::vector<std::string_view> rows = Split(table, '#');
    // Row 0 is never chosen. Sect 3 reads row 4, so five rows are enough for it; sect -1 or 5
    // reads row 6 and needs seven. ReadSectRow indexes its cache by the same mapping, so both must
    // change together.
    const std::size_t index = art >= 0 && art <= 4 ? static_cast<std::size_t>(art) + 1 : 6;
    if (rows.size() <= index) {
        error = std::string(kSectTable) + ": " + std::to_string(rows.size()) + " rows, row " +
                std::to_string(index) + " (sect " + std::to_string(art) + ") is missing";
        return false;
    }
    const std::vector<std::string_view> cells = Split(rows[index], ',');
    float* targets[] = {&row.attack, &row.defence,       &row.hp, &row.hitRate, &row.dodge,
                        &row.crit,   &row.critRisistance};
    // targets follows the column order. Cells go straight into row, so a bad column 13 leaves the
    // first three fields already overwritten; use row only after a true result.
    for (std::size_t k = 0; k < 7; ++k) {
        const std::size_t column = 10 + k;
        if (cells.size() <= column) {
            error = std::string(kSectTable) + " row " + std::to_string(index) + ": " +
                    std::to_string(cells.size()) + " columns, column " + std::to_string(column) +
                    " is missing";
            return false;
        }
        if (!core::progression::ParseFloat(cells[column], *targets[k])) {
            error = std::string(kSectTable) + " row " + std::to_string(index) + " column " +
                    std::to_string(column) + ": \"" + std::string(cells[column]) +
                    "\" is not a number";
            return false;
        }
    }
    return true;
}

bool ReadSectRow(int32_t art, SectRow& row, std::string& error) {
    SectCache& cache = Cache();
    if (cache.source) {
        if (!cache.loaded) {
            cache.Drop();
            cache.text = cache.source();
            cache.loaded = true;
        }
    } else {
        engine::Runtime* runtime = engine::Runtime::Current();
        const engine::Resources* folder = runtime ? runtime->services().resources : nullptr;
        // Folders are compared by address, so a different or absent folder also discards the rows
        // parsed from the earlier one.
        if (!cache.loaded || cache.folder != folder) {
            cache.Drop();
            cache.text = folder ? folder->LoadText(kSectTable) : std::nullopt;
            cache.folder = folder;
            cache.loaded = true;
        }
    }
    if (!cache.text) {
        error = std::string(kSectTable) + ": table not found";
        // Try again next time: the resources may not have been in place yet.
        cache.loaded = false;
        return false;
    }
    const std::size_t index = art >= 0 && art <= 4 ? static_cast<std::size_t>(art) + 1 : 6;
    if (cache.parsed[index]) {
        row = *cache.parsed[index];
        return true;
    }
    // Only good rows are kept. A damaged row is parsed again at each call and reports its error
    // until the text is dropped.
    if (!ParseSectRow(*cache.text, art, row, error)) return false;
    cache.parsed[index] = row;
    return true;
}

void SetSectTableSource(std::function<std::optional<std::string>()> source) {
    SectCache& cache = Cache();
    cache.source = std::move(source);
    cache.Drop();
}

void ForgetSectTable() { Cache().Drop(); }

// Steps past as many separators as the column number, then reads up to the next separator or the
// row's end: column 2 of "a^b^7^c" is 7.
bool RowColumn(std::string_view row, char separator, std::size_t column, float& out) {
    std::size_t start = 0;
    for (std::size_t k = 0; k < column; ++k) {
        const std::size_t at = row.find(separator, start);
        if (at == std::string_view::npos) return false;
        start = at + 1;
    }
    const std::size_t end = row.find(separator, start);
    return core::progression::ParseFloat(
        row.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start),
        out);
}

}  // namespace progression

}  // namespace data
