// The game screen's start-up: the tables, the stored role or a new one, the repairs of
// old saves, both bags, the panels, the offline reward, and only then saving.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "data/config/load_config.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "core/save/save_strings.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/files.hpp"
#include "engine/services/log.hpp"
#include "engine/services/settings.hpp"
#include "items/knapsack.hpp"
#include "data/services/game_services.hpp"
#include "ui/find_object.hpp"
#include "ui/screen_hub.hpp"
#include "ui/load_config_panel.hpp"
#include "ui/ui_manager.hpp"
#if XIUXIAN_DEVELOPER_TOOLS
#include "ui/cheat_panel.hpp"
#endif

namespace ui {

namespace {

constexpr const char* kLoadError = "LoadError";
constexpr const char* kIngotCapText =
    "<color=red><size=30>元宝超过20亿\n多出的元宝已经自动转为元宝票放到背包</size></color>";
constexpr const char* kHuNianText =
    "虎年专属分为三个等级，各等级不叠加，只取最高<color=blue>虎年专属[稀有]增加角色攻防血1%"
    "，全属性2%，仙界伤害减免2%，"
    "仙界最终伤害10%，仙界战斗时，第一回合必定闪避</"
    "color><color=yellow>虎年专属[传说]增加角色攻防血3%，全属性5%，"
    "仙界伤害减免5%，仙界最终伤害20%，仙界战斗时，前三回合必定闪避</"
    "color><color=red>虎年专属[史诗]增加角色攻防血6%，"
    "全属性10%，仙界伤害减免10%，仙界最终伤害35%，仙界战斗时，前五回合必定闪避</color>";
constexpr const char* kTuNianText =
    "兔年专属分为七个等级，各等级不叠加，只取最高兔年专属[普通]增加角色攻防血10%，[稀有]"
    "增加角色攻防血15%，"
    "[传说]增加角色攻防血20%，[史诗]增加角色攻防血25%，[唯一]增加角色攻防血30%，[神话]"
    "增加角色攻防血37%，"
    "[超脱]增加角色攻防血45%";

struct Civil {
    int64_t year;
    int month, day, hour, minute;
};

Civil ToCivil(std::chrono::local_seconds time) {
    const int64_t seconds = time.time_since_epoch().count();
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    Civil c{};
    engine::CivilFromDays(days, c.year, c.month, c.day);
    c.hour = static_cast<int>(rest / 3600);
    c.minute = static_cast<int>(rest / 60 % 60);
    return c;
}

// "yyyy-MM-dd HH:mm", the shared format of stored times; "yyyy-MM-dd" without the time.
std::string FormatGameTime(std::chrono::local_seconds time, bool withTime = true) {
    const Civil c = ToCivil(time);
    char buf[48];
    if (withTime)
        std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d", static_cast<long long>(c.year),
                      c.month, c.day, c.hour, c.minute);
    else
        std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(c.year), c.month,
                      c.day);
    return buf;
}

bool IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char ch) { return std::isspace(ch) != 0; });
}

void Show(engine::Node* node, bool on) {
    if (node) node->SetActive(on);
}

engine::Button* ButtonAt(engine::Node* node) {
    return node ? node->GetComponent<engine::Button>() : nullptr;
}

// The three save strings as the player left them, read once at start-up so a string
// that cannot be read is known before anything could overwrite it.
struct StoredSaveCheck {
    bool roleUnreadable = false;
    bool equipmentUnreadable = false;
    bool bagUnreadable = false;
    std::string error;
    bool Blocked() const { return roleUnreadable || equipmentUnreadable || bagUnreadable; }
};

void Note(std::string& error, const std::string& line) {
    if (!error.empty()) error += '\n';
    error += line;
}

// A bag string that is not blank and cannot be read.
bool BagUnreadable(const std::string& text, bool equipment, std::string& error) {
    if (IsBlank(text)) return false;
    const char* label = equipment ? "装备背包" : "物品背包";
    if (!core::IsAcceptedSaveString(text)) {
        Note(error, std::string(label) + "：不是可识别的存档格式");
        return true;
    }
    if (equipment) {
        auto read = core::ReadEquipmentBagString(text);
        if (!read.ok) Note(error, std::string(label) + "：" + read.error);
        return !read.ok;
    }
    auto read = core::ReadItemBagString(text);
    if (!read.ok) Note(error, std::string(label) + "：" + read.error);
    return !read.ok;
}

std::vector<std::string> HintList() {
    std::vector<std::string> lh(37, "欢迎回来~");
    lh[2] = "上线10分钟，挂机24小时~";
    lh[9] = "熬死大佬，你就是大佬~";
    lh[23] = "多看攻略哦~";
    lh[25] = "签到第31天会获得3000的vip积分~";
    lh[26] = "签到第61天会获得5000的vip积分~";
    lh[27] = "签到第91天会获得10000的vip积分~";
    lh[28] = "签到第91天以上每30天会获得10000vip积分~";
    lh[29] = "如果vip升级了可以在祝福界面右下角的vip处领取vip礼包~";
    lh[32] = "更新游戏正确的方法是覆盖安装~";
    lh[33] = "所有食物单个数量不要超过5000";
    lh[34] = "云存档可以把你的存档放到服务器~";
    lh[35] = "手机丢失或者卸载游戏都可以通过id找回~";
    lh[36] = "点击头像，右下角，可以复制自己的id~";
    return lh;
}

}  // namespace

// --- The sequence ------------------------------------------------------------------------

void UIManager::Start() {
    auto* tables = node()->GetComponent<LoadConfigPanel>();
    if (!tables) return;
    if (lh.empty()) lh = HintList();

    // The periodic cloud save and the sign-in padding.
    StartCloudSaveTimer();
    StartSharedRecordTimer();
    InvokeOnce(1, [this] { SenBug(); });

    // Paths are looked up under the main canvas; nothing is saved until start-up ends.
    engine::Node* canvas = FindObject("Canvas");
    tran = canvas ? canvas : node();
    save = false;
    // The boot script sets the hub up on the login screen; the hub of this screen is set
    // up here, so dialogs, toasts and the big log work from the first message on.
    if (ScreenHub* hub = services::Services().Live<ScreenHub>(); hub && !hub->tp) hub->Init();

    // Without a login in front (the game screen opened directly, the offline path) the
    // save file belongs to this run's data folder. The file is read once per start:
    // when the login read it, its outcome is the one shared here, so a file the login
    // could not read is just as unreadable for the game screen.
    data::PlayerInfo& save = services::Services().localSave();
    if (save.Filepath().empty() && !save.ReadThisStart()) {
        save.ConfigureApp(runtime().services().dataFolder, runtime().services().settings,
                          runtime().services().files);
    }
    const bool readHere = !save.ReadThisStart();
    const data::SaveFileResult read = save.ReadOnce();
    if (!read.ok)
        saveFileError_ = read.error;
    else if (readHere && !read.notice.empty())
        engine::Log::Info("local save: " + read.notice);

    knapsack = node()->GetComponent<items::Knapsack>();
    if (!knapsack) knapsack = node()->AddComponent<items::Knapsack>();

    if (!NewMethod2()) return;
    FinishStartUp();
}

bool UIManager::NewMethod2() {
    engine::Runtime& rt = runtime();
    // The area of the login.
    if (engine::Settings* settings = rt.services().settings)
        settings->SetInt("SERVER", services::Services().cloud().areaId());
    services::Services().Attach(live_, this);
    ScreenHub* hub = services::Services().Live<ScreenHub>();
    if (hub) hub->SetResolution();
    if (engine::Node* t = tran.get()) {
        if (auto* c = t->GetComponent<engine::Canvas>()) c->sortingOrder = 1020;
    }
    services::Services().activities().GS(false);
    Show(FindNode("StartGame/SureNickname/RandomSelectName"), false);

    CreateGame();
    if (storedSaveBlocked) {
        ShowUnreadableSave();
        return false;
    }

    // The area switch is closed in test builds.
    if (engine::Button* area = ButtonAt(FindNode("Top/Button"))) {
        const bool testing = ScreenHub::TestVersion() || services::Services().build().testBuild;
        area->interactable = !testing;
        if (!testing) {
            area->onClick.RemoveAllListeners();
            area->onClick.AddListener([] { services::Services().panels().Open("AreaSwitch"); });
        }
    }
    services::Services().pets().PetAssign(core::LiveRole::Get());
    pgn.clear();

    // Fix-ups of old saves, on the live role (new or loaded).
    core::Player& p = core::LiveRole::Get();
    if (p.yB() > 2000000000.0f) {
        const std::optional<core::Item> voucher = GetItem("6001339", 1);
        if (!voucher || !knapsack) {
            // Without the voucher the ingots would simply vanish.
            engine::Log::Error(
                "ingot cap: item 6001339 is not in the item table; ingots left as they are");
        } else {
            while (p.yB() >= 350000000.0f) {
                const float before = p.yB();
                p.AddYB(-2.5e8f, 121);
                if (!(p.yB() < before)) break;  // the ingot rule refused: never loop forever
                if (!knapsack->AddItem(*voucher, true, 25000, 1)) {
                    // A full bag drops the voucher: give the ingots back rather than lose them.
                    p.AddYB(2.5e8f, 121);
                    break;
                }
            }
            if (hub) {
                const bool silenced = hub->noshowtip;
                hub->noshowtip = false;
                hub->ShowTipALL(kIngotCapText);
                hub->noshowtip = silenced;
            }
        }
    }
    if (p.mo.skillList.empty()) {
        core::Skill basic;
        basic.nickName = "基本剑术";
        basic.level = 1;
        basic.use = true;
        p.mo.alreadySkill = std::vector<core::Skill>(5, basic);
        p.mo.skillList.push_back(basic);
    }
    if (p.mo.vvn.empty()) {
        for (int32_t v = 50; v <= 995; v += 5) p.mo.vvn.push_back(v);
    }
    p.Cmax();
    if (p.level > 200) {
        if (p.lxc >= 0.99f) p.lxc = 0.999f;
        if (p.smh >= 0.99f) p.smh = 0.999f;
        if (oldversion <= 2277 && !ScreenHub::IOS()) {
            if (p.level > 255) {
                const float oldLevel = p.level;
                p.level = oldLevel - 1;
                p.lvv -= oldLevel;
                p.rb = core::Rebirth::Seven;
                SaveGame(true);
            }
            p.log.sidelist.clear();
        }
    }

    NewMethod1();
    if (node()->name == "Main Camera") {
        if (engine::Button* sure = ButtonAt(FindNode("StartGame/SelectServer/Sure"))) {
            sure->onClick.AddListener([this] {
                if (ScreenHub* h = services::Services().Live<ScreenHub>())
                    h->ShowRollTip("已经取消自动登陆");
                if (engine::Settings* settings = runtime().services().settings) {
                    settings->SetString("ACCOUNTING", "");
                    settings->SetString("PASSWORDING", "");
                }
                SaveGame(false);
            });
        }
    }
    return true;
}

void UIManager::FinishStartUp() {
    limitOut = services::Services().cloud().lo();
    // The notice, the music switch.
    if (engine::Button* open = ButtonAt(FindNode("DragPanel/Notice"))) {
        open->onClick.AddListener([this] {
            Show(FindNode("Notice"), true);
            runtime().MarkChanged();
        });
    }
    if (engine::Button* back = ButtonAt(FindNode("Notice/Return"))) {
        back->onClick.AddListener([this] { UpdateTopUI(true, true); });
    }
    if (engine::Button* mute = ButtonAt(FindNode("MuteBG"))) {
        mute->onClick.AddListener([] { services::Services().cloud().MuteMusic(true); });
    }
    services::Services().cloud().MuteMusic(false);

#if XIUXIAN_DEVELOPER_TOOLS
    if (engine::Node* t = tran.get()) CheatPanel::Install(*t);
#endif

    // The first save of the game screen: every request before it was refused.
    save = true;
    SaveGame(false);

    StartCoroutine(WaitUpdateUI());
    if (engine::Button* hu = ButtonAt(FindNode("Role/State/BGClick/HunianButton"))) {
        hu->onClick.AddListener([] {
            if (ScreenHub* h = services::Services().Live<ScreenHub>()) h->ShowTipALL(kHuNianText);
        });
    }
    if (engine::Button* tu = ButtonAt(FindNode("Role/State/BGClick/TunianButton"))) {
        tu->onClick.AddListener([] {
            if (ScreenHub* h = services::Services().Live<ScreenHub>()) h->ShowTipALL(kTuNianText);
        });
    }
    runtime().MarkChanged();
}

void UIManager::CreateGame() {
    auto* tables = node()->GetComponent<LoadConfigPanel>();
    if (!tables) return;
    Loadconfig = &tables->loader();
    const bool firstLoad = !tables->TablesLoaded();
    if (const data::ConfigResult& loaded = tables->LoadTables(); !loaded && firstLoad) {
        engine::Log::Error("tables: " + loaded.error);
        if (ScreenHub* hub = services::Services().Live<ScreenHub>())
            hub->ShowTip("配置表读取失败\n" + loaded.error);
    }

    // The stored strings are checked before anything is decided: a string that cannot
    // be read must never be replaced by the first save of a fresh game.
    bool haveStored = false;
    if (!ignoreStoredRole_) {
        StoredSaveCheck check;
        const std::string& roleText = services::Services().localSave().player;
        std::shared_ptr<core::Player> stored;
        if (!saveFileError_.empty()) {
            // The file itself could not be read: the strings in it are unknown.
            check.roleUnreadable = true;
            Note(check.error, "存档文件：" + saveFileError_);
        } else if (!IsBlank(roleText)) {
            if (!core::IsAcceptedSaveString(roleText)) {
                check.roleUnreadable = true;
                Note(check.error, "角色：不是可识别的存档格式");
            } else {
                auto read = core::ReadRoleString(roleText);
                if (!read.ok || !read.value) {
                    check.roleUnreadable = true;
                    Note(check.error, "角色：" + (read.ok ? std::string("无法读取") : read.error));
                } else {
                    stored = read.value;
                }
            }
        }
        // The bags of a role marked for reset are emptied anyway.
        if (!(stored && stored->reset)) {
            check.equipmentUnreadable =
                !bagsReleased_ &&
                BagUnreadable(services::Services().localSave().equipment, true, check.error);
            check.bagUnreadable =
                !bagsReleased_ &&
                BagUnreadable(services::Services().localSave().bag, false, check.error);
        }
        if (check.Blocked()) {
            storedSaveBlocked = true;
            storedSaveError = check.error;
            roleUnreadable_ = check.roleUnreadable;
            engine::Log::Error("stored save not read, left untouched: " + check.error);
            core::LiveRole::Set(nullptr);
            return;
        }
        if (stored) {
            core::LiveRole::Set(stored);
            haveStored = true;
            newgame = false;
            rese = stored->reset;
        }
    }

    if (!haveStored || rese) {
        newgame = true;
        core::LiveRole::Set(std::make_shared<core::Player>());
        tables->NewGame();
    }

    core::Player& role = core::LiveRole::Get();
    if (engine::Utf8Length(role.id) == 10) role.log.id = role.id;
    services::Services().cloud().getDATA(role);

    if (newgame) {
        Loadconfig->LoadSkill(1);
        CG2();
        return;
    }
    // A stored role, with or without a version stamp (without one it counts as version 0
    // in the repairs below).
    core::Item portrait;
    portrait.smalltype = role.iconpath;
    services::Services().identity().ChangeIcon(role, &portrait, true);
    Loadconfig->LoadSkill(0);
    services::Services().fight().HeartInit(core::LiveRole::Get(), newgame);
    Enter();
}

void UIManager::CG2() {
    core::Player& p = core::LiveRole::Get();
    const std::string now = FormatGameTime(services::Services().cloud().nowtime());
    p.log.exittime = now;
    p.log.birthtime = now;
    p.log.signlist.push_back(now);
    p.nickName = "村里的希望";
    p.critTime = 1.5f;
    p.hpAbsorb = 0;
    ShowBlackBG(true);
    services::Services().identity().ChangeIcon(p, nullptr, true);
    nextenergy = 0;
    services::Services().fight().HeartInit(p, newgame);
}

void UIManager::Enter() {
    ScreenHub* hub = services::Services().Live<ScreenHub>();
    if (hub) hub->ShowRollTip("正在进入 砚川大陆");
    core::Player& role = core::LiveRole::Get();
    role.InitArt();
    role.Setholelist();

    if (knapsack) {
        knapsack->equipmentList.clear();
        if (core::IsAcceptedSaveString(services::Services().localSave().equipment)) {
            auto pieces = core::ReadEquipmentBagString(services::Services().localSave().equipment);
            if (pieces.ok) knapsack->equipmentList = std::move(pieces.value);
        }
        knapsack->itemList.clear();
        if (core::IsAcceptedSaveString(services::Services().localSave().bag)) {
            auto stacks = core::ReadItemBagString(services::Services().localSave().bag);
            if (stacks.ok) knapsack->itemList = std::move(stacks.value);
        }
        if (rese) {
            knapsack->equipmentList.clear();
            knapsack->itemList.clear();
        }
    }
    role.UpdateVIP(0);

    if (engine::Node* t = tran.get()) {
        services::Services().panels().Register("Knapsack", *t);
        services::Services().panels().Register("Shop", *t);
        services::Services().panels().Register("Role", *t);
        services::Services().panels().Register("IconList", *t);
        services::Services().panels().Register("Strategy", *t);
    }
    RegisterTopFunction();
    if (hub) hub->ShowRollTip("正在计算离线收益");

    if (role.activity.fightScore != 0) {
        role.activity.FFF(role.activity.fightScore > 0
                              ? static_cast<float>(role.activity.fightScore)
                              : 2000000000.0f);
        role.activity.fightScore = 0;
    }
    if (hub) hub->ShowRollTip("初始化完毕");
    // The offline reward may put another role in place: nothing below keeps `role`.
    services::Services().activities().DecryptTimer();

    if (engine::Node* fight = FindNode("Fight"))
        services::Services().panels().Register("StartBattle", *fight);
    if (engine::Node* other = FindNode("Other"))
        services::Services().panels().Register("Other", *other);
    RegisterDownFunction();
    nextenergy = 0;
    if (engine::Node* meridians = FindNode("Role/Meridians"))
        services::Services().panels().Register("Meridians", *meridians);
    services::Services().activities().Init();
    CheckVersion();
    StartCoroutine(WaitShowEnd());
}

void UIManager::CheckVersion() {
    core::Player& p = core::LiveRole::Get();
    if (!p.log.version.empty()) {
        int64_t number = 0;
        oldversion =
            ScreenHub::ReadVersion(p.log.version, number) ? static_cast<float>(number) : 0.0f;
        const std::chrono::local_seconds now = services::Services().cloud().nowtime();
        if (!ScreenHub::IOS() && p.log.exittime.find("1970") != std::string::npos)
            p.log.exittime = FormatGameTime(now);

        // The month count since June 2022.
        const Civil c = ToCivil(now);
        const int32_t key = static_cast<int32_t>((c.year - 2022) * 12 + c.month - 6);
        std::vector<int32_t>& seen = p.xo.oldAcTime;
        if (std::find(seen.begin(), seen.end(), key) == seen.end()) {
            seen.push_back(key);
            p.ResetAct();
        }

        if (oldversion > 100) {
            struct Pill {
                float above;
                const char* name;
            };
            static constexpr Pill kPills[] = {{59, "筑基丹"},  {89, "昊元丹"},  {119, "培婴丹"},
                                              {149, "化神丹"}, {179, "造化丹"}, {209, "虚灵丹"}};
            for (const Pill& pill : kPills) {
                if (p.level > pill.above) RecoveryProp(pill.name);
            }
            if (p.Vip() > 7) {
                p.heart7.skill4.use = true;
                p.heart8.skill1.use = true;
                RecoveryProp("技能·真·天罚");
                if (p.heart9.skill1.use) RecoveryProp("技能·不死之身");
            }
        }
        if (p.active.size() > 300) p.active.erase(p.active.begin(), p.active.begin() + 200);
    }
    SaveGame(false);
}

void UIManager::RecoveryProp(const std::string& name) {
    core::Item* held = GetBagItem(name, 0);
    if (!held || !knapsack) return;
    const core::Item stack = *held;
    if (ScreenHub* hub = services::Services().Live<ScreenHub>())
        hub->ShowTip(ScreenHub::GetQualityColor(stack) + "已经对你没什么用处了\n系统已经自动回收");
    const float whole = std::trunc(stack.count);
    const int32_t count = whole >= 2147483647.0f ? INT32_MAX : static_cast<int32_t>(whole);
    knapsack->AddItem(stack, false, count, 202);
}

void UIManager::InheritGX() {
    const float limit = ScreenHub::IOS() ? 106.0f : 2186.0f;
    if (oldversion > limit) return;
    oldversion += 1;
    core::Player& p = core::LiveRole::Get();
    if (auto contribution = services::Services().guild().Contribution(p.id))
        p.log.gx = *contribution;
}

void UIManager::RushSKY(bool rush) {
    core::Player& p = core::LiveRole::Get();
    struct Row {
        double above;
        int64_t floor;
    };
    static const std::vector<Row> kRows = [] {
        std::vector<Row> rows;
        for (int k = 30; k >= 0; --k) rows.push_back({5e10 + k * 5e9, 32000 + 1000 * k});
        for (Row r : {Row{4.5e10, 29000}, Row{4e10, 26000}, Row{3.5e10, 23000}, Row{3e10, 20000},
                      Row{2.5e10, 17000}, Row{2e10, 13000}, Row{1.5e10, 10000}, Row{1e10, 7000}})
            rows.push_back(r);
        for (int k = 0; k <= 9; ++k) rows.push_back({9.5e9 - k * 5e8, 6600 - 400 * k});
        for (Row r :
             {Row{4.5e9, 2800}, Row{4e9, 2400}, Row{3.5e9, 2000}, Row{3e9, 1700}, Row{2.5e9, 1500},
              Row{2e9, 1300}, Row{1.5e9, 1100}, Row{1e9, 900}, Row{9e8, 800}, Row{8e8, 700},
              Row{7e8, 600}, Row{6e8, 500}, Row{5e8, 400}, Row{4e8, 300}, Row{3e8, 200}})
            rows.push_back(r);
        return rows;
    }();
    ScreenHub* hub = services::Services().Live<ScreenHub>();
    const double ce = p.ce;
    const Row* row = nullptr;
    for (const Row& r : kRows) {
        if (ce > r.above) {
            row = &r;
            break;
        }
    }
    if (!row) {
        if (hub) hub->ShowTip("已经达到推荐层数，无需扫荡");
        return;
    }
    if (p.Sky3() < row->floor || rush) {
        p.Sky3(row->floor);
        if (hub) hub->ShowTip("根据你的战力，已经扫荡至 " + std::to_string(row->floor) + " 层");
    } else if (hub) {
        hub->ShowTip("已经达到推荐层数，无需扫荡");
    }
    SaveGame(true);
}

void UIManager::OldVersion() {
    core::Player& p = core::LiveRole::Get();
    services::Partner& partner = services::Services().partner();
    if (p.pet5 == 666) {
        if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->ShowTip("已经领取过补偿");
    } else {
        // The partner in play; without its interface there is none, so no level.
        core::PlayerCopy* live = partner.livePartner();
        if (!live || live->level < 100) {
            partner.ShowTip("需要100级以上才可以领取版本补偿", true);
            return;
        }
        p.pet5 = 666;
        live->AddLibraryProp("70101", 500);
        live->AddLingshi(3000000);
        partner.ShowTip("<color=red>获得版本补偿" + ConvertNum2(3000000) + "VB，九天魔晶*" + "500" +
                            "，详情请看公告</color>",
                        true);
        partner.UpdateTopUI();
    }
    partner.SaveGame(false);
}

void UIManager::SendLimit() {
    engine::Node* limit = FindNode("LimitLV");
    if (!limit) return;
    core::Player* p = core::LiveRole::Find();
    if (!p || services::Services().cloud().areaId() > 30 || p->level >= 100) return;
    limit->SetActive(true);
    UseText(limit, "1-30区已经停止新用户注册\r\n请换其他区");
}

engine::Task UIManager::SFD() {
    if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->ShowTip("游戏即将重启");
    co_await engine::WaitSeconds{3};
    services::Services().cloud().ReqQuitGame();
}

void UIManager::SenBug() {
    core::Player* p = core::LiveRole::Find();
    if (!p || storedSaveBlocked) return;
    if (p->log.signlist.size() <= 9 && p->level > 200) {
        const std::string day =
            FormatGameTime(services::Services().cloud().nowtime() - std::chrono::days(6), false);
        for (int i = 0; i < 3; ++i) p->log.signlist.push_back(day);
    }
}

engine::Task UIManager::WaitUpdateUI() {
    co_await engine::WaitSeconds{2};
    // The partner's components set themselves up the first time their node is live.
    if (engine::Node* partner = FindNode("Partner"); partner && !partner->activeSelf()) {
        partner->SetActive(true);
        partner->SetActive(false);
    }
    UpdateTopUI(true, true);
}

engine::Task UIManager::WaitShowEnd() {
    co_await engine::WaitSeconds{1};
    core::Player* p = core::LiveRole::Find();
    if (!p) co_return;
    const bool old = p->level > 240;
    Show(FindNode("Other/About/AddGroup"), old);
    Show(FindNode("Other/About/UpdateFile"), old);
    runtime().MarkChanged();
}

// --- An unreadable stored save ---------------------------------------------------------

void UIManager::ShowUnreadableSave() {
    engine::Node* panel = FindNode(kLoadError);
    const std::string& path = services::Services().localSave().Filepath();
    const std::string file = path.empty() ? std::string("data2.xml") : path;
    const std::string what = roleUnreadable_
                                 ? "点击「重新开始」：原存档另存一份后开始新游戏。"
                                 : "点击「继续游戏」：原存档另存一份后，以空的背包继续。";
    const std::string text = "<color=red>存档读取失败</color>\n存档文件没有被改动：" + file + "\n" +
                             storedSaveError + "\n\n" + what +
                             "\n点击「退出」：保留原存档并退出游戏。";
    if (!panel) {
        // Without the panel the hub's dialog tells the player; saving stays blocked.
        if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->ShowTip(text);
        return;
    }
    panel->SetActive(true);
    if (engine::Node* label = panel->Find("Text")) UseText(label, text);
    if (engine::Node* start = panel->Find("NewGame")) {
        if (engine::Node* caption = start->Find("Text"))
            UseText(caption, roleUnreadable_ ? "重新开始" : "继续游戏");
        if (engine::Button* b = ButtonAt(start)) {
            b->onClick.RemoveAllListeners();
            b->onClick.AddListener([this] { ConfirmNewGameOverUnreadableSave(); });
        }
    }
    if (engine::Button* quit = ButtonAt(panel->Find("Quit"))) {
        quit->onClick.RemoveAllListeners();
        quit->onClick.AddListener([] { services::Services().cloud().ReqQuitGame(); });
    }
    runtime().MarkChanged();
}

bool UIManager::ConfirmNewGameOverUnreadableSave() {
    if (!storedSaveBlocked) return false;
    // The unreadable file is kept beside the save before anything can replace it.
    const std::string path = services::Services().localSave().Filepath();
    engine::Files* files = runtime().services().files;
    if (!path.empty() && files && files->Exists(path)) {
        std::string copy = path + ".unreadable";
        for (int n = 2; files->Exists(copy); ++n) copy = path + ".unreadable." + std::to_string(n);
        auto content = files->Read(path);
        std::string error;
        if (!content || !files->WriteAtomic(copy, *content, &error)) {
            const std::string why = content ? error : "cannot read " + path;
            engine::Log::Error("unreadable save not copied aside: " + why);
            if (ScreenHub* hub = services::Services().Live<ScreenHub>())
                hub->ShowTip("原存档无法另存，未开始新游戏\n" + why);
            return false;
        }
        engine::Log::Info("unreadable save copied to " + copy);
    }
    storedSaveBlocked = false;
    ignoreStoredRole_ = roleUnreadable_;
    bagsReleased_ = true;
    Show(FindNode(kLoadError), false);
    if (!NewMethod2()) return false;
    FinishStartUp();
    return true;
}

}  // namespace ui
