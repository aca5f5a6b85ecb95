// The fixed rewards and texts of each level the role reaches, as data the level-up
// (Player::Levelup) walks, and the guide texts of Player::NewPlayerTip.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace data {

namespace progression {

struct LevelReward {
    struct Grant {
        std::string name;  // catalogue display name
        float count = 1;
    };
    std::vector<int32_t> starterSlots;  // starter pieces made, in this order, then one worn
    bool armor = false;                 // the level-10 fashion piece
    bool mounts = false;                // the level-10 mount
    bool learnAllHearts = false;        // the nine manuals become learned
    bool gemSet = false;                // the sect's gem set goes into the holes
    bool enterArt = false;              // a role without a sect is offered one
    std::string tip;                    // the level's own text, set before the grants
    std::vector<Grant> grants;          // catalogue items, in grant order
    std::string tipAfterGrants;         // a text set after the grants (it wins over them)
};

// The reward row of level a; empty for a level without one.
LevelReward RewardOf(int a);
// The levels at the cap of a rebirth count, where the breakthrough text is shown.
bool IsBottleneckLevel(int a);
// The 48 catalogue ids of the level-30 gem set of a sect: id 4 s + h goes into hole h of
// slot s.
std::vector<std::string> GemSetIds(int32_t art);

struct GuideText {
    std::string text;
    bool alignUpperLeft = false;  // the dialog's text is aligned to the upper left
    bool dragToFront = false;     // the quick menu "DragUI" is moved to the front
    std::string once;             // marker: shown once per run of the game; "" every time
};
// The guide text of a level, or none.
std::optional<GuideText> GuideTextOf(int level);

}  // namespace progression

}  // namespace data
