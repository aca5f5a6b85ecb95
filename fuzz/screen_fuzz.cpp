// The screen and template loader: any file is a tree of nodes or an error naming the
// file and the place; never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/game_components.hpp"
#include "engine/screen_loader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = (app::RegisterGameComponents(), true);
    (void)registered;
    const std::string xml(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::vector<engine::NodePtr> top;
    if (!engine::ScreenLoader::ParseScreen(xml, "Screens/Fuzz.xml", top, &error) && error.empty())
        std::abort();
    error.clear();
    if (!engine::ScreenLoader::ParseTemplate(xml, "Prefab/Fuzz.xml", &error) && error.empty())
        std::abort();
    return 0;
}
