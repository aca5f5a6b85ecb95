/*
 * Picks the device identifier: an explicit value first, then the cached setting, and only then a
 * hash of the machine's identity and the data folder's path, which is stored for the next run.
 */
#include "engine/services/device.hpp"

#include <openssl/evp.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "engine/services/files.hpp"
#include "engine/services/settings.hpp"

namespace engine {
namespace fs = std::filesystem;

// Two hex digits a byte, high half first, so 0xAF becomes "af". Empty when the digest fails.
std::string Sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1) {
        return {};
    }
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

std::string MachineIdentity() {
    DiskFiles disk;
    for (const char* file : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (std::optional<std::string> text = disk.Read(file)) {
            std::string id = *text;
            // Trims the line end, so the same id hashes alike with or without it; a file left
            // empty falls through to the next source.
            while (!id.empty() && (id.back() == '\n' || id.back() == '\r' || id.back() == ' ')) {
                id.pop_back();
            }
            if (!id.empty()) return id;
        }
    }
    // Zero-filled and passed one byte short, so a cut-off name still ends in a null.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') return host;
    return "unknown-machine";
}

std::string ComputeDeviceIdentifier(const std::string& machine, const std::string& dataFolder) {
    std::error_code ec;
    fs::path absolute = fs::absolute(dataFolder, ec);
    if (ec) absolute = dataFolder;
    // Resolves links in the part of the path that exists, so a folder not yet created works too.
    fs::path folder = fs::weakly_canonical(absolute, ec);
    if (ec) folder = absolute.lexically_normal();
    std::string path = folder.string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return Sha256Hex(machine + "\n" + path);
}

std::string DeviceIdentifier(Settings& settings, const std::string& dataFolder,
                             const std::string& explicitValue) {
    if (!explicitValue.empty()) return explicitValue;
    // An empty cached value counts as none and is computed anew.
    std::string cached = settings.GetString(kDeviceIdSetting, "");
    if (!cached.empty()) return cached;
    std::string id = ComputeDeviceIdentifier(MachineIdentity(), dataFolder);
    settings.SetString(kDeviceIdSetting, id);
    return id;
}

}  // namespace engine
