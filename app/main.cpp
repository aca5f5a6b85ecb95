/*
 * Parses the command line and starts the windowed or the headless run. A bad command line prints
 * the usage to stderr and exits with 2.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/headless.hpp"
#include "app/options.hpp"

namespace app {
// The window; a build without it runs headless only.
int RunWindow(const Options& options) __attribute__((weak));
}  // namespace app

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = app::ParseOptions(args, &error);
    if (!options) {
        std::fprintf(stderr, "xiuxian: %s\n%s", error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (options->help) {
        std::printf("%s", app::Usage().c_str());
        return 0;
    }
    // RunWindow is null when no window is linked, and the headless run then takes over.
    if (options->headless || !app::RunWindow) return app::RunHeadless(*options);
    return app::RunWindow(*options);
}
