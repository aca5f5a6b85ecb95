// The repair tools `Fixed` of the cave abode ("Other/Fix"): the gem window "ShowGem" with
// the socketed gems, removal of them all and the one-key presets; the repairs of the bag,
// the gathering records and the floating button; the manuals' total; the buy-back of
// speed scrolls and of boss and dungeon refresh cards. The presets' rules are
// domain/gem_presets.hpp.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/component.hpp"

namespace core {
struct Player;
}

namespace domain {

class Fixed : public engine::Component {
public:
    static constexpr const char* kTypeName = "Fixed";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr const char* kRoot = "Other/Fix";
    static constexpr const char* kInput = "TopPanel/OpenWindowInput";

    // Binds the tools once and fills the preset list.
    void SetUp();
    // The gem window for record `pl`: state 1 the own role with its tools, 0 another's.
    void ViewGemAndHeart(core::Player& pl, int32_t state);
    // The removal of every socketed gem of the own role into the bag.
    void RemoveAll();
    void OneKeyGem();
    void RegisterTitle(int32_t state);
    void Init(const std::string& code);
    void PastGem(const std::string& json, bool calculation, bool score);
    void CalculationPrice(float& myprice) const;

    void Collection();
    void SpeedClear();
    void ClearBag();
    void DragUI();
    void CountGemPrice();
    // The buy-back window of boss refresh cards (`boss`) or dungeon reset cards.
    void Recovery(bool boss);
    void BuyBack(bool boss);

private:
    std::vector<std::pair<std::string, std::string>> codes_;
    bool set_ = false;
};

}  // namespace domain
