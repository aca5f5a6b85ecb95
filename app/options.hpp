#pragma once
// The command line of `xiuxian`.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool headless = false;
    std::string script;      // --script FILE: run a driver script and exit (in a hidden window
                             // unless --headless, so its screenshots are real)
    std::string dataFolder;  // --data DIR
    std::optional<std::uint64_t> seed;  // --seed N
    std::string clock;                  // --clock "yyyy-MM-dd HH:mm:ss": device clock at start
    std::string server;                 // --server URL: role server base address
    std::string caFile;                 // --ca FILE: trusted certificate of the role server
    std::string
        fixedAccounts;       // --fixed-accounts FILE: {"account": "password"} of the shared records
    std::string resources;   // --resources DIR
    std::string screen;      // --screen NAME: the first screen (default: build index 0)
    std::string deviceId;    // --device-id ID: device identifier override
    std::string font;        // --font FILE (the window)
    std::string screenshot;  // --screenshot FILE (the window)
    bool help = false;
};

// Parses argv; none with the reason on a bad command line.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);
std::string Usage();

}  // namespace app
