#pragma once
// The device clock and the local time zone. Game rules run on the server's clock; the
// device clock only feeds displays and the frame loop's headless runs, where a
// ManualClock advances with the frames.
// A monotonic clock measures elapsed time: the window's frame loop and its real clock
// follow it, so a stopped or stalled process sees its gap.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    virtual std::int64_t NowUnixMillis() = 0;
    // Offset of the local time zone from UTC, in seconds (UTC+8 gives 28800).
    virtual int UtcOffsetSeconds() = 0;
};

// Seconds from an arbitrary start; never goes back.
class MonotonicClock {
public:
    virtual ~MonotonicClock() = default;
    virtual double NowSeconds() = 0;
};

// The machine's steady clock.
class SteadyClock : public MonotonicClock {
public:
    double NowSeconds() override;
};

class SystemClock : public Clock {
public:
    std::int64_t NowUnixMillis() override;
    int UtcOffsetSeconds() override;
};

class ManualClock : public Clock {
public:
    explicit ManualClock(std::int64_t unixMillis = 0, int utcOffsetSeconds = 0)
        : now_(unixMillis), offset_(utcOffsetSeconds) {}
    // From a local date and time "yyyy-MM-dd HH:mm:ss" in a zone of the given offset;
    // none, with the reason, when the text is not such a date.
    static std::optional<ManualClock> FromLocalText(std::string_view text, int utcOffsetSeconds,
                                                    std::string* error = nullptr);

    std::int64_t NowUnixMillis() override { return now_; }
    int UtcOffsetSeconds() override { return offset_; }

    void Advance(std::int64_t millis) { now_ += millis; }
    void Set(std::int64_t unixMillis) { now_ = unixMillis; }
    bool SetLocalText(std::string_view text, std::string* error = nullptr);
    void SetUtcOffsetSeconds(int offset) { offset_ = offset; }

private:
    std::int64_t now_;
    int offset_;
};

// "yyyy-MM-dd HH:mm:ss" (exactly that shape, a real calendar date) read as local time
// in a zone of the given offset, as milliseconds since 1970 UTC.
std::optional<std::int64_t> ParseLocalDateTime(std::string_view text, int utcOffsetSeconds,
                                               std::string* error = nullptr);
// The reverse, for messages and logs.
std::string FormatLocalDateTime(std::int64_t unixMillis, int utcOffsetSeconds);

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day);

}  // namespace engine
