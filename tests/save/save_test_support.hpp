// Test doubles of the save file's services: settings in memory, a fresh data folder
// per test, and the real files service, whose write steps fail on request through its
// fault hook.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "data/save/player_info.hpp"
#include "engine/services/files.hpp"

namespace savetest {

class MemorySaveSettings : public data::SaveSettings {
public:
    std::map<std::string, std::string> strings;
    std::map<std::string, std::int32_t> ints;

    std::string GetString(const std::string& key, const std::string& fallback) override {
        auto it = strings.find(key);
        return it == strings.end() ? fallback : it->second;
    }
    void SetString(const std::string& key, const std::string& value) override {
        strings[key] = value;
    }
    void SetInt(const std::string& key, std::int32_t value) override { ints[key] = value; }
};

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Every test gets an empty data folder of its own and a PlayerInfo pointed at it.
class SaveFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = std::filesystem::temp_directory_path() /
                 ("xiuxian_save_" + std::to_string(::getpid()) + "_" + info->test_suite_name() +
                  "_" + info->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        save.Configure(folder.string(), &settings, &files);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path SavePath() const { return folder / "data2.xml"; }

    std::filesystem::path folder;
    MemorySaveSettings settings;
    engine::DiskFiles files;
    data::PlayerInfo save;  // the local save under test, on the test's folder
};

}  // namespace savetest
