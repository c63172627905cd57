// The real program on a private X server: the refusal of a wrong argument and a first start.

#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class StartUpE2eTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb.Running());
        ASSERT_TRUE(work.isValid());
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", xvfb.Display());
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.insert("HOME", work.path());
        environment.insert("XDG_DATA_HOME", work.path() + "/data");
        environment.insert("XDG_CONFIG_HOME", work.path() + "/config");
        environment.insert("XDG_RUNTIME_DIR", work.path());
        environment.remove("WAYLAND_DISPLAY");
        program.setProcessEnvironment(environment);
        program.setWorkingDirectory(work.path());
        program.setProcessChannelMode(QProcess::ForwardedChannels);
    }

    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(3000);
        }
    }

    void StartProgram(const QStringList& arguments) {
        program.start(TESSALY_BINARY, arguments);
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // xdotool on our display; its standard output.
    QString Xdotool(const QStringList& arguments) {
        QProcess tool;
        tool.setProcessEnvironment(environment);
        tool.start("xdotool", arguments);
        tool.waitForFinished(10000);
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // The first visible window whose name matches `pattern`, waited for up to ten seconds.
    QString WaitForWindow(const QString& pattern) {
        for (int i = 0; i < 100; ++i) {
            const QString found = Xdotool({"search", "--onlyvisible", "--name", pattern});
            if (!found.isEmpty())
                return found.split('\n').first();
            QThread::msleep(100);
        }
        return {};
    }

    std::string SettingsPath() const { return work.path().toStdString() + "/ozri.ini"; }

    XvfbServer xvfb{1024, 768, 24};
    QTemporaryDir work;
    QProcessEnvironment environment;
    QProcess program;
};

class WrongArgumentTest : public StartUpE2eTest,
                          public ::testing::WithParamInterface<const char*> {};

TEST_P(WrongArgumentTest, ShowsTheErrorBoxThenEndsWithoutTouchingSettings) {
    StartProgram({GetParam(), "/S"});
    const QString box = WaitForWindow("^Error$");
    ASSERT_FALSE(box.isEmpty()) << "no error box";
    EXPECT_EQ(program.state(), QProcess::Running); // waits for the user
    Xdotool({"windowfocus", "--sync", box});
    Xdotool({"key", "--clearmodifiers", "Return"});
    ASSERT_TRUE(program.waitForFinished(10000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    std::error_code error;
    EXPECT_EQ(std::filesystem::symlink_status(SettingsPath(), error).type(),
              std::filesystem::file_type::not_found);
    // No main window was ever made.
    EXPECT_TRUE(Xdotool({"search", "--name", "^Tessaly"}).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Arguments, WrongArgumentTest, ::testing::Values("-s", "/start"));

TEST_F(StartUpE2eTest, BackgroundFirstStartCreatesTheSettingsFileAndShowsTheWindow) {
    StartProgram({"/S"});
    const QString window = WaitForWindow("^Tessaly 1\\.1$");
    ASSERT_FALSE(window.isEmpty()) << "no main window";

    std::ifstream file(SettingsPath(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"[Date Last Change]", "0=00.00.0000"}));

    // The client area holds the layout: 609 × 364.
    const QString geometry = Xdotool({"getwindowgeometry", window});
    EXPECT_TRUE(geometry.contains("Geometry: 609x364")) << geometry.toStdString();
    EXPECT_EQ(program.state(), QProcess::Running);
}

} // namespace
