#pragma once
// Checks on the program and its windows for the end-to-end tests.

#include "tests/support/ProgramOnX.h"

#include <QThread>
#include <gtest/gtest.h>

#include <sstream>

// Whether the name (the caption) of `window` comes to read `expected` within 10 seconds.
inline ::testing::AssertionResult WindowNameBecomes(const ProgramOnX& run, const QString& window,
                                                    const QString& expected) {
    const QString name = run.WaitForName(window, expected);
    if (name == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the caption reads \"" << name.toStdString()
                                         << "\", not \"" << expected.toStdString() << "\"";
}

// Whether the program ends by itself within `seconds`, normally and with status 0.
inline ::testing::AssertionResult ProgramEnds(ProgramOnX& run, int seconds = 10) {
    QProcess& program = run.Process();
    if (!program.waitForFinished(seconds * 1000))
        return ::testing::AssertionFailure()
               << "the program has not ended within " << seconds << " seconds";
    if (program.exitStatus() != QProcess::NormalExit)
        return ::testing::AssertionFailure() << "the program crashed";
    if (program.exitCode() != 0)
        return ::testing::AssertionFailure()
               << "the program ended with status " << program.exitCode();
    return ::testing::AssertionSuccess();
}

// The program's visible window, other than `except`, whose position and size on the screen are
// `place`, waited for up to 10 seconds. When none comes: a failure that says where the
// program's other windows are, and empty.
inline QString WaitForWindowAt(const ProgramOnX& run, const QRect& place, const QString& except) {
    std::ostringstream seen;
    for (int i = 0; i < 100; ++i) {
        seen.str({});
        for (const QString& found : run.VisibleWindows()) {
            if (found == except)
                continue;
            const QRect at = run.Geometry(found);
            if (at == place)
                return found;
            seen << " " << at.width() << "x" << at.height() << "+" << at.x() << "+" << at.y();
        }
        QThread::msleep(100);
    }
    ADD_FAILURE() << "no window of the program at " << place.width() << "x" << place.height() << "+"
                  << place.x() << "+" << place.y() << "; other windows:" << seen.str();
    return {};
}
