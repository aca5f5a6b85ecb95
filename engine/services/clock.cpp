/*
 * Converts between local date text and Unix milliseconds with integer calendar arithmetic, and
 * reads the machine's clocks. Parsing checks the shape, then the digits, then the ranges, and only
 * then turns the date into a day count; formatting walks the same path backwards. Both directions
 * use floor division, so moments before 1970 work like later ones. ManualClock takes its text
 * through the same parser.
 */
#include "engine/services/clock.hpp"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

// Takes plain digits only, so a sign or space fails, and leaves out untouched on failure. The
// caller must make sure that at + count lies within the text.
bool ReadDigits(std::string_view text, std::size_t at, std::size_t count, int& out) {
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    out = v;
    return true;
}

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must be 1 to 12, as it indexes the table.
int DaysInMonth(std::int64_t y, int m) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// C++ division rounds toward zero, while the calendar needs rounding down: -1 / 86400 is 0, but
// the second before 1970 belongs to day -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

// Counts years from March, so a leap day comes last and shifts no later month. For 1970-01-01, y
// becomes 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives 0.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    y -= m <= 2 ? 1 : 0;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 yields the days before it: 0, 31, 61, 92 and so
    // on.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 is 145999, giving year 399 rather than 400.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // Months 10 and 11 of the March-based year are January and February, which belong to the next
    // calendar year.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

std::optional<std::int64_t> ParseLocalDateTime(std::string_view text, int utcOffsetSeconds,
                                               std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<std::int64_t> {
        if (error) *error = "date \"" + std::string(text) + "\": " + why;
        return std::nullopt;
    };
    // yyyy-MM-dd HH:mm:ss
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':') {
        return fail("expected the form yyyy-MM-dd HH:mm:ss");
    }
    int year, month, day, hour, minute, second;
    // The length check above keeps these fixed positions inside the text.
    if (!ReadDigits(text, 0, 4, year) || !ReadDigits(text, 5, 2, month) ||
        !ReadDigits(text, 8, 2, day) || !ReadDigits(text, 11, 2, hour) ||
        !ReadDigits(text, 14, 2, minute) || !ReadDigits(text, 17, 2, second)) {
        return fail("expected the form yyyy-MM-dd HH:mm:ss");
    }
    if (year < 1) return fail("year out of range");
    if (month < 1 || month > 12) return fail("month out of range");
    // Must follow the month check, because DaysInMonth indexes by month. 2023-02-29 stops here,
    // 2024-02-29 passes.
    if (day < 1 || day > DaysInMonth(year, month)) return fail("day out of range for the month");
    if (hour > 23) return fail("hour out of range");
    if (minute > 59) return fail("minute out of range");
    if (second > 59) return fail("second out of range");
    const std::int64_t days = DaysFromCivil(year, month, day);
    const std::int64_t seconds = days * 86400 + hour * 3600 + minute * 60 + second;
    // Local time is UTC plus the offset, so it is subtracted: 1970-01-01 08:00:00 at 28800 gives
    // 0.
    return (seconds - utcOffsetSeconds) * 1000;
}

std::string FormatLocalDateTime(std::int64_t unixMillis, int utcOffsetSeconds) {
    // Milliseconds are dropped downwards: -1 becomes second -1, shown at offset 0 as 1969-12-31
    // 23:59:59.
    const std::int64_t local = FloorDiv(unixMillis, 1000) + utcOffsetSeconds;
    const std::int64_t days = FloorDiv(local, 86400);
    const std::int64_t rest = local - days * 86400;
    std::int64_t year;
    int month, day;
    CivilFromDays(days, year, month, day);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d %02d:%02d:%02d", static_cast<long long>(year),
                  month, day, static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return buf;
}

std::optional<ManualClock> ManualClock::FromLocalText(std::string_view text, int utcOffsetSeconds,
                                                      std::string* error) {
    std::optional<std::int64_t> ms = ParseLocalDateTime(text, utcOffsetSeconds, error);
    if (!ms) return std::nullopt;
    return ManualClock(*ms, utcOffsetSeconds);
}

// Reads the text in the clock's current offset, so a new offset has to be set first. A bad text
// leaves the time as it was.
bool ManualClock::SetLocalText(std::string_view text, std::string* error) {
    std::optional<std::int64_t> ms = ParseLocalDateTime(text, offset_, error);
    if (!ms) return false;
    now_ = *ms;
    return true;
}

double SteadyClock::NowSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t SystemClock::NowUnixMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Asks for the offset in force now, so a daylight saving change shows up in later calls. A failed
// lookup counts as UTC.
int SystemClock::UtcOffsetSeconds() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

}  // namespace engine
