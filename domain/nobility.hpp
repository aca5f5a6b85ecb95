// The peerage panel `Nobility` on "Fight/CityPanel/Nobility": the rank text and progress
// bar of one track and the three invest buttons. The rules are domain/peerage.hpp; other
// subsystems read the bonuses through the Domain face.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/component.hpp"

namespace domain {

class Nobility : public engine::Component {
public:
    static constexpr const char* kTypeName = "Nobility";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr const char* kRoot = "Fight/CityPanel/Nobility";

    // Shows the rank and the bar of track `nowState`: 1 gold, 2 ingots, 3 demon coins.
    void OpenNow(int32_t nowState);
    // "ExChange (1)", "ExChange", "ExChange (2)".
    void InvestmentGold();
    void InvestmentYB();
    void InvestmentMB();

private:
    void BindOnce();
    bool bound_ = false;
};

}  // namespace domain
