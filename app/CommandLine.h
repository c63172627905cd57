#pragma once
// The program's command line: only the first argument counts.

#include <string>

// The first argument after the program path that is not empty; empty when there is none.
// (An empty argument stands where the Windows rules would skip a pair of quotes.)
std::string FirstArgument(int argc, char** argv);

// "/s" or "/S", exactly: the background run is asked for.
bool IsBackgroundSwitch(const std::string& argument);

// No argument, "/s" or "/S": anything else is refused.
bool IsAcceptedArgument(const std::string& argument);
