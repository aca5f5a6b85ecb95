// The realm breakthrough at a level cap. The cap table gives each cap its realm, the
// kill and boss-kill thresholds (never spent) and three materials; the requirement set
// of the current rebirth count (the table "Config/Breakthrough") comes first; a
// breakthrough pill valid for the current rebirth count replaces every requirement and
// cost.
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
#include "combat/breakthrough_requirements.hpp"
#include "combat/start_battle.hpp"
#include "combat/heart_rules.hpp"
#include "combat/player_cultivation.hpp"
#include "core/progression/number_text.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "engine/services/log.hpp"
#include "engine/node.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace combat {

namespace {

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

float KillNeed(const CapRow& row, const core::Player& role) {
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

core::Item* Bag(std::string_view name) { return services::Services().bag().GetBagItem(name); }

bool Spend(const core::Item& item, int32_t count, int32_t source) {
    return services::Services().bag().AddItem(&item, false, count, source);
}

std::string Text(float value) { return core::progression::FloatText(value); }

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

// The requirements of the rebirth count `rb` (combat::BreakthroughCheck): the first
// unmet check of the count is told and ends the attempt; the list checks are told
// together, each marked.
bool Requirements(const core::Player& role, int32_t rb) {
    std::string error;
    const std::optional<std::vector<combat::BreakthroughCheck>> table =
        combat::LoadBreakthroughTable(&error);
    if (!table) {
        // Without its requirements nothing is broken through: never granted for free.
        engine::Log::Error(error);
        return Fail("突破条件读取失败", true);
    }
    std::vector<const combat::BreakthroughCheck*> list;
    for (const combat::BreakthroughCheck& check : *table) {
        if (check.rebirth != rb) continue;
        if (check.shown == combat::BreakthroughCheck::Shown::List) {
            list.push_back(&check);
            continue;
        }
        if (combat::CheckMet(check, role)) continue;
        const std::string text = combat::CheckText(check, role);
        if (check.shown == combat::BreakthroughCheck::Shown::Dialog) return Fail(text, true);
        // Each "|" starts the next rolling tip.
        const std::vector<std::string_view> tips = core::Split(text, '|');
        for (std::size_t i = 0; i + 1 < tips.size(); ++i) CultivationRollTip(std::string(tips[i]));
        return Fail(std::string(tips.back()), false);
    }
    bool met = true;
    std::string lines;
    for (const combat::BreakthroughCheck* check : list) {
        const bool lineMet = combat::CheckMet(*check, role);
        met = met && lineMet;
        if (!lines.empty()) lines += "\n";
        lines += Line(combat::CheckText(*check, role), lineMet);
    }
    return met || Fail(lines, true);
}

// The toasts after raising the rebirth count from `before`.
std::pair<std::string, std::string> Toasts(const core::Player& role, int32_t before) {
    static const char* kTurns[] = {"三", "四", "五", "六", "七"};
    if (before == 0)
        return {"突破成功，学会一转心法" + role.heart2.nickName, "突破成功，获得一转属性加成"};
    if (before == 1)
        return {"突破成功，学会二转心法" + role.heart4.nickName, "突破成功，获得二转属性加成"};
    if (before >= 2 && before <= 6)
        return {"", std::string("突破成功，获得") + kTurns[before - 2] + "转属性加成"};
    return {"", "突破成功，可继续升级"};
}

std::string Coloured(const core::Item* stack, const char* name) {
    return stack ? ui::ScreenHub::GetQualityColor(*stack) : std::string(name);
}

}  // namespace

int32_t PlayerCultivation::GetHighLevelEquipCount(const core::Player& role, int32_t targetLV) {
    int32_t n = 0;
    for (std::size_t slot = 0; slot < 8 && slot < role.equipmentlist.size(); ++slot) {
        const core::Equipment& e = role.equipmentlist[slot];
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

bool PlayerCultivation::Transfer(core::Player& role) {
    std::array<core::Item*, 6> pills{};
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

    std::array<core::Item*, 3> mats{};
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
            core::Item* souls = Bag("魂魄");
            core::Item* cores = Bag("魔核");
            const bool all = souls && cores && mats[0] && mats[1] && mats[2];
            std::string text = std::string("突破至") + row->realm + "需要获得\n";
            text += (all ? Coloured(souls, "魂魄") : "魂魄") + ":" +
                    ui::UIManager::ConvertNum2(role.Killcount()) + "/" +
                    ui::UIManager::ConvertNum2(killNeed) + "\n";
            text += (all ? Coloured(cores, "魔核") : "魔核") + ":" +
                    (all ? Text(role.Killbosscount()) + "/" + Text(row->bosses)
                         : ui::UIManager::ConvertNum2(role.Killbosscount()) + "/" +
                               ui::UIManager::ConvertNum2(row->bosses));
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
        std::vector<std::pair<core::Item, int32_t>> taken;
        for (std::size_t i = 0; i < 3; ++i) {
            core::Item* held = Bag(row->materials[i].name);
            const core::Item stack = held ? *held : core::Item{};
            if (!held || !Spend(stack, row->materials[i].count, 101 + static_cast<int32_t>(i))) {
                for (const auto& [item, count] : taken)
                    services::Services().bag().AddItem(&item, true, count, 101);
                return false;
            }
            taken.emplace_back(stack, row->materials[i].count);
        }
    } else {
        const core::Item stack = *pills[*pill];
        if (!Spend(stack, 1, kPills[*pill].source)) return false;
        successText = "服用" + ui::ScreenHub::GetQualityColor(stack) + "成功\n突破再无阻碍\n";
    }

    role.rb = static_cast<core::Rebirth>(rb + 1);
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
    if (StartBattle* battle = services::Services().Live<StartBattle>()) battle->SetEquipmentLV();
    return true;
}

}  // namespace combat
