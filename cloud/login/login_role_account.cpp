// The device account and the login chain: newest area, account derivation, login,
// registration, the notice of the player's area and the area rules.
#include <vector>

#include "cloud/boot/game_config.hpp"
#include "cloud/boot/loading.hpp"
#include "cloud/boot/native_bridge.hpp"
#include "cloud/login/login_role.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "data/save/player_info.hpp"
#include "engine/rich_text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/resources.hpp"
#include "engine/services/settings.hpp"
#include "engine/widgets.hpp"
#include "data/services/game_services.hpp"
#include "ui/capture_screenshot.hpp"
#include "ui/screen_hub.hpp"

namespace cloud {

namespace {

// The mark of a compressed text. Replies are tested for it before decompression, so a reply
// without save data is reported with the server's message instead of as a codec error.
constexpr std::string_view kSaveMarker = core::EncryptionCode::kCompressedMark;

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// May be null; the callers here then use area 0 and skip the stored one-time login.
engine::Settings* SettingsOf(engine::Runtime& rt) { return rt.services().settings; }

void SetLabel(engine::Node* node, const std::string& text) {
    if (!node) return;
    if (auto* label = node->GetComponentInChildren<engine::Text>(true)) label->text = text;
}

}  // namespace

// --- Newest area -----------------------------------------------------------------------

engine::Task LoginRole::GetMaxAreaIEnumerator() {
    // Start of the login chain. It reads the notice account's record in area 1 to learn the newest
    // area, then derives the device account and hands over to LoginIEnumerator. Each early exit
    // calls EndChain, because no later routine would then end the chain.
    core::PGRole query;
    query.account = std::string(core::kNoticeAccount);
    query.areaId = "1";
    query.token = token;
    auto reply = std::make_shared<WebReply>();
    co_await Send(getRoleURL, InitNet(query), reply);
    if (!reply->error.empty()) {
        Tip(reply->error);
        EndChain();
        co_return;
    }
    // The limit counts characters, not bytes. A reply this short cannot hold a record, and here it
    // ends the chain without a dialog.
    if (engine::Utf8Length(reply->text) <= 30) {
        EndChain();
        co_return;
    }
    core::PlayerData data;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), data); !r.ok) {
        Tip("公告账号回复无法读取（getRole）：" + r.error);
        EndChain();
        co_return;
    }
    if (!Contains(data.playerData1, kSaveMarker)) {
        Tip(data.message + "-账号数据错误3");
        EndChain();
        co_return;
    }
    // The clock is set before the notice is unpacked, so a notice that does not read still leaves
    // the game with the server's time.
    GetTime(data.time, false);

    // A notice that does not read leaves the newest area as it was; the operator learns
    // why from the log, and the player still gets in.
    core::CodecResult<std::string> record =
        core::EncryptionCode::TryDecompressString(data.playerData1);
    // The text is packed twice: the reply's playerData1 decompresses to the JSON of this record,
    // whose own playerData1 decompresses to the notice text. Each step of the chain below runs
    // after the one before it succeeded.
    core::PGSave area1;
    core::JsonResult read;
    if (!record.ok) {
        engine::Log::Error("notice of area 1: playerData1: " + record.error);
    } else if (read = core::FromJson(std::string_view(record.value), area1); !read.ok) {
        engine::Log::Error("notice of area 1: playerData1: " + read.error);
    } else if (core::CodecResult<std::string> text =
                   core::EncryptionCode::TryDecompressString(area1.playerData1);
               !text.ok) {
        engine::Log::Error("notice of area 1: the notice's playerData1: " + text.error);
    } else {
        nnf = std::move(text.value);
        // The newest area is the second field: a text "hello^12^more" gives "12" and sets MaxArea
        // to 12. nnf keeps the whole text even when that field is not a number.
        const std::vector<std::string> parts = core::SplitCopies(nnf, '^');
        std::optional<int32_t> newest;
        if (parts.size() > 1) newest = core::ParseWhole<int32_t>(parts[1]);
        if (newest)
            MaxArea = *newest;
        else
            engine::Log::Error(
                "notice of area 1: the second \"^\" field is not the newest area; it stays " +
                std::to_string(MaxArea));
    }
    // This must follow the MaxArea update, since GetAccountPass falls back to MaxArea when no area
    // is stored, and it must precede the login, which sends the pdd it fills.
    GetAccountPass(false);
    StartCoroutine(LoginIEnumerator());
}

void LoginRole::LLgoin() { StartCoroutine(GetMaxAreaIEnumerator()); }

// The chain counts as running again, so its ended flag is cleared first. rere and the
// wrong-password count stay, so a retry goes on with the second account if the chain had already
// moved to it.
void LoginRole::RetryLogin() {
    chainEnded_ = false;
    LLgoin();
}

// --- Account derivation ----------------------------------------------------------------

void LoginRole::GetAccountPass(bool re) {
    engine::Runtime& rt = runtime();
    engine::Settings* settings = SettingsOf(rt);
    // A fresh record drops the role id, message and save texts of an earlier pass. Anything
    // registration needs in pdd must therefore be set after this method, as RegisterIEnumerator
    // does.
    pdd = core::PlayerData{};
    const std::string device = NativeBridge::getDevideId();
    std::string account;
    std::string password;
    // Bytes at even positions feed the account and those at odd positions the password, as decimal
    // numbers, until both exceed 6 digits. For "abcdef" the account grows 97, 9799, 9799101 and
    // the password 98, 98100, 98100102. A shorter device id simply gives shorter texts.
    for (std::size_t i = 0; i < device.size(); ++i) {
        // The unsigned cast keeps bytes above 127 from becoming negative numbers, which would put
        // a minus sign into the account.
        const unsigned byte = static_cast<unsigned char>(device[i]);
        (i % 2 == 0 ? account : password) += std::to_string(byte);
        if (account.size() > 6 && password.size() > 6) break;
    }
    const std::string mark = "X" + Hub().testSTR();
    account += mark;
    int32_t area = settings ? settings->GetInt("SERVER", 0) : 0;
    oneTimeLogin_ = false;
    if (settings) {
        const std::string macc = settings->GetString("Macc", "");
        const std::string mpas = settings->GetString("Mpas", "");
        // The one-time password leaves the stored settings the moment it is read (even
        // without an account, when it is of no use): from here on it lives only in pdd,
        // for the one login it is good for.
        if (!mpas.empty()) settings->DeleteKey("Mpas");
        // Both values are needed to replace the derived account. A stored Macc without Mpas stays
        // in the settings and changes nothing.
        if (!macc.empty() && !mpas.empty()) {
            settings->DeleteKey("Macc");
            account = macc;
            password = mpas;
            oneTimeLogin_ = true;
        }
        // Saving makes the deletion last beyond this run. A failed save is logged and the login
        // still goes on.
        if (!mpas.empty()) {
            std::string error;
            if (!settings->Save(&error))
                engine::Log::Error("one-time login: settings not stored: " + error);
        }
    }
    // What the screen may show: the account up to its mark, never password characters.
    const std::size_t markAt = account.find(mark);
    // A one-time account may be a second account, so it is cut after the mark too: with mark "X",
    // "9799101X9810010" is shown as "9799101X". An account without the mark is shown whole.
    shownAccount_ = markAt == std::string::npos ? account : account.substr(0, markAt + mark.size());
    // The one-time login names its account whole: it is never turned into a second one.
    secondAccount_ = !oneTimeLogin_ && (re || rere);
    // The second account is the first one plus the password, cut to 15 characters: "9799101X" with
    // "98100102" becomes "9799101X9810010". The password itself stays the same for both accounts.
    if (secondAccount_) {
        account += password;
        if (engine::Utf8Length(account) > 15) account = engine::Utf8Prefix(account, 15);
    }
    pdd.account = account;
    pdd.password = password;
    pdd.areaId = area;

    // Outside iOS, area 2 has its own start screen. The early return leaves pdd.areaId at 2 and
    // skips the account button; the caller still starts its next request.
    if (area == 2 && !ui::ScreenHub::IOS()) {
        engine::Resources* resources = rt.services().resources;
        if (resources && resources->LoadXml("Screens/Start 6"))
            rt.LoadScreen("Start 6");
        else
            engine::Log::Warn("area 2: no screen \"Start 6\" to show");
        return;
    }

    if (engine::Node* button = HubNode("Button (2)")) {
        SetLabel(button, shownAccount_);
        // The test uses the real account's length, while the text added is the shown account, so a
        // long second account does not reveal its tail. The title is written before the area is
        // resolved and therefore shows the stored number, for example 0.
        if (engine::Utf8Length(account) > 12) {
            if (engine::Node* content = HubNode("ShowTip222/Content")) {
                if (auto* label = content->GetComponent<engine::Text>())
                    label->text += "\n" + shownAccount_;
            }
            SetLabel(HubNode("ShowTip222/Title"),
                     std::to_string(pdd.areaId) + " " + std::to_string(pdd.roleId));
        }
        if (auto* click = button->GetComponent<engine::Button>()) {
            // The listener outlives this call, so it holds its own copy of the text and looks up
            // the runtime when clicked.
            const std::string shown = shownAccount_;
            click->onClick.AddListener([shown] {
                engine::Runtime* current = engine::Runtime::Current();
                if (current && current->services().clipboard)
                    current->services().clipboard->Set("如果游戏进不去就复制给群主解决\n" + shown);
                services::Services().hub().ShowTip("复制成功。\n如果游戏进不去就复制给群主解决");
            });
        }
        rt.MarkChanged();
    }
    // Resolved last: a stored 0 becomes MaxArea here, and this is the area the login sends.
    pdd.areaId = NewMethod1(pdd.areaId);
}

// --- Area rules --------------------------------------------------------------------------

int32_t LoginRole::NewMethod1(int32_t area) {
    // Order of the rules: a test build uses area 0 whatever is stored; 12345 is returned unchanged
    // with a hint; another positive area is kept; zero or a negative number gives MaxArea. With
    // MaxArea 7, a stored 0 gives 7 and a stored 3 stays 3.
    if (ui::ScreenHub::TestVersion()) return 0;
    if (area == 12345) {
        Tip("需要切换到测试区");
        return area;
    }
    if (area > 0) return area;
    return MaxArea;
}

void LoginRole::Merge(int32_t& area) {
    // Outside iOS, area 4 shares the records of area 3. On iOS the number is left alone.
    if (!ui::ScreenHub::IOS() && area == 4) area = 3;
}

void LoginRole::Merge(std::string& area, bool rank) {
    // With rank set the result is a list of the areas ranked together: "4" gives "3,4" and "2"
    // gives "1,2". Without it "4" gives "3" and "2" stays. An area "1" or "3" is not widened in
    // either case.
    if (ui::ScreenHub::IOS()) return;
    if (area == "4") {
        area = rank ? "3,4" : "3";
    } else if (area == "2" && rank) {
        area = "1,2";
    }
}

// --- Login -------------------------------------------------------------------------------

engine::Task LoginRole::LoginIEnumerator() {
    // Sends pdd and sorts the reply; the order of the tests matters, as each one relies on the
    // earlier cases having returned. A branch ends the chain itself, through NewMethod, or leaves
    // it open for the routine it starts.
    auto reply = std::make_shared<WebReply>();
    co_await Send(loginURL, InitNet(pdd), reply);
    if (!reply->error.empty()) {
        Tip(reply->error);
        EndChain();
        co_return;
    }
    if (engine::Utf8Length(reply->text) <= 30) {
        // An empty reply is told as a rule violation, and one of 1 to 30 characters as an account
        // error.
        if (reply->text.empty())
            Tip("账号存在违规操作\n" + shownAccount_);
        else
            Tip(std::to_string(pdd.roleId) + "账号异常1\n" + shownAccount_);
        EndChain();
        co_return;
    }
    core::PGData data;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), data); !r.ok) {
        Tip("登录回复无法读取（login）：" + r.error);
        EndChain();
        co_return;
    }
    // Tested before the busy and wrong-password cases, so a failed one-time login offers no retry
    // and never reaches registration.
    if (oneTimeLogin_ && data.code != 200) {
        // A one-time password that is wrong, spent or expired, or an account the server
        // does not know: the device's own accounts are not tried in its place (they are
        // not what the operator asked for) and nothing is registered.
        Tip("一次性登录失败：" + data.message + "\n" + shownAccount_);
        EndChain();
        co_return;
    }
    if (data.code == 429 || data.code == 503 || Contains(data.message, kTooManyFailures)) {
        // The server refuses logins from this place for a while, or is too busy to check
        // this one now (which says nothing of the password). Its own words say so, rather
        // than a data error, and a click on the dialog tries again.
        const char* fallback = data.code == 503 ? kServerBusy : kTooManyFailures;
        // The server's message is used when it holds the known refusal, or when a 503 brings any
        // message. A 429 with other words shows kTooManyFailures.
        const std::string text =
            Contains(data.message, kTooManyFailures) || (data.code == 503 && !data.message.empty())
                ? data.message
                : std::string(fallback);
        if (Hub().hubNode()) {
            if (engine::Node* dialog = Hub().ShowTip(text + "\n" + kTapToRetry)) {
                if (auto* click = dialog->GetComponent<engine::Button>())
                    click->onClick.AddListener([] {
                        // The component is looked up at the click instead of captured, because it
                        // may be gone while the dialog is still open.
                        if (LoginRole* login = services::Services().Live<LoginRole>())
                            login->RetryLogin();
                    });
            }
        } else {
            Tip(text);
        }
        EndChain();
        co_return;
    }
    if (Contains(data.message, "账号或密码错误")) {
        // The second account is the last one there is: one more try, then the player
        // is told, rather than asking the server for ever.
        if (secondAccount_ && ++wrongPasswordSecond_ >= 2) {
            // Only replies for the second account are counted. One wrong reply for the first
            // account and two for the second make three logins before the chain stops here.
            Tip("账号或密码错误\n" + shownAccount_ + "\n如果游戏进不去就复制给群主解决");
            EndChain();
            co_return;
        }
        // rere makes the next GetAccountPass choose the second account. The chain restarts from
        // the area query because that routine derives the account again.
        rere = true;
        StartCoroutine(GetMaxAreaIEnumerator());
        co_return;
    }

    // Stored before the notice is fetched, since that request sends the token.
    token = data.token;
    pdd.last_ip = data.roleInfo.last_ip;
    pdd.roleId = data.roleInfo.roleId;
    // The subtraction is done in 64 bits so that it cannot overflow, and the division drops the
    // fraction: a difference of 200000 s gives 2.
    lo = static_cast<int32_t>((int64_t{data.time} - int64_t{data.roleInfo.time}) / 84860);
    // An empty credit record becomes the JSON of a default Notice, so NOC always leaves here with
    // text in it.
    NOC = data.roleInfo.notice.empty() ? core::ToJson(core::Notice{}) : data.roleInfo.notice;

    // The fetch runs while the version label is set, then is awaited, so the attempt to read
    // notice and kn has ended before a save is adopted. A failed fetch does not stop the login.
    engine::TaskHandle noticeFetch = StartCoroutine(GetNoticeIEnumerator());
    if (Hub().hubNode()) {
        tie = ui::ScreenHub::GetVersion();
        SetLabel(HubNode("Version"), tie);
        runtime().MarkChanged();
    }
    co_await noticeFetch;

    const bool restoreSave = Contains(data.roleInfo.playerData1, kSaveMarker);
    if (oneTimeLogin_) {
        // The password is spent: nothing keeps it any longer.
        pdd.password.clear();
        if (restoreSave) {
            // The save is put in place before NewMethod, which may start the version check and
            // ends the chain.
            PlayOneTimeLoginSave(data);
            NewMethod(data);
            co_return;
        }
        // No cloud save to play: the device's own role is never played as this account.
        Tip("-账号" + std::to_string(pdd.roleId) + "数据错误1\n" + shownAccount_ +
            "\n也可能是50级以下的账号没有数据");
        EndChain();
        co_return;
    }
    const bool restoring = services::Services().cloud().restoring();
    // Without a requested restore the local save is played, even if the reply carries a cloud
    // save.
    if (data.code == 200 && !restoring) {
        LocalLoadAndAdopt(data);
        NewMethod(data);
        co_return;
    }
    if (data.code == 200 && restoring && restoreSave) {
        RestoreFromCloud(data);
        NewMethod(data);
        co_return;
    }
    // Reached while restoring when the account has no cloud save. Message "1" is the state
    // RegisterIEnumerator left in pdd, so a newly registered account starts the game; changing it
    // to "2" makes this happen once per registration.
    if (data.code == 200 && pdd.message == "1") {
        pdd.message = "2";
        if (engine::Node* hub = Hub().hubNode()) {
            if (auto* loading = hub->GetComponent<Loading>()) loading->startGame();
        }
        EndChain();
        co_return;
    }
    // This message is answered by registering the second account. GetAccountPass comes first
    // because it resets pdd, and registration then sets the message and logs in again.
    if (Contains(data.message, "服务器查询异常")) {
        GetAccountPass(true);
        StartCoroutine(RegisterIEnumerator("1"));
        co_return;
    }
    Tip("-账号" + std::to_string(pdd.roleId) + "数据错误1\n" + shownAccount_ +
        "\n也可能是50级以下的账号没有数据");
    EndChain();
}

void LoginRole::NewMethod(const core::PGData& reply) {
    // Shared end of the successful logins: clock, version check, then the chain is closed even
    // when there is no hub.
    GetTime(reply.time, false);
    services::Hub& hub = Hub();
    if (!hub.hubNode()) {
        engine::Log::Error("login done but no hub to check the version");
    } else if (!hub.test()) {
        hub.CheckVersion(false);
    }
    EndChain();
}

// --- Notice of the player's area ---------------------------------------------------------

engine::Task LoginRole::GetNoticeIEnumerator() {
    // The area is worked out afresh from the settings and then merged: with nothing stored and
    // MaxArea 4, a build outside iOS asks for area 3. Failures return without EndChain, since the
    // login awaits this routine and ends the chain itself, and UpdateNotice runs it on its own.
    engine::Settings* settings = SettingsOf(runtime());
    int32_t area = NewMethod1(settings ? settings->GetInt("SERVER", 0) : 0);
    Merge(area);
    core::PGRole query;
    query.account = std::string(core::kNoticeAccount);
    query.token = token;
    query.areaId = std::to_string(area);
    auto reply = std::make_shared<WebReply>();
    co_await Send(getRoleURL, InitNet(query), reply);
    if (!reply->error.empty()) {
        Tip(reply->error);
        co_return;
    }
    if (engine::Utf8Length(reply->text) <= 30) co_return;
    core::PlayerData data;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), data); !r.ok) {
        Tip("公告回复无法读取（getRole）：" + r.error);
        co_return;
    }
    if (!Contains(data.playerData1, kSaveMarker)) {
        Tip(data.message + "-账号数据错误3");
        co_return;
    }
    GetTime(data.time, false);
    const std::string where = "notice of area " + query.areaId;
    core::CodecResult<std::string> text =
        core::EncryptionCode::TryDecompressString(data.playerData1);
    // The record is read into a local first, so a broken reply leaves the earlier notice
    // untouched.
    core::PGSave read;
    if (!text.ok) {
        engine::Log::Error(where + ": playerData1: " + text.error);
        co_return;
    }
    if (core::JsonResult r = core::FromJson(std::string_view(text.value), read); !r.ok) {
        engine::Log::Error(where + ": playerData1: " + r.error);
        co_return;
    }
    // The notice's extra values (the sea boss's second-form maximum among them) come
    // with it; a notice without them, or a value missing, gives the defaults.
    noticeHV = core::HVNotice{};
    if (!read.playerData3.empty())
        if (core::JsonResult r = core::FromJson(std::string_view(read.playerData3), noticeHV);
            !r.ok) {
            engine::Log::Error(where + ": extra values: " + r.error);
            noticeHV = core::HVNotice{};
        }
    // The notice is adopted before the switch record is read. If playerData2, which is plain JSON
    // here, does not read, the new notice stands beside the earlier kn.
    notice = std::move(read);
    core::YCNotice switches;
    if (core::JsonResult r = core::FromJson(std::string_view(data.playerData2), switches); !r.ok) {
        engine::Log::Error(where + ": playerData2 (switch record): " + r.error);
        co_return;
    }
    kn = switches;
}

void LoginRole::UpdateNotice() { StartCoroutine(GetNoticeIEnumerator()); }

// --- Registration ------------------------------------------------------------------------

engine::Task LoginRole::RegisterIEnumerator(std::string state) {
    // The wait is done here and Send is told not to repeat it.
    co_await engine::WaitSeconds{0.05};
    pdd.message = state;
    // The local save goes up with the registration. These texts stay in pdd, so the login that
    // follows sends them as well.
    const data::PlayerInfo& save = services::Services().localSave();
    pdd.playerData1 = save.player;
    pdd.playerData2 = save.equipment;
    pdd.playerData3 = save.bag;
    pdd.nick_name = services::Services().build().version + GameConfig::PlatformName();
    auto reply = std::make_shared<WebReply>();
    co_await Send(registerURL, InitNet(pdd), reply, false);
    if (!reply->error.empty()) {
        Tip(reply->error);
        EndChain();
        co_return;
    }
    core::PCode code;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), code); !r.ok) {
        Tip("注册回复无法读取（role）：" + r.error);
        EndChain();
        co_return;
    }
    // This reply carries its code as text, unlike the number in the login reply.
    if (code.code == "200") {
        GetTime(code.time, false);
        if (engine::Node* field = HubNode("Login/Account")) {
            if (auto* input = field->GetComponent<engine::InputField>())
                input->SetText(shownAccount_);
        }
        // The panel must be visible before the capture below, or the picture would lack the
        // account.
        if (engine::Node* panel = HubNode("Login")) panel->SetActive(true);
        runtime().MarkChanged();
        // The player's account backup: a picture of the screen, with the account just
        // shown, in the gallery folder.
        ui::CaptureScreenshotMgr::Capture(*node());
        StartCoroutine(LoginIEnumerator());
        co_return;
    }
    // The account already exists, so it is logged into as it stands; pdd still holds the
    // registration state.
    if (Contains(code.message, "账号重复")) {
        StartCoroutine(LoginIEnumerator());
        co_return;
    }
    RollTip(FormatDefaultDateTime(clock.nowtime) + "HHH\n" + code.message);
    EndChain();
}

void LoginRole::getDATA(core::Player& role) const {
    // Copies the identity from pdd. The address and role id are filled by LoginIEnumerator, so a
    // call before the login would write empty defaults into the role.
    role.ip = pdd.last_ip;
    role.Server(pdd.areaId);
    role.id = std::to_string(pdd.roleId);
    role.account = pdd.account;
}

// --- Order list --------------------------------------------------------------------------

void LoginRole::GA() { StartCoroutine(GetAOI()); }

engine::Task LoginRole::GetAOI() {
    // Sends just the token to aodu, which starts empty and must be filled beforehand. Nothing of
    // the reply is kept: a missing mark is shown to the player and an unreadable reply is logged.
    core::PGRole query;
    query.token = token;
    auto reply = std::make_shared<WebReply>();
    co_await Send(aodu, InitNet(query), reply, false);
    if (!reply->error.empty()) {
        Tip(reply->error);
        co_return;
    }
    core::PlayerData data;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), data); !r.ok) {
        engine::Log::Warn("order list reply not read: " + r.error);
        co_return;
    }
    if (!Contains(data.playerData1, kSaveMarker)) Tip(data.message + "-账号数据错误3");
}

}  // namespace cloud
