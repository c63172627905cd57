#pragma once
// The main window: the browsing controls, the preview, the wallpaper list FL and the buttons,
// and its creation handler, which runs the start (RunStart: the settings and, for a background
// start, the background run) and shows what it read.

#include "change/StartUp.h"
#include "desktop/Desktop.h"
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
    // Builds the window from its layout and runs FormCreate. `firstArgument` is the first
    // command-line argument ("/s" or "/S" ask for the background run); every system service
    // is reached through `desktop`, which must outlive the window.
    TMainForm(const std::string& firstArgument, tessaly::Desktop& desktop,
              QWidget* parent = nullptr);
    // Builds the window from its layout for a start that has run without a window (RunStart
    // on the settings file of the current folder): the window takes its outcome.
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

    // The settings file: WorkDir followed by "/ozri.ini", joined as plain text.
    std::string SettingsPath() const { return tessaly::SettingsPathIn(WorkDir); }

    void FormCreate(QObject* sender);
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
    // What FormCreate does before it reads the settings file.
    void PrepareStart();
    // Shows what the start read from the settings file, in the state the start ended in.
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

    std::string firstArgument_;
    tessaly::Desktop& desktop_;
    int refusedSaves_ = 0; // closes in a row whose save the settings file refused
    // False when the start could not read the settings file: the window then never writes it,
    // since the list it shows is not the file's.
    bool settingsReadable_ = true;
};

// The start's hooks of the program: its message boxes and default error report through the
// application object that `application` returns (starting the toolkit if need be), and `apply`
// to make each picture the wallpaper.
tessaly::StartHooks StartHooksShowingBoxes(const std::function<TApplication&()>& application,
                                           std::function<void(const std::string& path)> apply);

// State kept beside the main window.
extern TMainForm* MainForm; // the one main window, while it exists
extern int FormWidth;       // the main window's outer size as its layout gives it
extern int FormHeight;
extern std::string NoImagesText; // the background run's message for an empty wallpaper list
