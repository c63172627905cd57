#pragma once
// The toolkit half as the windows' half of the program makes it (see ToolkitHalf.h).

#include "app/ToolkitHalf.h"

#include <functional>
#include <memory>

class TApplication;

namespace tessaly {

// What is shown goes through the application object that `application` returns, starting the
// toolkit when it does not run yet.
class WindowsHalf : public ToolkitHalf {
public:
    explicit WindowsHalf(std::function<TApplication&()> application);

    void Start() override;
    void ShowMessage(MessageKind kind, const std::string& text) override;
    void ReportFailure() override;
    void RunWindows(const StartOutcome& start, Desktop& desktop) override;

private:
    std::function<TApplication&()> application_;
};

// The program's: the toolkit of Toolkit.h, started for a program started as `argv0`.
std::unique_ptr<ToolkitHalf> NewProgramToolkitHalf(const char* argv0);

} // namespace tessaly
