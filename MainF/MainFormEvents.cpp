// The main window's events after its creation: the previews from both lists, adding and
// removing entries, the lists' keys, leaving a control, and saving at close.

#include "MainF/MainForm.h"

#include "AboutU/AboutForm.h"
#include "FS/FullScreen.h"
#include "OptionsF/OptionsForm.h"
#include "desktop/StartsInStep.h"
#include "errors/Exception.h"
#include "graphics/Bitmap.h"
#include "resources/Resources.h"
#include "settings/IniFile.h"
#include "settings/ProfileDocument.h"
#include "settings/SettingsSchema.h"
#include "texts/Texts.h"
#include "toolkit/Application.h"

#include <unordered_set>

using namespace tessaly;

void TMainForm::ConnectEvents() {
    FileList->OnClick = [this](QObject* sender) { FileListClick(sender); };
    FileList->OnExit = [this](QObject* sender) { FileListExit(sender); };
    FileList->OnKeyUp = [this](QObject* sender, std::uint16_t& key, TShiftState shift) {
        FileListKeyUp(sender, key, shift);
    };
    FL->OnClick = [this](QObject* sender) { FLClick(sender); };
    FL->OnExit = [this](QObject* sender) { FLExit(sender); };
    FL->OnKeyUp = [this](QObject* sender, std::uint16_t& key, TShiftState shift) {
        FLKeyUp(sender, key, shift);
    };
    ADD->OnClick = [this](QObject* sender) { ADDClick(sender); };
    DEL->OnClick = [this](QObject* sender) { DELClick(sender); };
    OK->OnClick = [this](QObject* sender) { OKClick(sender); };
    Image->OnClick = [this](QObject* sender) { ImageClick(sender); };
    About->OnClick = [this](QObject* sender) { AboutClick(sender); };
    Options->OnClick = [this](QObject* sender) { OptionsClick(sender); };
    DirList->OnExit = [this](QObject* sender) { DirListExit(sender); };
    OnClose = [this](QObject* sender, TCloseAction& action) { FormClose(sender, action); };
}

// The preview.

bool TMainForm::Preview(const std::string& path) {
    try {
        Image->LoadFromFile(path);
    } catch (const EInvalidGraphic&) {
        ShowErrorPicture();
        return false;
    }
    ViewFile = path;
    Image->SetShowHint(true);
    return true;
}

void TMainForm::ShowErrorPicture() {
    auto error = std::make_unique<TBitmap>();
    error->LoadFromBytes(ErrorPictureBytes());
    Image->Assign(std::move(error));
    Image->SetShowHint(false);
    ViewFile.clear();
}

void TMainForm::ClearPreview() {
    Image->Clear();
    Image->SetShowHint(false);
    ViewFile.clear();
}

void TMainForm::FileListClick(QObject*) {
    const int current = FileList->ItemIndex();
    if (FileList->Count() == 0 || current < 0 || !FileList->Selected(current))
        return;
    const std::string path = FileList->FullPath(current);
    if (Preview(path))
        SetCaption(
            texts::PreviewCaption(path, Image->Picture().Width(), Image->Picture().Height()));
    else
        SetCaption(texts::kAppTitle);
}

void TMainForm::FLClick(QObject*) {
    const int current = FL->ItemIndex();
    if (FL->Count() == 0 || current < 0)
        return;
    const std::string path = FL->Item(current);
    try {
        Preview(path);
    } catch (const EFOpenError&) {
        DropUnavailableEntry(current, path);
    }
    // The whole path of an entry too long for the narrow list shows in a pop-up.
    if (FL->Count() > 0) {
        FL->SetHint(FL->Item(FL->ItemIndex()));
        FL->SetShowHint(true);
    }
}

void TMainForm::DropUnavailableEntry(int index, const std::string& path) {
    Application().ShowMessage(MessageKind::Error, texts::FileUnavailable(path));
    TIniFile(SettingsPath()).DeleteListEntry(path);
    FL->Delete(index);
    if (FL->Count() > 0)
        FL->SetItemIndex(0);
}

// Editing the wallpaper list.

void TMainForm::ADDClick(QObject*) {
    const std::vector<std::string>& listed = FL->Items();
    std::unordered_set<std::string> known(listed.begin(), listed.end());
    std::vector<std::string> added;
    for (int i = 0; i < FileList->Count(); ++i) {
        if (!FileList->Selected(i))
            continue;
        std::string path = FileList->FullPath(i);
        if (known.insert(path).second)
            added.push_back(std::move(path));
    }
    FL->AddItems(added);
}

void TMainForm::DELClick(QObject*) {
    FL->DeleteSelected();
}

// Keys and leaving a control.

void TMainForm::FileListKeyUp(QObject* sender, std::uint16_t& key, TShiftState shift) {
    if (key == VK_RETURN)
        ADDClick(sender);
    else if (key == VK_A && (shift & ssCtrl))
        FileList->SelectAll();
}

void TMainForm::FLKeyUp(QObject* sender, std::uint16_t& key, TShiftState shift) {
    if (key == VK_DELETE) {
        DELClick(sender);
        ClearPreview();
        SetCaption(texts::kAppTitle);
    } else if (key == VK_A && (shift & ssCtrl)) {
        FL->SelectAll();
    }
}

void TMainForm::FileListExit(QObject*) {
    ClearPreview();
    SetCaption(texts::kAppTitle);
}

void TMainForm::FLExit(QObject*) {
    ClearPreview();
    FL->SetShowHint(false);
}

void TMainForm::DirListExit(QObject*) {
    if (!settingsReadable_)
        return;
    TIniFile settings(SettingsPath());
    WriteFolder(settings, DirList->Directory());
}

// The other windows, each shown modally and destroyed when it closes.

void TMainForm::ImageClick(QObject*) {
    if (ViewFile.empty())
        return;
    const Placement placement = PlacementOf(ReadPlacement(TIniFile(SettingsPath())));
    TFullScreen viewer(ViewFile, Image->DisplayBitsPerPixel(), placement, this);
    viewer.ShowModal();
}

void TMainForm::AboutClick(QObject*) {
    TAboutForm about(desktop_, this);
    about.ShowModal();
}

void TMainForm::OptionsClick(QObject*) {
    TOptionsForm options(WorkDir, this);
    options.ShowModal();
}

// Leaving the program.

void TMainForm::OKClick(QObject*) {
    close();
}

// A refused save keeps the window open so that the user can make room and close again; a
// second refusal in a row lets it close, or a program started in a folder it may not write
// could never be closed.
void TMainForm::FormClose(QObject*, TCloseAction&) {
    if (WindowState() != wsNormal || !settingsReadable_)
        return;
    try {
        SaveListAndFolder();
        refusedSaves_ = 0;
    } catch (const EIniFileException&) {
        if (++refusedSaves_ < 2)
            throw;
        Application().HandleException();
    }
}

void TMainForm::SaveListAndFolder() {
    const std::vector<std::string>& entries = FL->Items();
    const std::string folder = DirList->Directory();
    SavedStartOptions saved;
    TIniFile(SettingsPath()).Update([&](ProfileDocument& file) {
        SetWallpaperList(file, entries);
        SetFolder(file, folder);
        // The options as the file holds them, read from the text in hand rather than again.
        saved.automaticChange = AutomaticChangeOn(file);
        saved.onceADay = DayRuleOf(file) == DayRule::OnceADay;
    });
    saved.listEntries = entries.size();
    KeepStartsInStep(saved, WorkDir);
}
