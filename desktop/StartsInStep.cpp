#include "desktop/StartsInStep.h"

#include "desktop/DailyTimer.h"
#include "desktop/DesktopEntryText.h"
#include "desktop/LoginEntry.h"
#include "desktop/SystemdUnitText.h"
#include "desktop/UserServiceManager.h"

#include <exception>
#include <iostream>

namespace tessaly {

namespace {

void KeepLoginEntry(const SavedStartOptions& options, const std::string& workDir) {
    static LoginEntryKeeper keeper(std::cerr);
    try {
        const std::string entryPath = LoginEntryPath();
        if (entryPath.empty())
            return keeper.Report("the home folder is not known, so there is no login entry");
        const bool wanted = options.automaticChange && options.listEntries > 0;
        keeper.KeepInStep(
            entryPath, {options.automaticChange, options.listEntries, ThisProgramPath(), workDir,
                        wanted && !WritableInDesktopEntry(workDir) ? LoginFolderLinkPath() : ""});
    } catch (const std::exception& e) {
        keeper.Report(std::string("cannot bring the login entry in step: ") + e.what());
    }
}

void KeepDailyTimer(const SavedStartOptions& options, const std::string& workDir) {
    static SystemctlUserManager manager;
    static DailyTimerKeeper keeper(std::cerr, manager);
    try {
        const bool wanted = options.automaticChange && options.onceADay && options.listEntries > 0;
        keeper.KeepInStep(DailyTimerFolder(), SystemdRunningFolder(),
                          {options.automaticChange, options.onceADay, options.listEntries,
                           ThisProgramPath(), workDir,
                           wanted && UnitPathValue(workDir).empty() ? LoginFolderLinkPath() : ""});
    } catch (const std::exception& e) {
        keeper.Report(std::string("cannot bring the daily timer in step: ") + e.what());
    }
}

} // namespace

void KeepStartsInStep(const SavedStartOptions& options, const std::string& workDir) {
    KeepLoginEntry(options, workDir);
    KeepDailyTimer(options, workDir);
}

} // namespace tessaly
