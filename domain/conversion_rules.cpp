#include "domain/conversion_rules.hpp"

#include <algorithm>
#include <cmath>

#include "core/records/item.hpp"
#include "core/records/player.hpp"

namespace domain {

namespace {

constexpr float kFullHeart = 8192.0f;

bool Holds(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

}  // namespace

bool FullHearts(const core::Player& role) {
    for (const core::Heart* h :
         {&role.heart1, &role.heart2, &role.heart3, &role.heart4, &role.heart5, &role.heart6,
          &role.heart7, &role.heart8, &role.heart9})
        if (h->CurrentLevel() < kFullHeart) return false;
    return true;
}

bool RecyclingOpen(const core::Player& role) { return role.level > 300 && role.log.clearBag; }

double RecyclingYield(const std::vector<float>& counts) {
    double sum = 0;
    for (float c : counts) sum += c;
    return std::min(sum, 1e9);
}

double VoucherValue(const std::vector<core::Item>& bag) {
    double value = 0;
    for (const core::Item& s : bag)
        if (Holds(s.nickName, "元宝"))
            value += static_cast<double>(s.yBprice) * static_cast<double>(s.count);
    return value;
}

int64_t VoucherGallstones(double value) {
    return value <= 0 ? 0 : static_cast<int64_t>(std::trunc(value / 73000.0));
}

float BagRoom(const core::Player& role, const std::vector<core::Item>& bag, RoomForm form) {
    float room = role.Vip() < 5 ? 830300480.0f : 4570204160.0f;
    const double vipscore = role.Vipscore2();
    if (vipscore > 504020) room *= static_cast<float>(vipscore / 504020.0);
    room *= static_cast<float>(3 * static_cast<int32_t>(role.rb) + 1);
    const float level = role.level;
    if (form == RoomForm::Voucher) {
        if (level > 400) room *= 10.0f;
    } else {
        if (level > 300) room *= 4.0f;
        if (level > 448) room *= 2.0f;
        if (level > 498) room *= 2.0f;
        if (level > 520) room *= 2.0f;
    }
    float load = 0, gems = 0;
    for (const core::Item& s : bag) {
        const float worth = s.yBprice * s.count;
        load += worth;
        if (s.bigtype == 3) gems += worth;
    }
    // Late in the game gems weigh little: they are socketed, not hoarded.
    if (level > 230) load -= 0.85f * gems;
    return room - load;
}

int64_t RebalancePairs(float ice, float star) {
    const float worth = kIceValue * std::max(ice, 0.0f) + kStarValue * std::max(star, 0.0f);
    return static_cast<int64_t>(std::trunc(static_cast<double>(worth))) / kPairValue;
}

std::optional<double> FoodEnergy(std::string_view name, const core::Player& role) {
    struct Fixed {
        std::string_view name;
        double energy;
    };
    static constexpr Fixed kFixed[] = {{"面包", 1800},  {"汉堡", 3600},  {"炒面", 7200},
                                       {"煎饼", 14400}, {"烧鸡", 28800}, {"牛排", 57600}};
    for (const Fixed& f : kFixed)
        if (name == f.name) return f.energy;
    if (name == "鱼香肉丝") return std::trunc(0.5f * role.Maxenergy());
    if (name == "蛋炒饭") return std::trunc(14401.0f * role.Excessenergy());
    if (name == "咖喱饭") return std::trunc(28801.0f * role.Excessenergy());
    if (name == "青椒肉丝") return std::trunc(43201.0f * role.Excessenergy());
    return std::nullopt;
}

FoodWalk WalkFood(const std::vector<core::Item>& bag, const core::Player& role) {
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < bag.size(); ++i)
        if (Holds(bag[i].introduce, "恢复精力")) order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return bag[a].quality < bag[b].quality; });
    FoodWalk walk;
    for (std::size_t i : order) {
        const core::Item& s = bag[i];
        if (s.lockItem) continue;
        const std::optional<double> unit = FoodEnergy(s.nickName, role);
        if (!unit) continue;
        const auto v = static_cast<int64_t>(std::trunc(*unit * static_cast<double>(s.count)));
        // One conversion takes at most 9e12 of energy, unless the role's VIP score is high.
        if (static_cast<double>(walk.energy + v) > 9e12 && role.Vipscore2() < 5e6) continue;
        walk.energy += v;
        walk.stacks.push_back(i);
    }
    return walk;
}

int64_t FoodMerit(int64_t energy, int32_t speBattleCry) {
    const int64_t divisor = std::max<int64_t>(60 - static_cast<int64_t>(speBattleCry), 25);
    return energy / divisor * 70;
}

FoodStones FoodConversion(int64_t merit) {
    const float h = static_cast<float>(merit) / 1e8f / 395.0f;
    FoodStones out;
    const float g = (0.138f * h + 276036.0f * h * 400.0f / 1e8f) / 0.00072888f;
    out.iceGallstones = static_cast<int64_t>(std::trunc(g));
    out.need = 1601209.0f * h * 180.0f + 218028.0f * h * 108.0f + 1080140.0f * h * 200.0f +
               567073.0f * h * 80.0f + 72888.0f * static_cast<float>(out.iceGallstones);
    const float x = 1601209.0f * h / 166.0f + 218028.0f * h / 277.0f + 1080140.0f * h / 277.0f +
                    567073.0f * h / 384.0f;
    out.starStones = static_cast<int64_t>(std::trunc(x));
    return out;
}

int64_t FoodShards(int64_t merit) { return merit / 1000000000; }

bool StarExchangeOpen(float stars) { return stars > static_cast<float>(kStarBatch); }

int64_t AllStarsGallstones(int64_t stars) { return stars / kStarBatch * kIceBatch; }

bool CornucopiaOpen(const core::Player& role) { return FullHearts(role) && role.level >= 399; }

int64_t CornucopiaShards(float gold, float exp) {
    const auto byGold =
        static_cast<int64_t>(std::trunc(static_cast<double>(gold) / kCornucopiaGold));
    const auto byExp = static_cast<int64_t>(std::trunc(static_cast<double>(exp) / kCornucopiaExp));
    return std::max<int64_t>(std::min(byGold, byExp), 0);
}

bool CornucopiaAffordable(float gold, float exp, int64_t k) {
    if (k <= 0) return false;
    const double kd = static_cast<double>(k);
    return static_cast<double>(gold) >= kCornucopiaGold * kd &&
           static_cast<double>(exp) >= kCornucopiaExp * kd;
}

}  // namespace domain
