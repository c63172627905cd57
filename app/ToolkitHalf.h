#pragma once
// The program is two halves. The program itself is the start and the change at login: it links
// Qt Core, the JPEG and bitmap readers, Xlib and what the change uses, and no GUI library. The
// windows' half (libtessaly-gui.so, gui/) holds the widget toolkit, the windows, the message
// boxes and the picture kinds that paint with QPainter; the program opens it when it first needs
// any of them (a window, a box, a metafile), and goes on as if it had been linked in. A change
// at login of a raster picture never opens it.

#include "change/StartUp.h"
#include "toolkit/MessageBoxes.h"

#include <memory>
#include <string>

namespace tessaly {

class Desktop;

// The widget toolkit, started when first needed, and what is shown through it.
class ToolkitHalf {
public:
    virtual ~ToolkitHalf() = default;
    // Starts the toolkit unless it runs already.
    virtual void Start() = 0;
    // A modal message box; returns when the user has closed it.
    virtual void ShowMessage(MessageKind kind, const std::string& text) = 0;
    // Shows the default error report for the failure being handled (inside a catch block).
    virtual void ReportFailure() = 0;
    // Opens the main window on what the start read, as its state says, and runs until the
    // window closes.
    virtual void RunWindows(const StartOutcome& start, Desktop& desktop) = 0;
};

// The program's toolkit half, from the windows' half loaded when it is first asked for
// anything. Throws Exception "Cannot load the program's windows: <reason>" when it cannot be.
class ToolkitOnDemand : public ToolkitHalf {
public:
    // `argv0` is the program's own argv[0], the only argument of the user's that the toolkit
    // sees.
    explicit ToolkitOnDemand(const char* argv0);
    ~ToolkitOnDemand() override;

    void Start() override { Half().Start(); }
    void ShowMessage(MessageKind kind, const std::string& text) override {
        Half().ShowMessage(kind, text);
    }
    void ReportFailure() override { Half().ReportFailure(); }
    void RunWindows(const StartOutcome& start, Desktop& desktop) override {
        Half().RunWindows(start, desktop);
    }

private:
    ToolkitHalf& Half();

    std::string argv0_;
    std::unique_ptr<ToolkitHalf> half_;
};

} // namespace tessaly

// The toolkit half of the windows' half for a program started as `argv0`, made with new.
// Defined by the windows' half (gui/GuiModule.cpp).
extern "C" tessaly::ToolkitHalf* tessaly_new_toolkit_half(const char* argv0) __attribute__((weak));
