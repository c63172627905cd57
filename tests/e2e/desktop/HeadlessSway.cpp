#include "tests/e2e/desktop/HeadlessSway.h"

#include "tests/support/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

HeadlessSway::HeadlessSway(const QByteArray& config, int outputs) {
    if (QStandardPaths::findExecutable("sway").isEmpty()) {
        problem_ = "sway is not installed";
        return;
    }
    QStringList command;
    if (geteuid() == 0) {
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
    QFile file(config_.path() + "/config");
    file.open(QIODevice::WriteOnly);
    file.write(config);
    file.close();
    QFile::setPermissions(config_.path(),
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QFile::setPermissions(file.fileName(), QFile::ReadOwner | QFile::ReadOther);
    command << "sway"
            << "-c" << file.fileName();

    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("XDG_RUNTIME_DIR", runtime_.path());
    env.insert("WLR_BACKENDS", "headless");
    env.insert("WLR_HEADLESS_OUTPUTS", QString::number(outputs));
    env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    env.insert("WLR_RENDERER", "pixman");
    process_.setProcessEnvironment(env);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.setStandardErrorFile(QProcess::nullDevice());
    // Sent SIGTERM when the test died, sway was seen to stay on, waiting in its event loop.
    EndWithThisProcess(process_, SIGKILL);
    process_.start(command.takeFirst(), command);
    if (!WaitForSockets())
        problem_ = "sway did not start headless here";
}

HeadlessSway::~HeadlessSway() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(2000);
    }
    adopter_.EndAdopted("swaybg");
}

// sway makes the compositor's socket, then its IPC socket.
bool HeadlessSway::WaitForSockets() {
    const QDir runtime(runtime_.path());
    for (int i = 0; i < 100 && process_.state() != QProcess::NotRunning; ++i) {
        const QStringList ipc = runtime.entryList({"sway-ipc.*.sock"}, QDir::System);
        const QStringList wayland = runtime.entryList({"wayland-?"}, QDir::System);
        if (!ipc.isEmpty() && !wayland.isEmpty()) {
            socket_ = runtime.filePath(ipc.first());
            wayland_ = runtime.filePath(wayland.first());
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}
