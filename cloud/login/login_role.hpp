// The cloud service of the game, on the kept object "sdk": the endpoint addresses and
// the two request builders, the game clock kept from the server's replies, the device
// account and its login chain with registration, the notice records, the cloud save
// upload and restore, another role's save, the account wipe, and the background music.
//
// Every request runs as a stepped task on this component: it waits 0.05 s, posts its
// record, and waits for the reply, at most kRequestTimeoutSeconds; a reply that does
// not come in time is a transport error like any other, so no chain waits forever. A
// transport error is shown in a dialog; what a reply must hold is checked by each
// routine, and a reply that cannot be read is reported with the field at fault.
//
// The derived password never reaches the screen, the clipboard or a screenshot: where a
// label or a copy would name the account and the account is the second one (whose
// tail is password characters), the first account is shown instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cloud/login/game_clock.hpp"
#include "core/wire/fixed_accounts.hpp"
#include "core/wire/wire_records.hpp"
#include "core/records/shared_world.hpp"
#include "core/json/fields.hpp"
#include "data/services/game_services.hpp"
#include "engine/component.hpp"
#include "engine/http/http_client.hpp"
#include "engine/node.hpp"
#include "engine/task.hpp"

namespace core {
struct Player;
}  // namespace core

namespace services {
class Hub;
}

namespace engine {
class Music;
}

namespace cloud {

// The body and headers of a request.
struct WebBody {
    std::string body;
    engine::HttpHeaders headers;
};

// What came back for a request: the reply text, or the transport's error text.
struct WebReply {
    bool done = false;
    std::string error;  // non-empty: the transport failed (also a time-out)
    std::string text;
};

class LoginRole : public engine::Component {
public:
    static constexpr const char* kTypeName = "LoginRole";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr double kRequestTimeoutSeconds = 20;
    static constexpr const char* kTimeoutText = "网络请求超时（20秒无回复），请检查网络后重试";
    static constexpr const char* kNoCreditsText =
        "读档次数不足，默认是没有次数的\n此功能为特殊情况使用，比如换手机\n换完之后需要重新进入游"
        "戏";

    // --- Fields, in the service's order -----------------------------------------
    core::HVNotice noticeHV;  // extra notice values, read with the notice (defaults without)
    std::string getRoleURL = "getRole";
    std::string getRankURL = "getRank";
    std::string registerURL = "role";
    std::string loginURL = "login";
    std::string updateRankURL = "updateRank";
    std::string updateRoleURL = "update";
    std::string timeURL = "time";
    std::string roleidURL = "adminLogin";
    GameClock clock;                     // nowtime, ttttttime, av, ttt
    std::optional<core::PGSave> notice;  // notice record of the player's area
    std::optional<core::YCNotice> kn;    // switch record of the player's area
    std::shared_ptr<core::Player> pl;    // role record last fetched by role id
    std::vector<core::GetRank> lgr;      // rows of the last ranking reply
    core::PlayerData pdd;                // the player's own account record
    engine::NodeHandle tran;             // the hub's node
    std::string token;
    int32_t MaxArea = 1;
    engine::Music* audiosource = nullptr;
    std::string normal = "Music/Normal";
    std::string battle = "Music/Battle";
    std::string NOC;    // restore credits as Notice JSON
    bool rere = false;  // log in with the second derived account
    int32_t lo = 0;     // 84860-second periods since the record's stored time
    std::string tie;    // version label of the login screen
    std::string aod = "listOrder";
    std::string aodu;
    std::string nnf;  // notice text of area 1
    bool alreadySuona = false;
    std::string radioUp;
    std::chrono::weekday week = std::chrono::Saturday;

    ~LoginRole() override;

    GameTime nowtime() const { return clock.nowtime; }

    // --- Addresses and requests (the request layer) -----------------------------
    void URI();
    // The base address of this boot; empty when none could be built.
    const std::string& baseAddress() const { return base_; }
    template <class T>
    static WebBody InitNet(const T& record) {
        return WebBody{core::ToJson(record), FormHeaders()};
    }
    template <class T>
    WebBody UPInitNet(const T& payload, int32_t type, const std::string& token) const {
        core::UpRole up;
        up.account = core::UpdateTypeAccount(type, pdd.areaId, pdd.account);
        up.token = token;
        up.update = core::ToJson(payload);
        return WebBody{core::ToJson(up), FormHeaders()};
    }
    static engine::HttpHeaders FormHeaders();
    const std::string& GetupdateRoleURL() const { return updateRoleURL; }
    const std::string& GetloginURL() const { return loginURL; }
    int32_t Getol() const { return lo; }
    const core::HVNotice& GetNoticeHV() const { return noticeHV; }

    // Sends one request (a POST when body is set, else a GET) after the 0.05 s wait and
    // fills `out` when it has ended.
    engine::Task Send(std::string url, std::optional<WebBody> body, std::shared_ptr<WebReply> out,
                      bool wait = true);

    // --- The game clock ----------------------------------------------------------
    void GetTime(int32_t time, bool save);
    engine::Task GetT();
    // The activity hall's online check (`gt`: the hall's node): the server time sets
    // the game clock; a request error hides the hall and says "需要联网才参与活动".
    engine::Task GoSeverEquipStrong(engine::NodeHandle gt);
    // The server time for a caller (`Cloud::FetchServerTime`): only a reply whose code is
    // 200 sets the clock and is passed on as a time; an error reply, or one that does not
    // read, is passed on as its error and never moves the clock.
    engine::Task FetchServerTime(std::function<void(const services::Cloud::ServerTime&)> done);
    void ParseTime(int32_t time) { clock.ParseTime(time); }
    std::string GetTimer() const { return FormatTimer(clock.nowtime); }
    static std::string GetNowTimeFormat(GameTime d) { return FormatSlashDateTime(d); }
    std::string GetNowTimeFormatShort() const { return FormatSlashDate(clock.nowtime); }
    std::string GetFormatNOWTime() const { return FormatDashParts(clock.nowtime); }
    static std::optional<GameTime> NewMethod2(std::string_view text) {
        return ParseDashParts(text);
    }

    // --- Account and login --------------------------------------------------------
    engine::Task GetMaxAreaIEnumerator();
    void LLgoin();
    // Runs the login chain again, as after the refusal for too many failed logins.
    void RetryLogin();
    // The server's refusal while logins from this place are held back, and the hint of
    // the dialog that shows it.
    static constexpr const char* kTooManyFailures = "登录失败次数过多，请稍后再试";
    static constexpr const char* kTapToRetry = "点击此处重试";
    static constexpr const char* kServerBusy = "服务器繁忙，请稍后再试";
    void GetAccountPass(bool re);
    int32_t NewMethod1(int32_t area);
    static void Merge(int32_t& area);
    static void Merge(std::string& area, bool rank);
    engine::Task LoginIEnumerator();
    engine::Task GetNoticeIEnumerator();
    void UpdateNotice();
    engine::Task RegisterIEnumerator(std::string state);
    void NewMethod(const core::PGData& reply);
    void getDATA(core::Player& role) const;
    void GA();
    engine::Task GetAOI();

    // The first derived account (never carries password characters): what the screen,
    // the clipboard and screenshots show.
    const std::string& shownAccount() const { return shownAccount_; }
    // The login chain of this boot has ended (entered, or stopped at an error).
    bool chainEnded() const { return chainEnded_; }
    // The account of pdd came from the operator's one-time login ("Macc"/"Mpas"): the
    // login plays that account's cloud save, never this device's own role.
    bool oneTimeLogin() const { return oneTimeLogin_; }

    // --- Cloud save and restore --------------------------------------------------
    engine::Task UpdateRoleIEnumerator(std::string player, std::string equipment, std::string bag,
                                       std::string cloudText, bool re,
                                       std::function<void(bool ok)> done = {});
    engine::Task GetRoleInfoRead();
    engine::Task GetRoleInfoIEnumerator(std::string account);
    void ResetGame();
    engine::Task ResetGameIE();

    // --- Leaderboards ------------------------------------------------------------
    // Gets the rows of one reply together with the board type they were asked for.
    using RankRowsHandler =
        std::function<void(int32_t type, const std::vector<core::GetRank>& rows)>;
    // The one leaderboard query. Asks for board `tr` (1 level, 2 ce, 3 pvp, 4 endles,
    // 5 answer) of the live role's area: the rows become `lgr`, the player's place goes
    // to the board's own-rank field, then `onRows` runs (the caller opens the panel, so a
    // panel that asks when it opens is never reopened by its reply). Errors are shown
    // and call nothing.
    engine::Task GetRankEnumerator(int32_t tr, RankRowsHandler onRows);
    // --- Rankings ----------------------------------------------------------------
    engine::Task UpdateRankIEnumerator(bool up);
    void UEnumerator() { StartCoroutine(UpdateRankIEnumerator(false)); }

    // --- Shared records (fixed accounts) ----------------------------------------
    // The passwords of the fixed accounts, by account name, from a JSON object of
    // account names and passwords (the role server's fixed-accounts file); none with
    // the reason when it does not read. The cloud face keeps them for the run.
    static std::optional<std::map<std::string, std::string>> ReadFixedPasswords(
        std::string_view json, std::string* error);
    // What a shared read or login gave: the record's JSON and, for a login, the fixed
    // account's token (kept for this routine's own upload only).
    struct SharedReply {
        bool ok = false;
        std::string json;
        std::string token;
        std::string base;  // SaveStringTag of the save string the record came in
    };
    // Reads a fixed account's record with the player's own token. shortDigit empty: a
    // short reply ends silently.
    engine::Task ReadShared(std::string account, std::string area, std::string shortDigit,
                            std::string dataDigit, std::shared_ptr<SharedReply> out, bool wait);
    // Logs in as a fixed account; swap: the iOS build's address is replaced by the
    // Android build's (records kept on the Android server for all players). shortText:
    // what a short reply shows instead of "账号异常" + digit.
    engine::Task LoginShared(std::string account, int32_t area, std::string digit,
                             std::shared_ptr<SharedReply> out, bool wait, bool swap,
                             std::string shortText = {});
    // Uploads a record's JSON under an update type with a fixed login's token; true in
    // *accepted when the server took it. minLength: a shorter compressed text is not sent.
    // base: the tag of the value the record was changed from, which the server merges
    // the upload against; the player's own token goes with it, so the server knows
    // whose rows the upload may write.
    engine::Task UploadShared(std::string json, int32_t type, std::string fixedToken,
                              std::string base, std::string tag, std::size_t minLength, bool swap,
                              std::shared_ptr<bool> accepted);
    // The tag of the last record ReadShared read of an account (what a local copy made
    // from it was changed from); "" when none was read.
    std::string ReadBase(const std::string& account) const;
    // The cycle every fresh-copy change runs: log in as the fixed account, let change
    // edit the record it returned (false: nothing to upload), upload it.
    engine::Task SharedCycle(std::string account, int32_t area, int32_t updateType,
                             std::string digit, std::string tag, std::size_t minLength, bool swap,
                             std::function<bool(std::string&)> change,
                             std::function<void(bool)> done);
    // Hours from 00:00 of the role's first sign-in day to the game time; none without a
    // sign-in day.
    std::optional<double> HoursSinceFirstSignIn() const;

    // --- Guild sync -----------------------------------------------------------------
    // The guild account of the player's area group.
    std::string GangAccount() const { return pdd.areaId > 30 ? "HVCDK4310" : "HVCDK4309"; }
    engine::Task GetGangIEnumerator();
    // type 0 plain upload, 1 after a guild-boss attack, 3 join, 4 after a donation
    // (saves with a cloud upload on success). onAccepted runs only when the server took
    // the document (or, for a join, already lists the role), before those follow-ups.
    engine::Task UpdateGangEnumerator(std::function<void()> onAccepted, int32_t type);
    // Refreshes the document, then lets the guild show it (`IsJoin` of the guild sync).
    void IsJoin() { StartCoroutine(IsJoinIE()); }
    void AddMaster();
    void FixGang();
    void JoinGang();
    engine::Task IsJoinIE();
    static constexpr const char* kGangDataError = "帮派数据错误，请重新登陆";

    // --- Boss records ---------------------------------------------------------------
    // The copies the boss panels work on: the world boss, the city boss and the raid
    // boss (the last two carried as their JSON), and the guild document the raid needs.
    std::optional<core::WorldBoss> wb;
    // `wb` is the packaged boss of a role's first week: a copy of it is never uploaded.
    bool wbPackaged = false;
    std::optional<std::string> cwb;
    std::optional<std::string> tboss;
    std::optional<core::Gang> gang;
    // One boss record: the fixed account holding it, the area it is read from and logged
    // into, the digit a broken read names ("-账号数据错误" + digit), the update type its
    // upload names, the tag of a refused upload, the level below which a role is refused
    // (its refusal names that level), the shortest compressed text worth uploading, and
    // whether its routines wait 0.05 s before their request.
    struct BossRecord {
        const char* account;
        int32_t area;
        const char* readDigit;
        int32_t updateType;
        const char* tag;
        float level;
        std::size_t minLength;
        bool waits;
    };
    static constexpr BossRecord kWorldBoss{"YHYFGEKU3", 6, "7", 6, "BBB\n", 150, 500, true};
    static constexpr BossRecord kCityBoss{"48207316X9City2", 1, "7", 7, "CCC\n", 250, 100, false};
    // The raid's level gates its reads as well as its uploads.
    static constexpr BossRecord kRaidBoss{"30918427X208813", 1, "1117", 8, "DDD\n", 250, 0, false};
    // Reads a boss record with the player's own token.
    engine::Task ReadBoss(const BossRecord& boss, std::shared_ptr<SharedReply> out);
    // Logs in as the boss's account and uploads the panel's copy as `copy` gives it once
    // logged in (none: nothing to upload); true in *accepted when the server took it.
    engine::Task UploadBoss(const BossRecord& boss,
                            std::function<std::optional<std::string>()> copy,
                            std::shared_ptr<bool> accepted);
    // False, with the boss's refusal, for a role below the boss's level.
    bool BossLevelMet(const BossRecord& boss);
    // Whether the first-sign-in guard stops a routine (less than `hours` since 00:00 of
    // the first sign-in day, or no sign-in yet).
    bool InFirstHours(double hours) const;
    engine::Task GetOverloadIEnumerator();
    engine::Task UpdateOverloadEnumerator();
    engine::Task GetCityIEnumerator();
    engine::Task UpdateCityEnumerator();
    engine::Task GetBOSSIEnumerator();
    engine::Task UpdateBOSSEnumerator();
    // The magic coins of a city-boss attack, before the member-grade factor.
    static float CityReward(double ce2);
    void GetVB();

    // --- Deification ranking, trumpet and maintenance -----------------------------
    std::optional<core::DeifyBase> deify;  // the ranking panel's copy, replaced by each read
    std::optional<core::SuoNaType> suona;  // the trumpet record of the last poll
    bool maintenanceExit = false;          // the maintenance exit has begun
    // The ranking panel's text for the role's row cg (none without one) and the row
    // count ranknum; a test build lists the rows of area 0 only.
    static std::string DeifyText(const core::DeifyBase& db, const core::DeifyGroup* cg,
                                 int32_t ranknum, bool testBuild);
    engine::Task GetDeifyIEnumerator();
    engine::Task UpdateDeifyEnumerator();
    void ResetDay() { StartCoroutine(UpdateDeifyEnumerator()); }
    engine::Task GetSuoNaIEnumerator();
    engine::Task UpdateSuoNaEnumerator();
    engine::Task GetErrorIEnumerator();
    // The game screen's 300 s check: maintenance always, the trumpet only while the
    // role's broadcast switch is on.
    engine::Task SharedTimerIEnumerator();
    static constexpr const char* kMaintenanceQuit =
        "系统正在维护中，游戏将会在3秒内强制退出\n详情请关注群内公告或者游戏公告13";

    // --- Music -------------------------------------------------------------------
    void PlayMusicByName(const std::string& name);
    void MuteMusic(bool change);
    void MUTBG();
    // The clip set now: "Normal" or "Battle".
    const std::string& clipName() const { return clip_; }

protected:
    void OnCreated() override;
    void Start() override;
    void OnDestroyed() override;

private:
    // The hub of the current screen, through its face.
    services::Hub& Hub() const;
    void Tip(const std::string& text) const;
    // A rolling tip; on a screen without tips (the login screen) a dialog instead, so a
    // refusal there is never silent.
    void RollTip(const std::string& text) const;
    engine::Node* HubNode(std::string_view path) const;
    void LocalLoadAndAdopt(const core::PGData& reply);
    void RestoreFromCloud(const core::PGData& reply);
    // Copies the local save file aside before a cloud save replaces it (false, told to
    // the player, when no copy could be written).
    bool KeepLocalCopy();
    // The copies are "<save>.before-cloud", then ".before-cloud.1" and so on.
    static constexpr const char* kBeforeCloudTag = "before-cloud";
    void PlayOneTimeLoginSave(const core::PGData& reply);
    void EndChain() { chainEnded_ = true; }
    static core::Notice ReadCredits(const std::string& json);
    // The address as the Android build has it (see LoginShared).
    std::string SwapPlatform(std::string url) const;

    std::string base_;
    std::map<std::string, std::string> readBases_;  // by account: see ReadBase
    std::string clip_;
    std::string shownAccount_;
    bool secondAccount_ = false;   // the account of pdd is the second derived one
    int wrongPasswordSecond_ = 0;  // wrong-password replies for the second account
    bool chainEnded_ = false;
    bool oneTimeLogin_ = false;
    bool warnedNoPassword_ = false;  // a run without fixed accounts says so once
    services::LiveAttachment<LoginRole> live_;
};

}  // namespace cloud
