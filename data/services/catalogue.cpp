/*
 * Answers item lookups from the config tables live on the current screen. The tables are asked for
 * again on every call and never kept, so a lookup made while none are attached finds nothing.
 */
#include "data/services/catalogue.hpp"

#include "data/config/load_config.hpp"
#include "core/json/fields.hpp"

namespace services {

data::LoadConfig* TableCatalogue::tables() { return Services().Live<data::LoadConfig>(); }

std::optional<core::Item> TableCatalogue::GetItem(std::string_view key, int type) {
    const data::LoadConfig* config = tables();
    if (!config) return std::nullopt;
    if (type != 0) {
        // With a type other than 0 the key is an id; 0 searches by name below. Both hand out a
        // deep clone, so a caller can change its copy without altering the table.
        auto it = config->library.find(key);
        if (it == config->library.end()) return std::nullopt;
        return core::DepthClone(it->second);
    }
    if (const core::Item* found = config->FirstItemNamed(key)) return core::DepthClone(*found);
    return std::nullopt;
}

// Returns a pointer into the table itself, not a clone, so it must not outlive the tables. An id
// in the order list without a library entry is skipped.
const core::Item* TableCatalogue::FindItem(const std::function<bool(const core::Item&)>& accept) {
    const data::LoadConfig* config = tables();
    if (!config) return nullptr;
    for (const std::string& id : config->libraryOrder) {
        auto it = config->library.find(id);
        if (it != config->library.end() && accept(it->second)) return &it->second;
    }
    return nullptr;
}

void InstallDataServices(GameServices& services) {
    services.Install(std::make_shared<TableCatalogue>());
}

}  // namespace services
