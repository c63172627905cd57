/*
 * Builds an environment that points at the private server and the temporary folder, then runs both
 * the program and xdotool in it. Window searches and name checks poll through xdotool, one short
 * process per try.
 */
#include "tests/support/ProgramOnX.h"

#include <QThread>

ProgramOnX::ProgramOnX(int width, int height, int depth) : xvfb_(width, height, depth) {
    const QString work = work_.path();
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert("DISPLAY", xvfb_.Display());
    environment_.insert("QT_QPA_PLATFORM", "xcb");
    environment_.insert("HOME", work);
    environment_.insert("XDG_DATA_HOME", work + "/data");
    environment_.insert("XDG_CONFIG_HOME", work + "/config");
    environment_.insert("XDG_RUNTIME_DIR", work);
    // What the tester's own session sets here must not reach the program.
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE",
                             "TESSALY_WALLPAPER_BACKEND", "DBUS_SESSION_BUS_ADDRESS"})
        environment_.remove(name);
}

ProgramOnX::~ProgramOnX() {
    // Runs before the members are destroyed, so the program ends while its server and folder still
    // exist.
    if (program_.state() != QProcess::NotRunning) {
        program_.kill();
        program_.waitForFinished(3000);
    }
}

bool ProgramOnX::Start(const QStringList& arguments) {
    // Copied at each start: changes made through Environment() count only if they come before it.
    program_.setProcessEnvironment(environment_);
    program_.setWorkingDirectory(work_.path());
    program_.setProcessChannelMode(keepStandardError_ ? QProcess::ForwardedOutputChannel
                                                      : QProcess::ForwardedChannels);
    program_.start(TESSALY_BINARY, arguments);
    return program_.waitForStarted(5000);
}

QString ProgramOnX::Xdotool(const QStringList& arguments) const {
    QProcess tool;
    tool.setProcessEnvironment(environment_);
    tool.start("xdotool", arguments);
    tool.waitForFinished(10000);
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QString ProgramOnX::WaitForWindow(const QString& pattern, int seconds) const {
    // Ten tries a second, so 100 for the default of 10 seconds; the time xdotool takes comes on
    // top.
    for (int i = 0; i < seconds * 10; ++i) {
        const QString found = Xdotool({"search", "--onlyvisible", "--name", pattern});
        // xdotool prints one window id per line.
        if (!found.isEmpty())
            return found.split('\n').first();
        QThread::msleep(100);
    }
    return {};
}

void ProgramOnX::PressReturnIn(const QString& window) const {
    // The key goes to whichever window has the focus, so --sync waits until the focus has moved.
    Xdotool({"windowfocus", "--sync", window});
    Xdotool({"key", "--clearmodifiers", "Return"});
}

void ProgramOnX::ClickIn(const QString& window, int x, int y, int button) const {
    Xdotool({"mousemove", "--window", window, QString::number(x), QString::number(y), "click",
             QString::number(button)});
}

QString ProgramOnX::WaitForName(const QString& window, const QString& expected, int seconds) const {
    QString name;
    for (int i = 0; i < seconds * 10; ++i) {
        name = Xdotool({"getwindowname", window});
        if (name == expected)
            break;
        QThread::msleep(100);
    }
    return name;
}
