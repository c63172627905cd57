#include "tests/support/ChildProcess.h"

#include <sys/prctl.h>
#include <unistd.h>

void EndWithThisProcess(QProcess& process, int signal) {
    const pid_t parent = getpid();
    // Run in the child between fork and exec; the setting is kept across exec. A parent that
    // ended before it was made has left the child to another parent: it goes at once.
    process.setChildProcessModifier([parent, signal] {
        if (prctl(PR_SET_PDEATHSIG, signal) != 0 || getppid() != parent)
            _exit(127);
    });
}
