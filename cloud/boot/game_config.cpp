/*
 * Answers platform questions from build flags read at each call; the Android test is constant
 * false, so androidHaveSdk() is false whatever the channel and PlatformName() never returns
 * "Android".
 */
#include "cloud/boot/game_config.hpp"

#include "data/services/game_services.hpp"

namespace cloud {

int32_t GameConfig::channel = 3;

bool GameConfig::isAndroid() { return false; }

bool GameConfig::isIos() { return services::Services().build().iPhone; }

bool GameConfig::androidHaveSdk() { return isAndroid() && channel != 3; }

std::string GameConfig::PlatformName() {
    if (isAndroid()) return "Android";
    if (isIos()) return "IPhonePlayer";
    if (services::Services().build().windowsDesktopPlayer) return "WindowsPlayer";
    return "LinuxPlayer";
}

}  // namespace cloud
