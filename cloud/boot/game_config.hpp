// Build constants of the boot: the channel of this build and the platform tests that
// the native bridge and the cloud service branch on.
#pragma once

#include <cstdint>
#include <string>

namespace cloud {

struct GameConfig {
    // The channel number of the build. Other features compare it with other channels;
    // 3 means that an Android build carries no native kit.
    static int32_t channel;

    // The running platform is Android (never, for the desktop build).
    static bool isAndroid();
    // The running platform is iPhone.
    static bool isIos();
    // Android with its native kit: Android and a channel other than 3.
    static bool androidHaveSdk();
    // The platform name the server is told together with the app version
    // ("2.2.80Android", "2.2.80LinuxPlayer").
    static std::string PlatformName();
};

}  // namespace cloud
