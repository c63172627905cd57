#include "change/StartUp.h"

#include "desktop/PhaseTiming.h"
#include "desktop/UserFolders.h"
#include "errors/Exception.h"
#include "settings/IniFile.h"
#include "texts/Texts.h"

namespace tessaly {

bool IsBackgroundSwitch(const std::string& argument) {
    return argument == "/s" || argument == "/S";
}

std::string SettingsPathIn(const std::string& workDir) {
    return workDir + "/ozri.ini";
}

StartSettings ReadStartSettings(const std::string& settingsPath) {
    StartSettings start;
    TIniFile settings(settingsPath);
    if (!DirectoryEntryExists(settingsPath)) {
        settings.WriteString("Date Last Change", "0", "00.00.0000");
        start.firstStart = true;
    } else if (const std::string reason = settings.UnreadableReason(); !reason.empty()) {
        throw ESettingsUnreadable(settingsPath, reason);
    }
    start.english = settings.ReadInteger("system", "Language", 0) == 1;
    start.folder = settings.ReadString("system", "path", "");
    start.list = settings.ReadSectionList("File Path");
    return start;
}

namespace {

// The background run on the list the start read; the list is left as the run leaves it, also
// when the run fails.
void RunInBackground(StartOutcome& outcome, const std::string& settingsPath, Desktop& desktop,
                     const StartHooks& hooks) {
    WallpaperEntries list(std::move(outcome.settings.list));
    BackgroundChange change(settingsPath, list, desktop, hooks.run);
    const std::string noImages = texts::MainWindowTexts(outcome.settings.english).noImages;
    try {
        outcome.done = change.Run(noImages);
    } catch (...) {
        outcome.settings.list = list.TakeEntries();
        throw;
    }
    outcome.settings.list = list.TakeEntries();
    outcome.minimized = outcome.done;
}

} // namespace

StartOutcome RunStart(bool backgroundSwitch, const std::string& settingsPath, Desktop& desktop,
                      const StartHooks& hooks) {
    StartOutcome outcome;
    outcome.minimized = backgroundSwitch;
    try {
        outcome.settings = ReadStartSettings(settingsPath);
        MarkPhase("settings read");
        if (outcome.settings.firstStart)
            outcome.minimized = false;
        if (outcome.minimized)
            RunInBackground(outcome, settingsPath, desktop, hooks);
    } catch (const EWallpaperRefused&) {
        outcome.done = true;
        outcome.refused = true;
    } catch (const ESettingsUnreadable&) {
        outcome.settingsReadable = false;
        outcome.minimized = false;
        hooks.reportFailure();
    } catch (...) {
        hooks.reportFailure();
    }
    return outcome;
}

} // namespace tessaly
