/*
 * Rolls, upgrades and describes equipment from tables whose rows are cut at "^". A piece's area
 * names its slot, and the slot number found from it selects the kind of base value, the roll
 * factor and the partner's strongList and gemList entries. CreatEquipment and MakeArtifact work on
 * a copy and hand it back only after the row is checked, so a bad row leaves both the piece and
 * the id counter alone. ApplyArtifactRow and AddStar change the piece in place, and
 * DescriptionText refreshes the combat value through GetCE before printing it.
 */
#include "partner/equipment.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/text/text.hpp"
#include "engine/services/random.hpp"
#include "partner/colors.hpp"
#include "ui/number_format.hpp"

namespace partner {

// The position here is the slot number - 1 and also the index into strongList, gemList and
// kSlotFactor, so reordering the names would attach levels, gems and factors to other slots.
const char* const kSlotNames[12] = {"长剑", "战盔", "项链", "铠甲", "戒指", "短裤",
                                    "玉佩", "战靴", "坐骑", "时装", "暗器", "法宝"};

namespace {

constexpr const char* kEquipTable = "A_New_Config/Equipment";
constexpr const char* kArtifactTable = "A_New_Config/Artifact";

// Slot factor of slot number 1 to 12.
constexpr float kSlotFactor[12] = {2, 1.61f, 1.61f, 2, 1.61f, 2, 1.61f, 1.61f, 3, 3, 3, 3};

// One row of a "^" table, its cells read as numbers on demand.
class Row {
public:
    // A bad index is recorded as an error instead of thrown, and every later read then fails on
    // it. The cells are views into the row's string, so the rows must outlive this object.
    Row(const std::vector<std::string>& rows, const char* table, int64_t index) : table_(table) {
        if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) {
            error_ = std::string(table) + " has no row " + std::to_string(index);
            return;
        }
        index_ = index;
        cells_ = core::Split(rows[static_cast<std::size_t>(index)], '^');
    }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    // Every column up to `last` holds what its reader needs: checked before a rule
    // changes anything.
    bool Has(std::size_t last) {
        // A last column of 15 needs sixteen cells. Only their presence is checked here, while Cell
        // checks that one holds a number.
        if (!ok()) return false;
        if (cells_.size() <= last) {
            Fail(last, "is missing");
            return false;
        }
        return true;
    }
    // Gives 0 for an unreadable cell, so callers that must tell that from a real 0 use Cell first.
    float Number(std::size_t column) {
        float value = 0;
        if (!Cell(column, value)) return 0;
        return value;
    }
    bool Cell(std::size_t column, float& value) {
        if (!ok()) return false;
        if (column >= cells_.size()) return Fail(column, "is missing");
        const std::string_view cell = core::Trim(cells_[column]);
        const auto [end, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
        // The whole trimmed cell must be a number: "12a" fails because characters are left over.
        // std::from_chars also accepts "inf" and "nan", which the finite test turns away.
        if (cell.empty() || ec != std::errc() || end != cell.data() + cell.size() ||
            !std::isfinite(value))
            return Fail(column, "is not a number");
        return true;
    }
    std::string Text(std::size_t column) const {
        return column < cells_.size() ? std::string(cells_[column]) : std::string();
    }

private:
    bool Fail(std::size_t column, const char* what) {
        // The first failure is kept, so the message names the original cause and not a later one.
        if (error_.empty())
            error_ = std::string(table_) + " row " + std::to_string(index_) + " column " +
                     std::to_string(column) + " " + what;
        return false;
    }
    const char* table_;
    int64_t index_ = -1;
    std::vector<std::string_view> cells_;
    std::string error_;
};

int32_t Whole(float v) {
    // Converting a float outside the int32_t range is undefined in C++, so such values become 0.
    // Written as a negated range test, it also catches NaN, which fails both comparisons.
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return static_cast<int32_t>(v);
}

float Pow(float v) { return std::pow(v, 0.61f); }

// A float as the default decimal text: the shortest that reads back to it.
std::string DecimalText(float v) {
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// The affixes of a roll, each with the column its value comes from.
enum class Affix {
    Attack,
    FinalHit,
    Strength,
    Vitality,
    Endurance,
    AllPoints,
    LvReduce,
    Defence,
    Hp
};

// CreatEquipment checks each of these columns before rolling; an affix with a new column needs
// that column added to the check there.
std::size_t ColumnOf(Affix a) {
    switch (a) {
        case Affix::Attack:
            return 8;
        case Affix::FinalHit:
            return 11;
        case Affix::Strength:
            return 4;
        case Affix::Vitality:
            return 6;
        case Affix::Endurance:
            return 5;
        case Affix::AllPoints:
            return 7;
        case Affix::LvReduce:
            return 15;
        case Affix::Defence:
            return 9;
        case Affix::Hp:
            return 10;
    }
    return 0;
}

// Overwrites the field and does not add to it, so a value the piece had before the roll is
// replaced.
void SetAffix(core::Equipment2& e, Affix a, Row& row) {
    const float v = row.Number(ColumnOf(a));
    switch (a) {
        case Affix::Attack:
            e.attack = v;
            break;
        case Affix::FinalHit:
            e.finalHit = v;
            break;
        case Affix::Strength:
            e.attackPoint = v;
            break;
        case Affix::Vitality:
            e.hpPoint = v;
            break;
        case Affix::Endurance:
            e.defencePoint = v;
            break;
        case Affix::AllPoints:
            e.allPoint = v;
            break;
        case Affix::LvReduce:
            e.lvReduce = Whole(v);
            break;
        case Affix::Defence:
            e.defence = v;
            break;
        case Affix::Hp:
            e.maxHp = v;
            break;
    }
}

// Returns a reference, so AddStar can multiply the base value that belongs to the slot in place.
float& BaseField(core::Equipment2& e) {
    switch (KindOf(e.area)) {
        case SlotKind::Defence:
            return e.baseDefence;
        case SlotKind::HitPoints:
            return e.baseHP;
        case SlotKind::Attack:
            break;
    }
    return e.baseAttack;
}

}  // namespace

int GetEquipIndex(std::string_view area) {
    for (int i = 0; i < 12; ++i) {
        if (area == kSlotNames[i]) return i + 1;
    }
    return -1;
}

int GetEquipIndex(const core::Equipment2& e) { return GetEquipIndex(e.area); }

// Slots 1, 3, 5, 11 and 12 fall to Attack, and so does an area that is no slot name, for which
// GetEquipIndex gives -1.
SlotKind KindOf(std::string_view area) {
    switch (GetEquipIndex(area)) {
        case 2:
        case 6:
        case 8:
        case 10:
            return SlotKind::Defence;
        case 4:
        case 7:
        case 9:
            return SlotKind::HitPoints;
        default:
            return SlotKind::Attack;
    }
}

// The attack, defence and hit point sums are each raised to 0.61 and then added, so a piece with
// only a baseAttack of 100 is worth about 16.6. allPoint enters all three, with weights 2, 1 and
// 10. A negative sum would turn the result into NaN.
void GetCE(core::Equipment2& e) {
    e.ce = Pow(e.baseAttack + e.attack + 2 * (e.allPoint + e.attackPoint)) +
           Pow(e.baseDefence + e.defence + e.allPoint + e.defencePoint) +
           Pow(e.baseHP + e.maxHp + 10 * (e.allPoint + e.hpPoint));
}

std::string NewPieceId(core::PlayerCopy& partner, int64_t clockSeconds) {
    // Seconds from 0001-01-01 to 1970-01-01.
    constexpr int64_t kEpochSeconds = 62135596800;
    // Ticks are tenths of a microsecond: clock 0 gives 621355968000000000, and with a count of 7
    // the id ends in "-7".
    const int64_t ticks = (clockSeconds + kEpochSeconds) * 10000000;
    std::string id = std::to_string(ticks) + "-" + std::to_string(partner.log.makeECount);
    // The count is what keeps two pieces made within the same second apart, so it must rise with
    // each id.
    partner.log.makeECount += 1;
    return id;
}

RollResult CreatEquipment(core::Equipment2& e, const std::string& made, int ar,
                          const std::vector<std::string>& equipRows, engine::Random& random,
                          core::PlayerCopy& partner, int64_t clockSeconds) {
    // On entry level is the drop level, which picks the table row; on success it has become the
    // wearing level from column 2. Rolling the result again would therefore use another row.
    const int32_t dropLevel = e.level;
    Row row(equipRows, kEquipTable, dropLevel / 10);
    // The sign is tested on its own, because -1 to -9 divided by 10 give 0 and would pass as the
    // first row.
    if (dropLevel < 0 || !row.Has(15)) return {false, row.error()};
    // Every numeric column that a roll may read is parsed now, so no later step can fail after the
    // id counter has moved.
    for (std::size_t c : {1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15}) {
        float unused = 0;
        if (!row.Cell(c, unused)) return {false, row.error()};
    }

    // Fields that the roll does not set keep the values the caller passed in.
    core::Equipment2 piece = e;
    piece.made = made;
    // Both draws are made even when ar overrides them, so the draws that follow keep their place
    // in the random sequence.
    int a = random.Range(1, 10000);
    int r = random.Range(1, 10000);
    // A nonzero ar forces quality 5, since 5 is not above 100, and serves as the slot draw itself:
    // 3000 gives "长剑".
    if (ar != 0) {
        a = 5;
        r = ar;
    }

    float qualityFactor = 1;
    int affixes = 1;
    // With draws of 1 to 9999 the bands come to about 64, 20, 10, 5 and 1 percent for quality 1 to
    // 5.
    if (a > 3600) {
        piece.quality = 1;
    } else if (a > 1600) {
        piece.quality = 2, qualityFactor = 1.28f, affixes = 2;
    } else if (a > 600) {
        piece.quality = 3, qualityFactor = 1.61f, affixes = 3;
    } else if (a > 100) {
        piece.quality = 4, qualityFactor = 1.94f, affixes = 4;
    } else {
        piece.quality = 5, qualityFactor = 2.33f, affixes = 6;
    }

    std::vector<Affix> pool = {Affix::Strength, Affix::Vitality, Affix::Endurance,
                               Affix::AllPoints};
    // Five of the slots have bands of about 1146 draws, near 11.5 percent each; "长剑", "铠甲" and
    // "短裤" have about 1423, near 14.2 percent.
    if (r > 8854)
        piece.area = "战盔";
    else if (r > 7708)
        piece.area = "项链";
    else if (r > 6562)
        piece.area = "戒指";
    else if (r > 5416)
        piece.area = "玉佩";
    else if (r > 4270)
        piece.area = "战靴";
    else if (r > 2847)
        piece.area = "长剑";
    else if (r > 1424)
        piece.area = "铠甲";
    else
        piece.area = "短裤";

    const SlotKind kind = KindOf(piece.area);
    switch (kind) {
        case SlotKind::Attack:
            pool.push_back(Affix::Attack);
            pool.push_back(Affix::FinalHit);
            break;
        case SlotKind::Defence:
            pool.push_back(Affix::Defence);
            break;
        case SlotKind::HitPoints:
            pool.push_back(Affix::Hp);
            break;
    }
    // Quality 5 needs six affixes. An attack slot has exactly six in its pool, but the others have
    // five and would run short, so they draw from all nine.
    if (static_cast<int>(pool.size()) < affixes) {
        pool = {Affix::Attack,   Affix::FinalHit,  Affix::Strength,
                Affix::Vitality, Affix::Endurance, Affix::AllPoints,
                Affix::LvReduce, Affix::Defence,   Affix::Hp};
    }

    const int slot = GetEquipIndex(piece.area);
    // Drop levels above 500 reuse lower icons: 510 becomes 110, so slot 3 gets the icon "3110".
    const int32_t iconLevel = dropLevel > 500 ? dropLevel % 400 : dropLevel;
    piece.icon = std::to_string(slot) + std::to_string(iconLevel);
    piece.level = Whole(row.Number(2));

    const float slotFactor = kSlotFactor[slot - 1];
    switch (kind) {
        case SlotKind::Attack:
            piece.baseAttack = qualityFactor * (slotFactor * row.Number(8));
            break;
        case SlotKind::Defence:
            piece.baseDefence = qualityFactor * (slotFactor * row.Number(9));
            break;
        case SlotKind::HitPoints:
            piece.baseHP = qualityFactor * (slotFactor * row.Number(10));
            break;
    }
    // Drawn for each piece, also where the slot makes no use of it. Values 0 to 29 of 0 to 99 pass
    // below, a 30 percent chance.
    const int u = random.Range(0, 100);
    if ((piece.area == "项链" || piece.area == "戒指") && u <= 29) piece.skillHit = row.Number(1);
    // This slot takes the value without a chance, unlike the two above.
    if (piece.area == "玉佩") piece.skillHit = row.Number(1);
    if ((piece.area == "时装" || piece.area == "坐骑") && u <= 29) piece.reduce = row.Number(12);

    piece.id = NewPieceId(partner, clockSeconds);
    piece.nick = row.Text(3) + piece.area;
    for (int i = 0; i < affixes && !pool.empty(); ++i) {
        // The upper end is left out, so the pick is a valid index into the pool.
        const int pick = random.Range(0, static_cast<int>(pool.size()));
        SetAffix(piece, pool[static_cast<std::size_t>(pick)], row);
        // Removing the pick keeps an affix from being drawn twice, which would waste one of the
        // piece's affixes.
        pool.erase(pool.begin() + pick);
    }
    // Must follow the affixes, as their values enter the result.
    GetCE(piece);
    e = std::move(piece);
    return {};
}

// Also fits an artifact whose level has changed: it takes the row of the current level and
// replaces the listed values, leaving the id, quality and star untouched.
RollResult ApplyArtifactRow(core::Equipment2& e, const std::vector<std::string>& artifactRows) {
    Row row(artifactRows, kArtifactTable, e.level);
    if (!row.Has(10)) return {false, row.error()};
    // Checked through column 10 before the first write, so a bad row changes nothing; column 10
    // itself is used only by ArtifactLevelCost.
    for (std::size_t c = 2; c <= 10; ++c) {
        float unused = 0;
        if (!row.Cell(c, unused)) return {false, row.error()};
    }
    // The icon changes every ten levels: levels 1 to 9 give "F110" and level 10 gives "F111".
    e.icon = "F11" + std::to_string(e.level / 10);
    e.nick = row.Text(1);
    // The values lose their fraction here, while finalHit keeps it because it is a fraction shown
    // as a percentage.
    e.baseAttack = static_cast<float>(Whole(row.Number(2)));
    e.attack = 0;
    e.defence = static_cast<float>(Whole(row.Number(3)));
    e.maxHp = static_cast<float>(Whole(row.Number(4)));
    e.attackPoint = static_cast<float>(Whole(row.Number(5)));
    e.hpPoint = static_cast<float>(Whole(row.Number(6)));
    e.defencePoint = static_cast<float>(Whole(row.Number(7)));
    e.allPoint = static_cast<float>(Whole(row.Number(8)));
    e.finalHit = row.Number(9);
    return {};
}

RollResult MakeArtifact(core::Equipment2& e, const std::vector<std::string>& artifactRows,
                        core::PlayerCopy& partner, int64_t clockSeconds) {
    core::Equipment2 piece = e;
    piece.made = "系统";
    piece.level = 1;
    piece.quality = 1;
    piece.area = "法宝";
    // Works on the copy and comes before NewPieceId, so a failed row uses up no id.
    RollResult applied = ApplyArtifactRow(piece, artifactRows);
    if (!applied.ok) return applied;
    piece.id = NewPieceId(partner, clockSeconds);
    e = std::move(piece);
    return {};
}

int64_t ArtifactLevelCost(const core::Equipment2& e, const std::vector<std::string>& artifactRows) {
    // A next level needs a row of its own: with 31 rows, level 29 still has a cost and level 30
    // gives -1.
    if (e.level < 0 || static_cast<std::size_t>(e.level) + 1 >= artifactRows.size()) return -1;
    Row row(artifactRows, kArtifactTable, e.level);
    float n = 0;
    // An unreadable or negative cost also gives -1, so callers must test for it before taking
    // payment.
    if (!row.Cell(10, n) || n < 0) return -1;
    return static_cast<int64_t>(n);
}

StarResult AddStar(core::Equipment2& e, const std::vector<std::string>& equipRows) {
    const int32_t k = e.star;
    // The first value of the result is true when no star was given, and the text then holds the
    // reason.
    if (k >= 6) return {true, "星级已经升至最高！"};
    // A piece above the table's last band (from an older, longer table) takes the last
    // row's values.
    const int64_t last = static_cast<int64_t>(equipRows.size()) - 1;
    Row row(equipRows, kEquipTable, std::min<int64_t>(e.level / 10, last));
    // Stars alternate: from 0, 2 and 4 the step fills an affix from the table, from 1, 3 and 5 it
    // raises the base value without reading the table.
    const bool affixStep = k == 0 || k == 2 || k == 4;
    // Checked before the star is counted, so a short row costs no star.
    if (affixStep && !row.Has(15)) return {true, row.error()};
    e.star = k + 1;
    std::string t;
    if (affixStep) {
        t = "成功增加一条词缀：";
        struct Entry {
            float* field;
            int32_t* whole;
            std::size_t column;
            const char* word;
        } entries[] = {
            {&e.attack, nullptr, 8, "攻击+"},        {&e.attackPoint, nullptr, 4, "力量"},
            {&e.hpPoint, nullptr, 6, "体力"},        {&e.defencePoint, nullptr, 5, "耐力"},
            {&e.defence, nullptr, 9, "防御"},        {&e.maxHp, nullptr, 10, "生命上限"},
            {&e.finalHit, nullptr, 11, "最终伤害"},  {&e.allPoint, nullptr, 7, "所有属性"},
            {nullptr, &e.lvReduce, 15, "穿戴等级-"},
        };
        // The list order is the priority: the first value still at 0 or below is filled, and just
        // that one. A piece that has attack but no attackPoint gets the latter from column 4.
        for (const Entry& entry : entries) {
            const bool unset = entry.field ? *entry.field <= 0 : *entry.whole <= 0;
            if (!unset) continue;
            const float v = row.Number(entry.column);
            if (entry.field) {
                *entry.field = v;
            } else {
                *entry.whole = Whole(v);
            }
            // finalHit is stored as a fraction, so 0.25 is shown as 25%.
            if (entry.field == &e.finalHit) {
                t += std::string(entry.word) + DecimalText(v * 100) + "%";
            } else if (entry.whole) {
                t += std::string(entry.word) + std::to_string(Whole(v));
            } else {
                t += std::string(entry.word) + DecimalText(v);
            }
            break;
        }
    } else {
        BaseField(e) *= 1.25f;
        switch (KindOf(e.area)) {
            case SlotKind::Defence:
                t = "基础防御+";
                break;
            case SlotKind::HitPoints:
                t = "基础生命+";
                break;
            case SlotKind::Attack:
                t = "基础攻击+";
                break;
        }
        // The steps compound, and the text gives each gain relative to the original base: 0.25,
        // then 1.25 * 0.25 = 0.3125, then 1.5625 * 0.25, about 0.39.
        t += k == 1 ? "25%" : k == 3 ? "31%" : "39%";
    }
    return {false, t};
}

namespace {

// The myriad units of the partner's number texts: a value above a threshold (compared in
// single precision) is scaled in double precision and written with `decimals`; "万"
// starts above `wanFrom`; smaller values are whole. A negative value gets "-" in front.
std::string WithUnit(double num, float wanFrom, int decimals) {
    static constexpr struct {
        float above;
        double scale;
        const char* name;
    } kUnits[] = {{1e24f, 1e-24, "秭"},
                  {1e20f, 1e-20, "垓"},
                  {1e16f, 1e-16, "京"},
                  {1e12f, 1e-12, "兆"},
                  {1e8f, 1e-8, "亿"}};
    const double v = std::fabs(num);
    const float f = static_cast<float>(v);
    const std::string sign = num < 0 ? "-" : "";
    // Runs from the largest unit down, so the first threshold passed is the right unit. The
    // comparison is strict: a value equal to a threshold takes the next smaller form.
    for (const auto& u : kUnits) {
        if (f > u.above) return sign + ui::FormatFixed(v * u.scale, decimals) + u.name;
    }
    if (f > wanFrom) return sign + ui::FormatFixed(v * 1e-4, decimals) + "万";
    return sign + ui::FormatFixed(v, 0);
}

}  // namespace

// 1500000 is above 1e6 and is written as 150 with two decimals and "万", while 900000 stays a whole
// number.
std::string ConvertNum2(double v) { return WithUnit(v, 1e6f, 2); }

std::string ConvertNum0(double v) { return WithUnit(v, 1e4f, 0); }

namespace {

std::string Fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string WholeText(float v) { return std::to_string(Whole(v)); }

}  // namespace

// Takes the piece and the partner as changeable because it rewrites the stored ce of the piece and
// of the worn one it is compared with.
std::string DescriptionText(core::Equipment2& e, int bodyindex, core::PlayerCopy& partner,
                            const std::vector<std::string>& rateRows,
                            const std::function<std::string(const std::string&)>& gemName) {
    const int s = GetEquipIndex(e);
    const int32_t level = s >= 1 && static_cast<std::size_t>(s) <= partner.strongList.size()
                              ? partner.strongList[s - 1]
                              : 0;
    Row rate(rateRows, "A_New_Config/EquipmentStrengthen", level);
    float m = 1;
    // A missing row or an unreadable cell leaves the factor at 1, so the unenhanced base value is
    // shown.
    if (!rate.Cell(3, m)) m = 1;
    std::string t;
    if (level > 0) t += "+" + std::to_string(level) + " <size=30>";
    t += GetColor(e.quality, e.nick) + e.nick + "</color>";
    GetCE(e);
    t += "</size>\n战力：" + ConvertNum2(e.ce);
    // Only a piece described with bodyindex -1 is compared with what is worn, and only if the
    // partner has the comparison switched on.
    if (bodyindex == -1 && partner.log.contrast) {
        core::Equipment2* worn = nullptr;
        for (core::Equipment2& w : partner.equipList) {
            // The search does not stop at a match, so with several worn pieces of one area the
            // last is compared.
            if (w.area == e.area) worn = &w;
        }
        if (worn) {
            // Recomputed first, so that both sides of the difference come from current values.
            GetCE(*worn);
            const float d = e.ce - worn->ce;
            t += d >= 0 ? "<color=red>↑" + ConvertNum0(d) + "</color>"
                        : "<color=green>↓" + ConvertNum0(-d) + "</color>";
        }
    }
    t += "</size>\n穿戴等级：" + std::to_string(e.level);
    const SlotKind kind = KindOf(e.area);
    t += "\n类别：" + e.area +
         (kind == SlotKind::Defence     ? "[防御]"
          : kind == SlotKind::HitPoints ? "[生命]"
                                        : "[攻击]");
    const char* label = kind == SlotKind::Defence     ? "<color=#ee0099>基础防御:"
                        : kind == SlotKind::HitPoints ? "<color=#ee0099>基础生命:"
                                                      : "<color=#ee0099>基础攻击:";
    t += "\n" + std::string(label) + WholeText(m * BaseField(e)) + "</color>";
    // The factor is shown as its gain over 1: 1.5 gives +50%.
    if (level > 0) t += "<color=#66ccff> +" + Fixed((m - 1) * 100, 0) + "%";
    const struct {
        float value;
        const char* head;
    } points[] = {
        {e.attack, "\n<color=green>攻击 +"},       {e.defence, "\n<color=green>防御 +"},
        {e.maxHp, "\n<color=green>生命 +"},        {e.attackPoint, "\n<color=green>力量 +"},
        {e.defencePoint, "\n<color=green>耐力 +"}, {e.hpPoint, "\n<color=green>体力 +"}};
    for (const auto& p : points) {
        if (p.value > 0) t += std::string(p.head) + WholeText(p.value) + "</color>";
    }
    if (e.expMore > 0)
        t += "\n<color=green>所有经验加成 +" + Fixed(e.expMore * 100, 1) + "%</color>";
    if (e.pojia > 0) t += "\n<color=green>破甲 +" + WholeText(e.pojia) + "</color>";
    if (e.lvReduce > 0) t += "\n<color=green>穿戴等级 -" + std::to_string(e.lvReduce) + "</color>";
    if (e.allPoint > 0) t += "\n<color=#ccff00ff>所有属性 +" + WholeText(e.allPoint) + "</color>";
    if (e.finalHit > 0)
        t += "\n<color=#ccff00ff>最终伤害 +" + Fixed(e.finalHit * 100, 1) + "%</color>";
    if (e.reduce > 0) t += "\n<color=#66ccff>伤害减免 +" + Fixed(e.reduce * 100, 1) + "%</color>";
    if (e.skillHit > 0)
        t += "\n<color=#66ccff>技能伤害 +" + Fixed(e.skillHit * 100, 1) + "%</color>";
    // Gems belong to the slot and not to the piece, so they are listed only for a piece described
    // as worn and only if gemList reaches that slot.
    if (bodyindex >= 0 && s >= 1 && static_cast<std::size_t>(s) <= partner.gemList.size()) {
        core::GemStone2& sockets = partner.gemList[s - 1];
        for (int i = 1; i <= 9; ++i) {
            // A socket whose value is not above 0 counts as empty and gets no line.
            if (sockets.GemAtt(i) > 0)
                t += "\n孔" + std::to_string(i) + ": " + (gemName ? gemName(sockets.GemId(i)) : "");
        }
    }
    return t;
}

}  // namespace partner
