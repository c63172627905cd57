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

// Whether this test program, and so the program it starts, is built with the address
// sanitizer. There the program runs many times slower, and the headless sway's synthetic clicks
// reach its windows only now and then (seen: every click of a run lost, three tries each);
// the tests driven by clicks then skip, and run in the plain build, which `make test` runs
// first.
constexpr bool SanitizedBuild() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return false;
#endif
}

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
    // Clicks `point` of the layout until `happened` (given how long to wait, in milliseconds)
    // says the click took effect, at most three times: on a loaded machine, and under the
    // sanitizers, a synthetic click that comes as a window is mapped or takes its place back
    // (after a dialog or the viewer) can be lost before the window has learnt where the pointer
    // is. A click that never takes effect still fails.
    bool ClickUntil(QPoint point, const std::function<bool(int milliseconds)>& happened) {
        for (int attempt = 0; attempt < 3; ++attempt)
            if (sway_.Click(point) && happened(attempt < 2 ? 3000 : 10000))
                return true;
        return false;
    }
    bool ClickInUntil(const SwayWindow& window, QPoint point,
                      const std::function<bool(int milliseconds)>& happened) {
        return ClickUntil(window.content.topLeft() + point, happened);
    }

private:
    HeadlessSway sway_;
    QTemporaryDir work_;
    QProcessEnvironment environment_;
    QProcess program_;
    bool keepStandardError_ = false;
};
