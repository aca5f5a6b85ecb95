// Every configuration table reader. The first byte picks the table; the rest is its
// text, while any other table a loader needs comes from the packaged resources. A table
// loads or fails with an error naming the table; what a loaded table holds can then be
// looked up. A loader that refuses a table keeps what it held before: each loader is
// first fed the head of the packaged table, and a refusal must leave that in place.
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

#include "cloud/boot/login_boot.hpp"
#include "data/config/load_config.hpp"
#include "data/progression/attribute_tables.hpp"
#include "core/records/live_role.hpp"
#include "core/records/player.hpp"
#include "items/equipment_tables.hpp"
#include "ui/channel_record.hpp"

namespace {

// Reads each file once per process and keeps the result, including nullopt for a file that can't
// be opened, so later runs don't touch the disk. The std::less<> comparator lets the map be
// searched with a string_view without building a string. Binary mode passes the bytes on
// unchanged.
std::optional<std::string> Packaged(std::string_view path) {
    static std::map<std::string, std::optional<std::string>, std::less<>> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    std::ifstream in(std::string(XIUXIAN_RESOURCE_DIR) + "/" + std::string(path) + ".txt",
                     std::ios::binary);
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

// The head of a packaged table (its first rows), quick to load before each input.
std::string Head(std::string_view path) {
    static std::map<std::string, std::string, std::less<>> cache;
    auto it = cache.find(path);
    if (it != cache.end()) return it->second;
    const std::string text = Packaged(path).value_or("");
    const char separator = path.substr(0, 13) == "A_New_Config/" ? '&' : '#';
    // Steps past one separator per round, so at ends just behind the fortieth. A table with fewer
    // ends with at as npos, and substr then returns the whole text. A missing table gives an empty
    // head.
    std::size_t at = 0;
    for (int i = 0; i < 40 && at != std::string::npos; ++i) {
        at = text.find(separator, at);
        if (at != std::string::npos) ++at;
    }
    return cache.emplace(std::string(path), text.substr(0, at)).first->second;
}

// What a loader holds, in short.
std::string Held(const data::LoadConfig& config) {
    // Takes the size of all nine containers and one sample entry from most of them, which is cheap
    // enough for every run. A change in a row that isn't sampled goes unnoticed as long as the
    // sizes match. The empty checks matter because begin and back need an entry to point at.
    std::string held;
    for (std::size_t n : {config.monster.size(), config.levelup.size(), config.library.size(),
                          config.map.size(), config.itemlist.size(), config.equiplist.size(),
                          config.ratelist.size(), config.explist.size(), config.joblist.size()})
        held += std::to_string(n) + ",";
    if (!config.monster.empty()) held += config.monster.begin()->second;
    if (!config.library.empty()) held += core::ToJson(config.library.begin()->second);
    if (!config.map.empty())
        held += config.map.back().id + config.map.back().nickName + config.map.back().monsterID;
    if (!config.itemlist.empty()) held += core::ToJson(config.itemlist.back());
    if (!config.equiplist.empty()) held += config.equiplist.back();
    if (!config.joblist.empty()) held += config.joblist.back();
    // The live player's state counts too, since a loader's effect can lie there and not in config.
    if (const core::Player* role = core::LiveRole::Find())
        held += core::ToJson(role->heart1) + core::ToJson(role->heart9);
    return held;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The table choice below needs one byte. An input of exactly one byte is fine and feeds an
    // empty table.
    if (size == 0) return 0;
    // The order is tied to the case numbers of the switch below, so a new table belongs at the end
    // together with its own case. It also decides what a saved input means: with 15 tables a first
    // byte of 17 picks index 2, Config/BaseProp.
    static const char* const kTables[] = {"Config/MonsterTable",
                                          "Config/LevelUp",
                                          "Config/BaseProp",
                                          "Config/BaseMap",
                                          "A_New_Config/Prop",
                                          "A_New_Config/Equipment",
                                          "A_New_Config/EquipmentStrengthen",
                                          "A_New_Config/Exp",
                                          "A_New_Config/JobPanel",
                                          "Config/Skill",
                                          "Config/Equipment",
                                          "Config/Special_Base",
                                          "Config/Special_Base2",
                                          "Config/PlayerArt",
                                          "T2"};
    constexpr std::size_t kCount = sizeof(kTables) / sizeof(kTables[0]);
    const std::size_t which = data[0] % kCount;
    const std::string_view path = kTables[which];
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    bool fed = false;
    // Serves the chosen table in two stages: its packaged head until fed is set, then the input.
    // Any other table comes whole from the packaged files. The lambda holds fed by reference, so
    // the switch in load takes effect on the next request.
    data::LoadConfig config([&](std::string_view asked) -> std::optional<std::string> {
        if (asked == path) return fed ? text : Head(asked);
        return Packaged(asked);
    });
    // A new player for each run keeps what one input loaded out of the next.
    core::LiveRole::Set(std::make_shared<core::Player>());
    // Runs the same step twice. The first run fills config from the packaged head, and its result
    // is ignored; the snapshot is taken after it. The second reads the input, and if it is refused
    // the snapshot must still match.
    auto load = [&](auto&& step) {
        step();
        const std::string before = Held(config);
        fed = true;
        data::ConfigResult r = step();
        Expect(r.ok, r.error);
        if (!r.ok && Held(config) != before) std::abort();
    };
    switch (which) {
        case 0: {
            load([&] { return config.LoadMonster(); });
            int n = 0;
            for (const auto& [id, row] : config.monster) {
                config.GetMonster(id);
                // Eight lookups are enough here; a large table would slow each run.
                if (++n == 8) break;
            }
            break;
        }
        case 1:
            load([&] { return config.LoadLeveUp(); });
            break;
        case 2:
            load([&] { return config.LoadLibrary(); });
            break;
        case 3:
            load([&] { return config.LoadMap(); });
            break;
        case 4: {
            load([&] { return config.LoadProp(); });
            for (const core::Item2& item : config.itemlist) config.GetItem(item.id);
            break;
        }
        // These four tables share one loader. The path picked above decides which of them is
        // replaced by the input.
        case 5:
        case 6:
        case 7:
        case 8:
            load([&] { return config.LoadPartnerTables(); });
            break;
        case 9:
            // The first load always passes 1. The second takes 0 or 1 from the text's length, so
            // both arguments get tried: 4 bytes give 0, 5 bytes give 1.
            load([&] { return config.LoadSkill(fed ? static_cast<int>(text.size() % 2) : 1); });
            break;
        case 10:
        case 11:
        case 12: {
            // These parsers are called directly, without config, so the refusal check of load is
            // repeated by hand below. One pointer can hold any of the three because they share a
            // signature.
            auto parse = which == 10   ? &items::EquipmentTables::ParseEquipment
                         : which == 11 ? &items::EquipmentTables::ParseSpecialBase
                                       : &items::EquipmentTables::ParseSpecialBase2;
            std::vector<items::GearRow> rows;
            // Starts from the packaged rows, so that a refused input has something to lose. Only
            // the row count is compared afterwards.
            parse(Packaged(path).value_or(""), rows);
            const std::size_t before = rows.size();
            items::TableLoadResult r = parse(text, rows);
            Expect(r.ok, r.error);
            if (!r.ok && rows.size() != before) std::abort();
            break;
        }
        case 13: {
            // Tries a negative index, small ones and one far beyond any real table, each with a
            // fresh row and error.
            for (int32_t art : {-1, 0, 4, 5, 1 << 30}) {
                data::progression::SectRow row;
                std::string error;
                // Expect takes error by reference, so it sees the message the parser writes during
                // the same call.
                Expect(data::progression::ParseSectRow(text, art, row, error), error);
            }
            float out = 0;
            // The first column, one in the middle and one that short rows don't have. The result
            // is not checked; the call only has to return.
            for (std::size_t column : {0u, 3u, 100u})
                data::progression::RowColumn(text, '^', column, out);
            break;
        }
        case 14: {
            ui::ChannelRecord channel;
            std::string error;
            Expect(cloud::LoginBoot::ReadChannel(text, "T2", channel, &error), error);
            break;
        }
    }
    // Drops the player so that nothing outlives the run.
    core::LiveRole::Set(nullptr);
    return 0;
}
