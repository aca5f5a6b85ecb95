// Settings of the build: the app's version text, what kind of build and platform this
// is, and the outside addresses the hub opens. One place, so a release changes them here.
#pragma once

#include <string>

struct BuildSettings {
    // The app's version text, dotted ("2.2.80"); compared with the notice's newest
    // version and stamped into every save.
    static std::string version;
    // A test build (the developer build, with the developer tools): marks the build for
    // the cloud service, the deification ranking and the shared bosses, opens the
    // monthly hub and disables the area switch on the game screen.
    static bool testBuild;
    // Platform of the running app.
    static bool iPhone;
    static bool androidHaveSdk;        // Android with its native side present
    static bool windowsDesktopPlayer;  // the Windows desktop player build
    static bool windowsEditor;         // the desktop editor on Windows
    static bool macEditor;             // the desktop editor on a Mac
    // The download page of the app: one address for iPhone, one for every other platform.
    static std::string downloadPageIPhone;
    static std::string downloadPage;
    // The help group of GroupLinkHelp: its join link and its number.
    static std::string helpGroupLink;
    static std::string helpGroupNumber;

    // Back to the values the build ships with (tests change them).
    static void Reset();
};
