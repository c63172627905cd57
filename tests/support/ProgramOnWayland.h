#pragma once
// The real program run as a client of a private headless sway (see HeadlessSway), with no X
// server and no QT_QPA_PLATFORM, in a temporary working folder with its own data folder,
// settings file and runtime folder; its windows are found in sway's tree and clicked through
// sway's seat.

#include "tests/support/HeadlessSway.h"
#include "tests/support/SwayTree.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <functional>
#include <optional>
#include <string>

class ProgramOnWayland {
public:
    // `swayConfig` and `outputs` as for HeadlessSway.
    explicit ProgramOnWayland(const QStringList& swayConfig = {}, int outputs = 1);
    ~ProgramOnWayland();
    ProgramOnWayland(const ProgramOnWayland&) = delete;
    ProgramOnWayland& operator=(const ProgramOnWayland&) = delete;

    HeadlessSway& Sway() { return sway_; }
    bool Ready() const { return sway_.Running() && work_.isValid(); }
    std::string WorkDir() const { return work_.path().toStdString(); }
    std::string DataDir() const { return WorkDir() + "/data/tessaly"; }
    std::string SettingsPath() const { return WorkDir() + "/ozri.ini"; }
    void WriteSettings(const std::string& text) const;
    QProcessEnvironment& Environment() { return environment_; }

    // Starts the program in the working folder; false when it does not start. Its standard
    // error goes to the test's unless KeepStandardError() was called first.
    bool Start(const QStringList& arguments);
    void KeepStandardError() { keepStandardError_ = true; }
    // Under the sanitizers, the program's exit is not checked for leaks: Qt 6.4's Wayland
    // client leaves its protocol objects (the registry's globals, xdg-activation tokens) to the
    // end of the process, and its libraries lack the frame pointers that would let a
    // suppression name them. The same windows are checked for leaks under Xvfb.
    void LeaveLeaksOfQtWayland() { environment_.insert("ASAN_OPTIONS", "detect_leaks=0"); }
    QProcess& Process() { return program_; }

    // The program's windows, as sway shows them now.
    std::vector<SwayWindow> Windows() const;
    // The program's first window that `matches`, waited for up to `seconds`.
    std::optional<SwayWindow> WaitForWindow(const std::function<bool(const SwayWindow&)>& matches,
                                            int seconds = 10) const;
    // Whether the window with container id `id` is gone within `seconds`.
    bool WaitGone(qint64 id, int seconds = 10) const;
    // Clicks at `point` of `window`'s client area.
    bool ClickIn(const SwayWindow& window, QPoint point) {
        return sway_.Click(window.content.topLeft() + point);
    }

private:
    HeadlessSway sway_;
    QTemporaryDir work_;
    QProcessEnvironment environment_;
    QProcess program_;
    bool keepStandardError_ = false;
};
