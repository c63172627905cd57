#include "tests/support/ProgramOnX.h"

#include <QThread>

#include <fstream>
#include <map>

std::string SettingsForAChangeTo(const std::string& picture) {
    return "[Date Last Change]\n0=00.00.0000\n[File Path]\n0=" + picture + "\n";
}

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
    program_.setProcessEnvironment(environment_);
    program_.setWorkingDirectory(work_.path());
    program_.setProcessChannelMode(
        keepStandardOutput_
            ? (keepStandardError_ ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel)
            : (keepStandardError_ ? QProcess::ForwardedOutputChannel
                                  : QProcess::ForwardedChannels));
    program_.start(TESSALY_BINARY, arguments);
    return program_.waitForStarted(5000);
}

void ProgramOnX::WriteSettings(const std::string& text) const {
    std::ofstream(SettingsPath(), std::ios::binary) << text;
}

QString ProgramOnX::StartToMainWindow() {
    if (!Start({}))
        return {};
    const QString window = WaitForMainWindow();
    if (!window.isEmpty())
        Xdotool({"windowfocus", "--sync", window});
    return window;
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

QString ProgramOnX::WaitForMainWindow() const {
    return WaitForWindow("^Tessaly 1\\.1$");
}

QStringList ProgramOnX::VisibleWindows() const {
    return Xdotool({"search", "--onlyvisible", "--pid", QString::number(program_.processId())})
        .split('\n', Qt::SkipEmptyParts);
}

QRect ProgramOnX::Geometry(const QString& window) const {
    std::map<QString, int> values;
    for (const QString& line : Xdotool({"getwindowgeometry", "--shell", window}).split('\n'))
        values[line.section('=', 0, 0)] = line.section('=', 1).toInt();
    return {values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]};
}

void ProgramOnX::PressKeyIn(const QString& window, const QString& key) const {
    Xdotool({"windowfocus", "--sync", window});
    Xdotool({"key", "--clearmodifiers", key});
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
