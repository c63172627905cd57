#include "MainF/MainForm.h"

#include "desktop/PhaseTiming.h"
#include "desktop/UserFolders.h"
#include "errors/Exception.h"
#include "graphics/Picture.h"
#include "resources/Resources.h"
#include "texts/Texts.h"
#include "toolkit/Application.h"

using namespace tessaly;

int FormWidth = 0;
int FormHeight = 0;

namespace {

// The outer size of the window and its client area inside the layout's frame.
constexpr int kLayoutWidth = 617;
constexpr int kLayoutHeight = 391;

} // namespace

TMainForm::TMainForm(const StartOutcome& start, Desktop& desktop)
    : TForm(nullptr), desktop_(desktop) {
    Build();
    RunCreationHandler([&] { FormCreate(start); });
}

TMainForm::~TMainForm() = default;

void TMainForm::Build() {
    BuildLayout();
    OnResize = [this](QObject* sender) { FormResize(sender); };
    ConnectEvents();
    MarkPhase("main window controls built");
}

void TMainForm::BuildLayout() {
    SetCaption(texts::kAppTitle);
    setWindowIcon(ApplicationIcon());
    LockClientSize(kLayoutWidth - kFrameWidth, kLayoutHeight - kFrameHeight);
    const texts::MainWindow& russian = texts::MainWindowTexts(false);

    // Created in tab order; the frame and the preview take no focus.
    Driver = new TDriveComboBox(this);
    Driver->SetBounds(0, 2, 130, 19);
    DirList = new TDirectoryListBox(this);
    DirList->SetBounds(0, 26, 130, 335);
    DirList->SetItemHeight(16);
    FileList = new TFileListBox(this);
    FileList->SetBounds(134, 2, 130, 360);
    FileList->SetMask(PictureFileMask());
    FileList->SetItemHeight(13);
    ADD = new TButton(this);
    ADD->SetBounds(325, 168, 95, 25);
    ADD->SetCaption(russian.add);
    ADD->SetHint(texts::kAddHint);
    ADD->SetShowHint(true);
    DEL = new TButton(this);
    DEL->SetBounds(325, 210, 95, 25);
    DEL->SetCaption(russian.del);
    DEL->SetHint(texts::kDelHint);
    DEL->SetShowHint(true);
    About = new TButton(this);
    About->SetBounds(325, 252, 95, 25);
    About->SetCaption(russian.about);
    Options = new TButton(this);
    Options->SetBounds(325, 293, 96, 25);
    Options->SetCaption(russian.options);
    FL = new TListBox(this);
    FL->SetBounds(478, 2, 130, 360);
    FL->SetItemHeight(13);
    OK = new TBitBtn(this);
    OK->SetBounds(325, 335, 95, 25);
    OK->SetCaption(russian.ok);
    OK->SetGlyph(OkButtonGlyph(), 2);
    OK->SetModalResult(mrOk);
    Bevel1 = new TBevel(this);
    Bevel1->SetBounds(265, 2, 210, 160);
    Image = new TImage(this);
    Image->SetBounds(270, 7, 200, 150);
    Image->SetStretch(true);
    Image->SetHint(russian.imageHint);
    Image->SetDisplayBitsPerPixel(desktop_.ScreenBitsPerPixel());

    Driver->SetDirList(DirList);
    DirList->SetDriveCombo(Driver);
    DirList->SetFileList(FileList);
    Driver->ShowDrive(DirList->Drive());

    QWidget* order[] = {Driver, DirList, FileList, ADD, DEL, About, Options, FL, OK};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QWidget* control : order)
        control->setFocusPolicy(Qt::StrongFocus);
    Image->setFocusPolicy(Qt::NoFocus);
}

void TMainForm::FormCreate(const StartOutcome& start) {
    SetCaption(texts::kAppTitle);
    FormWidth = Width();
    FormHeight = Height();
    WorkDir = CurrentDirectory();
    ApplyStart(start);
}

void TMainForm::ApplyStart(const StartOutcome& start) {
    SetWindowState(start.minimized ? wsMinimized : wsNormal);
    if (start.settings.english)
        ApplyTexts(true);
    RestoreFolder(start.settings.folder);
    FL->SetItems(start.settings.list.Strings());
    settingsReadable_ = start.settingsReadable;
}

void TMainForm::ApplyTexts(bool english) {
    const texts::MainWindow& text = texts::MainWindowTexts(english);
    ADD->SetCaption(text.add);
    DEL->SetCaption(text.del);
    About->SetCaption(text.about);
    Options->SetCaption(text.options);
    OK->SetCaption(text.ok);
    Image->SetHint(text.imageHint);
}

// A folder that cannot be restored is passed over in silence; the drive box then follows the
// folder that the folder list shows.
void TMainForm::RestoreFolder(const std::string& folder) {
    try {
        DirList->SetDirectory(folder);
    } catch (...) {
        Driver->SetDrive(DirList->Drive());
    }
}

void TMainForm::FormResize(QObject*) {
    if (FormWidth == 0 || FormHeight == 0)
        return;
    if (Width() != FormWidth)
        SetWidth(FormWidth);
    if (Height() != FormHeight)
        SetHeight(FormHeight);
}
