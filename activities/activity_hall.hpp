// The activity hall (`Activitys`, the node "Role/Activity" of the role tab): a menu of
// entries whose texts and visibility follow the game date, and a node of panels, one per
// entry. Most panels pay milestone rewards once per week: every claim is remembered as a
// text key in the role's `active` list, weekly keys ending in "_" and the week number,
// daily keys in "_" and the day number, both from the game clock.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "data/services/game_calendar.hpp"

namespace core {
struct Player;
}  // namespace core

namespace activities {

// An ordered reward map: item name and count, granted in this order.
using Rewards = std::vector<std::pair<std::string, int32_t>>;

// The menu as rebuilt from the date: visibility codes (an entry shows only where its
// code is 2) and texts, one per menu position.
struct Menu {
    std::array<int32_t, 31> codes{};
    std::array<std::string, 31> texts;
    int32_t mday = 0;
};

// The menu of the game date `now`; `mday` carries over from the previous rebuild on the
// days 11 to 20; `holidayName`/`holidayLabel` from the holiday calendar.
Menu BuildMenu(services::calendar::GameTime now, bool roleLoaded, int32_t mday,
               const std::string& holidayName, const std::string& holidayLabel);

// The week suffix "_" + week number, the daily key name + "_" + day number, and the part
// of a key before its first "_" (what a button shows of it).
std::string WeekSuffix(services::calendar::GameTime now);
std::string DailyKey(const std::string& name, services::calendar::GameTime now);
std::string KeyName(const std::string& key);

// True on Tuesday, Wednesday, Saturday and Sunday; and on Monday, Wednesday, Friday.
bool WorldBoss(services::calendar::GameTime now);
bool FiveChessPass(services::calendar::GameTime now);

// The new-server welfare's reading of the area's notice text: the fifth "￥" part holds
// "155" (0), else "105" (1), else 2; a text with fewer parts gives 2.
int32_t CheckNN(const std::string& noticeText);

// What a milestone ladder measures.
enum class Measure { CombatPower, Kills, Dungeons, Spent, Endless, Tower, Vip, GodGear };

struct Tier {
    std::string label;
    double threshold = 0;
    Rewards rewards;
    // The dungeon tiers: the map ids and the numbers they are shown with.
    std::vector<std::pair<std::string, int32_t>> dungeons;
};

struct Ladder {
    int32_t panel = 0;
    std::string opening;
    Measure measure = Measure::CombatPower;
    std::string prefix;
    std::vector<Tier> tiers;
    // Compact panels fill their buttons with the unclaimed tiers only; at most `buttons`.
    bool compact = false;
    std::size_t buttons = 10;
    // The compact panels that rebuild after a claim (and take the opening flag).
    bool rebuilds = false;
};

// The seven milestone ladders, by panel number 2, 3, 11, 18, 19, 20, 21.
const std::vector<Ladder>& Ladders();
const Ladder* LadderOf(int32_t panel);
// The role's value of the measure (the dungeon tiers are judged per dungeon).
double MeasureOf(const core::Player& role, Measure m);
// The god-gear score of the pieces worn in the first eight slots.
int32_t GodGearScore(const core::Player& role);
// The clears of a dungeon: the first record of that map id, 0 without one.
float Clears(const core::Player& role, const std::string& mapId);
// The refusal of a tier the role has not reached; empty when it is reached.
std::string Refusal(const core::Player& role, const Ladder& ladder, const Tier& tier);

// The member grade's texts and the climb step (`Copy_16`'s "Node13"): the dialog shown,
// and the grade and climb record changed on a step.
std::string GradeText(int32_t grade);
std::string Climb(core::Player& role, services::calendar::GameTime now);

// The hall: the menu shell and every claim panel, bound by path. The activities face
// owns the one hall of its game and keeps it in the live table while it exists.
class Hall {
public:
    // The tab opened (`Init`): the enabling checks, then the menu rebuilt and bound.
    void Init();
    void GS(bool pass);
    void GetSignTime(bool pass);
    void NewMethod();
    void SelectOther(int32_t state);
    void LimitDate();
    void ShowTip(const std::string& tip);
    void CloseChild(int32_t n);
    // The hall's one grant: with `sb` every reward is granted and the claim key written.
    // A reward the catalogue lacks or the bag has no place for refuses the whole claim
    // (told to the player): nothing is granted and no key written, so the claim stays
    // open. True when the claim was granted.
    bool AddActiveProp(Rewards& article, const std::string& cdk, bool sb);
    void NewMethod1(int32_t limitLV);

    // The panels.
    void OpenPanel(int32_t button);
    void Copy_1();
    void OpenLadder(const Ladder& ladder, bool opening);
    void Copy_16();
    void Copy_24();

    const Menu& menu() const { return menu_; }
    const std::string& suffix() const { return suffix_; }

private:
    void Enable();
    void ClaimTier(const Ladder& ladder, const Tier& tier, const std::string& button);
    bool GrantAll(const Rewards& article, const std::string& cdk, core::Player& role);
    Menu menu_;
    std::string suffix_;
    const void* screen_ = nullptr;
};

}  // namespace activities
