/*
 * Bridges the game's service registry to the cloud login component, so the rest of the game can
 * call one lasting object while the component behind it comes and goes. Most calls look the
 * component up afresh and forward to it; when none is running they fall back to a default value, a
 * local action, a tip or a refusal. Network work is started as coroutines on that component, so
 * such calls return before the work is done and results arrive through callbacks. A few settings
 * are kept in the service object itself. InstallCloudServices registers it along with the identity
 * service and panels and the ranking page.
 */
#include "cloud/services.hpp"

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "cloud/boot/loading.hpp"
#include "cloud/boot/native_bridge.hpp"
#include "cloud/identity/character_identity.hpp"
#include "cloud/login/deify_rank.hpp"
#include "cloud/login/login_role.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "engine/node.hpp"
#include "engine/runtime.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "ui/ui_manager.hpp"

namespace cloud {

namespace {

// The cloud service of the running screens, or null while none runs.
LoginRole* Login() { return services::Services().Live<LoginRole>(); }

// Holds no pointer to the login component between calls: each method that needs it calls Login()
// again and handles null. Caching the result here would leave a stale pointer once the login
// screen makes a new component.
class CloudService : public services::Cloud {
public:
    std::chrono::local_seconds nowtime() override {
        LoginRole* login = Login();
        // Without a login the clock reads 1970-01-01 08:00:00, which is the Unix epoch seen at
        // UTC+8, so callers get a fixed, very early time and not the device's time.
        return login ? login->clock.nowtime : std::chrono::local_seconds{} + std::chrono::hours(8);
    }
    // Returns a pointer to the value reached through the login component, not a copy, so use it at
    // once and don't store it. Null covers both cases: no login running, or a login that has no
    // notice.
    const core::PGSave* notice() override {
        LoginRole* login = Login();
        return login && login->notice ? &*login->notice : nullptr;
    }
    const core::YCNotice* kn() override {
        LoginRole* login = Login();
        return login && login->kn ? &*login->kn : nullptr;
    }
    int32_t areaId() override {
        LoginRole* login = Login();
        return login ? login->pdd.areaId : 0;
    }
    int32_t roleId() override {
        LoginRole* login = Login();
        return login ? login->pdd.roleId : 0;
    }
    // Merge is called on the class and not on an instance, so this works with or without a running
    // login.
    int32_t Merge(int32_t area) override {
        LoginRole::Merge(area);
        return area;
    }
    void UpdateRole(const core::SaveStrings& s) override {
        LoginRole* login = Login();
        if (!login) {
            engine::Log::Warn("cloud save asked without the cloud service: nothing uploaded");
            return;
        }
        // Starts the upload and returns; the caller gets no result from here. UploadRole starts
        // the same coroutine but hands it a callback and first requires a token.
        login->StartCoroutine(
            login->UpdateRoleIEnumerator(s.player, s.equipment, s.bag, "", false));
    }
    void getDATA(core::Player& role) override {
        if (LoginRole* login = Login()) login->getDATA(role);
    }
    // Without a login there is no previous one to count from.
    int32_t lo() override {
        LoginRole* login = Login();
        return login ? login->lo : 30;
    }
    // With change false this only applies the stored setting; with change true it flips the
    // setting first. A running login handles it all, and the code below is the local path for play
    // without one.
    void MuteMusic(bool change) override {
        if (LoginRole* login = Login()) {
            login->MuteMusic(change);
            return;
        }
        core::Player* p = core::LiveRole::Find();
        if (!p) return;
        // The flip must come before the calls below, since they all read this field. True means
        // muted: starting from false with change true, it becomes true, the music service is
        // muted, the screen shows the muted state and the game is saved.
        if (change) p->log.music = !p->log.music;
        engine::Runtime* rt = engine::Runtime::Current();
        if (rt && rt->services().music) rt->services().music->SetMuted(p->log.music);
        services::Services().screen().ShowMuted(p->log.music);
        if (rt) rt->MarkChanged();
        // Saves only when the setting was flipped, so merely reapplying it does not trigger a
        // save.
        if (change) services::Services().saves().SaveGame(false);
    }
    void PlayMusicByName(const std::string& name) override {
        if (LoginRole* login = Login()) login->PlayMusicByName(name);
    }
    void GetTime(int32_t time, bool save) override {
        if (LoginRole* login = Login()) login->GetTime(time, save);
    }
    std::string getDevideId() override { return NativeBridge::getDevideId(); }
    void startGame(engine::Node& hubNode) override {
        // On the game screen the hub has no loading component: the screen is already
        // there and nothing happens.
        if (auto* loading = hubNode.GetComponent<Loading>()) loading->startGame();
    }
    // Needs a login. Without one the given node is deactivated and a tip tells the player that a
    // connection is required.
    void GoSeverEquipStrong(engine::Node& gt) override {
        LoginRole* login = Login();
        if (!login) {
            gt.SetActive(false);
            services::Services().hub().ShowTip("需要联网才参与活动");
            return;
        }
        // The coroutine can continue after this call returns, so it receives a handle to the node
        // and not the reference.
        login->StartCoroutine(login->GoSeverEquipStrong(engine::NodeHandle(&gt)));
    }
    // True means the request was started, not that it succeeded. On false, done is dropped without
    // being called, so the caller has to deal with that case from the return value.
    bool FetchServerTime(std::function<void(const ServerTime&)> done) override {
        LoginRole* login = Login();
        if (!login) return false;
        login->StartCoroutine(login->FetchServerTime(std::move(done)));
        return true;
    }
    std::string serverOverride() override { return serverOverride_; }
    void SetServerOverride(std::string base) override { serverOverride_ = std::move(base); }
    // An empty optional means the account has no entry, which differs from an entry whose password
    // is an empty string.
    std::optional<std::string> fixedPassword(const std::string& account) override {
        auto it = fixedPasswords_.find(account);
        if (it == fixedPasswords_.end()) return std::nullopt;
        return it->second;
    }
    // Replaces the whole table; accounts absent from the new map lose their earlier entry.
    void SetFixedPasswords(std::map<std::string, std::string> passwords) override {
        fixedPasswords_ = std::move(passwords);
    }
    bool restoring() override { return restoring_; }
    void SetRestoring(bool on) override { restoring_ = on; }
    int32_t MaxArea() override {
        LoginRole* login = Login();
        return login ? login->MaxArea : 1;
    }
    bool GetRoleInfoRead() override {
        LoginRole* login = Login();
        if (!login) return false;
        login->StartCoroutine(login->GetRoleInfoRead());
        return true;
    }
    bool ResetGame() override {
        LoginRole* login = Login();
        if (!login) return false;
        login->ResetGame();
        return true;
    }
    bool UploadRole(const core::SaveStrings& s, std::function<void(bool)> done) override {
        LoginRole* login = Login();
        // The null test must come first, because the token is read through login. On this refusal
        // done is never called, so the false return is the only signal.
        if (!login || login->token.empty()) return false;
        login->StartCoroutine(
            login->UpdateRoleIEnumerator(s.player, s.equipment, s.bag, "", false, std::move(done)));
        return true;
    }
    bool GetRank(
        int32_t type,
        std::function<void(int32_t, const std::vector<services::RankRow>&)> onRows) override {
        LoginRole* login = Login();
        if (!login) return false;
        // The callback is moved into the lambda because the coroutine may deliver rows after
        // GetRank has returned.
        login->StartCoroutine(login->GetRankEnumerator(
            type,
            [onRows = std::move(onRows)](int32_t asked, const std::vector<core::GetRank>& rows) {
                // Calling an empty std::function throws, so a caller that passed no callback is
                // skipped here, before any rows are converted.
                if (!onRows) return;
                std::vector<services::RankRow> out;
                out.reserve(rows.size());
                // Copies the cloud records into the row type of the service interface, so callers
                // need not know core::GetRank. The values are matched by position, so their order
                // must follow the field order of RankRow.
                for (const core::GetRank& r : rows)
                    out.push_back(
                        {r.rank, r.roleId, r.areaId, r.nickName, r.iconPath, r.value, r.artstr});
                onRows(asked, out);
            }));
        return true;
    }
    bool UpdateRank() override {
        LoginRole* login = Login();
        if (!login) return false;
        login->UEnumerator();
        return true;
    }
    // Prefers the native bridge when one is live and otherwise asks the runtime's quit service.
    // With neither available the request has no effect.
    void ReqQuitGame() override {
        if (NativeBridge* bridge = services::Services().Live<NativeBridge>()) {
            bridge->ReqQuitGame();
        } else if (engine::Runtime* rt = engine::Runtime::Current(); rt && rt->services().quit) {
            rt->services().quit->Request();
        }
    }
    void SharedCycle(SharedCycleRequest r) override {
        LoginRole* login = Login();
        if (!login) {
            engine::Log::Warn("shared record cycle without the cloud service: nothing uploaded");
            // This method returns nothing, so a refusal is reported through done(false), unlike
            // UploadRole and FetchServerTime, which return false and leave the callback uncalled.
            if (r.done) r.done(false);
            return;
        }
        login->StartCoroutine(login->SharedCycle(r.account, r.area, r.updateType, r.digit, r.tag,
                                                 r.minLength, false, r.change, r.done));
    }
    void SharedRecordCheck() override {
        if (LoginRole* login = Login()) login->StartCoroutine(login->SharedTimerIEnumerator());
    }
    void UpdateNotice() override {
        if (LoginRole* login = Login()) login->UpdateNotice();
    }
    void ResetDay() override {
        if (LoginRole* login = Login()) login->ResetDay();
    }

private:
    // The settings outlive every cloud service component: the login screen makes a
    // new one at each boot, also after a restore within the process.
    std::string serverOverride_;
    std::map<std::string, std::string> fixedPasswords_;
    bool restoring_ = false;
};

// The deification ranking page, opened by the leaderboard's door.
class DeifyRankPanel : public services::Panel {
public:
    // Nothing is prepared at registration; Open looks up the login when the page is asked for, so
    // the panel can be registered before any login exists.
    void Register(engine::Node&) override {}
    void Open(const services::PanelArgs&) override {
        if (LoginRole* login = Login())
            DeifyRank::OpenCity(*login);
        else
            services::Services().hub().ShowTip("需要联网才参与活动");
    }
};

}  // namespace

// Call this before anything asks the registry for these services or opens the page by its
// "DeifyRank" key. Each call creates a new CloudService, whose server override, fixed passwords
// and restoring flag start out empty or false, so settings made on an earlier instance are not
// carried over.
void InstallCloudServices(services::GameServices& services) {
    services.Install(std::make_shared<CloudService>());
    services.Install(MakeIdentity());
    InstallIdentityPanels(services);
    services.panels().Add("DeifyRank", std::make_shared<DeifyRankPanel>());
}

}  // namespace cloud
