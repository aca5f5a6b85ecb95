// The fight screen of the shared bosses ("NewLog" for the city boss, "BossLog" for the
// team raid): the two sides' names, bars and labels, the experience bar, the map
// progress, and the log pane that the playback fills one line at a time.
#pragma once

#include <string>

namespace guild {

// A number cut to a whole one ("0" when it is not finite), as the fight screens show
// levels, experience and gold.
std::string WholeText(double v);

class BossLog {
public:
    explicit BossLog(std::string root) : root_(std::move(root)) {}

    const std::string& root() const { return root_; }
    std::string Path(const std::string& sub) const { return root_ + "/" + sub; }

    // The preparation common to both fights: map progress 1/1, the experience bar, both
    // names, and both bars full.
    void Prepare(const std::string& playerName, const std::string& enemyName, double playerHp,
                 double playerMax, double enemyHp, double enemyMax);
    // One bar and its label: the shown number (cut to a whole number, 0 when negative
    // or not finite) over the side's maximum.
    void SetBar(bool enemy, double value, double max);
    // The experience bar, filled to `exp` of `max` (empty when `max` is not above 0), and
    // its label.
    void SetExperience(float exp, float max);
    // Appends a line to the pane (emptied first beyond 10,000 characters), sets the
    // content's height to the lines and scrolls to the newest.
    void Append(const std::string& line);
    void Clear();
    static constexpr float kLineHeight = 36;  // `rtshift`

private:
    std::string root_;
};

}  // namespace guild
