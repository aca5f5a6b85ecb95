// The lines of an equipment piece in the detail view: name and stars, requirement, the
// special slots' advancement cost, kind, blessing, slot stats, attributes with their
// blessing share, gem holes, score, maker mark, the celestial-tier set and the set text.
#include <cmath>
#include <cstdio>
#include <regex>
#include <string>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/services/game_services.hpp"
#include "items/equipment_make.hpp"
#include "items/knapsack.hpp"
#include "items/panel_nodes.hpp"

namespace items {

using items::Whole;

namespace {

// These are opening tags without their closing half. EquipmentText stores one in `prefix` before a
// group of lines, so a line moved to another group would come under a different colour.
constexpr const char* kBlue = "<color=#6495edff>";
constexpr const char* kYellowGreen = "<color=#ccff00ff>";
constexpr const char* kRed = "<color=#fd0000ff>";

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// NaN becomes 0, so a broken stat never reaches the text as "nan". Other values are cut toward
// zero: 12.9 gives 12 and -12.9 gives -12.
double Trunc(double v) { return std::isnan(v) ? 0 : std::trunc(v); }

std::string Fixed(double v, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

// A float in its shortest plain decimal form.
std::string Plain(float v) {
    char buffer[64];
    // Tries one to nine significant digits and stops at the first text that reads back as the same
    // float; nine are enough for any float. 12.5 passes through "1e+01" and "12" before "12.5"
    // matches.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
        if (std::strtof(buffer, nullptr) == v) break;
    }
    std::string text = buffer;
    // %g may choose exponent form even for small round numbers: 20 already matches at one digit as
    // "2e+01", and is then rewritten as "20".
    if (text.find('e') != std::string::npos) text = Fixed(static_cast<double>(v), 0);
    return text;
}

// The tier N of "仙N阶" in a name, 0 without one.
int32_t CelestialTier(const std::string& name) {
    static const std::regex tier("仙(\\d+)阶");
    std::smatch m;
    if (!std::regex_search(name, m, tier)) return 0;
    const std::string digits = m[1].str();
    // Nine digits fit an int32_t, so std::stoi cannot throw; a longer number counts as no tier.
    if (digits.size() > 9) return 0;
    return std::stoi(digits);
}

// Turns the short armour types into the words that CelestialBlock searches for; other types pass
// through unchanged. The two lists must agree, or a worn piece would also be listed as missing.
std::string KindName(const std::string& type) {
    if (type == "帽") return "头盔";
    if (type == "衣") return "铠甲";
    if (type == "裤") return "短裤";
    if (type == "鞋") return "战靴";
    return type;
}

// Appends the set display of tier n. A piece counts when it is in use and its name carries the
// same tier, wherever it sits in the role's list. Nothing here changes a stat; the bonuses are
// text only.
void CelestialBlock(std::vector<std::string>& list, int32_t n, const core::Player& role) {
    const std::string N = std::to_string(n);
    std::vector<std::string> worn;
    for (const core::Equipment& e : role.equipmentlist) {
        if (!e.use || CelestialTier(e.nickName) != n) continue;
        worn.push_back("<color=orange>仙" + N + "阶" + KindName(e.type) + "（已装备）</color>");
    }
    const int32_t c = static_cast<int32_t>(worn.size());
    std::vector<std::string> missing;
    for (const char* kind : {"长剑", "护符", "戒指", "项链", "头盔", "铠甲", "短裤", "战靴"}) {
        bool found = false;
        for (const std::string& line : worn) found = found || Contains(line, kind);
        if (!found) missing.push_back("<color=grey>仙" + N + "阶" + kind + "（未装备）</color>");
    }
    // Every tier above the first adds 3 points to all the bonuses. Tier 3 gives t = 0.06, so the
    // lines below show 16.0%, 26.0% and 36.0%.
    const float t = 0.03f * static_cast<float>(n - 1);
    auto pct = [](float v) { return Fixed(static_cast<double>(v * 100.0f), 1); };
    // A bonus line is lit once enough pieces are worn: with c = 5 the lines for 2 and 4 pieces are
    // lit and those for 6 and 8 stay grey.
    auto lit = [c](int32_t pieces) { return std::string(c >= pieces ? "#ee0099" : "grey"); };
    const std::string cs = std::to_string(c);
    list.push_back("");
    // The grey tag opened here stays open across the worn and missing lines and is closed by the
    // "</color>" that begins the two-piece line. Dropping or moving one of these lines alone would
    // unbalance the markup.
    list.push_back("<color=grey><color=red>【仙" + N + "阶装备套装】</color>");
    list.push_back(c == 8 ? "<color=red>仙" + N + "阶套装（当前穿戴：" + cs + "/8）</color>"
                          : "仙" + N + "阶套装（当前穿戴：" + cs + "/8）");
    list.insert(list.end(), worn.begin(), worn.end());
    list.insert(list.end(), missing.begin(), missing.end());
    const std::string p1 = pct(t + 0.1f), p2 = pct(t + 0.2f), p3 = pct(t + 0.3f);
    list.push_back("</color><color=" + lit(2) + ">2件套属性 攻击 +" + p1 + "%</color>");
    list.push_back("<color=" + lit(4) + ">4件套属性 防御 +" + p1 + "%，血量 +" + p1 + "%</color>");
    list.push_back("<color=" + lit(6) + ">6件套属性 攻击 +" + p2 + "%，防御 +" + p2 + "%，血量 +" +
                   p2 + "%</color>");
    list.push_back("<color=" + lit(8) + ">8件套属性 攻击 +" + p3 + "%，防御 +" + p3 + "%，血量 +" +
                   p3 + "%</color>");
    list.push_back("<color=#ee0099>仙" + N + "阶套装(" + cs + "/8)");
    list.push_back(
        "仙力随行，阶数越高增幅越强：每高1阶，全套装属性额外+3%"
        "；集齐8件可引动极致仙威，攻防血全面突破上限</color>");
}

}  // namespace

// Builds the lines from top to bottom while two members act as shared state: `describing_` points
// at the piece for the length of the call, and `prefix` is changed between groups. `celestial` may
// be null; otherwise it reports whether the set block was added.
std::vector<std::string> Knapsack::EquipmentText(core::Equipment& e, ItemState itemstate,
                                                 bool onlyGetText, bool view, bool* celestial) {
    services::GameServices& s = services::Services();
    core::Player& role = core::LiveRole::Get();
    describing_ = &e;
    std::vector<std::string> list;
    // Converting NaN to an integer is undefined, so such a piece gets slot -1, which matches none
    // of the slot ranges below.
    const int32_t slot = std::isnan(e.madeType) ? -1 : static_cast<int32_t>(e.madeType);
    const bool god = Contains(e.nickName, "の");

    // The blessing bonus: the piece's own for gear, the resonance of the worn gear for
    // the special slots.
    float b = 0;
    int32_t R = 0;
    if (slot >= 0 && slot <= 7) {
        b = e.GetOrgan();
    } else if (slot > 7) {
        R = MinSuitLV();
        b = core::Equipment::GetAdder(R);
    }
    // Runs ahead of the lines that read `prefix` and `e.ce`, so it has to stay before the name
    // line and the score line.
    GetCe(e, itemstate);

    list.push_back("  " + e.NewName() + prefix + " " + e.nickName + "</color>" +
                   (onlyGetText ? "(已装备)" : ""));
    list.push_back(e.qualityName);
    EnterList(list, "等级需求:", Trunc(e.level), false, "");

    // The level comes from the role's worn piece in this slot, not from `e`, so the cost shown
    // belongs to what the role is wearing.
    if (slot == 8 || slot == 9 || slot == 11) {
        const float L = role.equipmentlist[static_cast<std::size_t>(slot)].level;
        if (L >= 2000000000.0f) {
            list.push_back("已经升至顶级");
        } else {
            int64_t cost = 100;
            // The cost grows tenfold per 100 levels: level 0 gives 10^1.09, cut to 12, and level
            // 50 gives 10^1.59, cut to 38. Above level 100 it is a flat 100.
            if (L <= 100) cost = Whole(std::floor(std::pow(10.0f, L / 100.0f + 1.09f)));
            const char* material = slot == 8 ? "龙鳞" : slot == 9 ? "龙血石" : "空冥石";
            const float quality = slot == 11 ? 3.0f : 9.0f;
            list.push_back("进阶需要" + items::Coloured(quality, material) + "*" +
                           std::to_string(cost));
        }
    } else if (slot == 10) {
        const auto a = static_cast<int64_t>(role.artifact);
        const auto st = static_cast<int64_t>(role.artifact2);
        // With a = 2 and st = 3 the cost is 270 + 20 + 10 = 300. From st = 10 on it stays at 900.
        const int64_t cost = st < 10 ? 90 * st + 10 * a + 10 : 900;
        if (a == 9 && st >= 120)
            list.push_back("已经升至顶级");
        else if (role.level < 90)
            list.push_back("角色90级可进阶" + std::to_string(cost));
        else
            list.push_back("进阶需要" + items::Coloured(9.0f, "四象宝珠") + "*" +
                           std::to_string(cost));
    }

    // The unbracketed default remains only for a slot outside 0 to 11.
    std::string tag = "攻击";
    if (slot >= 0 && slot <= 2)
        tag = "[攻击]";
    else if (slot == 3)
        tag = "[特殊]";
    else if (slot >= 4 && slot <= 7)
        tag = "[防御]";
    else if (slot >= 8 && slot <= 11)
        tag = "[特殊]";
    list.push_back("类别:" + e.type + tag);

    // Special slots show the resonance share with two decimals; gear shows its blessing as a whole
    // percentage, and only when the name contains "の".
    if (slot > 7) {
        list.push_back(std::to_string(R) + "阶共鸣加成:<color=#66ccff>" +
                       Fixed(static_cast<double>(b * 100.0f), 2) + "%</color>");
    } else if (slot >= 0 && god) {
        list.push_back(std::to_string(e.Organ()) + "阶神佑加成:<color=#66ccff>" +
                       std::to_string(Whole(b * 100.0f)) + "%</color>");
    }

    auto value = [&](const char* label, float v) { EnterList(list, label, Trunc(v), true, ""); };
    if (slot >= 0 && slot <= 3) {
        if (slot <= 2) {
            value("基础攻击  +", e.IntensifyAttack());
        } else {
            value("基础命中  +", e.IntensifyHitrate());
            value("基础闪避  +", e.IntensifyDodge());
        }
        // The base stats above still go out under the earlier prefix; only the extra stats that
        // follow get the blue one.
        prefix = kBlue;
        value("攻击  +", e.attack2);
        value("命中  +", e.hitRate);
        value("暴击  +", e.crit);
    } else if (slot >= 4 && slot <= 7) {
        value("基础防御  +", e.IntensifyDefence());
        value("基础生命  +", e.intensifyHp);
        list.push_back("附加属性");
        prefix = kBlue;
        value("防御  +", e.defence2);
        value("闪避  +", e.dodge);
        value("血上限  +", e.maxHp2);
    } else if (slot >= 8 && slot <= 11) {
        prefix = kBlue;
        value("攻击  +", e.attack2);
        value("防御  +", e.defence2);
        value("血上限  +", e.maxHp2);
        value("命中  +", e.hitRate);
        value("暴击  +", e.crit);
        value("暴击抵抗  +", e.critRisistance);
        value("闪避  +", e.dodge);
        if (slot == 10) {
            // critTime is a fraction and is scaled here, so 0.5 shows as 50%, while hpPercent
            // already holds a percentage.
            if (e.critTime > 0) list.push_back("暴击伤害  +" + Plain(e.critTime * 100.0f) + "%");
            if (e.hpPercent > 0) list.push_back("生命  +" + Plain(e.hpPercent) + "%");
        }
    }

    prefix = kYellowGreen;
    // Gear needs both the "の" name and a level above 250, so level 250 itself shows no share.
    // Special slots need a resonance of at least 1.
    const bool share = (slot >= 0 && slot <= 7) ? (god && e.level > 250) : (slot > 7 && R >= 1);
    // The share is shown beside the value, not added to it: v = 200 with b = 0.1 lists 200 and an
    // extra 20.
    auto attribute = [&](const char* label, float v) {
        const std::string extra = share ? "<color=#66ccff> +" +
                                              s.screen().ConvertNum2(static_cast<double>(v * b)) +
                                              "</color>"
                                        : std::string();
        EnterList(list, label, Trunc(v), true, extra);
    };
    attribute("体力  +", e.healthPoint);
    attribute("力量  +", e.strongPoint);
    attribute("耐力  +", e.staminaPoint);
    attribute("身法  +", e.bodyPoint);
    attribute("所有属性  +", e.allPoint);
    prefix = kRed;

    // Gems are read from the role's holes for this slot, not from the piece, so a piece viewed in
    // the bag or in view mode gets no hole lines.
    if (e.level >= 30 && !view && itemstate != ItemState::Knapsack) {
        if (std::vector<core::Item>* holes = role.holelist(slot)) {
            const char* labels[] = {"孔1:", "孔2:", "孔3:", "孔4:"};
            for (std::size_t k = 0; k < 4; ++k) {
                // A hole list shorter than four yields null here and prints as empty, so four
                // lines appear whatever its size.
                const core::Item* hole = k < holes->size() ? &(*holes)[k] : nullptr;
                list.push_back(std::string(labels[k]) + (hole && hole->use
                                                             ? s.hub().GetQualityColor(*hole)
                                                             : std::string("空")));
            }
        }
    }
    list.push_back("评分：" + s.screen().ConvertNum2(Trunc(e.ce)));
    bool block = false;
    // The set block needs a maker's name as well as a tier in the piece's name; a tier alone is
    // not enough.
    if (!e.madein.empty()) {
        list.push_back("✿made by " + e.madein + "✿");
        const int32_t n = CelestialTier(e.nickName);
        if (n >= 1) {
            CelestialBlock(list, n, role);
            block = true;
        }
    }
    if (e.suit >= 1 && slot >= 0 && slot < 8) list.push_back(role.GetSuitValue(e.id, true));
    if (celestial) *celestial = block;
    // Cleared only here, so a return added earlier in the function would leave the pointer aimed
    // at a piece that may no longer exist.
    describing_ = nullptr;
    return list;
}

}  // namespace items
