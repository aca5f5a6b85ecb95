// The dream realm's rules: its five realms and their tables, the monster of a floor, the
// fight of one floor on the shared turn-log core, the floor step of a win, the sweep's
// yield and the dragon-ball drop.
//
// A realm's table "Config/S0/" + kind has rows split at "#" and columns at ","; row 0 is
// never read, every other row needs ten columns with an integer level in column 2, and a
// table needs at least 101 rows. A table that breaks this is refused whole, naming the
// table, row and column.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/turn_log.hpp"
#include "core/records/monster.hpp"
#include "core/records/player.hpp"

namespace engine {
class Random;
}

namespace modes {

inline constexpr int kDreamMinRows = 101;
inline constexpr int32_t kDreamFinished = 2'000'000'000;
inline constexpr int kDreamMaxTurns = 100;

// One realm: its kind (the key of its node, table and monsters), its display name, its
// description and its two floors in the role record.
struct DreamRealm {
    const char* kind;
    const char* display;
    const char* description;
    int32_t core::LogSetting::*highest;
    int32_t core::LogSetting::*current;
};

// The five realms in the order of the one-key sweep.
const std::vector<DreamRealm>& DreamRealms();
// The realm of a kind; null for any other text.
const DreamRealm* DreamRealmOf(std::string_view kind);
// The text shown under a realm.
std::string DreamDescription(const DreamRealm& realm);

// One table row: id, name, level, and the seven numbers of columns 3 to 9.
struct DreamRow {
    std::string id;
    std::string name;
    int64_t level = 0;
    float attack = 0, defence = 0, hp = 0, hit = 0, dodge = 0, crit = 0, critResist = 0;
};

// The rows of a table (row 0 kept empty); none with `error` set when it is refused.
std::optional<std::vector<DreamRow>> ParseDreamTable(std::string_view table, std::string_view text,
                                                     std::string& error);

// The fate factor of floor c above 100,000 (`NewMethod6`) and the top multiplier above
// 5,000,000 (`CalculateMultiplier`), both in single precision.
float DreamFate(int64_t c);
float DreamMultiplier(int64_t c);

// The monster of `floor` in the realm `kind`, with `current` the realm's current floor
// (the bands read it). `rows` is a table accepted by ParseDreamTable.
core::Monster3 DreamMonster(int64_t floor, const std::string& kind, int64_t current,
                            const std::vector<DreamRow>& rows);

// One whole fight: the role at full `hp4`, the opening line, the turns up to `turnLimit`
// and the loss's closing lines (the defeat, or the monster's complaint after the last
// turn). `num` writes the damage numbers. The monster's `hp` is lowered in place.
combat::Result FightDream(core::Player& role, core::Monster3& monster, int turnLimit,
                          const std::function<std::string(double)>& num, combat::Log<double>& log);

// The floor step of a win on current floor `current` in turn `turn`; `nowJump` is the
// step above floor 500,000, renewed by a win before turn 100.
int64_t DreamStep(int64_t current, int turn, int32_t& nowJump);

// The floors after a win: the current floor moved on by the step, the floors jumped over
// counted as cleared, and the food reward of twice the step.
struct DreamAdvance {
    int32_t current = 0;
    int32_t highest = 0;
    int64_t step = 0;
    int64_t food = 0;
};
DreamAdvance DreamWinFloors(int32_t current, int32_t highest, int turn, int32_t& nowJump);

// What the sweep of `floors` floors pays, counted in 64 bits; only the realm's own
// fields are set. `maxOrgan` picks the fragment variant of the equipment realm.
struct DreamYield {
    int64_t floors = 0;
    bool fragments = false;
    int64_t shards = 0;     // "神器の碎片"
    int64_t stones = 0;     // "玄星石"
    int64_t iceStones = 0;  // "极冰石胆"
    int64_t essences = 0;   // "玄星精华", from too many stones
    int64_t cards = 0;      // "10000元宝"
    int64_t talismans = 0;  // "五行金刚符", from too many cards
    int64_t rice = 0;       // "蛋炒饭"
    int64_t richRice = 0;   // "豪华蛋炒饭", from too much rice
    int64_t vip = 0;        // VIP score
};
DreamYield DreamSweepYield(const std::string& kind, int64_t floors, bool maxOrgan);

// The dragon ball of one sweep of `floors` floors to the new current floor `floor`:
// the item's name, or "" for none. `lzIndex` is moved on as the counter says.
std::string DreamBall(int64_t floors, int32_t floor, int32_t hjSize5, int32_t& lzIndex);

// The shuffled dragon-ball order of a role that has none (`hjSize5` 10000): for each
// position i from 0 to 4 a draw j from 0 to 4 and a swap of entries i and j.
int32_t ShuffleBallOrder(engine::Random& random);

// The food-stack limit selected by `MMOrpg.Armb`.
double DreamFoodLimit(int32_t armb);

// A double in its default short text form ("1.2E+12", "57", "0.5").
std::string DreamNumberText(double v);

}  // namespace modes
