/*
 * Turns server seconds into the game's wall-clock time, decides which reply values may move it,
 * and converts that time to and from text. GetTime and ParseTime both go through
 * FromServerSeconds; the formatters share Split and Printf, and the two parsers share ReadInt and
 * Make, so a date is checked in one place. ttt carries the repeat guard from one GetTime call to
 * the next, which makes the order of those calls matter.
 */
#include "cloud/login/game_clock.hpp"

#include <cstdio>
#include <vector>

#include "core/text/text.hpp"

namespace cloud {

namespace {

using namespace std::chrono;

struct Parts {
    int year;
    unsigned month, day;
    long hour, minute, second;
};

Parts Split(GameTime t) {
    // Rounding down, not toward zero, keeps the time of day non-negative for dates before 1970
    // too.
    const local_days day = floor<days>(t);
    const year_month_day ymd{day};
    const hh_mm_ss<seconds> hms{t - day};
    return Parts{static_cast<int>(ymd.year()),
                 static_cast<unsigned>(ymd.month()),
                 static_cast<unsigned>(ymd.day()),
                 static_cast<long>(hms.hours().count()),
                 static_cast<long>(hms.minutes().count()),
                 static_cast<long>(hms.seconds().count())};
}

// A format has to take its values in this order and these types: int, two unsigned, three long. A
// date-only format simply stops early, as printf ignores surplus arguments.
std::string Printf(const char* format, const Parts& p) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    return buffer;
}

std::optional<GameTime> Make(int64_t y, int64_t mo, int64_t d, int64_t h, int64_t mi, int64_t s) {
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 ||
        s > 59)
        return std::nullopt;
    // A day outside 1 to 31 is turned into 0 before the narrowing cast, so a huge value cannot
    // wrap into a real day. ok() refuses that 0 as well as dates such as 30 February.
    const year_month_day ymd{year{static_cast<int>(y)}, month{static_cast<unsigned>(mo)},
                             day{static_cast<unsigned>(d < 1 || d > 31 ? 0 : d)}};
    if (!ymd.ok()) return std::nullopt;
    return local_days{ymd} + hours{h} + minutes{mi} + seconds{s};
}

bool ReadInt(std::string_view text, int64_t& out) {
    const std::optional<int64_t> value = core::ParseWhole<int64_t>(text);
    if (value) out = *value;
    return value.has_value();
}

}  // namespace

GameTime FromServerSeconds(int64_t s) {
    return local_days{year{1970} / 1 / 1} + hours{8} + seconds{s};
}

GameClock::Action GameClock::GetTime(int32_t time, bool save) {
    if (time > 100) {
        // Widened: a stamp minus a small negative code must not overflow.
        if (int64_t{time} - int64_t{ttt} < 5) return save ? Action::Save : Action::None;
        ttt = time;
    } else {
        // Stored even for codes: after a 2, the smallest stamp, 101, is 99 ahead and passes.
        ttt = time;
        switch (time) {
            case 2:
                return Action::Fetch;
            case 1:
                return Action::None;
            case 0:
                ++av;
                return av % 10 == 0 ? Action::Fetch : Action::None;
            default:
                break;
        }
    }
    // Reached by accepted stamps and by codes other than 0, 1 and 2.
    ttttttime = time;
    nowtime = FromServerSeconds(time);
    return Action::None;
}

void GameClock::ParseTime(int32_t time) { nowtime = FromServerSeconds(time); }

std::string FormatTimer(GameTime t) { return Printf("%d/%u/%u", Split(t)); }

std::string FormatSlashDateTime(GameTime t) {
    return Printf("%04d/%02u/%02u/%02ld:%02ld:%02ld", Split(t));
}

std::string FormatSlashDate(GameTime t) { return Printf("%04d/%02u/%02u", Split(t)); }

std::string FormatDashParts(GameTime t) { return Printf("%d-%u-%u-%ld-%ld-%ld", Split(t)); }

std::optional<GameTime> ParseDashParts(std::string_view text, std::string* error) {
    std::vector<int64_t> values;
    for (std::string_view part : core::Split(text, '-')) {
        int64_t v = 0;
        if (!ReadInt(part, v)) {
            if (error)
                *error = "\"" + std::string(text) + "\": part " +
                         std::to_string(values.size() + 1) + " is not a whole number";
            return std::nullopt;
        }
        values.push_back(v);
    }
    if (values.size() != 6) {
        if (error)
            *error = "\"" + std::string(text) +
                     "\": expected six numbers separated by \"-\", found " +
                     std::to_string(values.size());
        return std::nullopt;
    }
    auto t = Make(values[0], values[1], values[2], values[3], values[4], values[5]);
    if (!t && error) *error = "\"" + std::string(text) + "\" is not a real date and time";
    return t;
}

std::string FormatDefaultDateTime(GameTime t) {
    return Printf("%d/%u/%u %ld:%02ld:%02ld", Split(t));
}

std::string FormatMinuteText(GameTime t) { return Printf("%04d-%02u-%02u %02ld:%02ld", Split(t)); }

std::optional<GameTime> ParseMinuteText(std::string_view text) {
    // yyyy-MM-dd HH:mm, optionally :ss
    if (text.size() != 16 && text.size() != 19) return std::nullopt;
    auto num = [&](std::size_t at, std::size_t n, int64_t& out) {
        return ReadInt(text.substr(at, n), out);
    };
    int64_t y, mo, d, h, mi, s = 0;
    // The length test above keeps these fixed positions inside the text; s stays 0 for the
    // 16-character form.
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':') return std::nullopt;
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi))
        return std::nullopt;
    if (text.size() == 19 && (text[16] != ':' || !num(17, 2, s))) return std::nullopt;
    return Make(y, mo, d, h, mi, s);
}

}  // namespace cloud
