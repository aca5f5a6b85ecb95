// Settings of the build: the app's version text, what kind of build and platform this
// is, and the outside addresses the hub opens. The composition makes one value of them
// and the services context holds it; a release changes the values here.
#pragma once

#include <string>

namespace services {

struct BuildSettings {
    // The app's version text, dotted ("2.2.80"); compared with the notice's newest
    // version and stamped into every save.
    std::string version = "2.2.80";
    // A test build (the developer build, with the developer tools): marks the build for
    // the cloud service, the deification ranking and the shared bosses, opens the
    // monthly hub and disables the area switch on the game screen.
    bool testBuild = false;
    // Platform of the running app.
    bool iPhone = false;
    bool androidHaveSdk = false;        // Android with its native side present
    bool windowsDesktopPlayer = false;  // the Windows desktop player build
    bool windowsEditor = false;         // the desktop editor on Windows
    bool macEditor = false;             // the desktop editor on a Mac
    // The download page of the app: one address for iPhone, one for every other platform.
    std::string downloadPageIPhone = "https://xiuxian.example/download/ios";
    std::string downloadPage = "https://xiuxian.example/download";
    // The help group of GroupLinkHelp: its join link and its number.
    std::string helpGroupLink = "https://xiuxian.example/group/help";
    std::string helpGroupNumber = "100000000";
};

}  // namespace services
