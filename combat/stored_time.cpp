/*
 * Converts game-clock times to and from text. Both writers split the time into calendar fields
 * through ToCivil and print them zero-padded. Parse eats its way through a string_view with Number
 * and Char, tries the dashed form first and the slashed one second, and leaves the range checks to
 * Make, so a caller gets either a complete valid time or nothing.
 */
#include "combat/stored_time.hpp"

#include <cstdio>
#include <cstdlib>

namespace combat {

namespace {

struct Civil {
    int year, month, day, hour, minute, second;
};

Civil ToCivil(Clock t) {
    using namespace std::chrono;
    // floor rounds towards the past, so t - days stays within 0 to 86399 seconds even before 1970,
    // where truncation would give a negative time of day.
    const local_days days = floor<std::chrono::days>(t);
    const year_month_day ymd(days);
    const hh_mm_ss<seconds> hms(t - days);
    return {static_cast<int>(ymd.year()),
            static_cast<int>(static_cast<unsigned>(ymd.month())),
            static_cast<int>(static_cast<unsigned>(ymd.day())),
            static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()),
            static_cast<int>(hms.seconds().count())};
}

// Reads a run of 1 to `maxDigits` decimal digits; `exact` asks for exactly that many.
bool Number(std::string_view& s, int maxDigits, bool exact, int& out) {
    int n = 0, v = 0;
    while (n < maxDigits && n < static_cast<int>(s.size()) &&
           s[static_cast<std::size_t>(n)] >= '0' && s[static_cast<std::size_t>(n)] <= '9') {
        v = v * 10 + (s[static_cast<std::size_t>(n)] - '0');
        ++n;
    }
    // On failure s and out are left untouched. With maxDigits 2, "3/5" yields 3 if exact is false
    // and fails if it is true.
    if (n == 0 || (exact && n != maxDigits)) return false;
    s.remove_prefix(static_cast<std::size_t>(n));
    out = v;
    return true;
}

bool Char(std::string_view& s, char c) {
    if (s.empty() || s.front() != c) return false;
    s.remove_prefix(1);
    return true;
}

std::optional<Clock> Make(int y, int mo, int d, int h, int mi, int sec) {
    using namespace std::chrono;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d)}};
    // ok() refuses dates such as 30 February. The fields come from digit runs and cannot be
    // negative, so only upper limits need a test.
    if (!ymd.ok() || h > 23 || mi > 59 || sec > 59) return std::nullopt;
    return local_days(ymd) + hours(h) + minutes(mi) + seconds(sec);
}

}  // namespace

std::string Format(Clock t) {
    const Civil c = ToCivil(t);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute, c.second);
    return buf;
}

std::string FormatMinutes(Clock t) {
    const Civil c = ToCivil(t);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, c.hour,
                  c.minute);
    return buf;
}

std::optional<Clock> Parse(std::string_view text) {
    int y, mo, d, h, mi, sec = 0;
    std::string_view s = text;
    if (Number(s, 4, true, y) && Char(s, '-')) {
        // The fixed form, with or without seconds.
        if (!Number(s, 2, true, mo) || !Char(s, '-') || !Number(s, 2, true, d) || !Char(s, ' ') ||
            !Number(s, 2, true, h) || !Char(s, ':') || !Number(s, 2, true, mi))
            return std::nullopt;
        // An empty rest is the minute form and leaves sec at 0.
        if (!s.empty() && (!Char(s, ':') || !Number(s, 2, true, sec))) return std::nullopt;
    } else {
        // The Chinese short date and long time of older saves.
        s = text;
        if (!Number(s, 4, true, y) || !Char(s, '/') || !Number(s, 2, false, mo) || !Char(s, '/') ||
            !Number(s, 2, false, d) || !Char(s, ' ') || !Number(s, 2, false, h) || !Char(s, ':') ||
            !Number(s, 2, true, mi) || !Char(s, ':') || !Number(s, 2, true, sec))
            return std::nullopt;
    }
    // Trailing characters, even a single space, make the text unreadable.
    if (!s.empty()) return std::nullopt;
    return Make(y, mo, d, h, mi, sec);
}

// Notes the sign, then splits the absolute value: 90061 s is 1 day and 3661 s, shown as
// 1.01:01:01, and -90 s becomes -00:01:30.
std::string Span(std::chrono::seconds d) {
    long long total = d.count();
    std::string out;
    if (total < 0) {
        out = "-";
        total = -total;
    }
    const long long days = total / 86400;
    const long long rest = total % 86400;
    char buf[48];
    if (days > 0) {
        std::snprintf(buf, sizeof buf, "%lld.%02lld:%02lld:%02lld", days, rest / 3600,
                      rest / 60 % 60, rest % 60);
    } else {
        std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", rest / 3600, rest / 60 % 60,
                      rest % 60);
    }
    return out + buf;
}

}  // namespace combat
