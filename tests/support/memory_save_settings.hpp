// The save's settings (the save path's keys) held in memory, for a test to read.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "data/save/player_info.hpp"

namespace testsupport {

class MemorySaveSettings : public data::SaveSettings {
public:
    std::map<std::string, std::string> strings;
    std::string GetString(const std::string& key, const std::string& fallback) override {
        auto it = strings.find(key);
        return it == strings.end() ? fallback : it->second;
    }
    void SetString(const std::string& key, const std::string& value) override {
        strings[key] = value;
    }
    void SetInt(const std::string&, std::int32_t) override {}
};

}  // namespace testsupport
