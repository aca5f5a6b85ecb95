/*
 * Turns the text of the two realm tables into monster records and gives up at the first cell that
 * does not fit. Each parser cuts the text into rows at '&', wraps a row in a Row with that table's
 * own separator, and chains Row's readers with ||, so the first reader to return false has already
 * written the message and the parser just returns nullopt. Finished records are appended in text
 * order, and for the dungeon that order is the floor order.
 */
#include "modes/realm_tables.hpp"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/text/text.hpp"

namespace modes {

namespace {

// One row cut into its columns, whose readers name the table, row and column of the
// first thing wrong.
class Row {
public:
    // The cells are views into `text`, so the table text must outlive the Row. `error` is the
    // caller's string and is written only by a failed read.
    Row(const char* table, std::size_t index, std::string_view text, char sep, std::string& error)
        : table_(table), index_(index), cells_(core::Split(text, sep)), error_(error) {}

    std::size_t Count() const { return cells_.size(); }

    // An empty cell passes here and gives an empty string; only a missing column fails.
    bool Text(std::size_t c, const char* field, std::string& out) {
        if (!Need(c, field)) return false;
        out.assign(core::Trim(cells_[c]));
        return true;
    }
    bool Whole(std::size_t c, const char* field, int& out) {
        if (!Need(c, field)) return false;
        std::optional<int> v = core::ParseWhole<int>(core::Trim(cells_[c]));
        if (!v) return Fail(c, field, "is not a whole number");
        out = *v;
        return true;
    }
    bool Number(std::size_t c, const char* field, float& out) {
        if (!Need(c, field)) return false;
        std::string_view cell = core::Trim(cells_[c]);
        float v = 0;
        auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), v);
        // from_chars has to stop exactly at the end of the cell, so "12x" is refused. It also
        // accepts "inf" and "nan", which the finite check turns away.
        if (cell.empty() || ec != std::errc() || end != cell.data() + cell.size() ||
            !std::isfinite(v))
            return Fail(c, field, "is not a number");
        out = v;
        return true;
    }

private:
    std::string Where(std::size_t c, const char* field) const {
        return std::string(table_) + " row " + std::to_string(index_) + " column " +
               std::to_string(c) + " (" + field + ")";
    }
    // Runs before each reader touches cells_[c], so a short row ends in a message and not in a
    // read past the vector.
    bool Need(std::size_t c, const char* field) {
        if (c < cells_.size()) return true;
        error_ = Where(c, field) + ": missing, the row has " + std::to_string(cells_.size()) +
                 " columns";
        return false;
    }
    bool Fail(std::size_t c, const char* field, const char* why) {
        std::string cell(core::Trim(cells_[c]).substr(0, 40));
        error_ = Where(c, field) + ": \"" + cell + "\" " + why;
        return false;
    }

    const char* table_;
    std::size_t index_;
    std::vector<std::string_view> cells_;
    std::string& error_;
};

}  // namespace

std::optional<std::vector<core::Monster>> ParseSoarTable(std::string_view text,
                                                         std::string& error) {
    error.clear();
    std::vector<core::Monster> out;
    const std::vector<std::string_view> rows = core::Split(text, '&');
    // r stays the index in the raw split, so the row number in an error counts the headers and the
    // empty rows too.
    for (std::size_t r = 2; r < rows.size(); ++r) {
        if (core::Trim(rows[r]).empty()) continue;
        Row row(kSoarTable, r, rows[r], ',', error);
        core::Monster m;
        // Read as whole numbers although the record holds floats, so a fraction such as 1.5 is
        // refused.
        int level = 0;
        int kind = 0;
        // Every column up to the monster's skill is read: a shorter row is refused.
        if (!row.Text(1, "id", m.id) || !row.Text(2, "nickName", m.nickName) ||
            !row.Whole(3, "level", level) || !row.Whole(4, "madeType", kind) ||
            !row.Number(5, "attack2", m.attack2) || !row.Number(6, "defence2", m.defence2) ||
            !row.Number(7, "maxHp2", m.maxHp2)) {
            return std::nullopt;
        }
        float gold = 0;
        float exp = 0;
        if (!row.Number(8, "gold", gold) || !row.Number(9, "exp", exp) ||
            !row.Text(10, "skill", m.skill)) {
            return std::nullopt;
        }
        m.level = static_cast<float>(level);
        m.madeType = static_cast<float>(kind);
        // The table gives only the maximum; the monster starts at full hit points.
        m.hp = m.maxHp2;
        m.gold = gold;
        m.exp = exp;
        out.push_back(std::move(m));
    }
    return out;
}

std::vector<core::Monster> SoarKind(const std::vector<core::Monster>& all, int kind) {
    std::vector<core::Monster> out;
    for (const core::Monster& m : all)
        if (m.madeType == static_cast<float>(kind)) out.push_back(m);
    return out;
}

std::optional<DungeonFloors> ParseDungeonTable(std::string_view text, std::string& error) {
    error.clear();
    DungeonFloors floors;
    const std::vector<std::string_view> rows = core::Split(text, '&');
    for (std::size_t r = 1; r < rows.size(); ++r) {
        Row row(kDungeonTable, r, rows[r], '^', error);
        // A trailing '&' leaves a row of one cell, which is skipped; a row of two to six columns
        // goes on and is refused at its first missing column.
        if (row.Count() < 2) continue;
        core::MMonster m;
        float attack = 0;
        float defence = 0;
        float hp = 0;
        if (!row.Text(0, "id", m.id) || !row.Text(1, "nick", m.nick) ||
            !row.Whole(2, "level", m.level) || !row.Text(3, "mType", m.mType) ||
            !row.Number(4, "attack", attack) || !row.Number(5, "defence", defence) ||
            !row.Number(6, "hp", hp)) {
            return std::nullopt;
        }
        const std::optional<int> location = core::ParseWhole<int>(m.mType);
        if (!location || *location < 1 || *location > kLocations) {
            error = std::string(kDungeonTable) + " row " + std::to_string(r) +
                    " column 3 (mType): \"" + m.mType + "\" is no location from 1 to 6";
            return std::nullopt;
        }
        m.attack = attack;
        m.defence = defence;
        m.hp = hp;
        m.maxHp = hp;
        // The floor is the position within the location, not r: the first row that names location
        // 3 becomes entry 0 of index 2.
        floors[static_cast<std::size_t>(*location - 1)].push_back(std::move(m));
    }
    // Floors past 690 are row 690 scaled: a location without it has nothing to fight there.
    for (int k = 0; k < kLocations; ++k) {
        const std::size_t have = floors[static_cast<std::size_t>(k)].size();
        // Entry 690 must exist, so 691 rows are the least accepted; with 690 the last entry is 689
        // and the table is refused.
        if (have <= static_cast<std::size_t>(kScaledFromFloor)) {
            error = std::string(kDungeonTable) + ": location " + std::to_string(k + 1) + " has " +
                    std::to_string(have) + " rows, it needs rows 0 to 690";
            return std::nullopt;
        }
    }
    return floors;
}

}  // namespace modes
