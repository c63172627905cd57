#pragma once
// The main window: the browsing controls, the preview, the wallpaper list FL and the buttons,
// and its creation handler, which shows what the program's start (run before any window: the
// settings and, for a background start, the background run) read.

#include "change/StartUp.h"
#include "desktop/Desktop.h"
#include "settings/SettingsSchema.h"
#include "toolkit/Bevel.h"
#include "toolkit/Buttons.h"
#include "toolkit/FileControls.h"
#include "toolkit/Form.h"
#include "toolkit/Image.h"
#include "toolkit/ListBox.h"

#include <string>

class TApplication;
class TIniFile;

class TMainForm : public TForm {
public:
    // Builds the window from its layout and runs FormCreate with the outcome of the program's
    // start. Every system service is reached through `desktop`, which must outlive the window.
    TMainForm(const tessaly::StartOutcome& start, tessaly::Desktop& desktop);
    ~TMainForm() override;

    TDirectoryListBox* DirList;
    TFileListBox* FileList;
    TImage* Image;
    TDriveComboBox* Driver;
    TBevel* Bevel1;
    TBitBtn* OK;
    TButton* ADD;
    TButton* DEL;
    TButton* About;
    TListBox* FL; // the wallpaper list: FL->Count(), FL->Item(i), FL->Delete(i), FL->Add(path)
    TButton* Options;
    std::string ViewFile;
    std::string WorkDir;

    // The settings file in WorkDir.
    std::string SettingsPath() const { return tessaly::SettingsPathIn(WorkDir); }

    // The creation handler: the caption, WorkDir and the window's size, then what the start
    // read, in the state the start ended in.
    void FormCreate(const tessaly::StartOutcome& start);
    void FormResize(QObject* sender);

    // The events of the window after its creation.
    void FileListClick(QObject* sender);
    void FileListExit(QObject* sender);
    void FileListKeyUp(QObject* sender, std::uint16_t& key, TShiftState shift);
    void FLClick(QObject* sender);
    void FLExit(QObject* sender);
    void FLKeyUp(QObject* sender, std::uint16_t& key, TShiftState shift);
    void ADDClick(QObject* sender);
    void DELClick(QObject* sender);
    void OKClick(QObject* sender);
    void ImageClick(QObject* sender);
    void AboutClick(QObject* sender);
    void OptionsClick(QObject* sender);
    void DirListExit(QObject* sender);
    void FormClose(QObject* sender, TCloseAction& action);

private:
    // The layout and the events, before the creation handler.
    void Build();
    void BuildLayout();
    void ConnectEvents();
    void ApplyStart(const tessaly::StartOutcome& start);
    void ApplyTexts(bool english);
    void RestoreFolder(const std::string& folder);

    // The preview: shows the picture at `path` (true), or the ERROR picture when the file is
    // not a valid picture (false). An open error or another failure passes on and leaves the
    // preview as it was.
    bool Preview(const std::string& path);
    void ShowErrorPicture();
    void ClearPreview();
    // The wallpaper-list entry at `index` whose file cannot be opened: the user is told, and
    // the entry leaves the settings file and the list.
    void DropUnavailableEntry(int index, const std::string& path);
    // Writes the wallpaper list and the current folder in one replacement of the settings file.
    void SaveListAndFolder();

    tessaly::Desktop& desktop_;
    int refusedSaves_ = 0; // closes in a row whose save the settings file refused
    // False when the start could not read the settings file: the window then never writes it,
    // since the list it shows is not the file's.
    bool settingsReadable_ = true;
};

// The main window's outer size as its layout gives it, kept beside the window.
extern int FormWidth;
extern int FormHeight;
