#include "change/StartUp.h"

#include "desktop/UserFolders.h"
#include "errors/Exception.h"
#include "settings/IniFile.h"
#include "settings/SettingsSchema.h"
#include "texts/Texts.h"

namespace tessaly {

StartSettings ReadStartSettings(const std::string& settingsPath) {
    StartSettings start;
    TIniFile settings(settingsPath);
    if (!DirectoryEntryExists(settingsPath)) {
        WriteDateStamp(settings, kNoDateStamp);
        start.firstStart = true;
    } else if (const std::string reason = settings.UnreadableReason(); !reason.empty()) {
        throw ESettingsUnreadable(settingsPath, reason);
    }
    start.english = EnglishTexts(ReadLanguage(settings));
    start.folder = ReadFolder(settings);
    start.list = ReadWallpaperList(settings);
    return start;
}

void RunInBackground(StartOutcome& outcome, const std::string& settingsPath, Desktop& desktop,
                     const ChangeHooks& hooks) {
    WallpaperEntries list(std::move(outcome.settings.list));
    BackgroundChange change(settingsPath, list, desktop, hooks);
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

} // namespace tessaly
