// The packaged resources, with screens and text tables of the test's own laid over them.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/services/resources.hpp"

namespace testsupport {

class LayeredResources : public engine::Resources {
public:
    LayeredResources() : engine::Resources(XIUXIAN_RESOURCE_DIR) {}
    void AddXml(const std::string& path, std::string text) { xml_[path] = std::move(text); }
    // The packaged screen again in place of the test's own.
    void RemoveXml(const std::string& path) { xml_.erase(path); }
    std::optional<std::string> LoadXml(std::string_view path) const override {
        auto it = xml_.find(std::string(path));
        if (it != xml_.end()) return it->second;
        return engine::Resources::LoadXml(path);
    }
    // A text table of the test's own; none stands for a missing table.
    void SetText(const std::string& path, std::optional<std::string> text) {
        texts_[path] = std::move(text);
    }
    std::optional<std::string> LoadText(std::string_view path) const override {
        auto it = texts_.find(std::string(path));
        if (it != texts_.end()) return it->second;
        return engine::Resources::LoadText(path);
    }

private:
    std::map<std::string, std::string> xml_;
    std::map<std::string, std::optional<std::string>> texts_;
};

}  // namespace testsupport
