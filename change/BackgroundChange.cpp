#include "change/BackgroundChange.h"

#include "change/ChangeRules.h"
#include "desktop/Desktop.h"
#include "desktop/PhaseTiming.h"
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

    while (list_.Count() > 0 && ChangeWallpaper(settings)) {
    }

    if (list_.Count() == 0) {
        hooks_.showInformation(noImagesText);
        return false;
    }
    // Today's date anew: the stamp is the date at the moment of writing.
    MarkPhase("wallpaper changed and list written");
    WriteDateStamp(settings, DateText(desktop_.Today()));
    MarkPhase("date written");
    return true;
}

bool BackgroundChange::ChangeWallpaper(TIniFile& settings) {
    WallpaperSelection selection(list_, settings, hooks_);
    return selection.ChangeWallpaper();
}

} // namespace tessaly
