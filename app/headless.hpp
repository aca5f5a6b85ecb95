#pragma once
#include "app/options.hpp"

namespace app {

// Runs the game without a window: a driver script when one is given (exit code 0 when
// every line passed, 1 at the first failure), otherwise the frame loop in real time
// until the game asks to quit.
int RunHeadless(const Options& options);

}  // namespace app
