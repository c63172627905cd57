#include "desktop/wallpaper/ProgramRun.h"

#include <QProcess>

#include <csignal>

namespace tessaly {

namespace {

// Run in the child between fork and exec. The program ignores SIGXFSZ, so that a write past
// the file size limit fails instead of killing it; an ignored signal stays ignored across exec,
// and the desktop's program must not inherit that.
void RestoreSignals() {
    std::signal(SIGXFSZ, SIG_DFL);
}

} // namespace

ProgramRun RunProgram(const QString& program, const QStringList& arguments, bool keepOutput) {
    QProcess process;
    process.setChildProcessModifier(RestoreSignals);
    if (keepOutput) {
        process.setProcessChannelMode(QProcess::MergedChannels);
    } else {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setStandardOutputFile(QProcess::nullDevice());
    }
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return {program + " cannot be started: " + process.errorString(), {}};
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return {program + " did not finish", {}};
    }
    ProgramRun run{{}, keepOutput ? process.readAll() : QByteArray()};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        run.failure =
            QStringLiteral("%1 ended with status %2").arg(program).arg(process.exitCode());
    return run;
}

} // namespace tessaly
