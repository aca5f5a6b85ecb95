/*
 * Derives what the realm's panels show and pay from the role's cleared lists. ClearedOf and
 * FloorsOf pick a list, RecordFirstClear adds a level to it, and the list's length is the progress
 * that SoarWindow, NextFloor and PlanSweep work from. A level entered twice would therefore count
 * twice. NextFloor and PlanSweep leave the records they read unchanged.
 */
#include "modes/realm_rules.hpp"

#include <algorithm>
#include <cmath>

namespace modes {

namespace {

constexpr std::array<Location, kLocations> kLocationTable = {{
    {"乱云涧", 3.88730920155494e25, 2.6e23, 1.99879725467698e35, "神级宝石精华", 50},
    {"抚仙湖", 3.96505538558604e25, 4.186e23, 2.39855670561238e34, "神器の碎片", 500},
    {"盘龙峡", 6.25856781450345e25, 4.186e23, 1.21926632535296e35, "圣装碎片", 20},
    {"观澜湖", 3.54860795082346e26, 2.373462e24, 6.91324006475128e35, "圣器碎片", 20},
    {"爱晚亭", 9.19834666932949e26, 6.1522508502e24, 4.35534124079331e36, "天晶石", 20},
    {"雁荡山", 1.10380160031954e28, 7.38270102024e25, 5.22640948895197e37, "燚焱炎火", 20},
}};

int64_t Count(const std::vector<int32_t>& list) { return static_cast<int64_t>(list.size()); }

// A slot counts as owned at the value 2. A list shorter than asked gives false, which also keeps
// the iterator range inside it.
bool AllOwned(const std::vector<int32_t>& slots, std::size_t first) {
    if (slots.size() < first) return false;
    return std::all_of(slots.begin(), slots.begin() + static_cast<std::ptrdiff_t>(first),
                       [](int32_t s) { return s == 2; });
}

}  // namespace

std::vector<int> SoarWindow(int cleared, int levels) {
    std::vector<int> out;
    if (levels <= 0 || cleared < 0) return out;
    // With 20 levels, 14 cleared shows positions 3 to 14; 20 cleared shows 9 to 19 and then 0, the
    // wrapped entry.
    const int first = std::max(0, cleared - (kLevelButtons - 1));
    for (int p = first; p <= cleared; ++p) out.push_back(p % levels);
    return out;
}

std::vector<int32_t>* ClearedOf(core::Player& role, const std::string& kind) {
    if (kind == "NormalLevel") return &role.mo.normalLV;
    if (kind == "BOSS") return &role.mo.boss;
    return nullptr;
}

std::vector<int32_t>* FloorsOf(core::Player& role, int location) {
    switch (location) {
        case 1:
            return &role.mo.copy1;
        case 2:
            return &role.mo.copy2;
        case 3:
            return &role.mo.copy3;
        case 4:
            return &role.mo.copy4;
        case 5:
            return &role.mo.copy5;
        case 6:
            return &role.mo.copy6;
        default:
            return nullptr;
    }
}

// The cast only reaches the shared switch; the list comes back as const and nothing is written.
const std::vector<int32_t>* FloorsOf(const core::Player& role, int location) {
    return FloorsOf(const_cast<core::Player&>(role), location);
}

bool RecordFirstClear(std::vector<int32_t>& cleared, int32_t level) {
    if (std::find(cleared.begin(), cleared.end(), level) != cleared.end()) return false;
    cleared.push_back(level);
    return true;
}

const Location& LocationOf(int location) {
    return kLocationTable[static_cast<std::size_t>(std::clamp(location, 1, kLocations) - 1)];
}

core::MMonster NextFloor(const std::vector<core::MMonster>& rows,
                         const std::vector<int32_t>& cleared, int location) {
    const int64_t i = Count(cleared);
    if (i < kScaledFromFloor && static_cast<std::size_t>(i) < rows.size())
        return rows[static_cast<std::size_t>(i)];
    // The table holds row 690 (the loader refuses a location without it).
    core::MMonster m = rows.size() > static_cast<std::size_t>(kScaledFromFloor)
                           ? rows[static_cast<std::size_t>(kScaledFromFloor)]
                           : (rows.empty() ? core::MMonster{} : rows.back());
    const Location& at = LocationOf(location);
    // Index 690 gives a factor of 1, the plain bases; 692 gives 1.05 squared, about 1.1025.
    const double x = static_cast<double>(std::pow(1.05f, static_cast<float>(i - kScaledFromFloor)));
    m.attack = at.attack * x;
    m.defence = at.defence * x;
    m.hp = at.hp * x;
    m.maxHp = m.hp;
    const int32_t next = static_cast<int32_t>(std::min<int64_t>(i + 1, INT32_MAX));
    // The count and the recorded levels can disagree. With 691 floors cleared, 692 among them and
    // 700 the highest, the level becomes 701, one that RecordFirstClear will accept.
    if (std::find(cleared.begin(), cleared.end(), next) != cleared.end()) {
        const int32_t top = *std::max_element(cleared.begin(), cleared.end());
        m.level = top < INT32_MAX ? top + 1 : top;
    } else {
        m.level = next;
    }
    return m;
}

SweepPlan PlanSweep(const core::Player& role, float factor) {
    SweepPlan plan;
    const int64_t n = Count(role.mo.normalLV);
    const int64_t b = Count(role.mo.boss);
    std::array<int64_t, kLocations> c{};
    int64_t floors = 0;
    for (int k = 1; k <= kLocations; ++k) {
        // Dereferenced without a check because k stays within 1 to 6, where FloorsOf has a list
        // for each number.
        c[static_cast<std::size_t>(k - 1)] = Count(*FloorsOf(role, k));
        floors += c[static_cast<std::size_t>(k - 1)];
    }
    // 100 levels, 10 bosses and 50 floors weigh 100 + 30 + 100 = 230; a factor of 1.5 makes 345
    // stones.
    const float stones = factor * static_cast<float>(n + 3 * b + 2 * floors);
    // The negated test makes NaN pay 0 as well. The upper bound is 2147483648 once rounded to a
    // float, so whatever stays below it fits the cast.
    plan.stones =
        !(stones > 0) ? 0 : (stones >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(stones));
    plan.normalTip = n;
    plan.bossTip = 3 * b;
    plan.holyArmour = AllOwned(role.xo.petHelp, 35);
    plan.holyVessel = AllOwned(role.xo.fireInfinite, 50);
    // Pay per cleared floor, by location: 3 floors at location 2 give 600.
    static constexpr int64_t kPer[kLocations] = {20, 200, 5, 5, 5, 5};
    for (int k = 1; k <= kLocations; ++k) {
        const int64_t amount = kPer[k - 1] * c[static_cast<std::size_t>(k - 1)];
        if (amount <= 0) continue;
        const char* material = LocationOf(k).material;
        // Locations 1 and 2 keep the table's material. The choice for 5 and 6 rests on the two
        // ownership flags, which must be worked out before this loop.
        if (k == 3) material = "圣装碎片";
        if (k == 4) material = "圣器碎片";
        if (k == 5) material = plan.holyArmour ? "圣装碎片" : "天晶石";
        if (k == 6) material = plan.holyVessel ? "圣器碎片" : "燚焱炎火";
        plan.grants.push_back({k, material, amount, c[static_cast<std::size_t>(k - 1)]});
    }
    return plan;
}

}  // namespace modes
