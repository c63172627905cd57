#include "tests/e2e/desktop/ProcessTree.h"

#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

struct Entry {
    pid_t parent = 0;
    std::string name;
};

// Every process's parent and name. The name in /proc/PID/stat is in parentheses and may hold
// blanks and parentheses itself: the parent is the second field after the last ')'.
std::map<pid_t, Entry> AllProcesses() {
    std::map<pid_t, Entry> processes;
    DIR* proc = opendir("/proc");
    if (!proc)
        return processes;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0')
            continue;
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string line;
        if (!std::getline(stat, line))
            continue; // ended meanwhile
        const std::size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        long parent = 0;
        if (rest >> state >> parent)
            processes[static_cast<pid_t>(pid)] = {static_cast<pid_t>(parent),
                                                  line.substr(open + 1, close - open - 1)};
    }
    closedir(proc);
    return processes;
}

} // namespace

std::vector<pid_t> DescendantsNamed(pid_t root, const std::string& name) {
    const std::map<pid_t, Entry> processes = AllProcesses();
    std::vector<pid_t> below{root}, found;
    for (std::size_t i = 0; i < below.size(); ++i)
        for (const auto& [pid, entry] : processes)
            if (entry.parent == below[i]) {
                below.push_back(pid);
                if (entry.name == name)
                    found.push_back(pid);
            }
    return found;
}

OrphanAdopter::OrphanAdopter(std::string endedWithIt)
    : active_(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0), endedWithIt_(std::move(endedWithIt)) {}

OrphanAdopter::~OrphanAdopter() {
    if (!endedWithIt_.empty())
        EndAdopted(endedWithIt_);
    if (active_)
        prctl(PR_SET_CHILD_SUBREAPER, 0);
}

std::vector<pid_t> OrphanAdopter::EndAdopted(const std::string& name) {
    std::vector<pid_t> ended;
    for (const pid_t pid : DescendantsNamed(getpid(), name)) {
        // Only this process's own children can be collected; deeper ones go with them.
        if (kill(pid, SIGTERM) == 0 && waitpid(pid, nullptr, 0) == pid)
            ended.push_back(pid);
    }
    return ended;
}
