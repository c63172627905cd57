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
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
        // Saving the settings brings the login entry and the daily timer in step: they go to
        // the test's own configuration folder, never the user's, and the daily timer sees no
        // systemd unless a test says otherwise.
        Set("XDG_CONFIG_HOME", configHome_.path().toLocal8Bit());
        Set("TESSALY_SYSTEMD_DIR", configHome_.path().toLocal8Bit() + "/no-systemd");
    }
    void TearDown() override {
        Application().SetMessageBoxes(nullptr);
        for (const auto& [name, value] : previous_) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }

    RecordingMessageBoxes boxes;

private:
    void Set(const char* name, const QByteArray& value) {
        previous_.emplace_back(name, qEnvironmentVariableIsSet(name)
                                         ? std::optional<QByteArray>(qgetenv(name))
                                         : std::nullopt);
        qputenv(name, value);
    }

    QTemporaryDir configHome_;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> previous_;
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
