#pragma once
// The widget toolkit, started when the program first needs it: for the window, a message box, a
// picture that needs the toolkit's fonts or window colour, or the screen of a session whose
// display server did not answer. A background run that shows nothing never starts it, and so loads
// no fonts, styles or accessibility bridge.

#include "app/CommandLine.h"

#include <QApplication>

#include <memory>
#include <string>

class TApplication;

namespace tessaly {

class Toolkit {
public:
    // `argv0` is the program's own argv[0], the only argument of the user's that the toolkit
    // sees.
    explicit Toolkit(const char* argv0);
    ~Toolkit();
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;

    // Starts the toolkit unless it runs already (the application object on the platform that
    // QtPlatformFor chooses for this session, the title, the boxes' captions, the window icon
    // and the desktop entry it belongs to), and returns the application object.
    TApplication& Start();

private:
    std::string argv0_;
    std::unique_ptr<ToolkitCommandLine> commandLine_; // outlives the application object
    std::unique_ptr<QApplication> application_;
};

} // namespace tessaly
