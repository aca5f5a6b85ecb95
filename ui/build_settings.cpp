#include "ui/build_settings.hpp"

std::string BuildSettings::version;
bool BuildSettings::testBuild;
bool BuildSettings::iPhone;
bool BuildSettings::androidHaveSdk;
bool BuildSettings::windowsDesktopPlayer;
bool BuildSettings::windowsEditor;
bool BuildSettings::macEditor;
std::string BuildSettings::downloadPageIPhone;
std::string BuildSettings::downloadPage;
std::string BuildSettings::helpGroupLink;
std::string BuildSettings::helpGroupNumber;

namespace {
// Runs before main so every reader sees the shipped values.
struct Defaults {
    Defaults() { BuildSettings::Reset(); }
} g_defaults;
}  // namespace

void BuildSettings::Reset() {
    version = "2.2.80";
    // The developer build is the test build: its tools and the monthly hub go together.
    testBuild = XIUXIAN_DEVELOPER_TOOLS != 0;
    iPhone = false;
    androidHaveSdk = false;
    windowsDesktopPlayer = false;
    windowsEditor = false;
    macEditor = false;
    downloadPageIPhone = "https://xiuxian.example/download/ios";
    downloadPage = "https://xiuxian.example/download";
    helpGroupLink = "https://xiuxian.example/group/help";
    helpGroupNumber = "100000000";
}
