// The game clock: the game's only notion of the present. It is the server's seconds
// since 1970 read as the wall clock of UTC+8, changes only when a reply's time is
// accepted, and stands still in between; the device clock never moves it.
//
// GameClock holds the clock and the repeat guard that keeps a burst of replies from
// moving it more than once; what a guarded value asks of its caller (fetch the time,
// save) comes back as an action, so the rules are plain and testable.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cloud {

using GameTime = std::chrono::local_seconds;

// Before the first accepted reply the clock holds the calendar's first day.
inline constexpr GameTime kMinGameTime =
    std::chrono::local_days{std::chrono::year{1} / 1 / 1} + std::chrono::seconds{0};

// 1970-01-01 08:00:00 plus the server's seconds.
GameTime FromServerSeconds(int64_t seconds);

class GameClock {
public:
    enum class Action {
        None,
        Fetch,  // ask the server for its time now
        Save,   // a refused stamp with `save` set: save locally instead
    };

    // Feeds a value of a reply into the clock:
    // - above 100, a time stamp: taken unless it is less than 5 s after the last value
    //   passed (or earlier than it);
    // - 2: fetch the time; 1: nothing; 0: counted, every tenth count fetches the time;
    //   each of these is remembered as the last value, so the next stamp always passes;
    // - any other value at or below 100 sets the clock like a stamp.
    Action GetTime(int32_t time, bool save);
    // Sets the clock without the guard and without touching the guard's state.
    void ParseTime(int32_t time);

    GameTime nowtime = kMinGameTime;
    int32_t ttttttime = 0;  // last stamp that set the clock
    int32_t av = 0;         // calls with the value 0
    int32_t ttt = 0;        // last value passed (the repeat guard)
};

// Clock texts; numbers carry no leading zeros unless the pattern has them.
// 2024/3/5
std::string FormatTimer(GameTime t);
// yyyy/MM/dd/HH:mm:ss
std::string FormatSlashDateTime(GameTime t);
// yyyy/MM/dd
std::string FormatSlashDate(GameTime t);
// year-month-day-hour-minute-second, e.g. 2024-3-5-14-3-9
std::string FormatDashParts(GameTime t);
// The reverse of FormatDashParts; none, with the reason, for a text that is not six
// whole numbers of a real date and time.
std::optional<GameTime> ParseDashParts(std::string_view text, std::string* error = nullptr);
// The date-and-time text of rolling tips: 2024/3/5 14:03:09.
std::string FormatDefaultDateTime(GameTime t);
// yyyy-MM-dd HH:mm, the form of the role's stored exit and creation times.
std::string FormatMinuteText(GameTime t);
// The reverse of FormatMinuteText (seconds, when present, are read too); none for a
// text of another shape.
std::optional<GameTime> ParseMinuteText(std::string_view text);

}  // namespace cloud
