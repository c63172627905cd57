#include "app/CommandLine.h"

#include <utility>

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

ToolkitCommandLine::ToolkitCommandLine(const char* argv0, std::string platform)
    : name_(argv0 != nullptr && argv0[0] != '\0' ? argv0 : "tessaly"),
      platform_(std::move(platform)) {
    argv_[0] = name_.data();
    if (!platform_.empty()) {
        argv_[1] = platformOption_.data();
        argv_[2] = platform_.data();
        argc_ = 3;
    }
}

} // namespace tessaly
