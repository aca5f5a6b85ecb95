// The guild document of an area group, shared by every player of the group: the read
// into the local copy with the derived masters, the id migration, and the upload of the
// local copy (or, for a join, of the fresh copy with the new member row) behind the
// guild-level guard that refuses a copy older than the server's or too far ahead of it.
#include <algorithm>
#include <chrono>

#include "cloud/login/login_role.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "ui/panel_kit.hpp"
#include "ui/screen_hub.hpp"
#include "ui/ui_manager.hpp"

namespace cloud {

namespace {

// A member's last attack: "yyyy-MM-dd", with or without a time, or the slash form.
std::optional<GameTime> AttackTime(std::string text) {
    std::replace(text.begin(), text.end(), '/', '-');
    if (std::optional<GameTime> t = ParseMinuteText(text)) return t;
    return ParseMinuteText(text + " 00:00");
}

}  // namespace

engine::Task LoginRole::GetGangIEnumerator() {
    if (InFirstHours(1)) co_return;
    gang.reset();
    auto out = std::make_shared<SharedReply>();
    std::string account = GangAccount(), area = "1", shortDigit, dataDigit = "6";
    co_await ReadShared(std::move(account), std::move(area), std::move(shortDigit),
                        std::move(dataDigit), out, true);
    if (!out->ok) co_return;
    core::Gang read;
    if (core::JsonResult r = core::FromJson(std::string_view(out->json), read); !r.ok) {
        engine::Log::Warn("guild document not read: " + r.error);
        co_return;
    }
    gang = std::move(read);
    AddMaster();
    FixGang();
    services::Services().guild().NumPepole();
    if (core::Player* role = core::LiveRole::Find(); role && gang) {
        role->gang = gang->gangId;
        role->gangnickname = gang->gangNickname;
    }
    services::Services().screen().InheritGX();
    if (gang) services::Services().guild().GetPost();
}

void LoginRole::AddMaster() {
    if (!gang) return;
    std::vector<std::string> masterIds;
    if (notice) {
        core::CodecResult<std::string> text =
            core::EncryptionCode::TryDecompressString(notice->playerData1);
        const std::vector<std::string> pieces =
            text.ok ? core::SplitCopies(text.value, "￥") : std::vector<std::string>{};
        // A notice without the masters' piece names no master.
        if (pieces.size() > 3)
            for (const std::string& id : core::SplitCopies(core::Trim(pieces[3]), "-"))
                if (!id.empty()) masterIds.push_back(id);
    }
    gang->Master.clear();
    const std::string chief = masterIds.empty() ? std::string() : masterIds.front();
    for (const core::GangGroup& member : gang->gangNumberList) {
        if (std::find(masterIds.begin(), masterIds.end(), member.id) == masterIds.end()) continue;
        std::string tag = member.id == chief ? "<color=red>" : "<color=orange>";
        if (gang->mIndex < 0.5f) {
            std::optional<GameTime> last = AttackTime(member.aAttack);
            if (last && clock.nowtime - *last > std::chrono::hours{24}) tag = "<color=#00FF00>";
        }
        gang->Master.push_back(tag + member.nickname + "</color>_" + member.id);
    }
    if (gang->Master.empty()) {
        for (const core::GangGroup& member : gang->gangNumberList)
            if (member.allCon >= 1000001) {
                gang->Master.push_back(member.nickname + "_" + member.id);
                break;
            }
        return;
    }
    for (std::size_t i = 0; i < gang->Master.size(); ++i)
        if (!chief.empty() && gang->Master[i].find(chief) != std::string::npos) {
            std::rotate(gang->Master.begin(), gang->Master.begin() + static_cast<std::ptrdiff_t>(i),
                        gang->Master.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            break;
        }
}

void LoginRole::FixGang() {
    const core::Player* role = core::LiveRole::Find();
    if (!gang || !role) return;
    for (core::GangGroup& member : gang->gangNumberList)
        if (member.id == role->log.id) {
            member.id = role->id;
            return;
        }
}

engine::Task LoginRole::UpdateGangEnumerator(std::function<void()> onAccepted, int32_t type) {
    const core::Player* live = core::LiveRole::Find();
    if (!live || live->level < 130) {
        Tip("130级以上才可以加入帮派");
        co_return;
    }
    co_await engine::WaitSeconds{0.05};
    if (!gang) co_return;
    auto login = std::make_shared<SharedReply>();
    std::string account = GangAccount(), digit = "8";
    co_await LoginShared(std::move(account), 1, std::move(digit), login, false, false);
    if (!login->ok) co_return;
    core::Gang fresh;
    if (!core::FromJson(std::string_view(login->json), fresh).ok) {
        Tip(kGangDataError);
        co_return;
    }
    // The reply may come after another routine dropped the local copy.
    if (!gang) co_return;
    live = core::LiveRole::Find();
    if (type == 3 && live) {
        // The join works on the login's fresh copy, which becomes the local copy.
        readBases_[GangAccount()] = login->base;
        const bool listed = std::any_of(fresh.gangNumberList.begin(), fresh.gangNumberList.end(),
                                        [&](const core::GangGroup& m) { return m.id == live->id; });
        if (listed) {
            gang = std::move(fresh);
            if (onAccepted) onAccepted();
            JoinGang();
            co_return;
        }
        core::GangGroup row(*live);
        row.contribution = 0;
        row.kill = 0;
        row.aAttack = "2019-05-23";
        row.idt = 1;
        fresh.gangNumberList.push_back(std::move(row));
        gang = fresh;
    }
    // Only a copy at the server's level or one level above it may go up.
    const uint32_t ahead =
        static_cast<uint32_t>(gang->gangBuild.Level) - static_cast<uint32_t>(fresh.gangBuild.Level);
    if (ahead > 1) {
        Tip(kGangDataError);
        gang.reset();
        co_return;
    }
    std::string json = core::ToJson(*gang), tag = "AAA\n";
    auto accepted = std::make_shared<bool>(false);
    co_await UploadShared(std::move(json), 5, login->token, ReadBase(GangAccount()), std::move(tag),
                          0, false, accepted);
    if (!*accepted) co_return;
    // What the caller does only once the server took the document (a donation's gold,
    // a setting's seal) comes before the saves that follow.
    if (onAccepted) onAccepted();
    if (type == 4) services::Services().saves().SaveGame(true);
    if (type == 3) JoinGang();
    if (gang) services::Services().guild().NumPepole();
}

void LoginRole::JoinGang() {
    static constexpr const char* kJoined =
        "恭喜你加入本帮，共同打造本区最强福利\n加入帮会后最好重进一次，战力和其他福利才会刷新";
    RollTip(kJoined);
    Tip(kJoined);
    ui::kit::Show("Role/Gang/Content/GangList/Join", false);
    if (core::Player* role = core::LiveRole::Find(); role && gang) {
        role->gang = gang->gangId;
        role->gangnickname = gang->gangNickname;
    }
    services::Services().guild().IsJoin();
    services::Services().saves().SaveGame(false);
    services::Services().screen().UpdateTopUI(false, false);
    runtime().MarkChanged();
}

engine::Task LoginRole::IsJoinIE() {
    co_await GetGangIEnumerator();
    if (gang && !gang->Master.empty()) services::Services().guild().NewMethod4();
}

}  // namespace cloud
