#pragma once
// Programs that outlive this one: each in a session of its own, with its standard streams on
// /dev/null, and a child of init (or of the subreaper above this process) from the start, so
// that this process never waits for it and its end leaves no zombie here.

#include <string>
#include <sys/types.h>
#include <vector>

namespace tessaly {

struct DetachedStart {
    pid_t pid = -1;      // the started program; -1 when it was not started
    std::string failure; // why it was not started
};

// Starts the program at `path` with `arguments` (the first one the name it runs under) and the
// environment of this process, through two forks: the first child starts the program and ends
// at once. A program that cannot be executed is a failure with the system's reason. SIGXFSZ,
// which this program ignores, and the signal mask are back at their defaults in the program.
DetachedStart StartDetached(const std::string& path, const std::vector<std::string>& arguments);

// Waits up to `milliseconds` for the process `pid` to end; true when it ended (or was gone).
bool EndsWithin(pid_t pid, int milliseconds);

} // namespace tessaly
