// The head frames of the outer domain (page "CityPanel/Icon"): sixty portrait frames on
// two pages of thirty, each unlocked once one of the role's counters reaches its
// threshold; every owned frame adds 10000 all-attribute points.
#pragma once

#include <cstdint>
#include <string>

namespace core {
struct Player;
}

namespace domain::frames {

inline constexpr int32_t kFirst = 800001;
inline constexpr int32_t kLast = 800060;
inline constexpr int32_t kPerPage = 30;

// The first frame of the page `iconstate` selects: 2 the second page, else the first.
int32_t FirstOfPage(int32_t iconstate);
// The frame's threshold (`IconsideList.GetStand`); 0 outside 800001 to 800060.
int32_t GetStand(int32_t id);
// Whether the role's counter of that frame has reached its threshold.
bool Reached(const core::Player& role, int32_t id);
// The frame's condition: its row's text, the counter now, "/", the threshold, the unit.
std::string Condition(const core::Player& role, int32_t id);

}  // namespace domain::frames
