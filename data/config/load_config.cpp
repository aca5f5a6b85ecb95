/*
 * Turns text tables, fetched by path through source_, into the records and raw rows a LoadConfig
 * keeps. A loader reads one or more tables, cuts them into rows and wraps each in a Row, which
 * writes the first problem it meets into the loader's error string. Results gather in local
 * containers and reach the members only once the loader has checked everything, so a failing
 * loader leaves its own targets as they were. Init runs the start-up loaders in a fixed order,
 * while the fight, tower and skill tables have loaders of their own. Monsters stay as row text
 * that GetMonster parses again on request, and LoadSkill writes into the live role instead of this
 * object.
 */
#include "data/config/load_config.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>
#include <utility>

#include "core/json/fields.hpp"
#include "core/records/heart.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"

namespace data {

namespace {

// Tables under Config/ separate rows with '#' and columns with ',', those under A_New_Config/ use
// '&' and '^'. A loader that is pointed at another table has to use the matching pair.
constexpr std::string_view kMonsterTable = "Config/MonsterTable";
constexpr std::string_view kLevelTable = "Config/LevelUp";
constexpr std::string_view kItemTable = "Config/BaseProp";
constexpr std::string_view kMapTable = "Config/BaseMap";
constexpr std::string_view kSkillTable = "Config/Skill";
constexpr std::string_view kPropTable = "A_New_Config/Prop";
constexpr std::string_view kEquipTable = "A_New_Config/Equipment";
constexpr std::string_view kRateTable = "A_New_Config/EquipmentStrengthen";
constexpr std::string_view kExpTable = "A_New_Config/Exp";
constexpr std::string_view kJobTable = "A_New_Config/JobPanel";
constexpr std::string_view kMonster2Table = "A_New_Config/Monster";
constexpr std::string_view kLingShouTaTable = "A_New_Config/Monster_LingShouTa";
constexpr std::string_view kMapNormalTable = "A_New_Config/Map_Normal";

// A monster row is stored when it has at least this many columns...
constexpr std::size_t kMonsterStoredColumns = 30;
// ...and a fight reads its columns 1 to 37.
constexpr std::size_t kMonsterColumns = 38;

// The gem value written in the catalogue is scaled by this factor when it is read.
constexpr float kGemFactor = 1.007235f;

// LoadSkill puts one of these two texts over the introduction read from the skill table, this one
// when the VIP level is above 7 and the next one otherwise.
constexpr const char* kTrueTianfaIntro =
    "是天罚的升级版本，使目标降低总生命值的12%。习得方式：未知";
constexpr const char* kTianfaIntro =
    "天罚降临，使目标降低当前生命值的12%。习得方式：可用天罚残页在洞府>奇遇处兑换<color=yellow>"
    "需要先学习心法·阴阳卷才可以使用此技能</color>";

using core::Split;
using core::Trim;

bool IsBlank(std::string_view s) { return Trim(s).empty(); }

// Replaces every occurrence of from, scanning left to right without overlaps.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // The pattern from must not be empty: find would match at start each time, start would not
    // advance and the loop would not end.
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(from, start);
        if (at == std::string_view::npos) {
            out.append(text.substr(start));
            return out;
        }
        out.append(text.substr(start, at - start));
        out.append(to);
        // The search goes on behind the match in the source text, so what was put in is not
        // scanned again. Replacing "//" by "/" in "///" gives "//", not "/".
        start = at + from.size();
    }
}

// Numbers are read as the platform reads them: surrounding white space and a
// leading plus sign are allowed, the rest must be the number.
bool ParseFloat(std::string_view text, float& out) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') {
        // from_chars does not accept a leading plus, so it is taken off here. A second sign is
        // refused first, or "+-5" would be read as -5.
        t.remove_prefix(1);
        if (!t.empty() && (t.front() == '+' || t.front() == '-')) return false;
    }
    if (t.empty()) return false;
    float value = 0;
    auto [ptr, ec] =
        std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    // Text left over after the number, as in "12abc", is a failure. from_chars also accepts "inf"
    // and "nan", which the isfinite test turns away. On failure out keeps its former value, so
    // callers must look at the result.
    if (ec != std::errc{} || ptr != t.data() + t.size() || !std::isfinite(value)) return false;
    out = value;
    return true;
}

// Same sign and white space rules as ParseFloat, but only decimal digits that fit 32 bits pass:
// "3.0" stops at the dot and fails, and "2147483648" is out of range. As there, out is written
// only on success.
bool ParseWhole(std::string_view text, int32_t& out) {
    std::string_view t = Trim(text);
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        if (!t.empty() && (t.front() == '+' || t.front() == '-')) return false;
    }
    if (t.empty()) return false;
    int32_t value = 0;
    auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 10);
    if (ec != std::errc{} || ptr != t.data() + t.size()) return false;
    out = value;
    return true;
}

// The whole part of a float as text, without the overflow of a plain cast.
std::string WholeText(float value) {
    double t = std::trunc(static_cast<double>(value));
    // The limits lie just inside the int64_t range of about 9.223e18, so the cast below cannot
    // overflow. A product that became infinite ends here too. Truncation goes toward zero: 12.9
    // gives "12" and -12.9 gives "-12".
    if (t >= 9.2e18) return "9223372036854775807";
    if (t <= -9.2e18) return "-9223372036854775808";
    return std::to_string(static_cast<int64_t>(t));
}

// A cell's text for a message: quoted, cut short at a character boundary.
std::string Quote(std::string_view text) {
    constexpr std::size_t kMax = 48;
    std::string out = "\"";
    if (text.size() <= kMax) {
        out.append(text);
    } else {
        // In UTF-8 the bytes after a character's first have the form 10xxxxxx, so the cut moves
        // back until it stands on a first byte. With one ASCII letter before three-byte
        // characters, byte 48 is the last byte of the character that starts at 46, and the cut
        // falls at 46.
        std::size_t cut = kMax;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
        out.append(text.substr(0, cut));
        out.append("...");
    }
    out += '"';
    return out;
}

// One row of a table cut into its columns, with readers that name the table, row
// and column of the first thing that is wrong.
class Row {
public:
    // The cells are views into text and error_ is a reference, so the table text and the caller's
    // error string must both outlive the Row. Rows of one loader share one error string.
    Row(std::string_view table, std::size_t index, std::string_view text, char sep,
        std::string& error)
        : table_(table), index_(index), cells_(Split(text, sep)), error_(error) {}

    std::size_t Count() const { return cells_.size(); }
    bool Has(std::size_t c) const { return c < cells_.size(); }
    // Does no range check. Call it only after Count, Has or a successful read has shown that the
    // column exists.
    std::string_view Cell(std::size_t c) const { return cells_[c]; }

    // Rows and columns in messages count from 0, as the code does, and the row index includes the
    // heading rows that a loader skips.
    std::string Where(std::size_t c, std::string_view field) const {
        return std::string(table_) + " row " + std::to_string(index_) + " column " +
               std::to_string(c) + " (" + std::string(field) + ")";
    }
    std::string Where() const { return std::string(table_) + " row " + std::to_string(index_); }

    // Each reader passes through here first. Once an error is recorded, later reads fail at once
    // and leave the message alone, so the text that reaches the caller names the first problem.
    bool Need(std::size_t c, std::string_view field) {
        if (!error_.empty()) return false;
        if (c < cells_.size()) return true;
        error_ = Where(c, field) + ": missing, the row has " + std::to_string(cells_.size()) +
                 " columns";
        return false;
    }
    bool Text(std::size_t c, std::string_view field, std::string& out) {
        if (!Need(c, field)) return false;
        out.assign(cells_[c]);
        return true;
    }
    // Fails on a missing column or on a bad number, with a different message for each. The target
    // is left alone in both cases.
    bool Number(std::size_t c, std::string_view field, float& out) {
        if (!Need(c, field)) return false;
        if (ParseFloat(cells_[c], out)) return true;
        error_ = Where(c, field) + ": " + Quote(cells_[c]) + " is not a number";
        return false;
    }
    bool Whole(std::size_t c, std::string_view field, int32_t& out) {
        if (!Need(c, field)) return false;
        if (ParseWhole(cells_[c], out)) return true;
        error_ = Where(c, field) + ": " + Quote(cells_[c]) + " is not a whole number";
        return false;
    }
    // Returns false in every case so that a caller can write "return row.Fail(...)". An earlier
    // message is kept and the new one dropped.
    bool Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    bool Ok() const { return error_.empty(); }

private:
    std::string_view table_;
    std::size_t index_;
    std::vector<std::string_view> cells_;
    std::string& error_;
};

// The columns of a monster row that a fight reads, parsed but not yet a record.
struct MonsterRow {
    // These views point into the row's text. They are usable only while that text lives, so
    // whoever keeps them longer must copy them, as GetMonster does.
    std::string_view id, nickName, introduce, drops, skill;
    float ce = 0, level = 0, quality = 0, attack2 = 0, defence2 = 0, maxHp2 = 0, hp = 0,
          hitRate = 0, dodge = 0, crit = 0, critRisistance = 0, hpReply = 0, luck = 0,
          notAttack = 0, gold = 0, yB = 0, MB = 0, friendValue = 0, exp = 0;
    int32_t art = 0;
};

bool ParseMonsterRow(Row& row, MonsterRow& m) {
    // Checking the count once up front is what allows the unchecked Cell calls below, the highest
    // of which reads column 37.
    if (row.Count() < kMonsterColumns) {
        return row.Fail(row.Where() + ": " + std::to_string(row.Count()) +
                        " columns, a monster needs " + std::to_string(kMonsterColumns));
    }
    // The id is trimmed because it becomes a map key. The other texts are taken as they stand.
    m.id = Trim(row.Cell(1));
    m.nickName = row.Cell(2);
    m.introduce = row.Cell(6);
    m.drops = row.Cell(36);
    m.skill = row.Cell(37);
    // Pairs each numeric column with its field name for messages and its target. Columns 0, 7, 18
    // to 27 and 35 are not read, so their content is not checked either.
    struct {
        std::size_t column;
        const char* field;
        float* value;
    } numbers[] = {
        {3, "ce", &m.ce},
        {4, "level", &m.level},
        {5, "quality", &m.quality},
        {8, "attack2", &m.attack2},
        {9, "defence2", &m.defence2},
        {10, "maxHp2", &m.maxHp2},
        {11, "hp", &m.hp},
        {12, "hitRate", &m.hitRate},
        {13, "dodge", &m.dodge},
        {14, "crit", &m.crit},
        {15, "critRisistance", &m.critRisistance},
        {16, "hpReply", &m.hpReply},
        {17, "luck", &m.luck},
        {28, "notAttack", &m.notAttack},
        {29, "Gold", &m.gold},
        {30, "yB", &m.yB},
        {31, "MB", &m.MB},
        {32, "friendValue", &m.friendValue},
        {34, "Exp", &m.exp},
    };
    for (auto& n : numbers)
        if (!row.Number(n.column, n.field, *n.value)) return false;
    // The sect is read as a whole number, apart from the list above, because GetMonster turns it
    // into an enum value. Its range is not checked here.
    if (!row.Whole(33, "art", m.art)) return false;
    // Each drop entry is an item id and a chance per million joined by "*".
    for (std::string_view piece : Split(m.drops, '^')) {
        // Empty pieces, such as those around a doubled '^', are no error. An empty drop column
        // therefore means no drops.
        if (piece.empty()) continue;
        std::size_t star = piece.find('*');
        int32_t chance = 0;
        // Asks for exactly one '*' with an id before it and a whole number after it. "12*500000"
        // passes and means item 12 with a chance of one half, while "*5", "12" and "12*5*1" fail
        // the whole row.
        if (star == std::string_view::npos || star == 0 ||
            piece.find('*', star + 1) != std::string_view::npos ||
            !ParseWhole(piece.substr(star + 1), chance)) {
            return row.Fail(row.Where(36, "droplist") + ": drop entry " + Quote(piece) +
                            " is not an item id and a whole chance joined by \"*\"");
        }
    }
    return true;
}

// The text of a table, or the message that it is missing.
bool ReadTable(const LoadConfig::TextSource& source, std::string_view path, std::string& text,
               std::string& error) {
    // A source that holds no function counts as having no table, so a LoadConfig built without one
    // reports "resource not found" instead of calling an empty function.
    std::optional<std::string> got = source ? source(path) : std::nullopt;
    if (!got) {
        error = std::string(path) + ": resource not found";
        return false;
    }
    text = std::move(*got);
    return true;
}

// SIZE_MAX as firstRow marks an id that was in the member map before this load began. Any other
// value is the row of the same table where the id came first.
std::string Duplicate(const Row& row, std::size_t column, std::string_view field,
                      std::string_view id, std::size_t firstRow) {
    std::string first =
        firstRow == SIZE_MAX ? "already loaded" : "first in row " + std::to_string(firstRow);
    return row.Where(column, field) + ": duplicate id " + Quote(id) + ", " + first;
}

// Fills one manual from its table rows: the manual columns on row r and the skill
// columns on rows r to r + 3.
bool ParseHeart(int index, const std::vector<std::string_view>& rows, std::size_t r,
                core::Heart& heart, float roleLevel, std::string& error) {
    // A manual takes four rows in a block, one per skill. Manual 9 starts at row 34, so it needs
    // rows up to 37 and a table of at least 38 rows.
    if (r + 3 >= rows.size()) {
        error = std::string(kSkillTable) + ": manual " + std::to_string(index) + " needs rows " +
                std::to_string(r) + " to " + std::to_string(r + 3) + ", the table has " +
                std::to_string(rows.size()) + " rows";
        return false;
    }
    Row head(kSkillTable, r, rows[r], ',', error);
    std::string id, nickName, introduce;
    float learnLevel = 0;
    if (!head.Text(1, "id", id) || !head.Text(2, "nickName", nickName) ||
        !head.Text(3, "introduce", introduce) || !head.Number(4, "learnLevel", learnLevel))
        return false;

    core::Skill* skills[] = {&heart.skill1, &heart.skill2, &heart.skill3, &heart.skill4};
    struct Parsed {
        std::string id, nickName, introduce, main;
        int32_t targetCount = 0;
    } parsed[4];
    // All four skill rows are parsed into local values before the manual is touched, so a bad
    // fourth row does not leave a half-filled manual behind.
    for (std::size_t j = 0; j < 4; ++j) {
        Row row(kSkillTable, r + j, rows[r + j], ',', error);
        Parsed& p = parsed[j];
        if (!row.Text(6, "skill id", p.id) || !row.Text(7, "skill nickName", p.nickName) ||
            !row.Text(8, "skill introduce", p.introduce) ||
            !row.Whole(9, "targetCount", p.targetCount) || !row.Text(10, "main", p.main))
            return false;
    }

    // From here on nothing can fail on the table. Fields of heart that are not assigned below,
    // such as the level and the use flag set by LoadSkill, keep their values.
    heart.heartIndex = index;
    heart.id = std::move(id);
    heart.nickName = std::move(nickName);
    heart.introduce = std::move(introduce);
    heart.learnLevel = learnLevel;
    // The higher cap needs a role level above 275; a role at exactly 275 still gets 4096. The cap
    // follows the level at the time of loading, so a later rise shows only after another load.
    heart.maxLevel = roleLevel > 275 ? 8192.0f : 4096.0f;
    for (std::size_t j = 0; j < 4; ++j) {
        core::Skill& s = *skills[j];
        Parsed& p = parsed[j];
        s.heartIndex = heart.heartIndex;
        s.id = std::move(p.id);
        // A first skill that carries heaven's punishment keeps its (possibly upgraded) name.
        if (!(j == 0 && s.nickName.find("天罚") != std::string::npos))
            s.nickName = std::move(p.nickName);
        // The table writes a line break as the two characters backslash and n, which become a real
        // line break here.
        s.introduce = ReplaceAll(p.introduce, "\\n", "\n");
        s.targetCount = p.targetCount;
        // Only the exact text "1" counts as true. "0", an empty cell or " 1" all mean false,
        // without an error.
        s.main = p.main == "1";
    }
    return true;
}

// Validates the numeric columns of a raw partner table, whose users cut the rows themselves.
bool CheckRawTable(std::string_view table, const std::vector<std::string>& rows,
                   std::initializer_list<std::pair<std::size_t, const char*>> numbers,
                   std::initializer_list<std::pair<std::size_t, const char*>> wholes,
                   std::string& error) {
    // The parsed values are thrown away, since the rows are stored as text. The pass exists so
    // that a malformed number is reported at load, with its row and column, and not when a user
    // cuts the row later.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row row(table, i, rows[i], '^', error);
        // Unlike the blank rows that several other loaders pass over, an empty row is an error
        // here.
        if (rows[i].empty()) return row.Fail(row.Where() + ": empty row");
        for (auto [c, field] : numbers) {
            float v = 0;
            if (!row.Number(c, field, v)) return false;
        }
        for (auto [c, field] : wholes) {
            int32_t v = 0;
            if (!row.Whole(c, field, v)) return false;
        }
    }
    return true;
}

}  // namespace

LoadConfig::LoadConfig(TextSource source) : source_(std::move(source)) {}

LoadConfig::~LoadConfig() = default;

// Stops at the first failure and returns its message, while tables loaded before it stay loaded.
// Running Init again on the same object with the same monster rows fails with "already loaded",
// because LoadMonster refuses ids it already holds.
ConfigResult LoadConfig::Init() {
    for (auto load : {&LoadConfig::LoadMonster, &LoadConfig::LoadLeveUp, &LoadConfig::LoadLibrary,
                      &LoadConfig::LoadMap, &LoadConfig::LoadPartnerTables}) {
        ConfigResult result = (this->*load)();
        if (!result) return result;
    }
    // Reached only when the five loaders above have succeeded. LoadProp comes after it, so a
    // failure there is returned when MakeCurrent has already taken place.
    MakeCurrent();
    return LoadProp();
}

// Keeps each accepted row as text under its id and its drop entries already split in drops_. Both
// are collected locally and handed over at the end.
ConfigResult LoadConfig::LoadMonster() {
    std::string text, error;
    if (!ReadTable(source_, kMonsterTable, text, error)) return ConfigResult::Fail(error);
    std::vector<std::string_view> rows = Split(text, '#');
    std::map<std::string, std::string, std::less<>> loaded;
    std::map<std::string, std::size_t, std::less<>> firstRow;
    std::vector<std::pair<std::string, std::vector<DropEntry>>> drops;
    // The first three rows are passed over unread. Indexes are not renumbered, so the first row
    // read is reported as row 3.
    for (std::size_t i = 3; i < rows.size(); ++i) {
        if (rows[i].empty()) continue;
        Row row(kMonsterTable, i, rows[i], ',', error);
        // Short rows are passed over, not reported: one with 25 columns is ignored. One with 35 is
        // long enough to be stored but too short for a fight, so ParseMonsterRow fails the load.
        if (row.Count() < kMonsterStoredColumns) continue;
        MonsterRow parsed;
        if (!ParseMonsterRow(row, parsed)) return ConfigResult::Fail(error);
        std::string id(parsed.id);
        if (id.empty()) return ConfigResult::Fail(row.Where(1, "id") + ": empty id");
        // Two checks are needed because new rows are not in monster until the end: this one finds
        // ids from before this load, the next finds repeats inside the table.
        if (monster.count(id)) return ConfigResult::Fail(Duplicate(row, 1, "id", id, SIZE_MAX));
        if (auto it = firstRow.find(id); it != firstRow.end())
            return ConfigResult::Fail(Duplicate(row, 1, "id", id, it->second));
        firstRow.emplace(id, i);
        // The entries as GetMonster lists them; the row's check above let only whole
        // entries through.
        std::vector<DropEntry> entries;
        for (std::string_view piece : Split(parsed.drops, '^'))
            if (std::optional<DropEntry> e = piece.empty() ? std::nullopt : SplitDropEntry(piece))
                entries.push_back(std::move(*e));
        drops.emplace_back(id, std::move(entries));
        loaded.emplace(std::move(id), std::string(rows[i]));
    }
    // merge leaves behind any key that the target already has. The duplicate checks above rule
    // that out, so every new row moves over.
    monster.merge(loaded);
    for (auto& [id, entries] : drops) drops_.insert_or_assign(std::move(id), std::move(entries));
    return {};
}

ConfigResult LoadConfig::LoadLeveUp() {
    std::string text, error;
    if (!ReadTable(source_, kLevelTable, text, error)) return ConfigResult::Fail(error);
    std::vector<std::string_view> rows = Split(text, '#');
    std::map<std::string, core::LevelUp, std::less<>> loaded;
    std::map<std::string, std::size_t, std::less<>> firstRow;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (IsBlank(rows[i])) continue;
        Row row(kLevelTable, i, rows[i], ',', error);
        core::LevelUp lu;
        // Entry c of both arrays belongs to column c + 1, since column 0 is the key. Entry 9, for
        // example, is intensifyRate in column 10. A new field must go into both arrays at the same
        // place and raise the count of 14 in the loop.
        float* columns[] = {&lu.level,         &lu.book135,       &lu.book246,
                            &lu.book789,       &lu.pet,           &lu.gold,
                            &lu.book135gold,   &lu.book246gold,   &lu.book789gold,
                            &lu.intensifyRate, &lu.intensifyGold, &lu.intensifyValue,
                            &lu.book9,         &lu.book9gold};
        static constexpr const char* kFields[] = {
            "level",         "book135",        "book246",     "book789",     "pet",
            "gold",          "book135gold",    "book246gold", "book789gold", "intensifyRate",
            "intensifyGold", "intensifyValue", "book9",       "book9gold"};
        if (!row.Need(0, "key")) return ConfigResult::Fail(error);
        for (std::size_t c = 0; c < 14; ++c)
            if (!row.Number(c + 1, kFields[c], *columns[c])) return ConfigResult::Fail(error);
        // The key is the trimmed text, not its numeric value, so "1" and "01" would be two
        // different keys.
        std::string key(Trim(row.Cell(0)));
        if (key.empty()) return ConfigResult::Fail(row.Where(0, "key") + ": empty level");
        if (levelup.count(key)) return ConfigResult::Fail(Duplicate(row, 0, "key", key, SIZE_MAX));
        if (auto it = firstRow.find(key); it != firstRow.end())
            return ConfigResult::Fail(Duplicate(row, 0, "key", key, it->second));
        firstRow.emplace(key, i);
        loaded.emplace(std::move(key), lu);
    }
    levelup.merge(loaded);
    return {};
}

ConfigResult LoadConfig::LoadLibrary() {
    std::string text, error;
    if (!ReadTable(source_, kItemTable, text, error)) return ConfigResult::Fail(error);
    std::vector<std::string_view> rows = Split(text, '#');
    std::map<std::string, core::Item, std::less<>> loaded;
    std::map<std::string, std::size_t, std::less<>> firstRow;
    std::vector<std::string> order;
    for (std::size_t i = 3; i < rows.size(); ++i) {
        if (IsBlank(rows[i])) continue;
        Row row(kItemTable, i, rows[i], ',', error);
        core::Item item;
        std::string use;
        // The chain stops at the first column that fails, whose message is then in error. Columns
        // 0, 6, 7 and 17 are not read.
        bool ok = row.Text(1, "id", item.id) && row.Text(2, "nickName", item.nickName) &&
                  row.Number(3, "level", item.level) && row.Number(4, "quality", item.quality) &&
                  row.Text(5, "introduce", item.introduce) && row.Number(8, "sale", item.sale) &&
                  row.Text(9, "use", use) && row.Number(10, "getInShop", item.getInShop) &&
                  row.Number(11, "yBprice", item.yBprice) &&
                  row.Number(12, "MBprice", item.MBprice) && row.Number(13, "price", item.price) &&
                  row.Number(14, "bigtype", item.bigtype) &&
                  row.Number(15, "madeType", item.madeType) &&
                  row.Text(16, "typeIntroduce", item.typeIntroduce) &&
                  row.Whole(18, "smalltype", item.smalltype);
        if (!ok) return ConfigResult::Fail(error);
        item.use = use == "1";
        // Only items of bigtype 3 have their hole columns read; for others columns 19 and 20 may
        // be missing or hold anything.
        if (item.bigtype == 3) {
            float value = 0;
            if (!row.Number(19, "hole1", value)) return ConfigResult::Fail(error);
            // The scaled value is stored whole, but the description shows it without its fraction:
            // 1000 in the table becomes about 1007.235, and "ef1" in the text turns into "1007".
            item.hole1 = value * kGemFactor;
            item.introduce = ReplaceAll(item.introduce, "ef1", WholeText(item.hole1));
            if (item.smalltype == 2) {
                if (!row.Number(20, "hole2", value)) return ConfigResult::Fail(error);
                item.hole2 = value * kGemFactor;
                item.introduce = ReplaceAll(item.introduce, "ef2", WholeText(item.hole2));
            }
        }
        // The id is not trimmed here, so white space around it would become part of the key.
        if (item.id.empty()) return ConfigResult::Fail(row.Where(1, "id") + ": empty id");
        if (library.count(item.id))
            return ConfigResult::Fail(Duplicate(row, 1, "id", item.id, SIZE_MAX));
        if (auto it = firstRow.find(item.id); it != firstRow.end())
            return ConfigResult::Fail(Duplicate(row, 1, "id", item.id, it->second));
        firstRow.emplace(item.id, i);
        order.push_back(item.id);
        std::string key = item.id;
        loaded.emplace(std::move(key), std::move(item));
    }
    // This has to run before the merge, which moves the entries out of loaded and would make at
    // throw. try_emplace keeps the existing entry, so when several items share a name the one
    // earliest in table order wins.
    for (const std::string& id : order) firstNamed_.try_emplace(loaded.at(id).nickName, id);
    library.merge(loaded);
    // The map sorts by id, so the order of the table is kept separately. FirstItemNamed depends on
    // it for its scan.
    libraryOrder.insert(libraryOrder.end(), order.begin(), order.end());
    return {};
}

// Maps go into a list without a check for repeated ids, so loading the table twice appends its
// maps twice. Reading starts at row 2.
ConfigResult LoadConfig::LoadMap() {
    std::string text, error;
    if (!ReadTable(source_, kMapTable, text, error)) return ConfigResult::Fail(error);
    std::vector<std::string_view> rows = Split(text, '#');
    std::vector<core::Map> loaded;
    for (std::size_t i = 2; i < rows.size(); ++i) {
        if (IsBlank(rows[i])) continue;
        Row row(kMapTable, i, rows[i], ',', error);
        core::Map m;
        std::string monsterID, introduce;
        float limit = 0;
        bool ok = row.Text(1, "id", m.id) && row.Text(2, "nickName", m.nickName) &&
                  row.Whole(3, "maptype", m.maptype) && row.Number(4, "level", m.level) &&
                  row.Text(5, "monsterID", monsterID) && row.Text(7, "plant", m.plant) &&
                  row.Text(8, "introduce", introduce) && row.Number(9, "LimitCount", limit);
        if (!ok) return ConfigResult::Fail(error);
        // Doubled slashes between monster ids are reduced to one: "3//7" is stored as "3/7".
        m.monsterID = ReplaceAll(monsterID, "//", "/");
        m.introduce = ReplaceAll(introduce, "\\n", "\n");
        m.LimitCount(limit);
        loaded.push_back(std::move(m));
    }
    map.insert(map.end(), std::make_move_iterator(loaded.begin()),
               std::make_move_iterator(loaded.end()));
    return {};
}

ConfigResult LoadConfig::LoadPartnerTables() {
    std::string error;
    // Describes one raw table: where it comes from, which list receives it, and which columns must
    // parse as a float or as a 32-bit whole number. Columns not named here are stored without a
    // check.
    struct Table {
        std::string_view path;
        std::vector<std::string>* target;
        std::initializer_list<std::pair<std::size_t, const char*>> numbers;
        std::initializer_list<std::pair<std::size_t, const char*>> wholes;
    } tables[] = {
        {kEquipTable,
         &equiplist,
         {{1, "skill damage"},
          {2, "wear level"},
          {4, "strength points"},
          {5, "endurance points"},
          {6, "vitality points"},
          {7, "all points"},
          {8, "attack"},
          {9, "defence"},
          {10, "hit points"},
          {11, "final damage"},
          {12, "damage reduction"}},
         {{15, "wear-level reduction"}}},
        {kRateTable,
         &ratelist,
         {{3, "base multiplier"}, {4, "experience bonus"}, {5, "hit-point bonus"}},
         {{1, "success rate"}}},
        {kExpTable, &explist, {{1, "experience"}, {2, "level points"}}, {}},
        {kJobTable, &joblist, {{2, "bonus"}}, {{0, "rank"}, {3, "prestige"}}},
    };
    // All four are read and checked before any is kept.
    std::vector<std::vector<std::string>> loaded;
    for (const Table& t : tables) {
        std::string text;
        if (!ReadTable(source_, t.path, text, error)) return ConfigResult::Fail(error);
        std::vector<std::string> rows;
        // The rows are copied into strings because text ends with this pass of the loop, and views
        // into it would dangle.
        for (std::string_view r : Split(text, '&')) rows.emplace_back(r);
        if (!CheckRawTable(t.path, rows, t.numbers, t.wholes, error))
            return ConfigResult::Fail(error);
        loaded.push_back(std::move(rows));
    }
    // loaded[i] belongs to tables[i] because both were walked in the same order. Rows are appended
    // to what a list already holds.
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        std::vector<std::string>& target = *tables[i].target;
        target.insert(target.end(), std::make_move_iterator(loaded[i].begin()),
                      std::make_move_iterator(loaded[i].end()));
    }
    return {};
}

// Reads two tables and replaces both lists only when both have parsed, so a broken map table also
// leaves the old monsters in place. Calling it again is harmless to the lists' size, since it
// assigns and does not append.
ConfigResult LoadConfig::LoadPartnerFight() {
    std::string text, error;
    std::vector<core::Monster2> monsters;
    if (!ReadTable(source_, kMonster2Table, text, error)) return ConfigResult::Fail(error);
    std::vector<std::string_view> rows = Split(text, '&');
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row row(kMonster2Table, i, rows[i], '^', error);
        // Passes over blank rows and other rows of a single column. With two columns or more the
        // row counts as a record, and all nine must then be present.
        if (row.Count() < 2) continue;
        core::Monster2 m;
        bool ok = row.Whole(0, "id", m.id) && row.Text(1, "nick", m.nick) &&
                  row.Whole(2, "level", m.level) && row.Number(3, "attack", m.attack) &&
                  row.Number(4, "defence", m.defence) && row.Number(5, "maxHp", m.maxHp) &&
                  row.Whole(6, "lingshi", m.lingshi) && row.Whole(7, "exp", m.exp) &&
                  row.Text(8, "introduce", m.introduce);
        if (!ok) return ConfigResult::Fail(error);
        monsters.push_back(std::move(m));
    }
    std::vector<core::MapNormal> maps;
    // Reading the second table overwrites text, which leaves the old views in rows invalid until
    // they are cut anew below. The monsters are unaffected because Text copied their strings.
    if (!ReadTable(source_, kMapNormalTable, text, error)) return ConfigResult::Fail(error);
    rows = Split(text, '&');
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row row(kMapNormalTable, i, rows[i], '^', error);
        if (row.Count() < 2) continue;
        core::MapNormal m;
        bool ok = row.Whole(0, "id", m.id) && row.Whole(1, "level", m.level) &&
                  row.Text(2, "nick", m.nick) && row.Text(3, "introduce", m.introduce);
        if (!ok) return ConfigResult::Fail(error);
        maps.push_back(std::move(m));
    }
    monster2list = std::move(monsters);
    mapnormallist = std::move(maps);
    return {};
}

// Changes nothing in this object. The caller's list is replaced on success and left untouched on
// failure.
ConfigResult LoadConfig::LoadLingShouTa(std::vector<core::TowerFloor>& floors) const {
    std::string text, error;
    if (!ReadTable(source_, kLingShouTaTable, text, error)) return ConfigResult::Fail(error);
    const std::vector<std::string_view> rows = Split(text, '&');
    std::vector<core::TowerFloor> read;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (Trim(rows[i]).empty()) continue;
        Row row(kLingShouTaTable, i, rows[i], '^', error);
        core::TowerFloor f;
        core::Monster2& m = f.monster;
        // Here exp is column 6 and lingshi column 7, the reverse of the order in
        // LoadPartnerFight's monster table, although both fill a Monster2. The two chains cannot
        // be swapped for one another.
        const bool ok = row.Whole(0, "id", m.id) && row.Text(1, "nick", m.nick) &&
                        row.Whole(2, "level", m.level) && row.Number(3, "attack", m.attack) &&
                        row.Number(4, "defence", m.defence) && row.Number(5, "maxHp", m.maxHp) &&
                        row.Whole(6, "exp", m.exp) && row.Whole(7, "lingshi", m.lingshi) &&
                        row.Number(8, "clearExp", f.clearExp) &&
                        row.Whole(9, "clearSoul", f.clearSoul);
        if (!ok) return ConfigResult::Fail(error);
        read.push_back(std::move(f));
    }
    floors = std::move(read);
    return {};
}

// Appends to itemlist without looking for repeated ids, and treats a blank row as an error. The
// Row is made before that test so that the message can name it.
ConfigResult LoadConfig::LoadProp() {
    std::string text, error;
    if (!ReadTable(source_, kPropTable, text, error)) return ConfigResult::Fail(error);
    std::vector<std::string_view> rows = Split(text, '&');
    std::vector<core::Item2> loaded;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        Row row(kPropTable, i, rows[i], '^', error);
        if (IsBlank(rows[i])) return ConfigResult::Fail(row.Where() + ": empty row");
        core::Item2 it;
        bool ok = row.Text(0, "id", it.id) && row.Text(1, "nick", it.nick) &&
                  row.Text(2, "introduce", it.introduce) && row.Whole(3, "LSprice", it.LSprice) &&
                  row.Whole(4, "YBprice", it.YBprice) && row.Whole(5, "MBprice", it.MBprice) &&
                  row.Whole(6, "Goldprice", it.Goldprice) &&
                  row.Whole(7, "useLevel", it.useLevel) && row.Whole(8, "quality", it.quality) &&
                  row.Text(9, "use", it.use) && row.Text(10, "bigType", it.bigType) &&
                  row.Text(11, "smallType", it.smallType) &&
                  row.Text(12, "getAccess", it.getAccess) && row.Whole(13, "att", it.att) &&
                  row.Whole(14, "useMax", it.useMax) && row.Whole(15, "shop", it.shop);
        if (!ok) return ConfigResult::Fail(error);
        loaded.push_back(std::move(it));
    }
    itemlist.insert(itemlist.end(), std::make_move_iterator(loaded.begin()),
                    std::make_move_iterator(loaded.end()));
    return {};
}

// Parses the stored row anew on each call and returns a separate record, so changes a fight makes
// to it do not reach the table. An unknown id gives nullopt.
std::optional<core::Monster> LoadConfig::GetMonster(std::string_view id) const {
    auto it = monster.find(id);
    if (it == monster.end()) return std::nullopt;
    std::string error;
    // The row number 0 is only a filler: the stored text no longer knows its place, and the
    // message is dropped here anyway.
    Row row(kMonsterTable, 0, it->second, ',', error);
    MonsterRow r;
    // Rows were checked at load; a row put into the map by hand may still be broken.
    if (!ParseMonsterRow(row, r)) return std::nullopt;
    core::Monster m;
    m.id.assign(r.id);
    m.nickName.assign(r.nickName);
    m.ce = r.ce;
    m.level = r.level;
    m.quality = r.quality;
    m.introduce.assign(r.introduce);
    m.attack2 = r.attack2;
    m.defence2 = r.defence2;
    m.maxHp2 = r.maxHp2;
    m.hp = r.hp;
    m.hitRate = r.hitRate;
    m.dodge = r.dodge;
    m.crit = r.crit;
    m.critRisistance = r.critRisistance;
    m.hpReply = r.hpReply;
    m.luck = r.luck;
    m.notAttack = r.notAttack;
    m.Gold(r.gold);
    m.yB(r.yB);
    m.MB = r.MB;
    m.friendValue = r.friendValue;
    m.Exp(r.exp);
    // Not taken from the table; each monster built here starts with the same value.
    m.critTime = 1.5f;
    // The table numbers the sects from 1; 0 and anything else mean none.
    if (r.art >= 1 && r.art <= 6) m.art = static_cast<core::Art>(r.art - 1);
    for (std::string_view piece : Split(r.drops, '^'))
        if (!piece.empty()) m.droplist.emplace_back(piece);
    m.skill.assign(r.skill);
    // With the limit a little below 5, a quality of 5 makes a boss and 4.9 does not.
    m.boss = m.quality >= 4.95f;
    // This replaces the value copied from the hp column, so a monster starts at its full maxHp2
    // whatever that column says. It must stay behind the copy above.
    m.hp = m.maxHp2;
    return m;
}

// Splits at the first '*' and keeps the full entry beside its parts: "12*500000" gives the entry
// itself, the id "12" and the value 500000. A second '*' makes the number parse stop early, which
// gives nullopt.
std::optional<DropEntry> SplitDropEntry(std::string_view entry) {
    const std::size_t star = entry.find('*');
    if (star == std::string_view::npos || star == 0) return std::nullopt;
    std::string_view chance = entry.substr(star + 1);
    if (chance.empty()) return std::nullopt;
    // from_chars would refuse the plus. If nothing follows it, the parse below fails and the
    // result is nullopt.
    if (chance.front() == '+') chance.remove_prefix(1);
    int64_t value = 0;
    auto [end, ec] = std::from_chars(chance.data(), chance.data() + chance.size(), value);
    if (ec != std::errc() || end != chance.data() + chance.size()) return std::nullopt;
    return DropEntry{std::string(entry), std::string(entry.substr(0, star)), value};
}

const core::Item* LoadConfig::FirstItemNamed(std::string_view name) const {
    // The index is only a hint. The item it names is looked up and its name compared, since it may
    // have been removed or renamed after the load; if it no longer fits, the slower scan below
    // decides.
    if (auto named = firstNamed_.find(name); named != firstNamed_.end()) {
        auto it = library.find(named->second);
        if (it != library.end() && it->second.nickName == name) return &it->second;
    }
    // A name the load did not index (a catalogue changed by hand): the rows in order.
    for (const std::string& id : libraryOrder) {
        auto it = library.find(id);
        if (it != library.end() && it->second.nickName == name) return &it->second;
    }
    return nullptr;
}

// Tells two cases apart: a null pointer means no list is held for this id, while an empty list
// means the monster was loaded without drops. The lists come from LoadMonster and do not follow
// later edits to the row text.
const std::vector<DropEntry>* LoadConfig::Drops(std::string_view id) const {
    auto it = drops_.find(id);
    return it == drops_.end() ? nullptr : &it->second;
}

// Walks the list from the front, so the first of several items with the same id is the one
// returned. Its cost grows with the length of the list.
std::optional<core::Item2> LoadConfig::GetItem(std::string_view id) const {
    for (const core::Item2& it : itemlist)
        if (it.id == id) return core::DepthClone(it);
    return std::nullopt;
}

// Fills the nine manuals of the live role, so a role must be set before the call. With load equal
// to 1 they start anew at level 0 and unused; with any other value the stored manuals are cloned
// and only what ParseHeart writes changes.
ConfigResult LoadConfig::LoadSkill(int load) {
    core::Player* player = core::LiveRole::Find();
    if (player == nullptr) return ConfigResult::Fail("LoadSkill: no live role is set");
    std::string text, error;
    if (!ReadTable(source_, kSkillTable, text, error)) return ConfigResult::Fail(error);
    std::vector<std::string_view> rows = Split(text, '#');

    // Position k - 1 holds manual k. The row arithmetic and the write-back below rely on this
    // order.
    std::array<core::Heart*, 9> stored = {&player->heart1, &player->heart2, &player->heart3,
                                          &player->heart4, &player->heart5, &player->heart6,
                                          &player->heart7, &player->heart8, &player->heart9};
    // All nine are built first, so a broken table leaves the role as it was.
    std::array<core::Heart, 9> built;
    for (int k = 1; k <= 9; ++k) {
        core::Heart& h = built[k - 1];
        if (load == 1) {
            h = core::Heart(k);
            h.CurrentLevel(0);
            h.use = false;
        } else {
            h = core::DepthClone(*stored[k - 1]);
        }
        // Two heading rows come first, then four rows per manual: manual 1 takes rows 2 to 5 and
        // manual 2 rows 6 to 9. Blank rows are not passed over here, so an extra one would shift
        // every manual after it.
        if (!ParseHeart(k, rows, 2 + 4 * static_cast<std::size_t>(k - 1), h, player->level, error))
            return ConfigResult::Fail(error);
    }
    for (int k = 0; k < 9; ++k) *stored[k] = std::move(built[k]);

    // Heaven's punishment is named by the VIP level.
    const bool upgraded = player->Vip() > 7;
    const char* name = upgraded ? "真·天罚" : "天罚";
    const char* intro = upgraded ? kTrueTianfaIntro : kTianfaIntro;
    // Must follow the write-back above, which would otherwise put the introduction from the table
    // over this one.
    player->heart8.skill1.nickName = name;
    player->heart8.skill1.introduce = intro;
    // Only the first five skill slots are searched, and the search ends at the first match. The
    // role's skills are records separate from those in heart8, so they need the new name and text
    // as well.
    for (std::size_t i = 0; i < player->skill.size() && i < 5; ++i) {
        core::Skill& s = player->skill[i];
        // The longer name contains the shorter one, so this finds the skill under either name and
        // can change it in both directions when the VIP level has moved across the limit.
        if (s.nickName.find("天罚") != std::string::npos) {
            s.nickName = name;
            s.introduce = intro;
            break;
        }
    }
    return {};
}

}  // namespace data
