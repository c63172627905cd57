#pragma once
// One run of a desktop's program to its end: started with an argument list, never through a
// shell, and waited for.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace tessaly {

struct ProgramRun {
    // Why the run failed: the program could not be started, did not finish, or ended with a
    // status other than 0. Empty when it ended with status 0.
    QString failure;
    // What it wrote on standard output and standard error, when they were kept.
    QByteArray output;
};

// Runs `program` and waits for it. Its standard output is discarded and its standard error goes
// to this program's, unless `keepOutput`, when both are kept in the result. SIGXFSZ, which this
// program ignores, is back at its default action in the started program.
ProgramRun RunProgram(const QString& program, const QStringList& arguments, bool keepOutput);

} // namespace tessaly
