// The settings panel of the top bar ("TopPanel/SettingPanel") and the account-level
// actions: the second-press cloud read and save, the account wipe, the area switch,
// the account switch and the role panel's sign-in button.
#pragma once

#include <string>

#include "engine/task.hpp"

namespace ui {

class Setting {
public:
    // The control of the last settings action; a second press of the same one confirms.
    std::string previousExitState = "a";

    // Binds the panel's buttons (under the main canvas) and hides the panel.
    void Init();
    // Records the control just pressed.
    void LogUGUI(const std::string& selected) { previousExitState = selected; }
    void Sign();
    void Help();
    void ReadToCloud();
    void SaveToCloud();
    // An own cloud upload succeeded: when the save-to-cloud button asked for it, the
    // marker is cleared and "保存成功" shown.
    void SavedToCloud();
    void ClearAll();
    // The input dialog's confirm of the wipe, with the text typed.
    static void ConfirmClearAll(const std::string& input);
};

// The interface manager's account actions.
namespace account {
constexpr const char* kSecondPress = "为防止错误点击，请再点击一次";
// The area switch: asks for the typed confirmation, then offers the areas.
void CClose();
// The pick of the area drop-down: option 0 does nothing, n switches to area n.
void SelectArea(int state);
// The account switch: opens the typed-confirmation dialog.
void CClose2();
void ConfirmCClose2(const std::string& input);
// The role panel's sign-in button.
void SignButton();
// Hides the drop-down after 30 seconds.
engine::Task CloseSele();
}  // namespace account

}  // namespace ui
