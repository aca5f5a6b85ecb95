// The item catalogue face over the tables of the current game screen.
#pragma once

#include "data/services/game_services.hpp"

namespace services {

class TableCatalogue : public Catalogue {
public:
    std::optional<core::Item> GetItem(std::string_view key, int type) override;
    const core::Item* FindItem(const std::function<bool(const core::Item&)>& accept) override;
    data::LoadConfig* tables() override;
};

// The data subsystem's faces: the catalogue.
void InstallDataServices(GameServices& services);

}  // namespace services
