// The options dialog, the full-screen viewer and the about dialog driven as a user drives them,
// on the real program under a private X server with no window manager (each X window is its
// client area, so xdotool's window-relative positions are client coordinates; a close box is a
// WM_DELETE_WINDOW message, sent with SendCloseRequest).
//
// The texts inside the windows cannot be read from outside the program. Where a text matters,
// the test compares what the window shows over that text in two states that must differ (the
// Russian and the English dialog, read back from the X server in the same run), never with a
// stored picture, and checks an unchanged part of the window alongside so that a difference
// means the text.
//
// With TESSALY_E2E_SCREENSHOTS naming a folder, the windows are also saved there as pictures.

#include "tests/e2e/dialogs/WindowPicture.h"
#include "tests/support/CloseRequest.h"
#include "tests/support/Files.h"
#include "tests/support/ProgramOnX.h"
#include "tests/support/WindowAssertions.h"

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1000;
constexpr int kScreenHeight = 720;

const QString kOptionsName = "^Настройки программы$";
const QString kAboutName = "^О программе$";
const QString kInformationName = "^Information$";

// The main window's controls, in client coordinates.
const QRect kAboutButton(325, 252, 95, 25);
const QRect kOptionsButton(325, 293, 96, 25);
const QRect kExitButton(325, 335, 95, 25);
const QRect kPreview(270, 7, 200, 150);
// The column of buttons, whose captions follow the language, and the empty preview's frame,
// which does not.
const QRect kMainButtons(325, 168, 96, 192);
const QRect kPreviewFrame(265, 2, 210, 160);
constexpr int kFileListLeft = 134;
constexpr int kListTop = 2;
constexpr int kItemHeight = 13;

// The options dialog's five groups and its OK button.
const QRect kEnabledGroup(8, 16, 185, 105);
const QRect kLoadGroup(269, 16, 185, 105);
const QRect kNumGroup(11, 152, 185, 105);
const QRect kLanguageGroup(267, 152, 185, 105);
const QRect kPlacementGroup(8, 288, 185, 145);
const QRect kOptionsOk(171, 441, 121, 25);
// The group's caption runs along its top edge.
QRect CaptionStrip(const QRect& group) {
    return {group.x(), group.y(), group.width(), 13};
}
// A group's two items share the height below its caption equally: whatever the caption's
// height, 2/5 of the way down is on the first item's row and 3/4 on the second's.
QPoint FirstItem(const QRect& group) {
    return {group.center().x(), group.y() + group.height() * 2 / 5};
}
QPoint SecondItem(const QRect& group) {
    return {group.center().x(), group.y() + group.height() * 3 / 4};
}
// The placement group's four items share the height below its caption (13 pixels or so).
QPoint PlacementItem(int item) {
    const int below = kPlacementGroup.height() - 13;
    return {kPlacementGroup.center().x(), kPlacementGroup.y() + 13 + below * (2 * item + 1) / 8};
}

// The about dialog's OK button.
const QRect kAboutOk(48, 125, 75, 25);

// The mean of each channel over the whole picture.
struct Colour {
    double red = 0;
    double green = 0;
    double blue = 0;
};
Colour MeanColour(const QImage& source) {
    const QImage picture = source.convertToFormat(QImage::Format_RGB32);
    Colour sum;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            sum.red += qRed(pixel);
            sum.green += qGreen(pixel);
            sum.blue += qBlue(pixel);
        }
    const double count = static_cast<double>(picture.width()) * picture.height();
    return {sum.red / count, sum.green / count, sum.blue / count};
}

// Whether every pixel has the same colour.
bool IsFlat(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != picture.pixel(0, 0))
                return false;
    return true;
}

class DialogsE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Ready());
        pictures = run.WorkDir() + "/pictures";
        fs::create_directory(pictures);
        fs::copy_file(std::string(TESSALY_FIXTURES) + "/jpeg/baseline_420.jpg", Sunset());
    }

    std::string Sunset() const { return pictures + "/a_sunset.jpg"; } // 64 x 48
    QString Xdotool(const QStringList& arguments) { return run.Xdotool(arguments); }

    // Starts the program without arguments and gives its main window the keyboard.
    void StartProgram() {
        window = run.StartToMainWindow();
        ASSERT_FALSE(window.isEmpty()) << "no main window";
    }

    // Leaves with the main window's exit button and waits for the program to end.
    void CloseWithExit() {
        Click(window, kExitButton.center());
        ASSERT_TRUE(ProgramEnds(run)) << "the main window did not close";
    }

    void Click(const QString& target, QPoint at, int button = 1) {
        run.ClickIn(target, at.x(), at.y(), button);
    }
    // Off every window of the program, so that no hovered control is drawn hot in a picture.
    void MovePointerAway() { Xdotool({"mousemove", "0", "0"}); }

    QString FindWindow(const QString& pattern) {
        return Xdotool({"search", "--onlyvisible", "--name", pattern});
    }

    // Whether `target` is unmapped or destroyed within 10 seconds.
    ::testing::AssertionResult WaitGone(const QString& target) {
        for (int i = 0; i < 100; ++i) {
            if (!run.VisibleWindows().contains(target))
                return ::testing::AssertionSuccess();
            QThread::msleep(100);
        }
        return ::testing::AssertionFailure() << "window " << target.toStdString() << " stays";
    }
    // Whether `target` is still shown a second later: what the program does with a click or a
    // key takes it a few milliseconds.
    ::testing::AssertionResult StaysOpen(const QString& target) {
        for (int i = 0; i < 10; ++i) {
            if (!run.VisibleWindows().contains(target))
                return ::testing::AssertionFailure()
                       << "window " << target.toStdString() << " closed";
            QThread::msleep(100);
        }
        return ::testing::AssertionSuccess();
    }
    // Whether the main window's caption comes to read `expected` within 10 seconds.
    ::testing::AssertionResult CaptionBecomes(const QString& expected) {
        return WindowNameBecomes(run, window, expected);
    }

    // The program's window, other than the main window, that covers the whole screen from its
    // top-left corner, waited for up to 10 seconds; empty, and a failure, when none comes.
    QString WaitForScreenCover() {
        return WaitForWindowAt(run, QRect(0, 0, kScreenWidth, kScreenHeight), window);
    }

    QString OpenOptions() {
        Click(window, kOptionsButton.center());
        const QString dialog = run.WaitForWindow(kOptionsName);
        EXPECT_FALSE(dialog.isEmpty()) << "no options dialog";
        return dialog;
    }
    QString OpenAbout() {
        Click(window, kAboutButton.center());
        const QString dialog = run.WaitForWindow(kAboutName);
        EXPECT_FALSE(dialog.isEmpty()) << "no about dialog";
        return dialog;
    }

    // What `target` shows once it is drawn: two readings a moment apart that agree, and not one
    // flat colour (a window not drawn yet). A window that stays flat is a failure, and its last
    // reading is returned for the checks that follow to tell what it showed.
    QImage Picture(const QString& target) {
        MovePointerAway();
        QImage previous;
        QImage now;
        for (int i = 0; i < 50; ++i) {
            now = GrabWindow(run.Server().Display(), target.toULong());
            if (!now.isNull() && !IsFlat(now) && now == previous)
                return now;
            previous = now;
            QThread::msleep(100);
        }
        ADD_FAILURE() << "window " << target.toStdString() << " is not drawn, or flat";
        return now;
    }
    void SaveScreenshot(const QImage& picture, const char* name) {
        const char* folder = std::getenv("TESSALY_E2E_SCREENSHOTS");
        if (!folder || !*folder || picture.isNull())
            return;
        fs::create_directories(folder);
        picture.save(QString("%1/%2").arg(folder, name));
    }

    ProgramOnX run{kScreenWidth, kScreenHeight, 24};
    QProcess& program = run.Process();
    std::string pictures;
    QString window;
};

TEST_F(DialogsE2eTest, OptionsWriteAllFiveValuesAndAChangedLanguageAppliesAtTheNextStart) {
    run.WriteSettings("[system]\npath=" + pictures + "\nLanguage=0\n");
    StartProgram();
    const QImage russianMain = Picture(window);

    QString dialog = OpenOptions();
    ASSERT_FALSE(dialog.isEmpty());
    const QImage russian = Picture(dialog);
    SaveScreenshot(russian, "options-russian.png");

    // English and fit, then OK: the restart message comes, and the file holds all five values.
    Click(dialog, SecondItem(kLanguageGroup));
    Click(dialog, PlacementItem(2));
    Click(dialog, kOptionsOk.center());
    QString message = run.WaitForWindow(kInformationName);
    ASSERT_FALSE(message.isEmpty()) << "no restart message";
    const int englishMessageWidth = run.Geometry(message).width();
    SaveScreenshot(Picture(message), "restart-message-english.png");
    run.PressReturnIn(message);
    EXPECT_TRUE(WaitGone(message));
    EXPECT_TRUE(WaitGone(dialog));
    auto settings = ReadIniSections(run.SettingsPath());
    EXPECT_EQ(settings["system"], (std::vector<std::string>{"path=" + pictures, "Language=1"}));
    EXPECT_EQ(settings["Load"], std::vector<std::string>{"Start=0"});
    EXPECT_EQ(settings["RunTime"], std::vector<std::string>{"Run=0"});
    EXPECT_EQ(settings["Set of Change"], std::vector<std::string>{"Change=0"});
    EXPECT_EQ(settings["Placement"], std::vector<std::string>{"Mode=2"});

    // Opened again, the dialog shows other captions over each group, and the same OK button.
    dialog = OpenOptions();
    ASSERT_FALSE(dialog.isEmpty());
    const QImage english = Picture(dialog);
    SaveScreenshot(english, "options-english.png");
    ASSERT_EQ(english.size(), russian.size());
    EXPECT_TRUE(english.copy(kOptionsOk) == russian.copy(kOptionsOk)) << "the readings differ";
    for (const QRect& group :
         {kEnabledGroup, kLoadGroup, kNumGroup, kLanguageGroup, kPlacementGroup})
        EXPECT_TRUE(english.copy(CaptionStrip(group)) != russian.copy(CaptionStrip(group)))
            << "the caption of the group at " << group.x() << "," << group.y() << " did not change";

    // OK without a change of language asks for no restart: the message would hold the dialog
    // open until it is answered.
    Click(dialog, kOptionsOk.center());
    EXPECT_TRUE(WaitGone(dialog));
    EXPECT_TRUE(FindWindow(kInformationName).isEmpty()) << "a restart message without a change";
    EXPECT_EQ(ReadIniSections(run.SettingsPath())["system"],
              (std::vector<std::string>{"path=" + pictures, "Language=1"}));

    // The main window takes the language at the next start.
    CloseWithExit();
    if (HasFatalFailure())
        return;
    StartProgram();
    const QImage englishMain = Picture(window);
    SaveScreenshot(englishMain, "main-english.png");
    EXPECT_TRUE(englishMain.copy(kPreviewFrame) == russianMain.copy(kPreviewFrame))
        << "the readings differ";
    EXPECT_TRUE(englishMain.copy(kMainButtons) != russianMain.copy(kMainButtons))
        << "the main window's buttons did not change";

    // Back to Russian: the restart message is another text now (it follows the selection at
    // OK), so the box has another width.
    dialog = OpenOptions();
    ASSERT_FALSE(dialog.isEmpty());
    Click(dialog, FirstItem(kLanguageGroup));
    Click(dialog, kOptionsOk.center());
    message = run.WaitForWindow(kInformationName);
    ASSERT_FALSE(message.isEmpty()) << "no restart message";
    EXPECT_NE(run.Geometry(message).width(), englishMessageWidth);
    run.PressReturnIn(message);
    EXPECT_TRUE(WaitGone(dialog));
    EXPECT_EQ(ReadIniSections(run.SettingsPath())["system"],
              (std::vector<std::string>{"path=" + pictures, "Language=0"}));
    CloseWithExit();
}

TEST_F(DialogsE2eTest, TheOptionsCloseBoxKeepsTheSettingsFileAsItWas) {
    run.WriteSettings("[system]\npath=" + pictures + "\nLanguage=0\n[Load]\nStart=0\n");
    StartProgram();
    QString dialog = OpenOptions();
    ASSERT_FALSE(dialog.isEmpty());
    const std::string before = ReadFileBytes(run.SettingsPath());

    Click(dialog, SecondItem(kEnabledGroup));
    Click(dialog, SecondItem(kLanguageGroup));
    Click(dialog, PlacementItem(3));
    ASSERT_TRUE(SendCloseRequest(run.Server().Display(), dialog.toULong()));
    EXPECT_TRUE(WaitGone(dialog));
    EXPECT_EQ(ReadFileBytes(run.SettingsPath()), before);
    EXPECT_TRUE(FindWindow(kInformationName).isEmpty());
    ASSERT_EQ(program.state(), QProcess::Running);

    // The next dialog starts from the file, not from the closed one: OK writes the file's
    // values, and the language chosen in the closed dialog asks for no restart.
    dialog = OpenOptions();
    ASSERT_FALSE(dialog.isEmpty());
    Click(dialog, kOptionsOk.center());
    EXPECT_TRUE(WaitGone(dialog));
    EXPECT_TRUE(FindWindow(kInformationName).isEmpty()) << "a restart message without a change";
    auto settings = ReadIniSections(run.SettingsPath());
    EXPECT_EQ(settings["system"], (std::vector<std::string>{"path=" + pictures, "Language=0"}));
    EXPECT_EQ(settings["Load"], std::vector<std::string>{"Start=0"});
    EXPECT_EQ(settings["Placement"], std::vector<std::string>{"Mode=0"});

    // The main window's close box ends the program as its exit button does.
    ASSERT_TRUE(SendCloseRequest(run.Server().Display(), window.toULong()));
    ASSERT_TRUE(ProgramEnds(run)) << "the main window did not close";
}

TEST_F(DialogsE2eTest, TheViewerCoversTheScreenUntilACharacterKeyOrALeftClick) {
    run.WriteSettings("[system]\npath=" + pictures + "\n");
    StartProgram();
    Click(window, {kFileListLeft + 40, kListTop + 8}); // the first entry: a_sunset.jpg
    ASSERT_TRUE(CaptionBecomes(QString::fromStdString(Sunset()) + "  (64 x 48)"));

    // The picture stretched over the screen: on the whole, the picture's colours.
    Click(window, kPreview.center());
    QString viewer = WaitForScreenCover();
    ASSERT_FALSE(viewer.isEmpty());
    const QImage shown = Picture(viewer);
    SaveScreenshot(shown, "viewer.png");
    const Colour expected = MeanColour(QImage(QString::fromStdString(Sunset())));
    const Colour seen = MeanColour(shown);
    EXPECT_NEAR(seen.red, expected.red, 8);
    EXPECT_NEAR(seen.green, expected.green, 8);
    EXPECT_NEAR(seen.blue, expected.blue, 8);

    // Keys that type a character close it, each opening anew from the preview.
    for (const char* key : {"space", "a", "Return", "Escape"}) {
        if (viewer.isEmpty()) {
            Click(window, kPreview.center());
            viewer = WaitForScreenCover();
            ASSERT_FALSE(viewer.isEmpty()) << "before " << key;
        }
        run.PressKeyIn(viewer, key);
        EXPECT_TRUE(WaitGone(viewer)) << key;
        viewer.clear();
    }

    // Keys that type nothing and the right button leave it open; the left button closes it.
    Click(window, kPreview.center());
    viewer = WaitForScreenCover();
    ASSERT_FALSE(viewer.isEmpty());
    for (const char* key : {"F2", "Delete", "Shift_L"})
        run.PressKeyIn(viewer, key);
    Click(viewer, {kScreenWidth / 2, kScreenHeight / 2}, 3);
    EXPECT_TRUE(StaysOpen(viewer));
    Click(viewer, {kScreenWidth / 2, kScreenHeight / 2});
    EXPECT_TRUE(WaitGone(viewer));
    CloseWithExit();
}

TEST_F(DialogsE2eTest, TheAboutDialogClosesWithItsButtonItsLetterReturnAndTheCloseBox) {
    run.WriteSettings("[system]\npath=" + pictures + "\n");
    StartProgram();
    QString about = OpenAbout();
    ASSERT_FALSE(about.isEmpty());
    SaveScreenshot(Picture(about), "about.png");
    EXPECT_EQ(run.Geometry(about).size(), QSize(172, 155));

    run.PressKeyIn(about, "Escape");
    EXPECT_TRUE(StaysOpen(about));
    run.PressKeyIn(about, "Return");
    EXPECT_TRUE(WaitGone(about));

    about = OpenAbout();
    ASSERT_FALSE(about.isEmpty());
    run.PressKeyIn(about, "o");
    EXPECT_TRUE(WaitGone(about));

    about = OpenAbout();
    ASSERT_FALSE(about.isEmpty());
    Click(about, kAboutOk.center());
    EXPECT_TRUE(WaitGone(about));

    about = OpenAbout();
    ASSERT_FALSE(about.isEmpty());
    ASSERT_TRUE(SendCloseRequest(run.Server().Display(), about.toULong()));
    EXPECT_TRUE(WaitGone(about));
    ASSERT_EQ(program.state(), QProcess::Running);
    CloseWithExit();
}

} // namespace
