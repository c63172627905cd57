#include "desktop/UserServiceManager.h"

#include "desktop/UserFolders.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <csignal>
#include <cstdlib>

namespace tessaly {

namespace {

bool UserManagerRuns() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return runtime && *runtime == '/' &&
           DirectoryEntryExists(std::string(runtime) + "/systemd/private");
}

// Run in the child between fork and exec: this program ignores SIGXFSZ, and an ignored signal
// stays ignored across exec.
void RestoreSignals() {
    std::signal(SIGXFSZ, SIG_DFL);
}

// The first line systemctl wrote on its error output, or its status when it wrote none.
std::string Reason(QProcess& process) {
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    if (!said.isEmpty())
        return said.section('\n', 0, 0).toStdString();
    return "it ended with status " + std::to_string(process.exitCode());
}

} // namespace

std::string SystemctlUserManager::Systemctl(const std::vector<std::string>& arguments) {
    const QString program = QStandardPaths::findExecutable("systemctl");
    if (program.isEmpty() || !UserManagerRuns())
        return {};
    QStringList list{"--user"};
    std::string command = "systemctl --user";
    for (const std::string& argument : arguments) {
        list << QString::fromStdString(argument);
        command += " " + argument;
    }
    QProcess process;
    process.setChildProcessModifier(RestoreSignals);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, list);
    if (!process.waitForStarted(10000))
        return command + " cannot be started: " + process.errorString().toStdString();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return command + " did not finish";
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return command + " crashed";
    if (process.exitCode() != 0)
        return command + " failed: " + Reason(process);
    return {};
}

} // namespace tessaly
