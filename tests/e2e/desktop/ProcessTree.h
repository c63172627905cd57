#pragma once
// The processes that descend from one process, read from /proc, so that a test looks only at
// what it started itself while other work runs on the machine.

#include <string>
#include <sys/types.h>
#include <vector>

// The processes below `root` (its children, theirs, ...) whose name (/proc/PID/comm) is `name`.
std::vector<pid_t> DescendantsNamed(pid_t root, const std::string& name);

// While it lives, this process adopts the orphans of its descendants (PR_SET_CHILD_SUBREAPER),
// so that a daemon that a program it started left behind stays below it, where
// DescendantsNamed finds it, instead of moving to init. Made with a name, it ends the adopted
// processes of that name as it ends itself: made before a HeadlessSway, it ends the swaybg
// processes left after the sway has stopped.
class OrphanAdopter {
public:
    explicit OrphanAdopter(std::string endedWithIt = {});
    ~OrphanAdopter();
    OrphanAdopter(const OrphanAdopter&) = delete;
    OrphanAdopter& operator=(const OrphanAdopter&) = delete;

    bool Active() const { return active_; }
    // Ends the adopted processes named `name` and collects them; their pids.
    std::vector<pid_t> EndAdopted(const std::string& name);

private:
    bool active_ = false;
    std::string endedWithIt_;
};
