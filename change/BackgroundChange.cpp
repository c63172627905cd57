#include "change/BackgroundChange.h"

#include "change/ChangeRules.h"
#include "desktop/Desktop.h"
#include "desktop/PhaseTiming.h"
#include "settings/IniFile.h"

namespace tessaly {

BackgroundChange::BackgroundChange(std::string settingsPath, WallpaperList& list, Desktop& desktop,
                                   Hooks hooks)
    : settingsPath_(std::move(settingsPath)), list_(list), desktop_(desktop),
      hooks_(std::move(hooks)) {}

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
    settings.WriteString("Date Last Change", "0", DateText(desktop_.Today()));
    MarkPhase("date written");
    return true;
}

bool BackgroundChange::ChangeWallpaper(TIniFile& settings) {
    WallpaperSelection selection(list_, settings, {hooks_.apply, hooks_.showError, [this] {
                                                       return desktop_.PerformanceCounter();
                                                   }});
    return selection.ChangeWallpaper();
}

} // namespace tessaly
