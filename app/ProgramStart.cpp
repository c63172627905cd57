#include "app/ProgramStart.h"

#include "change/FIS.h"
#include "desktop/Desktop.h"
#include "desktop/UserFolders.h"
#include "settings/SettingsSchema.h"
#include "toolkit/Application.h"

namespace tessaly {

ChangeHooks HooksShowingBoxes(std::function<TApplication&()> application, Desktop& desktop) {
    ChangeHooks hooks;
    hooks.apply = [application, &desktop](const std::string& path, Placement placement) {
        MakeWallpaper(path, placement, desktop, [&application] { application(); });
    };
    hooks.showError = [application](const std::string& text) {
        application().ShowMessage(MessageKind::Error, text);
    };
    hooks.showInformation = [application](const std::string& text) {
        application().ShowMessage(MessageKind::Information, text);
    };
    hooks.reportFailure = [application] { application().HandleException(); };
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
