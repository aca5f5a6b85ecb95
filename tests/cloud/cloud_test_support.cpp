/*
 * Simulates player devices inside the test process: a Device runs an engine runtime over its own
 * settings, clock and temporary data folder, boots the login screen and steps frames until a
 * condition holds. Ending a process drops the runtime but keeps that folder, so a later start sees
 * the same disk. The live role and the local save are shared by the whole test process, so
 * StartProcess clears them; ResetProcessState renews the services beneath and has to run before a
 * device starts. RecordingHttp passes requests to an inner client and keeps them for the tests to
 * inspect.
 */
#include "tests/cloud/cloud_test_support.hpp"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>

#include "cloud/boot/register.hpp"
#include "cloud/boot/native_bridge.hpp"
#include "core/records/live_role.hpp"
#include "data/save/player_info.hpp"
#include "engine/node.hpp"
#include "engine/widgets.hpp"
#include "tests/support/build_settings.hpp"
#include "ui/screen_hub.hpp"
#include "ui/register.hpp"
#include "tests/support/scripted_services.hpp"

namespace cloudtest {

TempDir::TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "xiuxian-cloud-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards and no
    // two TempDirs share one.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

LayeredResources::LayeredResources() {
    // A minimal game screen, enough for a login to arrive at and for OnGameScreen to recognise by
    // name.
    AddXml("Screens/Start 2",
           "<screen name=\"Start 2\"><node name=\"Main Camera\"><HelloBmob/><Text text=\"game "
           "screen\"/></node></screen>");
}

std::shared_ptr<engine::HttpRequest> RecordingHttp::Get(const std::string& url,
                                                        const engine::HttpHeaders& headers) {
    auto r = inner_.Get(url, headers);
    // Keeps the shared request itself, so a test can read the reply from it once it has arrived.
    requests_.push_back(r);
    return r;
}

std::shared_ptr<engine::HttpRequest> RecordingHttp::Post(const std::string& url,
                                                         const std::string& body,
                                                         const engine::HttpHeaders& headers) {
    auto r = inner_.Post(url, body, headers);
    requests_.push_back(r);
    return r;
}

std::vector<std::string> RecordingHttp::Endpoints() const {
    std::vector<std::string> out;
    for (const auto& r : requests_) {
        const std::string& url = r->Url();
        out.push_back(url.substr(url.find_last_of('/') + 1));
    }
    return out;
}

// Bodies come in the order of sending; the name must match the last part of the URL exactly, and
// no match gives an empty list.
std::vector<std::string> RecordingHttp::BodiesTo(const std::string& endpoint) const {
    std::vector<std::string> out;
    for (const auto& r : requests_) {
        const std::string& url = r->Url();
        if (url.substr(url.find_last_of('/') + 1) == endpoint) out.push_back(r->Body());
    }
    return out;
}

bool RecordingCapture::CapturePng(const std::string& path, std::string* error) {
    std::ofstream out(path, std::ios::binary);
    if (!out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    // Only the eight signature bytes of a PNG, enough for a file to exist but not a picture.
    out << "\x89PNG\r\n\x1a\n";
    paths.push_back(path);
    return true;
}

namespace {
// The real composition, renewed with every process start of a simulated device.
std::unique_ptr<testsupport::ComposedGame> game;
}  // namespace

void ResetProcessState() {
    game.reset();  // a scope must end before the next one begins
    // A new composition: the cloud service's settings and restore start empty.
    game = std::make_unique<testsupport::ComposedGame>();
    // The simulated devices are players' devices, logging in to the players' areas.
    testsupport::UsePlayersBuild();
    core::LiveRole::Set(nullptr);
    services::Services().localSave().Reset();
    ui::RegisterUiComponents();
    cloud::RegisterCloudComponents();
}

Device::Device(std::string id) : deviceId(std::move(id)) {}

// The runtime points at this object's members, so it goes before they are destroyed.
Device::~Device() { EndProcess(); }

void Device::StartProcess(engine::HttpClient& client) {
    // The old runtime ends first, so that nothing it does on the way out can touch the state
    // cleared below.
    EndProcess();
    // What a process starts with: nothing of the last one but the disk and settings.
    services::Services().cloud().SetRestoring(false);
    core::LiveRole::Set(nullptr);
    services::Services().localSave().Reset();
    services::Services().localSave().SetPath("");
    engine::Services s;
    s.settings = &settings;
    s.clipboard = &clipboard;
    s.clock = &clock;
    s.music = &music;
    s.random = &random;
    s.files = &files;
    s.quit = &quit;
    s.capture = &capture;
    s.resources = &resources;
    s.http = &client;
    s.dataFolder = data.Path().string();
    s.deviceId = deviceId;
    runtime_ = std::make_unique<engine::Runtime>(s);
    // Frame callbacks belong to a runtime, so each new one needs them attached again.
    AttachClocks();
}

void Device::MoveClocksWithFrames(server::ManualClock& serverClock) {
    serverClock_ = &serverClock;
    AttachClocks();
}

void Device::AttachClocks() {
    // Does nothing until both the server clock and a runtime are there, so MoveClocksWithFrames
    // may be called before or after StartProcess.
    if (!serverClock_ || !runtime_) return;
    engine::Runtime& runtime = *runtime_;
    // The device time at frame time zero. With the clock at 10000 ms and 1.5 s already run, start
    // is 8500, and at 2.0 s the clock is set to 10500. Working from the total keeps rounding from
    // adding up over the frames.
    const std::int64_t start =
        clock.NowUnixMillis() -
        static_cast<std::int64_t>(std::llround(runtime.time().unscaledTime * 1000.0));
    server::ManualClock* server = serverClock_;
    // A request to the local server takes real milliseconds, which are many frames of a
    // play run at full speed: with the clocks moving, a reply would miss its deadline.
    // Each frame first waits (in real time, bounded) for the replies in flight, as if
    // every reply came within a frame.
    runtime.OnBeginFrame([&runtime] {
        engine::HttpClient* http = runtime.services().http;
        if (!http) return;
        // Measured in real time, since simulated time stands still while this loop waits.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (http->InFlight() > 0 && std::chrono::steady_clock::now() < until) {
            http->WaitForActivity(50);
            http->Poll();
        }
    });
    runtime.OnEndFrame([this, server, start, &runtime] {
        const std::int64_t now =
            start + static_cast<std::int64_t>(std::llround(runtime.time().unscaledTime * 1000.0));
        clock.Set(now);
        // Never backwards: a new process starts its frames from zero.
        server->Set(std::max(server->Now(), now / 1000));
    });
}

void Device::EndProcess() { runtime_.reset(); }

void Device::Boot() {
    std::string error;
    ASSERT_TRUE(runtime_->LoadScreenNow("Start 1", &error)) << error;
    runtime_->Step();
}

// Checks the condition before stepping, so one that already holds runs no frame. The limit counts
// real seconds, and running past it returns false.
bool Device::RunUntil(const std::function<bool()>& done, double maxRealSeconds) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
            maxRealSeconds)
            return false;
        // Gives a reply in flight a moment to arrive instead of racing through frames.
        if (engine::HttpClient* http = runtime_->services().http; http && http->InFlight() > 0)
            http->WaitForActivity(5);
        runtime_->Step();
    }
    return true;
}

// Waits for the login chain, pending requests and scheduled coroutines to finish; a login object
// that is gone counts as finished. True means only that all is quiet: a login that ended in an
// error dialog returns true as well, so tests also check OnGameScreen.
bool Device::RunLogin(double maxRealSeconds) {
    return RunUntil(
        [this] {
            cloud::LoginRole* s = service();
            return (!s || s->chainEnded()) && runtime_->PendingRequests() == 0 &&
                   runtime_->scheduler().Count() == 0;
        },
        maxRealSeconds);
}

std::vector<std::string> Device::Dialogs() const {
    std::vector<std::string> out;
    ui::ScreenHub* hub = services::Services().Live<ui::ScreenHub>();
    if (!hub) return out;
    for (const engine::NodeHandle& h : hub->lg) {
        engine::Node* d = h.get();
        // The hub's list can still hold dialogs that are closed or about to be, and these must not
        // count as shown.
        if (!d || d->IsDestroyPending()) continue;
        engine::Node* label = d->Find("Image/Text");
        if (auto* text = label ? label->GetComponent<engine::Text>() : nullptr)
            out.push_back(text->text);
    }
    return out;
}

std::string Device::LastDialog() const {
    std::vector<std::string> all = Dialogs();
    return all.empty() ? std::string() : all.back();
}

// False, not a crash, when no process is running.
bool Device::OnGameScreen() const { return runtime_ && runtime_->screenName() == "Start 2"; }

}  // namespace cloudtest
