#include "desktop/wallpaper/DetachedProcess.h"

#include "desktop/wallpaper/ProcessDescriptor.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <linux/close_range.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tessaly {

namespace {

// Between fork and exec only async-signal-safe calls are made: the other threads of this
// process may hold any lock at the fork.
void WriteAll(int fd, const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Reads up to `size` bytes, until the pipe's last writer has closed it; how many came.
std::size_t ReadAll(int fd, void* data, std::size_t size) {
    char* bytes = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = read(fd, bytes + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

// In the grandchild: a session of its own, the streams on /dev/null, the signals at their
// defaults, then the program. When exec fails, its errno goes up the pipe, which exec would
// have closed.
[[noreturn]] void ExecDetached(const char* path, char* const argv[], int failurePipe) {
    setsid();
    const int null = open("/dev/null", O_RDWR);
    if (null < 0) {
        const int error = errno;
        WriteAll(failurePipe, &error, sizeof error);
        _exit(127);
    }
    for (int fd = 0; fd < 3; ++fd)
        if (fd != null)
            dup2(null, fd);
    if (null > 2)
        close(null);
    // Nothing else of this process's stays open in the program (the pipe closes at exec). An
    // older kernel without the flag leaves the descriptors as they are.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigaction(SIGXFSZ, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path, argv, environ);
    const int error = errno;
    WriteAll(failurePipe, &error, sizeof error);
    _exit(127);
}

std::string SystemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Whether /proc shows the process as ended: gone, or a zombie that its parent has not
// collected yet.
bool ShownEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    const std::size_t close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] == 'Z' ||
           line[close + 2] == 'X';
}

} // namespace

DetachedStart StartDetached(const std::string& path, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pidPipe[2], failurePipe[2];
    if (pipe2(pidPipe, O_CLOEXEC) != 0)
        return {-1, SystemError("cannot make a pipe", errno)};
    if (pipe2(failurePipe, O_CLOEXEC) != 0) {
        const int error = errno;
        close(pidPipe[0]);
        close(pidPipe[1]);
        return {-1, SystemError("cannot make a pipe", error)};
    }
    const pid_t child = fork();
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0)
            ExecDetached(path.c_str(), argv.data(), failurePipe[1]);
        WriteAll(pidPipe[1], &grandchild, sizeof grandchild);
        _exit(grandchild < 0 ? 1 : 0);
    }
    const int forkError = errno;
    close(pidPipe[1]);
    close(failurePipe[1]);
    pid_t pid = -1;
    int execError = 0;
    std::size_t failed = 0;
    if (child > 0) {
        if (ReadAll(pidPipe[0], &pid, sizeof pid) != sizeof pid)
            pid = -1;
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
        // Ends when the program was executed, closing the pipe, or when it could not be.
        failed = ReadAll(failurePipe[0], &execError, sizeof execError);
    }
    close(pidPipe[0]);
    close(failurePipe[0]);
    if (child < 0)
        return {-1, SystemError("cannot fork", forkError)};
    if (pid <= 0)
        return {-1, "cannot fork a second time"};
    if (failed == sizeof execError)
        return {-1, SystemError("cannot execute " + path, execError)};
    return {pid, {}};
}

bool EndsWithin(pid_t pid, int milliseconds) {
    const ProcessDescriptor process(pid);
    if (process.Held())
        return process.EndsWithin(milliseconds);
    if (process.Error() == ESRCH)
        return true;
    // A kernel without process descriptors: look once the time is up.
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return ShownEnded(pid);
}

} // namespace tessaly
