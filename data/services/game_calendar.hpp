// The game's calendar over the game clock. The clock itself is the cloud service's
// (`Cloud::nowtime`: the server's seconds read as the UTC+8 wall clock, renewed by every
// reply that carries a time); every rule that asks for today, a weekday, a week or a day
// number asks here, so the device clock decides nothing and a test sets the day by
// scripting the cloud face's clock.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace services::calendar {

using GameTime = std::chrono::local_seconds;

// The present of the game clock (the cloud face's `nowtime`).
GameTime Now();

// Ticks of 100 ns since 0001-01-01 00:00, the unit the stored week and day keys count in.
int64_t Ticks(GameTime t);
// The claim keys' week number (ticks / 6048000000000) and day number (ticks / 864000000000).
int64_t WeekNumber(GameTime t);
int64_t DayNumber(GameTime t);
// Whole days since 2020-08-10 00:00, the shared events' day count (negative before it).
int64_t DaysSinceEventEpoch(GameTime t);
// 0 Sunday, 1 Monday, ... 6 Saturday.
int Weekday(GameTime t);
int Year(GameTime t);
unsigned Month(GameTime t);
unsigned DayOfMonth(GameTime t);

// "yyyy-MM-dd", "yyyy-MM-dd HH:mm" and "yyyy/MM/dd".
std::string DateText(GameTime t);
std::string MinuteText(GameTime t);
std::string SlashDateText(GameTime t);
// Reads "yyyy-MM-dd", optionally followed by " HH:mm" and ":ss"; none for any other
// text (an empty one included).
std::optional<GameTime> ReadDate(std::string_view text);

}  // namespace services::calendar
