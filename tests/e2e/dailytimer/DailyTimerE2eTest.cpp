// The real program keeps the daily timer in step when it saves its settings (here at the main
// window's close). A folder of the test's own stands for /run/systemd/system, a file for the
// user manager's socket, and a stand-in systemctl on PATH records what it is asked; what the
// stand-in writes must not reach the program's own output.

#include "tests/support/CloseRequest.h"
#include "tests/support/Files.h"
#include "tests/support/ProgramOnX.h"
#include "tests/support/WindowAssertions.h"

#include <QFile>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

class DailyTimerE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(run.Ready());
        work = std::filesystem::canonical(run.WorkDir()).string();
        units = work + "/config/systemd/user";
        calls = work + "/systemctl-calls";
        std::filesystem::create_directories(work + "/bin");
        std::ofstream(work + "/bin/systemctl") << "#!/bin/sh\n"
                                                  "printf '%s\\n' \"$*\" >>'"
                                               << calls
                                               << "'\n"
                                                  "echo 'stand-in output'\n"
                                                  "echo 'stand-in error' >&2\n";
        std::filesystem::permissions(work + "/bin/systemctl", std::filesystem::perms::owner_all);
        std::filesystem::create_directories(work + "/run-systemd");
        std::filesystem::create_directories(work + "/systemd");
        std::ofstream(work + "/systemd/private"); // XDG_RUNTIME_DIR is the working folder
        QProcessEnvironment& environment = run.Environment();
        environment.insert("PATH",
                           QString::fromStdString(work + "/bin:") + environment.value("PATH"));
        environment.insert("TESSALY_SYSTEMD_DIR", QString::fromStdString(work + "/run-systemd"));
        run.KeepStandardError();
        run.KeepStandardOutput();
    }

    // Settings with automatic change on, the day rule given and a list of one picture.
    void WriteSettings(int dayRule) const {
        run.WriteSettings("[Load]\nStart=0\n[RunTime]\nRun=" + std::to_string(dayRule) +
                          "\n[File Path]\n0=" + work + "/picture.jpg\n");
    }

    // Opens the main window and closes it as its close box does; what the program wrote.
    std::string OpenAndClose() {
        const QString window = run.StartToMainWindow();
        EXPECT_FALSE(window.isEmpty()) << "no main window";
        EXPECT_TRUE(SendCloseRequest(run.Server().Display(), window.toULong()));
        EXPECT_TRUE(ProgramEnds(run, 20));
        return run.Process().readAllStandardOutput().toStdString() +
               run.Process().readAllStandardError().toStdString();
    }

    std::string Calls() const { return std::filesystem::exists(calls) ? ReadFileBytes(calls) : ""; }

    ProgramOnX run{320, 200, 24};
    std::string work, units, calls;
};

TEST_F(DailyTimerE2eTest, OnceADayWritesStartsAndThenRemovesTheTimer) {
    WriteSettings(1);
    std::string said = OpenAndClose();
    const std::string service = ReadFileBytes(units + "/tessaly.service");
    const std::string program = std::filesystem::canonical(TESSALY_BINARY).string();
    EXPECT_NE(service.find("\nExecStart=" + program + " /s\n"), std::string::npos) << service;
    EXPECT_NE(service.find("\nWorkingDirectory=" + work + "\n"), std::string::npos) << service;
    EXPECT_NE(ReadFileBytes(units + "/tessaly.timer").find("\nOnCalendar="), std::string::npos);
    EXPECT_EQ(std::filesystem::read_symlink(units + "/timers.target.wants/tessaly.timer"),
              "../tessaly.timer");
    EXPECT_EQ(Calls(), "--user daemon-reload\n--user start tessaly.timer\n");

    WriteSettings(0);
    said += OpenAndClose();
    EXPECT_FALSE(std::filesystem::exists(units + "/tessaly.service"));
    EXPECT_FALSE(std::filesystem::exists(units + "/tessaly.timer"));
    EXPECT_FALSE(std::filesystem::exists(units + "/timers.target.wants/tessaly.timer"));
    EXPECT_EQ(Calls(), "--user daemon-reload\n--user start tessaly.timer\n"
                       "--user stop tessaly.timer\n--user daemon-reload\n");
    EXPECT_EQ(said, "");
}

TEST_F(DailyTimerE2eTest, WithoutSystemdNothingIsWrittenOrAsked) {
    run.Environment().insert("TESSALY_SYSTEMD_DIR", QString::fromStdString(work + "/no-systemd"));
    WriteSettings(1);
    EXPECT_EQ(OpenAndClose(), "");
    EXPECT_TRUE(std::filesystem::exists(work + "/config/autostart/tessaly.desktop"));
    EXPECT_FALSE(std::filesystem::exists(work + "/config/systemd"));
    EXPECT_EQ(Calls(), "");
}

} // namespace
