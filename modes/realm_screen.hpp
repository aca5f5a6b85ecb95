// The fight-log panel of an immortal-realm fight ("SoarFightLog" or "XianjieFightLog"
// under the fight node): the two HP bars with their texts, the name labels, the log text
// with its scroll bar, the experience bar and the return button. Both realm screens play
// their turn log back through it; each formats its own numbers.
#pragma once

#include <string>

#include "engine/node.hpp"

namespace modes {

class FightLogPanel {
public:
    // The panel `prefix` below `fight`.
    void Bind(engine::Node* fight, const std::string& prefix);
    engine::Node* root() const { return root_.get(); }
    engine::Node* At(const std::string& path) const;

    void Show();
    void Hide();
    void ClearLog();
    // Appends one line: a text past 10,000 characters is cleared first; the content grows
    // `lineHeight` a line and scrolls to the newest.
    void ShowRollTip(const std::string& info);
    // A side's bar (fill = value / maximum, clamped to 0..1) and its text.
    void SetSide(bool monster, double fill, const std::string& text);
    void SetNames(const std::string& role, const std::string& monster);
    void SetExp(double fill, const std::string& text);
    void SetReturnInteractable(bool on);

    static constexpr float kLineHeight = 37.3f;  // rtshift
    // The line height of this panel's log (each screen has its own).
    float lineHeight = kLineHeight;

private:
    engine::NodeHandle root_;
};

}  // namespace modes
