// The guild's rules over its shared document (`Gang`), free of the panel: who is a
// master, the posts ranked from the last boss kill and their bonus, the member and
// treasury caps of the building levels, the overview and building texts, the member
// list's order and labels, the donation tiers, and the small checks of the settings.
//
// Masters are named by whole role ids: an entry is a display name, "_" and the id, and
// the id is the text after the entry's last "_". A role id that merely occurs inside
// another entry (in a name, or as part of a longer id) names no master.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/shared_world.hpp"

namespace guild {

// --- Masters ------------------------------------------------------------------------

// The member id of a master entry (after its last "_"); the whole entry without one.
std::string MasterId(std::string_view entry);
// The display name of an entry: its text before the first "_".
std::string MasterName(std::string_view entry);
std::vector<std::string> MasterIds(const core::Gang& gang);
// True when the role id is one of the master ids and some member row holds a master
// id; false without a document or without masters.
bool IsMaster(const core::Gang* gang, std::string_view roleId);

// --- Posts ----------------------------------------------------------------------------

enum class Post { None, Guardian, Elder, HallMaster, Elite, Inner };

// The member ids holding each post below master, as ranked at the last boss kill.
struct Posts {
    std::vector<std::string> hf;  // guardians, at most 2
    std::vector<std::string> zl;  // elders, 5
    std::vector<std::string> tz;  // hall masters, 7
    std::vector<std::string> jy;  // elites, 12
    std::vector<std::string> nm;  // inner disciples, 20
};

// `GetPost`: empties the lists and refills them from the kill snapshot `old`, ranked by
// the snapshot's damage (stable), masters skipped. An empty or unreadable snapshot
// leaves the lists empty.
void GetPost(const core::Gang& gang, Posts& posts);
Post PostOf(const Posts& posts, std::string_view id);
// `GetATT`: `all` times the post's factor (32-bit float); `all` without a post.
float PostFactor(Post post);
// `getATTSTR`: the profile line of a post, "" without one.
std::string PostLine(Post post, const std::string& guildName);
// The member list's "identity" label of a member id.
std::string IdentityLabel(const core::Gang& gang, const Posts& posts, std::string_view id);

// --- Capacities and the next-level preview ---------------------------------------------

int32_t MemberCap(int32_t level);
double TreasuryCap(int32_t gold);
// `NumPepole`'s caps: `gangMaxNumber` and `gangGoldMax` from `Level` and `Gold`.
void SetCapacities(core::Gang& gang);
// `StatisticsPopulation`: with `add`, the thirteen raisable levels one up and the caps
// recomputed; without it nothing changes.
void StatisticsPopulation(core::Gang& gang, bool add);

// --- Texts ------------------------------------------------------------------------------

// `UpdatePanel`: the overview text; "" without a master entry.
std::string OverviewText(const core::Gang& gang);
// A text with its rich-text tags ("<color=...>", "</size>", ...) removed.
std::string StripRichText(std::string_view text);
// Only an http or https address with a host may be opened as the group link.
bool IsWebLink(std::string_view address);

// --- The document's text -----------------------------------------------------------------

// `Getgangdata`: a compressed text ("H4sIAAAA") is decompressed first; none when the
// text is not a guild document.
std::optional<core::Gang> Getgangdata(std::string_view js);
// `Setgangdata`: Base64 of gzip of the document's JSON.
std::string Setgangdata(const core::Gang& gang);

// --- Member list --------------------------------------------------------------------------

inline constexpr std::size_t kMaxMemberRows = 100;
// The rows to show: the members by last-attack text, newest first (stable), the role's
// own row moved to the top, at most kMaxMemberRows.
std::vector<const core::GangGroup*> MemberOrder(const core::Gang& gang, std::string_view roleId);
// The last-attack column: minutes below an hour ("30分钟前"), else whole hours.
std::string SinceText(std::chrono::local_seconds now, std::string_view aAttack);

// --- Buildings -----------------------------------------------------------------------------

struct Building {
    const char* button;   // the building's button under "Role/Gang/Build"
    const char* handler;  // its selection name (`select`)
    int32_t core::GangBuild::*field;
    const char* description;  // followed by the current level
    float step;               // per-level bonus shown; 0 for the special texts
    float base;               // cost base B: B^L x 1e12
};
extern const std::array<Building, 17> kBuildings;
const Building* BuildingByHandler(std::string_view handler);
// `upgradeGold`: B^L x 1e12 in 32-bit float, as float64.
double UpgradeGold(const core::GangBuild& build, const Building& building);
// `UseText`: the page's text for a building of the document.
std::string BuildingText(const core::Gang& gang, const Building& building);

// --- Donations -------------------------------------------------------------------------------

struct DonationTier {
    const char* button;
    int32_t units;
    int32_t raised;
    float levelAbove;
    const char* label;
};
extern const std::array<DonationTier, 5> kDonationTiers;
// The units of a tier at the role's level and combat power.
int32_t TierUnits(const DonationTier& tier, float level, float ce);
// The top tier ("2000"): its units, and whether the role passes its gate.
int32_t TopTierUnits(bool cardB);
bool TopTierOpen(float level, float ce, bool cardB);
std::string TopTierRefusal(bool cardB);
// The contribution of a donation of `all` gold: the whole part of all x 1e-8 in 32-bit
// float, held to the int32 range.
int32_t DonationContribution(float all);
// A row counter raised by g, held at INT32_MAX instead of wrapping.
int32_t AddCapped(int32_t counter, int32_t g);

// --- Settings ---------------------------------------------------------------------------------

// `NewMethod7` step 3: for each row, the first later-or-earlier row with its id is
// removed (at most one per row).
void RemoveDuplicateRows(core::Gang& gang);
// The join level typed: its whole number, 0 when it is not one.
int32_t ReadLevel(std::string_view text);
// The transfer's clipboard text: "name_id" with an id of exactly 10 characters.
bool TransferTargetOk(std::string_view clip);

}  // namespace guild
