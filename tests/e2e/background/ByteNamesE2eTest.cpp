// The real `tessaly /S` in folders whose names are not UTF-8: the working folder (with the
// settings file and the picture), the data folder (with the wallpaper bitmap) and the
// configuration folder. Qt's process class takes folder names as text, so the program is
// started by hand here.

#include "tests/support/ByteNames.h"
#include "tests/support/Files.h"
#include "tests/support/XvfbServer.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Starts the program with `arguments` in `folder` with `environment`; its exit status, or -1
// when it has not ended within `seconds` (it is killed then).
int RunIn(const std::string& folder, const std::vector<std::string>& environment, int seconds) {
    const pid_t child = ::fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        std::vector<char*> variables;
        for (const std::string& variable : environment)
            variables.push_back(const_cast<char*>(variable.c_str()));
        variables.push_back(nullptr);
        char name[] = "tessaly";
        char background[] = "/S";
        char* arguments[] = {name, background, nullptr};
        if (::chdir(folder.c_str()) == 0)
            ::execve(TESSALY_BINARY, arguments, variables.data());
        ::_exit(127);
    }
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class ByteNamedFolders : public ::testing::TestWithParam<ByteName> {};

// The change sets the wallpaper, writes the bitmap and saves the last picture and the date,
// and ends: no "Unable to write" box, no window.
TEST_P(ByteNamedFolders, TheChangeAtLoginWritesItsFilesAndEnds) {
    const XvfbServer xvfb(320, 200, 24);
    ASSERT_TRUE(xvfb.Running());
    const QTemporaryDir temporary;
    const std::string root = std::filesystem::canonical(temporary.path().toStdString());
    const std::string name = GetParam().bytes;
    const std::string work = root + "/" + name;
    const std::string data = root + "/data " + name;
    const std::string config = root + "/config " + name;
    for (const std::string& folder : {work, data, config})
        std::filesystem::create_directories(folder);
    const std::string picture = work + "/sea " + name + ".bmp";
    std::filesystem::copy_file(TESSALY_FIXTURES "/bmp/valid/pal8.bmp", picture);
    std::ofstream(work + "/ozri.ini", std::ios::binary)
        << "[Date Last Change]\n0=00.00.0000\n[File Path]\n0=" << picture
        << "\n[Last File Path]\n0=/none\n";

    const std::vector<std::string> environment = {
        "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        "DISPLAY=" + xvfb.Display().toStdString(),
        "QT_QPA_PLATFORM=xcb",
        "HOME=" + root,
        "XDG_DATA_HOME=" + data,
        "XDG_CONFIG_HOME=" + config,
        "XDG_RUNTIME_DIR=" + root,
        "TESSALY_WALLPAPER_BACKEND=x11"};
    ASSERT_EQ(RunIn(work, environment, 30), 0) << "the run failed or waited for an answer";

    const auto settings = ReadIniSections(work + "/ozri.ini");
    EXPECT_EQ(settings.at("Last File Path"), std::vector<std::string>{"0=" + picture});
    EXPECT_NE(settings.at("Date Last Change"), std::vector<std::string>{"0=00.00.0000"});
    const std::string bitmap = ReadFileBytes(data + "/tessaly/ozri.bmp");
    EXPECT_EQ(bitmap.substr(0, 2), "BM");
    EXPECT_EQ(bitmap.size(), 54u + 320u * 200u * 4u);
}

INSTANTIATE_TEST_SUITE_P(Names, ByteNamedFolders, ::testing::ValuesIn(kByteNames),
                         [](const auto& row) { return std::string(row.param.what); });

} // namespace
