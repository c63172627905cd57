#include "desktop/wallpaper/ProcessDescriptor.h"

#include <cerrno>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tessaly {

// Through syscall(): Debian 12's <sys/pidfd.h> declares its functions without C linkage.
ProcessDescriptor::ProcessDescriptor(pid_t pid) {
    fd_ = pid > 0 ? static_cast<int>(syscall(SYS_pidfd_open, pid, 0)) : -1;
    error_ = fd_ < 0 ? (pid > 0 ? errno : ESRCH) : 0;
}

ProcessDescriptor::~ProcessDescriptor() {
    if (fd_ >= 0)
        close(fd_);
}

bool ProcessDescriptor::Signal(int signal) const {
    return fd_ >= 0 && syscall(SYS_pidfd_send_signal, fd_, signal, nullptr, 0) == 0;
}

bool ProcessDescriptor::EndsWithin(int milliseconds) const {
    if (fd_ < 0)
        return false;
    pollfd ended{fd_, POLLIN, 0};
    int ready;
    while ((ready = poll(&ended, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    return ready > 0;
}

} // namespace tessaly
