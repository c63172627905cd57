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

// The pictures tried until one is the wallpaper, and the date stamp; or the list found empty.
bool BackgroundChange::Changes(TIniFile& settings, BatchedWrites& writes,
                               const std::string& noImagesText) {
    WallpaperSelection selection(list_, settings, writes, hooks_);
    while (list_.Count() > 0 && selection.ChangeWallpaper()) {
    }

    if (list_.Count() == 0) {
        writes.Write();
        hooks_.showInformation(noImagesText);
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
