#include "app/ProgramStart.h"

#include "app/ToolkitHalf.h"
#include "change/FIS.h"
#include "desktop/Desktop.h"
#include "desktop/UserFolders.h"
#include "settings/SettingsSchema.h"

namespace tessaly {

ChangeHooks HooksShowingBoxes(ToolkitHalf& toolkit, Desktop& desktop) {
    ChangeHooks hooks;
    hooks.apply = [&toolkit, &desktop](const std::string& path, Placement placement) {
        MakeWallpaper(path, placement, desktop, [&toolkit] { toolkit.Start(); });
    };
    hooks.showError = [&toolkit](const std::string& text) {
        toolkit.ShowMessage(MessageKind::Error, text);
    };
    hooks.showInformation = [&toolkit](const std::string& text) {
        toolkit.ShowMessage(MessageKind::Information, text);
    };
    hooks.reportFailure = [&toolkit] { toolkit.ReportFailure(); };
    hooks.clock = [&desktop] { return desktop.PerformanceCounter(); };
    return hooks;
}

StartOutcome StartInCurrentFolder(bool backgroundSwitch, const ChangeHooks& hooks,
                                  Desktop& desktop) {
    try {
        return RunStart(backgroundSwitch, SettingsPathIn(CurrentDirectory()), desktop, hooks);
    } catch (...) {
        StartOutcome outcome;
        outcome.minimized = backgroundSwitch;
        return outcome;
    }
}

} // namespace tessaly
