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
    if (!DirectoryEntryExists(settingsPath)) {
        TIniFile first(settingsPath);
        first.WriteString("Date Last Change", "0", "00.00.0000");
        start.firstStart = true;
    }
    const TIniFile settings(settingsPath);
    start.english = settings.ReadInteger("system", "Language", 0) == 1;
    start.folder = settings.ReadString("system", "path", "");
    std::vector<std::string> lines;
    settings.ReadSectionValues("File Path", lines);
    start.list = StripKeyNames(lines);
    return start;
}

std::vector<std::string> StripKeyNames(const std::vector<std::string>& lines) {
    std::vector<std::string> entries;
    entries.reserve(lines.size());
    for (const std::string& line : lines) {
        const std::size_t equals = line.find('=');
        entries.push_back(equals == std::string::npos ? line : line.substr(equals + 1));
    }
    return entries;
}

namespace {

// The background run on the list the start read; the list is left as the run leaves it, also
// when the run fails.
void RunInBackground(StartOutcome& outcome, const std::string& settingsPath, Desktop& desktop,
                     const StartHooks& hooks) {
    WallpaperEntries list(outcome.settings.list);
    BackgroundChange change(settingsPath, list, desktop, hooks.run);
    const std::string noImages = texts::MainWindowTexts(outcome.settings.english).noImages;
    try {
        outcome.done = change.Run(noImages);
    } catch (...) {
        outcome.settings.list = list.Entries();
        throw;
    }
    outcome.settings.list = list.Entries();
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
    } catch (...) {
        hooks.reportFailure();
    }
    return outcome;
}

} // namespace tessaly
