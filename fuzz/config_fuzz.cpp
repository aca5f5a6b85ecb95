// Every configuration table reader. The first byte picks the table; the rest is its
// text, while any other table a loader needs comes from the packaged resources. A table
// loads or fails with an error naming the table; what a loaded table holds can then be
// looked up.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "data/config/load_config.hpp"
#include "data/progression/attribute_tables.hpp"
#include "data/records/live_role.hpp"
#include "data/records/player.hpp"
#include "cloud/boot/select_server.hpp"
#include "items/equipment_tables.hpp"
#include "ui/other_plat.hpp"

namespace {

std::optional<std::string> Packaged(std::string_view path) {
    static std::map<std::string, std::optional<std::string>, std::less<>> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/" + std::string(path) + ".txt", std::ios::binary);
    std::optional<std::string> text;
    if (in) {
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
    }
    return cache.emplace(std::string(path), std::move(text)).first->second;
}

void Expect(bool ok, const std::string& error) {
    if (!ok && error.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static const char* const kTables[] = {
        "Config/MonsterTable", "Config/LevelUp", "Config/BaseProp", "Config/BaseMap", "A_New_Config/Prop",
        "A_New_Config/Equipment", "A_New_Config/EquipmentStrengthen", "A_New_Config/Exp",
        "A_New_Config/JobPanel", "Config/Skill", "Config/Equipment", "Config/Special_Base",
        "Config/Special_Base2", "Config/PlayerArt", "T2"};
    constexpr std::size_t kCount = sizeof(kTables) / sizeof(kTables[0]);
    const std::size_t which = data[0] % kCount;
    const std::string_view path = kTables[which];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    LoadConfig config([&](std::string_view asked) -> std::optional<std::string> {
        if (asked == path) return text;
        return Packaged(asked);
    });
    switch (which) {
        case 0: {
            ConfigResult r = config.LoadMonster();
            Expect(r.ok, r.error);
            int n = 0;
            for (const auto& [id, row] : config.monster) {
                config.GetMonster(id);
                if (++n == 8) break;
            }
            break;
        }
        case 1: { ConfigResult r = config.LoadLeveUp(); Expect(r.ok, r.error); break; }
        case 2: { ConfigResult r = config.LoadLibrary(); Expect(r.ok, r.error); break; }
        case 3: { ConfigResult r = config.LoadMap(); Expect(r.ok, r.error); break; }
        case 4: {
            ConfigResult r = config.LoadProp();
            Expect(r.ok, r.error);
            for (const Item2& item : config.itemlist) config.GetItem(item.id);
            break;
        }
        case 5: case 6: case 7: case 8: { ConfigResult r = config.LoadPartnerTables(); Expect(r.ok, r.error); break; }
        case 9: {
            LiveRole::Set(std::make_shared<Player>());
            ConfigResult r = config.LoadSkill(text.size() % 2);
            Expect(r.ok, r.error);
            LiveRole::Set(nullptr);
            break;
        }
        case 10: case 11: case 12: {
            std::vector<GearRow> rows;
            TableLoadResult r = which == 10   ? EquipmentTables::ParseEquipment(text, rows)
                                : which == 11 ? EquipmentTables::ParseSpecialBase(text, rows)
                                              : EquipmentTables::ParseSpecialBase2(text, rows);
            Expect(r.ok, r.error);
            break;
        }
        case 13: {
            for (int32_t art : {-1, 0, 4, 5, 1 << 30}) {
                progression::SectRow row;
                std::string error;
                Expect(progression::ParseSectRow(text, art, row, error), error);
            }
            float out = 0;
            for (std::size_t column : {0u, 3u, 100u}) progression::RowColumn(text, '^', column, out);
            break;
        }
        case 14: {
            OtherPlat channel;
            std::string error;
            Expect(SelectServer::ReadChannel(text, "T2", channel, &error), error);
            break;
        }
    }
    return 0;
}
