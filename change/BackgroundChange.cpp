#include "change/BackgroundChange.h"

#include "change/ChangeRules.h"
#include "desktop/Desktop.h"
#include "desktop/PhaseTiming.h"
#include "settings/BatchedWrites.h"
#include "settings/IniFile.h"
#include "settings/SettingsSchema.h"

namespace tessaly {

BackgroundChange::BackgroundChange(std::string settingsPath, WallpaperList& list, Desktop& desktop,
                                   const ChangeHooks& hooks)
    : settingsPath_(std::move(settingsPath)), list_(list), desktop_(desktop), hooks_(hooks) {}

bool BackgroundChange::Run(const std::string& noImagesText) {
    TIniFile settings(settingsPath_);
    if (!AutomaticChangeOn(settings) || !DayRuleAllowsChange(settings, DateText(desktop_.Today())))
        return true;
    BatchedWrites writes(settings);
    try {
        return Changes(settings, writes, noImagesText);
    } catch (...) {
        writes.WriteAfterFailure();
        throw;
    }
}

namespace {

// The hooks of the run, whose boxes first write what was gathered: the file waits, while a box
// is open, as writing each change at once would leave it.
ChangeHooks WritingBeforeBoxes(const ChangeHooks& hooks, BatchedWrites& writes) {
    ChangeHooks writing = hooks;
    writing.showError = [&hooks, &writes](const std::string& text) {
        writes.Write();
        hooks.showError(text);
    };
    writing.showInformation = [&hooks, &writes](const std::string& text) {
        writes.Write();
        hooks.showInformation(text);
    };
    return writing;
}

} // namespace

// The pictures tried until one is the wallpaper, and the date stamp; or the list found empty.
bool BackgroundChange::Changes(TIniFile& settings, BatchedWrites& writes,
                               const std::string& noImagesText) {
    const ChangeHooks hooks = WritingBeforeBoxes(hooks_, writes);
    WallpaperSelection selection(list_, settings, writes, hooks);
    while (list_.Count() > 0 && selection.ChangeWallpaper()) {
    }

    if (list_.Count() == 0) {
        hooks.showInformation(noImagesText);
        return false;
    }
    MarkPhase("wallpaper changed");
    // Today's date anew: the stamp is the date at the moment of writing.
    WriteDateStamp(writes, DateText(desktop_.Today()));
    writes.Write();
    MarkPhase("settings written");
    return true;
}

} // namespace tessaly
