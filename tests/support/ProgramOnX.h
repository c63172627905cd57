#pragma once
// The real program run on a private X server, in a temporary working folder with its own data
// folder and settings file, plus xdotool to find and answer its windows.

#include "tests/support/XvfbServer.h"

#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

// A settings file that makes "/S" change the wallpaper at once: never changed before, and a list
// of the one `picture`.
std::string SettingsForAChangeTo(const std::string& picture);

class ProgramOnX {
public:
    ProgramOnX(int width, int height, int depth);
    ~ProgramOnX();

    bool Ready() const { return xvfb_.Running() && work_.isValid(); }
    const XvfbServer& Server() const { return xvfb_; }
    std::string WorkDir() const { return work_.path().toStdString(); }
    // The program's data folder under the test's XDG_DATA_HOME.
    std::string DataDir() const { return WorkDir() + "/data/tessaly"; }
    // The settings file, in the working folder; read it back with tests/support/Files.h.
    std::string SettingsPath() const { return WorkDir() + "/ozri.ini"; }
    // Makes `text` the whole settings file, byte for byte.
    void WriteSettings(const std::string& text) const;
    QProcessEnvironment& Environment() { return environment_; }

    // Starts the program in the working folder; false when it does not start. Its standard
    // output and error go to the test's, unless KeepStandardError() or KeepStandardOutput() was
    // called first: then Process() reads that stream.
    bool Start(const QStringList& arguments);
    void KeepStandardError() { keepStandardError_ = true; }
    void KeepStandardOutput() { keepStandardOutput_ = true; }
    QProcess& Process() { return program_; }
    // Starts the program without arguments, waits for its main window and gives that the
    // keyboard; the window, or empty when the program did not start or showed no main window.
    QString StartToMainWindow();

    // xdotool on the private display; its standard output.
    QString Xdotool(const QStringList& arguments) const;
    // The first visible window whose name matches `pattern`, waited for up to `seconds`.
    QString WaitForWindow(const QString& pattern, int seconds = 10) const;
    // The main window, waited for up to 10 seconds; empty when none shows.
    QString WaitForMainWindow() const;
    // The program's visible windows.
    QStringList VisibleWindows() const;
    // The position of `window` on the screen, and its size.
    QRect Geometry(const QString& window) const;
    // Gives `window` the keyboard focus, as a window manager would on a click on its frame, and
    // presses `key` (an X key name) in it.
    void PressKeyIn(const QString& window, const QString& key) const;
    void PressReturnIn(const QString& window) const { PressKeyIn(window, "Return"); }
    // Clicks mouse `button` at (x, y) of `window`: without a window manager the X window is the
    // client area, so these are client coordinates.
    void ClickIn(const QString& window, int x, int y, int button = 1) const;
    // Reads the name of `window` until it is `expected`, for up to `seconds`; the name last read.
    QString WaitForName(const QString& window, const QString& expected, int seconds = 10) const;

private:
    XvfbServer xvfb_;
    QTemporaryDir work_;
    QProcessEnvironment environment_;
    QProcess program_;
    bool keepStandardError_ = false;
    bool keepStandardOutput_ = false;
};
