// The real program where it cannot do its work: no display to run on, or a desktop that refuses
// the wallpaper. It says why in one line on standard error and ends with status 1, never with the
// toolkit's abort, and leaves the settings file as it was, so that a later start makes the change.

#include "tests/support/Files.h"
#include "tests/support/ProgramOnX.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

class FailedChangeE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Ready());
        run.KeepStandardError();
    }

    // A settings file whose list holds one picture, which exists unless `missing`; with
    // `onceADay`, the day rule is "once a day" and the last change was on another day, as for
    // the daily timer's run.
    void WriteSettings(bool missing, bool onceADay = false) {
        const std::string picture = run.WorkDir() + "/picture.bmp";
        if (!missing) {
            QImage image(7, 5, QImage::Format_RGB32);
            image.fill(qRgb(200, 40, 90));
            ASSERT_TRUE(image.save(QString::fromStdString(picture), "BMP"));
        }
        run.WriteSettings(onceADay ? "[Date Last Change]\n0=01.01.2000\n[RunTime]\nRun=1\n"
                                     "[File Path]\n0=" +
                                         picture + "\n"
                                   : SettingsForAChangeTo(picture));
        before = ReadFileBytes(run.SettingsPath());
    }

    // Runs the program to its end; what it wrote on standard error.
    std::string RunToEnd(const QStringList& arguments) {
        EXPECT_TRUE(run.Start(arguments));
        EXPECT_TRUE(run.Process().waitForFinished(20000));
        return run.Process().readAllStandardError().toStdString();
    }

    void ExpectFailedWithSettingsUntouched(const std::string& said, const char* reason) {
        EXPECT_EQ(run.Process().exitStatus(), QProcess::NormalExit) << said;
        EXPECT_EQ(run.Process().exitCode(), 1) << said;
        EXPECT_NE(said.find(reason), std::string::npos) << said;
        EXPECT_EQ(ReadFileBytes(run.SettingsPath()), before);
        EXPECT_FALSE(QFile::exists(QString::fromStdString(run.WorkDir() + "/core")));
    }

    ProgramOnX run{320, 200, 24};
    std::string before;
};

struct NoDisplayRow {
    const char* name;
    QStringList arguments;
    const char* display; // nullptr: DISPLAY unset
    const char* backend; // nullptr: TESSALY_WALLPAPER_BACKEND unset
    bool missingPicture;
    bool onceADay = false;
};

void PrintTo(const NoDisplayRow& row, std::ostream* out) {
    *out << row.name;
}

class NoDisplayE2eTest : public FailedChangeE2eTest,
                         public ::testing::WithParamInterface<NoDisplayRow> {};

// No X server listens at :987 (the test's own servers take lower numbers).
const NoDisplayRow kNoDisplayRows[] = {
    {"BackgroundWithoutDisplay", {"/S"}, nullptr, nullptr, false},
    {"BackgroundOnADeadServer", {"/S"}, ":987", nullptr, false},
    {"BackgroundWithoutBackend", {"/S"}, nullptr, "none", false},
    {"BackgroundWithAMissingPicture", {"/S"}, ":987", "none", true},
    {"WindowWithoutDisplay", {}, nullptr, nullptr, false},
    {"WindowOnADeadServer", {}, ":987", nullptr, false},
    // The daily timer's run where the user manager knows no display, or an old one.
    {"DailyTimerRunWithoutDisplay", {"/s"}, nullptr, nullptr, false, true},
    {"DailyTimerRunOnADeadServer", {"/s"}, ":987", nullptr, false, true},
};

TEST_P(NoDisplayE2eTest, EndsWithOneLineAndWritesNothing) {
    const NoDisplayRow& row = GetParam();
    if (QFile::exists("/tmp/.X11-unix/X987"))
        GTEST_SKIP() << "an X server runs at :987 here";
    WriteSettings(row.missingPicture, row.onceADay);
    QProcessEnvironment& environment = run.Environment();
    environment.remove("DISPLAY");
    if (row.display)
        environment.insert("DISPLAY", row.display);
    if (row.backend)
        environment.insert("TESSALY_WALLPAPER_BACKEND", row.backend);
    const std::string said = RunToEnd(row.arguments);
    ExpectFailedWithSettingsUntouched(said, "tessaly: no display: ");
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
}

INSTANTIATE_TEST_SUITE_P(Starts, NoDisplayE2eTest, ::testing::ValuesIn(kNoDisplayRows),
                         [](const ::testing::TestParamInfo<NoDisplayRow>& row) {
                             return std::string(row.param.name);
                         });

struct RefusingDesktop {
    const char* currentDesktop; // XDG_CURRENT_DESKTOP
    const char* backend;        // the backend's name, as its refusal gives it
};

void PrintTo(const RefusingDesktop& row, std::ostream* out) {
    *out << row.currentDesktop;
}

class RefusedWallpaperE2eTest : public FailedChangeE2eTest,
                                public ::testing::WithParamInterface<RefusingDesktop> {};

// Without a session bus (none is given, and none is found in the runtime folder) and without a
// sway socket, each of these desktops refuses the wallpaper.
const RefusingDesktop kRefusingDesktops[] = {
    {"GNOME", "gnome"}, {"XFCE", "xfce"}, {"KDE", "plasma"},
    {"LXQt", "lxqt"},   {"LXDE", "lxde"}, {"sway", "sway"},
};

TEST_P(RefusedWallpaperE2eTest, TheChangeFailsAndStampsNothing) {
    WriteSettings(false);
    run.Environment().insert("XDG_CURRENT_DESKTOP", GetParam().currentDesktop);
    const std::string said = RunToEnd({"/S"});
    ExpectFailedWithSettingsUntouched(said,
                                      (std::string("(") + GetParam().backend + "): ").c_str());
}

// The daily timer's run on another day, "once a day", where the desktop refuses: the next start,
// at login or the next midnight, must still make the day's change.
TEST_P(RefusedWallpaperE2eTest, TheDailyTimersRunStampsNoDate) {
    WriteSettings(false, true);
    run.Environment().insert("XDG_CURRENT_DESKTOP", GetParam().currentDesktop);
    const std::string said = RunToEnd({"/s"});
    ExpectFailedWithSettingsUntouched(said,
                                      (std::string("(") + GetParam().backend + "): ").c_str());
}

INSTANTIATE_TEST_SUITE_P(Desktops, RefusedWallpaperE2eTest, ::testing::ValuesIn(kRefusingDesktops),
                         [](const ::testing::TestParamInfo<RefusingDesktop>& row) {
                             return std::string(row.param.backend);
                         });

} // namespace
