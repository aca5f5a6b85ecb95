// The peerage ("爵位"): three tracks fed with gold, ingots or demon coins, each ranked 0 to
// 11 by the total ever invested; every rank adds to attack, defence and hit points and to
// spirit-stone gains.
#pragma once

#include <cstdint>
#include <string>

namespace core {
struct Player;
struct XianJieAtt;
}  // namespace core

namespace domain::peerage {

inline constexpr int32_t kTopRank = 11;
inline constexpr float kOneJing = 1e16f;  // gold is invested in units of 京

// The rank's name; an index outside 1 to 11 is "平民".
std::string RankName(int32_t index);
// The rank's attack, defence and hit-point fraction and its spirit-stone fraction;
// nothing outside 1 to 11.
float AttFraction(int32_t index);
float LingshiFraction(int32_t index);

// The rank of a track's total (`LevelUpGold`, `LevelUpYB`, `LevelUpMB`).
int32_t GoldRank(int32_t allGold);
int32_t YBRank(float allYB);
int32_t MBRank(float allMB);

// `c` plus the attack fractions of the gold, ingot and demon-coin ranks, in that order.
float GetNobilityATT(const core::XianJieAtt& xo, float c);
// Adds the spirit-stone fractions of the ingot, gold and demon-coin ranks to `c`.
void GetLingshi(const core::XianJieAtt& xo, float& c);

// The shown track's progress past its rank and the span of that rank; state 1 gold
// (in 京), 2 ingots, 3 demon coins.
struct Progress {
    double progress = 0;
    double span = 0;
};
Progress TrackProgress(const core::XianJieAtt& xo, int32_t state);
// The rank of the track of `state` (3 demon coins, 1 gold, any other ingots).
int32_t RankOf(const core::XianJieAtt& xo, int32_t state);
// The label "Text (4)": rank, track, and the two bonuses as whole percentages.
std::string RankText(const core::XianJieAtt& xo, int32_t state);
// The bar's label "Exp/Text"; "" for a state outside 1 to 3.
std::string BarText(const core::XianJieAtt& xo, int32_t state);

// The gold confirmation: the whole 京 of the role's gold go into `AllGold`, which never
// passes 2,147,483,647 (only what it can still hold is taken). Returns the 京 invested.
int32_t InvestGold(core::Player& role);
// The ingot confirmation: the ingots held and `tickets`, the ticket value the bag gave up
// just now, go into `AllYB`. Returns the amount invested.
float InvestYB(core::Player& role, float tickets);
// The demon-coin confirmation: every demon coin goes into `AllMB`. Returns the amount.
float InvestMB(core::Player& role);

}  // namespace domain::peerage
