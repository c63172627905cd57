#pragma once
// A private Xvfb for one test: started on a free display number, stopped with the object, or
// with the test's process when that ends without destroying it.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class XvfbServer {
public:
    // Starts `Xvfb :N -screen 0 <width>x<height>x<depth> -noreset` and waits until it answers.
    // -noreset keeps the root window's properties when the last client leaves. `more` goes on
    // the command line after those (-extension MIT-SHM, ...).
    XvfbServer(int width, int height, int depth, const QStringList& more = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Running() const { return running_; }
    const QString& Display() const { return display_; } // ":N"
    qint64 ProcessId() const { return process_->processId(); }

private:
    std::unique_ptr<QProcess> process_;
    QString display_;
    bool running_ = false;
};
