// Starts a program with the given arguments in the current folder, waits until it maps a window
// of its own on the display of $DISPLAY, ends it, and prints the time from the start to the
// mapping in milliseconds. Exits with 1 when no window came within ten seconds.
//   window_open_bench <program> [arguments...]

#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_open_bench <program> [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "window_open_bench: no X display\n");
        return 2;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const auto start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, argv[1], nullptr, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "window_open_bench: cannot start %s\n", argv[1]);
        return 2;
    }
    bool mapped = false;
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!mapped && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        if (XPending(display) == 0 && poll(&connection, 1, 100) <= 0)
            continue;
        XEvent event;
        XNextEvent(display, &event);
        mapped = event.type == MapNotify;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    if (!mapped)
        return 1;
    std::printf("%.1f\n", ms);
    return 0;
}
