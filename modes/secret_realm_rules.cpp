/*
 * Computes the tower's monsters, number texts, cleared-level record, blows and rewards; the tower
 * component supplies the role, the random source and the timing. TowerMonsters derives a level's
 * values from a power that grows by a fixed factor and keeps both in maps. ClearedLevels holds the
 * same knowledge three ways, as a highest level, a flag per level and an ordered list, and its
 * methods update them together because different readers use different ones. The blow functions
 * change the hit points of the record passed in and hand back a log line. Reward names are built
 * by GenerateEquipment and taken apart again by ReadPieceName, so the two must keep the same
 * pattern.
 */
#include "modes/secret_realm_rules.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "engine/services/log.hpp"
#include "engine/services/random.hpp"
#include "ui/ui_manager.hpp"

namespace modes {

namespace {

// The buffer holds the largest double written out in full, 309 digits, with its sign, point and
// decimals.
std::string Fixed(double v, int decimals) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// The order in which odd levels hand out the parts; GenerateEquipment indexes it, so moving an
// entry changes the drops.
constexpr std::array<const char*, 8> kParts = {"长剑", "战盔", "铠甲", "短裤",
                                               "战靴", "项链", "戒指", "护符"};

}  // namespace

// --- Monsters ------------------------------------------------------------------------------

double TowerMonsters::CalculateFightPower(int32_t level) {
    if (level <= 1) return 1;
    if (level == 2) return 20;
    if (auto it = fightPowerCache_.find(level); it != fightPowerCache_.end()) return it->second;
    // Walk up from the highest memoised level below, so a deep level is computed once
    // without recursing through every level under it.
    int32_t from = 2;
    double power = 20;
    // find has failed, so lower_bound gives the first key above `level` or the end, and the entry
    // before it is the nearest one below. With levels 3 to 10 held, level 12 starts from 10 and
    // multiplies twice.
    if (auto it = fightPowerCache_.lower_bound(level); it != fightPowerCache_.begin()) {
        --it;
        from = it->first;
        power = it->second;
    }
    constexpr double kFactor = static_cast<double>(1.61f);
    for (int32_t n = from + 1; n <= level; ++n) {
        // Level 3 comes to about 32.2 and level 4 to about 51.8. Each step is stored, so the map
        // has no gaps from level 3 up to its highest key.
        power *= kFactor;
        fightPowerCache_[n] = power;
    }
    return power;
}

core::MonsterAttribute TowerMonsters::GetMonsterAttribute(int32_t level) {
    // Returned by value, so damage dealt to the caller's monster does not reach the cached entry.
    if (auto it = cache_.find(level); it != cache_.end()) return it->second;
    const double a = CalculateFightPower(level) * 3.7e28;
    // For level 2, A is 7.4e29, which gives attack 9.25e16, defence 9.25e13 and hit points 7.4e27.
    const double attack = a / 8e12;
    core::MonsterAttribute attr(attack, attack / 1000, a / 100);
    attr.level = level;
    AddToCache(level, attr);
    return attr;
}

void TowerMonsters::AddToCache(int32_t level, const core::MonsterAttribute& attr) {
    cache_[level] = attr;
    if (cache_.size() <= kCacheLimit) return;
    // The map runs in ascending order, so the first key other than 1 and 100 is the smallest. One
    // call adds at most one entry, so removing one restores the limit. The entry just stored may
    // itself be the one to go, which is why GetMonsterAttribute returns its own copy and does not
    // read the map again.
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->first == 1 || it->first == 100) continue;
        cache_.erase(it);
        return;
    }
}

// Seeds the cache so that GetMonsterAttribute(1) finds this entry and does not reach the formula,
// which would give an attack of only 4.625e15. It holds because AddToCache does not evict level 1.
void TowerMonsters::InitializeMonsterAttributes() {
    core::MonsterAttribute first(3.7e28, 3.7e25, 3.7e26);
    first.level = 1;
    AddToCache(1, first);
}

// --- Number text ---------------------------------------------------------------------------

std::string SecretRealmConvertNum(double x) {
    if (x < 0) return "0";
    struct Unit {
        double bound;
        const char* name;
        int decimals;
    };
    // Ordered from largest to smallest, since the search takes the first bound that x exceeds.
    static constexpr Unit kUnits[] = {
        {1e72, "大数", 1},   {1e68, "无量", 1},   {1e64, "不可思议", 1}, {1e60, "那由他", 1},
        {1e56, "阿僧祇", 1}, {1e52, "恒河沙", 1}, {1e48, "极", 1},       {1e44, "载", 1},
        {1e40, "正", 1},     {1e36, "涧", 1},     {1e32, "沟", 1},       {1e28, "穰", 1},
        {1e24, "秭", 1},     {1e20, "垓", 1},     {1e16, "京", 2},       {1e12, "兆", 2},
        {1e8, "亿", 2},      {1e4, "万", 2}};
    std::string text;
    bool found = false;
    for (const Unit& u : kUnits) {
        // Strictly above: exactly 1e8 is not yet 亿 and reads "10000.00万 (10^8)", while 123456
        // reads "12.35万 (10^5)".
        if (x > u.bound) {
            text = Fixed(x / u.bound, u.decimals) + u.name;
            found = true;
            break;
        }
    }
    if (!found) text = Fixed(x, 0);
    // Exactly 10000 gets no unit but does get the exponent: "10000 (10^4)". The finite check keeps
    // infinity out of the integer cast, where its logarithm would have no valid result.
    if (x >= 10000 && std::isfinite(x))
        text += " (10^" + std::to_string(static_cast<int64_t>(std::floor(std::log10(x)))) + ")";
    return text;
}

// --- Cleared levels ------------------------------------------------------------------------

bool ClearedLevels::IsLevelCleared(int32_t level) const {
    // Anything up to the highest counts, even a level that was skipped and is in neither the flags
    // nor the list. GetLevelStatus reads the list alone, so the two can differ for such a level.
    if (level <= maxClearedLevel) return true;
    if (level >= 0 && static_cast<std::size_t>(level) < clearedLevelFlags.size() &&
        clearedLevelFlags[static_cast<std::size_t>(level)])
        return true;
    return std::find(clearedLevels.begin(), clearedLevels.end(), level) != clearedLevels.end();
}

void ClearedLevels::EnsureLevelFlagsCapacity(int32_t level) {
    if (level < 0 || static_cast<std::size_t>(level) < clearedLevelFlags.size()) return;
    // At least doubles, so marking rising levels does not resize each time: level 1001 takes the
    // first 1001 flags to 2002. New flags start false.
    const std::size_t size =
        std::max(static_cast<std::size_t>(level) + 1, clearedLevelFlags.size() * 2);
    clearedLevelFlags.resize(size, false);
}

// Does not look for duplicates; the tower asks IsLevelCleared first. The list is appended to in
// call order, and Newest reads its last element.
void ClearedLevels::MarkLevelAsCleared(int32_t level) {
    clearedLevels.push_back(level);
    maxClearedLevel = std::max(maxClearedLevel, level);
    if (level < 0) return;
    EnsureLevelFlagsCapacity(level);
    clearedLevelFlags[static_cast<std::size_t>(level)] = true;
}

void ClearedLevels::LoadClearedLevels(const core::Log3& record) {
    const int32_t max = record.maxClearedXianJieLevel;
    for (int32_t n = 1; n <= max; ++n) {
        EnsureLevelFlagsCapacity(n);
        // Skipping flagged levels makes a second load harmless: the list gets no duplicates.
        if (clearedLevelFlags[static_cast<std::size_t>(n)]) continue;
        clearedLevelFlags[static_cast<std::size_t>(n)] = true;
        clearedLevels.push_back(n);
    }
    maxClearedLevel = std::max(maxClearedLevel, max);
    const std::string& text = record.clearedXianJieLevels;
    std::size_t start = 0;
    // The `<=` lets an empty text or a trailing comma yield one empty part, which is dropped
    // below; start then passes the end and the loop stops.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos) end = text.size();
        const std::string part = text.substr(start, end - start);
        int32_t n = 0;
        const auto [ptr, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
        // A part must be a whole number above the highest so far. With highest 5 and text
        // "3,9,12x,7", only 9 is taken: 3 is too low, "12x" does not parse fully, and 7 is below
        // the new highest. As the highest is at least 0 here, n is a valid index.
        if (!part.empty() && ec == std::errc() && ptr == part.data() + part.size() &&
            n > maxClearedLevel) {
            maxClearedLevel = n;
            EnsureLevelFlagsCapacity(n);
            clearedLevelFlags[static_cast<std::size_t>(n)] = true;
            clearedLevels.push_back(n);
        }
        start = end + 1;
    }
}

void ClearedLevels::SaveClearedLevels(core::Log3& record) const {
    record.maxClearedXianJieLevel = maxClearedLevel;
    const int64_t bits = static_cast<int64_t>(clearedLevelFlags.size());
    const int64_t low = std::max<int64_t>(1, static_cast<int64_t>(maxClearedLevel) - 1000);
    // Keeps n inside the flags, whatever the highest level says.
    const int64_t high = std::min<int64_t>(maxClearedLevel, bits - 1);
    std::string text;
    // Starts at 2 at the earliest, because the test below reads the flag before n. Flags set for 1
    // to 5 and 9 to 10 give the text "9".
    for (int64_t n = std::max<int64_t>(low, 2); n <= high; ++n) {
        const auto at = static_cast<std::size_t>(n);
        if (!clearedLevelFlags[at] || clearedLevelFlags[at - 1]) continue;
        if (!text.empty()) text += ",";
        text += std::to_string(n);
    }
    record.clearedXianJieLevels = text;
}

std::string GetLevelStatus(const ClearedLevels& cleared, int32_t level) {
    const auto& list = cleared.clearedLevels;
    return std::find(list.begin(), list.end(), level) != list.end() ? "已击杀" : "正在挑战中";
}

std::vector<int32_t> LevelWindow(int32_t newest) {
    std::vector<int32_t> levels;
    // Newest 10 gives 1 to 10, newest 11 gives 2 to 11; below 1 the list is empty.
    const int32_t first = newest <= 10 ? 1 : newest - 9;
    for (int32_t level = first; level <= newest; ++level) levels.push_back(level);
    return levels;
}

// --- The two blows ---------------------------------------------------------------------------

TowerBlow AttackEnemy(const core::Player& role, core::MonsterAttribute& monster, int32_t roundNum,
                      engine::Random& random) {
    const core::Skill* skill = nullptr;
    if (!role.skill.empty()) {
        const auto n = static_cast<int64_t>(role.skill.size());
        // With three skills, turns 1, 2, 3, 4 use entries 0, 1, 2, 0. Adding n keeps the index
        // from going negative for a turn below 1.
        const int64_t at = ((static_cast<int64_t>(roundNum) - 1) % n + n) % n;
        skill = &role.skill[static_cast<std::size_t>(at)];
    }
    const float r = random.Range(0.9f, 1.1f);
    double base = (role.attack4 > monster.defence ? role.attack4 - monster.defence : 1.0) * r;
    double factor = 1;
    const std::string skillName = skill ? skill->nickName : std::string();
    if (skillName == "越战越勇") {
        const auto q = static_cast<float>(monster.hp / monster.maxhp);
        // Above 60% of the monster's hit points the factor is a flat 2.05; below, it grows as they
        // fall: at 10%, 0.51 x 0.61 x 10 + 1.05 = 4.161, so the blow counts 5.161 times.
        const float extra = q > 0.6f ? 1.05f : (0.61f - q) * 0.61f * 10.0f + 1.05f;
        factor = 1 + static_cast<double>(extra);
    } else if (skillName == "天罚") {
        // Taken from the present hit points, so it shrinks as the fight goes on, while the next
        // skill's share of the maximum stays constant. Both are added after r and are not varied
        // by it.
        base += monster.hp * 0.012;
    } else if (skillName == "真·天罚") {
        base += monster.maxhp * 0.01;
    }
    TowerBlow blow;
    blow.damage = base * factor;
    // Not clamped: the hit points may end below zero, and the caller tests for zero or less.
    monster.hp -= blow.damage;
    blow.line = "[" + std::to_string(roundNum) + "]你使出<color=red>" +
                (skillName.empty() ? std::string("普通攻击") : skillName) +
                "</color>对怪物造成<color=yellow>" + SecretRealmConvertNum(blow.damage) +
                "</color>点伤害";
    return blow;
}

int32_t DodgeThreshold(const core::Player& role) {
    if (role.mo.HN3 > 0) return 5;
    if (role.mo.HN2 > 0) return 3;
    if (role.mo.HN1 > 0) return 1;
    return 0;
}

TowerBlow AttackPlayer(core::Player& role, const core::MonsterAttribute& monster, int32_t roundNum,
                       engine::Random& random) {
    // Drawn even when the blow is dodged, so each call uses one random number.
    const float r = random.Range(0.9f, 1.1f);
    TowerBlow blow;
    // The line built below opens a blue colour tag just before the tail, so both branches must
    // close it.
    std::string tail;
    if (roundNum < DodgeThreshold(role)) {
        blow.damage = 1;
        tail = "你闪避了怪物的攻击【<color=yellow>虎年BUFF100%闪避</color>】</color>";
    } else {
        // Attack 1000 against defence4 400 with reduceHit 0.2 and r = 1 gives 600 x 0.8 x 1.5 =
        // 720.
        blow.damage = (monster.attack > role.defence4 ? monster.attack - role.defence4 : 1.0) * r *
                      (1 - static_cast<double>(role.reduceHit)) * 1.5;
        tail = SecretRealmConvertNum(blow.damage) + "</color>点伤害";
    }
    role.hp4 -= blow.damage;
    blow.line = "[" + std::to_string(roundNum) +
                "]怪物使用<color=blue>普通攻击</color>对你造成<color=blue>" + tail;
    return blow;
}

// --- Rewards -------------------------------------------------------------------------------

std::string GenerateEquipment(int32_t level) {
    // k moves one part per odd level, and eight parts fill a tier: level 1 is 仙1阶长剑, level 15 is
    // 仙1阶护符, level 17 is 仙2阶长剑.
    const int32_t k = (level - 1) / 2;
    const int32_t tier = (level - 1) / 16 + 1;
    const auto part = static_cast<std::size_t>(((k % 8) + 8) % 8);
    return "仙" + std::to_string(tier) + "阶" + kParts[part];
}

std::string GetLevelDrop(int32_t level) {
    if (level % 2 != 0) return GenerateEquipment(level);
    const std::string n = ui::UIManager::ConvertNum_Zero(static_cast<double>(LevelShards(level)));
    return std::string(kHolyAttireShard) + "x" + n + kSacramentShard + "x" + n;
}

double GetLevelMultiplier(int32_t tier) {
    static constexpr std::array<int32_t, 11> kTiers = {1,   3,    9,    30,   100,  230,
                                                       550, 1200, 3000, 6000, 12000};
    if (tier >= 1 && tier <= 11) return kTiers[static_cast<std::size_t>(tier - 1)];
    if (tier < 1) return kTiers[0];
    // Continues from the last table entry: tier 12 gives 18000, tier 13 gives 27000.
    return 12000 * std::pow(1.5, tier - 11);
}

int32_t SlotKindOf(const std::string& part) {
    // These numbers do not follow the order of kParts. 0 is also the answer for an unknown part,
    // so it does not prove a 戒指.
    static const std::map<std::string, int32_t> kKinds = {{"戒指", 0}, {"护符", 1}, {"长剑", 2},
                                                          {"项链", 3}, {"短裤", 4}, {"铠甲", 5},
                                                          {"战盔", 6}, {"战靴", 7}};
    auto it = kKinds.find(part);
    return it == kKinds.end() ? 0 : it->second;
}

bool SetEquipmentAttributes(core::Equipment* piece, int32_t tier, const std::string& part) {
    if (!piece) {
        engine::Log::Info("Equipment is null in SetEquipmentAttributes");
        return false;
    }
    const double m0 = GetLevelMultiplier(tier);
    const double c = m0 * 3e15;
    const double m = m0 * 1e16;
    // A 项链, a 护符 or an unknown part keeps the even weights. For tier 1 a 长剑 gets strength 3e15 +
    // 1.5e16 = 1.8e16, health 1.1e16 and stamina 1e16.
    double ws = 1, wh = 1, wt = 1;
    if (part == "长剑" || part == "戒指") {
        ws = 1.5, wh = 0.8, wt = 0.7;
    } else if (part == "战盔" || part == "铠甲" || part == "短裤" || part == "战靴") {
        ws = 0.7, wh = 1.5, wt = 1.5;
    }
    // Halves go to the even neighbour (the default rounding mode).
    const double strength = std::nearbyint(c + m * ws);
    const double health = std::nearbyint(c + m * wh);
    const double stamina = std::nearbyint(c + m * wt);
    piece->strongPoint = static_cast<float>(strength);
    piece->healthPoint = static_cast<float>(health);
    piece->staminaPoint = static_cast<float>(stamina);
    // Base values come from the doubles, not from the narrowed points. Fields a branch leaves out
    // keep what the piece already had, and an unknown part gets points but no base values.
    if (part == "长剑" || part == "戒指") {
        piece->baseAttack = static_cast<float>(strength * 10);
    } else if (part == "战盔" || part == "铠甲" || part == "短裤" || part == "战靴") {
        piece->baseDefence = static_cast<float>(stamina * 10);
        piece->baseHp = static_cast<float>(health * 100);
    } else if (part == "项链" || part == "护符") {
        piece->baseAttack = static_cast<float>(strength * 5);
        piece->baseDefence = static_cast<float>(stamina * 5);
        piece->baseHp = static_cast<float>(health * 50);
    }
    engine::Log::Info("装备属性设置: " + piece->nickName + " " + Fixed(strength, 0) + " " +
                      Fixed(health, 0) + " " + Fixed(stamina, 0));
    return true;
}

std::optional<PieceName> ReadPieceName(const std::string& name) {
    const std::string head = "仙";
    const std::string mark = "阶";
    // Searching backwards from position 0 can match only there, so this is a prefix test.
    if (name.rfind(head, 0) != 0) return std::nullopt;
    const std::size_t at = name.find(mark, head.size());
    if (at == std::string::npos) return std::nullopt;
    // Offsets use the strings' sizes because one Chinese character takes several bytes. "仙2阶长剑"
    // gives tier 2 and part "长剑"; the part is not checked against the known ones.
    const std::string digits = name.substr(head.size(), at - head.size());
    PieceName piece;
    const auto [ptr, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), piece.tier);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size())
        return std::nullopt;
    piece.part = name.substr(at + mark.size());
    return piece;
}

// Widened before the multiplication, as a 32-bit product would overflow from level 107375 on.
int64_t LevelShards(int32_t level) { return static_cast<int64_t>(level) * 20000; }

int64_t SweepShards(int32_t maxClearedLevel) {
    const int64_t high = std::max<int32_t>(maxClearedLevel, 1);
    int64_t sum = 0;
    // For level 25 the window is 16 to 25 and the even sum 100, so 2,000,000; level 1 gives 0. The
    // cap is reached at level 2004, where the sum is 10000.
    for (int64_t n = std::max<int64_t>(1, high - 9); n <= high; ++n)
        if (n % 2 == 0) sum += n;
    const int64_t amount = sum * 20000;
    return amount < 200000000 ? amount : 200000000;
}

}  // namespace modes
