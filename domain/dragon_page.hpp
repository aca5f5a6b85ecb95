// The dragon page "Fight/CityPanel/Dragon" of the outer domain: the summoning played with
// the seven dragon balls, the wish list, and the granting of a wish (one of every ball).
// The rules are domain/dragon_wishes.hpp.
#pragma once

#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/task.hpp"

namespace domain {

class DragonPage : public engine::Component {
public:
    static constexpr const char* kTypeName = "DragonPage";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr const char* kRoot = "Fight/CityPanel/Dragon";

    // The page's idle look when it opens: the balls and the dragon dimmed, the dragon's
    // image hidden; binds "Call" and "JumpCall" once.
    void Open();
    // "Call": the summoning, a stepped task.
    engine::Task CallDragon();
    // "JumpCall", and the summoning's end: the wish list.
    void OpenDragShop();
    // A press of a wish: at once and repeated above level 500, else after a confirmation.
    void Offer(const std::string& wish);
    // Grants the wish, taking one of every ball; `save` shows the losses and saves.
    // False when the balls were missing or the grant did not happen.
    bool NewMethod2(const std::string& wish, bool save);

private:
    void SetBall(int k, bool interactable);
    bool bound_ = false;
};

}  // namespace domain
