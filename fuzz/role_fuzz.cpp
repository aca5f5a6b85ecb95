// A loaded role through the rules the game runs on it as the game screen starts: the
// role JSON of a save string is read, made the live role, and its derived values are
// recomputed. Whatever a save holds, the rules must give numbers, not a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "data/config/load_config.hpp"
#include "core/json/fields.hpp"
#include "data/progression/attribute_tables.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool tables = [] {
        std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/Config/PlayerArt.txt",
                         std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        const std::string text = all.str();
        data::progression::SetSectTableSource(
            [text]() -> std::optional<std::string> { return text; });
        // The partner's factors come from the game screen's table loader.
        static data::LoadConfig config([](std::string_view path) -> std::optional<std::string> {
            std::ifstream table(
                std::string(XIUXIAN_RESOURCE_DIR) + "/" + std::string(path) + ".txt",
                std::ios::binary);
            if (!table) return std::nullopt;
            std::ostringstream rows;
            rows << table.rdbuf();
            return rows.str();
        });
        if (!config.Init()) std::abort();
        return true;
    }();
    (void)tables;
    auto role = std::make_shared<core::Player>();
    if (!core::FromJson(std::string_view(reinterpret_cast<const char*>(data), size), *role).ok)
        return 0;
    core::LiveRole::Set(role);
    core::Player& p = *role;
    p.InitArt();
    p.Cmax();
    p.CountMaxExp();
    p.SetArtivalMax();
    p.GetP();
    p.CountHJ();
    p.TotalScore();
    p.CalculateAndUpdateBonus();
    p.CalculateBaseAttribute();
    p.GetCE();
    for (const core::Equipment& e : p.equipmentlist) p.GetSuitValue(e.id, false);
    // What the rules left must still save and read back.
    core::Player again;
    if (!core::FromJson(std::string_view(core::ToJson(p)), again).ok) std::abort();
    core::LiveRole::Set(nullptr);
    return 0;
}
