// The windows as Wayland clients of a headless sway, driven as a user drives them: no X server,
// no QT_QPA_PLATFORM, so the program picks Wayland itself. sway places the windows (the main
// window and the options dialog float, at fixed sizes); clicks go through sway's seat, at
// layout coordinates worked out from where sway shows each window.

#include "tests/support/Files.h"
#include "tests/support/ProgramOnWayland.h"

#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

namespace fs = std::filesystem;

const QString kTitle = "Tessaly 1.1";
const QString kAppId = "example.tessaly.Tessaly";
const QString kOptionsTitle = "Настройки программы";
const QRect kOutput(0, 0, 1280, 720);
const QRgb kLeft = qRgb(255, 0, 0);
const QRgb kRight = qRgb(0, 0, 255);

// The main window's controls, in client coordinates.
const QPoint kFirstFile(134 + 40, 2 + 8);
const QPoint kPreview(270 + 100, 7 + 75);
const QPoint kOptionsButton(325 + 48, 293 + 12);
const QPoint kExitButton(325 + 47, 335 + 12);
// The options dialog's OK button.
const QPoint kOptionsOk(171 + 60, 441 + 12);

// Whether the program ends by itself within 10 seconds, normally and with status 0.
::testing::AssertionResult EndsWell(QProcess& program) {
    if (program.state() != QProcess::NotRunning && !program.waitForFinished(10000))
        return ::testing::AssertionFailure() << "the program has not ended";
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
        return ::testing::AssertionFailure() << "the program ended with " << program.exitCode();
    return ::testing::AssertionSuccess();
}

// The pixels of `shot` that are not the halves picture stretched over it, outside `skip` (where
// sway draws its cursor).
int WrongPixels(const QImage& shot, const QRect& skip) {
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (!skip.contains(x, y) && (shot.pixel(x, y) & 0xffffff) !=
                                            ((x < shot.width() / 2 ? kLeft : kRight) & 0xffffff))
                ++wrong;
    return wrong;
}

class WindowsOnWaylandE2eTest : public ::testing::Test {
protected:
    explicit WindowsOnWaylandE2eTest(
        const QStringList& config = {"output HEADLESS-1 mode 1280x720"}, int outputs = 1)
        : run(config, outputs) {}

    void SetUp() override {
        if (SanitizedBuild())
            GTEST_SKIP() << "clicks through a headless sway are not reliable under the sanitizers";
        if (!run.Sway().Running())
            GTEST_SKIP() << run.Sway().Problem();
        pictures = run.WorkDir() + "/pictures";
        fs::create_directory(pictures);
        // Two pixels, red and blue: stretched over a screen, its left half red and its right
        // half blue.
        QImage halves(2, 1, QImage::Format_RGB32);
        halves.setPixel(0, 0, kLeft);
        halves.setPixel(1, 0, kRight);
        ASSERT_TRUE(halves.save(QString::fromStdString(Halves()), "BMP"));
        run.WriteSettings("[system]\npath=" + pictures + "\n");
        run.LeaveLeaksOfQtWayland();
    }

    std::string Halves() const { return pictures + "/a_halves.bmp"; }
    QString HalvesCaption() const { return QString::fromStdString(Halves()) + "  (2 x 1)"; }

    // Clicks `point` of `window` until sway shows a window that is `shown` (see ClickInUntil).
    bool ClickUntilShown(const SwayWindow& window, QPoint point,
                         const std::function<bool(const SwayWindow&)>& shown) {
        return run.ClickInUntil(window, point, [&](int milliseconds) {
            return run.WaitForWindow(shown, milliseconds / 1000).has_value();
        });
    }

    // Starts the program and waits for its main window.
    void StartProgram() {
        ASSERT_TRUE(run.Start({}));
        auto found = run.WaitForWindow([](const SwayWindow& w) { return w.name == kTitle; });
        ASSERT_TRUE(found) << "no main window in sway's tree";
        main = *found;
    }

    std::optional<SwayWindow> WaitForMainCaption(const QString& caption) {
        return run.WaitForWindow(
            [&](const SwayWindow& w) { return w.id == main.id && w.name == caption; });
    }

    // Previews the first file, then clicks the preview: the viewer, once sway shows it full
    // screen.
    std::optional<SwayWindow> OpenViewer() {
        const auto isViewer = [&](const SwayWindow& w) { return w.id != main.id && w.fullscreen; };
        EXPECT_TRUE(ClickUntilShown(main, kFirstFile, [&](const SwayWindow& w) {
            return w.id == main.id && w.name == HalvesCaption();
        })) << "the click previewed nothing";
        EXPECT_TRUE(ClickUntilShown(main, kPreview, isViewer)) << "the click opened no viewer";
        return run.WaitForWindow(isViewer);
    }

    // Screenshots of HEADLESS-1 (grim) until one shows the halves picture over the whole output
    // outside `skip`, for up to 5 seconds; the wrong pixels of the last.
    int WrongPixelsOnceDrawn(const QRect& skip) {
        const QString path = QString::fromStdString(run.WorkDir() + "/output.png");
        int wrong = -1;
        for (int i = 0; i < 50 && wrong != 0; ++i) {
            if (i > 0)
                QThread::msleep(100);
            if (!run.Sway().RunClient("grim", {"-o", "HEADLESS-1", path}))
                continue;
            const QImage shot(path);
            wrong = shot.size() == kOutput.size() ? WrongPixels(shot, skip) : -2;
        }
        return wrong;
    }

    ProgramOnWayland run;
    std::string pictures;
    SwayWindow main;
};

TEST_F(WindowsOnWaylandE2eTest, TheMainWindowPreviewsAClickedPictureAndTheViewerCoversTheOutput) {
    StartProgram();
    EXPECT_EQ(main.appId, kAppId);
    EXPECT_FALSE(main.fullscreen);
    EXPECT_EQ(main.content.size(), QSize(617 - 8, 391 - 27)) << "the layout's client size";
    EXPECT_TRUE(kOutput.contains(main.content)) << "sway shows the whole window on the output";

    const std::optional<SwayWindow> viewer = OpenViewer();
    ASSERT_TRUE(viewer) << "no full-screen viewer";
    EXPECT_EQ(viewer->content, kOutput);
    EXPECT_EQ(viewer->output, "HEADLESS-1");

    // What the output shows once the viewer is drawn: the picture stretched over all of it,
    // nothing of the main window.
    const QPoint cursor = main.content.topLeft() + kPreview;
    EXPECT_EQ(WrongPixelsOnceDrawn(QRect(cursor - QPoint(32, 32), QSize(64, 64))), 0);

    // A left click closes the viewer; the main window stays, and Exit ends the program.
    EXPECT_TRUE(run.ClickUntil(kOutput.center(), [&](int milliseconds) {
        return run.WaitGone(viewer->id, milliseconds / 1000);
    })) << "the viewer stays";
    EXPECT_EQ(run.Windows().size(), 1u);
    EXPECT_TRUE(run.ClickInUntil(main, kExitButton, [&](int milliseconds) {
        return run.Process().waitForFinished(milliseconds);
    })) << "Exit did not end the program";
    EXPECT_TRUE(EndsWell(run.Process()));
}

TEST_F(WindowsOnWaylandE2eTest, TheOptionsDialogOpensAndClosesByItsCloseBoxAndByOk) {
    StartProgram();
    const std::string before = ReadFileBytes(run.SettingsPath());
    const auto isOptions = [](const SwayWindow& w) { return w.name == kOptionsTitle; };

    ASSERT_TRUE(ClickUntilShown(main, kOptionsButton, isOptions)) << "no options dialog";
    std::optional<SwayWindow> options = run.WaitForWindow(isOptions);
    ASSERT_TRUE(options);
    EXPECT_EQ(options->appId, kAppId);
    EXPECT_EQ(options->output, main.output);
    // The close box (sway's kill asks the client to close, as a title bar's button does)
    // writes nothing.
    bool killed = false;
    run.Sway().Swaymsg({QStringLiteral("[con_id=%1]").arg(options->id), "kill"}, &killed);
    ASSERT_TRUE(killed);
    EXPECT_TRUE(run.WaitGone(options->id)) << "the close box did not close the dialog";
    EXPECT_EQ(ReadFileBytes(run.SettingsPath()), before);

    // Opened again, OK writes the options and closes it.
    ASSERT_TRUE(ClickUntilShown(main, kOptionsButton, isOptions))
        << "no options dialog the second time";
    options = run.WaitForWindow(isOptions);
    ASSERT_TRUE(options);
    const qint64 dialog = options->id;
    EXPECT_TRUE(run.ClickInUntil(*options, kOptionsOk, [&](int milliseconds) {
        return run.WaitGone(dialog, milliseconds / 1000);
    })) << "OK did not close the dialog";
    const auto settings = ReadIniSections(run.SettingsPath());
    EXPECT_EQ(settings.count("Load"), 1u);
    EXPECT_EQ(settings.count("Placement"), 1u);
    EXPECT_TRUE(run.ClickInUntil(main, kExitButton, [&](int milliseconds) {
        return run.Process().waitForFinished(milliseconds);
    })) << "Exit did not end the program";
    EXPECT_TRUE(EndsWell(run.Process()));
}

// Two outputs, the main window on the second: the viewer asks for the primary output (Qt's
// first screen, HEADLESS-1), not the one its owner stands on.
class TwoOutputsE2eTest : public WindowsOnWaylandE2eTest {
protected:
    TwoOutputsE2eTest()
        : WindowsOnWaylandE2eTest({"output HEADLESS-1 mode 1280x720 position 0 0",
                                   "output HEADLESS-2 mode 1024x768 position 1280 0"},
                                  2) {}
};

TEST_F(TwoOutputsE2eTest, TheViewerCoversThePrimaryOutputWhereverTheMainWindowIs) {
    bool focused = false;
    run.Sway().Swaymsg({"focus", "output", "HEADLESS-2"}, &focused);
    ASSERT_TRUE(focused);
    StartProgram();
    ASSERT_EQ(main.output, "HEADLESS-2");
    const std::optional<SwayWindow> viewer = OpenViewer();
    ASSERT_TRUE(viewer) << "no full-screen viewer";
    EXPECT_EQ(viewer->output, "HEADLESS-1");
    EXPECT_EQ(viewer->content, kOutput);
}

} // namespace
