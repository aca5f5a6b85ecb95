// The packaged tables, loaded once for the whole test program: a load that fails is a
// failure of the test that first asked, naming what broke.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "data/config/load_config.hpp"
#include "engine/services/resources.hpp"

namespace testsupport {

inline data::LoadConfig& PackagedTables() {
    static engine::Resources resources(XIUXIAN_RESOURCE_DIR);
    static data::LoadConfig* config = [] {
        auto* c =
            new data::LoadConfig([](std::string_view path) { return resources.LoadText(path); });
        data::ConfigResult result = c->Init();
        if (!result) ADD_FAILURE() << "packaged tables: " << result.error;
        return c;
    }();
    return *config;
}

}  // namespace testsupport
