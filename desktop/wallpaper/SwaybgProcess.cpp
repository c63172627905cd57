#include "desktop/wallpaper/SwaybgProcess.h"

#include "desktop/wallpaper/ProcessDescriptor.h"

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace tessaly {

namespace {

std::string ProcFile(pid_t pid, const char* name) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The arguments the process was started with, from /proc/PID/cmdline (NUL after each).
std::vector<std::string> CommandLine(pid_t pid) {
    const std::string cmdline = ProcFile(pid, "cmdline");
    std::vector<std::string> arguments;
    std::size_t start = 0;
    for (std::size_t end; (end = cmdline.find('\0', start)) != std::string::npos; start = end + 1)
        arguments.push_back(cmdline.substr(start, end - start));
    return arguments;
}

// The "Uid:" line of /proc/PID/status: real, effective, saved and file system user.
bool RunsAsThisUser(pid_t pid) {
    std::istringstream status(ProcFile(pid, "status"));
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Uid:", 0) == 0) {
            std::istringstream ids(line.substr(4));
            long real = -1, effective = -1;
            return ids >> real >> effective && real == static_cast<long>(getuid()) &&
                   effective == static_cast<long>(getuid());
        }
    return false;
}

bool NamedSwaybg(const std::string& program) {
    const std::size_t slash = program.rfind('/');
    return program.substr(slash == std::string::npos ? 0 : slash + 1) == "swaybg";
}

} // namespace

std::vector<std::string> SwaybgArguments(const std::string& bmpPath) {
    return {"swaybg", "-o", "*", "-i", bmpPath, "-m", "stretch"};
}

bool IsOurSwaybg(pid_t pid, const std::string& bmpPath) {
    if (pid <= 0 || !RunsAsThisUser(pid))
        return false;
    const std::vector<std::string> arguments = CommandLine(pid);
    if (arguments.empty() || !NamedSwaybg(arguments[0]))
        return false;
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-i" && arguments[i + 1] == bmpPath)
            return true;
    return false;
}

bool StopOurSwaybg(pid_t pid, const std::string& bmpPath) {
    const ProcessDescriptor process(pid);
    if (!process.Held()) // gone, or a kernel before 5.3, where the check and the signal are apart
        return process.Error() == ENOSYS && IsOurSwaybg(pid, bmpPath) && kill(pid, SIGTERM) == 0;
    return IsOurSwaybg(pid, bmpPath) && process.Signal(SIGTERM);
}

} // namespace tessaly
