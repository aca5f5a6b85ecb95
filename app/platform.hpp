#pragma once
// The platform services of one run of the app, built from its options. The headless
// run and the window share it; the window replaces the services it implements
// (clipboard, capture, open-URL) with its own.
#include <map>
#include <memory>
#include <string>

#include "app/options.hpp"
#include "data/services/game_services.hpp"
#include "engine/http/http_client.hpp"
#include "engine/runtime.hpp"
#include "engine/services/clipboard.hpp"
#include "engine/services/clock.hpp"
#include "engine/services/files.hpp"
#include "engine/services/platform.hpp"
#include "engine/services/random.hpp"
#include "engine/services/resources.hpp"
#include "engine/services/settings.hpp"

namespace app {

class Platform {
public:
    // None, with the reason, when the options name a folder or clock that cannot be used.
    static std::unique_ptr<Platform> Create(const Options& options, std::string* error);

    engine::Services Services();
    // Hands the run's settings to the faces that keep them (the cloud service's server
    // and fixed accounts); called once the game is composed.
    void Configure(services::GameServices& services) const;
    // Moves the device clock on with the frames when it was set on the command line.
    void Attach(engine::Runtime& runtime);

    std::unique_ptr<engine::SeededRandom> random;
    std::unique_ptr<engine::Clock> clock;
    std::unique_ptr<engine::DiskFiles> files;
    std::unique_ptr<engine::FileSettings> settings;
    std::unique_ptr<engine::Resources> resources;
    std::unique_ptr<engine::Clipboard> clipboard;
    std::unique_ptr<engine::UrlOpener> urlOpener;
    std::unique_ptr<engine::QuitRequest> quit;
    std::unique_ptr<engine::ScreenCapture> capture;
    std::unique_ptr<engine::Music> music;
    std::unique_ptr<engine::HttpClient> http;
    std::string dataFolder;
    std::string deviceId;
    std::string server;
    std::map<std::string, std::string> fixedPasswords;  // --fixed-accounts
    std::string caFile;

private:
    engine::ManualClock* manualClock_ = nullptr;
    std::int64_t clockStart_ = 0;
};

// The resources folder: the option, else $XIUXIAN_RESOURCES, else the one built in.
std::string ResourceFolder(const Options& options);

}  // namespace app
