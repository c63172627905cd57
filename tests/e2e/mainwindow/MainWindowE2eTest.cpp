// The main window driven as a user drives it, on the real program under a private X server with
// no window manager (the X window is the client area, so xdotool's window-relative positions are
// client coordinates): previews from the file list, building the wallpaper list, saving it at
// close and finding it again at the next start.
//
// With TESSALY_E2E_SCREENSHOTS naming a folder, the window is also saved there as a picture
// while it previews a picture and while it shows the ERROR picture.

#include "tests/support/Files.h"
#include "tests/support/ProgramOnX.h"
#include "tests/support/WindowAssertions.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const QString kTitle = "Tessaly 1.1";

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Client positions of the window's controls.
struct Point {
    int x;
    int y;
};
constexpr Point kAddButton{325 + 47, 168 + 12};
constexpr Point kDelButton{325 + 47, 210 + 12};
constexpr Point kOkButton{325 + 47, 335 + 12};
constexpr int kFileListLeft = 134;
constexpr int kWallpaperListLeft = 478;
constexpr int kListTop = 2;
constexpr int kItemHeight = 13;

// A point inside entry `index` (of a list at `left` that is not scrolled): 8 pixels below where
// the entry would start without the list's frame, so inside the entry for a frame of up to 8
// pixels; the captions and the saved list tell which entry was hit.
Point Entry(int left, int index) {
    return {left + 40, kListTop + kItemHeight * index + 8};
}

class MainWindowE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Ready());
        pictures = run.WorkDir() + "/pictures";
        fs::create_directory(pictures);
        const std::string fixtures = TESSALY_FIXTURES;
        // Listed in this order; the .txt file is not listed at all.
        fs::copy_file(fixtures + "/jpeg/baseline_420.jpg", Picture("a_sunset.jpg"));  // 64 x 48
        fs::copy_file(fixtures + "/bmp/valid/rgb24.bmp", Picture("b_forest.bmp"));    // 127 x 64
        WriteFile(Picture("c_notes.bmp"), "Shopping: bread, milk.\n");                // no picture
        fs::copy_file(fixtures + "/jpeg/odd_size_37x23.jpg", Picture("d_river.jpg")); // 37 x 23
        WriteFile(Picture("e_readme.txt"), "Not a picture either.\n");
        run.WriteSettings("[Date Last Change]\n0=00.00.0000\n[system]\npath=" + pictures + "\n");
    }

    std::string Picture(const std::string& name) const { return pictures + "/" + name; }
    QString Xdotool(const QStringList& arguments) { return run.Xdotool(arguments); }

    // Starts the program without arguments and gives its main window the keyboard.
    void StartProgram() {
        window = run.StartToMainWindow();
        ASSERT_FALSE(window.isEmpty()) << "no main window";
    }

    void Click(Point at) { run.ClickIn(window, at.x, at.y); }
    void CtrlClick(Point at) {
        Xdotool({"mousemove", "--window", window, QString::number(at.x), QString::number(at.y),
                 "keydown", "ctrl", "click", "1", "keyup", "ctrl"});
    }
    // Whether the window's caption comes to read `expected` within 10 seconds.
    ::testing::AssertionResult CaptionBecomes(const QString& expected) {
        return WindowNameBecomes(run, window, expected);
    }
    // The caption of a previewed picture in the pictures folder.
    QString PreviewOf(const std::string& name, int width, int height) const {
        return QString::fromStdString(Picture(name)) +
               QString("  (%1 x %2)").arg(width).arg(height);
    }

    // Leaves with the exit button and waits for the program to end.
    void CloseWithOk() {
        Click(kOkButton);
        ASSERT_TRUE(ProgramEnds(run)) << "the window did not close";
    }

    void SaveScreenshot(const char* name) {
        const char* folder = std::getenv("TESSALY_E2E_SCREENSHOTS");
        if (!folder || !*folder)
            return;
        QThread::msleep(300); // the repaint follows the caption
        fs::create_directories(folder);
        QProcess import;
        import.setProcessEnvironment(run.Environment());
        import.start("import", {"-window", window, QString("%1/%2").arg(folder, name)});
        import.waitForFinished(10000);
    }

    ProgramOnX run{1024, 768, 24};
    std::string pictures;
    QString window;
};

TEST_F(MainWindowE2eTest, BuildsTheWallpaperListSavesItAtCloseAndFindsItAtTheNextStart) {
    StartProgram();

    // The restored folder is listed; a click previews its entry and names it in the caption, a
    // listed file that is no picture shows the ERROR picture and the plain title.
    Click(Entry(kFileListLeft, 0));
    EXPECT_TRUE(CaptionBecomes(PreviewOf("a_sunset.jpg", 64, 48)));
    SaveScreenshot("preview-picture.png");
    Click(Entry(kFileListLeft, 1));
    EXPECT_TRUE(CaptionBecomes(PreviewOf("b_forest.bmp", 127, 64)));
    Click(Entry(kFileListLeft, 2));
    EXPECT_TRUE(CaptionBecomes(kTitle));
    SaveScreenshot("preview-error.png");

    // Add d alone, then a and b together (Ctrl+click): they follow in the list in that order.
    Click(Entry(kFileListLeft, 3));
    EXPECT_TRUE(CaptionBecomes(PreviewOf("d_river.jpg", 37, 23)));
    Click(kAddButton);
    EXPECT_TRUE(CaptionBecomes(kTitle)); // the file list was left
    Click(Entry(kFileListLeft, 0));
    EXPECT_TRUE(CaptionBecomes(PreviewOf("a_sunset.jpg", 64, 48)));
    CtrlClick(Entry(kFileListLeft, 1));
    EXPECT_TRUE(CaptionBecomes(PreviewOf("b_forest.bmp", 127, 64)));
    Click(kAddButton);
    EXPECT_TRUE(CaptionBecomes(kTitle));

    // Remove the middle entry, a, with the remove button, and leave.
    Click(Entry(kWallpaperListLeft, 1));
    Click(kDelButton);
    CloseWithOk();
    if (HasFatalFailure())
        return;

    auto settings = ReadIniSections(run.SettingsPath());
    EXPECT_EQ(settings["File Path"], (std::vector<std::string>{"0=" + Picture("d_river.jpg"),
                                                               "1=" + Picture("b_forest.bmp")}));
    EXPECT_EQ(settings["system"], (std::vector<std::string>{"path=" + pictures}));
    EXPECT_EQ(settings["Date Last Change"], (std::vector<std::string>{"0=00.00.0000"}));

    // The next start shows the saved list: Ctrl+A then Return in the file list adds only what
    // the list does not hold yet, after d and b; its first entry, d, previews without a word
    // and Delete takes it out.
    StartProgram();
    Click(Entry(kFileListLeft, 0));
    EXPECT_TRUE(CaptionBecomes(PreviewOf("a_sunset.jpg", 64, 48)));
    // Ctrl is held until A is released: the file list selects all on A's release.
    Xdotool({"keydown", "ctrl", "key", "a", "keyup", "ctrl", "key", "Return"});
    Click(Entry(kWallpaperListLeft, 0));
    EXPECT_TRUE(CaptionBecomes(kTitle));
    Xdotool({"key", "Delete"});
    CloseWithOk(); // a message box would hold the window open
    if (HasFatalFailure())
        return;

    settings = ReadIniSections(run.SettingsPath());
    EXPECT_EQ(settings["File Path"], (std::vector<std::string>{"0=" + Picture("b_forest.bmp"),
                                                               "1=" + Picture("a_sunset.jpg"),
                                                               "2=" + Picture("c_notes.bmp")}));
    EXPECT_EQ(settings["system"], (std::vector<std::string>{"path=" + pictures}));
}

} // namespace
