// The attribute sheet of the Role tab (the compact summary and the detailed sheet),
// the realm names, the worn equipment names and the title drop-down.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"
#include "data/services/game_services.hpp"
#include "ui/screen_hub.hpp"
#include "ui/number_format.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

namespace {

// NewMethod1, RegisterTitle and the sheet's Return button all find the drop-down by this path.
constexpr const char* kDropdown = "Role/State/BGClick/Dropdown";
// Option 0 of the title list, so a stored title of 0 means that no title is worn.
constexpr const char* kNoTitle = "<color=grey>无名的旅人</color>";

// Does nothing for a null node, so an absent part of the screen does not stop the rest of the
// sheet.
void Show(engine::Node* node, bool on) {
    if (node) node->SetActive(on);
}

// Guards the cast, which is undefined for NaN and for values outside int64: NaN gives 0 and very
// large values are clamped. In range, the fraction is dropped, so 59.7 gives 59.
int64_t Trunc64(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return INT64_MAX;
    if (v <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

// A float in the general number format: the shortest digits that read back to the same
// value, in plain notation from 1e-5 up to 1e15 and as "1.5E+20" beyond.
std::string General(float value) {
    // NaN and the infinities must leave here, because their text has no exponent and std::stoi
    // below would throw on it.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return "0";
    char buf[64];
    // Without a precision argument std::to_chars writes the shortest digits that read back to the
    // same float, with one digit before the point: 1234.5 becomes "1.2345e+03".
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string sci(buf, res.ptr);
    const std::size_t e = sci.find('e');
    std::string mantissa = sci.substr(0, e);
    // std::stoi accepts the sign and the leading zero, so "+03" gives 3 and "-03" gives -3.
    const int exponent = std::stoi(sci.substr(e + 1));
    // The sign is set aside so that `digits` holds digits alone; the return puts it back.
    const bool negative = mantissa[0] == '-';
    if (negative) mantissa.erase(0, 1);
    std::string digits;
    for (char c : mantissa) {
        if (c != '.') digits += c;
    }
    std::string out;
    // 1.5e20 has the digits "15" and the exponent 20: the point goes after the first digit and
    // "E+20" is appended.
    if (exponent >= 15 || exponent < -5) {
        out = digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        char ex[16];
        std::snprintf(ex, sizeof ex, "E%c%02d", exponent < 0 ? '-' : '+',
                      exponent < 0 ? -exponent : exponent);
        out += ex;
    } else if (exponent < 0) {
        // 0.00125 has the digits "125" and the exponent -3, so two zeros go between "0." and the
        // digits.
        out = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    } else {
        const std::size_t intDigits = static_cast<std::size_t>(exponent) + 1;
        // 1500 has the digits "15" and needs four before the point, so two zeros are added. 1234.5
        // has five digits, so the point goes after the fourth.
        if (digits.size() <= intDigits) {
            out = digits + std::string(intDigits - digits.size(), '0');
        } else {
            out = digits.substr(0, intDigits) + "." + digits.substr(intDigits);
        }
    }
    return negative ? "-" + out : out;
}

// Tested from the highest grade down, so a role with several of these shows the best one. The
// order of the lines must stay.
std::string TigerYear(const core::MMOrpg& mo) {
    if (mo.HN3 >= 1) return "虎年专属[史诗]";
    if (mo.HN2 >= 1) return "虎年专属[传说]";
    if (mo.HN1 >= 1) return "虎年专属[稀有]";
    return "未获得虎年专属";
}

// The same top-down order as in TigerYear: the first count of at least 1 decides the text.
std::string RabbitYear(const core::MMOrpg& mo) {
    if (mo.TN7 >= 1) return "兔年专属[超脱]";
    if (mo.TN6 >= 1) return "兔年专属[神话]";
    if (mo.TN5 >= 1) return "兔年专属[唯一]";
    if (mo.TN4 >= 1) return "兔年专属[史诗]";
    if (mo.TN3 >= 1) return "兔年专属[传说]";
    if (mo.TN2 >= 1) return "兔年专属[稀有]";
    if (mo.TN1 >= 1) return "兔年专属[普通]";
    return "未获得兔年专属";
}

// A list shorter than the index counts as level 0, so the sheet shows 0.00% instead of reading
// past the end.
int32_t TemperingLevel(const core::MMOrpg& mo, std::size_t index) {
    return index < mo.LT.size() ? mo.LT[index].lv : 0;
}

engine::Dropdown* DropdownAt(engine::Node* node) {
    return node ? node->GetComponent<engine::Dropdown>() : nullptr;
}

}  // namespace

// The table of cap levels is tried before the rebirth count and wins over it. Level 59 gives the
// breakthrough label whatever `rb` is, while level 60 with `rb` 1 gives "[筑基]".
std::string UIManager::RealmLabel(int level, int rb) {
    struct Cap {
        int level;
        const char* label;
    };
    static constexpr Cap kCaps[] = {
        {59, "[炼气](可突破)"},  {89, "[筑基](可突破)"},  {119, "[结丹](可突破)"},
        {149, "[元婴](可突破)"}, {179, "[化神](可突破)"}, {209, "[炼虚](可突破)"},
        {239, "[合体](可突破)"}, {255, "[大乘](可突破)"}, {299, "[渡劫](可突破)"},
        {349, "[地仙](可突破)"}, {399, "[天仙](可突破)"}, {449, "[金仙](可突破)"},
        {499, "[玄仙](可突破)"}, {549, "[仙王](可突破)"}, {599, "[仙帝](可突破)"},
        {649, "[超圣](可突破)"}, {699, "[绝圣](可突破)"}, {749, "[霸圣](可突破)"},
        {799, "[帝圣](可突破)"}, {849, "[神圣](可突破)"}, {899, "[神帝](可突破)"},
        {949, "[至尊](可突破)"}, {999, "[主宰](可突破)"},
    };
    for (const Cap& c : kCaps) {
        // The match is exact, so one level above or below a cap falls through to the rebirth
        // label.
        if (c.level == level) return c.label;
    }
    static constexpr const char* kRealms[] = {
        "[筑基]", "[结丹]", "[元婴]", "[化神]", "[炼虚]", "[合体]", "[大乘]", "[渡劫]",
        "[地仙]", "[天仙]", "[金仙]", "[玄仙]", "[仙王]", "[仙帝]", "[超圣]", "[绝圣]",
        "[霸圣]", "[帝圣]", "[神圣]", "[神帝]", "[至尊]", "[主宰]", "[天道]"};
    // kRealms starts at the realm after the first rebirth, hence `rb` - 1. Zero, negative counts
    // and counts above 23 give the starting realm.
    if (rb >= 1 && rb <= 23) return kRealms[rb - 1];
    return "[炼气]";
}

// NewMethod1 adds an option even for the empty text, so each of the role's titles keeps its place
// in the drop-down.
std::string UIManager::TitleText(int32_t number) {
    switch (number) {
        case 1:
            return "<color=orange>运气极好的人</color>";
        case 2:
            return "<color=white>欧皇？？？</color>";
        case 3:
            return "<color=red>豹子头零充</color>";
        case 4:
            return "<color=red>气运之子</color>";
        case 5:
            return "<color=red>开荒元老</color>";
        case 6:
            return "<color=red>咸鱼翻身</color>";
        case 9:
            return "<color=orange>黄昏讨伐者</color>";
        case 30:
            return "<color=red>天仙下凡</color>";
        case 31:
            return "<color=red>沉鱼落雁</color>";
        case 32:
            return "<color=red>国色天香</color>";
        case 33:
            return "<color=red>闭月羞花</color>";
        case 34:
            return "<color=red>倾国倾城</color>";
        case 35:
            return "<color=red>第一美人</color>";
        case 36:
            return "<color=red>36D瑶</color>";
        case 37:
            return "<color=red>第一神器</color>";
        case 38:
            return "<color=red>第一宗师</color>";
        case 39:
            return "<color=red>第一仙王</color>";
        case 40:
            return "<color=red>我，既是天命</color>";
        case 41:
            return "<color=red>我，既是天道</color>";
        case 42:
            return "<color=red>天下无敌</color>";
        case 43:
            return "<color=red>气运之女</color>";
        case 44:
            return "<color=red>风华绝代</color>";
        case 45:
            return "<color=red>女皇陛下</color>";
        case 46:
            return "<color=red>我是富婆</color>";
        // 10 to 29 have no text of their own; like every other number without one they
        // give an empty option.
        default:
            return "";
    }
}

// Two choices shape the result: `details` picks the full sheet or the compact summary, and
// soarState picks the ordinary or the soar layout. The shared text blocks are built first, then
// joined per layout, and at the end written to the labels that `details` selects. A role with an
// empty id is not drawn.
void UIManager::UpdatePlayerInformation(bool details) {
    core::Player* found = core::LiveRole::Find();
    if (!found || found->id.empty()) return;
    const core::Player& p = *found;
    // RealmLabel compares whole levels, so the fraction goes first: 59.7 counts as the cap level
    // 59.
    const int level = static_cast<int>(Trunc64(p.level));
    const std::string realm = RealmLabel(level, static_cast<int>(p.rb));
    // Up to 1e14 the power is written out as a whole number; above that it goes through
    // ConvertNum4.
    const std::string power = p.ce2 > 1e14 ? ConvertNum4(p.ce2) : std::to_string(Trunc64(p.ce2));
    const std::string levelText = std::to_string(Trunc64(p.level));
    // Starts with a line break because it follows the power value. Each point of AnswerScore2
    // counts as ten in the last row, so a score of 5 adds 50.
    const std::string commonLeft =
        "\n攻击：" + NewMethod(p.attack4) + "\n防御：" + NewMethod(p.defence4) + "\n生命：" +
        NewMethod(p.maxHp4) + "\n力量：" + ConvertNum2(p.strongPoint) + "\n体力：" +
        ConvertNum2(p.healthPoint) + "\n所有属性：" + ConvertNum2(p.allPoint + p.AnswerScore2 * 10);
    // Has no line break in front because in the compact summary it is the first line; the detailed
    // text before it therefore ends with its own break.
    const std::string energyLines = "精力：" + ConvertNum2(p.Energy()) + "/" +
                                    ConvertNum2(p.Maxenergy()) + "\n魔核：" +
                                    ConvertNum2(p.Killbosscount()) + "\n魔币：" +
                                    ConvertNum2(p.kkb()) + "\n灵石：" + std::to_string(p.LingShi());
    const std::string progressLines = "精力恢复：" + FormatFixedFloat(p.Excessenergy(), 2) +
                                      "点/s\n魂魄：" + ConvertNum2(p.Killcount()) + "\n宝石积分：" +
                                      ConvertNum2(p.log.gemstoneScore) + "\n升级经验：" +
                                      ConvertNum2(p.maxExp) + "\n经验上限：" + p.getME() +
                                      "\n元宝：" + std::to_string(Trunc64(p.yB()));

    engine::Node* bg = FindNode("Role/State/BGClick/BG");
    engine::Node* leftNode = FindNode("Role/State/BGClick/Left");
    engine::Node* rightNode = FindNode("Role/State/BGClick/Right");
    // Both layouts draw their labels at full intensity.
    auto colour = [&](engine::Node* n) {
        if (auto* t = n ? n->GetComponent<engine::Text>() : nullptr)
            t->color = engine::Color{1, 1, 1, 1};
    };
    auto sprite = [&](const char* name) {
        if (auto* image = bg ? bg->GetComponent<engine::Image>() : nullptr) image->sprite = name;
    };

    std::string left;
    std::string right;
    // Every state other than 1 gets the ordinary layout, which hides the two year buttons that the
    // soar layout shows.
    if (p.mo.soarState != 1) {
        Show(FindNode("Role/State/BGClick/HunianButton"), false);
        Show(FindNode("Role/State/BGClick/TunianButton"), false);
        sprite("Picture/showItem");
        colour(leftNode);
        colour(rightNode);
        if (details) {
            // Fills the title drop-down. The title row of the text on the right stays empty, since
            // the title is displayed by the drop-down's own label.
            NewMethod1();
            left = "昵称：" + p.nickName + "\n等级：" + levelText + realm + "\n战力：" + power +
                   commonLeft + "\n最终伤害：" + General(p.finalHit) + "倍\n暴伤：" +
                   General(p.critTime) + "倍\n";
            right = "称号：\n帮会：" + p.gangnickname + "\n命中：" + ConvertNum2(p.hitRate) +
                    "\n闪避：" + ConvertNum2(p.dodge) + "\n暴击：" + ConvertNum2(p.crit) +
                    "\n暴抗：" + ConvertNum2(p.critRisistance) + "\n身法：" +
                    ConvertNum2(p.bodyPoint) + "\n耐力：" + ConvertNum2(p.staminaPoint) +
                    "\n门派：" + p.artstr + "\n减免伤害：" + ToPercent(p.reduceHit) + "\n吸收：" +
                    General(p.hpAbsorb) + "\n";
        }
        left += energyLines;
        right += progressLines;
    } else {
        if (details) {
            sprite("_A_UI/Test/role_bg");
            colour(leftNode);
            colour(rightNode);
            NewMethod1();
            left = "昵称：" + p.nickName + "\n等级：" + levelText + realm + "\n战力：" + power +
                   commonLeft + "\n";
            right = "称号：\n帮会：" + p.gangnickname + "\n身法：" + ConvertNum2(p.bodyPoint) +
                    "\n耐力：" + ConvertNum2(p.staminaPoint) + "\n门派：" + p.artstr + "\n";
        }
        // The levels are turned into percentages by fixed steps: level 7 at index 3 gives 7 * 0.2
        // = 1.40%, and at index 4 it gives 7 * 0.5 = 3.50%. The last row counts whole steps of
        // 0.0001, so 0.00255 shows 25.
        left += energyLines + "\n无视防御：" + FormatFixed(TemperingLevel(p.mo, 3) * 0.2, 2) +
                "%\n最终伤害：" + FormatFixed(TemperingLevel(p.mo, 4) * 0.5, 2) + "%\n减免伤害：" +
                FormatFixed(TemperingLevel(p.mo, 5) * 0.2, 2) + "%\n专属：" + TigerYear(p.mo) +
                "\n\n五行金刚：" + std::to_string(Trunc64(p.log3.a1 / 0.0001));
        // The count shown switches at a kennel value of 27000: 26999 still reads `gl`, 27000 reads
        // `sgl`.
        const int32_t food = p.mo.petinfo.kennel < 27000 ? p.mo.kenl.gl : p.mo.kenl.sgl;
        right += progressLines + "\n狗粮：" + std::to_string(food) + "\n专属：" + RabbitYear(p.mo);
        Show(FindNode("Role/State/BGClick/HunianButton"), true);
        Show(FindNode("Role/State/BGClick/TunianButton"), true);
    }

    if (details) {
        UseText("Role/State/BGClick/Left", left);
        UseText("Role/State/BGClick/Right", right);
        if (ScreenHub* hub = services::Services().Live<ScreenHub>())
            UseText("Role/State/BGClick/ver", hub->GetVersion());
        Show(FindNode("Role/State/BGClick"), true);
        // The sheet lies under the Role node, so from another tab that node must be active as well
        // or the sheet would stay hidden.
        if (nowselectSign != 1) Show(FindNode("Role"), true);
        engine::Node* back = FindNode("Role/State/BGClick/Return");
        if (auto* b = back ? back->GetComponent<engine::Button>() : nullptr) {
            // Each opening of the detailed sheet binds this button again; the removal keeps one
            // click from running several handlers.
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([this] {
                // Checked at the moment of the click, not when the sheet opened. Outside the Role
                // tab the page shown for the sheet is hidden again; on the Role tab it stays.
                if (nowselectSign != 1) {
                    Show(FindNode("Role"), false);
                    SetTitle(DropdownAt(FindNode(kDropdown)));
                }
                Show(FindNode("Role/State/BGClick"), false);
                runtime().MarkChanged();
            });
        }
    } else {
        UseText("Role/State/NormalPlayerInfo_Left", left);
        UseText("Role/State/NormalPlayerInfo_Right", right);
    }
    // Covers slots 0 to 11 once each. The order has no effect on the result, since each slot
    // writes to its own label.
    for (int slot : {3, 2, 0, 1, 9, 11, 6, 5, 4, 7, 8, 10}) ShowEquipment(p, slot);
    runtime().MarkChanged();
}

// The text starts as "空" and is replaced for a slot that exists and is in use, so taking a piece
// off clears its old name.
void UIManager::ShowEquipment(const core::Player& player, int smalltype) {
    std::string text = "空";
    if (smalltype >= 0 && static_cast<std::size_t>(smalltype) < player.equipmentlist.size()) {
        const core::Equipment& e = player.equipmentlist[static_cast<std::size_t>(smalltype)];
        if (e.use) {
            // Despite its name this goes in front of the item name: level 5 gives "+5" and then
            // the name, level 0 gives the bare name.
            const std::string suffix =
                e.intensifyLV > 0 ? "+" + General(e.intensifyLV) : std::string();
            text = ScreenHub::GetQualityColor(
                false, static_cast<float>(ScreenHub::StarCount(e.qualityName)),
                suffix + e.nickName);
        }
    }
    engine::Node* label =
        FindNode("Role/State/EquipmentItem" + std::to_string(smalltype) + "/Name");
    if (!label) return;
    UseText(label, text);
    // Set to true or false on each call, so the outline goes away when a piece without "の"
    // replaces one with it.
    if (auto* t = label->GetComponent<engine::Text>())
        t->outline = text.find("の") != std::string::npos;
}

// Rebuilds the options from the role's titles and the hall-of-fame text. The role stores its
// choice as a position in this list, so the order matters: no title, then hall-of-fame entries,
// then the role's own titles.
void UIManager::NewMethod1() {
    engine::Dropdown* dr = DropdownAt(FindNode(kDropdown));
    core::Player* p = core::LiveRole::Find();
    if (!dr || !p) return;
    dr->ClearOptions();
    // Repeated numbers go, the first of each stays.
    std::vector<int32_t> unique;
    for (int32_t t : p->titles) {
        bool seen = false;
        for (int32_t u : unique) seen = seen || u == t;
        if (!seen) unique.push_back(t);
    }
    // The shortened list goes back into the role itself, so 5, 3, 5 becomes 5, 3 there too and is
    // not merely hidden in the drop-down.
    p->titles = unique;

    std::vector<std::string> options{kNoTitle};
    ScreenHub* hub = services::Services().Live<ScreenHub>();
    const std::string hof = hub ? hub->GetHof() : std::string();
    if (!hof.empty()) {
        // The dashes on both sides make the whole id match: id 12 is not found in "-123-".
        const std::string mark = "-" + p->id + "-";
        std::size_t start = 0;
        // The text is split at "+" and at most the first 20 entries are searched.
        for (int n = 0; n < 20; ++n) {
            const std::size_t at = hof.find('+', start);
            const std::string entry =
                hof.substr(start, at == std::string::npos ? std::string::npos : at - start);
            if (entry.find(mark) != std::string::npos) {
                // The part before the first dash becomes the option: for id 12, "Hero-12-x" gives
                // "Hero".
                const std::string trimmed = TrimWhite(entry);
                options.push_back("<color=#ee0099>" + trimmed.substr(0, trimmed.find('-')) +
                                  "</color>");
            }
            // The test comes after the entry is handled, so the last one, which has no "+" behind
            // it, is still searched.
            if (at == std::string::npos) break;
            start = at + 1;
        }
    }
    for (int32_t t : p->titles) options.push_back(TitleText(t));
    dr->AddOptions(options);
    // The drop-down outlives each rebuild, so the old listener must go or one choice would run
    // RegisterTitle, and its save request, several times.
    dr->onValueChanged.RemoveAllListeners();
    dr->onValueChanged.AddListener([this](int state) { RegisterTitle(state); });
    SetTitle(dr);
}

// `state` is the option's position, not a title number. It is stored unchecked, while the label is
// updated just for a position inside the option list.
void UIManager::RegisterTitle(int state) {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    p->title = state;
    engine::Dropdown* dr = DropdownAt(FindNode(kDropdown));
    if (dr && state >= 0 && static_cast<std::size_t>(state) < dr->options.size()) {
        if (engine::Node* label = dr->node()->Find("LabelText"))
            UseText(label, dr->options[static_cast<std::size_t>(state)].text);
    }
    // The save request, without the cloud flag, is made even when the drop-down or its label was
    // not found.
    SaveGame(false);
}

// Writes the label alone and changes neither the role nor the drop-down's selection.
void UIManager::SetTitle(engine::Dropdown* dr) {
    core::Player* p = core::LiveRole::Find();
    if (!dr || !p) return;
    engine::Node* label = dr->node()->Find("LabelText");
    if (!label) return;
    // 999 is a second way to say that no title is worn and shows the plain, uncoloured name. Any
    // other position outside the options, such as 4 in a list of three, leaves the label as it
    // was.
    if (p->title == 999) {
        UseText(label, "无名的旅人");
    } else if (p->title >= 0 && static_cast<std::size_t>(p->title) < dr->options.size()) {
        UseText(label, dr->options[static_cast<std::size_t>(p->title)].text);
    }
}

// Replaces the VipPan node with the view panel before opening it, and passes `cv` on as the
// panel's one number.
void UIManager::ViewVIP(int cv) {
    Show(FindNode("VIPViewPanel"), true);
    Show(FindNode("VipPan"), false);
    services::Services().panels().Open("VIP", {{cv}, {}});
    runtime().MarkChanged();
}

}  // namespace ui
