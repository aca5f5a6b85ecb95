/*
 * Maps a frame id to one row of a table and compares the role's counter for that row with the
 * frame's threshold. RowOf is the shared entry: GetStand, Reached and Condition all go through it,
 * so an id outside the range gives 0, false or an empty text. Value brings the different counters
 * to one number type, in the unit the thresholds use. The role is only read here.
 */
#include "domain/head_frames.hpp"

#include <array>
#include <cmath>

#include "core/records/player.hpp"
#include "ui/ui_manager.hpp"

namespace domain::frames {

namespace {

// The eleven rows of frames: counters, thresholds and texts.
enum class Counter { Tf, Yzyy, Dgjj, Xx, LastOv, Die, Htc, AllHit, Vip, Power, Level };

// A row covers the ids from `first` up to the next row's `first`. Rows with five thresholds leave
// the other five at zero, so a gap between rows would give frames with threshold 0.
struct Row {
    int32_t first;
    Counter counter;
    std::array<int32_t, 10> thresholds;
    const char* text;
};

// Must stay in ascending order of `first`, as RowOf depends on it. Ten rows of five and the VIP
// row of ten make the sixty ids.
const std::array<Row, 11> kRows = {{
    {800001,
     Counter::Tf,
     {1, 5, 25, 125, 625},
     "<color=red>黄昏和帮派boss触发天罚技能</color>达到"},
    {800006,
     Counter::Yzyy,
     {1, 5, 25, 125, 625},
     "<color=red>黄昏和帮派boss触发越战越勇技能</color>达到"},
    {800011,
     Counter::Dgjj,
     {1, 2, 4, 8, 16},
     "<color=red>黄昏和帮派boss触发独孤九剑技能</color>达到"},
    {800016, Counter::Xx, {1, 6, 36, 216, 1296}, "<color=red>给黄昏和帮派boss加血次数</color>达到"},
    {800021, Counter::LastOv, {1, 2, 4, 8, 16}, "<color=red>击杀黄昏和帮派boss</color>达到"},
    {800026, Counter::Die, {1, 2, 4, 8, 16}, "<color=red>被黄昏和帮派boss击杀</color>达到"},
    {800031,
     Counter::Htc,
     {210, 600, 1800, 5400, 10800},
     "参与世界Boss<color=red>总回合</color>达到"},
    {800036,
     Counter::AllHit,
     {10000, 100000, 1000000, 10000000, 100000000},
     "参与世界Boss\n<color=red>总伤害</color>达到"},
    {800041, Counter::Vip, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, "<color=red>VIP等级</color>达到"},
    {800051, Counter::Power, {100, 500, 2500, 12500, 62500}, "<color=red>角色战力</color>达到"},
    {800056, Counter::Level, {255, 299, 349, 399, 449}, "<color=red>角色等级</color>达到"},
}};

const Row* RowOf(int32_t id) {
    // Without this test an id past the end would match the last row and index beyond its
    // thresholds.
    if (id < kFirst || id > kLast) return nullptr;
    const Row* found = nullptr;
    for (const Row& row : kRows)
        if (id >= row.first) found = &row;
    // The last row that starts at or below the id wins: 800045 passes 800041 but not 800051, so it
    // belongs to the VIP row.
    return found;
}

// The counter of the row, as a number compared with the threshold.
double Value(const core::Player& p, Counter c) {
    switch (c) {
        case Counter::Tf:
            return p.tfhit;
        case Counter::Yzyy:
            return p.yzyyhit;
        case Counter::Dgjj:
            return p.dgjjhit;
        case Counter::Xx:
            return p.xxhit;
        case Counter::LastOv:
            return p.lastOv;
        case Counter::Die:
            return p.diehit;
        case Counter::Htc:
            return p.htc;
        case Counter::AllHit:
            return p.allhit;
        case Counter::Vip:
            return p.Vip();
        case Counter::Power:
            // Power thresholds count in 亿 (1e8): a power of 2.5e10 becomes about 250 and passes
            // the threshold 100 but not 500.
            return static_cast<double>(p.ce * 1e-8f);
        case Counter::Level:
            // A fraction of a level does not count: 254.9 is compared as 254 and misses the
            // threshold 255.
            return std::trunc(static_cast<double>(p.level));
    }
    return 0;
}

}  // namespace

int32_t FirstOfPage(int32_t iconstate) { return iconstate == 2 ? kFirst + kPerPage : kFirst; }

int32_t GetStand(int32_t id) {
    const Row* row = RowOf(id);
    // The distance from the row's first id picks the threshold: 800033 is 2 past 800031, which
    // gives 1800.
    return row ? row->thresholds[static_cast<std::size_t>(id - row->first)] : 0;
}

bool Reached(const core::Player& role, int32_t id) {
    const Row* row = RowOf(id);
    // Meeting the threshold exactly is enough. The null test comes first because `row` is read in
    // the second half.
    return row && Value(role, row->counter) >= GetStand(id);
}

std::string Condition(const core::Player& role, int32_t id) {
    const Row* row = RowOf(id);
    if (!row) return {};
    const std::string t = std::to_string(GetStand(id));
    const double v = Value(role, row->counter);
    // The cast cuts the fraction off, so the text does not show a threshold as met by rounding up.
    const std::string value = std::to_string(static_cast<int64_t>(v));
    switch (row->counter) {
        case Counter::Htc:
        case Counter::Vip:
        case Counter::Level:
            return row->text + value + "/" + t;
        case Counter::AllHit:
            return row->text + value + "亿/" + t + "亿";
        case Counter::Power:
            // Shows the unscaled power through ConvertNum2, which writes its own unit; `value`
            // holds the figure already divided by 1e8 and is not used here.
            return row->text + ui::UIManager::ConvertNum2(role.ce) + "/" + t + "亿";
        default:
            return row->text + value + "/" + t + "次";
    }
}

}  // namespace domain::frames
