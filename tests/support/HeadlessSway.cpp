#include "tests/support/HeadlessSway.h"

#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

// The folder's permissions for its owner only, plus reading (and entering) for the others.
void OpenToOthers(const QString& path, bool folder) {
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther;
    if (folder)
        permissions |= QFile::ExeOwner | QFile::ExeOther;
    QFile::setPermissions(path, permissions);
}

} // namespace

HeadlessSway::HeadlessSway(const QStringList& config, int outputs) {
    if (QStandardPaths::findExecutable("sway").isEmpty()) {
        problem_ = "sway is not installed";
        return;
    }
    QStringList command;
    const bool root = geteuid() == 0;
    if (root) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || QStandardPaths::findExecutable("setpriv").isEmpty()) {
            problem_ = "running as root without a user nobody and setpriv to run sway";
            return;
        }
        if (chown(qPrintable(runtime_.path()), nobody->pw_uid, nobody->pw_gid) != 0) {
            problem_ = "cannot hand the runtime folder to nobody";
            return;
        }
        // A change of user clears the signal that ends sway with the test: set it again.
        command << "setpriv" << QStringLiteral("--reuid=%1").arg(nobody->pw_uid)
                << QStringLiteral("--regid=%1").arg(nobody->pw_gid) << "--clear-groups"
                << "--pdeathsig=KILL";
    }
    if (!WriteConfig(config, root))
        return;
    command << "sway"
            << "-c" << configDir_.filePath("config");

    QProcessEnvironment environment;
    environment.insert("PATH", qEnvironmentVariable("PATH"));
    environment.insert("XDG_RUNTIME_DIR", runtime_.path());
    environment.insert("WLR_BACKENDS", "headless");
    environment.insert("WLR_HEADLESS_OUTPUTS", QString::number(outputs));
    environment.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    environment.insert("WLR_RENDERER", "pixman");
    process_.setProcessEnvironment(environment);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    // sway was seen to stay on after a SIGTERM sent when the test died, in its event loop.
    EndWithThisProcess(process_, SIGKILL);
    process_.start(command.takeFirst(), command);
    if (!WaitForSockets())
        problem_ = "sway did not start headless here";
}

HeadlessSway::~HeadlessSway() {
    pointer_.reset();
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(2000);
    }
}

bool HeadlessSway::WriteConfig(const QStringList& config, bool asNobody) {
    QFile file(configDir_.filePath("config"));
    if (!file.open(QIODevice::WriteOnly)) {
        problem_ = "cannot write sway's configuration";
        return false;
    }
    file.write("xwayland disable\n");
    for (const QString& line : config)
        file.write(line.toUtf8() + "\n");
    file.close();
    if (asNobody) {
        OpenToOthers(configDir_.path(), true);
        OpenToOthers(file.fileName(), false);
    }
    return true;
}

// sway makes its Wayland socket (wayland-N, the first N free in its folder) before its IPC
// socket, and answers on both once the latter is there.
bool HeadlessSway::WaitForSockets() {
    const QDir runtime(runtime_.path());
    for (int i = 0; i < 100 && process_.state() != QProcess::NotRunning; ++i) {
        const QStringList ipc = runtime.entryList({"sway-ipc.*.sock"}, QDir::System);
        const QStringList wayland = runtime.entryList({"wayland-*"}, QDir::System);
        for (const QString& name : wayland)
            if (!name.endsWith(".lock"))
                waylandSocket_ = runtime.filePath(name);
        if (!ipc.isEmpty() && !waylandSocket_.isEmpty()) {
            ipcSocket_ = runtime.filePath(ipc.first());
            bool answers = false;
            Swaymsg({"-t", "get_version"}, &answers);
            if (answers)
                return true;
        }
        QThread::msleep(100);
    }
    return false;
}

QProcessEnvironment HeadlessSway::ClientEnvironment() const {
    QProcessEnvironment environment;
    environment.insert("WAYLAND_DISPLAY", waylandSocket_);
    environment.insert("SWAYSOCK", ipcSocket_);
    return environment;
}

QByteArray HeadlessSway::Swaymsg(const QStringList& arguments, bool* succeeded) const {
    QProcess swaymsg;
    swaymsg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    swaymsg.start("swaymsg", QStringList{"-s", ipcSocket_} + arguments);
    const bool ended = swaymsg.waitForFinished(10000);
    if (succeeded)
        *succeeded =
            ended && swaymsg.exitStatus() == QProcess::NormalExit && swaymsg.exitCode() == 0;
    return swaymsg.readAllStandardOutput();
}

QJsonDocument HeadlessSway::Query(const QString& type) const {
    bool succeeded = false;
    const QByteArray answer = Swaymsg({"-r", "-t", type}, &succeeded);
    return succeeded ? QJsonDocument::fromJson(answer) : QJsonDocument();
}

bool HeadlessSway::Click(QPoint point) {
    if (!pointer_)
        pointer_ = std::make_unique<VirtualPointer>(waylandSocket_);
    if (!pointer_->Made())
        return false;
    bool moved = false, pressed = false, released = false;
    // The pointer comes from a pixel beside the point, so that it moves even when it stands
    // there already: a window whose client took up the pointer after it arrived (the seat gets
    // its pointer at the first click) learns of it only from a motion.
    Swaymsg({"seat", "-", "cursor", "set", QString::number(point.x() + 1),
             QString::number(point.y() + 1)});
    Swaymsg({"seat", "-", "cursor", "set", QString::number(point.x()), QString::number(point.y())},
            &moved);
    // As with a hand on a mouse, the button comes a moment after the pointer arrives: a window
    // that has just taken its place back (after a dialog or the viewer) learns that the pointer
    // entered it before the press, which it would otherwise drop on a loaded machine.
    QThread::msleep(100);
    Swaymsg({"seat", "-", "cursor", "press", "button1"}, &pressed);
    Swaymsg({"seat", "-", "cursor", "release", "button1"}, &released);
    return moved && pressed && released;
}

bool HeadlessSway::RunClient(const QString& program, const QStringList& arguments) const {
    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.insert(ClientEnvironment());
    client.setProcessEnvironment(environment);
    client.setProcessChannelMode(QProcess::ForwardedChannels);
    client.start(program, arguments);
    return client.waitForFinished(20000) && client.exitStatus() == QProcess::NormalExit &&
           client.exitCode() == 0;
}
