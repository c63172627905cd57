// The real program where no session bus is known, as a plain X session or a login script starts
// it: no DBUS_SESSION_BUS_ADDRESS and no bus socket in XDG_RUNTIME_DIR. The D-Bus libraries
// would launch a bus of their own there (dbus-launch, then a dbus-daemon that outlives the
// program); no run may. The test adopts the orphans of what it starts, so that a daemon left
// behind is found below it and nowhere else on the machine is looked at.

#include "tests/e2e/desktop/ProcessTree.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/CloseRequest.h"
#include "tests/support/ProgramOnX.h"
#include "tests/support/RootProperty.h"
#include "tests/support/WindowAssertions.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

class NoSessionBusE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(adopter.Active()) << "cannot adopt orphans here";
        ASSERT_TRUE(run.Ready());
        ASSERT_FALSE(run.Environment().contains("DBUS_SESSION_BUS_ADDRESS"));
        ASSERT_FALSE(QFile::exists(QString::fromStdString(run.WorkDir()) + "/bus"));
        // Without it nothing could be launched, and the test would show nothing.
        ASSERT_FALSE(QStandardPaths::findExecutable("dbus-launch").isEmpty())
            << "dbus-launch (dbus-x11) is not installed";
    }

    // The D-Bus processes that the run left behind, ended and collected.
    std::vector<pid_t> LeftBehind() {
        std::vector<pid_t> left = adopter.EndAdopted("dbus-daemon");
        for (const pid_t pid : adopter.EndAdopted("dbus-launch"))
            left.push_back(pid);
        return left;
    }

    // A picture list of one picture, so that "/S" changes the wallpaper and ends.
    void WriteSettingsWithAPicture() {
        const std::string picture = run.WorkDir() + "/picture.bmp";
        QImage image(7, 5, QImage::Format_RGB32);
        image.fill(qRgb(200, 40, 90));
        ASSERT_TRUE(image.save(QString::fromStdString(picture), "BMP"));
        run.WriteSettings(SettingsForAChangeTo(picture));
    }

    // Opens the main window, then closes it as its close box does.
    void OpenAndCloseTheMainWindow() {
        ASSERT_TRUE(run.Start({}));
        const QString window = run.WaitForMainWindow();
        ASSERT_FALSE(window.isEmpty()) << "no main window";
        ASSERT_TRUE(SendCloseRequest(run.Server().Display(), window.toULong()));
        ASSERT_TRUE(run.Process().waitForFinished(10000));
    }

    Pixmap RootProperty(const char* name) const {
        Display* display = XOpenDisplay(run.Server().Display().toLocal8Bit().constData());
        if (!display)
            return 0;
        const Pixmap pixmap = RootPixmapProperty(display, name);
        XCloseDisplay(display);
        return pixmap;
    }

    OrphanAdopter adopter; // outlives the run, so that what it leaves stays below this process
    ProgramOnX run{320, 200, 24};
};

TEST_F(NoSessionBusE2eTest, TheBackgroundRunSetsTheRootWallpaperAndLeavesNoBus) {
    WriteSettingsWithAPicture();
    ASSERT_TRUE(run.Start({"/S"}));
    ASSERT_TRUE(ProgramEnds(run, 20));
    EXPECT_NE(RootProperty("_XROOTPMAP_ID"), 0u) << "the X11 root backend did not run";
    EXPECT_TRUE(LeftBehind().empty()) << "a D-Bus process outlived the run";
}

TEST_F(NoSessionBusE2eTest, TheMainWindowOpensAndClosesAndLeavesNoBus) {
    OpenAndCloseTheMainWindow();
    EXPECT_TRUE(LeftBehind().empty()) << "a D-Bus process outlived the run";
}

// An accessibility bus that the display announces (the AT_SPI_BUS property of the root window,
// as the accessibility bus's launcher sets it) is still found without the session bus: a
// screen reader can follow the program.
TEST_F(NoSessionBusE2eTest, TheProgramJoinsTheAccessibilityBusTheDisplayAnnounces) {
    for (const char* tool : {"dbus-daemon", "gdbus"})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool;
    const QString address = "unix:path=" + QString::fromStdString(run.WorkDir()) + "/a11y";
    QProcess bus;
    bus.setStandardOutputFile(QProcess::nullDevice());
    bus.setStandardErrorFile(QProcess::nullDevice()); // its complaints about file limits
    EndWithThisProcess(bus);
    bus.start("dbus-daemon", {"--session", "--nofork", "--address=" + address});
    ASSERT_TRUE(bus.waitForStarted(5000));
    const auto gdbus = [&](const QStringList& call) {
        QProcess tool;
        tool.start("gdbus",
                   QStringList{"call", "--address", address, "--dest", "org.freedesktop.DBus",
                               "--object-path", "/org/freedesktop/DBus", "--method"} +
                       call);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput());
    };
    for (int i = 0; i < 50 && gdbus({"org.freedesktop.DBus.GetId"}).isEmpty(); ++i)
        QThread::msleep(100);

    Display* display = XOpenDisplay(run.Server().Display().toLocal8Bit().constData());
    ASSERT_NE(display, nullptr);
    const QByteArray value = address.toUtf8();
    XChangeProperty(display, DefaultRootWindow(display), XInternAtom(display, "AT_SPI_BUS", False),
                    XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(value.constData()),
                    static_cast<int>(value.size()));
    XCloseDisplay(display);

    ASSERT_TRUE(run.Start({}));
    ASSERT_FALSE(run.WaitForMainWindow().isEmpty()) << "no main window";
    const QString program = QString::number(run.Process().processId());
    bool joined = false;
    static const QRegularExpression uniqueName(QStringLiteral("':[0-9]+\\.[0-9]+'"));
    for (auto it = uniqueName.globalMatch(gdbus({"org.freedesktop.DBus.ListNames"}));
         it.hasNext() && !joined;) {
        const QString name = it.next().captured(0).remove('\'');
        joined = gdbus({"org.freedesktop.DBus.GetConnectionUnixProcessID", name})
                     .contains("uint32 " + program + ",");
    }
    EXPECT_TRUE(joined) << "the program is not on the announced accessibility bus";

    run.Process().kill();
    run.Process().waitForFinished(5000);
    bus.terminate();
    bus.waitForFinished(5000);
    EXPECT_TRUE(LeftBehind().empty()) << "a D-Bus process outlived the run";
}

} // namespace
