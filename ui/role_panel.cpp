/*
 * Drives the role screen: binds its buttons, switches between its pages and fills them from the
 * live role and the game services. Register comes first and needs a live role; page changes then
 * pass through SelectNode, which shows one page under "Role/" and runs what that page needs. The
 * gang and activity buttons reach it through GangGate and Act, which check their conditions first.
 * For the blessing page, FillBlessing gathers the inputs and BlessingText turns them into text.
 * Handlers look the role up again when pressed instead of keeping the pointer Register used.
 */
#include "ui/role_panel.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "core/progression/number_text.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/records/shared_world.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/services/settings.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"
#include "ui/drag_ui.hpp"
#include "ui/panel_kit.hpp"
#include "ui/setting.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

using namespace kit;

// Indexed by the position of the pressed child under "Role/Question"; entries 10 to 19 are empty.
// Neighbouring literals join into one answer, so only the commas separate entries: a lost comma
// would shift all later answers and leave a null pointer at the end of the array.
const std::array<const char*, 20> RolePanel::kQuestions = {
    "一转攻略征集中",
    "二转攻略征集中",
    "三转攻略征集中",
    "四转攻略征集中",
    "强化可以大幅提升装备的基础属性，最高可强化至15级，每次需要消耗一个强化石。11-"
    "15级会有概率使装备消失或者掉级，使用防爆"
    "符可以避免装备消失\n重铸可以使装备的附加属性变得更多、更好。\n需要注意的是，装备重铸之后是一件"
    "全新的装备，强化等级和刻"
    "铭会消失",
    "装备铭刻之后会提升装备的基础属性。\n武器、衣服、帽子、裤子和鞋子可以组成",
    "特殊装备有四种:\n坐骑：使用100个龙血石在洞府>奇遇处兑换\n时装：使用100个龙鳞在洞府>"
    "奇遇处兑换\n暗器：使用50个绿松石在洞府>"
    "奇遇处兑换\n以上三个装备升级需要在洞府>"
    "奇遇处升级，材料达到升级要求时才会看到进阶选项。从兑换开始需要的材料依次为100>"
    "15>19>25>31>39>49>62>78>98>"
    "123，之后每次升级固定为100个材料\n法宝为特殊装备，角色出生就会携带，属性随着角色等级的提升而"
    "提升。90级以上的法宝可以使用青龙、白虎、朱雀、玄武四种宝珠来进阶。数量为10*进阶次数",
    "游戏里最好的装备，需要一定数量的极冰石胆和玄星石在奇遇页面制作。玄星石通过无尽排名和回收红装获"
    "得，在洞府用玄星石和极冰"
    "石胆兑换。神装需要先兑换最低级的星光，然后集齐一套可以升级为更高级的神装。",
    "挑战关卡中的每个怪物需要消耗60点精力，扫荡可以减少此消耗\n秘境是一个特殊的副本，每天只有一次的"
    "挑战机会，是游戏中唯一一个"
    "打怪不消耗精力的区域",
    "挑战副本需要消耗1200点精力，当一个副本通关三次之后可以使用扫荡功能\n挑战BOSS需要消耗1500点精力"
    "，当一个BOSS成功挑战三次之"
    "后可以使用扫荡功能",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    ""};

namespace {

std::string N(double x) { return UIManager::ConvertNum2(x); }
std::string F(float x) { return core::progression::FloatText(x); }

// Whole days from now to the date in `text`, plus one; 0 when the text is no date.
long long DaysLeft(std::chrono::local_seconds now, const std::string& text) {
    auto end = ReadDate(text);
    if (!end) return 0;
    const auto seconds = (*end - now).count();
    // The division drops the part of a day and the added 1 makes up for it: 36 hours left is
    // 129600 / 86400 = 1, shown as 2.
    return seconds / 86400 + 1;
}

engine::Runtime* Rt() { return engine::Runtime::Current(); }

// Probes the numbers 0 to 399, taking those from 200 up from the girls' folder. That is 400
// lookups a call, so FillBlessing calls it only when the total will be printed. Without a runtime
// or resources the count is 0.
int CountPortraitSprites() {
    engine::Runtime* rt = Rt();
    const engine::Resources* res = rt ? rt->services().resources : nullptr;
    if (!res) return 0;
    int count = 0;
    for (int n = 0; n < 400; ++n) {
        if (res->SpriteExists((n >= 200 ? "icon/Girl/" : "icon/Boy/") + std::to_string(n))) ++count;
    }
    return count;
}

}  // namespace

// One entry of nine characters or fewer, too short for a full yyyy-MM-dd date, makes the whole
// list count as 1. Otherwise each entry counts, and an empty list gives 0.
int32_t RolePanel::GetSignt(const core::Player& role) {
    for (const std::string& entry : role.log.signlist) {
        if (entry.size() <= 9) return 1;
    }
    return static_cast<int32_t>(role.log.signlist.size());
}

std::string RolePanel::GetVIPInfo(core::Player& role) {
    const std::string next = role.UpdateVIP(0);
    const int32_t s = GetSignt(role);
    long long earned = 0;
    // Below 90 sign-ins the total is a fixed step. From 90 on each full 30 adds 10000: 90 to 119
    // give 3 * 10000 - 12000 = 18000, and 120 gives 28000.
    if (s < 30)
        earned = 0;
    else if (s < 60)
        earned = 3000;
    else if (s < 90)
        earned = 8000;
    else
        earned = static_cast<long long>(s / 30) * 10000 - 12000;
    return "VIP:" + std::to_string(role.Vip()) + "(" + N(role.Vipscore2()) + "/" + next +
           ")[签到获得]" + std::to_string(earned);
}

std::string RolePanel::HeartLabel(const std::string& nickName, float level) {
    std::string label = nickName + " Lv." + F(level);
    // Only a level of exactly 8192 gets the mark. A float holds that number exactly, so the
    // equality test is reliable.
    if (level == 8192.f) label += "<color=red> (已满级)</color>";
    return label;
}

// Works from the role and the gathered inputs alone and touches no widget. The lines after the
// portrait count bring their own leading line break, so an optional line can be left out without
// leaving a gap. The role is not const because GetVIPInfo calls UpdateVIP on it.
std::string RolePanel::BlessingText(core::Player& p, const BlessingInputs& in) {
    std::string s;
    s += "黄金月卡:" +
         (p.cardlv ? std::to_string(DaysLeft(in.now, p.log.vipenddate30)) + "天"
                   : std::string("无")) +
         "\n";
    s += "钻石月卡:" +
         (p.cardLV ? std::to_string(DaysLeft(in.now, p.log.vipenddate60)) + "天"
                   : std::string("无")) +
         "\n";
    s += GetVIPInfo(p) + "\n";
    s += "累计签到:" + std::to_string(GetSignt(p)) + "次\n";
    s += "注册时间:" + p.log.birthtime + "\n";
    if (p.log.iconlist.find('+') != std::string::npos) {
        // The number shown equals the count of plus signs: a list "a+b+c" has three parts and
        // prints 2, so the part before the first plus is not counted.
        const long long parts = std::count(p.log.iconlist.begin(), p.log.iconlist.end(), '+') + 1;
        s += "解锁头像:" + std::to_string(parts - 1) + "/" + std::to_string(in.portraitSprites);
    }
    // The neutral multiplier, taken off before the rest is shown as the guild's share. With speExp
    // at 1.25 a normal build prints 25%; a test build starts from 2, so 2.25 prints the same 25%
    // and the test bonus is named separately.
    const float b = in.testBuild ? 2.f : 1.f;
    const std::string t = in.testBuild ? "100%[测试加成]" : "";
    s += "\n经验加成:" + std::to_string(static_cast<long long>(std::trunc((p.speExp - b) * 100))) +
         "%[帮会加成]" + t;
    s += "\n金币加成:" + std::to_string(static_cast<long long>(std::trunc((p.speGold - b) * 100))) +
         "%[帮会加成]" + t;
    // The shown amount stops at three times the energy maximum: with a maximum of 10000, 35000
    // already gained is shown as 30000 out of 30000.
    const double cap = 3.0 * p.Maxenergy();
    s += "\n精力掉落:" + N(std::min<double>(p.Alreadyenergy(), cap)) + "/" + N(cap);
    // A count of 1 prints no line; a count of 2 prints +6.
    if (in.gulanyu > 1) s += "\n古兰玉加成:全属性+" + F(in.gulanyu * 3);
    const int64_t sky = p.Sky3();
    // Floor 0 prints no line, nor does a value above the upper bound. Floor 5 prints a bonus of
    // 500.
    if (sky >= 1 && sky - 1 <= 66666003331LL)
        s += "\n通天塔加成:全属性+" + N(static_cast<double>(sky) * 100) + "(" +
             N(static_cast<double>(sky)) + "层)";
    s += "\n无尽深渊加成:全属性+" + F(p.AnswerScore2 * 10) + "(" + F(p.AnswerScore2) + "层)";
    const int32_t v = p.Vip();
    s += "\n金币加成:" + std::to_string(v * 3) + "%[vip加成]";
    s += "\n经验加成:" + std::to_string(v * 3) + "%[vip加成]";
    // Starts at 30 and gains one for each full 400000 of score: 1000000 gives 2 + 30 = 32. The
    // limit of 50 is reached at 8000000.
    s += "\n黑市重置次数:" + std::to_string(std::min<long long>(
                                 static_cast<long long>(p.Vipscore2() / 400000) + 30, 50));
    s += "\n精力上限:" + N(p.Energy()) + "/" + N(p.Maxenergy()) + "/" + N(p.eMax);
    s += in.guildLine;
    return s;
}

// Without a live role this returns before anything is bound, so the buttons stay dead until it is
// called again with one. The handlers capture `this`, so the panel object has to outlive the
// bindings.
void RolePanel::Register() {
    core::Player* role = core::LiveRole::Find();
    if (!role) return;
    if (engine::Runtime* rt = Rt(); rt && rt->services().settings)
        role->addgr = rt->services().settings->GetInt("SetAddGroup", 0);
    DragUI::RestoreSaved();
    role->SetArtivalMax();
    role->InitArt();
    role->CountMaxExp();

    // `n` is captured by value because the handler runs long after the loop; a reference would
    // dangle.
    for (int n = 0; n < 12; ++n)
        Bind("Role/State/EquipmentItem" + std::to_string(n), [this, n] { ShowEquipment(n); });
    Bind("Top/DetailInfo", [this] {
        SelectNode("State");
        // Recomputed before the refresh, so that the interface shows the new attributes.
        if (core::Player* p = core::LiveRole::Find()) p->CalculateBaseAttribute();
        if (UIManager* ui = services::Services().Live<UIManager>())
            ui->UpdatePlayerInformation(true);
    });
    Bind("Role/State/BGClick/CopyID", [this] { CopyID(); });
    Bind(
        "Role/State/BGClick/ChangeJinGang", [] { services::Services().activities().NewMethod1(); },
        true);
    SetText("Role/State/BGClick/ChangeJinGang", "签到换金");
    const std::string bar = "UpFunction/FunctionBar_Role/Button (";
    Bind(bar + "1)", [this] { SelectNode("TheHeart"); });
    Bind(bar + "2)", [this] { SelectNode("Skill"); });
    Bind(bar + "3)", [this] { SelectNode("Blessing"); });
    Bind(bar + "4)", [this] { SelectNode("Meridians"); });
    Bind(bar + "5)", [this] { GangGate(); });
    Bind(bar + "6)", [this] { SelectNode("Help"); });
    Bind(bar + "7)", [this] { Act(); });
    Bind("Role/Blessing/ViewIcon", [this] { ViewIcon(); });
    Bind("Role/Blessing/VIPView", [] {
        if (UIManager* ui = services::Services().Live<UIManager>()) ui->ViewVIP(-1);
    });
    // The welfare bundle and the sign-card exchange are rules of the VIP and welfare
    // subsystem, reached through its face.
    Bind("Role/Blessing/DayGift", [] { services::Services().activities().DayGift(); });
    // The seven-day streak panel, beside the sign-in.
    Bind("Role/Blessing/Streak", [] { services::Services().panels().Open("Goddess", {}); });
    for (const char* path :
         {"Role/Blessing/NewActive/Button", "Role/Activity/Main/NormalLevelItem52"}) {
        std::string p = path;
        Bind(p, [p] {
            // Only the developer build opens the monthly hub from here.
            if (services::Services().hub().productIsTest()) {
                services::Services().panels().Open("NewActive", {});
                return;
            }
            Tip("请联系群主");
            Show(p, false);
            Changed();
        });
    }
    for (const char* path : {"VipPan/Return", "VipPan/Panel (1)"})
        Bind(path, [] { Show("VipPan", false); });
    Bind("Role/Blessing/Sign", [] { account::SignButton(); });
    Bind("Role/Blessing/QQ", [] {
        if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->AddGroup();
    });
    Bind("VIPViewPanel/Gold", [this] { VIPPage(13); });
    Bind("VIPViewPanel/Gem", [this] { VIPPage(14); });
    Bind("VIPViewPanel/God", [this] { VIPPage(15); });
    Bind("VIPViewPanel/VIPViewUp", [this] { VIPViewUp(); });
    Bind("VIPViewPanel/VIPViewDown", [this] { VIPViewDown(); });
    Bind("VIPViewPanel/VIPClose", [] {
        Show("VIPViewPanel", false);
        Changed();
    });
    Bind("VIPViewPanel/VIPGift", [] { services::Services().activities().GetGift(); });
    Show("Role/Blessing/MV", false);
}

// The page number is not passed to the panel: it is stored in the role's `cvip`, and the panel is
// then opened with -1. The store therefore has to come before the call.
void RolePanel::VIPPage(int page) {
    if (core::Player* p = core::LiveRole::Find()) p->cvip = page;
    services::Services().panels().Open("VIP", {{-1}, {}});
}

// Stepping up ends at 14. Page 15 is reached through its own button, and stepping up from there
// leads to 14.
void RolePanel::VIPViewUp() {
    if (core::Player* p = core::LiveRole::Find()) VIPPage(p->cvip < 14 ? p->cvip + 1 : 14);
}

// Stepping down ends at 0, so pressing on at page 0 opens it again.
void RolePanel::VIPViewDown() {
    if (core::Player* p = core::LiveRole::Find()) VIPPage(p->cvip > 0 ? p->cvip - 1 : 0);
}

// A name that is not in kPages falls back to "State". All pages are shown or hidden in one pass,
// so exactly the chosen one stays visible, and the large backdrop replaces the two small ones on
// every page but "State". The page is made visible before it is filled.
void RolePanel::SelectNode(const std::string& nowselect) {
    std::string page = "State";
    for (const char* name : kPages) {
        if (nowselect == name) page = name;
    }
    for (const char* name : kPages) Show(std::string("Role/") + name, page == name);
    const bool state = page == "State";
    Show("BG/big", !state);
    Show("BG/smallA", state);
    Show("BG/smallB", state);
    if (page == "TheHeart") {
        FillHeart();
    } else if (page == "Skill") {
        // The slot labels belong to the cultivation rules, which fill them when shown.
        services::Services().fight().UpdateSkill();
    } else if (page == "Blessing") {
        FillBlessing();
    } else if (page == "Help") {
        FillHelp();
    } else if (page == "Question") {
        RegisterQuestion();
    } else if (page == "Gang") {
        // The level is tested here and not in GangGate, which tests only the time. A role below
        // 130 therefore sees the empty page and the notice, while the gang panel stays closed.
        core::Player* p = core::LiveRole::Find();
        if (p && p->level < 130)
            Tip("130级才能加入帮派");
        else
            services::Services().panels().Open("Gang", {{}, "IsJoin"});
    } else if (page == "Activity") {
        services::Services().cloud().GetTime(2, false);
        services::Services().activities().Init();
    }
    Changed();
}

void RolePanel::FillHeart() {
    core::Player* p = core::LiveRole::Find();
    engine::Node* heart = At("Role/TheHeart");
    if (!p || !heart) return;
    core::Heart* hearts[9] = {&p->heart1, &p->heart2, &p->heart3, &p->heart4, &p->heart5,
                              &p->heart6, &p->heart7, &p->heart8, &p->heart9};
    // The array follows the order of the items: heart1 fills item 0 and heart9 fills item 8. An
    // unlearned one keeps its name and level but its button cannot be pressed.
    for (int k = 0; k < 9; ++k) {
        const std::string item = "Role/TheHeart/HeartItem (" + std::to_string(k) + ")";
        if (engine::Button* b = ButtonOf(At(item))) b->interactable = hearts[k]->use;
        // A manual not learned is greyed: its label says why.
        SetText(item + "/Text", HeartLabel(hearts[k]->nickName, hearts[k]->CurrentLevel()) +
                                    (hearts[k]->use ? "" : " (未习得)"));
    }
}

void RolePanel::FillBlessing() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    BlessingInputs in;
    in.now = Now();
    in.testBuild = services::Services().build().testBuild;
    if (core::Item* jade = services::Services().bag().GetBagItem("古兰玉"))
        in.gulanyu = jade->count;
    // The same test as in BlessingText, which prints the portrait line only then; the two must
    // change together.
    if (p->log.iconlist.find('+') != std::string::npos) in.portraitSprites = CountPortraitSprites();
    // BlessingText appends the guild line as it is, so the text made here brings its own line
    // break. The master's line needs both a joined gang and the master's rank; any other member
    // gets the guild service's text.
    if (!p->gang.empty()) {
        services::Guild& guild = services::Services().guild();
        if (const core::Gang* gang = guild.joinedGang(); gang && guild.IsMaster())
            in.guildLine = "\n<color=orange>" + gang->gangNickname + "</color>帮主:全属性+10%";
        else
            in.guildLine = guild.getATTSTR();
    }
    SetText("Role/Blessing/State", BlessingText(*p, in));
    const std::string today = Day(in.now);
    // A whole date: the creation stamp "yyyy-MM-dd HH:mm" is no sign-in.
    const bool signed_ =
        std::find(p->log.signlist.begin(), p->log.signlist.end(), today) != p->log.signlist.end();
    SetText("Role/Blessing/Sign", signed_ ? "已签到" : "签到");
    // Filling the page closes the overlays that may still be open from an earlier visit. The
    // portrait button is offered only when the list holds something.
    Show("VIPViewPanel", false);
    Show("Role/Blessing/IconList", false);
    Show("Role/Blessing/ViewIcon", !p->log.iconlist.empty());
}

// Opens on topic 1 each time, whatever was read before. The topics count from 1 to 7, and the page
// button and text node of a topic share its number.
void RolePanel::FillHelp() {
    SelectHelpNode(1);
    for (int k = 1; k <= 7; ++k) {
        const std::string path = "Role/Help/Page (" + std::to_string(k) + ")";
        Show(path, true);
        Bind(
            path, [this, k] { SelectHelpNode(k); }, true);
    }
}

void RolePanel::SelectHelpNode(int index) {
    for (int k = 1; k <= 7; ++k) Show("Role/Help/Text (" + std::to_string(k) + ")", false);
    Show("Role/Help/Text (" + std::to_string(index) + ")", true);
    Changed();
}

void RolePanel::RegisterQuestion() {
    engine::Node* q = At("Role/Question");
    if (!q) return;
    // Bound by child position, which is also the index into kQuestions, so reordering the children
    // changes which answer each one opens. The lower of 20 and the child count ends the loop.
    for (int k = 0; k < 20 && k < static_cast<int>(q->children().size()); ++k)
        Bind(
            q->GetChild(k), [this, k] { ShowHelp(k); }, true);
}

// Numbers 0 to 3 also call the hub's UpDateFile when a hub is live. Numbers 0 to 9 show their
// answer, and any other clears the text.
void RolePanel::ShowHelp(int num) {
    if (ScreenHub* hub = services::Services().Live<ScreenHub>(); num >= 0 && num <= 3 && hub)
        hub->UpDateFile();
    SetText("Role/Question/State", num >= 0 && num <= 9 ? kQuestions[num] : "");
    Changed();
}

// A missing role, a slot outside the list and an unused slot all end in the same notice. The order
// of the tests matters: the range is checked before the list is indexed.
void RolePanel::ShowEquipment(int id) {
    core::Player* p = core::LiveRole::Find();
    if (!p || id < 0 || id >= static_cast<int>(p->equipmentlist.size()) ||
        !p->equipmentlist[id].use) {
        Tip("当前部位还没有装备");
        return;
    }
    services::Services().panels().Open("DetailView", {{1, id}, "OnBody"});
}

void RolePanel::CopyID() {
    core::Player* p = core::LiveRole::Find();
    UIManager* ui = services::Services().Live<UIManager>();
    if (!p || !ui) return;
    ui->Copy(p->id);
    Roll("ID已经复制到剪切板");
}

void RolePanel::ViewIcon() {
    Show("Role/Blessing/IconList", true);
    Changed();
}

// The field must be a whole number to its last character, else it counts as 0. A shift below 6 is
// added: "3" with shift 1 writes and returns 4. A shift of 6 or more only rereads the field. A
// negative result is returned as 0.
int32_t RolePanel::GetPage(int32_t shift) {
    engine::InputField* field = InputAt("Check/InputField");
    const std::string text = field ? field->text() : std::string();
    int32_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) value = 0;
    if (shift < 6) value += shift;
    if (field) field->SetText(std::to_string(value));
    return value < 0 ? 0 : value;
}

void RolePanel::Act() {
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    if (p->level < kHallLevel) {
        Tip("10级开放活动");
        return;
    }
    SelectNode("Activity");
    if (UIManager* ui = services::Services().Live<UIManager>()) ui->StartCoroutine(ActAgain());
}

// A member coroutine: it uses `this` again after the wait, so the panel object must still exist
// then. Act starts it on the interface manager, and without one the page is selected just once.
engine::Task RolePanel::ActAgain() {
    // Selected once more a moment later, as the page's first showing settles.
    co_await engine::WaitSeconds{0.05f};
    SelectNode("Activity");
}

void RolePanel::GangGate() {
    engine::Runtime* rt = Rt();
    // The draw comes before all the checks, so a press that is refused below may still have saved
    // the game.
    if (rt && rt->services().random && rt->services().random->Range(0, 3) == 1)
        services::Services().saves().SaveGame(true);
    core::Player* p = core::LiveRole::Find();
    if (!p) return;
    // Without a readable first sign-in the hour has long passed: the gate opens.
    if (!p->log.signlist.empty()) {
        if (auto first = ReadDate(p->log.signlist.front())) {
            // One hour after the first sign-in entry: an entry at 10:00 opens the gate at 11:00.
            // The level named in the notice is left to SelectNode.
            const auto opens = *first + std::chrono::hours(1);
            if (Now() < opens) {
                Tip("此功能将于 " + DayMinute(opens) + " 开放并且等级需要达到130级");
                return;
            }
        }
    }
    SelectNode("Gang");
}

}  // namespace ui
