// Using a bag item: the count rules, the gates tested before any unit is taken, the
// steps that take one unit each and apply the effect its name selects, and the closing
// summary. Every effect is chosen by the item's display name.
//
// Each effect first tests what it needs (a speed scroll its speed, a dungeon card the
// ingots of its harvest, a skill book that the skill is not already learned); only
// then is the step's unit taken. So a refusal never costs a unit and never follows a
// success tip.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/widgets.hpp"
#include "items/random_between.hpp"
#include "items/knapsack.hpp"

namespace items {

namespace {

services::Hub& Hub() { return services::Services().hub(); }

// A plain range test: ASCII digits alone pass, so the bytes of a Chinese character in a UTF-8 name
// do not count as digits.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `substr` clamps to the text's length, so a text shorter than `head` compares unequal instead of
// reading past its end.
bool StartsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

using items::RandomBetween;

// Drops the fraction toward zero, so 14400.28 reads "14400". The value has to lie within the
// int64_t range, because the cast is undefined beyond it.
std::string WholeText(float value) {
    return std::to_string(static_cast<int64_t>(std::trunc(value)));
}

// ApplyEffect turns a row into energy by `base`: 0 gives `amount` as it stands, 1 multiplies
// Excessenergy() by it, 2 multiplies Maxenergy() by it. A 0.5 row of base 2 with a maximum of 3000
// restores 1500. `code` goes to AddEnergy with the amount.
struct Food {
    const char* name;
    float amount;  // fixed amount, or the factor of `base`
    int base;      // 0 fixed, 1 regen, 2 maximum
    int32_t code;
};

constexpr Food kFoods[] = {
    {"面包", 1800.25f, 0, 128},    {"汉堡", 3600.26f, 0, 129},    {"炒面", 7200.27f, 0, 130},
    {"煎饼", 14400.28f, 0, 131},   {"烧鸡", 28800.29f, 0, 132},   {"牛排", 57600.21f, 0, 133},
    {"蛋炒饭", 14400.25f, 1, 134}, {"咖喱饭", 28800.25f, 1, 135}, {"青椒肉丝", 43200.25f, 1, 136},
    {"鱼香肉丝", 0.5f, 2, 137},    {"粽子", 0.6f, 2, 138},        {"饺子", 0.6f, 2, 138},
};

// `value` is the ingots of one note and `code` the number handed to AddYB. UseYB settles the whole
// count in one go, so the value is multiplied there and not by repeated steps.
struct Note {
    const char* name;
    int32_t value;
    int32_t code;
};

constexpr Note kNotes[] = {
    {"50元宝", 50, 108},       {"100元宝", 100, 109},       {"200元宝", 200, 110},
    {"500元宝", 500, 111},     {"502元宝", 502, 112},       {"1000元宝", 1000, 113},
    {"5000元宝", 5000, 114},   {"9999元宝", 9999, 115},     {"10000元宝", 10000, 116},
    {"10001元宝", 10001, 117}, {"500000元宝", 500000, 118}, {"1000000元宝", 1000000, 119},
};

// `spar` widens the draw: with it all 25 gem kinds can come up, without it kinds 18 to 22 are left
// out. `level` becomes the last part of the gem's id.
struct Stone {
    const char* name;
    int32_t level;
    bool spar;
};

// Levels 7 to 9 appear twice. The names written with "の" are separate items with the wider draw,
// so the exact spelling decides which row applies.
constexpr Stone kStones[] = {
    {"一级原石", 1, false},   {"二级原石", 2, false},  {"三级原石", 3, false},
    {"四级原石", 4, false},   {"五级原石", 5, false},  {"六级原石", 6, false},
    {"七级原石", 7, false},   {"八级原石", 8, false},  {"九级原石", 9, false},
    {"七级の原石", 7, true},  {"八级の原石", 8, true}, {"九级の原石", 9, true},
    {"混沌级原石", 10, true},
};

// Every gem a raw stone may yield (the library copies there are): the gem of kind k
// and level L is 9000000 + 1000 k + L, as GetStone draws it.
std::vector<core::Item> StoneGems(const Stone& st) {
    std::vector<core::Item> gems;
    for (int k = 1; k <= 25; ++k) {
        // GetStone moves draws 18 to 22 of a plain stone down to 8 to 12, so those kinds cannot
        // come out. Both ranges must change together, or StepAllowed weighs the bag against the
        // wrong gems.
        if (!st.spar && k >= 18 && k <= 22) continue;
        if (std::optional<core::Item> gem = services::Services().catalogue().GetItem(
                std::to_string(9000000 + 1000 * k + st.level), 1))
            gems.push_back(std::move(*gem));
    }
    return gems;
}

// A scroll works at exactly the speed `required` and sets `next`. Each row's `next` is the
// following row's `required` (1.5 to 2, 2 to 4, and so on up to 20), so the scrolls form a chain
// that cannot be skipped. A new row has to keep that link.
struct SpeedScroll {
    const char* name;
    float required;
    float next;
    const char* tip;
    const char* refusal;
};

constexpr SpeedScroll kSpeedScrolls[] = {
    {"卷轴·一级速度", 1.5f, 2, "战斗速度已开放至2倍", "当前等级无法使用\n该道具只能在1.5倍时使用"},
    {"卷轴·二级速度", 2, 4, "战斗速度已开放至4倍", "当前等级无法使用\n需要先使用1级速度卷轴"},
    {"卷轴·三级速度", 4, 6, "战斗速度已开放至6倍", "当前等级无法使用\n需要先使用2级速度卷轴"},
    {"卷轴·四级速度", 6, 8, "战斗速度已开放至8倍", "当前等级无法使用\n需要先使用3级速度卷轴"},
    {"卷轴·五级速度", 8, 10, "战斗速度已开放至10倍", "当前等级无法使用\n需要先使用4级速度卷轴"},
    {"卷轴·六级速度", 10, 12, "战斗速度已开放至12倍", "当前等级无法使用\n需要先使用5级速度卷轴"},
    {"卷轴·七级速度", 12, 14, "战斗速度已开放至14倍", "当前等级无法使用\n需要先使用6级速度卷轴"},
    {"卷轴·八级速度", 14, 16, "战斗速度已开放至16倍", "当前等级无法使用\n需要先使用7级速度卷轴"},
    {"卷轴·九级速度", 16, 20, "战斗速度已开放至20倍", "当前等级无法使用\n需要先使用8级速度卷轴"},
};

// `heart` and `slot` count from 1, as HeartOf and SlotOf expect. Together they name the one skill
// place that the book writes.
struct SkillBook {
    const char* name;
    int heart;  // 1 to 9
    int slot;   // 1 to 4
};

// Several books share a place, for example two at heart 2, slot 1. Learning one of them overwrites
// what the other put there.
constexpr SkillBook kSkillBooks[] = {
    {"技能·即死魔法", 1, 3}, {"技能·浮舟一掷", 1, 4}, {"技能·破坏", 2, 1},
    {"技能·不败佛指", 2, 1}, {"技能·碰瓷", 2, 2},     {"技能·摧心魔咒", 2, 2},
    {"技能·飞雪龙闪", 2, 3}, {"技能·偷窃", 2, 3},     {"技能·圣火圣隐", 2, 4},
    {"技能·醉仙神剑", 3, 1}, {"技能·断浪龙印", 3, 2}, {"技能·金光乍现", 3, 3},
    {"技能·春木之歌", 3, 4}, {"技能·鬼雾水刃", 4, 1}, {"技能·火蛇之舞", 4, 2},
    {"技能·土流大河", 4, 3}, {"技能·上苍之怒", 4, 4}, {"技能·摩诃无量", 5, 1},
    {"技能·驾轻就熟", 5, 2}, {"技能·化骨绵掌", 5, 3}, {"技能·天火燃穹", 5, 4},
    {"技能·炎龙无双", 6, 1}, {"技能·复活青炎", 6, 2}, {"技能·北冥神功", 7, 1},
    {"技能·耀阳蚀森", 7, 2}, {"技能·越战越勇", 7, 4}, {"技能·天罚", 8, 1},
    {"技能·真·天罚", 8, 1},  {"技能·化功大法", 8, 2}, {"技能·斗转星移", 8, 3},
    {"技能·棒打狗头", 8, 4}, {"技能·技能32", 8, 4},   {"技能·不死之身", 9, 1},
    {"技能·易筋锻骨", 9, 2}, {"技能·冰凝霜华", 9, 3},
};

// These go into the growing list `mo.skillList` under their full name, unlike the skill books,
// which fill fixed places under a name without its head.
constexpr const char* kSpellBooks[] = {
    "仙法·治疗术",   "仙法·天罚",  "仙法·麻痹",  "仙法·咸鱼跃击", "仙法·浮舟一掷",
    "仙法·越战越勇", "仙法·浮舟2", "仙法·浮舟3", "仙法·真天罚",   "仙法·圣疗术"};

// The order matters: index + 1 is the heart that the scroll teaches, so the first scroll belongs
// to heart1 and the last to heart9.
constexpr const char* kManualScrolls[] = {"心法·天机卷", "心法·玄心卷", "心法·秋水卷",
                                          "心法·逍遥卷", "心法·离殇卷", "心法·大雅卷",
                                          "心法·七星卷", "心法·阴阳卷", "心法·战神图录"};

// The index is the essence kind passed to OriginCounter, and kEssenceTips is read with the same
// index. The three orders must stay aligned.
constexpr const char* kEssences[] = {"力量の本质", "身法の本质", "生命の本质", "耐力の本质"};
constexpr const char* kEssenceTips[] = {"使用成功，力量素质得到提高", "使用成功，身法素质得到提高",
                                        "使用成功，生命素质得到提高", "使用成功，耐力素质得到提高"};
// Origins and their essence kind (0 strength, 1 agility, 2 life, 3 endurance).
struct Origin {
    const char* name;
    int kind;
    // The counter that each use lowers by one. UseItemGate compares it with a floor that sinks as
    // the role's level rises.
    int32_t core::MMOrpg::*allowance;
};
// The rows are not in kind order (life stands second, with kind 2), so code must read `kind` and
// not the row's position.
const Origin kOrigins[] = {
    {"力量の本源", 0, &core::MMOrpg::lb1},
    {"生命の本源", 2, &core::MMOrpg::lb2},
    {"身法の本源", 1, &core::MMOrpg::lb3},
    {"耐力の本源", 3, &core::MMOrpg::lb4},
};

// When several balls are equally scarce, "龙珠盲盒" gives the one that stands first here.
constexpr const char* kDragonBalls[] = {"一星龙珠", "二星龙珠", "三星龙珠", "四星龙珠",
                                        "五星龙珠", "六星龙珠", "七星龙珠"};

// `field` points to the counter in `p.mo` that one use raises by 1, so a new buff needs a row here
// and no new branch in ApplyEffect.
struct YearBuff {
    const char* name;
    int32_t core::MMOrpg::*field;
    const char* tip;
};
const YearBuff kYearBuffs[] = {
    {"兔年专属[普通]", &core::MMOrpg::TN1,
     "使用成功，获得兔年专属[普通]BUFF，兔年专属[普通]增加角色攻防血10%"},
    {"兔年专属[稀有]", &core::MMOrpg::TN2,
     "使用成功，获得兔年专属[稀有]BUFF，兔年专属[稀有]增加角色攻防血15%"},
    {"兔年专属[传说]", &core::MMOrpg::TN3,
     "使用成功，获得兔年专属[传说]BUFF，兔年专属[传说]增加角色攻防血20%"},
    {"兔年专属[史诗]", &core::MMOrpg::TN4,
     "使用成功，获得兔年专属[史诗]BUFF，兔年专属[史诗]增加角色攻防血25%"},
    {"兔年专属[唯一]", &core::MMOrpg::TN5,
     "使用成功，获得兔年专属[唯一]BUFF，兔年专属[唯一]增加角色攻防血30%"},
    {"兔年专属[神话]", &core::MMOrpg::TN6,
     "使用成功，获得兔年专属[神话]BUFF，兔年专属[神话]增加角色攻防血37%"},
    {"兔年专属[超脱]", &core::MMOrpg::TN7,
     "使用成功，获得兔年专属[超脱]BUFF，兔年专属[超脱]增加角色攻防血45%"},
    {"虎年专属[稀有]", &core::MMOrpg::HN1, "使用成功，获得虎年专属[稀有]BUFF"},
    {"虎年专属[传说]", &core::MMOrpg::HN2, "使用成功，获得虎年专属[传说]BUFF"},
    {"虎年专属[史诗]", &core::MMOrpg::HN3, "使用成功，获得虎年专属[史诗]BUFF"},
};

// Exact match on the row's `name`; the first hit wins and null means none. The result points into
// the table itself, which lets UseItemGate work out a scroll's row number by subtraction.
template <class T, std::size_t N>
const T* Lookup(const T (&table)[N], std::string_view name) {
    for (const T& row : table) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// The same search for plain name lists. The index counts from 0 and -1 means none, so callers test
// for `>= 0`.
template <std::size_t N>
int IndexOf(const char* const (&table)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i) {
        if (name == table[i]) return static_cast<int>(i);
    }
    return -1;
}

// `index` runs from 1 to 9 and is not checked; another value reads outside the array. The
// reference leads into the role itself, so what is written through it stays.
core::Heart& HeartOf(core::Player& p, int index) {
    core::Heart* hearts[] = {&p.heart1, &p.heart2, &p.heart3, &p.heart4, &p.heart5,
                             &p.heart6, &p.heart7, &p.heart8, &p.heart9};
    return *hearts[index - 1];
}

// `slot` runs from 1 to 4, unchecked like the index of HeartOf.
core::Skill& SlotOf(core::Heart& h, int slot) {
    core::Skill* slots[] = {&h.skill1, &h.skill2, &h.skill3, &h.skill4};
    return *slots[slot - 1];
}

// Essences and origins of one kind raise the same counter, which is why the limit of 160 can
// separate the two. Any kind outside 0 to 2 lands on endurance.
int32_t& OriginCounter(core::Player& p, int kind) {
    switch (kind) {
        case 0:
            return p.strongOrigin;
        case 1:
            return p.bodyOrigin;
        case 2:
            return p.heathOrigin;
        default:
            return p.enduranceOrigin;
    }
}

// Compares full names, including the "仙法·" head, because StudySkill2 stores them that way.
bool HasSpell(const core::Player& p, std::string_view name) {
    return std::any_of(p.mo.skillList.begin(), p.mo.skillList.end(),
                       [&](const core::Skill& s) { return s.nickName == name; });
}

// The spell a spell book needs in the list first, or null.
const char* SpellNeeded(std::string_view book) {
    // The advanced spell replaces its forerunner: StepAllowed demands the forerunner and
    // StudySkill2 removes it from the list.
    if (book == "仙法·真天罚") return "仙法·天罚";
    if (book == "仙法·圣疗术") return "仙法·治疗术";
    return nullptr;
}

// The gift level named by "首充礼包" (0) or "VIPn礼包"; -1 for other names.
int VipGiftLevel(std::string_view name) {
    if (name == "首充礼包") return 0;
    // Sizes are in UTF-8 bytes: "VIP" takes 3 and "礼包" takes 6, so a name of 9 bytes or fewer has
    // no room for a digit.
    if (!StartsWith(name, "VIP") || name.size() <= 9) return -1;
    std::string_view tail = name.substr(name.size() - 6);
    if (tail != "礼包") return -1;
    // What lies between head and tail. "VIP12礼包" has 11 bytes, so 11 - 9 = 2 bytes from position 3
    // give "12".
    std::string digits(name.substr(3, name.size() - 9));
    if (digits.empty() || digits.size() > 2 || !std::all_of(digits.begin(), digits.end(), IsDigit))
        return -1;
    int level = std::atoi(digits.c_str());
    // Levels outside 1 to 13 count as no gift at all; "VIP14礼包" gives -1.
    return level >= 1 && level <= 13 ? level : -1;
}

// The level of "n级黄昏礼包", 1 to 9; -1 for other names.
int DuskLevel(std::string_view name) {
    // With the byte length fixed, the first byte is the only part that can vary, so a two-digit
    // level such as "10级黄昏礼包" is refused here.
    if (name.size() != std::string_view("1级黄昏礼包").size()) return -1;
    if (name.substr(1) != "级黄昏礼包") return -1;
    char c = name[0];
    return c >= '1' && c <= '9' ? c - '0' : -1;
}

// The portrait number of "易容丹100" to "易容丹149" and "易容丹200" to "易容丹249";
// 0 for the random pill, -1 for other names.
int PortraitPill(std::string_view name) {
    constexpr std::string_view head = "易容丹";
    if (!StartsWith(name, head)) return -1;
    std::string_view tail = name.substr(head.size());
    // The bare name is the random pill. Its 0 is a valid answer, so callers must test `>= 0` and
    // not for truth.
    if (tail.empty()) return 0;
    if (tail.size() != 3 || !std::all_of(tail.begin(), tail.end(), IsDigit)) return -1;
    int number = std::atoi(std::string(tail).c_str());
    // Two ranges of fifty: 100 to 149 and 200 to 249. "易容丹150" has the right form but still gives
    // -1.
    if ((number >= 100 && number <= 149) || (number >= 200 && number <= 249)) return number;
    return -1;
}

using Days = std::chrono::sys_days;

// Zero-padded as in "2024-03-05". The sign-in list is searched by comparing such texts, so the
// same day must produce the same characters.
std::string DateText(Days day) {
    std::chrono::year_month_day d{day};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()),
                  static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
    return text;
}

// Reads back what DateText writes. An empty or malformed text gives none, and so does a day
// missing from the calendar, such as 2023-02-30.
std::optional<Days> ParseDate(const std::string& text) {
    int y = 0;
    unsigned m = 0, d = 0;
    if (std::sscanf(text.c_str(), "%d-%u-%u", &y, &m, &d) != 3) return std::nullopt;
    std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m},
                                    std::chrono::day{d}};
    if (!ymd.ok()) return std::nullopt;
    return Days{ymd};
}

// The day comes from the cloud service's `nowtime`, with the time of day cut off so that day
// arithmetic stays whole.
Days GameToday() {
    auto now = services::Services().cloud().nowtime();
    return Days{std::chrono::floor<std::chrono::days>(now).time_since_epoch()};
}

// The whole number typed into the detail view's count field; 0 for no number.
int64_t TypedCount() {
    // The node or its input field may be absent when the detail view is not there; that counts as
    // no number.
    engine::Node* node = services::Services().screen().FindNode("ShowObject/Content/InputField");
    auto* field = node ? node->GetComponent<engine::InputField>() : nullptr;
    if (!field) return 0;
    const std::string& text = field->text();
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    // `strtoll` skips leading blanks but leaves `end` at the start when it finds no digits.
    // Trailing blanks pass, while "12a" gives 0. A negative number comes back as it is, and
    // UseItem raises it to 1.
    if (end == text.c_str()) return 0;
    while (*end == ' ') ++end;
    if (*end != '\0') return 0;
    return v;
}

}  // namespace

// --- Bulk operations -------------------------------------------------------------------

void Knapsack::UseYB(std::string& _tip, int32_t count, int32_t& usecount, core::Item& item,
                     int32_t why) {
    // The amount is worked out in 64 bits; a use that would pass what one grant can
    // carry takes only the notes that fit, and the rest stay in the bag.
    constexpr int64_t kMaxGrant = std::numeric_limits<int32_t>::max();
    int64_t n = usecount;
    // For the 500000 note, 2147483647 / 500000 = 4294, so at most 4294 notes are used at once for
    // 2,147,000,000 ingots. The test for a positive `count` also keeps the division away from
    // zero.
    if (count > 0 && n * count > kMaxGrant) n = kMaxGrant / count;
    const int64_t amount = n * count;
    _tip = "元宝+" + std::to_string(amount);
    core::LiveRole::Get().AddYB(static_cast<float>(amount), why);
    // UseItem's step has already taken one unit, so n - 1 are taken here and a use of one takes
    // nothing more.
    if (n > 1) AddItem(item, false, static_cast<int32_t>(n - 1), 0);
    // `consumed_` carries the true number back to UseItem, since fewer notes than asked for may
    // have been used.
    consumed_ = static_cast<int32_t>(n);
    usecount = 0;
}

void Knapsack::UseScore(std::string& _tip, int32_t count, int32_t& usecount, core::Item& item) {
    // Exactly the units asked for: one already taken by the step, the rest here.
    const int64_t n = usecount;
    // The tip names no figure; the score added is n x count, so 30 cards worth 100 each add 3000.
    _tip = "使用成功，VIP积分增加";
    core::Player& p = core::LiveRole::Get();
    p.Vipscore2(p.Vipscore2() + static_cast<double>(n * count));
    // UpdateVIP runs after the new score is stored, so it works from the raised value.
    p.UpdateVIP(0);
    if (n > 1) AddItem(item, false, static_cast<int32_t>(n - 1), 0);
    consumed_ = static_cast<int32_t>(n);
    usecount = 0;
}

bool Knapsack::UseStone(std::string& _tip, int32_t count, int32_t& usecount, core::Item& item,
                        bool why) {
    // `count` is the stone's level here and `why` the spar flag, both passed on to GetStone. The
    // number of stones comes from `usecount`.
    const int32_t n = usecount;
    std::optional<core::Item> gem = GetStone(count, why, n);
    // The gems go in before the other n - 1 stones come out, so a refusal has one stone to return
    // and not n.
    if (!gem || !AddItem(*gem, true, n, 0)) {
        // Nothing was granted: the step's unit goes back into the bag.
        if (!gem) Hub().QuestionLog(29, "未知物品");
        AddItem(item, true, 1, 0);
        usecount = 0;
        return false;
    }
    // One gem kind is granted n times: ten stones give ten copies of the same gem, not ten
    // separate draws.
    _tip = "使用成功，获得" + Hub().GetQualityColor(*gem) + "*" + std::to_string(n);
    if (n > 1) AddItem(item, false, n - 1, 0);
    consumed_ = n;
    usecount = 0;
    return true;
}

std::optional<core::Item> Knapsack::GetStone(int32_t lv, bool spar, int32_t uc) {
    // One draw serves the whole use.
    int k = RandomBetween(1, 25);
    // A plain stone's draws 18 to 22 become 8 to 12, so those five kinds are twice as likely for
    // it as its other kinds. A level 3 stone that draws 20 asks for gem 9010003, while a level 7
    // spar stone that draws 20 asks for 9020007.
    if (!spar && k >= 18 && k <= 22) k -= 10;
    std::optional<core::Item> gem =
        services::Services().catalogue().GetItem(std::to_string(9000000 + 1000 * k + lv), 1);
    // The dialog belongs to a single stone. A larger use relies on the closing summary of UseItem.
    if (gem && uc == 1) {
        Hub().ShowTip("打开" + std::to_string(lv) + "级" + (spar ? "の" : "") + "原石获得" +
                      Hub().GetQualityColor(*gem));
    }
    return gem;
}

// Pays out a dungeon's harvest without the fight. `lim` 3 costs 136000 ingots, 6 costs 576000, and
// another value costs nothing and grants one plain harvest. The charge comes before the grants,
// and too few ingots end the call with nothing changed.
bool Knapsack::ADDCOPY(int32_t lim) {
    int64_t c = 0;
    int64_t b = 1;
    if (lim == 3) {
        c = 136000;
        b = 2;
    } else if (lim == 6) {
        c = 576000;
        b = 3;
    }
    core::Player& p = core::LiveRole::Get();
    if (p.yB() < static_cast<float>(c)) {
        Hub().ShowTip("元宝不足");
        return false;
    }
    p.AddYB(static_cast<float>(-c), 104);
    struct Grant {
        const char* id;
        int32_t units;
    };
    // Units for one harvest. They are multiplied by `times`, so with `lim` 6 the first row grants
    // 178 x 6 = 1068.
    static constexpr Grant kHarvest[] = {
        {"6001565", 178}, {"6001229", 208}, {"6001230", 71}, {"6001333", 972}, {"6001334", 1},
        {"6001335", 1},   {"6001336", 13},  {"6001337", 30}, {"6001263", 2},   {"6001262", 2},
        {"6001292", 2},   {"6001283", 2},   {"6001257", 1},  {"6001256", 1},   {"6001255", 1},
        {"6001254", 1},   {"6001400", 1},
    };
    const int32_t times = lim == 3 || lim == 6 ? lim : 1;
    for (const Grant& g : kHarvest) AddITEM(g.id, g.units * times);
    // Experience and gold follow `b`, not `times`: a sixfold item harvest brings three times the
    // experience, 540,000,000,000. The sums pass 32 bits, hence the 64-bit factors.
    p.AddExp(static_cast<float>(b * 180000000000LL), -1);
    p.AddGold(static_cast<float>(b * 31200000000LL), -1);
    Hub().ShowRollTip("输入数量大于1时可以直接获得副本内掉落的物品");
    services::Services().screen().UpdateTopUI(false, false);
    return true;
}

// --- The use ----------------------------------------------------------------------------

bool Knapsack::UseItemGate(const core::Item& item) {
    core::Player& p = core::LiveRole::Get();
    const std::string& name = item.nickName;
    if (const SpeedScroll* s = Lookup(kSpeedScrolls, name)) {
        // Comparing floats for equality works because the speeds in the table, 1.5 and whole
        // numbers, are exact in binary.
        if (p.Fightspeed() != s->required) {
            // The pointer difference is the row number. Rows 0 to 4 are the scrolls of levels 1 to
            // 5, which get the advice to recycle them instead of the usual refusal.
            const bool early = s - kSpeedScrolls < 5;
            Hub().ShowTip(
                early ? "当前版本默认10倍速，所以1-5级速度卷轴就可以回收了，点击洞府》修复》回收"
                      : s->refusal);
            return false;
        }
        return true;
    }
    if (name == "三纹清灵丹" && p.mo.maxExp >= 50) {
        Hub().ShowTip("最多可使用500颗");
        return false;
    }
    if (name == "五行潜能丹") {
        // Shown as information at every tenth pill, 0 included; it does not stop the use. The
        // refusal is the next test.
        if (p.fiveP % 10 == 0)
            Hub().ShowTip("已经使用" + std::to_string(p.fiveP) + "\n最多只能使用70个");
        if (p.fiveP > 69) {
            Hub().ShowTip("最多只能使用70个");
            return false;
        }
        return true;
    }
    if (int level = VipGiftLevel(name); level >= 0) {
        // With `true` the package is only weighed against the free places and nothing is granted.
        return OpenVIPGift(level, true);
    }
    if (int kind = IndexOf(kEssences, name); kind >= 0) {
        if (OriginCounter(p, kind) == 160) {
            Hub().ShowTip("本质160以上需要在仙界商店购买本源才能使用");
            return false;
        }
        return services::Services().fight().CheckMaxOri(p, kind);
    }
    if (const Origin* o = Lookup(kOrigins, name)) {
        // Origins take over where essences end: below 160 in the matching counter the player is
        // sent back to essences.
        if (OriginCounter(p, o->kind) < 160) {
            Hub().ShowTip("力量本质吃满160个才能吃本源");
            return false;
        }
        // Rounds the level down to a step of 50, and every step above 500 lowers the floor by 20.
        // Level 560 gives B = 550 and a = -20 x 50 / 50 = -20, so the allowance may sink to -20
        // before the refusal. Below level 550 the floor is 0.
        const int32_t B = static_cast<int32_t>(std::trunc(p.level)) / 50 * 50;
        const int32_t a = B >= 500 ? -20 * (B - 500) / 50 : 0;
        if (!(p.mo.*(o->allowance) > a)) {
            Hub().ShowTip("每次突破可使用20个本源");
            return false;
        }
        return true;
    }
    // Skill books, spell books and manual scrolls ask the same as every step does.
    if (StartsWith(name, "技能·") || IndexOf(kSpellBooks, name) >= 0 ||
        IndexOf(kManualScrolls, name) >= 0) {
        // The count 0 is harmless, because no book or scroll branch of StepAllowed reads it.
        return StepAllowed(item, 0);
    }
    return true;
}

// Serves both halves of a step: with `check` it only answers whether the book may be learned,
// without it the skill is written as well. StepAllowed makes the first call before the unit is
// taken and ApplyEffect the second.
bool Knapsack::StudySkill(core::Skill& skill, const core::Item& nick, bool check) {
    core::Player& p = core::LiveRole::Get();
    // A `targetCount` of -1 is open to every `art`; another value must equal the role's own.
    if (skill.targetCount != -1 && skill.targetCount != static_cast<int32_t>(p.art)) {
        Hub().ShowRollTip("无法学习其他门派的技能");
        return false;
    }
    std::string name = nick.nickName;
    constexpr std::string_view head = "技能·";
    // Slots store the name without its head, so the head must go before the comparison below, or a
    // learned skill would not be recognised.
    if (StartsWith(name, head)) name = name.substr(head.size());
    if (skill.use && skill.nickName == name) {
        Hub().ShowRollTip("无需重复学习");
        return false;
    }
    if (check) return true;
    Hub().ShowRollTip("恭喜你学会了" + nick.nickName);
    // Overwrites whatever skill the place held. `main` is set for names with "真·", so "技能·真·天罚"
    // sets it and "技能·天罚" clears it.
    skill.nickName = name;
    skill.use = true;
    skill.introduce = nick.introduce;
    skill.main = name.find("真·") != std::string::npos;
    return true;
}

void Knapsack::StudySkill2(const core::Item& item) {
    core::Player& p = core::LiveRole::Get();
    // The forerunner leaves the list before the new spell enters, so the advanced spell takes its
    // place instead of standing beside it.
    if (const char* needed = SpellNeeded(item.nickName)) {
        auto it = std::find_if(p.mo.skillList.begin(), p.mo.skillList.end(),
                               [&](const core::Skill& s) { return s.nickName == needed; });
        if (it != p.mo.skillList.end()) p.mo.skillList.erase(it);
    }
    core::Skill spell;
    spell.nickName = item.nickName;
    spell.level = 1;
    spell.use = true;
    p.mo.skillList.push_back(spell);
    Hub().ShowRollTip("恭喜你学会了" + Hub().GetQualityColor(item));
}

// The test before each unit. `n` is the count of the whole use, not the step's number; only the
// dungeon card reads it. Room and speed are asked again at every step because the step before may
// have changed them.
bool Knapsack::StepAllowed(const core::Item& item, int32_t n) {
    core::Player& p = core::LiveRole::Get();
    const std::string& name = item.nickName;
    // What a step grants must find its place before its unit is taken: the bag would
    // drop it otherwise, and the unit with it.
    if (const Stone* st = Lookup(kStones, name)) {
        // A use grants a single gem kind, so one free place is the most it can need. When the bag
        // already holds a stack of every possible gem, it needs none.
        return HasRoomFor(std::min<int64_t>(1, NewStacks(StoneGems(*st))), "背包已满，还需要");
    }
    if (int level = VipGiftLevel(name); level >= 0) return OpenVIPGift(level, true);
    if (DuskLevel(name) >= 0) return DuskFits();
    if (const SpeedScroll* s = Lookup(kSpeedScrolls, name)) {
        if (p.Fightspeed() != s->required) {
            Hub().ShowTip(s->refusal);
            return false;
        }
        return true;
    }
    if (name == "三纹清灵丹" && p.mo.maxExp >= 50) {
        // The cap holds for every unit, not only for the first.
        Hub().ShowTip("最多可使用500颗");
        return false;
    }
    if (name == "副本重置卡" && n > 1 && (n == 3 || n == 6) && p.level > 240) {
        core::Item* stack = FindItem(name);
        // The unit has not been taken yet, so one is deducted to match what ApplyEffect will count
        // after the taking. With n = 3 a stack of 5 leaves 4, which is above 3, and the harvest
        // applies; a stack of 4 leaves 3 and the card just resets the dungeons.
        const float left = stack ? stack->Count() - 1 : 0;
        // These prices must equal those in ADDCOPY. ApplyEffect ignores ADDCOPY's result and
        // relies on this test to refuse before the card is gone.
        const float cost = n == 3 ? 136000.0f : 576000.0f;
        if (left > static_cast<float>(n) && p.yB() < cost) {
            Hub().ShowTip("元宝不足");
            return false;
        }
        return true;
    }
    if (StartsWith(name, "技能·")) {
        const SkillBook* book = Lookup(kSkillBooks, name);
        if (!book) return false;
        core::Skill& slot = SlotOf(HeartOf(p, book->heart), book->slot);
        // Both 天罚 books write this one place. Refusing whenever it is in use also stops the plain
        // book from overwriting the stronger skill.
        if (name == "技能·天罚" && p.heart8.skill1.use) {
            Hub().ShowRollTip("已经学会了天罚");
            return false;
        }
        if (name == "技能·真·天罚" && !p.heart8.skill1.use) {
            Hub().ShowRollTip("需要先学会天罚");
            return false;
        }
        // `true` asks without learning, so no success tip appears before the unit is taken.
        return StudySkill(slot, item, true);
    }
    if (IndexOf(kSpellBooks, name) >= 0) {
        if (const char* needed = SpellNeeded(name); needed && !HasSpell(p, needed)) {
            Hub().ShowTip(std::string("需要先学习 ") + needed);
            return false;
        }
        return true;
    }
    if (int m = IndexOf(kManualScrolls, name); m >= 0) return p.LearnHeart(HeartOf(p, m + 1), true);
    return true;
}

// Decides whether UseItem starts at all. It has to agree with ApplyEffect: a name accepted here
// without a branch there would lose its unit and return Step::None. "神壕礼包" is the exception, since
// UseItem hands it to OpenShenHao first.
bool Knapsack::HasEffect(std::string_view name) {
    if (Lookup(kFoods, name) || Lookup(kNotes, name) || Lookup(kStones, name) ||
        Lookup(kYearBuffs, name) || Lookup(kSpeedScrolls, name) || Lookup(kSkillBooks, name) ||
        Lookup(kOrigins, name)) {
        return true;
    }
    if (IndexOf(kSpellBooks, name) >= 0 || IndexOf(kManualScrolls, name) >= 0 ||
        IndexOf(kEssences, name) >= 0) {
        return true;
    }
    if (VipGiftLevel(name) >= 0 || DuskLevel(name) >= 0 || PortraitPill(name) >= 0) return true;
    static constexpr std::string_view kOthers[] = {
        "vip积分卡",  "VIP积分卡",      "五行潜能丹",     "藏天丹",     "神行の散",  "秘境刷新卡",
        "BOSS刷新卡", "签到重置卡",     "副本重置卡",     "纳戒",       "浮舟袋",    "玄灵丹",
        "天灵丹",     "攻击秘术",       "三纹清灵丹",     "五行金刚符", "药尘丹2级", "药尘丹3级",
        "药尘丹4级",  "50颗阴阳玄龙丹", "10颗阴阳玄龙丹", "龙珠盲盒",   "黄金月卡",  "钻石月卡",
        "转性丹",     "更名卡",         "门派邀请函",     "门派转换令", "神壕礼包"};
    return std::find(std::begin(kOthers), std::end(kOthers), name) != std::end(kOthers);
}

// Wider than what HasEffect accepts: the seven dragon balls and "阴阳玄龙丹" are listed too, which
// effects grant by name. The gift, dusk and portrait names are built from the same ranges that
// VipGiftLevel, DuskLevel and PortraitPill read.
std::vector<std::string> Knapsack::EffectNames() {
    std::vector<std::string> names;
    for (const Food& f : kFoods) names.push_back(f.name);
    for (const Note& n : kNotes) names.push_back(n.name);
    for (const Stone& s : kStones) names.push_back(s.name);
    for (const YearBuff& y : kYearBuffs) names.push_back(y.name);
    for (const SpeedScroll& s : kSpeedScrolls) names.push_back(s.name);
    for (const SkillBook& b : kSkillBooks) names.push_back(b.name);
    for (const Origin& o : kOrigins) names.push_back(o.name);
    for (const char* n : kSpellBooks) names.push_back(n);
    for (const char* n : kManualScrolls) names.push_back(n);
    for (const char* n : kEssences) names.push_back(n);
    for (const char* n : kDragonBalls) names.push_back(n);
    names.push_back("首充礼包");
    for (int i = 1; i <= 13; ++i) names.push_back("VIP" + std::to_string(i) + "礼包");
    for (int i = 1; i <= 9; ++i) names.push_back(std::to_string(i) + "级黄昏礼包");
    names.push_back("易容丹");
    for (int i = 100; i <= 149; ++i) names.push_back("易容丹" + std::to_string(i));
    for (int i = 200; i <= 249; ++i) names.push_back("易容丹" + std::to_string(i));
    for (const char* n :
         {"vip积分卡",      "VIP积分卡",  "五行潜能丹", "藏天丹",     "神行の散",
          "秘境刷新卡",     "BOSS刷新卡", "签到重置卡", "副本重置卡", "纳戒",
          "浮舟袋",         "玄灵丹",     "天灵丹",     "攻击秘术",   "三纹清灵丹",
          "五行金刚符",     "药尘丹2级",  "药尘丹3级",  "药尘丹4级",  "50颗阴阳玄龙丹",
          "10颗阴阳玄龙丹", "阴阳玄龙丹", "龙珠盲盒",   "黄金月卡",   "钻石月卡",
          "转性丹",         "更名卡",     "门派邀请函", "门派转换令", "神壕礼包"}) {
        names.push_back(n);
    }
    return names;
}

// Applies one step after its unit has left the bag. The result steers UseItem: PerUnit lets the
// loop go on, Single ends it after one unit, Bulk says the whole count is settled and left in
// `consumed_`, and Refused ends the use. `n` is passed by reference because the bulk methods set
// it to 0.
Knapsack::Step Knapsack::ApplyEffect(core::Item& item, int32_t& n, std::string& tip) {
    core::Player& p = core::LiveRole::Get();
    services::GameServices& s = services::Services();
    // A copy, so the name stays valid whatever the effect does to `item` or to the bag.
    const std::string name = item.nickName;

    if (const Food* f = Lookup(kFoods, name)) {
        float amount = f->amount;
        if (f->base == 1) amount = p.Excessenergy() * f->amount;
        if (f->base == 2) amount = p.Maxenergy() * f->amount;
        p.AddEnergy(amount, f->code);
        tip = "恢复精力" + WholeText(amount) + "点";
        return Step::PerUnit;
    }
    if (const Note* note = Lookup(kNotes, name)) {
        UseYB(tip, note->value, n, item, note->code);
        return Step::Bulk;
    }
    if (name == "vip积分卡" || name == "VIP积分卡") {
        UseScore(tip, name == "vip积分卡" ? 1 : 100, n, item);
        return Step::Bulk;
    }
    if (const Stone* st = Lookup(kStones, name)) {
        return UseStone(tip, st->level, n, item, st->spar) ? Step::Bulk : Step::Refused;
    }
    if (const YearBuff* y = Lookup(kYearBuffs, name)) {
        p.mo.*(y->field) += 1;
        tip = y->tip;
        return Step::Single;
    }
    if (name == "五行潜能丹") {
        p.fiveP += 1;
        tip = "使用成功";
        return Step::Single;
    }
    if (name == "藏天丹") {
        p.exchangeE = true;
        tip = "神装兑换次数已经重置";
        return Step::Single;
    }
    if (name == "神行の散") {
        p.quickFight = true;
        tip = "使用成功，战斗速度大幅提升";
        return Step::Single;
    }
    if (name == "秘境刷新卡" || name == "BOSS刷新卡") {
        if (name == "秘境刷新卡") {
            p.ResetSecret();
            tip = "秘境刷新时间已经重置";
        } else {
            p.ResetBoss();
            tip = "BOSS刷新时间已经重置";
        }
        s.screen().SelectDownFuction("Fight");
        return Step::Single;
    }
    if (name == "签到重置卡") {
        p.mo.LJDAY += 1;
        const Days today = GameToday();
        auto& list = p.log.signlist;
        auto it = std::find(list.begin(), list.end(), DateText(today));
        if (it != list.end()) list.erase(it);
        // Today's entry is swapped for a day 2000 days back, so today can be signed again while
        // the list keeps its length.
        list.push_back(DateText(today - std::chrono::days(2000)));
        s.screen().SelectDownFuction("Role");
        tip = "使用成功，签到已经重置";
        return Step::Single;
    }
    if (name == "副本重置卡") {
        core::Item* stack = FindItem(name);
        // The step's card is already gone, so the count is used as it stands, unlike in
        // StepAllowed. A stack that vanished with its last card counts as 0.
        const float left = stack ? stack->Count() : 0;
        if (n > 1 && left > static_cast<float>(n) && p.level > 240) {
            if (n == 3 || n == 6) {
                ADDCOPY(n);
                tip = "输入数量大于1时可以直接获得副本内掉落的物品";
            } else {
                p.ResetCopy();
                s.screen().SelectDownFuction("Fight");
                s.panels().Open("Role", {{}, "Blessing"});
                tip = "副本次数已经重置";
            }
        } else {
            p.ResetCopy();
            s.screen().SelectDownFuction("Fight");
            tip = "副本次数已经重置";
        }
        return Step::Single;
    }
    if (int kind = IndexOf(kEssences, name); kind >= 0) {
        OriginCounter(p, kind) += 1;
        tip = kEssenceTips[kind];
        return Step::Single;
    }
    if (const Origin* o = Lookup(kOrigins, name)) {
        // Lowers the allowance and raises the counter together; the gate reads both before the
        // next origin.
        p.mo.*(o->allowance) -= 1;
        OriginCounter(p, o->kind) += 1;
        s.screen().UpdateTopUI(true, true);
        tip = kEssenceTips[o->kind];
        return Step::Single;
    }
    if (name == "纳戒") {
        p.log.maxBagCount += 5;
        tip = "使用成功装备存储上限+5";
        return Step::PerUnit;
    }
    if (name == "浮舟袋") {
        p.log.maxItemBagCount += 5;
        tip = "使用成功杂物存储上限+5";
        return Step::PerUnit;
    }
    if (name == "玄灵丹") {
        p.mo.HJRound += 1;
        tip = "使用成功，当前幻境战斗回合数为:" + std::to_string(p.mo.HJRound);
        return Step::PerUnit;
    }
    if (name == "天灵丹") {
        p.mo.soarCount += 1;
        tip = "使用成功，当前仙界战斗回合数为:" + std::to_string(p.mo.soarCount);
        return Step::PerUnit;
    }
    if (name == "攻击秘术") {
        p.mo.ajms += 1;
        Hub().ShowRollTip("当前攻击秘术数量：" + std::to_string(p.mo.ajms));
        return Step::PerUnit;
    }
    if (name == "三纹清灵丹") {
        p.mo.maxExp += 0.1f;
        p.CountMaxExp();
        // `maxExp` is a factor, so 1 stands for no increase and 1.5 is shown as 50%.
        tip = "使用成功，当前累计增加经验上限共" + WholeText(p.mo.maxExp * 100 - 100) +
              "%\n最多可使用500颗增加5000%";
        return Step::PerUnit;
    }
    if (name == "五行金刚符") {
        p.log3.a1 += 0.0001f;
        return Step::PerUnit;
    }
    if (name == "药尘丹2级" || name == "药尘丹3级" || name == "药尘丹4级") {
        tip = name == "药尘丹2级"   ? "使用成功，药鼎经验+200"
              : name == "药尘丹3级" ? "使用成功，药鼎经验+500"
                                    : "使用成功，药鼎经验+1000";
        return Step::PerUnit;
    }
    if (name == "50颗阴阳玄龙丹" || name == "10颗阴阳玄龙丹") {
        const int32_t units = name[0] == '5' ? 50 : 10;
        std::optional<core::Item> pill = s.catalogue().GetItem("阴阳玄龙丹", 0);
        AddItem(pill ? &*pill : nullptr, true, units, 0);
        tip = "使用成功，得到" + std::to_string(units) + "颗阴阳玄龙丹";
        return Step::PerUnit;
    }
    if (name == "龙珠盲盒") {
        int best = 0;
        float least = std::numeric_limits<float>::infinity();
        for (int i = 0; i < 7; ++i) {
            core::Item* ball = FindItem(kDragonBalls[i]);
            const float amount = ball ? ball->Count() : 0;
            // A missing ball counts as 0, and the strict comparison keeps the earlier ball on a
            // tie. With amounts 2, 0, 1, 0 at the start the second ball is given. Starting from
            // infinity lets the first ball set the mark.
            if (amount < least) {
                least = amount;
                best = i;
            }
        }
        std::optional<core::Item> ball = s.catalogue().GetItem(kDragonBalls[best], 0);
        if (ball) {
            AddItem(*ball, true, 1, 0);
            Hub().ShowRollTip("打开龙珠盲盒，获得 " + Hub().GetQualityColor(*ball) + "*1");
        }
        return Step::PerUnit;
    }
    if (name == "黄金月卡" || name == "钻石月卡") {
        const bool gold = name == "黄金月卡";
        // `start` and `end` are references into the role's log, so the old dates must be read
        // before the new ones are stored.
        std::string& start = gold ? p.log.vipstartdate30 : p.log.vipstartdate60;
        std::string& end = gold ? p.log.vipenddate30 : p.log.vipenddate60;
        const Days today = GameToday();
        int64_t carried = 0;
        if (!end.empty()) {
            auto from = ParseDate(start);
            auto to = ParseDate(end);
            if (from && to) carried = (*to - (*from + std::chrono::days(1))).count();
        }
        // A card that has already run out carries nothing; it never shortens the new one.
        carried = std::max<int64_t>(carried, 0);
        end = DateText(today + std::chrono::days(carried + 31));
        start = DateText(today);
        (gold ? p.cardlv : p.cardLV) = true;
        const int32_t notes = gold ? 10 : 20;
        std::optional<core::Item> note = s.catalogue().GetItem("10000元宝", 0);
        AddItem(note ? &*note : nullptr, true, notes, 0);
        Hub().ShowRollTip(std::string(gold ? "得到黄金月卡奖励【" : "得到钻石月卡奖励【") +
                          "10000元宝" + "】*" + std::to_string(notes));
        tip = gold ? "黄金月卡开通成功" : "钻石月卡开通成功";
        return Step::PerUnit;
    }
    if (name == "转性丹") {
        s.identity().ChangeSex();
        return Step::PerUnit;
    }
    if (name == "更名卡") {
        s.identity().ChangenickName();
        return Step::PerUnit;
    }
    if (name == "门派邀请函" || name == "门派转换令") {
        s.identity().ChangeArt(2);
        return Step::PerUnit;
    }
    if (int number = PortraitPill(name); number >= 0) {
        if (number == 0) {
            const std::string folder = p.sex ? "icon/Boy/" : "icon/Girl/";
            const int first = p.sex ? 100 : 200;
            int pool = 0;
            engine::Runtime* rt = engine::Runtime::Current();
            if (rt && rt->services().resources) {
                // Counts the portraits that exist in an unbroken run from `first`, up to 100. With
                // twelve sprites from 100 on, the draw runs from 100 to 111; a gap in the
                // numbering hides whatever follows it.
                while (pool < 100 && rt->services().resources->SpriteExists(
                                         folder + std::to_string(first + pool)))
                    ++pool;
            }
            number = pool > 0 ? RandomBetween(first, first + pool - 1) : first;
        }
        item.smalltype = number;
        // The bag's own stack gets the number as well, unless its last unit has just gone.
        if (core::Item* stack = FindItem(name)) stack->smalltype = number;
        core::Item pill = item;
        pill.smalltype = number;
        s.identity().ChangeIcon(p, &pill, true);
        // Each known portrait is stored as its number and "+". The numbers have three digits, so
        // searching for "100+" cannot hit the middle of another entry.
        const std::string key = std::to_string(number) + "+";
        if (p.log.iconlist.find(key) == std::string::npos) p.log.iconlist += key;
        tip = "使用成功";
        return Step::PerUnit;
    }
    if (const SpeedScroll* sc = Lookup(kSpeedScrolls, name)) {
        p.Fightspeed(sc->next);
        tip = sc->tip;
        s.fight().SetFightSpeed();
        return Step::PerUnit;
    }
    if (int level = VipGiftLevel(name); level >= 0) {
        OpenVIPGift(level, false);
        return Step::PerUnit;
    }
    if (int level = DuskLevel(name); level >= 0) {
        OpenDusk(level);
        return Step::PerUnit;
    }
    if (const SkillBook* book = Lookup(kSkillBooks, name)) {
        core::Skill& slot = SlotOf(HeartOf(p, book->heart), book->slot);
        // StepAllowed has already asked the same with `check`; this second call does the learning.
        if (!StudySkill(slot, item, false)) return Step::Refused;
        if (name == "技能·驾轻就熟") p.SetArtivalMax();
        return Step::PerUnit;
    }
    if (IndexOf(kSpellBooks, name) >= 0) {
        StudySkill2(item);
        return Step::PerUnit;
    }
    if (int m = IndexOf(kManualScrolls, name); m >= 0) {
        if (!p.LearnHeart(HeartOf(p, m + 1), false)) return Step::Refused;
        tip = "学会了" + name;
        return Step::PerUnit;
    }
    return Step::None;
}

// Runs one use from the permission to the summary: the gate once, then for each step the test, the
// taking of a unit and the effect. The order is the rule to keep, since moving the taking before
// the test would charge for refusals.
void Knapsack::UseItem(bool use, core::Item& item, int32_t usecount) {
    if (!UseItemAllowed(use, item)) return;
    services::GameServices& s = services::Services();
    // A copy: the bag's stack goes away with its last unit.
    core::Item stack = item;
    const std::string name = stack.nickName;

    // A name with no effect is told before anything is taken.
    if (!HasEffect(name)) {
        // Reached before the gate, so a name without effect does not trigger any of the gate's
        // tips.
        Hub().QuestionLog(15, "不能直接使用");
        return;
    }
    if (!UseItemGate(stack)) return;
    // The luxury pack does its own counting, taking and saving, so the loop below must not touch
    // it.
    if (name == "神壕礼包") {
        OpenShenHao(1);
        return;
    }

    // A `usecount` of 1 means "read the count field"; another value is used directly.
    int64_t n = usecount == 1 ? TypedCount() : usecount;
    core::Item* own = FindItem(name);
    const int64_t limit = own ? s.screen().LimitCount(*own) : 0;
    if (n < 1) n = 1;
    if (n > limit) n = limit;
    // A second floor is needed because a limit of 0 pulls the count down to 0. One step then still
    // runs, and the bag's own refusal ends it.
    if (n < 1) n = 1;
    services::Hub& hub = Hub();
    if (n >= 100) {
        // From 100 units on, tips are muted during the loop. Every way out below switches them on
        // again, and a new return has to do so too.
        hub.SetNoshowtip(true);
        if (n > 100000 && !core::LiveRole::Get().cardB) n = 100000;
    }
    int32_t count = static_cast<int32_t>(n);
    core::Player& p = core::LiveRole::Get();

    std::string tip;
    int32_t consumed = 0;
    // The bound is kept apart from `count`, which goes to ApplyEffect by reference and may come
    // back as 0.
    int32_t steps = count;
    for (int32_t step = 0; step < steps; ++step) {
        // Tested before each step, so filling up the energy halfway stops the use with the
        // remaining units still in the bag.
        if (stack.madeType == 26 && p.FullEnergy()) {
            hub.SetNoshowtip(false);
            return;
        }
        if (!StepAllowed(stack, count)) {
            hub.SetNoshowtip(false);
            return;
        }
        if (!AddItem(stack, false, 1, 0)) {
            hub.SetNoshowtip(false);
            return;
        }
        // Cleared first, so that a bulk effect's number cannot be left over from an earlier use.
        consumed_ = 0;
        Step kind = ApplyEffect(stack, count, tip);
        if (kind == Step::Refused) {
            hub.SetNoshowtip(false);
            return;
        }
        if (kind == Step::Single) {
            consumed = 1;
            break;
        }
        if (kind == Step::Bulk) {
            // The bulk methods took the other units themselves and may have taken fewer than
            // asked, so their own figure is used.
            consumed = consumed_;
            break;
        }
        ++consumed;
    }

    hub.SetNoshowtip(false);
    // The effect's own tip fits a single unit. For more units, or an effect without a tip, the
    // number consumed is told instead.
    if (consumed == 1 && !tip.empty()) {
        Hub().ShowRollTip(tip);
    } else {
        Hub().ShowRollTip("消耗了 " + name + "*" + std::to_string(consumed));
    }
    s.saves().SaveGame(false);
    // Opened again so that the bag shows the changed stacks, with the current `_isEquipment` and
    // `_bigtype` passed along.
    s.panels().Open("Knapsack", {{_isEquipment ? 1 : 0, _bigtype, -1}, {}});
    if (name == "攻击秘术") s.screen().UpdateTopUI(true, true);
}

}  // namespace items
