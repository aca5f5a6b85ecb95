// The cloud save: the upload, the login's local load with the one-time adoption of the
// cloud save, the restore, another role's save and the account wipe.
#include <cmath>
#include <utility>

#include "cloud/boot/game_config.hpp"
#include "cloud/login/login_role.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "data/save/player_info.hpp"
#include "data/services/game_services.hpp"
#include "core/save/save_strings.hpp"
#include "core/text/text.hpp"
#include "engine/rich_text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace cloud {

namespace {

constexpr std::string_view kSaveMarker = core::EncryptionCode::kCompressedMark;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool RestoreLeft(const core::Notice& n) { return n.maxDownLoad - n.currentDownLoad > 0; }

std::string FloatText(float value) {
    std::string out;
    core::fields::AppendFloat(out, value);
    return out;
}

// Whether the local role is older than the cloud one by their stored exit times. A
// time that does not read proves nothing, and then the local save stands.
bool LocalIsOlder(const core::Player& local, const core::Player& cloudRole) {
    std::optional<GameTime> l = ParseMinuteText(local.log.exittime);
    std::optional<GameTime> c = ParseMinuteText(cloudRole.log.exittime);
    return l && c && *l < *c;
}

void ReportSaveRead(const data::SaveFileResult& result) {
    if (!result.ok)
        engine::Log::Error("local save not read: " + result.error);
    else if (!result.notice.empty())
        engine::Log::Info("local save: " + result.notice);
}

}  // namespace

core::Notice LoginRole::ReadCredits(const std::string& json) {
    core::Notice credits;
    if (json.empty()) return credits;
    if (core::JsonResult r = core::FromJson(std::string_view(json), credits); !r.ok) {
        // Unreadable credits allow nothing, as the defaults do.
        engine::Log::Warn("restore credits not read: " + r.error);
        return core::Notice{};
    }
    return credits;
}

// --- Upload ------------------------------------------------------------------------------

engine::Task LoginRole::UpdateRoleIEnumerator(std::string player, std::string equipment,
                                              std::string bag, std::string cloudText, bool re,
                                              std::function<void(bool ok)> done) {
    (void)cloudText;
    // Whoever waits on the upload hears how it ended, on every way out.
    auto report = [&done](bool ok) {
        if (done) std::exchange(done, nullptr)(ok);
    };
    co_await engine::WaitSeconds{0.05};
    core::PGSave save;
    save.playerData1 = std::move(player);
    save.playerData2 = std::move(equipment);
    save.playerData3 = std::move(bag);
    save.notice = NOC;
    if (const core::Player* live = core::LiveRole::Find()) {
        save.version = live->nickName;
        save.reCloud = FloatText(live->level);
    } else if (core::CodecResult<std::shared_ptr<core::Player>> role =
                   core::ReadRoleString(save.playerData1);
               role.ok && role.value) {
        // Before the game screen has a live role (the adoption at login), the role being
        // uploaded names itself.
        save.version = role.value->nickName;
        save.reCloud = FloatText(role.value->level);
    }
    save.reward = services::Services().build().version + GameConfig::PlatformName();
    if (clock.ttttttime > 0) save.readNum = std::to_string(clock.ttttttime);

    auto reply = std::make_shared<WebReply>();
    co_await Send(updateRoleURL, UPInitNet(save, 0, token), reply, false);
    if (!reply->error.empty()) {
        Tip(reply->error);
        report(false);
        co_return;
    }
    core::PCode code;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), code); !r.ok) {
        Tip("云存档回复无法读取（update）：" + r.error);
        report(false);
        co_return;
    }
    if (code.code != "200") {
        RollTip(FormatDefaultDateTime(clock.nowtime) + "EEE\n" + code.message);
        report(false);
        co_return;
    }
    report(true);
    if (re) co_return;
    // The settings panel confirms the upload its save-to-cloud button asked for.
    services::Services().panels().Open("Setting", {{}, "SaveToCloud"});
    GetTime(code.time, false);
}

// --- The login's save strings ------------------------------------------------------------

bool LoginRole::KeepLocalCopy() {
    const data::SaveFileResult kept = services::Services().localSave().KeepCopy(kBeforeCloudTag);
    if (!kept.ok) {
        // Without a copy the local file is not replaced: the local save is played.
        engine::Log::Error("cloud save not taken: " + kept.error);
        Tip("云存档未载入：" + kept.error);
        return false;
    }
    if (!kept.notice.empty()) engine::Log::Info("before taking the cloud save: " + kept.notice);
    return true;
}

void LoginRole::LocalLoadAndAdopt(const core::PGData& reply) {
    const data::SaveFileResult read = services::Services().localSave().ReadOnce();
    ReportSaveRead(read);
    // A local file that yields no role may hold a better role than the cloud: it is
    // neither replaced nor uploaded here. The game screen tells the player why and
    // waits for the choice to start anew.
    if (!read.ok) return;
    if (ui::ScreenHub::TestVersion()) return;

    core::CodecResult<std::shared_ptr<core::Player>> local =
        core::ReadRoleString(services::Services().localSave().player);
    if (!local.ok) {
        // A damaged local role is not replaced behind the player's back.
        engine::Log::Error("local save: role string: " + local.error);
        Tip("本地存档损坏：" + local.error);
        return;
    }
    const std::shared_ptr<core::Player>& localRole = local.value;
    if (localRole && localRole->log.yc2) return;

    const core::PlayerData& cloudRecord = reply.roleInfo;
    if (engine::Utf8Length(cloudRecord.playerData1) < 100) return;
    core::CodecResult<std::shared_ptr<core::Player>> cloudRole =
        core::ReadRoleString(cloudRecord.playerData1);
    if (!cloudRole.ok || !cloudRole.value) {
        engine::Log::Error("cloud save: role string: " +
                           (cloudRole.ok ? std::string("not a save") : cloudRole.error));
        return;
    }
    if (localRole && !LocalIsOlder(*localRole, *cloudRole.value)) {
        engine::Log::Info(
            "cloud save not adopted: the local role is not older by its exit time (local \"" +
            localRole->log.exittime + "\", cloud \"" + cloudRole.value->log.exittime + "\")");
        return;
    }
    // The reply decides what replaces the local file; a copy of the file stays, so a
    // reply that was wrong (or tampered with) never costs the player the local role.
    if (!KeepLocalCopy()) return;
    core::Player& adopted = *cloudRole.value;
    adopted.log.yc2 = true;
    const std::string roleString = core::BuildRoleString(adopted);
    data::PlayerInfo& save = services::Services().localSave();
    save.Adopt(roleString, cloudRecord.playerData2, cloudRecord.playerData3);
    data::SaveFileResult written =
        save.SaveGame(roleString, cloudRecord.playerData2, cloudRecord.playerData3);
    if (!written.ok) {
        engine::Log::Error("adopted cloud save not written: " + written.error);
        Tip("本地存档写入失败：" + written.error);
    }
    core::Notice credits = ReadCredits(cloudRecord.notice);
    credits.currentDownLoad += 1;
    NOC = core::ToJson(credits);
    StartCoroutine(UpdateRoleIEnumerator(cloudRecord.playerData1, cloudRecord.playerData2,
                                         cloudRecord.playerData3, "", true));
}

void LoginRole::RestoreFromCloud(const core::PGData& reply) {
    const core::PlayerData& cloudRecord = reply.roleInfo;
    core::Notice credits = ReadCredits(cloudRecord.notice);
    if (!RestoreLeft(credits)) {
        // Without a restore left the cloud save is not taken: the local save is played.
        Tip(kNoCreditsText);
        ReportSaveRead(services::Services().localSave().ReadOnce());
        return;
    }
    // The game screen saves the restored role over the local file: a copy of it stays.
    if (!KeepLocalCopy()) {
        ReportSaveRead(services::Services().localSave().ReadOnce());
        return;
    }
    services::Services().localSave().Adopt(cloudRecord.playerData1, cloudRecord.playerData2,
                                           cloudRecord.playerData3);
    credits.currentDownLoad += 1;
    NOC = core::ToJson(credits);
    StartCoroutine(UpdateRoleIEnumerator(cloudRecord.playerData1, cloudRecord.playerData2,
                                         cloudRecord.playerData3, "", false));
}

// The operator's one-time login plays the account's cloud save whatever this device
// holds, as a restore would, but it is not the player's restore: no credit is used and
// nothing is uploaded (the cloud already holds these strings). This device's own save
// file is left as it is: the game screen of this process saves the account's role into
// a file of its own beside it, and the next ordinary boot plays the device's role again.
void LoginRole::PlayOneTimeLoginSave(const core::PGData& reply) {
    const core::PlayerData& cloudRecord = reply.roleInfo;
    const std::string path = services::Services().localSave().GetFilepath(
        "data2-role" + std::to_string(pdd.roleId) + ".xml");
    // Adopted as this start's read: the game screen plays these strings and reads no file.
    services::Services().localSave().Adopt(cloudRecord.playerData1, cloudRecord.playerData2,
                                           cloudRecord.playerData3);
    engine::Log::Info("one-time login: playing the cloud save of role " +
                      std::to_string(pdd.roleId) + ", saved locally to \"" + path + "\"");
}

// --- Restore request ---------------------------------------------------------------------

engine::Task LoginRole::GetRoleInfoRead() {
    co_await engine::WaitSeconds{0.05};
    if (oneTimeLogin_) {
        // The one-time password is spent and the account's cloud save is already played.
        Tip("一次性登录不能读档");
        co_return;
    }
    if (!RestoreLeft(ReadCredits(NOC))) {
        Tip(kNoCreditsText);
        co_return;
    }
    auto reply = std::make_shared<WebReply>();
    co_await Send(loginURL, InitNet(pdd), reply, false);
    if (!reply->error.empty() || engine::Utf8Length(reply->text) <= 30) co_return;
    core::PGData data;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), data); !r.ok) {
        engine::Log::Warn("restore login reply not read: " + r.error);
        co_return;
    }
    if (data.code != 200) {
        // A refused login hands out no token; the one of this boot stays good.
        Tip(data.message);
        co_return;
    }
    token = data.token;
    if (!RestoreLeft(ReadCredits(data.roleInfo.notice))) {
        Tip(kNoCreditsText);
        co_return;
    }
    if (!Contains(data.roleInfo.playerData1, kSaveMarker)) {
        Tip("-服务器存档不存在");
        co_return;
    }
    GetTime(data.time, false);
    services::Services().cloud().SetRestoring(true);
    // The next boot builds a fresh service, which logs in and restores.
    engine::Runtime& rt = runtime();
    rt.Destroy(node());
    rt.LoadScreen(0);
}

// --- Another role's save -------------------------------------------------------------------

engine::Task LoginRole::GetRoleInfoIEnumerator(std::string account) {
    co_await engine::WaitSeconds{0.05};
    const std::optional<int32_t> parsed = core::ParseWhole<int32_t>(account);
    if (!parsed) {
        engine::Log::Warn("role id \"" + account + "\" is not a whole number: nothing fetched");
        co_return;
    }
    core::PPR query;
    query.token = token;
    query.roleId = *parsed;
    auto reply = std::make_shared<WebReply>();
    co_await Send(getRoleURL, InitNet(query), reply, false);
    if (!reply->error.empty()) {
        Tip(reply->error);
        co_return;
    }
    core::PlayerData data;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), data); !r.ok) {
        Tip("玩家存档回复无法读取（getRole）：" + r.error);
        co_return;
    }
    GetTime(data.time, false);
    if (!Contains(data.playerData1, kSaveMarker)) {
        Tip("该玩家没有在服务器存档");
        co_return;
    }
    core::CodecResult<std::shared_ptr<core::Player>> role = core::ReadRoleString(data.playerData1);
    if (!role.ok || !role.value) {
        Tip("该玩家的存档无法读取：" + (role.ok ? std::string("not a save") : role.error));
        co_return;
    }
    pl = std::move(role.value);
}

// --- Account wipe ------------------------------------------------------------------------

void LoginRole::ResetGame() { StartCoroutine(ResetGameIE()); }

engine::Task LoginRole::ResetGameIE() {
    // Block the game screen (it saves first).
    services::Services().saves().SaveGame(false);
    if (!ui::ScreenHub::IOS()) {
        services::GameScreen& screen = services::Services().screen();
        if (engine::Node* cover = screen.FindNode("Occlusion")) cover->SetActive(true);
        if (engine::Node* drag = screen.FindNode("DragUI")) drag->SetActive(false);
        runtime().MarkChanged();
    }
    if (core::Player* role = core::LiveRole::Find()) role->reset = true;
    services::Services().saves().SaveGame(false);
    Tip("清除数据完毕，3秒钟后退出游戏");
    co_await engine::WaitSeconds{3};
    if (Hub().hubNode())
        Hub().BtnQuitClick(false);
    else if (engine::QuitRequest* quit = runtime().services().quit)
        quit->Request();
}

}  // namespace cloud
