/*
 * Creates and owns the services the engine runs on, chosen by the command line. Create builds
 * them, Configure passes the server settings to the cloud service, Services hands out plain
 * pointers, and Attach ties a manual clock to the frames. The Platform must therefore outlive each
 * Runtime built from it.
 */
#include "app/platform.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

#include "cloud/login/login_role.hpp"
#include "engine/services/device.hpp"

namespace app {

// The option wins over the environment variable, and that over the built-in folder. A variable set
// to empty text counts as not set.
std::string ResourceFolder(const Options& options) {
    if (!options.resources.empty()) return options.resources;
    if (const char* env = std::getenv("XIUXIAN_RESOURCES"); env && *env) return env;
    return XIUXIAN_RESOURCE_DIR;
}

// Returns null as soon as a part cannot be set up, with the reason in error.
std::unique_ptr<Platform> Platform::Create(const Options& options, std::string* error) {
    auto p = std::make_unique<Platform>();
    auto folder = engine::DataFolder::Resolve(options.dataFolder, error);
    if (!folder) return nullptr;
    p->dataFolder = *folder;

    // A given seed makes the random sequence repeatable; otherwise the steady clock's tick count
    // is used.
    std::uint64_t seed = options.seed
                             ? *options.seed
                             : static_cast<std::uint64_t>(
                                   std::chrono::steady_clock::now().time_since_epoch().count());
    p->random = std::make_unique<engine::SeededRandom>(seed);

    if (!options.clock.empty()) {
        // A clock given on the command line reads in the game's own zone, UTC+8.
        auto manual = engine::ManualClock::FromLocalText(options.clock, 8 * 3600, error);
        if (!manual) {
            if (error) *error = "--clock: " + *error;
            return nullptr;
        }
        // Ownership moves into the general clock member below, so a plain pointer is kept for
        // Attach, which needs the manual clock's Set. The start time is read before the move
        // empties owned.
        auto owned = std::make_unique<engine::ManualClock>(*manual);
        p->manualClock_ = owned.get();
        p->clockStart_ = owned->NowUnixMillis();
        p->clock = std::move(owned);
    } else {
        p->clock = std::make_unique<engine::SystemClock>();
    }

    p->files = std::make_unique<engine::DiskFiles>();
    // The settings work through the files object, so it has to exist first. The device identifier
    // further down needs the settings in the same way.
    p->settings =
        std::make_unique<engine::FileSettings>(p->dataFolder + "/settings.json", p->files.get());
    p->resources = std::make_unique<engine::Resources>(ResourceFolder(options));
    p->clipboard = std::make_unique<engine::MemoryClipboard>();
    p->urlOpener = std::make_unique<engine::LoggingUrlOpener>();
    p->quit = std::make_unique<engine::QuitRequest>();
    p->capture = std::make_unique<engine::HeadlessScreenCapture>();
    p->music = std::make_unique<engine::SilentMusic>();
    p->deviceId = engine::DeviceIdentifier(*p->settings, p->dataFolder, options.deviceId);
    engine::HttpOptions web;
    web.caFile = options.caFile;
    p->http = std::make_unique<engine::CurlHttpClient>(web);
    p->server = options.server;
    if (!options.fixedAccounts.empty()) {
        std::ifstream in(options.fixedAccounts, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string why;
        // A file that fails to open sets the fail state without end of file and is reported here.
        // Its empty text is then not parsed, which keeps this reason from being replaced by a
        // parse error.
        if (!in.good() && !in.eof()) why = "cannot be read";
        if (why.empty()) {
            if (auto read = cloud::LoginRole::ReadFixedPasswords(text, &why))
                p->fixedPasswords = std::move(*read);
        }
        if (!why.empty()) {
            if (error) *error = "--fixed-accounts " + options.fixedAccounts + ": " + why;
            return nullptr;
        }
    }
    p->caFile = options.caFile;
    return p;
}

// Acts on the cloud service present at the time of the call, so the game's services must be
// installed before.
void Platform::Configure(services::GameServices& services) const {
    // The role server of this run replaces the address packed in the game's resources.
    services.cloud().SetServerOverride(server);
    services.cloud().SetFixedPasswords(fixedPasswords);
}

engine::Services Platform::Services() {
    engine::Services s;
    s.random = random.get();
    s.clock = clock.get();
    s.settings = settings.get();
    s.files = files.get();
    s.resources = resources.get();
    s.clipboard = clipboard.get();
    s.urlOpener = urlOpener.get();
    s.quit = quit.get();
    s.capture = capture.get();
    s.music = music.get();
    s.http = http.get();
    s.dataFolder = dataFolder;
    s.deviceId = deviceId;
    return s;
}

// Does nothing with the system clock. With a manual one, each frame end sets the clock from the
// start time, so after 1.5 seconds of unscaled time it reads start plus 1500 ms.
void Platform::Attach(engine::Runtime& runtime) {
    if (!manualClock_) return;
    engine::ManualClock* clock = manualClock_;
    std::int64_t start = clockStart_;
    runtime.OnEndFrame([clock, start, &runtime] {
        // From the frame count, so the device clock never drifts from the frames.
        clock->Set(start +
                   static_cast<std::int64_t>(std::llround(runtime.time().unscaledTime * 1000.0)));
    });
}

}  // namespace app
