// The seven-day streak panel ("Role/Blessing/Goddess", `Goddess`): seven consecutive
// sign-in days pay 玄星石 ×100 and 极冰石胆 ×20 once. The claimed day's key goes into the
// role's claim keys (`active`), so a claim starts the streak over.
#pragma once

#include <string>
#include <vector>

namespace core {
struct Player;
}  // namespace core

namespace activities {

// The streak of the last seven sign-ins: `days` consecutive days (1 to 7) ending at the
// day whose claim key is `key`; `entries` is the sign-in list's length (the creation
// stamp included). With seven entries or fewer nothing is walked (`days` 0).
struct Streak {
    int days = 0;
    std::string key;
    std::size_t entries = 0;
};
Streak StreakOf(const std::vector<std::string>& signlist, const std::vector<std::string>& active);
// The claim key of a sign-in day "yyyy-MM-dd": the day at 00:00 and "签到神装".
std::string StreakKey(const std::string& day);

class Goddess {
public:
    // `Goddess.Init`: fills the panel and binds its button to the claim.
    void Init();
    // The claim of the button; the panel is filled again after it.
    void Claim(const std::string& key);
};

}  // namespace activities
