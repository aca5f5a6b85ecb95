/*
 * Works out the numbers and texts behind four tools: eating food to refill energy, listing drops,
 * converting and recycling items, and estimating battle score. The functions hold no state and
 * change no game data; they return plans and texts for the caller to act on. FoodEnergy values a
 * food and PlanEating picks pieces by such values, DropText builds its list through DropLabel and
 * AddStr, and PlanRecycling feeds CanPayRecycling and RecycleDoneText.
 */
#include "ui/quick_tools.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/progression/number_text.hpp"

namespace ui::quick {

namespace {

// An empty part is found in any text, so AddStr adds nothing for an empty label.
bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Casting a float outside the int32 range is undefined, so both ends are clamped first. The
// negated comparison also catches NaN, which becomes 0.
int32_t Trunc(float v) {
    if (!(v > -2147483648.0f)) return v != v ? 0 : INT32_MIN;
    if (v >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(v);
}

struct FixedFood {
    const char* name;
    int32_t energy;
};
constexpr FixedFood kFixedFoods[] = {{"面包", 1800},  {"汉堡", 3600},  {"炒面", 7200},
                                     {"煎饼", 14400}, {"烧鸡", 28800}, {"牛排", 57600}};

struct DropGroup {
    const char* label;
    std::vector<const char*> names;
};
// Built once, on the first call. The label stands in for each of its names in a drop list.
const std::vector<DropGroup>& DropGroups() {
    static const std::vector<DropGroup> groups = {
        {"135门派技能",
         {"技能·化功大法", "技能·北冥神功", "技能·棒打狗头", "技能·斗转星移", "技能·摩诃无量",
          "技能·炎龙无双"}},
        {"85门派技能",
         {"技能·上苍之怒", "技能·金光乍现", "技能·鬼雾水刃", "技能·土流大河", "技能·春木之歌",
          "技能·火蛇之舞"}},
        {"65门派技能",
         {"技能·飞雪龙闪", "技能·圣火圣隐", "技能·醉仙神剑", "技能·摧心魔咒", "技能·断浪龙印",
          "技能·不败佛指"}},
        {"食物",
         {"煎饼", "青椒肉丝", "炒面", "面包", "鱼香肉丝", "汉堡", "牛排", "咖喱饭", "烧鸡",
          "蛋炒饭"}},
        {"四象宝珠", {"白虎宝珠", "青龙宝珠", "玄武宝珠", "朱雀宝珠"}},
        {"一级宝石", {"一级生命宝石"}},
    };
    return groups;
}

}  // namespace

// Foods outside the fixed table scale with the role: at an excess of 0.5, 蛋炒饭 gives 0.5 * 14401 =
// 7200.5, cut to 7200. An unknown name gives 0, which PlanEating leaves out.
int32_t FoodEnergy(std::string_view name, float excess, float maxenergy) {
    for (const FixedFood& f : kFixedFoods)
        if (name == f.name) return f.energy;
    if (name == "蛋炒饭") return Trunc(excess * 14401.0f);
    if (name == "咖喱饭") return Trunc(excess * 28801.0f);
    if (name == "青椒肉丝") return Trunc(excess * 43201.0f);
    if (name == "鱼香肉丝") return Trunc(maxenergy * 0.5f);
    return 0;
}

// Greedy: takes as many of the largest refill as fit, then moves to the next smaller. With 10000
// missing, one piece of 7200 and three of 1800, it takes the 7200 and one 1800, leaving 1000,
// unless kEnoughMissing ends it sooner.
EatPlan PlanEating(float maxenergy, float energy, const std::vector<FoodStack>& foods) {
    EatPlan plan;
    // Largest refill first; a stable sort keeps the offered order among equal refills.
    std::vector<const FoodStack*> order;
    for (const FoodStack& f : foods) {
        // A food worth nothing would be eaten to its last piece for no energy.
        if (f.energy > 0) order.push_back(&f);
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const FoodStack* a, const FoodStack* b) { return a->energy > b->energy; });
    for (const FoodStack* f : order) {
        const float v = static_cast<float>(f->energy);
        if (f->locked) continue;
        PlanEntry* entry = nullptr;
        for (PlanEntry& e : plan.entries)
            if (e.id == f->id) entry = &e;
        for (;;) {
            // A piece must fit whole into what is missing, so the plan does not overshoot the
            // maximum. A smaller food may still fit, hence break and not return.
            if (maxenergy - (energy + plan.sum) < v) break;
            const int32_t planned = entry ? entry->count : 0;
            if (f->pieces - planned <= 0) break;
            // The entry is made only with its first piece, so none is left with a count of 0. Its
            // address is taken after push_back, which may move the vector's storage.
            if (!entry) {
                plan.entries.push_back({f->id, f->name, 0, f->energy});
                entry = &plan.entries.back();
            }
            entry->count += 1;
            plan.sum += v;
            // Close enough to full ends the whole plan, not just this food.
            if (maxenergy - (energy + plan.sum) < kEnoughMissing) return plan;
        }
    }
    return plan;
}

std::string PlanText(const EatPlan& plan,
                     const std::function<std::string(const PlanEntry&)>& colored) {
    std::string text = "消耗\n";
    for (const PlanEntry& e : plan.entries)
        text += colored(e) + "*" + std::to_string(e.count) + "\n";
    text += "可恢复" + core::progression::FloatText(plan.sum) + "点精力";
    return text;
}

// A name in no group is its own label.
std::string DropLabel(std::string_view nickName) {
    for (const DropGroup& g : DropGroups())
        for (const char* n : g.names)
            if (nickName == n) return g.label;
    return std::string(nickName);
}

// Skips a label the text already holds, so a group shows once, with the chance of its first entry.
// `chance` is in millionths: 25000 prints as 2.50%. Without `more` the label stands alone, with no
// chance or separator.
void AddStr(const std::string& label, std::string& text, bool more, double chance) {
    if (Contains(text, label)) return;
    text += label;
    if (!more) return;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f%%", chance / 1000000.0 * 100.0);
    text += buf;
    text += "、\n";
}

// Each entry is an id, optionally followed by "*" and a chance; without the star the whole entry
// is the id. Ids that `name` does not know are skipped, and an unreadable chance counts as 0.
std::string DropText(const std::vector<std::string>& droplist,
                     const std::function<std::optional<std::string>(std::string_view id)>& name) {
    std::string text;
    for (std::size_t i = 0; i < droplist.size(); ++i) {
        const std::string& entry = droplist[i];
        const std::size_t star = entry.find('*');
        const std::string_view id = std::string_view(entry).substr(0, star);
        const std::optional<std::string> known = name(id);
        if (!known) continue;
        double chance = 0;
        if (star != std::string::npos) {
            float parsed = 0;
            if (core::progression::ParseFloat(std::string_view(entry).substr(star + 1), parsed))
                chance = parsed;
        }
        AddStr(DropLabel(*known), text, i + 1 < droplist.size(), chance);
    }
    return text;
}

// Replaces the third and fourth digits and keeps the rest: "123456" with index 2 becomes "120956",
// or "121956" when the name contains 晶石.
std::optional<std::string> ConvertedGemId(std::string_view id, std::string_view nickName,
                                          int index) {
    // The length test guards the writes to out[2] and out[3], the index test the reads from the
    // five-entry tables.
    if (index < 1 || index > 5 || id.size() < 4) return std::nullopt;
    for (char c : id)
        if (c < '0' || c > '9') return std::nullopt;
    static constexpr const char* kCodes[5] = {"08", "09", "10", "11", "12"};
    static constexpr const char* kCrystalCodes[5] = {"18", "19", "20", "21", "22"};
    const char* code = Contains(nickName, "晶石") ? kCrystalCodes[index - 1] : kCodes[index - 1];
    std::string out(id);
    out[2] = code[0];
    out[3] = code[1];
    return out;
}

// Matches the level exactly; any other level gives 0.
int32_t RecycleYield(float level) {
    if (level == 105) return 100;
    if (level == 155) return 300;
    if (level == 205) return 700;
    return 0;
}

bool IsGodPiece(const core::Equipment& piece) { return Contains(piece.nickName, "の"); }

// The plan holds positions in `pieces`, so it is good only while that list keeps its order. The
// lock is tested before the level, so a piece failing both is refused once, for the lock.
RecyclePlan PlanRecycling(const std::vector<core::Equipment>& pieces) {
    RecyclePlan plan;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const core::Equipment& e = pieces[i];
        if (!IsGodPiece(e)) continue;
        if (e.lockItem) {
            plan.refusals.push_back("上锁的神装无法回收");
            continue;
        }
        if (e.level > kRecycleMaxLevel) {
            plan.refusals.push_back("250级以上的神装无法回收");
            continue;
        }
        plan.pieces.push_back(i);
        plan.fee += kRecycleFeeTenThousands;
        plan.stones += RecycleYield(e.level);
    }
    return plan;
}

// The fee counts ten-thousands and the comparison is strict: a fee of 3 needs more than 30000, and
// exactly 30000 is not enough. An empty plan cannot be paid for.
bool CanPayRecycling(const RecyclePlan& plan, float ingots) {
    return !plan.pieces.empty() &&
           static_cast<double>(ingots) > static_cast<double>(plan.fee) * 10000.0;
}

// The division by 5 loses nothing, as every yield is a multiple of 5: 300 stones give 60.
std::string RecycleDoneText(const RecyclePlan& plan) {
    return "消耗" + std::to_string(plan.fee) + "万元宝回收成功，获得\n玄星石*" +
           std::to_string(plan.stones) + "\n极冰石胆*" + std::to_string(plan.stones / 5);
}

std::string FightScoreText(const std::vector<CalcFood>& foods, float maxenergy, float excess,
                           int32_t speBattleCry, const std::function<std::string(double)>& number) {
    std::string text = "以下为襄阳活动战功和精力的转换计算：";
    int64_t locked = 0, unlocked = 0;
    for (const CalcFood& f : foods) {
        const double total =
            std::trunc(static_cast<double>(f.energy) * static_cast<double>(f.count));
        // Clamped before the cast, since converting a double beyond the int64 range is undefined.
        const int64_t t = total > 9.2e18    ? INT64_MAX
                          : total < -9.2e18 ? INT64_MIN
                                            : static_cast<int64_t>(total);
        text += "\n" + f.coloredName + std::to_string(static_cast<int64_t>(std::trunc(f.count))) +
                "个恢复精力<color=red>" + number(static_cast<double>(t)) + "</color>";
        (f.locked ? locked : unlocked) += t;
    }
    // The energy cost of one soul: 60 less speBattleCry, but at least 25, which also keeps the
    // divisions below from dividing by zero. A value of 10 gives 50, and 40 gives 25.
    const int64_t c = std::max<int64_t>(60 - static_cast<int64_t>(speBattleCry), 25);
    // Divided as one sum, so leftovers combine: at a cost of 60, 100 locked and 100 unlocked give
    // 1 soul each but 3 together.
    const int64_t all = locked + unlocked;
    auto n = [&](int64_t v) { return number(static_cast<double>(v)); };
    // Souls are rounded down before the 70 points apply, so 130 energy at a cost of 60 is 2 souls
    // and 140 points.
    text += "\n当前精力上限：" + number(maxenergy) + "\n当前精力恢复：" +
            core::progression::FloatText(excess) + "每秒\n单个魂魄消耗精力：" + std::to_string(c) +
            "\n单个魂魄所得战功：" + "70" + "\n上锁食物总精力：" + n(locked) +
            "\n非上锁食物总精力：" + n(unlocked) + "\n全部食物总精力：" + n(all) +
            "\n上锁食物总魂魄：" + n(locked / c) + "\n非上锁食物总魂魄：" + n(unlocked / c) +
            "\n全部食物总魂魄：" + n(all / c) + "\n上锁食物总战功：" + n(locked / c * 70) +
            "\n非上锁食物总战功：" + n(unlocked / c * 70) + "\n全部食物总战功：" + n(all / c * 70) +
            "\n粽子、饺子不参与此活动";
    return text;
}

}  // namespace ui::quick
