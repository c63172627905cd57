#pragma once
// What the window tests share: one QApplication for the test program, the message-box
// recorder installed for each test, a configuration folder of its own, and a temporary folder
// that is the current directory while the test runs.

#include "tests/support/RecordingMessageBoxes.h"
#include "toolkit/Application.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

inline QApplication& TestApplication() {
    static int argc = 1;
    static char name[] = "tessaly-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's test input devices outlive any static object's order at exit.
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Every message box a test causes is recorded instead of shown.
class WidgetTest : public ::testing::Test {
protected:
    // The application comes first: fixtures hold widgets as members.
    WidgetTest() { TestApplication(); }

    void SetUp() override {
        Application().SetTitle("Tessaly 1.1");
        Application().SetBoxCaptions({"Information", "Error", "OK"});
        Application().SetMessageBoxes(&boxes);
        // Saving the settings brings the login entry in step: it goes to the test's own
        // configuration folder, never the user's.
        previousConfigHome_ = qgetenv("XDG_CONFIG_HOME");
        hadConfigHome_ = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", configHome_.path().toLocal8Bit());
    }
    void TearDown() override {
        Application().SetMessageBoxes(nullptr);
        if (hadConfigHome_)
            qputenv("XDG_CONFIG_HOME", previousConfigHome_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

    RecordingMessageBoxes boxes;

private:
    QTemporaryDir configHome_;
    QByteArray previousConfigHome_;
    bool hadConfigHome_ = false;
};

// A temporary folder made the current directory for the test's lifetime.
class TemporaryWorkDir {
public:
    TemporaryWorkDir() : previous_(std::filesystem::current_path()) {
        // Canonical, as the system reports the current directory.
        path_ = std::filesystem::canonical(folder_.path().toStdString()).native();
        std::filesystem::current_path(path_);
    }
    ~TemporaryWorkDir() { std::filesystem::current_path(previous_); }
    TemporaryWorkDir(const TemporaryWorkDir&) = delete;
    TemporaryWorkDir& operator=(const TemporaryWorkDir&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    void Write(const std::string& name, const std::string& contents) const {
        std::ofstream(*this / name, std::ios::binary) << contents;
    }
    void MakeFolder(const std::string& name) const {
        std::filesystem::create_directories(*this / name);
    }

private:
    QTemporaryDir folder_;
    std::filesystem::path previous_;
    std::string path_;
};
