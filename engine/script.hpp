#pragma once
// Command scripts for the headless driver, one command a line, "#" starts a comment:
//   click PATH | type PATH TEXT | toggle PATH on|off | pick PATH INDEX
//   wait SECONDS | frames N | settle [SECONDS] | wait-until PATH active|inactive [SECONDS]
//   screenshot FILE
//   expect-text PATH TEXT | expect-contains PATH TEXT | expect-active PATH | expect-inactive PATH
// A PATH or TEXT holding spaces may be put in double quotes; in TEXT, \n is a line break.
// A failure stops the script and names the line, the path and what was found.
#include <ostream>
#include <string>

#include "engine/driver.hpp"

namespace engine {

struct ScriptResult {
    bool ok = true;
    int line = 0;
    std::string message;
};

ScriptResult RunScript(Driver& driver, const std::string& text, const std::string& label);

}  // namespace engine
