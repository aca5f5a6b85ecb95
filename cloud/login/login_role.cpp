// The cloud service's life, its request layer, the game clock and the music.
#include "cloud/login/login_role.hpp"

#include <vector>

#include "cloud/boot/loading.hpp"
#include "cloud/boot/native_bridge.hpp"
#include "core/codec/encryption_code.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "core/text/text.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/log.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/resources.hpp"
#include "ui/screen_hub.hpp"
#include "data/services/game_services.hpp"
#include "ui/ui_manager.hpp"

namespace cloud {

namespace {

// Every unencrypted web scheme becomes the encrypted one.
std::string Secure(std::string url) {
    static constexpr std::string_view kPlain = "http://";
    for (std::size_t at = url.find(kPlain); at != std::string::npos; at = url.find(kPlain, at + 8))
        url.replace(at, kPlain.size(), "https://");
    return url;
}

const char* ReasonPhrase(long status) {
    switch (status) {
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 413:
            return "Payload Too Large";
        case 429:
            return "Too Many Requests";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        case 503:
            return "Service Unavailable";
        case 504:
            return "Gateway Timeout";
        default:
            return "Error";
    }
}

// The transport's failure as the player is told it. The texts the hub knows are used
// for the failures they stand for, so the hub's own advice replaces them.
std::string TransportText(const engine::HttpRequest& request) {
    switch (request.ErrorKind()) {
        case engine::HttpErrorKind::Connect:
            return "Cannot connect to destination host";
        case engine::HttpErrorKind::Timeout:
            // The same text Send uses for its own deadline, so both kinds of timeout read alike.
            return LoginRole::kTimeoutText;
        case engine::HttpErrorKind::Tls:
            return "Unable to complete SSL connection: " + request.Error();
        default:
            return request.Error();
    }
}

}  // namespace

LoginRole::~LoginRole() = default;

void LoginRole::OnCreated() { services::Services().Attach(live_, this); }

void LoginRole::OnDestroyed() { live_.Reset(); }

engine::HttpHeaders LoginRole::FormHeaders() {
    return engine::HttpHeaders{{"Content-Type", "application/x-www-form-urlencoded"}};
}

services::Hub& LoginRole::Hub() const { return services::Services().hub(); }

void LoginRole::Tip(const std::string& text) const {
    if (Hub().hubNode()) {
        Hub().ShowTip(text);
    } else {
        engine::Log::Warn("cloud message without a hub: " + text);
    }
}

void LoginRole::RollTip(const std::string& text) const {
    services::Hub& hub = Hub();
    if (!hub.hubNode()) {
        engine::Log::Warn("cloud message without a hub: " + text);
        return;
    }
    if (hub.showsToasts())
        hub.ShowRollTip(text);
    else
        hub.ShowTip(text);
}

// Gives null when tran yields no node, as before Start has found the hub; callers must test the
// result.
engine::Node* LoginRole::HubNode(std::string_view path) const {
    engine::Node* hub = tran.get();
    return hub ? hub->Find(path) : nullptr;
}

void LoginRole::Start() {
    audiosource = runtime().services().music;
    // The battle clip is set first, muted; the game screen applies the player's choice.
    clip_ = "Battle";
    if (audiosource) audiosource->SetMuted(true);
    // clip_ holds "Battle" here, so the name differs and playing starts; if clip_ were "Normal"
    // already, PlayMusicByName would return at its first line and nothing would play.
    PlayMusicByName("Normal");
    if (engine::Node* hub = Hub().hubNode()) tran = hub;
    URI();
    // URI leaves base_ empty when the address could not be read; no request can be formed then, so
    // EndChain runs in place of GetMaxAreaIEnumerator.
    if (base_.empty()) {
        EndChain();
        return;
    }
    StartCoroutine(GetMaxAreaIEnumerator());
}

// --- Addresses ---------------------------------------------------------------------------

void LoginRole::URI() {
    // An override wins and skips "T12" altogether. Otherwise the text is cut at "^", the platform
    // picks a piece (1 on iOS, 0 elsewhere), and that piece is trimmed, decoded and trimmed again.
    std::string base = services::Services().cloud().serverOverride();
    if (base.empty()) {
        const int element = ui::ScreenHub::IOS() ? 1 : 0;
        engine::Resources* resources = runtime().services().resources;
        std::optional<std::string> text = resources ? resources->LoadText("T12") : std::nullopt;
        std::string error;
        if (!text) {
            error = "\"T12\" not found";
        } else {
            const std::vector<std::string> parts = core::SplitCopies(*text, '^');
            if (static_cast<std::size_t>(element) >= parts.size()) {
                error = "\"T12\" has no element " + std::to_string(element);
            } else {
                core::CodecResult<std::string> decoded =
                    core::EncryptionCode::TryDecompressString(core::Trim(parts[element]));
                if (!decoded.ok)
                    error = "\"T12\" element " + std::to_string(element) + ": " + decoded.error;
                else
                    base = std::string(core::Trim(decoded.value));
            }
        }
        // An address that decodes to nothing counts as a failure too, so past this block base has
        // at least one character and base.back() below is defined.
        if (base.empty() && error.empty())
            error = "\"T12\" element " + std::to_string(element) + " is empty";
        if (!error.empty()) {
            engine::Log::Error("server address: " + error);
            Tip("服务器地址读取失败：" + error);
            base_.clear();
            return;
        }
    }
    if (base.back() != '/') base += '/';
    base_ = Secure(base);
    for (std::string* endpoint : {&getRoleURL, &getRankURL, &registerURL, &loginURL, &updateRankURL,
                                  &updateRoleURL, &timeURL, &roleidURL}) {
        // Built once per instance: a second call keeps the full addresses.
        if (endpoint->find("://") == std::string::npos) *endpoint = Secure(base_ + *endpoint);
    }
    // Built anew from aod at each call, unlike the endpoints above, which are overwritten by their
    // full form.
    aodu = Secure(base_ + aod);
}

// --- Sending -------------------------------------------------------------------------------

engine::Task LoginRole::Send(std::string url, std::optional<WebBody> body,
                             std::shared_ptr<WebReply> out, bool wait) {
    // url, body and out are taken by value and so live in the coroutine across its suspensions,
    // whatever the caller does meanwhile.
    if (wait) co_await engine::WaitSeconds{0.05};
    url = Secure(std::move(url));
    engine::HttpClient* http = runtime().services().http;
    if (!http) {
        // done is set on this early exit as well, so a caller watching the reply is not left
        // hanging.
        out->done = true;
        out->error = "no web client in this run";
        co_return;
    }
    std::shared_ptr<engine::HttpRequest> request =
        body ? http->Post(url, body->body, body->headers) : http->Get(url, {});

    // The deadline is on the device clock, which follows the wall clock in a real run.
    engine::Runtime* rt = &runtime();
    // The deadline and the test below both use this function, so they share one unit, seconds;
    // without a clock service the runtime's unscaled time stands in.
    auto now = [rt]() -> double {
        if (engine::Clock* c = rt->services().clock)
            return static_cast<double>(c->NowUnixMillis()) / 1000.0;
        return rt->time().unscaledTime;
    };
    const double deadline = now() + kRequestTimeoutSeconds;
    // A named awaiter: the compiler keeps a temporary one badly across the suspension.
    engine::WaitUntil replyOrDeadline{
        [request, now, deadline] { return request->Done() || now() >= deadline; }};
    co_await replyOrDeadline;

    out->done = true;
    // The order matters. Done comes first, so a reply that is in when the deadline passes still
    // counts, and an unfinished request is not asked for a result. A transport error is tested
    // before the status; what is left, with a status under 400, is a success with an empty error.
    if (!request->Done()) {
        out->error = kTimeoutText;
        engine::Log::Warn("no reply from " + url + " within 20 s");
    } else if (!request->Error().empty()) {
        out->error = TransportText(*request);
    } else if (request->Status() >= 400) {
        out->error =
            "HTTP/1.1 " + std::to_string(request->Status()) + " " + ReasonPhrase(request->Status());
        // The body is kept with the error, so a caller can still read what the server said.
        out->text = request->Text();
    } else {
        out->text = request->Text();
    }
}

// --- The game clock ------------------------------------------------------------------------

void LoginRole::GetTime(int32_t time, bool save) {
    // The clock judges the value; this method carries out what it asks. Fetch runs GetT, whose
    // stamp comes back here. The code that asked for the fetch (2, or a tenth 0) is left as the
    // last value, so the 5-second guard lets that stamp through unless another one came in
    // between.
    switch (clock.GetTime(time, save)) {
        case GameClock::Action::Fetch:
            StartCoroutine(GetT());
            break;
        case GameClock::Action::Save:
            services::Services().saves().SaveGame(false);
            break;
        case GameClock::Action::None:
            break;
    }
}

engine::Task LoginRole::GoSeverEquipStrong(engine::NodeHandle gt) {
    // The hall may go away while the request runs; gt is therefore looked up after the wait, and a
    // null is skipped.
    auto reply = std::make_shared<WebReply>();
    co_await Send(timeURL, std::nullopt, reply);
    if (!reply->error.empty()) {
        // Offline the hall takes no claims: it closes.
        if (engine::Node* hall = gt.get()) hall->SetActive(false);
        services::Services().hub().ShowTip("需要联网才参与活动");
        runtime().MarkChanged();
        co_return;
    }
    core::GTime t;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), t); !r.ok) {
        engine::Log::Warn("time reply not read: " + r.error);
        co_return;
    }
    // Sets the clock past the guard, so a reply seconds after the last one counts as well; ttt
    // keeps its value for the next GetTime.
    clock.ParseTime(t.time);
}

engine::Task LoginRole::FetchServerTime(
    std::function<void(const services::Cloud::ServerTime&)> done) {
    // Each outcome below falls through to the call of done at the end, with either error set or
    // time filled; done therefore has to check error first.
    auto reply = std::make_shared<WebReply>();
    co_await Send(timeURL, std::nullopt, reply);
    services::Cloud::ServerTime out;
    core::GTime t;
    if (!reply->error.empty()) {
        out.error = reply->error;
    } else if (core::JsonResult r = core::FromJson(std::string_view(reply->text), t); !r.ok) {
        engine::Log::Warn("time reply not read: " + r.error);
        out.error = "服务器时间读取失败：" + r.error;
    } else if (t.code != 200) {
        // An error reply carries no time: its default would set the clock to 1970.
        engine::Log::Warn("time reply with code " + std::to_string(t.code));
        out.error = "服务器时间读取失败（" + std::to_string(t.code) + "）";
    } else {
        clock.ParseTime(t.time);
        out.time = t.time;
    }
    if (done) done(out);
}

engine::Task LoginRole::GetT() {
    auto reply = std::make_shared<WebReply>();
    co_await Send(timeURL, std::nullopt, reply);
    if (!reply->error.empty()) {
        Tip(reply->error);
        co_return;
    }
    core::GTime t;
    if (core::JsonResult r = core::FromJson(std::string_view(reply->text), t); !r.ok) {
        engine::Log::Warn("time reply not read: " + r.error);
        co_return;
    }
    // save is false, so a stamp refused by the guard is dropped here without a local save.
    GetTime(t.time, false);
}

// --- Music ---------------------------------------------------------------------------------

void LoginRole::PlayMusicByName(const std::string& name) {
    // Asking for the clip already set does nothing, so the music does not start over.
    if (name == clip_) return;
    if (name == "Normal") clip_ = "Normal";
    if (name == "Battle") clip_ = "Battle";
    if (audiosource) audiosource->Play(clip_ == "Normal" ? normal : battle);
}

void LoginRole::MuteMusic(bool change) {
    core::Player* role = core::LiveRole::Find();
    if (change) {
        // log.music true means muted. The switch flips what the source is doing now; without a
        // source it flips the role's stored choice, and with neither the result is muted.
        const bool muted = audiosource ? !audiosource->Muted() : !(role && role->log.music);
        if (audiosource) audiosource->SetMuted(muted);
        if (role) role->log.music = muted;
        services::Services().saves().SaveGame(false);
    } else if (role && audiosource) {
        // Without change the stored choice is applied to the source and nothing is saved.
        audiosource->SetMuted(role->log.music);
    }
    services::Services().screen().ShowMuted(role && role->log.music);
}

void LoginRole::MUTBG() {
    // The role's stored choice is not touched, so MuteMusic(false) brings it back.
    if (audiosource) audiosource->SetMuted(true);
}

}  // namespace cloud
