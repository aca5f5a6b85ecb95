// Date-times that stage records keep as text: the BOSS respawn time and the time of the
// last entry, on the game clock (the server's UTC+8 wall clock).
//
// They are written in one fixed form, "yyyy-MM-dd HH:mm:ss", whatever the device's
// regional settings say: a time written under one locale must read back the same under
// any other, and after a cloud restore on another phone. Older saves hold the device's
// own form; the Chinese short form ("2024/3/5 8:04:09") and the minute form of the other
// stored times ("yyyy-MM-dd HH:mm") are read as well. Anything else is reported as
// unreadable to the caller, who decides what an unknown time means.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace combat {

using Clock = std::chrono::local_seconds;

// "yyyy-MM-dd HH:mm:ss".
std::string Format(Clock t);
// "yyyy-MM-dd HH:mm", the shared form of the other stored times.
std::string FormatMinutes(Clock t);
// One of the readable forms above, or none.
std::optional<Clock> Parse(std::string_view text);
// A signed time span as the BOSS list shows it: "-" for a negative span, then
// "d." when at least one day, then "hh:mm:ss".
std::string Span(std::chrono::seconds d);

}  // namespace combat
