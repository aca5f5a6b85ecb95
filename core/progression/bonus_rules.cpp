// The bonus rules of the role that need nothing but the record: set and rank-pattern
// bonuses of the worn pieces, the all-points bonus of the VIP score, the membership tier
// tables, the gem contribution, the gem-hole view and the combat power.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/progression/number_text.hpp"
#include "core/records/base_player.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"

namespace core {

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

constexpr std::string_view kXian = "仙";
constexpr std::string_view kJie = "阶";

// The set tier of a piece name: the text between the first "仙" and the first "阶" read
// as a whole number; 1 when that text is empty, not a number, or the "阶" comes first.
int32_t SuitTier(std::string_view name) {
    const std::size_t a = name.find(kXian);
    const std::size_t b = name.find(kJie);
    if (a == std::string_view::npos || b == std::string_view::npos || b < a + kXian.size())
        return 1;
    int32_t tier = 0;
    if (!progression::ParseInt32(name.substr(a + kXian.size(), b - a - kXian.size()), tier))
        return 1;
    return tier;
}

// The number of the first "仙" digits "阶" in a name; false when the name has no such
// pattern or the number does not fit a 32-bit integer.
bool RankOf(std::string_view name, int32_t& rank) {
    for (std::size_t at = name.find(kXian); at != std::string_view::npos;
         at = name.find(kXian, at + 1)) {
        std::size_t p = at + kXian.size();
        const std::size_t digits = p;
        while (p < name.size() && name[p] >= '0' && name[p] <= '9') ++p;
        if (p == digits || name.substr(p, kJie.size()) != kJie) continue;
        return progression::ParseInt32(name.substr(digits, p - digits), rank);
    }
    return false;
}

// The membership tier of the live role; 0 (none) when no role is live.
int32_t LiveTier() {
    const Player* live = LiveRole::Find();
    return live ? live->xo.vip : 0;
}

}  // namespace

std::vector<Item>* BasePlayer::holelist(int slot) {
    std::vector<Item>* lists[] = {&E1hole, &E2hole, &E3hole, &E4hole,  &E5hole,  &E6hole,
                                  &E7hole, &E8hole, &E9hole, &E10hole, &E11hole, &E12hole};
    if (slot < 0 || slot >= 12) return nullptr;
    return lists[slot];
}

void BasePlayer::MakeFourHoles() {
    for (int slot = 0; slot < 12; ++slot) {
        std::vector<Item>& holes = *holelist(slot);
        // An empty hole is a blank entry: no id, `use` false.
        while (holes.size() < 4) holes.emplace_back();
    }
}

std::string BasePlayer::GetSuitValue(const std::string& eid, bool show) {
    if (!show) {
        healthAdd = 0;
        suitAttack = suitDefence = suitRate = suitDodge = suitCrit = 0;
        suitCritTime = suitAllpoint = suitFinal = suitReduce = 0;
    }
    // Groups of set pieces by tier, in the order each tier is first met.
    std::vector<std::pair<int32_t, std::vector<const Equipment*>>> groups;
    for (const Equipment& e : equipmentlist) {
        if (!(e.madeType < 8) || e.suit <= 0) continue;
        if (!Contains(e.nickName, kXian) || !Contains(e.nickName, kJie)) continue;
        const int32_t tier = SuitTier(e.nickName);
        auto it = groups.begin();
        while (it != groups.end() && it->first != tier) ++it;
        if (it == groups.end()) {
            groups.push_back({tier, {}});
            it = groups.end() - 1;
        }
        it->second.push_back(&e);
    }
    for (const auto& [tier, pieces] : groups) {
        const std::size_t d = pieces.size();
        if (d < 2) continue;
        if (show) {
            for (const Equipment* e : pieces) {
                if (e->id == eid) return "";
            }
            continue;
        }
        const float f = tier <= 1 ? 0.1f : tier == 2 ? 0.13f : 0.16f;
        suitAttack += f;
        if (d >= 4) {
            suitDefence += 0.16f;
            healthAdd += 0.16f;
        }
        if (d >= 6) {
            suitAttack += 0.26f;
            suitDefence += 0.26f;
            healthAdd += 0.26f;
        }
        if (d == 8) {
            suitAttack += 0.1f;
            suitDefence += 0.1f;
            healthAdd += 0.1f;
        }
    }
    return "";
}

float BasePlayer::CalALLpoint() const {
    const float s = static_cast<float>(Vipscore2());
    // Coefficients in tenths of a millionth; each is a single-precision constant.
    int32_t tenths;
    if (!(s > 2000000.0f)) {
        tenths = 500;
    } else if (s > 99000000.0f) {
        tenths = 218;
    } else {
        // The whole millions below s: s lies in (t million, t + 1 million].
        int32_t t = static_cast<int32_t>(s / 1000000.0f);
        if (static_cast<float>(t) * 1000000.0f >= s) --t;
        if (t <= 39) {
            tenths = 495 - 5 * (t - 2);
        } else if (t <= 48) {
            tenths = 305 - 3 * (t - 40);
        } else if (t <= 58) {
            tenths = 278 - 2 * (t - 49);
        } else {
            tenths = 258 - (t - 59);
        }
    }
    const float coefficient = static_cast<float>(tenths / 10000000.0);
    return coefficient * s * static_cast<float>(Sky3());
}

void BasePlayer::GetSingleRankPropertyBonus(int32_t equipmentCount, int32_t rank,
                                            double& attackBonus, double& defenceBonus,
                                            double& hpBonus) {
    if (equipmentCount >= 8) {
        attackBonus = defenceBonus = hpBonus = 0.3;
    } else if (equipmentCount >= 6) {
        attackBonus = defenceBonus = hpBonus = 0.2;
    } else if (equipmentCount >= 4) {
        attackBonus = defenceBonus = hpBonus = 0.1;
    } else if (equipmentCount >= 2) {
        attackBonus = 0.1;
        defenceBonus = hpBonus = 0;
    } else {
        attackBonus = defenceBonus = hpBonus = 0;
    }
    const double step = (rank - 1) * 0.03;
    attackBonus += step;
    defenceBonus += step;
    hpBonus += step;
}

void BasePlayer::CalculateAndUpdateBonus() {
    // Count of worn pieces per rank, in the order each rank is first met.
    std::vector<std::pair<int32_t, int32_t>> counts;
    for (const Equipment& e : equipmentlist) {
        if (e.nickName.empty() || !Contains(e.nickName, kXian)) continue;
        int32_t rank = 0;
        if (!RankOf(e.nickName, rank) || rank <= 0) continue;
        auto it = counts.begin();
        while (it != counts.end() && it->first != rank) ++it;
        if (it == counts.end()) {
            counts.push_back({rank, 1});
        } else {
            ++it->second;
        }
    }
    double a = 0;
    double d = 0;
    double h = 0;
    for (const auto& [rank, count] : counts) {
        double ab = 0;
        double db = 0;
        double hb = 0;
        GetSingleRankPropertyBonus(count, rank, ab, db, hb);
        a += ab;
        d += db;
        h += hb;
    }
    attack4 *= static_cast<float>(a) + 1.0f;
    defence4 *= static_cast<float>(d) + 1.0f;
    maxHp4 *= static_cast<float>(h) + 1.0f;
}

void BasePlayer::GetVIPATT(float& c) const {
    static constexpr float kTable[] = {0.02f, 0.04f, 0.06f, 0.1f, 0.2f};
    const int32_t tier = LiveTier();
    if (tier >= 1 && tier <= 5) c += kTable[tier - 1];
}

void BasePlayer::GetVIPLingshi(float& c) const {
    static constexpr float kTable[] = {0.1f, 0.2f, 0.3f, 0.5f, 1.0f};
    const int32_t tier = LiveTier();
    if (tier >= 1 && tier <= 5) c += kTable[tier - 1];
}

void BasePlayer::GetVIPMB(float& c) const {
    static constexpr float kTable[] = {1.2f, 1.3f, 1.5f, 2.0f, 3.0f};
    const int32_t tier = LiveTier();
    if (tier >= 1 && tier <= 5) c = kTable[tier - 1];
}

void BasePlayer::AddGems(const Item& gem, int32_t rrb) {
    (void)rrb;
    float k = 1;
    // The ninth manual strengthens every gem; its rate grows from level 350 of the role.
    if (const Player* live = LiveRole::Find(); live && live->heart9.use) {
        const float r = live->level < 350 ? 0.01f : (live->level - 349.0f) * 0.0004f + 0.01f;
        k = live->heart9.CurrentLevel() * r + 1.0f;
    }
    static constexpr std::pair<std::string_view, float BasePlayer::*> kTargets[] = {
        {"生命宝石", &BasePlayer::maxHp2},       {"体力宝石", &BasePlayer::healthPoint},
        {"身法宝石", &BasePlayer::bodyPoint},    {"力量宝石", &BasePlayer::strongPoint},
        {"耐力宝石", &BasePlayer::staminaPoint}, {"攻击宝石", &BasePlayer::attack2},
        {"防御宝石", &BasePlayer::defence2},     {"命中宝石", &BasePlayer::hitRate},
        {"暴击宝石", &BasePlayer::crit},         {"闪避宝石", &BasePlayer::dodge},
    };
    for (const auto& [name, field] : kTargets) {
        if (Contains(gem.nickName, name)) {
            this->*field += k * gem.hole1;
            break;
        }
    }
    float extra = 0;
    if (gem.quality == 17) {
        extra = 1e15f;
    } else if (gem.quality == 18) {
        extra = 5e15f;
    } else if (gem.quality == 19) {
        extra = 2.5e16f;
    } else if (gem.quality == 20) {
        extra = 1.25e17f;
    }
    if (extra != 0) {
        strongPoint += extra;
        healthPoint += extra;
        staminaPoint += extra;
    }
}

void BasePlayer::GetCE() {
    // Each single-precision product is taken in single precision, the sum in double.
    double sum = maxHp4 * 0.05;
    sum += healthPoint * 2.22f;
    sum += bodyPoint * 5.0f;
    sum += strongPoint * 2.22f;
    sum += staminaPoint * 2.22f;
    sum += attack4 * 0.27;
    sum += defence4 * 0.27;
    sum += hitRate * 0.25f;
    sum += crit * 33.33f;
    sum += dodge * 0.74f;
    ce2 = sum;
    ce = ce2 > 1e38 ? 1e38f : static_cast<float>(ce2);
}

}  // namespace core
