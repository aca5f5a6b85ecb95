#include "domain/artifacts.hpp"

#include <cmath>

#include "core/records/player.hpp"
#include "ui/ui_manager.hpp"

namespace domain::artifacts {

const std::array<Row, kCount> kTable = {{{1800, 4000000},
                                         {1900, 4500000},
                                         {2000, 5000000},
                                         {2100, 5500000},
                                         {2200, 6000000},
                                         {2300, 6500000},
                                         {2400, 7000000},
                                         {2500, 8000000},
                                         {2600, 9000000},
                                         {2700, 10000000}}};

namespace {

// The strengthening gates one step and the batch share; "" when the role passes.
Step Gates(const core::Player& role, const std::string& shardName) {
    Step s;
    if (CalculateMaxLv(role.Vipscore2()) < role.sY) {
        s.text = "神器强化已经达到上限";
        return s;
    }
    if (!Active(role.YY, 9)) {
        s.handled = true;
        s.text = "需要2000个" + shardName + "，每强化一次攻击+10%";
        s.toast = true;
        return s;
    }
    if (role.level < 349) {
        s.text = "你的实力不足以承受神器的力量";
        return s;
    }
    s.handled = true;
    return s;
}

}  // namespace

int32_t CalculateRequiredCount(int32_t currentLevel) {
    if (currentLevel <= 50000) return 2000;
    if (currentLevel <= 100000) return 5000;
    return (currentLevel - 100000) / 10000 * 10 + 5000;
}

int32_t CalculateMaxLv(double vipScore) {
    if (vipScore > 1e9) return 1999999999;
    if (vipScore > 3e7) return 30000;
    if (vipScore > 2e7) return 20000;
    if (vipScore > 3e6) return 3000;
    if (vipScore > 2e6) return 1000;
    if (vipScore > 1e6) return 500;
    return 200;
}

std::string Code(int i) { return "-" + std::to_string(i) + "-"; }

bool Active(const std::string& yy, int i) { return yy.find(Code(i)) != std::string::npos; }

Activation Activate(const core::Player& role, int i, float shards) {
    Activation a;
    if (i < 0 || i >= kCount) return a;
    if (i == 8 && role.level < 300) {
        a.refusal = "一股神秘的力量阻止了你";
        a.toast = true;
        return a;
    }
    const Row& row = kTable[static_cast<std::size_t>(i)];
    if (role.Vipscore2() > row.freeAbove) {
        a.go = a.free = true;
        return a;
    }
    if (!(shards >= static_cast<float>(row.shards))) {
        a.refusal = "条件未满足，详情请点击右上角的问号查看";
        return a;
    }
    if (i > 0 && !Active(role.YY, i - 1)) {
        a.refusal = "需要先激活上一个神器";
        a.toast = true;
        return a;
    }
    a.go = true;
    a.take = row.shards;
    return a;
}

Step Strong(const core::Player& role, bool hasStack, float shards, const std::string& shardName) {
    if (!hasStack || shards < static_cast<float>(kStepShards)) {
        Step s;
        s.tooFew = true;
        s.text = "数量不足";
        return s;
    }
    Step s = Gates(role, shardName);
    if (!s.handled || !s.text.empty()) return s;
    s.cost = CalculateRequiredCount(role.sY);
    if (shards >= static_cast<float>(s.cost)) {
        s.raise = true;
        s.text = "强化成功！失去物品" + shardName + "*" + std::to_string(s.cost);
    } else {
        s.text = "需要" + std::to_string(s.cost) + "个" + shardName + "每强化一次攻击+10%";
    }
    s.toast = true;
    return s;
}

Batch OneKey(const core::Player& role, bool hasStack, float shards, const std::string& shardName) {
    Batch out;
    const int32_t first = CalculateRequiredCount(role.sY);
    if (!hasStack || !(shards >= static_cast<float>(first))) {
        out.text = "数量不足，当前升级需要 " + std::to_string(first);
        out.toast = true;
        return out;
    }
    // The batch is many steps at once: a role one step would refuse gets no batch.
    if (Step gate = Gates(role, shardName); !gate.handled || !gate.text.empty()) {
        out.text = gate.text;
        out.toast = gate.toast;
        return out;
    }
    const double have = std::floor(static_cast<double>(shards));
    int64_t n = static_cast<int64_t>(have / first);
    const int64_t cap = CalculateMaxLv(role.Vipscore2());
    int64_t b = first, spent = 0;
    for (int64_t i = 0;; ++i) {
        if (role.sY + i >= cap || have - static_cast<double>(spent) < static_cast<double>(b)) {
            out.limit = true;
            n = i;
            break;
        }
        // The cost is looked up again at the first step and every hundredth after.
        const int64_t c =
            i % 100 == 0 ? CalculateRequiredCount(static_cast<int32_t>(role.sY + i + 1)) : b;
        spent += b;
        if (i + 1 == n) break;
        b = c;
    }
    out.steps = static_cast<int32_t>(n);
    if (n > 0) {
        out.spent = spent;
        out.text = "强化成功，共 " + std::to_string(n) + " 次";
        out.toast = true;
    }
    return out;
}

std::string StrongLabel(int32_t level) { return "强化+" + ui::UIManager::ConvertNum2(level); }

}  // namespace domain::artifacts
