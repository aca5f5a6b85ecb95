#pragma once
// Command scripts for the headless driver, one command a line, "#" starts a comment:
//   click PATH | press X Y | type PATH TEXT | toggle PATH on|off | pick PATH INDEX
//   wait SECONDS | frames N | settle [SECONDS] | wait-until PATH active|inactive [SECONDS]
//   screenshot FILE
//   expect-text PATH TEXT | expect-contains PATH TEXT | expect-active PATH | expect-inactive PATH
// A PATH or TEXT holding spaces may be put in double quotes; in TEXT, \n is a line break.
// A failure stops the script and names the line, the path and what was found.
#include <ostream>
#include <string>

#include "engine/driver.hpp"

namespace engine {

// A script also ends when the game asks to quit (`quit` set, `line` the command that
// quit); it fails when commands were left.
struct ScriptResult {
    bool ok = true;
    bool quit = false;
    int line = 0;
    std::string message;
};

ScriptResult RunScript(Driver& driver, const std::string& text, const std::string& label);

}  // namespace engine
