/*
 * Hands the arguments after the program's name to RunCommand and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "server/commands.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return server::RunCommand(args, std::cout, std::cerr);
}
