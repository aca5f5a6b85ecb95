#pragma once
// The device identifier: stable for one machine and one data folder, so two data
// folders on one machine act as two devices. It is cached in the setting
// "deviceUniqueIdentifier"; a cached value always wins, so clearing the settings is
// the only way to a new one.
#include <string>
#include <string_view>

namespace engine {

class Settings;

inline constexpr const char* kDeviceIdSetting = "deviceUniqueIdentifier";

// The cached identifier, or a new one computed and cached. A non-empty explicitValue
// (a command-line choice) is returned as it is and touches no setting.
std::string DeviceIdentifier(Settings& settings, const std::string& dataFolder,
                             const std::string& explicitValue = "");

// What identifies the machine: /etc/machine-id, else /var/lib/dbus/machine-id, else
// the host name.
std::string MachineIdentity();
// Hex SHA-256 of the machine identity, a line break and the data folder's absolute
// path (links resolved, no trailing slash).
std::string ComputeDeviceIdentifier(const std::string& machine, const std::string& dataFolder);
// Lower-case hex SHA-256.
std::string Sha256Hex(std::string_view data);

}  // namespace engine
