// The artifacts of the outer domain (page "CityPanel/Artifact"): ten artifacts activated
// in order with artifact shards, or for free past each one's VIP-score threshold, then
// strengthened together one level at a time or in a batch up to a VIP-score cap.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace core {
struct Player;
}

namespace domain {

namespace artifacts {

inline constexpr int kCount = 10;
inline constexpr const char* kShard = "神器の碎片";
// The least shard count a paid activation takes and a strengthening step needs.
inline constexpr int32_t kLeastShards = 1800;
inline constexpr int32_t kStepShards = 2000;

struct Row {
    int32_t shards;
    double freeAbove;  // a VIP score above this activates for free
};
extern const std::array<Row, kCount> kTable;

// The shards one level costs from `currentLevel` (`OutCity.CalculateRequiredCount`).
int32_t CalculateRequiredCount(int32_t currentLevel);
// The strengthening cap of a VIP score (`OutCity.CalculateMaxLv`).
int32_t CalculateMaxLv(double vipScore);

// "-" + i + "-", the mark of artifact i in `YY`.
std::string Code(int i);
bool Active(const std::string& yy, int i);

// What pressing the button of an inactive artifact decides; nothing is changed.
struct Activation {
    bool go = false;      // activate
    int32_t take = 0;     // shards to take (0 when free)
    bool free = false;    // by VIP score
    std::string refusal;  // the text when not `go`
    bool toast = false;   // the refusal is also a toast
};
Activation Activate(const core::Player& role, int i, float shards);

// One strengthening step ("Strong") with `shards` in the bag; `hasStack` false when the
// bag holds none.
struct Step {
    bool handled = false;  // false after a refusal
    bool tooFew = false;   // refused before the step: fewer than 2000 shards, nothing saved
    bool raise = false;    // the level rises by one and `cost` shards are taken
    int32_t cost = 0;
    std::string text;  // the dialog (also a toast when `toast`)
    bool toast = false;
};
Step Strong(const core::Player& role, bool hasStack, float shards, const std::string& shardName);

// The batch ("StrongOneKey"): `steps` levels for `spent` shards; `text` its message.
// It passes the same gates as one step: the cap, the tenth artifact and the level.
struct Batch {
    int32_t steps = 0;
    int64_t spent = 0;
    bool limit = false;  // the walk met the cap or the shards ran out: "强化等级已经上限"
    std::string text;
    bool toast = false;
};
Batch OneKey(const core::Player& role, bool hasStack, float shards, const std::string& shardName);

// A strengthened artifact's label: "强化+" and the level in myriad units.
std::string StrongLabel(int32_t level);

}  // namespace artifacts

}  // namespace domain
