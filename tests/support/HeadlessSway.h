#pragma once
// A headless sway for one test: Wayland only (no XWayland, no DISPLAY), in a runtime folder of
// its own, on the socket name it finds free there, with as many virtual outputs as the test
// asks for. Stopped with the object, or with the test's process when that ends without
// destroying it. Run as the user nobody when the test runs as root (sway refuses root); its
// clients, the program and the tools below, connect to its socket by its full path. The swaybg
// that sway starts for a background is detached from it, and so left to init: a test that looks
// for it below itself, or must not leave it behind, makes an OrphanAdopter("swaybg")
// (tests/e2e/desktop/ProcessTree.h) before the sway.
//
//   HeadlessSway sway({"output HEADLESS-1 mode 1280x720"});
//   if (!sway.Running()) GTEST_SKIP() << sway.Problem();
//   environment.insert(sway.ClientEnvironment());   // WAYLAND_DISPLAY, SWAYSOCK
//   sway.Swaymsg({"output", "HEADLESS-1", "scale", "2"});
//   sway.Click({100, 200});                          // layout coordinates

#include "tests/support/VirtualPointer.h"

#include <QJsonDocument>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <string>

class HeadlessSway {
public:
    // `config`: lines of sway's configuration after "xwayland disable" (output modes, ...);
    // `outputs`: how many headless outputs, HEADLESS-1 to HEADLESS-<outputs>.
    explicit HeadlessSway(const QStringList& config = {}, int outputs = 1);
    ~HeadlessSway();
    HeadlessSway(const HeadlessSway&) = delete;
    HeadlessSway& operator=(const HeadlessSway&) = delete;

    bool Running() const { return problem_.empty(); }
    // Why sway does not run here (not installed, no user to run it as, did not start).
    const std::string& Problem() const { return problem_; }
    qint64 ProcessId() const { return process_.processId(); }

    // The full path of the Wayland socket, for WAYLAND_DISPLAY.
    const QString& WaylandSocket() const { return waylandSocket_; }
    // The path of the IPC socket, for SWAYSOCK.
    const QString& IpcSocket() const { return ipcSocket_; }
    // What a client of this sway needs: WAYLAND_DISPLAY and SWAYSOCK.
    QProcessEnvironment ClientEnvironment() const;

    // Runs swaymsg with `arguments` against this sway; its standard output, and in `succeeded`
    // whether it ended with status 0.
    QByteArray Swaymsg(const QStringList& arguments, bool* succeeded = nullptr) const;
    // swaymsg -t <type> (get_tree, get_outputs, get_seats, ...), parsed; empty on a failure.
    QJsonDocument Query(const QString& type) const;

    // Clicks the left button at `point` of the layout (an output's rectangle in get_outputs),
    // through the seat's cursor; the first click gives the seat a pointer (see VirtualPointer).
    bool Click(QPoint point);
    // Runs `program` (grim, ...) as a client of this sway; whether it ended with status 0.
    bool RunClient(const QString& program, const QStringList& arguments) const;

private:
    bool WriteConfig(const QStringList& config, bool asNobody);
    bool WaitForSockets();

    QTemporaryDir runtime_, configDir_;
    QProcess process_;
    QString waylandSocket_, ipcSocket_;
    std::unique_ptr<VirtualPointer> pointer_;
    std::string problem_;
};
