#include "data/services/catalogue.hpp"

#include "data/config/load_config.hpp"
#include "core/json/fields.hpp"

namespace services {

LoadConfig* TableCatalogue::tables() { return Services().Live<LoadConfig>(); }

std::optional<Item> TableCatalogue::GetItem(std::string_view key, int type) {
    const LoadConfig* config = tables();
    if (!config) return std::nullopt;
    if (type != 0) {
        auto it = config->library.find(key);
        if (it == config->library.end()) return std::nullopt;
        return DepthClone(it->second);
    }
    if (const Item* found = config->FirstItemNamed(key)) return DepthClone(*found);
    return std::nullopt;
}

const Item* TableCatalogue::FindItem(const std::function<bool(const Item&)>& accept) {
    const LoadConfig* config = tables();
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
