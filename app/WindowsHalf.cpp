#include "app/WindowsHalf.h"

#include "MainF/MainForm.h"
#include "app/Toolkit.h"
#include "toolkit/Application.h"

namespace tessaly {

WindowsHalf::WindowsHalf(std::function<TApplication&()> application)
    : application_(std::move(application)) {}

void WindowsHalf::Start() {
    application_();
}

void WindowsHalf::ShowMessage(MessageKind kind, const std::string& text) {
    application_().ShowMessage(kind, text);
}

void WindowsHalf::ReportFailure() {
    application_().HandleException();
}

void WindowsHalf::RunWindows(const StartOutcome& start, Desktop& desktop) {
    TApplication& application = application_();
    TMainForm mainForm(start, desktop);
    mainForm.ShowByState();
    application.Run();
}

namespace {

// The toolkit lives as long as the half: the application object ends with it.
class ProgramToolkitHalf : public WindowsHalf {
public:
    explicit ProgramToolkitHalf(std::unique_ptr<Toolkit> toolkit)
        : WindowsHalf([&kit = *toolkit]() -> TApplication& { return kit.Start(); }),
          toolkit_(std::move(toolkit)) {}

private:
    std::unique_ptr<Toolkit> toolkit_;
};

} // namespace

std::unique_ptr<ToolkitHalf> NewProgramToolkitHalf(const char* argv0) {
    return std::make_unique<ProgramToolkitHalf>(std::make_unique<Toolkit>(argv0));
}

} // namespace tessaly
