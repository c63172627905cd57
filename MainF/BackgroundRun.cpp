// The background run and the choice of the next wallpaper: the rest of the main window's
// creation handler after a start with /s or /S.

#include "FISU/FIS.h"
#include "MainF/ChangeRules.h"
#include "MainF/MainForm.h"
#include "MainF/WallpaperSelection.h"
#include "settings/IniFile.h"
#include "toolkit/Application.h"
#include "toolkit/PhaseTiming.h"

namespace {

// The items of FL as the wallpaper list the selection works on.
class ListBoxWallpaperList : public WallpaperList {
public:
    explicit ListBoxWallpaperList(TListBox& list) : list_(list) {}
    int Count() const override { return list_.Count(); }
    std::string At(int index) const override { return list_.Item(index); }
    void Delete(int index) override { list_.Delete(index); }

private:
    TListBox& list_;
};

} // namespace

void TMainForm::BackgroundRun() {
    TIniFile settings(SettingsPath());
    if (!AutomaticChangeOn(settings) ||
        !DayRuleAllowsChange(settings, DateText(desktop_.Today()))) {
        Application().Terminate();
        return;
    }

    while (FL->Count() > 0 && ChangeWallpaper(settings)) {
    }

    if (FL->Count() == 0) {
        Application().ShowMessage(MessageKind::Information, NoImagesText);
        SetWindowState(wsNormal);
        return;
    }
    // Today's date anew: the stamp is the date at the moment of writing.
    MarkPhase("wallpaper changed and list written");
    settings.WriteString("Date Last Change", "0", DateText(desktop_.Today()));
    MarkPhase("date written");
    Application().Terminate();
}

bool TMainForm::ChangeWallpaper(TIniFile& runSettings) {
    TBusyCursor busy;
    ListBoxWallpaperList list(*FL);
    WallpaperSelection selection(
        list, runSettings,
        {[this](const std::string& path) {
             TFIS fis(this, desktop_);
             const QSize screen = desktop_.ScreenSize();
             fis.SetClientHeight(screen.height());
             fis.SetClientWidth(screen.width());
             fis.SetWallpaper(path);
         },
         [](const std::string& text) { Application().ShowMessage(MessageKind::Error, text); },
         [this] { return desktop_.PerformanceCounter(); }});
    return selection.ChangeWallpaper();
}
