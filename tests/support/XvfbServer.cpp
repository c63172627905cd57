#include "tests/support/XvfbServer.h"

#include "tests/support/ChildProcess.h"

#include <QFile>
#include <QThread>

#include <X11/Xlib.h>
#include <unistd.h>

namespace {

bool Answers(const QString& display) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (!connection)
        return false;
    XCloseDisplay(connection);
    return true;
}

} // namespace

XvfbServer::XvfbServer(int width, int height, int depth, const QStringList& more)
    : process_(new QProcess) {
    // Pick a display number whose lock file does not exist; a clash makes Xvfb exit at once.
    for (int number = 120 + static_cast<int>(::getpid() % 200); number < 900; number += 7) {
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(number)))
            continue;
        display_ = QString(":%1").arg(number);
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->setStandardOutputFile(QProcess::nullDevice());
        EndWithThisProcess(*process_);
        process_->start("Xvfb", QStringList{display_, "-screen", "0",
                                            QString("%1x%2x%3").arg(width).arg(height).arg(depth),
                                            "-nolisten", "tcp", "-noreset"} +
                                    more);
        if (!process_->waitForStarted(5000))
            return;
        for (int i = 0; i < 100 && process_->state() == QProcess::Running; ++i) {
            if (Answers(display_)) {
                running_ = true;
                return;
            }
            QThread::msleep(50);
        }
        process_->kill();
        process_->waitForFinished(2000);
    }
}

XvfbServer::~XvfbServer() {
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(3000))
            process_->kill();
        process_->waitForFinished(2000);
    }
}
