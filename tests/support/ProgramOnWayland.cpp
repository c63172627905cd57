#include "tests/support/ProgramOnWayland.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <fstream>

ProgramOnWayland::ProgramOnWayland(const QStringList& swayConfig, int outputs)
    : sway_(swayConfig, outputs) {
    const QString work = work_.path();
    // sway, run as nobody under root, reads the wallpaper bitmap from the data folder.
    QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadOther | QFile::ExeOther);
    const QString runtime = work + "/runtime";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment_ = QProcessEnvironment::systemEnvironment();
    for (const char* name :
         {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_CURRENT_DESKTOP",
          "XDG_SESSION_TYPE", "TESSALY_WALLPAPER_BACKEND", "DBUS_SESSION_BUS_ADDRESS"})
        environment_.remove(name);
    environment_.insert("HOME", work);
    environment_.insert("XDG_DATA_HOME", work + "/data");
    environment_.insert("XDG_CONFIG_HOME", work + "/config");
    environment_.insert("XDG_RUNTIME_DIR", runtime);
    environment_.insert(sway_.ClientEnvironment());
}

ProgramOnWayland::~ProgramOnWayland() {
    if (program_.state() != QProcess::NotRunning) {
        program_.kill();
        program_.waitForFinished(3000);
    }
}

void ProgramOnWayland::WriteSettings(const std::string& text) const {
    std::ofstream(SettingsPath(), std::ios::binary) << text;
}

bool ProgramOnWayland::Start(const QStringList& arguments) {
    program_.setProcessEnvironment(environment_);
    program_.setWorkingDirectory(work_.path());
    program_.setProcessChannelMode(keepStandardError_ ? QProcess::ForwardedOutputChannel
                                                      : QProcess::ForwardedChannels);
    program_.start(TESSALY_BINARY, arguments);
    return program_.waitForStarted(5000);
}

std::vector<SwayWindow> ProgramOnWayland::Windows() const {
    std::vector<SwayWindow> own;
    for (const SwayWindow& window : SwayWindows(sway_.Query("get_tree")))
        if (window.pid == program_.processId())
            own.push_back(window);
    return own;
}

std::optional<SwayWindow>
ProgramOnWayland::WaitForWindow(const std::function<bool(const SwayWindow&)>& matches,
                                int seconds) const {
    for (int i = 0; i < seconds * 10; ++i) {
        for (const SwayWindow& window : Windows())
            if (matches(window))
                return window;
        QThread::msleep(100);
    }
    return std::nullopt;
}

bool ProgramOnWayland::WaitGone(qint64 id, int seconds) const {
    for (int i = 0; i < seconds * 10; ++i) {
        bool there = false;
        for (const SwayWindow& window : Windows())
            there = there || window.id == id;
        if (!there)
            return true;
        QThread::msleep(100);
    }
    return false;
}
