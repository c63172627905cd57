#pragma once
// A sway of the test's own on the headless backend, in a runtime folder of its own, run as an
// unprivileged user when the tests run as root (sway refuses root). It ends with the test, and
// so do the swaybg processes that it or the test's backends leave behind, adopted by the test.

#include "tests/e2e/desktop/ProcessTree.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

class HeadlessSway {
public:
    // `config` is sway's configuration; `outputs` headless outputs are made, HEADLESS-1 on.
    explicit HeadlessSway(const QByteArray& config = "output * bg #000000 solid_color\n",
                          int outputs = 1);
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    // sway's IPC socket, for SWAYSOCK; empty when sway did not start.
    const QString& Socket() const { return socket_; }
    // The compositor's socket as an absolute path, for WAYLAND_DISPLAY.
    const QString& WaylandSocket() const { return wayland_; }
    // Why sway did not start.
    const std::string& Problem() const { return problem_; }
    // Whether the processes that the test's backends detach come back below the test.
    bool AdoptsOrphans() const { return adopter_.Active(); }

private:
    bool WaitForSockets();

    // sway starts swaybg through a second fork, which leaves it to init: adopted here instead,
    // it stays below the test.
    OrphanAdopter adopter_;
    QTemporaryDir runtime_, config_;
    QProcess process_;
    QString socket_, wayland_;
    std::string problem_;
};
