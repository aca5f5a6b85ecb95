/*
 * Turns the argument list into an Options value in one pass from left to right. Flags, options
 * with a text value and the numeric seed are tried in turn, and the first bad argument ends the
 * parse with a reason.
 */
#include "app/options.hpp"

#include <charconv>

namespace app {

std::string Usage() {
    return "usage: xiuxian [--headless] [--script FILE] [--data DIR] [--seed N]\n"
           "               [--clock \"yyyy-MM-dd HH:mm:ss\"] [--server URL] [--ca FILE]\n"
           "               [--fixed-accounts FILE]\n"
           "               [--resources DIR] [--screen NAME] [--device-id ID]\n"
           "               [--font FILE] [--screenshot FILE]\n";
}

// A repeated option keeps its last value. Help does not stop the parse, so a bad argument after it
// still fails.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options o;
    auto fail = [&](std::string message) -> std::optional<Options> {
        if (error) *error = std::move(message);
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands and moves i past it. In "--script --headless" the
        // script is therefore named "--headless" and the flag stays off.
        auto value = [&](std::string& out) -> bool {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        if (a == "--headless") {
            o.headless = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        std::string* target = a == "--script"           ? &o.script
                              : a == "--data"           ? &o.dataFolder
                              : a == "--clock"          ? &o.clock
                              : a == "--server"         ? &o.server
                              : a == "--ca"             ? &o.caFile
                              : a == "--fixed-accounts" ? &o.fixedAccounts
                              : a == "--resources"      ? &o.resources
                              : a == "--screen"         ? &o.screen
                              : a == "--device-id"      ? &o.deviceId
                              : a == "--font"           ? &o.font
                              : a == "--screenshot"     ? &o.screenshot
                                                        : nullptr;
        if (target) {
            // The name a still refers to the option after i has moved, because it is bound to the
            // element and not to the index.
            if (!value(*target)) return fail(a + " needs a value");
            continue;
        }
        if (a == "--seed") {
            std::string v;
            if (!value(v)) return fail("--seed needs a value");
            std::uint64_t n = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // Both tests are needed: ec catches text without leading digits and numbers too large,
            // and p catches leftovers, as in "12x", where parsing stops at the x. A minus sign is
            // refused as well, since n is unsigned.
            if (ec != std::errc() || p != v.data() + v.size())
                return fail("--seed \"" + v + "\" is not a whole number");
            o.seed = n;
            continue;
        }
        return fail("unknown option \"" + a + "\"");
    }
    return o;
}

}  // namespace app
