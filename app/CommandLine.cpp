#include "app/CommandLine.h"

namespace tessaly {

std::string FirstArgument(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i] != nullptr && argv[i][0] != '\0')
            return argv[i];
    return {};
}

bool IsBackgroundSwitch(const std::string& argument) {
    return argument == "/s" || argument == "/S";
}

bool IsAcceptedArgument(const std::string& argument) {
    return argument.empty() || IsBackgroundSwitch(argument);
}

ToolkitCommandLine::ToolkitCommandLine(const char* argv0)
    : name_(argv0 != nullptr && argv0[0] != '\0' ? argv0 : "tessaly") {
    argv_[0] = name_.data();
}

} // namespace tessaly
