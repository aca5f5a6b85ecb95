// A login screen over the real resources for the cloud service's tests: fake platform
// services (settings, clipboard, music, quit, a capture that records), a device clock
// that moves only when the test says, a data folder of its own, and a web client of the
// test's choice, every request of which is recorded. A stub stands in for the game
// screen "Start 2", so a finished login is seen as that screen being current.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cloud/login/login_role.hpp"
#include "engine/http/http_client.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/files.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/services/settings.hpp"
#include "server/clock.hpp"
#include "tests/support/layered_resources.hpp"

namespace cloudtest {

// 2026-01-01 00:00:00 UTC, the start of the server harness's clock.
inline constexpr int64_t kStartSeconds = 1767225600;

class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The packaged resources, with screens and text tables of the test's own laid over them;
// a stub stands for the game screen until a test takes it away.
class LayeredResources : public testsupport::LayeredResources {
public:
    LayeredResources();
};

// Forwards to another client and records every request.
class RecordingHttp : public engine::HttpClient {
public:
    explicit RecordingHttp(engine::HttpClient& inner) : inner_(inner) {}
    std::shared_ptr<engine::HttpRequest> Get(const std::string& url,
                                             const engine::HttpHeaders& headers) override;
    std::shared_ptr<engine::HttpRequest> Post(const std::string& url, const std::string& body,
                                              const engine::HttpHeaders& headers) override;
    void Poll() override { inner_.Poll(); }
    std::size_t InFlight() const override { return inner_.InFlight(); }
    void WaitForActivity(int timeoutMs) override { inner_.WaitForActivity(timeoutMs); }

    const std::vector<std::shared_ptr<engine::HttpRequest>>& Requests() const { return requests_; }
    // The endpoint names of the requests so far ("getRole", "login", ...), in order.
    std::vector<std::string> Endpoints() const;
    // Bodies of the requests to an endpoint.
    std::vector<std::string> BodiesTo(const std::string& endpoint) const;

private:
    engine::HttpClient& inner_;
    std::vector<std::shared_ptr<engine::HttpRequest>> requests_;
};

// Writes a small placeholder file for every capture and remembers the paths.
class RecordingCapture : public engine::ScreenCapture {
public:
    bool CapturePng(const std::string& path, std::string* error) override;
    std::vector<std::string> paths;
};

// One device: its data folder and settings, and the runtime of one process at a time.
class Device {
public:
    explicit Device(std::string deviceId = "0123456789abcdef");
    ~Device();

    // Starts a process: a new runtime (after ending the previous one) over the client.
    void StartProcess(engine::HttpClient& client);
    void EndProcess();
    // Loads the login screen and runs its first frame.
    void Boot();
    // Frames until done() holds, waiting for the network between frames; false when
    // maxRealSeconds of wall time pass first.
    bool RunUntil(const std::function<bool()>& done, double maxRealSeconds = 30);
    // Frames until the login chain has ended and no request is in flight.
    bool RunLogin(double maxRealSeconds = 30);

    engine::Runtime& runtime() { return *runtime_; }
    cloud::LoginRole* service() const { return services::Services().Live<cloud::LoginRole>(); }
    // Texts of the hub's dialogs still on screen, oldest first.
    std::vector<std::string> Dialogs() const;
    std::string LastDialog() const;
    bool OnGameScreen() const;
    // From now on (and in every later process) the device clock moves with the frames,
    // one step of time per frame as the window's loop moves it, and the role server's
    // clock is set to the same second after every frame: the server's day keys and
    // lock-outs pass as the game's time passes, without a sleep.
    void MoveClocksWithFrames(server::ManualClock& serverClock);

    TempDir data;
    LayeredResources resources;
    engine::MemorySettings settings;
    engine::MemoryClipboard clipboard;
    engine::ManualClock clock{kStartSeconds * 1000};
    engine::SilentMusic music;
    engine::SeededRandom random{1};
    engine::DiskFiles files;
    engine::QuitRequest quit;
    RecordingCapture capture;
    std::string deviceId;

private:
    void AttachClocks();
    server::ManualClock* serverClock_ = nullptr;
    std::unique_ptr<engine::Runtime> runtime_;
};

// Puts the process-wide state of the game back as a fresh process has it.
void ResetProcessState();

}  // namespace cloudtest
