// The main window's events, driven by real mouse clicks and key presses on a shown window:
// the previews from both lists, adding and removing, the keys, leaving a control and saving
// at close.

#include "MainF/MainForm.h"
#include "settings/IniFile.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/WidgetTest.h"
#include "texts/Texts.h"

#include <QTest>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace tessaly;

namespace {

using Lines = std::vector<std::string>;

// The settings file's lines without line ends and empty lines.
Lines FileLines(const std::string& path) {
    std::istringstream text(ReadFileBytes(path));
    Lines lines;
    for (std::string line; std::getline(text, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// What the preview and the caption show, compared as a whole.
struct PreviewState {
    int width = 0; // the picture's size; 0 × 0 when the preview is empty
    int height = 0;
    bool hint = false;
    std::string viewFile;
    std::string caption;
    bool operator==(const PreviewState&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PreviewState& s) {
    return out << s.width << "x" << s.height << (s.hint ? " hint on" : " hint off")
               << " ViewFile \"" << s.viewFile << "\" caption \"" << s.caption << "\"";
}

// The ERROR picture's size.
constexpr int kErrorWidth = 354;
constexpr int kErrorHeight = 268;

class MainFormEventsTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        work.MakeFolder("pictures");
        CopyFixture("bmp/valid/pal4.bmp", "a_start.bmp");
        CopyFixture("jpeg/frame_after_image.jpg", "bad_data.jpg");
        CopyFixture("jpeg/baseline_420.jpg", "sea.jpg");
        CopyFixture("jpeg/baseline_420.jpg", "Sea.jpg");
        CopyFixture("bmp/valid/pal8.bmp", "shore.bmp");
        CopyFixture("metafile/drawing-shapes.office.wmf", "wave.wmf");
        work.Write("pictures/garbage.jpg", "nothing like a JPEG");
        work.Write("pictures/short.bmp", "BM1234");
        work.Write("pictures/text.bmp", "not a bitmap");
    }

    void CopyFixture(const std::string& fixture, const std::string& name) {
        std::filesystem::copy_file(std::string(TESSALY_FIXTURES) + "/" + fixture, Picture(name));
    }

    std::string Picture(const std::string& name) const { return work / ("pictures/" + name); }
    std::string Settings() const { return work / "ozri.ini"; }

    // Writes the settings file with the pictures folder and the wallpaper list, then opens
    // the window and waits until it is active.
    void Open(const Lines& list = {}) {
        std::string text = "[system]\npath=" + work / "pictures" + "\n[File Path]\n";
        for (std::size_t i = 0; i < list.size(); ++i)
            text += std::to_string(i) + "=" + list[i] + "\n";
        work.Write("ozri.ini", text);
        // The working folder, where a window opened before may have left another folder.
        std::filesystem::current_path(work.Path());
        form = StartMainWindow("", desktop);
        form->ShowByState();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    PreviewState State() const {
        return {form->Image->Picture().Width(), form->Image->Picture().Height(),
                form->Image->ShowHint(), form->ViewFile, form->Caption()};
    }
    PreviewState Showing(const std::string& path, int width, int height,
                         const std::string& caption) const {
        return {width, height, true, path, caption};
    }
    PreviewState Error(const std::string& caption = texts::kAppTitle) const {
        return {kErrorWidth, kErrorHeight, false, "", caption};
    }
    PreviewState Empty(const std::string& caption = texts::kAppTitle) const {
        return {0, 0, false, "", caption};
    }

    static void ClickRow(TListBox* list, int row, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_GE(row, 0);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers,
                          list->ItemRect(row).center());
    }
    void ClickFile(const std::string& name, Qt::KeyboardModifiers modifiers = {}) {
        const Lines names = form->FileList->Items();
        const auto found = std::find(names.begin(), names.end(), name);
        ASSERT_NE(found, names.end()) << name;
        ClickRow(form->FileList, static_cast<int>(found - names.begin()), modifiers);
    }
    // Ctrl+A as a user types it: Ctrl held around the press and the release of A.
    static void CtrlA(QWidget* control) {
        QTest::keyPress(control, Qt::Key_Control);
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyRelease(control, Qt::Key_Control);
    }
    Lines SelectedEntries() const {
        Lines selected;
        for (int i = 0; i < form->FL->Count(); ++i)
            if (form->FL->Selected(i))
                selected.push_back(form->FL->Item(i));
        return selected;
    }

    TemporaryWorkDir work;
    FakeDesktop desktop;
    std::unique_ptr<TMainForm> form;
};

// Preview from the file list.

enum class Outcome { Shows, Error, Unchanged };

struct FilePreviewCase {
    const char* file;
    Outcome outcome;
    int width = 0; // of a picture that shows
    int height = 0;
    const char* report = nullptr; // the default error report, "%s" standing for the path
};

void PrintTo(const FilePreviewCase& c, std::ostream* out) {
    *out << c.file;
}

class FilePreviewTest : public MainFormEventsTest,
                        public ::testing::WithParamInterface<FilePreviewCase> {};

TEST_P(FilePreviewTest, ShowsThePictureTheErrorPictureOrKeepsWhatItHad) {
    const FilePreviewCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickFile("a_start.bmp");
    const PreviewState before = State();
    ASSERT_EQ(before,
              Showing(Picture("a_start.bmp"), 127, 64, Picture("a_start.bmp") + "  (127 x 64)"));
    if (std::string(c.file) == "gone.jpg") {
        // Listed, then deleted before the click.
        std::filesystem::copy_file(Picture("sea.jpg"), Picture(c.file));
        form->FileList->Update();
        form->FileList->Count();
        std::filesystem::remove(Picture(c.file));
    }

    ClickFile(c.file);
    const std::string path = Picture(c.file);
    switch (c.outcome) {
    case Outcome::Shows:
        EXPECT_EQ(State(),
                  Showing(path, c.width, c.height, texts::PreviewCaption(path, c.width, c.height)));
        break;
    case Outcome::Error:
        EXPECT_EQ(State(), Error());
        break;
    case Outcome::Unchanged:
        EXPECT_EQ(State(), before);
        break;
    }
    if (c.report == nullptr) {
        EXPECT_TRUE(boxes.shown.empty());
    } else {
        std::string report = c.report;
        if (const std::size_t at = report.find("%s"); at != std::string::npos)
            report.replace(at, 2, path);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, MessageKind::ErrorReport);
        EXPECT_EQ(boxes.shown[0].text, report);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FilePreviewTest,
    ::testing::Values(FilePreviewCase{"sea.jpg", Outcome::Shows, 64, 48},
                      FilePreviewCase{"shore.bmp", Outcome::Shows, 127, 64},
                      FilePreviewCase{"text.bmp", Outcome::Error},
                      FilePreviewCase{"garbage.jpg", Outcome::Error},
                      FilePreviewCase{"short.bmp", Outcome::Unchanged, 0, 0, "Stream read error."},
                      FilePreviewCase{"gone.jpg", Outcome::Unchanged, 0, 0,
                                      "Cannot open file \"%s\". No such file or directory."}),
    [](const ::testing::TestParamInfo<FilePreviewCase>& row) {
        std::string name = row.param.file;
        return name.substr(0, name.find('.')) + "_" + name.substr(name.find('.') + 1);
    });

TEST_F(MainFormEventsTest, MetafilePreviewCaptionsItsFrameSize) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickFile("wave.wmf");
    const PreviewState state = State();
    EXPECT_GT(state.width, 0);
    EXPECT_EQ(state,
              Showing(Picture("wave.wmf"), state.width, state.height,
                      texts::PreviewCaption(Picture("wave.wmf"), state.width, state.height)));
}

TEST_F(MainFormEventsTest, ErrorPictureGivesWayToTheNextGoodPicture) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickFile("text.bmp");
    ASSERT_EQ(State(), Error());
    ClickFile("shore.bmp");
    EXPECT_EQ(State(), Showing(Picture("shore.bmp"), 127, 64,
                               texts::PreviewCaption(Picture("shore.bmp"), 127, 64)));
}

// With several files selected, the preview follows the current (last clicked) entry; an entry
// deselected by Ctrl+click changes nothing.
TEST_F(MainFormEventsTest, PreviewFollowsTheCurrentEntryWhileItIsSelected) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickFile("shore.bmp");
    ClickFile("a_start.bmp", Qt::ControlModifier);
    const PreviewState both = State();
    EXPECT_EQ(both.viewFile, Picture("a_start.bmp"));
    work.Write("pictures/a_start.bmp", "no longer a picture: loading it would show ERROR");
    ClickFile("a_start.bmp", Qt::ControlModifier);
    EXPECT_EQ(State(), both);
    EXPECT_EQ(form->FileList->SelCount(), 1);
}

// Adding.

TEST_F(MainFormEventsTest, AddAppendsTheSelectedFilesInListOrder) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickFile("shore.bmp");
    ClickFile("a_start.bmp", Qt::ControlModifier);
    QTest::mouseClick(form->ADD, Qt::LeftButton);
    EXPECT_EQ(form->FL->Items(), (Lines{Picture("a_start.bmp"), Picture("shore.bmp")}));
    EXPECT_EQ(State().viewFile, "") << "leaving the file list cleared the preview";
    EXPECT_EQ(form->FileList->SelCount(), 2) << "the selection stays";
    EXPECT_EQ(FileLines(Settings()).back(), "[File Path]") << "nothing written before close";
}

// Enter with nothing selected adds nothing; Ctrl+A selects every file without a preview, and
// Enter then adds every file not yet listed, letter case significant.
TEST_F(MainFormEventsTest, CtrlAAndEnterAddEveryFileNotYetListed) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("sea.jpg"), Picture("short.bmp")}));
    form->FileList->setFocus();
    QTest::keyClick(form->FileList, Qt::Key_Return);
    EXPECT_EQ(form->FL->Count(), 2);

    CtrlA(form->FileList);
    EXPECT_EQ(form->FileList->SelCount(), form->FileList->Count());
    EXPECT_EQ(State(), Empty()) << "no preview follows Ctrl+A";

    QTest::keyClick(form->FileList, Qt::Key_Return);
    Lines expected{Picture("sea.jpg"), Picture("short.bmp")};
    for (const char* name : {"a_start.bmp", "bad_data.jpg", "garbage.jpg", "Sea.jpg", "shore.bmp",
                             "text.bmp", "wave.wmf"})
        expected.push_back(Picture(name));
    EXPECT_EQ(form->FL->Items(), expected);

    QTest::keyClick(form->FileList, Qt::Key_Enter, Qt::ShiftModifier);
    EXPECT_EQ(form->FL->Count(), static_cast<int>(expected.size())) << "all already listed";
}

// A folder reached through a symbolic link: the process's current folder is the link's
// target, but the paths added are those the file list shows.
TEST_F(MainFormEventsTest, AddedPathsAreInTheFileListsOwnFolder) {
    std::filesystem::create_directory_symlink(work / "pictures", work / "link");
    ASSERT_NO_FATAL_FAILURE(Open());
    form->DirList->SetDirectory(work / "link");
    ClickFile("shore.bmp");
    QTest::mouseClick(form->ADD, Qt::LeftButton);
    EXPECT_EQ(form->FL->Items(), Lines{work / "link/shore.bmp"});
}

// Removing.

TEST_F(MainFormEventsTest, RemoveButtonDeletesTheSelectedEntriesOnly) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("sea.jpg"), Picture("shore.bmp"), Picture("wave.wmf")}));
    ClickRow(form->FL, 0);
    ClickRow(form->FL, 2, Qt::ControlModifier);
    const PreviewState before = State();
    QTest::mouseClick(form->DEL, Qt::LeftButton);
    EXPECT_EQ(form->FL->Items(), Lines{Picture("shore.bmp")});
    EXPECT_EQ(State(), Empty()) << "the focus left FL";
    EXPECT_EQ(before.viewFile, Picture("wave.wmf"));
}

TEST_F(MainFormEventsTest, DeleteKeyRemovesAndClearsThePreviewEvenWithNothingSelected) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("sea.jpg"), Picture("shore.bmp"), Picture("wave.wmf")}));
    ClickRow(form->FL, 1);
    form->SetCaption("previous caption");
    ASSERT_EQ(State().viewFile, Picture("shore.bmp"));
    QTest::keyClick(form->FL, Qt::Key_Delete);
    EXPECT_EQ(form->FL->Items(), (Lines{Picture("sea.jpg"), Picture("wave.wmf")}));
    EXPECT_EQ(State(), Empty());

    ClickRow(form->FL, 0, Qt::ControlModifier); // selects the entry, then deselects it
    ClickRow(form->FL, 0, Qt::ControlModifier);
    ASSERT_EQ(form->FL->SelCount(), 0);
    form->SetCaption("previous caption");
    ASSERT_EQ(State().viewFile, Picture("sea.jpg"));
    QTest::keyClick(form->FL, Qt::Key_Delete);
    EXPECT_EQ(form->FL->Count(), 2);
    EXPECT_EQ(State(), Empty());
}

TEST_F(MainFormEventsTest, CtrlAInTheWallpaperListSelectsAllWithoutAPreview) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("sea.jpg"), Picture("shore.bmp")}));
    form->FL->setFocus();
    CtrlA(form->FL);
    EXPECT_EQ(form->FL->SelCount(), 2);
    EXPECT_EQ(State(), Empty());
    EXPECT_FALSE(form->FL->ShowHint());
}

// Preview from the wallpaper list.

TEST_F(MainFormEventsTest, WallpaperListPreviewLeavesTheCaptionAndShowsTheEntryAsHint) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("shore.bmp"), Picture("text.bmp")}));
    form->SetCaption("previous caption");
    ClickRow(form->FL, 0);
    EXPECT_EQ(State(), Showing(Picture("shore.bmp"), 127, 64, "previous caption"));
    EXPECT_TRUE(form->FL->ShowHint());
    EXPECT_EQ(form->FL->Hint(), Picture("shore.bmp"));

    QTest::keyClick(form->FL, Qt::Key_Down);
    EXPECT_EQ(State(), Error("previous caption"));
    EXPECT_EQ(form->FL->Count(), 2) << "an invalid picture stays in the list";
    EXPECT_EQ(form->FL->Hint(), Picture("text.bmp"));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainFormEventsTest, WallpaperListEntryThatFailsOtherwiseIsReportedAndStaysHintless) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("short.bmp")}));
    ClickRow(form->FL, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Stream read error.");
    EXPECT_EQ(State(), Empty());
    EXPECT_FALSE(form->FL->ShowHint());
    EXPECT_EQ(form->FL->Count(), 1);
}

// An entry whose file is gone: the user is told, its line leaves the settings file and the
// entry the list; the first entry becomes current, selection marks untouched.
TEST_F(MainFormEventsTest, WallpaperListEntryThatCannotBeOpenedIsDropped) {
    const std::string gone = work / "gone.jpg";
    ASSERT_NO_FATAL_FAILURE(
        Open({Picture("sea.jpg"), Picture("shore.bmp"), gone, Picture("wave.wmf")}));
    ClickRow(form->FL, 1);
    const PreviewState before = State();
    ClickRow(form->FL, 2, Qt::ControlModifier);

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.shown[0].text, "Файл " + gone + " недоступен");
    EXPECT_EQ(form->FL->Items(),
              (Lines{Picture("sea.jpg"), Picture("shore.bmp"), Picture("wave.wmf")}));
    EXPECT_EQ(form->FL->ItemIndex(), 0);
    EXPECT_EQ(SelectedEntries(), Lines{Picture("shore.bmp")});
    EXPECT_EQ(State(), before);
    EXPECT_EQ(form->FL->Hint(), Picture("sea.jpg"));
    EXPECT_TRUE(form->FL->ShowHint());
    const Lines lines = FileLines(Settings());
    EXPECT_EQ(Lines(lines.end() - 4, lines.end()),
              (Lines{"[File Path]", "0=" + Picture("sea.jpg"), "1=" + Picture("shore.bmp"),
                     "3=" + Picture("wave.wmf")}));
}

TEST_F(MainFormEventsTest, LastEntryThatCannotBeOpenedLeavesTheListEmpty) {
    ASSERT_NO_FATAL_FAILURE(Open({work / "gone.jpg"}));
    ClickRow(form->FL, 0);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(form->FL->Count(), 0);
    EXPECT_FALSE(form->FL->ShowHint());
    EXPECT_EQ(FileLines(Settings()).back(), "[File Path]");
}

// A JPEG whose data fails after its header: the preview counts as shown, the failure is
// reported once when it is drawn, and what was decoded stays.
TEST_F(MainFormEventsTest, JpegThatFailsWhileDrawnIsReportedOnce) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickFile("bad_data.jpg");
    EXPECT_EQ(State(), Showing(Picture("bad_data.jpg"), 64, 48,
                               texts::PreviewCaption(Picture("bad_data.jpg"), 64, 48)));
    form->Image->repaint();
    QTest::qWait(20);
    form->Image->update();
    QTest::qWait(20);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind("JPEG error #", 0), 0u) << boxes.shown[0].text;
    const QImage drawing = form->Image->Drawing();
    const QRgb background = form->palette().color(QPalette::Window).rgb();
    int decoded = 0;
    for (int y = 0; y < drawing.height(); y += 10)
        for (int x = 0; x < drawing.width(); x += 10)
            decoded += drawing.pixel(x, y) != background && qGray(drawing.pixel(x, y)) != 0;
    EXPECT_GT(decoded, 100) << "the decoded picture shows";
}

// Leaving a control.

TEST_F(MainFormEventsTest, LeavingTheFileListClearsThePreviewAndTheCaption) {
    ASSERT_NO_FATAL_FAILURE(Open());
    ClickFile("shore.bmp");
    QTest::keyClick(form->FileList, Qt::Key_Tab);
    ASSERT_TRUE(form->ADD->hasFocus());
    EXPECT_EQ(State(), Empty());
}

TEST_F(MainFormEventsTest, LeavingTheWallpaperListClearsThePreviewAndHidesItsHint) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("shore.bmp")}));
    ClickRow(form->FL, 0);
    form->SetCaption("previous caption");
    QTest::keyClick(form->FL, Qt::Key_Tab);
    ASSERT_TRUE(form->OK->hasFocus());
    EXPECT_EQ(State(), Empty("previous caption"));
    EXPECT_FALSE(form->FL->ShowHint());
}

TEST_F(MainFormEventsTest, LeavingTheFolderListSavesTheFolderEveryTime) {
    ASSERT_NO_FATAL_FAILURE(Open());
    work.MakeFolder("pictures/sub");
    form->DirList->SetDirectory(work / "pictures/sub");
    form->DirList->setFocus();
    QTest::keyClick(form->DirList, Qt::Key_Tab);
    EXPECT_EQ(TIniFile(Settings()).ReadString("system", "path", ""), work / "pictures/sub");

    work.Write("ozri.ini", "[system]\npath=/elsewhere\n");
    form->DirList->setFocus();
    form->OK->setFocus();
    EXPECT_EQ(FileLines(Settings()), (Lines{"[system]", "path=" + work / "pictures/sub"}));
}

// Closing.

TEST_F(MainFormEventsTest, ExitButtonSavesTheListAndTheFolderAndCloses) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("wave.wmf"), Picture("sea.jpg")}));
    work.Write("ozri.ini", "; kept\n[File Path]\n7=/old.jpg\n[system]\npath=/elsewhere\n"
                           "[Load]\nStart=0\n");
    ClickFile("shore.bmp");
    QTest::mouseClick(form->ADD, Qt::LeftButton);
    QTest::mouseClick(form->OK, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(FileLines(Settings()),
              (Lines{"; kept", "[system]", "path=" + work / "pictures", "[Load]", "Start=0",
                     "[File Path]", "0=" + Picture("wave.wmf"), "1=" + Picture("sea.jpg"),
                     "2=" + Picture("shore.bmp")}));
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainFormEventsTest, EmptyListLeavesNoListSection) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("sea.jpg")}));
    ClickRow(form->FL, 0);
    QTest::keyClick(form->FL, Qt::Key_Delete);
    form->close();
    EXPECT_EQ(FileLines(Settings()), (Lines{"[system]", "path=" + work / "pictures"}));
}

// Minimizing the running program keeps the state normal, so the close still saves; a window
// started minimized and never restored writes nothing.
TEST_F(MainFormEventsTest, CloseSavesOnlyInTheNormalState) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("sea.jpg")}));
    form->showMinimized();
    form->close();
    EXPECT_EQ(FileLines(Settings()), (Lines{"[system]", "path=" + work / "pictures", "[File Path]",
                                            "0=" + Picture("sea.jpg")}));

    ASSERT_NO_FATAL_FAILURE(Open({Picture("sea.jpg")}));
    const std::string stored = ReadFileBytes(Settings());
    form->hide();
    form->SetWindowState(wsMinimized);
    form->ShowByState();
    form->FL->Clear();
    form->close();
    EXPECT_EQ(ReadFileBytes(Settings()), stored);
}

// A refused save keeps the window open and says why; the second refusal in a row lets it
// close, told twice.
TEST_F(MainFormEventsTest, RefusedSaveKeepsTheWindowOpenOnce) {
    ASSERT_NO_FATAL_FAILURE(Open({Picture("sea.jpg")}));
    form->FL->Clear();
    const std::string stored = ReadFileBytes(Settings());
    ASSERT_EQ(::chmod(Settings().c_str(), 0444), 0);

    form->close();
    EXPECT_TRUE(form->isVisible());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::ErrorReport);
    EXPECT_EQ(boxes.shown[0].text, "Unable to write to " + Settings() + ".");

    QTest::mouseClick(form->OK, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(ReadFileBytes(Settings()), stored);
}

// A list longer than any fixed buffer comes back whole at the next start.
TEST_F(MainFormEventsTest, LongListIsLoadedAndSavedWhole) {
    Lines list;
    for (int i = 0; i < 4000; ++i)
        list.push_back("/pictures/" + std::to_string(i) + ".jpg");
    ASSERT_NO_FATAL_FAILURE(Open(list));
    EXPECT_EQ(form->FL->Count(), 4000);
    form->close();
    Lines saved;
    TIniFile(Settings()).ReadSectionValues("File Path", saved);
    ASSERT_EQ(saved.size(), 4000u);
    EXPECT_EQ(saved.back(), "3999=/pictures/3999.jpg");
}

} // namespace
