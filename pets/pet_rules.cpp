/*
 * Decides the pet rules on plain records, without touching the panel. Two tables carry most of it:
 * one gives a pet number its star, colour and rate, the other turns the lifetime summon counter
 * into a grade. Summons, pet levels and tempering steps change the records they are handed and
 * report the outcome, while the texts and sums only read them. Copies and tempering levels are not
 * deducted when something is bought: spare copies and the dog-food budget are worked out again
 * from the records on demand. Integer totals run in 64 bits and are clamped to 32 at the end.
 */
#include "pets/pet_rules.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/services/random.hpp"

namespace pets {

namespace {

// The index is the pet number, and each star block must be as long as its range in kGrades: 12
// names for 1 star, 11 for 2 stars, down to 4 for 9 stars. The records hold numbers, so moving a
// name changes which pet a role owns.
constexpr const char* kNames[kPets + 1] = {
    "狗粮",
    // 1 star
    "通幽", "驱神", "担山", "禁水", "借风", "布雾", "祈晴", "祷雨", "坐火", "入水", "掩日", "御风",
    // 2 stars
    "煮石", "吐焰", "吞刀", "壶天", "神行", "履水", "杖解", "分身", "隐形", "续头", "定身",
    // 3 stars
    "斩妖", "请仙", "追魂", "摄魂", "招云", "取月", "搬运", "嫁梦", "支离", "寄杖",
    // 4 stars
    "断流", "禳灾", "解厄", "黄白", "剑术", "射覆", "土行", "星术", "布阵",
    // 5 stars
    "假形", "喷化", "指化", "尸解", "移景", "招来", "迹云", "聚兽",
    // 6 stars
    "调禽", "气禁", "大力", "透石", "生光", "障服", "导引",
    // 7 stars
    "服食", "开避", "跃岩", "萌头", "登抄", "喝水",
    // 8 stars
    "卧雪", "暴日", "弄丸", "符水", "医药",
    // 9 stars
    "知时", "识地", "辟谷", "魇祷"};

// One star grade: its last pet, colour tag and rate per level.
struct Grade {
    int last;
    const char* colour;
    float rate;
};
// Rows must ascend by `last`, since StarOf takes the first row that reaches the number. Pet 24
// passes 12 and 23, stops at 33, and so has 3 stars and 0.004 per level.
constexpr Grade kGrades[9] = {
    {12, "#808a87", 0.001f},  {23, "blue", 0.0025f},   {33, "#00ff00", 0.004f},
    {42, "#66ccff", 0.006f},  {50, "#1e90ff", 0.008f}, {57, "#FFFF00", 0.01f},
    {63, "#ff00ff", 0.0125f}, {68, "#FF6103", 0.015f}, {72, "#ff0000", 0.018f}};

// The schedule, highest grade first: a summon takes the first row whose remainder test
// (on the counter before it) and threshold (on the counter after it) both hold.
struct ScheduleRow {
    int stars;
    int32_t every;
    int64_t from;
};
// Order matters because several rows can match. A counter of 1020 divides by both 30 and 10, and
// 1021 is past 1000, so the 2-star row wins. A counter of 0 divides by everything, but 1 reaches
// only the last threshold, so the first summon gives 1 star.
constexpr ScheduleRow kSchedule[9] = {{9, 2921, 150000}, {8, 1814, 120000}, {7, 1127, 90000},
                                      {6, 700, 60000},   {5, 435, 30000},   {4, 270, 10000},
                                      {3, 90, 5000},     {2, 30, 1000},     {1, 10, 0}};

constexpr float kGemValues[20] = {7.0f,        36.0f,        180.0f,       882.0f,     4234.0f,
                                  19898.0f,    91530.0f,     457652.0f,    2288261.0f, 11441304.0f,
                                  34323910.0f, 102971736.0f, 300000000.0f, 1.5e9f,     7.5e9f,
                                  2e10f,       3.8e10f,      1e11f,        5e11f,      1.5e12f};

constexpr const char* kTemperNames[kTemperEntries] = {"星芒", "惩戒", "炼体", "破甲",
                                                      "神威", "守护", "破绽", "虚弱"};
// The page's wording of each entry: the verb, the value per level (0: the level itself)
// and the suffix.
struct TemperShown {
    const char* verb;
    double per;
    const char* suffix;
};
// UpdatePetUI repeats the values of the first six entries as literals, so a change here has to be
// made there too.
constexpr TemperShown kTemperShown[kTemperEntries] = {
    {"   增加", 0.3, "%攻击"},     {"   降低", 0.3, "%目标攻击\t"}, {"   增加", 0.5, "%生命\t"},
    {"   降低", 0.5, "%目标生命"}, {"   增加", 0.5, "%最终伤害"},   {"   增加", 0.2, "%伤害减免"},
    {"   增加", 0, "%攻击"},       {"   增加", 0, "%攻击"}};

bool InRoster(int n) { return n >= 0 && n <= kPets; }

// The number must be within 0..72: outside it StarOf gives 0 and the index would be -1. Callers
// test the range first.
const Grade& GradeOf(int n) { return kGrades[StarOf(n) - 1]; }

int32_t Saturated(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Stops at the 32-bit maximum, because one more step would be signed overflow.
void Raise(int32_t& v) {
    if (v < std::numeric_limits<int32_t>::max()) ++v;
}

// An entry the role's list does not have counts as level 0, so a short list can hold back a
// checkpoint but cannot be read past its end.
int32_t LevelOf(const std::vector<core::LianTi>& entries, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < entries.size() ? entries[i].lv : 0;
}

}  // namespace

std::string NameOf(int n) { return InRoster(n) ? kNames[n] : ""; }

std::string ColoredName(int n) {
    if (!InRoster(n)) return "";
    return std::string("<color=") + GradeOf(n).colour + ">" + kNames[n] + "</color>";
}

std::string StarText(int n) {
    if (!InRoster(n)) return "";
    return std::string("<color=") + GradeOf(n).colour + ">" + std::to_string(StarOf(n)) +
           "星</color>";
}

int StarOf(int n) {
    if (!InRoster(n)) return 0;
    // Dog food borrows the 1-star grade for its colour and star text. RateOf leaves it out, so it
    // adds nothing to the bonus.
    if (n == 0) return 1;
    for (int s = 0; s < 9; ++s)
        if (n <= kGrades[s].last) return s + 1;
    return 0;
}

float RateOf(int n) { return n >= 1 && n <= kPets ? GradeOf(n).rate : 0.0f; }

// A grade starts one past the end of the grade before it: grade 2 gives 12 + 1 = 13.
int FirstOfGrade(int stars) { return stars <= 1 ? 1 : kGrades[stars - 2].last + 1; }
int LastOfGrade(int stars) { return kGrades[std::clamp(stars, 1, 9) - 1].last; }

int ScheduledGrade(int32_t before) {
    // Widened before adding, so a counter already at the 32-bit maximum does not overflow.
    const int64_t after = static_cast<int64_t>(before) + 1;
    for (const ScheduleRow& row : kSchedule)
        if (before % row.every == 0 && after >= row.from) return row.stars;
    return 0;
}

void SummonOnce(core::Kennel1& kennel, core::PetInfo& info, Yield& yield, engine::Random& random) {
    // The old value is kept because ScheduledGrade expects the counter before this summon, and the
    // next line raises it.
    const int32_t before = info.kennel;
    Raise(info.kennel);
    const int stars = ScheduledGrade(before);
    if (stars == 0) {
        Raise(kennel.gl);
        Raise(yield.gl);
        return;
    }
    const int count = LastOfGrade(stars) - FirstOfGrade(stars) + 1;
    // The draw has to stay below `count`. In grade 2 there are 11 pets, so draws 0..10 give pets
    // 23 down to 13.
    const int k = LastOfGrade(stars) - random.Range(0, count);
    Raise(kennel.P(k));
    Raise(yield.P(k));
}

ResultText ResultOf(const Yield& yield) {
    ResultText out;
    out.left = "召唤结果：\n";
    if (yield.gl >= 1) {
        out.left += ColoredName(0) + "   1星\n";
        // The break comes first here but last in the left text, whose title takes the first row.
        // This keeps each number beside its pet.
        out.right += "\n数量：" + std::to_string(yield.gl);
        ++out.lines;
    }
    for (int k = kPets; k >= 1; --k) {
        const int32_t copies = yield.p[static_cast<std::size_t>(k - 1)];
        // The stored value is one less than the copies shown: 0 reads as one copy, 2 as three, and
        // a negative value means none were drawn and gets no line.
        if (copies < 0) continue;
        out.left += ColoredName(k) + "   " + std::to_string(StarOf(k)) + "星\n";
        out.right += "\n数量：" + std::to_string(static_cast<int64_t>(copies) + 1);
        ++out.lines;
    }
    return out;
}

// Copies are a threshold over all levels and stay in the kennel; only the dog food is paid. Going
// from level 3 to 4 needs 5 x 4 = 20 copies held and takes 10 dog food. On Full and Short nothing
// changes.
LevelStep LevelUpOnce(core::Kennel1& kennel, int k) {
    if (k < 1 || k > kPets) return LevelStep::Short;
    int32_t& level = kennel.PL(k);
    if (level >= kMaxPetLevel) return LevelStep::Full;
    const int64_t need = static_cast<int64_t>(kCopiesPerLevel) * (static_cast<int64_t>(level) + 1);
    if (kennel.P(k) >= need && kennel.gl >= kFoodPerLevel) {
        kennel.gl -= kFoodPerLevel;
        ++level;
        return LevelStep::Raised;
    }
    return LevelStep::Short;
}

// The result can be negative, when fewer copies are held than the level accounts for.
int32_t SpareCopies(const core::Kennel1& kennel, int k) {
    if (k < 1 || k > kPets) return 0;
    const auto i = static_cast<std::size_t>(k - 1);
    return Saturated(static_cast<int64_t>(kennel.p[i]) -
                     static_cast<int64_t>(kCopiesPerLevel) * kennel.pl[i]);
}

int32_t TotalLevels(const core::Kennel1& kennel) {
    int64_t total = 0;
    for (int32_t level : kennel.pl) total += level;
    return Saturated(total);
}

float PetAtt(const core::Kennel1& kennel, int n) {
    if (n < 1 || n > kPets) return 0.0f;
    return static_cast<float>(kennel.pl[static_cast<std::size_t>(n - 1)]) * RateOf(n);
}

// With one 9-star pet at level 100 the sum is 100 x 0.018 = 1.8; a 9-star commander makes it 1.8 x
// 0.09 = 0.162, a fraction, before the assist factor. A commander number outside the roster has 0
// stars and brings the whole bonus to 0.
float PetBonus(const core::Kennel1& kennel, float assists) {
    float sum = 0;
    for (int n = 1; n <= kPets; ++n) sum += PetAtt(kennel, n);
    const float s = static_cast<float>(StarOf(kennel.curP));
    return assists * (sum * (s * 0.01f));
}

float TrainingNeed(int32_t level) {
    // From level 100 on every level needs the cap; the product is taken below it, where
    // 64 bits hold it.
    const int64_t need = std::min<int64_t>(std::min(level, 100), 100) * 5000000000LL;
    return static_cast<float>(need);
}

// Level 1 with 2e10 experience pays 5e9, then 1e10, and stops at level 3 with 5e9 left, below the
// 1.5e10 needed there.
void TrainingLevelUp(core::PetInfo& info) {
    // A damaged level below 1 would need nothing and level forever.
    if (info.petLV < 1) info.petLV = 1;
    const float cap = TrainingNeed(std::numeric_limits<int32_t>::max());
    while (info.petLV < std::numeric_limits<int32_t>::max()) {
        const float need = TrainingNeed(info.petLV);
        // Experience equal to the need stays unspent. Written as a negation, the test also ends
        // the loop when the experience is not a number.
        if (!(info.petExp > need)) break;
        if (need == cap && info.petExp > cap * 1024.0f) {
            // Past the cap every level needs the same: count them at once. One by one a
            // float this far above the need would not even shrink.
            const double e = info.petExp, c = cap;
            // Rounding up and taking one off keeps the strict rule of the loop: exactly 1025 caps
            // give 1024 levels and leave one full cap.
            const double levels = std::ceil(e / c) - 1;
            const double room =
                std::numeric_limits<int32_t>::max() - static_cast<double>(info.petLV);
            // Limiting to the room left keeps the cast below in range, even for infinite
            // experience.
            const double taken = std::min(levels, room);
            info.petLV = static_cast<int32_t>(info.petLV + taken);
            info.petExp = static_cast<float>(std::max(e - taken * c, 0.0));
            continue;
        }
        info.petExp -= need;
        ++info.petLV;
    }
}

float GemValue(float quality) {
    // Tested before the cast, and negated so that a quality that is not a number also gives 0. A
    // quality of 20.9 still reads the 20th value.
    if (!(quality >= 1) || !(quality < 21)) return 0.0f;
    return kGemValues[static_cast<int>(quality) - 1];
}

// Matches a part of the name, so extra text around it does no harm. An unknown name gets the
// factor 1.
float EssenceFactor(const std::string& name) {
    if (name.find("神级宝石精华") != std::string::npos) return 1;
    if (name.find("皇级宝石精华") != std::string::npos) return 2;
    if (name.find("帝级宝石精华") != std::string::npos) return 4;
    return 1;
}

int32_t DogFoodBudget(const core::Kennel1& kennel, const std::vector<core::LianTi>& entries) {
    int64_t budget = kennel.gl;
    for (int k = 1; k <= kPets; ++k) {
        const auto i = static_cast<std::size_t>(k - 1);
        if (kennel.pl[i] < kMaxPetLevel) continue;
        // A 3-star pet at level 100 with 510 copies adds 8 x (510 - 500) = 80. Below the top level
        // spare copies count for nothing.
        budget += (int64_t{1} << StarOf(k)) *
                  (static_cast<int64_t>(kennel.p[i]) - kMaxPetLevel * kCopiesPerLevel);
    }
    for (const core::LianTi& e : entries) budget -= static_cast<int64_t>(kTemperCost) * e.lv;
    return Saturated(budget);
}

// The checkpoint in TemperOnce lists the same three entries itself, so both places must agree.
bool GrowsLong(int entry) { return entry == 0 || entry == 2 || entry == 4; }

std::string TemperName(int entry) {
    return entry >= 0 && entry < kTemperEntries ? kTemperNames[entry] : "";
}

// The caps are tested before the budget, so a capped step reports a budget of 0. An entry out of
// range is Capped with an empty message, which lets the caller stay silent.
TemperResult TemperOnce(std::vector<core::LianTi>& entries, const core::Kennel1& kennel,
                        int entry) {
    TemperResult r;
    if (entry < 0 || entry >= kTemperEntries || static_cast<std::size_t>(entry) >= entries.size()) {
        r.step = TemperStep::Capped;
        return r;
    }
    const int32_t lv = entries[entry].lv;
    const std::string name = TemperName(entry);
    if (lv >= kShortTop && !GrowsLong(entry)) {
        r.step = TemperStep::Capped;
        r.message = "已经达到上限，无法继续升级";
        return r;
    }
    if (lv >= kLongTop) {
        r.step = TemperStep::Capped2;
        r.message = "已经达到上限2，无法继续升级";
        return r;
    }
    r.budget = DogFoodBudget(kennel, entries);
    // A budget of exactly 1000 is enough and is used up by the step.
    if (r.budget < kTemperCost) {
        r.step = TemperStep::NoFood;
        r.message = "升级" + name + "需消耗 " + std::to_string(r.budget) + "/1000 狗粮";
        return r;
    }
    const int32_t next = lv + 1;
    if (next % kCheckpoint == 0) {
        // Going from 19,999 to 20,000 asks for 10,000 in both other long entries. The first
        // checkpoint, at 10,000, asks for 0 and so lets ordinary levels through.
        const int32_t prev = std::max(next - kCheckpoint, 0);
        std::vector<int> others;
        for (int o : {0, 2, 4})
            if (o != entry) others.push_back(o);
        if (LevelOf(entries, others[0]) < prev || LevelOf(entries, others[1]) < prev) {
            r.step = TemperStep::Checkpoint;
            r.message = "<color=yellow>" + name + "</color>突破至" + std::to_string(next) +
                        "级需\n" + TemperName(others[0]) + "、" + TemperName(others[1]) + "均达到" +
                        std::to_string(prev) + "级";
            return r;
        }
    }
    // Raising the level is the payment: DogFoodBudget subtracts 1000 per level, so the next call
    // finds that much less. Taking dog food here as well would charge twice.
    entries[entry].lv = next;
    r.step = TemperStep::Raised;
    r.message = "<color=#00FF00>" + name + "</color> 成功升至" + std::to_string(next) + "级";
    return r;
}

std::string TemperText(const std::vector<core::LianTi>& entries, int entry) {
    if (entry < 0 || entry >= kTemperEntries || static_cast<std::size_t>(entry) >= entries.size())
        return "";
    const core::LianTi& e = entries[entry];
    const TemperShown& shown = kTemperShown[entry];
    // Fifteen digits hide binary rounding: level 3 x 0.3 shows as 0.9.
    const std::string value =
        shown.per > 0 ? General(static_cast<double>(e.lv) * shown.per, 15) : std::to_string(e.lv);
    return e.nick + "   Lv." + std::to_string(e.lv) + shown.verb + value + shown.suffix;
}

// The first slot costs 700 and the last, slot 34, costs 8044.
int32_t AssistCost(int slot) { return 700 + 216 * slot; }

std::string General(double value, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, value);
    return buf;
}

std::string Fixed(double value, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
}

}  // namespace pets
