#pragma once
#include "app/options.hpp"

namespace engine {
class Runtime;
}

namespace app {

// Runs the game without a window: a driver script when one is given (exit code 0 when
// every line passed, 1 at the first failure), otherwise the frame loop in real time
// until the game asks to quit.
int RunHeadless(const Options& options);

class Platform;
// Loads the first screen (the option's, else build index 0) and runs the first frame,
// which comes before any input as on a device: Start hooks bind the screen's buttons.
// False, with the reason printed, when the screen cannot load.
bool StartFirstScreen(engine::Runtime& runtime, const Options& options);
// Runs the option's driver script: 0 when every line passed, 1 at the first failure,
// 2 when the script cannot be read.
int RunScriptFile(engine::Runtime& runtime, Platform& platform, const Options& options);

}  // namespace app
