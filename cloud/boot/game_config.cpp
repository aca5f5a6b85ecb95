#include "cloud/boot/game_config.hpp"

#include "ui/build_settings.hpp"

int32_t GameConfig::channel = 3;

bool GameConfig::isAndroid() { return false; }

bool GameConfig::isIos() { return BuildSettings::iPhone; }

bool GameConfig::androidHaveSdk() { return isAndroid() && channel != 3; }

std::string GameConfig::PlatformName() {
    if (isAndroid()) return "Android";
    if (isIos()) return "IPhonePlayer";
    if (BuildSettings::windowsDesktopPlayer) return "WindowsPlayer";
    return "LinuxPlayer";
}
