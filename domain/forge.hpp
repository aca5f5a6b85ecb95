// The forge page "Fight/CityPanel/DuanZao" of the outer domain: gem synthesis for the
// gem levels 13 to 20 on its gem page "GemPanel", the strength-gem exchange, the sand
// purchase, the god-equipment tier upgrade on its equipment panel "EquipmentPanel", and
// the buttons of the conversions (domain/conversions.hpp). The rules are in
// domain/forge_rules.hpp and domain/tier_rules.hpp; this component applies them to the
// live role and shows them. The game adds it to the page when the game screen starts.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/records/equipment.hpp"
#include "engine/component.hpp"

namespace domain {

class Forge : public engine::Component {
public:
    // The page's operations are the hub's (`OutCity`) in the screens' scripts; the game
    // adds this class itself, so the name only labels it.
    static constexpr const char* kTypeName = "Forge";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr const char* kPath = "Fight/CityPanel/DuanZao";
    static constexpr const char* kGemPanel = "GemPanel";
    static constexpr const char* kEquipmentPanel = "EquipmentPanel";

    // Binds the page's buttons, once.
    void Wire();
    bool wired() const { return wired_; }

    // --- Gems -------------------------------------------------------------------------
    // Opens the gem page for a level: its twenty-five buttons offer that level's gems.
    void GemChange(int32_t lv);
    // The synthesis offer of a gem kind at the gem page's level.
    void Synthesis(int32_t kind, int32_t lv);
    // The strength-gem exchange of a state (13, 14, 15).
    void Exchange(int32_t state);
    void BuySand();
    // Bound to "BuyGemMAX": does nothing.
    void StrGem() {}
    int32_t gemLevel() const { return gemLevel_; }

    // --- God-equipment tiers ------------------------------------------------------------
    // Fills the equipment panel with the eight worn pieces.
    void UpEquipment();
    // The tier offer of worn slot `slot`.
    void TierOffer(int32_t slot);

private:
    void Button(std::string_view path, void (*action)(Forge&));
    void ConfirmSynthesis(int32_t kind, int32_t lv);
    void ConfirmTier(int32_t slot, core::Equipment piece);

    bool wired_ = false;
    int32_t gemLevel_ = 0;
};

}  // namespace domain
