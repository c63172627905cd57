#pragma once
#include <sys/types.h>

namespace tessaly {

// A process held by a descriptor (a pidfd): while it is held, the process's number cannot stand
// for another process, so that what was checked of it is what is signalled or waited for.
class ProcessDescriptor {
public:
    explicit ProcessDescriptor(pid_t pid);
    ~ProcessDescriptor();
    ProcessDescriptor(const ProcessDescriptor&) = delete;
    ProcessDescriptor& operator=(const ProcessDescriptor&) = delete;

    // False when the process was gone, or the kernel has no process descriptors (before 5.3).
    bool Held() const { return fd_ >= 0; }
    // The errno of a process that is not held.
    int Error() const { return error_; }

    // Sends `signal` to the process; false when it had ended.
    bool Signal(int signal) const;
    // Waits up to `milliseconds` for the process to end; true when it ended.
    bool EndsWithin(int milliseconds) const;

private:
    int fd_ = -1;
    int error_ = 0;
};

} // namespace tessaly
