// The real `tessaly /S` on a private X server, watched by the dynamic loader (LD_DEBUG=files): a
// change to a raster picture loads no GUI library at all; one that needs the windows' half on
// the way (a metafile's text, the box for a missing picture) loads it then and ends as every
// change does.

#include "tests/e2e/desktop/PlasmaStandInProcess.h"
#include "tests/e2e/desktop/PrivateSessionBus.h"
#include "tests/support/Files.h"
#include "tests/support/LoadedLibraries.h"
#include "tests/support/ProgramOnX.h"
#include "tests/support/WindowAssertions.h"

#include <QDir>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <set>
#include <string>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

struct Change {
    const char* name;
    const char* picture; // below the fixtures
    int depth;
    bool loadsTheWindowsHalf;
};

// The loader tells every library it opens, on the program's standard error, and binds every
// function as its library is loaded: one that the windows' half takes from the program and the
// program lacks fails the run here rather than when called.
void WatchTheLoader(ProgramOnX& run) {
    run.Environment().insert("LD_DEBUG", "files");
    run.Environment().insert("LD_BIND_NOW", "1");
    run.KeepStandardError();
}

const std::string kJpeg = std::string(TESSALY_FIXTURES) + "/jpeg/arithmetic.jpg";

// A change to the JPEG on `desktop`, reached over this test process's private session bus, run
// to its end: the libraries it loaded.
std::set<std::string> ChangeOnBusDesktop(ProgramOnX& run, const char* desktop) {
    run.Environment().insert("XDG_CURRENT_DESKTOP", desktop);
    run.Environment().insert("DBUS_SESSION_BUS_ADDRESS",
                             QString::fromLocal8Bit(qgetenv("DBUS_SESSION_BUS_ADDRESS")));
    WatchTheLoader(run);
    run.WriteSettings(SettingsForAChangeTo(kJpeg));
    if (!run.Start({"/S"})) {
        ADD_FAILURE() << "the program did not start";
        return {};
    }
    EXPECT_TRUE(ProgramEnds(run, 30));
    return LoadedLibraries(run.Process().readAllStandardError());
}

void PrintTo(const Change& change, std::ostream* out) {
    *out << change.picture << " at " << change.depth << " bits";
}

class ProgramHalves : public ::testing::TestWithParam<Change> {
protected:
    ProgramHalves() : run(kWidth, kHeight, GetParam().depth) {}

    void SetUp() override {
        ASSERT_TRUE(run.Ready());
        WatchTheLoader(run);
    }

    // The libraries that the finished run loaded, which must have ended by itself.
    std::set<std::string> RunToTheEnd() {
        if (!run.Start({"/S"})) {
            ADD_FAILURE() << "the program did not start";
            return {};
        }
        EXPECT_TRUE(ProgramEnds(run, 30));
        return LoadedLibraries(run.Process().readAllStandardError());
    }

    std::optional<std::string> Setting(const std::string& section, const std::string& key) {
        return ReadIniValue(run.SettingsPath(), section, key);
    }

    ProgramOnX run;
};

TEST_P(ProgramHalves, LoadTheWindowsHalfOnlyForAPictureThatPaints) {
    const std::string picture = std::string(TESSALY_FIXTURES) + "/" + GetParam().picture;
    run.WriteSettings(SettingsForAChangeTo(picture));
    const std::set<std::string> loaded = RunToTheEnd();
    ASSERT_TRUE(loaded.count("libQt6Core.so.6")) << "the loader's log was not read";

    const std::vector<std::string> gui = GuiLibrariesAmong(loaded);
    if (GetParam().loadsTheWindowsHalf)
        EXPECT_TRUE(loaded.count("libtessaly-gui.so") && loaded.count("libQt6Gui.so.6"))
            << "loaded of the GUI: " << Joined(gui);
    else
        EXPECT_TRUE(gui.empty()) << "loaded of the GUI: " << Joined(gui);

    // The change is made as always: the bitmap of the screen, the settings stamped.
    const QImage bitmap(QString::fromStdString(run.DataDir() + "/ozri.bmp"));
    EXPECT_EQ(bitmap.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(Setting("Last File Path", "0"), picture);
}

INSTANTIATE_TEST_SUITE_P(Pictures, ProgramHalves,
                         ::testing::Values(Change{"Jpeg", "jpeg/arithmetic.jpg", 24, false},
                                           Change{"JpegAt16Bits", "jpeg/arithmetic.jpg", 16, false},
                                           Change{"JpegAt8Bits", "jpeg/arithmetic.jpg", 8, false},
                                           Change{"Bitmap", "bmp/valid/pal8.bmp", 24, false},
                                           Change{"Png", "png/corners.png", 24, false},
                                           Change{"MetafileWithText",
                                                  "metafile/drawing-text.office.wmf", 24, true},
                                           Change{"Icon", "ico/three-sizes.ico", 24, true}),
                         [](const auto& row) { return std::string(row.param.name); });

// The box for a missing picture comes from the windows' half, loaded in the middle of the run,
// which then goes on to the next picture.
TEST(ProgramHalvesOnX, AMissingPictureLoadsTheWindowsHalfForItsBox) {
    ProgramOnX run(kWidth, kHeight, 24);
    ASSERT_TRUE(run.Ready());
    WatchTheLoader(run);
    const std::string picture = kJpeg;
    const std::string missing = run.WorkDir() + "/gone.jpg";
    run.WriteSettings("[Set of Change]\nChange=1\n[File Path]\n0=" + picture + "\n1=" + missing +
                      "\n");
    ASSERT_TRUE(run.Start({"/S"}));
    const QString box = run.WaitForWindow("^Error$");
    ASSERT_FALSE(box.isEmpty()) << "no error box for the missing picture";
    run.PressReturnIn(box);
    ASSERT_TRUE(ProgramEnds(run, 30));

    const std::set<std::string> loaded = LoadedLibraries(run.Process().readAllStandardError());
    EXPECT_TRUE(loaded.count("libtessaly-gui.so") && loaded.count("libQt6Widgets.so.6"));
    EXPECT_EQ(ReadIniValue(run.SettingsPath(), "File Path", "1"), std::nullopt);
    EXPECT_EQ(ReadIniValue(run.SettingsPath(), "Last File Path", "0"), picture);
    EXPECT_EQ(QImage(QString::fromStdString(run.DataDir() + "/ozri.bmp")).size(),
              QSize(kWidth, kHeight));
}

// On Plasma the wallpaper goes to plasmashell over GIO's D-Bus (a stand-in on a private bus
// here): no GUI library either.
TEST(ProgramHalvesOnX, AChangeOnPlasmaLoadsNoGuiLibrary) {
    QTemporaryDir calls;
    QProcess shell;
    StartPlasmaStandIn(shell, calls.path(), 1);
    ProgramOnX run(kWidth, kHeight, 24);
    ASSERT_TRUE(run.Ready());
    const std::set<std::string> loaded = ChangeOnBusDesktop(run, "KDE");
    StopPlasmaStandIn(shell);

    EXPECT_TRUE(loaded.count("libgio-2.0.so.0")) << "the loader's log was not read";
    EXPECT_EQ(Joined(GuiLibrariesAmong(loaded)), "none");
    // The stand-in ran both of the change's scripts (another name of the file, then its own).
    EXPECT_EQ(QDir(calls.path()).entryList({"call-*.js"}, QDir::Files).size(), 2);
}

// On Xfce the wallpaper goes to xfconf over GIO's D-Bus (a real xfconfd on a private bus here):
// no GUI library either.
TEST(ProgramHalvesOnX, AChangeOnXfceLoadsNoGuiLibrary) {
    if (QStandardPaths::findExecutable("xfconf-query").isEmpty())
        GTEST_SKIP() << "xfconf-query is not installed";
    ASSERT_TRUE(PrivateSessionBus::Ensure()) << PrivateSessionBus::Problem().toStdString();
    const QStringList channel{"-c", "xfce4-desktop"};
    RunProgram("xfconf-query", channel + QStringList{"-p", "/backdrop", "-r", "-R"});
    ProgramOnX run(kWidth, kHeight, 24);
    ASSERT_TRUE(run.Ready());
    const std::set<std::string> loaded = ChangeOnBusDesktop(run, "XFCE");

    EXPECT_TRUE(loaded.count("libgio-2.0.so.0")) << "the loader's log was not read";
    EXPECT_EQ(Joined(GuiLibrariesAmong(loaded)), "none");
    EXPECT_EQ(
        RunProgram("xfconf-query",
                   channel + QStringList{"-p", "/backdrop/screen0/monitor0/workspace0/last-image"})
            .trimmed()
            .toStdString(),
        run.DataDir() + "/ozri.bmp");
}

} // namespace
