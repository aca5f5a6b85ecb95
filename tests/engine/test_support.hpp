/*
 * Tests put XML screens into a temporary folder and load them through a real runtime. The Stage
 * constructor chains folder, resources and runtime; a test then calls Screen to write a file and
 * Load to read it back.
 */
#pragma once
// A runtime over a throw-away resources folder, for engine tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.hpp"
#include "engine/services/resources.hpp"

namespace enginetest {

class TempDir {
public:
    TempDir() {
        auto base = std::filesystem::temp_directory_path();
        for (int i = 0;; ++i) {
            path_ = base / ("xiuxian-engine-test-" + std::to_string(::getpid()) + "-" +
                            std::to_string(counter_++));
            // create_directories returns false for a folder that already exists, so a leftover
            // under the same process id is passed over and the next counter value is tried.
            if (std::filesystem::create_directories(path_)) break;
        }
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    void Write(const std::string& relative, const std::string& content) const {
        auto file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
    }

private:
    std::filesystem::path path_;
    static inline int counter_ = 0;
};

// Owns a resources folder and a runtime that reads from it.
struct Stage {
    // Declaration order matters: destruction runs backwards, so the runtime goes before the
    // resources it points to, and the folder goes last.
    TempDir dir;
    std::unique_ptr<engine::Resources> resources;
    std::unique_ptr<engine::Runtime> runtime;

    explicit Stage(engine::HttpClient* http = nullptr) {
        resources = std::make_unique<engine::Resources>(dir.path().string());
        engine::Services s;
        s.resources = resources.get();
        s.http = http;
        runtime = std::make_unique<engine::Runtime>(s);
    }
    void Screen(const std::string& name, const std::string& body) const {
        dir.Write("Screens/" + name + ".xml",
                  "<screen name=\"" + name + "\">\n" + body + "</screen>\n");
    }
    void Load(const std::string& name) const {
        std::string error;
        // A failed ASSERT returns from Load alone; the calling test carries on.
        ASSERT_TRUE(runtime->LoadScreenNow(name, &error)) << error;
    }
};

}  // namespace enginetest
