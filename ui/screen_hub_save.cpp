// The hub's local save and cloud hand-over, the minute timer and quitting.
#include <string>
#include <vector>

#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "data/services/game_services.hpp"
#include "ui/screen_hub.hpp"
#include "core/wire/wire_records.hpp"
#include "ui/ui_manager.hpp"

namespace ui {

namespace {
// No level-up happens from this level on; a role above it is damaged and never written.
constexpr float kMaxLV = 749;
}  // namespace

data::SaveFileResult ScreenHub::SaveGame(bool cloud) {
    if (cloud && !saveeditor) return {};
    core::Player* role = core::LiveRole::Find();
    if (!role) return data::SaveFileResult::Fail("no role to save");
    if (role->invalid)
        return data::SaveFileResult::Fail(
            "the role is the stand-in of a time anomaly: nothing saved");
    if (core::PlayerCopy* partner = services::Services().partner().livePartner())
        role->pc = *partner;
    if (role->level > kMaxLV || oldversion || test) return {};

    const core::SaveStrings strings = UIManager::GetSaveInfo();
    data::SaveFileResult written =
        services::Services().localSave().SaveGame(strings.player, strings.equipment, strings.bag);
    if (!written) {
        engine::Log::Error("local save not written: " + written.error);
    } else {
        ++savesWritten_;
        if (!written.notice.empty()) engine::Log::Warn("local save: " + written.notice);
    }
    lastSave_ = written;
    if (cloud && role->level >= kCloudSaveLevel) services::Services().cloud().UpdateRole(strings);
    return written;
}

void ScreenHub::UpdateToTime() {
    // The operator's maintenance block for listed app versions: the player is held on
    // the About page, and again every minute while the switch stays on.
    const core::YCNotice* kn = services::Services().cloud().kn();
    if (kn && kn->notVersion &&
        kn->notVersionList.find("-" + services::Services().build().version + "-") !=
            std::string::npos) {
        ShowTip("活动正在维护中，请关注Q群公告");
        if (engine::Node* down = FindUi("DownFunction")) {
            std::vector<engine::Button*> buttons;
            down->GetComponentsInChildren(buttons, true);
            for (engine::Button* b : buttons) b->interactable = false;
        }
        for (const char* panel : {"Fight", "Role", "Article", "Shop"}) {
            if (engine::Node* n = FindUi(panel)) n->SetActive(false);
        }
        if (engine::Node* other = FindUi("Other")) other->SetActive(true);
        services::Services().panels().Open("Other", {{}, "About"});
        runtime().MarkChanged();
    }

    // One minute of play for the partner. Before the partner interface exists the count
    // goes to the partner record saved inside the role, which is what a save would
    // store anyway.
    core::PlayerCopy* partner = services::Services().partner().livePartner();
    core::Player* role = core::LiveRole::Find();
    core::PlayerCopy* counted = partner ? partner : (role ? &role->pc : nullptr);
    if (!counted) return;
    counted->log.alltime += 1;
    services::Services().partner().SaveGame(counted->log.alltime % 360 == 0);
}

void ScreenHub::BtnQuitClick(bool tip) {
    if (!tip || services::Services().build().androidHaveSdk) {
        services::Services().cloud().ReqQuitGame();
        return;
    }
    engine::Node* dialog = ShowTip("退出将放弃当前副本和秘境\n是否要退出");
    engine::Node* confirm = dialog ? dialog->Find("Return") : nullptr;
    if (auto* button = confirm ? confirm->GetComponent<engine::Button>() : nullptr) {
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([] { services::Services().cloud().ReqQuitGame(); });
    }
}

}  // namespace ui
