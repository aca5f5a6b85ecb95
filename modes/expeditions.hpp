// Timed expeditions on the fight page's "Collection" tab: mining at "云罗山脉", gathering
// at "玄灵峡谷" or fishing at "月牙湖" for 0.5 to 24 hours, one at a time. The loot is
// one draw every 5 seconds of the time spent (at most a day's worth) from a fixed table,
// with a bonus for long expeditions short of ice gallstones.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.hpp"

namespace core {
struct LogCopy;
}
namespace engine {
class Random;
}

namespace modes::expedition {

using Time = std::chrono::local_seconds;

inline constexpr const char* kPlaces[3] = {"云罗山脉", "玄灵峡谷", "月牙湖"};

// Stored times read "yyyy-MM-dd HH:mm:ss" whatever the device's language.
std::string WriteTime(Time t);
// That form, and the older ones the platform wrote: "yyyy/M/d H:mm:ss" and
// "M/d/yyyy h:mm:ss AM|PM" (seconds optional); none for any other text.
std::optional<Time> ReadTime(std::string_view text);
// A span as the running label shows it: "-" while time remains, days as "d.", then
// "hh:mm:ss".
std::string SpanText(std::chrono::seconds span);
// The typed hours: none unless a number from 0.5 to 24.
std::optional<float> ReadHours(std::string_view text);

// The item of one draw r of 0..10,799,999.
std::string_view LootOf(int32_t r);
// Draws in a span: one per 5 whole seconds, at most 24 hours' worth.
int64_t DrawsOf(double seconds);

struct Stack {
    std::string name;
    int32_t count = 0;
};
// The draws of a span, by item in order of first appearance.
std::vector<Stack> Tally(double seconds, engine::Random& random);
// The consolation gallstones (and as many "龙纹黑金") for a span with `gallstones`
// drawn.
int32_t Bonus(double seconds, int32_t gallstones);

}  // namespace modes::expedition

namespace modes {

class CollectionR : public engine::Component {
public:
    static constexpr const char* kTypeName = "CollectionR";
    std::string_view TypeName() const override { return kTypeName; }

    // A tally is in progress.
    bool finish = false;

    void OnEnabled() override;
    void Init();
    void INI2();
    void CR2(const std::string& place);
    void Collect(int entry);
    void NM2(int entry);
    // Pays the loot of a span; false (nothing paid) under 10 minutes.
    bool CStone(std::chrono::seconds span);

private:
    void Prompt(int entry);
    core::LogCopy* Of(int entry);
    bool bound_ = false;
};

}  // namespace modes
