/*
 * Runs a text script against a Driver, one command a line. Each line is trimmed, split into a
 * command word and its rest, and the rest is cut up by helpers that differ in where a path with
 * blanks may stand. The loop stops at the first bad usage, failed command or unmet expectation,
 * and also when the game asks to quit. The result carries the line number and a message for
 * whichever of these ended the run.
 */
#include "engine/script.hpp"

#include "engine/services/platform.hpp"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

// Returns a view into the same text, so it is valid only as long as that text is. The carriage
// return of a CRLF line goes too.
std::string_view TrimView(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Knows three escapes: a backslash before n, before a quote and before another backslash. Before
// any other character the backslash stays, as does a lone one at the end of the text.
std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[i + 1];
            if (n == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (n == '\\' || n == '"') {
                out += n;
                ++i;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Takes one argument: a double-quoted text, or up to the next blank.
bool TakeArg(std::string_view& rest, std::string& out) {
    // Whatever is taken is also cut from rest, so the caller can read the next argument from it.
    // An empty rest means there is no argument.
    rest = TrimView(rest);
    if (rest.empty()) return false;
    if (rest.front() == '"') {
        size_t i = 1;
        std::string raw;
        for (; i < rest.size(); ++i) {
            // Copies an escape as a pair, so that an escaped quote does not end the text. Decoding
            // is left to Unescape, once the closing quote is found.
            if (rest[i] == '\\' && i + 1 < rest.size()) {
                raw += rest[i];
                raw += rest[i + 1];
                ++i;
                continue;
            }
            if (rest[i] == '"') break;
            raw += rest[i];
        }
        // The closing quote is missing.
        if (i >= rest.size()) return false;
        out = Unescape(raw);
        rest.remove_prefix(i + 1);
        return true;
    }
    size_t blank = rest.find_first_of(" \t");
    // A bare word is taken as it stands; escapes are decoded only inside quotes.
    out = std::string(rest.substr(0, blank));
    rest = blank == std::string_view::npos ? std::string_view{} : rest.substr(blank);
    return true;
}

// The rest of the line as one argument (quotes optional).
std::string RestArg(std::string_view rest) {
    rest = TrimView(rest);
    // The quotes go only as a pair; the length test keeps a single quote character from counting
    // as both. Escapes are decoded either way.
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"')
        rest = rest.substr(1, rest.size() - 2);
    return Unescape(rest);
}

// "PATH VALUE" where the path may hold spaces: the value is the last word.
bool SplitLast(std::string_view rest, std::string& path, std::string& value) {
    rest = TrimView(rest);
    // For "Canvas/My Toggle on" the path is "Canvas/My Toggle" and the value "on". A single word
    // has no blank to split at and fails.
    size_t blank = rest.find_last_of(" \t");
    if (blank == std::string_view::npos) return false;
    path = RestArg(rest.substr(0, blank));
    value = std::string(TrimView(rest.substr(blank + 1)));
    return !path.empty() && !value.empty();
}

// Takes the last blank-separated word off the end; empty when there is none.
std::string TakeLastWord(std::string_view& rest) {
    // Made to be called repeatedly, peeling words from the right: "My Node 10 20" gives 20, then
    // 10, and leaves "My Node" as the path.
    rest = TrimView(rest);
    size_t blank = rest.find_last_of(" \t");
    if (blank == std::string_view::npos) {
        std::string word(rest);
        rest = {};
        return word;
    }
    std::string word(rest.substr(blank + 1));
    rest = TrimView(rest.substr(0, blank));
    return word;
}

// The whole string must be used up, so "1.5" is refused for an int and "5x" for any type. In such
// cases out may already hold the part that was read, so it counts only when the result is true.
template <class N>
bool ReadNumber(const std::string& s, N& out) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Shows a line break as \n so that a quoted text stays on one line of the message.
std::string Quote(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

}  // namespace

// The script and its label come in as text, so reading the file is up to the caller. Commands run
// in order against the same driver, each starting from the state the last one left.
ScriptResult RunScript(Driver& driver, const std::string& text, const std::string& label) {
    ScriptResult result;
    int lineNo = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t nl = text.find('\n', start);
        std::string_view line(text.data() + start,
                              (nl == std::string::npos ? text.size() : nl) - start);
        // A last line without a newline moves start past the end, which ends the loop. Blank and
        // comment lines are counted too, so lineNo matches the file.
        start = nl == std::string::npos ? text.size() + 1 : nl + 1;
        ++lineNo;
        line = TrimView(line);
        if (line.empty() || line.front() == '#') continue;

        size_t blank = line.find_first_of(" \t");
        std::string command(line.substr(0, blank));
        std::string_view rest =
            blank == std::string_view::npos ? std::string_view{} : line.substr(blank);
        std::string error;
        bool ok = true;
        // Only records the failure; each caller must break out of the loop itself. The message
        // repeats the trimmed line and puts the reason below it.
        auto fail = [&](std::string message) {
            result.ok = false;
            result.line = lineNo;
            result.message =
                label + ":" + std::to_string(lineNo) + ": " + std::string(line) + "\n  " + message;
        };

        if (command == "click") {
            ok = driver.Click(RestArg(rest), &error);
        } else if (command == "press") {
            std::string_view words = TrimView(rest);
            // Y is taken before X because words come off the right end; swapping the two would
            // swap the coordinates.
            std::string ys = TakeLastWord(words), xs = TakeLastWord(words);
            double x = 0, y = 0;
            // Anything left after two words is refused. The finite test is needed because
            // from_chars also accepts "inf" and "nan".
            if (!TrimView(words).empty() || !ReadNumber(xs, x) || !ReadNumber(ys, y) ||
                !std::isfinite(x) || !std::isfinite(y)) {
                fail("usage: press X Y");
                break;
            }
            ok = driver.Press(static_cast<float>(x), static_cast<float>(y), &error);
        } else if (command == "tap") {
            ok = driver.Tap(RestArg(rest), &error);
        } else if (command == "drag") {
            // PATH X Y; the path may hold spaces.
            std::string_view words = TrimView(rest);
            std::string ys = TakeLastWord(words), xs = TakeLastWord(words);
            const std::string path = RestArg(words);
            double x = 0, y = 0;
            if (path.empty() || !ReadNumber(xs, x) || !ReadNumber(ys, y) || !std::isfinite(x) ||
                !std::isfinite(y)) {
                fail("usage: drag PATH X Y");
                break;
            }
            ok = driver.Drag(path, static_cast<float>(x), static_cast<float>(y), &error);
        } else if (command == "type") {
            std::string path;
            // The path comes first here, so one with blanks needs quotes; the rest of the line is
            // the text, blanks included. With type "My Field" hello world the text is "hello
            // world". No text at all is allowed and types an empty one.
            if (!TakeArg(rest, path)) {
                fail("usage: type PATH TEXT");
                break;
            }
            ok = driver.Type(path, RestArg(rest), &error);
        } else if (command == "toggle") {
            std::string path, value;
            if (!SplitLast(rest, path, value) || (value != "on" && value != "off")) {
                fail("usage: toggle PATH on|off");
                break;
            }
            ok = driver.SetToggle(path, value == "on", &error);
        } else if (command == "pick") {
            std::string path, value;
            int index = 0;
            // The index must be a whole number, but its range is not checked here: a negative one
            // goes on to the driver.
            if (!SplitLast(rest, path, value) || !ReadNumber(value, index)) {
                fail("usage: pick PATH INDEX");
                break;
            }
            ok = driver.Pick(path, index, &error);
        } else if (command == "wait") {
            double seconds = 0;
            std::string v = RestArg(rest);
            if (!ReadNumber(v, seconds) || seconds < 0 || !std::isfinite(seconds)) {
                fail("usage: wait SECONDS");
                break;
            }
            driver.Seconds(seconds);
        } else if (command == "frames") {
            int frames = 0;
            std::string v = RestArg(rest);
            if (!ReadNumber(v, frames) || frames < 0) {
                fail("usage: frames N");
                break;
            }
            driver.Frames(frames);
        } else if (command == "settle") {
            double seconds = Driver::kSettleBoundSeconds;
            std::string v = RestArg(rest);
            // Without an argument the driver's own bound applies. A given one must not be shorter
            // than the quiet time, or it would run out before quiet could be established.
            if (!v.empty() && (!ReadNumber(v, seconds) || !std::isfinite(seconds) ||
                               seconds < Driver::kQuietSeconds)) {
                fail("usage: settle [SECONDS], at least 1 second");
                break;
            }
            ok = driver.Settle(seconds, &error);
        } else if (command == "wait-until") {
            // PATH active|inactive [SECONDS]; the path may hold spaces.
            std::string_view words = TrimView(rest);
            std::string last = TakeLastWord(words), path, state;
            double seconds = Driver::kDefaultBoundSeconds;
            bool usable = true;
            // The seconds are optional, so the last word decides. In "Canvas/Box active 5" the 5
            // is no state, so it is read as seconds and the next word becomes the state; in
            // "Canvas/Box active" the default bound stays. A last word that is neither makes the
            // line unusable.
            if (last != "active" && last != "inactive") {
                usable = ReadNumber(last, seconds) && std::isfinite(seconds) && seconds >= 0;
                last = TakeLastWord(words);
            }
            state = last;
            path = RestArg(words);
            if (!usable || path.empty() || (state != "active" && state != "inactive")) {
                fail("usage: wait-until PATH active|inactive [SECONDS]");
                break;
            }
            ok = driver.WaitUntilActive(path, state == "active", seconds, &error);
        } else if (command == "screenshot") {
            std::string file = RestArg(rest);
            if (file.empty()) {
                fail("usage: screenshot FILE");
                break;
            }
            ok = driver.Screenshot(file, &error);
        } else if (command == "expect-text" || command == "expect-contains") {
            std::string path;
            if (!TakeArg(rest, path)) {
                fail("usage: " + command + " PATH TEXT");
                break;
            }
            // May be empty: expect-text then demands an empty text, while expect-contains is met
            // by any text that can be read.
            std::string expected = RestArg(rest);
            auto actual = driver.ReadText(path, &error);
            if (!actual) {
                ok = false;
            } else if (command == "expect-text" ? *actual != expected
                                                : actual->find(expected) == std::string::npos) {
                ok = false;
                error = "path " + Quote(path) + ": expected " +
                        (command == "expect-text" ? "" : "to contain ") + Quote(expected) +
                        ", actual " + Quote(*actual);
            }
        } else if (command == "expect-active" || command == "expect-inactive") {
            std::string path = RestArg(rest);
            auto active = driver.IsActive(path, &error);
            bool want = command == "expect-active";
            // No answer is a failure for both commands, so expect-inactive does not pass just
            // because the driver could not tell the state of the path.
            if (!active) {
                ok = false;
            } else if (*active != want) {
                ok = false;
                error = "path " + Quote(path) + ": expected " + (want ? "active" : "inactive") +
                        ", actual " + (*active ? "active" : "inactive");
            }
        } else {
            fail("unknown command \"" + command + "\"");
            break;
        }
        // Failures of the driver and unmet expectations meet here, so the branches above only set
        // ok and error; usage errors have already left the loop.
        if (!ok) {
            fail(error);
            break;
        }
        // The game asked to quit: the run ends here, as the app's loop ends. Commands
        // after this line can no longer run, which is a failure of the script.
        if (QuitRequest* quit = driver.runtime().services().quit; quit && quit->Requested()) {
            // Set even when the run also counts as failed below, so a caller has to look at ok as
            // well as quit.
            result.quit = true;
            result.line = lineNo;
            int left = 0;
            // start already points at the next line. Only lines that would have run are counted,
            // so trailing blanks and comments after the quitting command do no harm.
            for (size_t at = start; at < text.size();) {
                size_t end = text.find('\n', at);
                std::string_view next = TrimView(std::string_view(
                    text.data() + at, (end == std::string::npos ? text.size() : end) - at));
                if (!next.empty() && next.front() != '#') ++left;
                at = end == std::string::npos ? text.size() : end + 1;
            }
            if (left > 0) {
                fail("the game quit here; " + std::to_string(left) +
                     " command(s) after this line did not run");
            } else {
                // A quit on the last command is a normal end: ok is left alone and the message
                // only tells where it happened.
                result.message = label + ":" + std::to_string(lineNo) + ": the game quit";
            }
            break;
        }
    }
    return result;
}

}  // namespace engine
