/*
 * Checks how a device id is derived and which source wins. ComputeDeviceIdentifier hashes a
 * machine text and a folder; DeviceIdentifier puts an explicit value first, then a non-empty
 * cached setting, and otherwise computes the id and stores it in the setting.
 */
#include "engine/services/device.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/services/settings.hpp"
#include "tests/engine_services/temp_folder.hpp"

namespace engine {
namespace {

using testing::TempFolder;

TEST(Sha256Hex, KnownDigests) {
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(DeviceIdentifier, ComputedFromMachineAndFolder) {
    TempFolder dir;
    // canonical() in the expected value throws on a missing path, so the folder is made first.
    // Folder "b" is never made, so the computation must also cope with a missing one.
    std::filesystem::create_directories(dir / "a");
    const std::string id = ComputeDeviceIdentifier("machine-1", dir / "a");
    EXPECT_EQ(id, Sha256Hex("machine-1\n" + std::filesystem::canonical(dir / "a").string()));
    // The same folder spelled differently is the same device.
    EXPECT_EQ(ComputeDeviceIdentifier("machine-1", dir / "a/"), id);
    EXPECT_EQ(ComputeDeviceIdentifier("machine-1", dir / "a/../a"), id);
    // Another folder or another machine is another device.
    EXPECT_NE(ComputeDeviceIdentifier("machine-1", dir / "b"), id);
    EXPECT_NE(ComputeDeviceIdentifier("machine-2", dir / "a"), id);
}

TEST(DeviceIdentifier, StableAndCachedInTheSetting) {
    TempFolder dir;
    MemorySettings first;
    const std::string id = DeviceIdentifier(first, dir.Path());
    // A SHA-256 digest is 32 bytes, hence 64 hex digits.
    EXPECT_EQ(id.size(), 64u);
    EXPECT_EQ(id, ComputeDeviceIdentifier(MachineIdentity(), dir.Path()));
    EXPECT_EQ(first.GetString("deviceUniqueIdentifier"), id);

    MemorySettings fresh;  // settings cleared: the same machine and folder give the same id
    EXPECT_EQ(DeviceIdentifier(fresh, dir.Path()), id);
}

TEST(DeviceIdentifier, ACachedValueWins) {
    TempFolder dir;
    MemorySettings s;
    // Ten characters cannot be a digest, which shows that a cached value is returned as it stands,
    // without a check of its form.
    s.SetString("deviceUniqueIdentifier", "0123456789");
    EXPECT_EQ(DeviceIdentifier(s, dir.Path()), "0123456789");
    // An empty cached value counts as none.
    s.SetString("deviceUniqueIdentifier", "");
    // The full digest length shows that the id was computed anew.
    EXPECT_EQ(DeviceIdentifier(s, dir.Path()).size(), 64u);
}

TEST(DeviceIdentifier, AnExplicitValueOverridesAndIsNotCached) {
    TempFolder dir;
    MemorySettings s;
    s.SetString("deviceUniqueIdentifier", "cached");
    EXPECT_EQ(DeviceIdentifier(s, dir.Path(), "01234567"), "01234567");
    // The override holds for that call alone; the stored id survives it.
    EXPECT_EQ(s.GetString("deviceUniqueIdentifier"), "cached");
}

}  // namespace
}  // namespace engine
