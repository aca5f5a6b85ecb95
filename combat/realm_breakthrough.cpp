// The realm breakthrough at a level cap. The cap table gives each cap its realm, the
// kill and boss-kill thresholds (never spent) and three materials; the requirement set
// of the current rebirth count comes first; a breakthrough pill valid for the current
// rebirth count replaces every requirement and cost.
//
// The three materials are checked together before anything is spent: rows that name the
// same material in several slots need the sum of those counts, and a spend the bag
// refuses ends the attempt with what was already taken given back, so a breakthrough is
// never paid for by less than its cost.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "combat/batch_hold.hpp"
#include "combat/start_battle.hpp"
#include "combat/heart_rules.hpp"
#include "combat/player_cultivation.hpp"
#include "core/progression/number_text.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace {

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

struct Material {
    const char* name;
    int32_t count;
};

enum class KillRule { Fixed, Endless119, Answer149, Answer179 };

struct CapRow {
    int32_t level;
    const char* realm;
    KillRule rule;
    float kills;  // the fixed need, or the base of a computed one
    float bosses;
    std::array<Material, 3> materials;
};

const std::vector<CapRow>& CapTable() {
    static const std::vector<CapRow> kRows = [] {
        std::vector<CapRow> rows = {
            {59,
             "筑基",
             KillRule::Fixed,
             10000.0f,
             5.0f,
             {{{"精金石", 1}, {"精金石", 1}, {"精金石", 1}}}},
            {89,
             "结丹",
             KillRule::Fixed,
             75000.0f,
             10.0f,
             {{{"精金石", 1}, {"精金石", 1}, {"精金石", 1}}}},
            {119,
             "元婴",
             KillRule::Endless119,
             1200000.0f,
             2888.0f,
             {{{"精金石", 1}, {"精金石", 1}, {"精金石", 1}}}},
            {149,
             "化神",
             KillRule::Answer149,
             2700000.0f,
             5200.0f,
             {{{"小魔石", 1000}, {"天罚残页", 1000}, {"玄星石", 10}}}},
            {179,
             "炼虚",
             KillRule::Answer179,
             10000000.0f,
             14888.0f,
             {{{"小魔石", 255}, {"天罚残页", 1}, {"玄星石", 255}}}},
            {209,
             "合体",
             KillRule::Answer179,
             10000000.0f,
             23000.0f,
             {{{"小魔石", 1}, {"天罚残页", 1}, {"玄星石", 1}}}},
            {239,
             "大乘",
             KillRule::Answer179,
             10000000.0f,
             28800.0f,
             {{{"BOSS刷新卡", 10}, {"副本重置卡", 10}, {"秘境刷新卡", 10}}}},
            {255,
             "渡劫",
             KillRule::Fixed,
             10000000.0f,
             180000.0f,
             {{{"龙纹黑金", 33}, {"玄星石", 66}, {"神级宝石精华", 1}}}},
            {299,
             "地仙",
             KillRule::Fixed,
             10000000.0f,
             680000.0f,
             {{{"龙纹黑金", 49}, {"玄星石", 49}, {"皇级宝石精华", 7}}}},
            {349,
             "天仙",
             KillRule::Fixed,
             10000000.0f,
             2330000.0f,
             {{{"龙珠盲盒", 10}, {"六星龙珠", 2}, {"帝级宝石精华", 7}}}},
            {399,
             "金仙",
             KillRule::Fixed,
             10000000.0f,
             6660000.0f,
             {{{"龙珠盲盒", 7}, {"七星龙珠", 7}, {"真级宝石精华", 7}}}},
            {449,
             "玄仙",
             KillRule::Fixed,
             10000000.0f,
             8880000.0f,
             {{{"龙珠盲盒", 7}, {"七星龙珠", 100}, {"蛮级宝石精华", 5}}}},
            {499,
             "仙王",
             KillRule::Fixed,
             10000000.0f,
             9990000.0f,
             {{{"龙纹黑金", 10}, {"六星龙珠", 66}, {"蛮级宝石精华", 10}}}},
            {549,
             "仙帝",
             KillRule::Fixed,
             10000000.0f,
             12000000.0f,
             {{{"龙纹黑金", 10}, {"传帮玉玺", 10}, {"蛮级宝石精华", 10}}}},
            {599,
             "超圣",
             KillRule::Fixed,
             10000000.0f,
             20000000.0f,
             {{{"龙纹黑金", 12}, {"传帮玉玺", 100}, {"霸级宝石精华", 3}}}},
            {649,
             "绝圣",
             KillRule::Fixed,
             10000000.0f,
             30000000.0f,
             {{{"龙纹黑金", 20}, {"传帮玉玺", 255}, {"霸级宝石精华", 6}}}},
            {699,
             "霸圣",
             KillRule::Fixed,
             10000000.0f,
             50000000.0f,
             {{{"神器の碎片", 10000}, {"燚焱炎火", 100}, {"天晶石", 100}}}},
        };
        const char* late[] = {"帝圣", "神圣", "神帝", "至尊", "主宰", "天道"};
        for (int32_t i = 0; i < 6; ++i) {
            rows.push_back(
                {749 + 50 * i,
                 late[i],
                 KillRule::Fixed,
                 10000000.0f,
                 6.888889e10f,
                 {{{"龙纹黑金", 9999999}, {"鸿蒙紫气", 9999999}, {"皇级宝石精华", 9999999}}}});
        }
        return rows;
    }();
    return kRows;
}

float KillNeed(const CapRow& row, const Player& role) {
    switch (row.rule) {
        case KillRule::Fixed:
            return row.kills;
        case KillRule::Endless119:
            return row.kills - 10000.0f * (role.EndlessScore2 - 45.0f);
        case KillRule::Answer149:
            return row.kills - 10000.0f * std::min(role.AnswerScore2, 120.0f);
        case KillRule::Answer179:
            return row.kills - 10000.0f * std::min(role.AnswerScore2, 500.0f);
    }
    return row.kills;
}

struct Pill {
    const char* name;
    int32_t bound;  // valid while rb is below this
    int32_t source;
};
constexpr std::array<Pill, 6> kPills{{
    {"筑基丹", 1, 174},
    {"昊元丹", 2, 175},
    {"培婴丹", 3, 176},
    {"化神丹", 4, 1761},
    {"造化丹", 5, 1762},
    {"虚灵丹", 6, 1763},
}};

Item* Bag(std::string_view name) { return services::Services().bag().GetBagItem(name); }

bool Spend(const Item& item, int32_t count, int32_t source) {
    return services::Services().bag().AddItem(&item, false, count, source);
}

float HeartLevel(const Player& role, int32_t index) {
    return combat::HeartAt(role, index)->CurrentLevel();
}

bool ManualsAtLeast(const Player& role, int32_t first, int32_t last, float level) {
    for (int32_t i = first; i <= last; ++i) {
        if (HeartLevel(role, i) < level) return false;
    }
    return true;
}

float HeartsTotal(const Player& role) {
    float total = 0;
    for (int32_t i = 1; i <= 9; ++i) total += HeartLevel(role, i);
    return total;
}

bool AllManualsFull(const Player& role) { return ManualsAtLeast(role, 1, 9, 8192.0f); }

// Worn pieces of any slot named with "の" from level `level` on.
int32_t NoPieces(const Player& role, float level) {
    int32_t n = 0;
    for (const Equipment& e : role.equipmentlist) {
        if (Contains(e.nickName, "の") && e.level >= level) ++n;
    }
    return n;
}

std::string Text(float value) { return progression::FloatText(value); }

std::string Line(const std::string& text, bool met) {
    return met ? "<color=orange>" + text + "[已达成]</color>"
               : "<color=red>" + text + "[未达成]</color>";
}

bool Fail(const std::string& text, bool dialog) {
    if (dialog) {
        CultivationTipAll(text);
    } else {
        CultivationRollTip(text);
    }
    return false;
}

std::string HeartsText(const Player& role, int32_t need, bool orange) {
    const std::string n = std::to_string(need);
    return "心法总等级需要达到" + Text(HeartsTotal(role)) +
           (orange ? "/<color=orange>" + n + "</color>级" : "/" + n + "级");
}

struct LateRule {
    int32_t hearts;  // 0: all manuals full
    int32_t pet;     // 0: no pet test
    bool high;       // high pieces instead of pieces with の
    int32_t pieces;
    float pieceLevel;
    float ce;
    int64_t sky;
    const char* pieceText;
    const char* ceText;
    const char* skyText;
};

bool LateRequirements(const Player& role, const LateRule& r, const char* petText) {
    const bool heartsMet =
        r.hearts > 0 ? HeartsTotal(role) >= static_cast<float>(r.hearts) : AllManualsFull(role);
    if (!heartsMet) return Fail(HeartsText(role, r.hearts > 0 ? r.hearts : 73728, true), true);
    if (r.pet > 0 && role.mo.petinfo.petLV < r.pet) return Fail(petText, true);
    const int32_t pieces =
        r.high ? PlayerCultivation::GetHighLevelEquipCount(role, static_cast<int32_t>(r.pieceLevel))
               : NoPieces(role, r.pieceLevel);
    if (pieces < r.pieces) return Fail(r.pieceText, true);
    if (role.ce < r.ce) return Fail(r.ceText, true);
    if (role.sky < r.sky) return Fail(r.skyText, true);
    return true;
}

bool Requirements(const Player& role, int32_t rb) {
    switch (rb) {
        case 1:
            if (role.equipmentlist.size() < 12 || role.equipmentlist[11].level < 30.0f) {
                return Fail("突破要求1:需要将暗器等级提升至30级", false);
            }
            if (!ManualsAtLeast(role, 1, 3, 70.0f))
                return Fail("突破要求2:需要将前三本心法等级提升至70级", false);
            return true;
        case 2:
            if (!ManualsAtLeast(role, 1, 8, 90.0f)) {
                return Fail("突破要求1:需要将前八本心法等级提升至" + std::to_string(90) + "级",
                            false);
            }
            if (role.EndlessScore2 < 45.0f)
                return Fail("突破要求2:需要通过百人道场" + std::to_string(45) + "层", true);
            return true;
        case 3:
            if (!ManualsAtLeast(role, 1, 8, 120.0f) || HeartLevel(role, 9) < 100.0f) {
                CultivationRollTip("突破要求1:需要将前八本心法等级提升至" + std::to_string(120) +
                                   "级");
                return Fail("第九本心法提升至100级", false);
            }
            if (role.EndlessScore2 < 85.0f)
                return Fail("突破要求2:需要通过百人道场" + std::to_string(85) + "层", false);
            return true;
        case 4:
        case 5: {
            const int32_t need = rb == 4 ? 1400 : 1688;
            if (HeartsTotal(role) < static_cast<float>(need))
                return Fail(HeartsText(role, need, false), false);
            return true;
        }
        case 6:
        case 7:
        case 8: {
            const int32_t need = rb == 6 ? 7408 : rb == 7 ? 12306 : 18888;
            const bool heartsMet = HeartsTotal(role) >= static_cast<float>(need);
            bool equipMet = true;
            const char* equipText = "至少要拥有一件霸王系列装备";
            if (rb == 7) {
                equipMet = NoPieces(role, 250.0f) >= 5;
                equipText = "至少要拥有<color=orange>五</color>件霸王或者咸鱼系列装备";
            } else if (rb == 8) {
                equipMet = NoPieces(role, 300.0f) >= 5;
                equipText = "至少要拥有<color=orange>五</color>件咸鱼或者以上系列装备";
            }
            const float ceNeed = rb == 6 ? 50000000.0f : rb == 7 ? 5000000000.0f : 2.55e10f;
            const char* ceText = rb == 6   ? "战力需要达到5000万"
                                 : rb == 7 ? "战力需要达到<color=orange>50</color>亿"
                                           : "战力需要达到<color=orange>255</color>亿";
            const bool ceMet = role.ce >= ceNeed;
            if (heartsMet && equipMet && ceMet) return true;
            return Fail(Line(HeartsText(role, need, rb != 6), heartsMet) + "\n" +
                            Line(equipText, equipMet) + "\n" + Line(ceText, ceMet),
                        true);
        }
        case 9:
            if (role.ce < 2.0210211e11f)
                return Fail("战力需要达到<color=orange>2021</color>亿", true);
            return true;
        case 10:
            return LateRequirements(role,
                                    {46000, 0, false, 3, 505.0f, 5.201314e12f, 360000,
                                     "至少要拥有<color=orange>三</color>件仙王或者以上系列装备",
                                     "战力需要达到<color=orange>5.201314</color>兆",
                                     "通天需要达到<color=orange>360000</color>层"},
                                    "");
        case 11:
            // The shown need (35 x 10^12) is the threshold: the player is held to what
            // the message says, and the needs keep rising from one rebirth to the next.
            return LateRequirements(role,
                                    {60000, 0, false, 5, 555.0f, 3.5e13f, 500000,
                                     "至少要拥有<color=orange>五</color>件仙帝或者以上系列装备",
                                     "战力需要达到<color=orange>35</color>兆",
                                     "通天需要达到<color=orange>500000</color>层"},
                                    "");
        case 12:
            return LateRequirements(role,
                                    {0, 0, false, 8, 605.0f, 8.0e13f, 800000,
                                     "至少要拥有<color=orange>八</color>件超圣或者以上系列装备",
                                     "战力需要达到<color=orange>80</color>兆",
                                     "通天需要达到<color=orange>800000</color>层"},
                                    "");
        case 13:
            return LateRequirements(role,
                                    {0, 0, false, 8, 705.0f, 6.652913e14f, 1200000,
                                     "至少要拥有<color=orange>八</color>件霸圣或者以上系列装备",
                                     "战力需要达到<color=orange>666</color>兆",
                                     "通天需要达到<color=orange>120万</color>层"},
                                    "");
        case 14:
            return LateRequirements(role,
                                    {0, 10, false, 4, 905.0f, 5.966529e16f, 15000000,
                                     "至少要拥有<color=orange>四</color>件至尊或者以上系列装备",
                                     "战力需要达到<color=orange>6</color>京",
                                     "通天需要达到<color=orange>1500万</color>层"},
                                    "宠物等级需要大于等于<color=orange>10</color>级");
        case 15:
            return LateRequirements(role,
                                    {0, 30, true, 4, 1099.0f, 4.999665e18f, 16000000,
                                     "至少要拥有<color=orange>四</color>件往生或者以上系列装备",
                                     "战力需要达到<color=orange>500</color>京",
                                     "通天需要达到<color=orange>1600万</color>层"},
                                    "宠物等级需要大于等于<color=orange>30</color>级");
        case 16: {
            // Not all manuals full: told so, as every other rebirth count tells its need.
            if (!AllManualsFull(role)) return Fail(HeartsText(role, 73728, true), true);
            const bool met = role.mo.petinfo.petLV >= 80 &&
                             PlayerCultivation::GetHighLevelEquipCount(role, 1199) >= 4 &&
                             role.ce >= 7.9999666e19f && role.sky >= 39000000;
            if (!met) {
                return Fail(
                    "1.至少要拥有<color=orange>四</"
                    "color>件虚无或者以上系列装备\n2.战力需要达到<color=orange>8000</"
                    "color>京\n3.通天需要达到<color=orange>3900万</"
                    "color>层\n4.宠物等级需要大于等于<color=orange>80</"
                    "color>级",
                    true);
            }
            return true;
        }
        default:
            return true;
    }
}

// The toasts after raising the rebirth count from `before`.
std::pair<std::string, std::string> Toasts(const Player& role, int32_t before) {
    static const char* kTurns[] = {"三", "四", "五", "六", "七"};
    if (before == 0)
        return {"突破成功，学会一转心法" + role.heart2.nickName, "突破成功，获得一转属性加成"};
    if (before == 1)
        return {"突破成功，学会二转心法" + role.heart4.nickName, "突破成功，获得二转属性加成"};
    if (before >= 2 && before <= 6)
        return {"", std::string("突破成功，获得") + kTurns[before - 2] + "转属性加成"};
    return {"", "突破成功，可继续升级"};
}

std::string Coloured(const Item* stack, const char* name) {
    return stack ? ScreenHub::GetQualityColor(*stack) : std::string(name);
}

}  // namespace

int32_t PlayerCultivation::GetHighLevelEquipCount(const Player& role, int32_t targetLV) {
    int32_t n = 0;
    for (std::size_t slot = 0; slot < 8 && slot < role.equipmentlist.size(); ++slot) {
        const Equipment& e = role.equipmentlist[slot];
        double level = std::trunc(static_cast<double>(e.level));
        // "仙" + digits + "阶" at the start of the name: the immortal series.
        std::string_view name = e.nickName;
        constexpr std::string_view kXian = "仙";
        constexpr std::string_view kJie = "阶";
        if (name.substr(0, kXian.size()) == kXian) {
            std::size_t i = kXian.size();
            const std::size_t digits = i;
            while (i < name.size() && name[i] >= '0' && name[i] <= '9') ++i;
            if (i > digits && name.substr(i, kJie.size()) == kJie) level = 1888;
        }
        if (level >= targetLV) ++n;
    }
    return n;
}

bool PlayerCultivation::Transfer(Player& role) {
    std::array<Item*, 6> pills{};
    for (std::size_t i = 0; i < kPills.size(); ++i) pills[i] = Bag(kPills[i].name);
    const int32_t rb = static_cast<int32_t>(role.rb);

    const double lv = std::trunc(static_cast<double>(role.level));
    const CapRow* row = nullptr;
    for (const CapRow& r : CapTable()) {
        if (lv == r.level) row = &r;
    }
    if (!row) {
        services::Services().hub().QuestionLog(26, "暂未开放，敬请期待！");
        return false;
    }
    if (rb >= 24) return false;

    std::array<Item*, 3> mats{};
    for (std::size_t i = 0; i < 3; ++i) mats[i] = Bag(row->materials[i].name);

    std::optional<std::size_t> pill;
    for (std::size_t i = 0; i < kPills.size(); ++i) {
        // A stack with nothing left in it cannot be taken.
        if (pills[i] && BagCount(pills[i]) >= 1 && rb < kPills[i].bound) {
            pill = i;
            break;
        }
    }
    if (!pill && !Requirements(role, rb)) return false;

    const float killNeed = KillNeed(*row, role);
    std::string successText;
    if (!pill) {
        // Each material's need, summed over the slots that name it.
        std::map<std::string, int64_t> needs;
        for (const Material& m : row->materials) needs[m.name] += m.count;
        bool ok = mats[0] && mats[1] && mats[2] && role.Killcount() >= killNeed &&
                  role.Killbosscount() >= row->bosses;
        for (std::size_t i = 0; ok && i < 3; ++i)
            ok = BagCount(mats[i]) >= needs[row->materials[i].name];
        if (!ok) {
            Item* souls = Bag("魂魄");
            Item* cores = Bag("魔核");
            const bool all = souls && cores && mats[0] && mats[1] && mats[2];
            std::string text = std::string("突破至") + row->realm + "需要获得\n";
            text += (all ? Coloured(souls, "魂魄") : "魂魄") + ":" +
                    UIManager::ConvertNum2(role.Killcount()) + "/" +
                    UIManager::ConvertNum2(killNeed) + "\n";
            text += (all ? Coloured(cores, "魔核") : "魔核") + ":" +
                    (all ? Text(role.Killbosscount()) + "/" + Text(row->bosses)
                         : UIManager::ConvertNum2(role.Killbosscount()) + "/" +
                               UIManager::ConvertNum2(row->bosses));
            // One line per material with the need the check used: a material named in
            // several slots is shown once, with the summed count.
            for (std::size_t i = 0; i < 3; ++i) {
                const Material& m = row->materials[i];
                bool named = false;
                for (std::size_t j = 0; j < i; ++j)
                    named = named || std::string_view(row->materials[j].name) == m.name;
                if (named) continue;
                text += "\n" + (all ? Coloured(mats[i], m.name) : std::string(m.name)) + ":" +
                        std::to_string(BagCount(mats[i])) + "/" + std::to_string(needs[m.name]);
            }
            if (all) {
                CultivationTip(text, 1);
            } else {
                CultivationTipAll(text);
            }
            return false;
        }
        // Spend in slot order; a refusal gives back what was taken and ends the attempt.
        std::vector<std::pair<Item, int32_t>> taken;
        for (std::size_t i = 0; i < 3; ++i) {
            Item* held = Bag(row->materials[i].name);
            const Item stack = held ? *held : Item{};
            if (!held || !Spend(stack, row->materials[i].count, 101 + static_cast<int32_t>(i))) {
                for (const auto& [item, count] : taken)
                    services::Services().bag().AddItem(&item, true, count, 101);
                return false;
            }
            taken.emplace_back(stack, row->materials[i].count);
        }
    } else {
        const Item stack = *pills[*pill];
        if (!Spend(stack, 1, kPills[*pill].source)) return false;
        successText = "服用" + ScreenHub::GetQualityColor(stack) + "成功\n突破再无阻碍\n";
    }

    role.rb = static_cast<Rebirth>(rb + 1);
    if (rb == 0) role.heart2.use = true;
    if (rb == 1) role.heart4.use = true;
    const auto [first, second] = Toasts(role, rb);

    CultivationTipAll(successText + "恭喜你突破成功");
    {
        if (engine::Node* event = services::Services().screen().FindNode("Other/Event"))
            event->SetActive(false);
    }
    if (!first.empty()) CultivationRollTip(first);
    CultivationRollTip(second);

    // No reason code of its own: the grant that lifts the level past the old cap.
    role.AddExp(role.maxExp, 0);
    if (StartBattle::instance) StartBattle::instance->SetEquipmentLV();
    return true;
}
