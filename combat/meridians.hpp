// Meridians: the role spends stage herbs to open meridian nodes. Each node adds its
// stage's share to the meridian bonus `Originpoint`; eight stages (44 nodes, 1029 herbs,
// +0.66 in all) make a tier, and a complete tier moves on to the next tier's herb.
//
// The panel component sits on the node that holds the eight stage nodes "Node_1" to
// "Node_8" (stage j with the images "Image (1)" to "Image (j+1)"), the text "Tip" and
// the breakthrough button "Click".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"
#include "engine/node.hpp"

namespace core {
struct Player;
}  // namespace core

namespace combat {

inline constexpr int32_t kTierHerbs = 1029;  // herbs of one tier; Progress at completion
inline constexpr int32_t kTiers = 10;

// Where a tier's progress stands.
struct Stage {
    int32_t index = 0;      // stage 1-8, 9 when the tier is complete, 0 for a bad value
    int32_t cindex = 0;     // nodes opened in the stage
    int32_t needCount = 1;  // herbs of the next node
    float effect = 0;       // Originpoint gain of the next node
    bool valid = true;      // false: the progress is no value a tier can hold
};
Stage GetStage(int32_t progress);

// The herb of a tier; "阴阳玄龙丹" for any tier outside 0-9.
std::string_view HerbOf(int32_t tier);

// What one press of the breakthrough button did.
enum class MeridianOutcome {
    Opened,        // a node opened: herbs spent, bonus raised
    NoHerbs,       // "突破材料不足..." shown, nothing spent
    TierDone,      // the tier was complete: the next tier begins
    PastLastTier,  // every tier is done; nothing happens
    BadProgress,   // the stored progress is damaged: the error is shown, nothing spent
    SpendRefused   // the bag refused to give the herbs: nothing raised
};

// The press for `role`. `max` is the panel's shown tier total.
MeridianOutcome Press(core::Player& role, int32_t& max);

// The panel text for the role and the shown total.
std::string TipText(const core::Player& role, int32_t max);

class Meridians : public engine::Component {
public:
    static constexpr const char* kTypeName = "Meridians";
    std::string_view TypeName() const override { return kTypeName; }

    // Stage 1-8, each with its node images.
    std::vector<std::vector<engine::NodeHandle>> imagelist;
    // The shown tier total; 0 until the button is first pressed in a tier.
    int32_t max = 0;

    // Builds `imagelist` and binds "Click". Called once by the game screen's start-up.
    void Init();
    void Refresh();
    void SetInterface(int32_t index, int32_t cindex);
    void UpdateJinmai();
    // The breakthrough button.
    void Click();

protected:
    void OnEnabled() override;
};

// Puts the panel into the game screen's start-up (on "Role/Meridians") and registers
// the component type.
void RegisterMeridians();

}  // namespace combat
