// The cornucopia page "Fight/CityPanel/Cornucopia" of the outer domain: its exchange
// button offers artifact shards for experience and gold (one per 3e13 experience and 1e13
// gold, plus the heart-method scrolls beyond one) and, in the same press, runs the chain
// of bulk actions the offer announces, with saving held until its end. The game adds the
// component to the page when the game screen starts.
//
// Mends against the exchange as it was: the confirmation takes the offer's experience
// and gold only when the role still holds all of it (a role that had spent some meanwhile
// was charged anyway and left below zero), and saving and the bulk flag come back however
// the chain ends.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/component.hpp"

namespace domain {

class Cornucopia : public engine::Component {
public:
    // The page's exchange is the hub's (`OutCity.ExChangeEXPGOLD`) in the screens' scripts;
    // the game adds this class itself, so the name only labels it.
    static constexpr const char* kTypeName = "Cornucopia";
    std::string_view TypeName() const override { return kTypeName; }

    static constexpr const char* kPath = "Fight/CityPanel/Cornucopia";

    // Binds "ExChange", once.
    void Wire();
    // The offer, confirmed by the main dialog's "Return".
    void ExChangeEXPGOLD();
    // The confirmation of an offer of `k` shards.
    void Exchange(int64_t k);

private:
    bool wired_ = false;
};

}  // namespace domain
