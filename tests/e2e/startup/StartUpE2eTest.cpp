// The real program on a private X server: the refusal of a wrong argument and a first start.

#include "tests/support/Files.h"
#include "tests/support/ProgramOnX.h"
#include "tests/support/WindowAssertions.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class StartUpE2eTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(run.Ready()); }

    void StartProgram(const QStringList& arguments) { ASSERT_TRUE(run.Start(arguments)); }
    QString Xdotool(const QStringList& arguments) { return run.Xdotool(arguments); }
    QString WaitForWindow(const QString& pattern) { return run.WaitForWindow(pattern); }

    ProgramOnX run{1024, 768, 24};
    QProcess& program = run.Process();
};

class WrongArgumentTest : public StartUpE2eTest,
                          public ::testing::WithParamInterface<std::vector<std::string>> {};

// The toolkit's own options are wrong arguments like any other: the toolkit never sees them.
TEST_P(WrongArgumentTest, ShowsTheErrorBoxThenEndsWithoutTouchingSettings) {
    QStringList arguments;
    for (const std::string& argument : GetParam())
        arguments << QString::fromStdString(argument);
    StartProgram(arguments << "/S");
    const QString box = WaitForWindow("^Error$");
    ASSERT_FALSE(box.isEmpty()) << "no error box";
    EXPECT_EQ(program.state(), QProcess::Running); // waits for the user
    run.PressReturnIn(box);
    ASSERT_TRUE(ProgramEnds(run));
    std::error_code error;
    EXPECT_EQ(std::filesystem::symlink_status(run.SettingsPath(), error).type(),
              std::filesystem::file_type::not_found);
    // No main window was ever made.
    EXPECT_TRUE(Xdotool({"search", "--name", "^Tessaly"}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Arguments, WrongArgumentTest,
                         ::testing::Values(std::vector<std::string>{"-s"},
                                           std::vector<std::string>{"/start"},
                                           std::vector<std::string>{"-platform", "x"},
                                           std::vector<std::string>{"-display", "y"},
                                           std::vector<std::string>{"-style", "windows"},
                                           std::vector<std::string>{"-reverse"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& row) {
                             std::string name;
                             for (const std::string& argument : row.param)
                                 for (const char c : argument)
                                     if (std::isalnum(static_cast<unsigned char>(c)))
                                         name += c;
                             return name;
                         });

TEST_F(StartUpE2eTest, BackgroundFirstStartCreatesTheSettingsFileAndShowsTheWindow) {
    StartProgram({"/S"});
    const QString window = run.WaitForMainWindow();
    ASSERT_FALSE(window.isEmpty()) << "no main window";

    EXPECT_EQ(ReadFileLines(run.SettingsPath()),
              (std::vector<std::string>{"[Date Last Change]", "0=00.00.0000"}));

    // The client area holds the layout: 609 × 364.
    const QString geometry = Xdotool({"getwindowgeometry", window});
    EXPECT_TRUE(geometry.contains("Geometry: 609x364")) << geometry.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace
