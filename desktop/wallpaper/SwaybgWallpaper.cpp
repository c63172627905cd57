#include "desktop/wallpaper/SwaybgWallpaper.h"

#include "desktop/wallpaper/DetachedProcess.h"
#include "desktop/wallpaper/PidFile.h"
#include "desktop/wallpaper/SwaybgProcess.h"
#include "desktop/wallpaper/WaylandDisplay.h"

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace tessaly {

namespace {

constexpr const char* kName = "wlroots";

// How long the new swaybg has to connect, load the bitmap and draw it before the old one goes:
// it took 0.2 s for a 2560x1440 bitmap on a headless sway. One that ends within this time has
// failed, and the old one stays. (A bitmap it cannot load does not end it.)
constexpr int kDrawMilliseconds = 500;

// The pid file, in $XDG_RUNTIME_DIR/tessaly, which is made when missing; empty with the reason
// in `failure` when there is no runtime folder.
std::string PidFilePath(std::string& failure) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime == '\0') {
        failure = "swaybg's pid is kept in the runtime folder, and XDG_RUNTIME_DIR is not set";
        return {};
    }
    const std::string folder = std::string(runtime) + "/tessaly";
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        failure = "cannot make " + folder + ": " + std::strerror(errno);
        return {};
    }
    return folder + "/swaybg.pid";
}

} // namespace

bool SwaybgWallpaper::Set(const std::string& bmpPath) {
    if (bmpPath.empty())
        return RefuseWallpaper(kName, bmpPath, "swaybg cannot take an empty path");
    if (const std::string reason = NoWaylandSocket(); !reason.empty())
        return RefuseWallpaper(kName, bmpPath, "swaybg cannot reach the compositor: " + reason);
    std::string failure;
    const std::string pidPath = PidFilePath(failure);
    if (pidPath.empty())
        return RefuseWallpaper(kName, bmpPath, failure);
    const QString program = QStandardPaths::findExecutable("swaybg");
    if (program.isEmpty())
        return RefuseWallpaper(kName, bmpPath, "swaybg is not installed (Debian package swaybg)");

    const PidFile pidFile(pidPath);
    const pid_t old = pidFile.Read();
    const DetachedStart started =
        StartDetached(QFile::encodeName(program).toStdString(), SwaybgArguments(bmpPath));
    if (started.pid <= 0)
        return RefuseWallpaper(kName, bmpPath, "swaybg cannot be started: " + started.failure);
    if (EndsWithin(started.pid, kDrawMilliseconds))
        return RefuseWallpaper(kName, bmpPath,
                               "swaybg ended as soon as it started (it does when the compositor "
                               "cannot be reached or lacks the wlr-layer-shell protocol); the "
                               "wallpaper is as it was");
    if (const std::string error = pidFile.Write(started.pid); !error.empty()) {
        // Untracked, it could never be replaced: the old one, still shown, stays instead.
        kill(started.pid, SIGTERM);
        return RefuseWallpaper(kName, bmpPath, error);
    }
    if (old != started.pid)
        StopOurSwaybg(old, bmpPath);
    return true;
}

void SwaybgWallpaper::StopEarlier(const std::string& bmpPath) {
    std::string failure;
    const std::string pidPath = PidFilePath(failure);
    if (!pidPath.empty() && StopOurSwaybg(PidFile(pidPath).Read(), bmpPath))
        std::remove(pidPath.c_str());
}

} // namespace tessaly
