// The nine-cell draw ("破阵") of the activity hall: nine hidden cells and a row of nine
// rewards, one per star. A draw costs 30,000 ingots and opens random cells one after
// another, each new cell paying the next star's reward, until it hits an open cell (a
// consolation reward). Opening all nine breaks the formation; a reset draws a new row.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/rich_text.hpp"

namespace core {
struct Player;
}  // namespace core

namespace activities {

// A new reward row: three names from the first pool, three from the second, two from
// the third and one from the fourth, each drawn uniformly (names may repeat).
std::vector<std::string> DrawRewards();

class NineCellDraw : public engine::Component {
public:
    // Registered under the type name its screens write.
    static constexpr const char* kTypeName = "NineFront";
    std::string_view TypeName() const override { return kTypeName; }

    void Init();
    // One paid draw; false when it was refused (nothing was charged).
    bool LuckNine();
    void Luck100();
    void ResetButton();
    void ResetGame(bool reset);
    void ShowButton(bool pressable);

    std::array<engine::Color, 9> colorlist{};
    std::set<int32_t> already;
    int32_t star = 0;
    bool needticket = false;
    bool all = false;

private:
    void StartGame(core::Player& role);
    void Label();
    void SetPressable(const char* child, bool pressable);
};

}  // namespace activities
