// The one-key gem presets of the repair tools: per sect six presets of 48 gems (levels 5
// to 10), the value check against the role's socketed gems and gem points, and the
// refund of an excess in level-9 stamina gems.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace domain::gems {

inline constexpr int kSlots = 12;
inline constexpr int kHoles = 4;
inline constexpr const char* kRefundGem = "九级体力宝石";
inline constexpr const char* kSeparator = "-----";

// The seven-digit catalogue id of a gem of type `type` and level `level`.
std::string GemId(int32_t type, int32_t level);
// The preset of sect `art` (0 to 5) at `level`: 48 ids joined and ended by "#"; "" for
// another sect.
std::string PresetCode(int32_t art, int32_t level);
// The 48 ids of a preset text, in hole order (slot 0 holes 0 to 3, then slot 1, ...).
std::vector<std::string> PresetIds(const std::string& code);
// The drop-down's entries (`GetCode`): the title "一键镶嵌", the sect's six presets from
// level 5 to 10, the separator.
std::vector<std::pair<std::string, std::string>> GetCode(int32_t art);

// The value check (`PastGem` with `calculation`) of current value C, target T and the
// role's gem points.
struct Check {
    enum Kind { TooDear, PayPoints, Refund } kind = TooDear;
    std::string text;
};
Check ValueCheck(float current, float target, float points, const std::string& myriadC,
                 const std::string& myriadT);

// The refund of an excess `excess` = C − T in gems worth `gemPrice` each: none when the
// excess is outside the service range (below 2500000, or 9000000000 or more).
struct Refund {
    bool inRange = false;
    int32_t gems = 0;
    float fee = 0;
};
Refund RefundOf(float excess, float gemPrice);

}  // namespace domain::gems
