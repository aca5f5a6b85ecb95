/*
 * Turns the cloud's clock into the day and week numbers, calendar fields and date texts the rules
 * compare, and reads such texts back. Times are already local wall-clock seconds, so no zone
 * conversion happens here. Only the present comes from the services context; the other results
 * depend on their argument alone.
 */
#include "data/services/game_calendar.hpp"

#include <cstdio>

#include "data/services/game_services.hpp"

namespace services::calendar {

namespace {

using namespace std::chrono;

// Seconds from 0001-01-01 to 1970-01-01 in the proleptic Gregorian calendar.
constexpr int64_t kSecondsBeforeEpoch = 62135596800LL;

year_month_day Ymd(GameTime t) { return year_month_day{floor<days>(t)}; }

// Takes exactly `width` digits, so a sign or space is refused. `out` changes only on success.
bool ReadNumber(std::string_view text, std::size_t at, std::size_t width, int& out) {
    if (at + width > text.size()) return false;
    int value = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    out = value;
    return true;
}

}  // namespace

GameTime Now() { return Services().cloud().nowtime(); }

int64_t Ticks(GameTime t) {
    // Moves the origin to year 1 before scaling: 1970-01-01 00:00 gives 621355968000000000.
    return (t.time_since_epoch().count() + kSecondsBeforeEpoch) * 10000000LL;
}

// 0001-01-01 was a Monday, so the number steps at Monday 00:00: Sunday 2020-08-09 is in week
// 105377, Monday 2020-08-10 in 105378.
int64_t WeekNumber(GameTime t) { return Ticks(t) / 6048000000000LL; }

int64_t DayNumber(GameTime t) { return Ticks(t) / 864000000000LL; }

int64_t DaysSinceEventEpoch(GameTime t) {
    const local_days epoch{year{2020} / 8 / 10};
    // `floor` rounds towards the past, so 2020-08-09 23:59 gives -1, where truncation would give
    // 0.
    return (floor<days>(t) - epoch).count();
}

int Weekday(GameTime t) { return static_cast<int>(weekday{floor<days>(t)}.c_encoding()); }

int Year(GameTime t) { return static_cast<int>(Ymd(t).year()); }
unsigned Month(GameTime t) { return static_cast<unsigned>(Ymd(t).month()); }
unsigned DayOfMonth(GameTime t) { return static_cast<unsigned>(Ymd(t).day()); }

std::string DateText(GameTime t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", Year(t), Month(t), DayOfMonth(t));
    return buf;
}

std::string MinuteText(GameTime t) {
    // The time since midnight, in whole minutes with the seconds dropped: 09:05:59 is 545 minutes,
    // printed as 09:05.
    const auto inDay = t - floor<days>(t);
    const long long minutes = duration_cast<std::chrono::minutes>(inDay).count();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s %02lld:%02lld", DateText(t).c_str(), minutes / 60,
                  minutes % 60);
    return buf;
}

std::string SlashDateText(GameTime t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d/%02u/%02u", Year(t), Month(t), DayOfMonth(t));
    return buf;
}

std::optional<GameTime> ReadDate(std::string_view text) {
    int y = 0, m = 0, d = 0, hh = 0, mm = 0, ss = 0;
    // The length is tested first, which keeps the direct reads of the separators inside the text.
    if (text.size() < 10 || !ReadNumber(text, 0, 4, y) || text[4] != '-' ||
        !ReadNumber(text, 5, 2, m) || text[7] != '-' || !ReadNumber(text, 8, 2, d))
        return std::nullopt;
    if (text.size() > 10) {
        if (text.size() < 16 || text[10] != ' ' || !ReadNumber(text, 11, 2, hh) ||
            text[13] != ':' || !ReadNumber(text, 14, 2, mm))
            return std::nullopt;
        // Only lengths 10, 16 and 19 can pass, so a half-written time or trailing text gives none.
        if (text.size() > 16 &&
            (text.size() != 19 || text[16] != ':' || !ReadNumber(text, 17, 2, ss)))
            return std::nullopt;
    }
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(m)},
                             day{static_cast<unsigned>(d)}};
    // The digits alone can still spell an impossible date such as 2021-02-29. It is refused here,
    // before the conversion to days could turn it into another date.
    if (!ymd.ok() || hh > 23 || mm > 59 || ss > 59) return std::nullopt;
    return local_days{ymd} + hours(hh) + minutes(mm) + seconds(ss);
}

}  // namespace services::calendar
