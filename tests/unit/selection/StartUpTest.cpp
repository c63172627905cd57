// The start without any window, as a start with /S runs it before the toolkit: what it reads,
// what it shows through its hooks, and where it leaves the list and the window's state.

#include "change/StartUp.h"
#include "errors/Exception.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <stdexcept>

using namespace tessaly;

namespace {

class StartWithoutWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        settingsPath = SettingsPathIn(dir.path().toStdString());
    }

    void WriteSettings(const std::string& text) {
        std::ofstream(settingsPath, std::ios::binary) << text;
    }
    std::string Settings() const { return ReadFileBytes(settingsPath); }

    // Runs the start; every hook records what it is asked. Pictures named in `missing` cannot
    // be opened; `failure` is thrown by the first picture applied.
    StartOutcome Run(bool background) {
        StartHooks hooks{
            {[this](const std::string& path) {
                 if (path.find("missing") != std::string::npos)
                     throw EFOpenError(path, "No such file or directory");
                 if (!failure.empty())
                     throw std::runtime_error(failure);
                 if (refuse)
                     throw EWallpaperRefused(path);
                 applied.push_back(path);
             },
             [this](const std::string& text) { shown.push_back("error: " + text); },
             [this](const std::string& text) { shown.push_back("information: " + text); }},
            [this] { shown.push_back("report"); }};
        return RunStart(background, settingsPath, desktop, hooks);
    }

    QTemporaryDir dir;
    std::string settingsPath;
    FakeDesktop desktop;
    std::vector<std::string> applied;
    std::vector<std::string> shown;
    std::string failure;
    bool refuse = false; // the desktop refuses every wallpaper
};

TEST_F(StartWithoutWindow, TheFirstStartMakesTheSettingsFileAndOpensTheWindow) {
    const StartOutcome outcome = Run(true);
    EXPECT_TRUE(outcome.settings.firstStart);
    EXPECT_FALSE(outcome.minimized);
    EXPECT_FALSE(outcome.done);
    EXPECT_EQ(Settings(), "[Date Last Change]\n0=00.00.0000\n");
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(StartWithoutWindow, AWindowStartReadsTheSettingsAndRunsNothing) {
    WriteSettings("[system]\nLanguage=1\npath=/tmp\n[File Path]\n0=/a.bmp\nx=/b.bmp\n");
    const StartOutcome outcome = Run(false);
    EXPECT_FALSE(outcome.minimized);
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(outcome.settings.english);
    EXPECT_EQ(outcome.settings.folder, "/tmp");
    EXPECT_EQ(outcome.settings.list, (std::vector<std::string>{"/a.bmp", "/b.bmp"}));
    EXPECT_TRUE(applied.empty());
}

TEST_F(StartWithoutWindow, ABackgroundRunDropsWhatCannotBeOpenedAndEndsTheProgram) {
    WriteSettings("[Set of Change]\nChange=1\n[File Path]\n0=/a.bmp\n1=/missing.bmp\n");
    const StartOutcome outcome = Run(true);
    EXPECT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.minimized);
    EXPECT_EQ(shown, std::vector<std::string>{"error: Файл /missing.bmp недоступен"});
    EXPECT_EQ(applied, std::vector<std::string>{"/a.bmp"});
    EXPECT_EQ(outcome.settings.list, std::vector<std::string>{"/a.bmp"});
}

TEST_F(StartWithoutWindow, AnEmptiedListIsToldInTheSettingsLanguageAndOpensTheWindow) {
    WriteSettings("[system]\nLanguage=1\n[File Path]\n0=/missing.bmp\n");
    const StartOutcome outcome = Run(true);
    EXPECT_FALSE(outcome.done);
    EXPECT_FALSE(outcome.minimized);
    EXPECT_TRUE(outcome.settings.list.empty());
    EXPECT_EQ(shown, (std::vector<std::string>{"error: Файл /missing.bmp недоступен",
                                               "information: You must choose image files !!!"}));
}

TEST_F(StartWithoutWindow, AFailureIsReportedAndLeavesTheWindowMinimizedWithTheRunsList) {
    WriteSettings("[Set of Change]\nChange=1\n[File Path]\n0=/a.bmp\n1=/missing.bmp\n");
    failure = "the disk is on fire";
    const StartOutcome outcome = Run(true);
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(outcome.minimized);
    EXPECT_EQ(shown, (std::vector<std::string>{"error: Файл /missing.bmp недоступен", "report"}));
    EXPECT_EQ(outcome.settings.list, std::vector<std::string>{"/a.bmp"});
}

// A desktop that refuses the wallpaper (no session bus at login, its program missing) has said
// why on stderr: the run ends as a failure without a box, and stamps neither the last path nor
// the date, so that a later start, "once a day" too, makes the change.
TEST_F(StartWithoutWindow, ARefusedWallpaperEndsTheRunAndStampsNothing) {
    const std::string settings = "[Date Last Change]\n0=01.01.2000\n[RunTime]\nRun=1\n"
                                 "[Set of Change]\nChange=1\n[File Path]\n0=/a.bmp\n1=/b.bmp\n";
    WriteSettings(settings);
    refuse = true;
    const StartOutcome outcome = Run(true);
    EXPECT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.refused);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Settings(), settings);
    EXPECT_EQ(outcome.settings.list, (std::vector<std::string>{"/a.bmp", "/b.bmp"}));
}

} // namespace
