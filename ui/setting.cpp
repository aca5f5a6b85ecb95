/*
 * Runs the settings buttons, the typed-confirmation dialog and the account actions that empty
 * stored data. A cloud read or save needs two presses in a row: LogUGUI stores the last control
 * pressed, and an action goes on only when that marker already held its own name. The account wipe
 * and the account switch share one dialog and act only on an exact phrase, while the area switch
 * reads its phrase from the same input field. An area switch uploads the role first, and only a
 * successful upload lets SwitchArea empty the local save and settings and end the app.
 */
#include "ui/setting.hpp"

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "data/services/game_services.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/settings.hpp"
#include "engine/widgets.hpp"
#include "ui/screen_hub.hpp"
#include "ui/panel_kit.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

using namespace kit;

namespace {

// One dialog serves both OpenConfirmation callers, and CClose reads its input field too, so a
// change of these paths touches all three actions.
constexpr const char* kDialog = "TopPanel/BGClick";
constexpr const char* kDialogInput = "TopPanel/BGClick/InputField";
constexpr const char* kDialogSure = "TopPanel/BGClick/Sure";

// The typed-confirmation dialog: title, placeholder, confirm label; the confirm button
// loses its earlier handlers and gets `onSure` with the text typed.
void OpenConfirmation(const std::string& title, const std::string& placeholder,
                      const std::string& sure, std::function<void(const std::string&)> onSure) {
    Show(kDialog, true);
    // The rename's random-name button belongs to the rename alone.
    Show(std::string(kDialog) + "/Rand", false);
    SetText(std::string(kDialog) + "/Title", title);
    Show(kDialogInput, true);
    if (engine::InputField* field = InputAt(kDialogInput)) field->placeholder = placeholder;
    SetText(kDialogSure, sure);
    // The final true drops the earlier handlers. The dialog is shared, so without it a confirm of
    // the account switch could also run the wipe's handler from an earlier opening.
    Bind(
        kDialogSure,
        [onSure = std::move(onSure)] {
            // The field is looked up at the press, not at the opening, so the text is the one
            // standing then. A missing field gives an empty string, which both confirm handlers
            // answer with a tip and no action.
            engine::InputField* field = InputAt(kDialogInput);
            onSure(field ? field->text() : std::string());
        },
        true);
    Changed();
}

engine::Settings* StoredSettings() {
    engine::Runtime* rt = engine::Runtime::Current();
    return rt ? rt->services().settings : nullptr;
}

// Both switches start the next login afresh: every stored setting goes, then the area
// to log in to and an empty cached login.
void ForgetLogin(int area) {
    engine::Settings* s = StoredSettings();
    if (!s) return;
    // Must come before the writes below, or it would delete the area and the emptied login just
    // set.
    s->DeleteAll();
    s->SetInt("SERVER", area);
    s->SetInt("MYAREA", area);
    s->SetString("ACCOUNTING", "");
    s->SetString("PASSWORDING", "");
    std::string error;
    // A failed write is only logged; the callers carry on as if the settings had been stored.
    if (!s->Save(&error)) engine::Log::Error("stored settings not written: " + error);
}

void Quit() {
    engine::Runtime* rt = engine::Runtime::Current();
    if (rt && rt->services().quit) rt->services().quit->Request();
}

// After the cloud holds the role: the local save and the settings are emptied and the
// app ends.
void SwitchArea(int area) {
    // The warning does not stop the switch: area 2 goes through the same steps as the others.
    if (area == 2) {
        // Area 2 plays on a screen of its own, which this build does not package.
        engine::Log::Warn("area 2 has its own game screen \"Start 6\", which is not packaged");
    }
    // Runs only from the upload's success callback in SelectArea, since after this the local copy
    // of the role is replaced by empty strings. A failed write is logged and the switch continues.
    data::SaveFileResult written = services::Services().localSave().SaveGame("", "", "");
    if (!written) engine::Log::Error("local save not emptied: " + written.error);
    ForgetLogin(area);
    Tip("已经切换到" + std::to_string(area) + "区，请重进游戏");
    Show("TopPanel/Dropdown", false);
    // No save may follow: the role now lives in the cloud only.
    if (UIManager* ui = services::Services().Live<UIManager>()) ui->save = false;
    Quit();
    Changed();
}

}  // namespace

void Setting::Init() {
    // The button always passes true, so it keeps no on or off state here.
    Bind("TopPanel/SettingPanel/Mute", [] { services::Services().cloud().MuteMusic(true); });
    Bind("TopPanel/SettingPanel/Sign", [this] { Sign(); });
    Bind("TopPanel/SettingPanel/Help", [this] { Help(); });
    Bind("TopPanel/SettingPanel/ReadToCloud", [this] { ReadToCloud(); });
    Bind("TopPanel/SettingPanel/SaveToCloud", [this] { SaveToCloud(); });
    Bind("TopPanel/SettingPanel/Exit", [] {
        if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->BtnQuitClick(true);
    });
    Bind("TopPanel/SettingPanel/ClearAll", [this] { ClearAll(); });
    Show("TopPanel/SettingPanel", false);
}

void Setting::Sign() {
    Show("SignPanel", true);
    LogUGUI("Sign");
    if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->CheckVersion(true);
    Changed();
}

void Setting::Help() {
    LogUGUI("Help");
    Show("DragPanel2/Introduction/Int", false);
    Show("DragPanel2/Introduction", true);
    if (UIManager* ui = services::Services().Live<UIManager>()) ui->WAIT();
    Changed();
}

void Setting::ReadToCloud() {
    // The copy has to be taken before LogUGUI overwrites the marker. From the initial "a", the
    // first press finds "a" against "ReadToCloud" and only shows the tip; the second finds them
    // equal and goes on. Pressing Help in between stores "Help", so the count starts again.
    const std::string previous = previousExitState;
    LogUGUI("ReadToCloud");
    if (previous != previousExitState) {
        Tip(account::kSecondPress);
        return;
    }
    // Clearing the marker makes the next cloud read need two presses again, whether or not this
    // one could start.
    previousExitState.clear();
    if (!services::Services().cloud().GetRoleInfoRead()) Tip("云端服务未连接，无法读档");
}

void Setting::SaveToCloud() {
    const std::string previous = previousExitState;
    LogUGUI("SaveToCloud");
    if (previous != previousExitState) {
        Tip(account::kSecondPress);
        return;
    }
    // Below the cloud's level the save is local only: the player is told so.
    const core::Player* role = core::LiveRole::Find();
    // The tip does not end the method: the save request below is still made, and the role's level
    // alone decides whether the player sees this text.
    if (role && role->level < ScreenHub::kCloudSaveLevel) Tip("20级开放云存档，已保存到本地");
    // The marker is left at "SaveToCloud" on purpose of SavedToCloud, which needs it to tell this
    // upload from others.
    services::Services().saves().SaveGame(true);
}

void Setting::SavedToCloud() {
    // Uploads the button did not ask for end here silently. So does one after which another logged
    // control, such as Help, was pressed before the answer came.
    if (previousExitState != "SaveToCloud") return;
    previousExitState.clear();
    Tip("保存成功");
}

void Setting::ClearAll() {
    // Overwrites the marker, so a cloud read or save waiting for its second press has to start
    // over.
    LogUGUI("ClearAll");
    OpenConfirmation("清号重来", "请输入“我要清号”", "确认清号", ConfirmClearAll);
}

// Only the exact phrase reaches ResetGame; empty text and any other text each get their own tip
// and change nothing. A false from ResetGame is reported as no cloud connection.
void Setting::ConfirmClearAll(const std::string& input) {
    if (input.empty()) {
        Tip("再考虑一下吧");
    } else if (input == "我要清号") {
        if (!services::Services().cloud().ResetGame()) Tip("云端服务未连接，无法清号");
    } else {
        Tip("为防止错误操作\n需要填写“我要清号”这四个字\n清号之后所有数据都将删除，包括角色数据、充"
            "值数据、缓存数据，此操"
            "作不可逆转，务必想清楚再操作");
    }
}

namespace account {

void CClose() {
    // The phrase is typed into the dialog that ClearAll opens but is not confirmed there, as
    // ConfirmClearAll would treat it as a wrong phrase. The text is read straight from the field.
    engine::InputField* field = InputAt(kDialogInput);
    if (!field || field->text() != "我要换区") {
        Tip("换区会清空本机的存档和设置\n请先在设置>"
            "清号重来的输入框中输入“我要换区”，再点击区服按钮");
        return;
    }
    engine::Node* node = At("TopPanel/Dropdown");
    engine::Dropdown* dd = node ? node->GetComponent<engine::Dropdown>() : nullptr;
    if (!dd) {
        engine::Log::Warn("no area drop-down \"TopPanel/Dropdown\"");
        return;
    }
    dd->ClearOptions();
    // The prompt takes index 0 so that the index of each later option equals its area: with
    // MaxArea 3 the list has four entries and index 3 is area 3.
    std::vector<std::string> options{"请选择"};
    const int maxArea = services::Services().cloud().MaxArea();
    for (int a = 1; a <= maxArea; ++a) options.push_back(std::to_string(a) + "区");
    dd->AddOptions(options);
    dd->SetValueWithoutNotify(0);
    // CClose can run many times on the same drop-down. Without this, one pick would call
    // SelectArea once for each earlier opening.
    dd->onValueChanged.RemoveAllListeners();
    dd->onValueChanged.AddListener([](int state) { SelectArea(state); });
    node->SetActive(true);
    // The timer runs on the interface manager; with none running, the list stays open until a pick
    // hides it.
    if (UIManager* ui = services::Services().Live<UIManager>()) ui->StartCoroutine(CloseSele());
    Changed();
}

engine::Task CloseSele() {
    co_await engine::WaitSeconds{30};
    Show("TopPanel/Dropdown", false);
    Changed();
}

void SelectArea(int state) {
    // Index 0 is the prompt, not an area.
    if (state < 1) return;
    UIManager* ui = services::Services().Live<UIManager>();
    core::Player* role = core::LiveRole::Find();
    // Switching empties the local save: the role must be safe in the cloud first.
    if (!ui || !role || role->invalid || !ui->save || ui->storedSaveBlocked) {
        Tip("当前角色无法保存，已取消换区，本机存档未改动");
        return;
    }
    const core::SaveStrings strings = UIManager::GetSaveInfo();
    const int area = state;
    // The callback keeps only the area number and looks the manager up again, because the answer
    // may come after this manager is gone. On failure it returns before SwitchArea, so nothing
    // local is emptied.
    const bool started = services::Services().cloud().UploadRole(strings, [area](bool ok) {
        if (UIManager* ui = services::Services().Live<UIManager>())
            ui->ShowOrHideWaitPanel(false, "");
        if (!ok) {
            Tip("云端存档上传失败，已取消换区\n本机存档和设置都未改动，请检查网络后再试");
            return;
        }
        SwitchArea(area);
    });
    if (!started) {
        Tip("无法上传云端存档（未连接云端），换区会丢失当前角色，已取消换区");
        return;
    }
    // Hidden while the upload runs, so that no second area can be picked from the list meanwhile.
    Show("TopPanel/Dropdown", false);
    ui->ShowOrHideWaitPanel(true, "正在上传云端存档，完成后切换到" + std::to_string(area) + "区");
}

void CClose2() {
    Show("StartGame/SelectServer", true);
    OpenConfirmation("更换账号", "请输入“更换账号”", "确认更换", ConfirmCClose2);
}

void ConfirmCClose2(const std::string& input) {
    if (input.empty()) {
        Tip("再考虑一下吧");
    } else if (input == "更换账号") {
        // Stores area 0 and an empty login. Unlike SwitchArea, it neither writes the local save
        // nor asks the app to quit.
        ForgetLogin(0);
        Tip("取消自动登陆成功");
    } else {
        Tip("为防止错误操作\n需要填写“更换账号”这四个字");
    }
}

void SignButton() {
    core::Player* role = core::LiveRole::Find();
    const std::string today = Day(Now());
    // Without a role there is no list to check, and the sign-in panel opens straight away.
    if (role) {
        // Whole dates only: the creation stamp "yyyy-MM-dd HH:mm" that opens the list
        // is no sign-in.
        for (const std::string& day : role->log.signlist) {
            if (day == today) {
                Tip("已经签到过了\n如果签到不正常可以点右上角的设置进行签到");
                return;
            }
        }
    }
    Show("SignPanel", true);
    if (ScreenHub* hub = services::Services().Live<ScreenHub>()) hub->CheckVersion(true);
    Changed();
}

}  // namespace account

}  // namespace ui
