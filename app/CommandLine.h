#pragma once
// The program's command line: only the first argument counts.

#include <string>

namespace tessaly {

// The first argument after the program path that is not empty; empty when there is none.
// (An empty argument stands where the Windows rules would skip a pair of quotes.)
std::string FirstArgument(int argc, char** argv);

// "/s" or "/S", exactly: the background run is asked for.
bool IsBackgroundSwitch(const std::string& argument);

// No argument, "/s" or "/S": anything else is refused.
bool IsAcceptedArgument(const std::string& argument);

// The command line handed to the widget toolkit: the program's name, and the platform the
// program chose for it (see QtPlatformFor), nothing else. The toolkit takes options of its own
// from its command line (-platform, -display, -style, -reverse, ...) and acts on them, or
// aborts, before the program has looked at its argument; the user's arguments are the
// program's alone. Must outlive the toolkit's application object, which keeps the references
// it is given.
class ToolkitCommandLine {
public:
    // `argv0` is the program's own argv[0]; a missing or empty one becomes "tessaly". A
    // `platform` that is not empty is passed as "-platform <platform>".
    explicit ToolkitCommandLine(const char* argv0, std::string platform = {});
    ToolkitCommandLine(const ToolkitCommandLine&) = delete;
    ToolkitCommandLine& operator=(const ToolkitCommandLine&) = delete;

    int& Argc() { return argc_; }
    char** Argv() { return argv_; }

private:
    std::string name_;
    std::string platformOption_ = "-platform";
    std::string platform_;
    int argc_ = 1;
    char* argv_[4] = {nullptr, nullptr, nullptr, nullptr};
};

} // namespace tessaly
