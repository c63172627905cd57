// Every picture fixture made the wallpaper as the change at login makes it, each in a process of
// its own in which nothing has started the toolkit: what a picture needs of the toolkit (a
// metafile's fonts, the window colour) it must start through the hook it was given, while it
// loads as well as while it is drawn. Qt ends a process that asks for fonts without it.

#include "change/FIS.h"
#include "errors/Exception.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

using namespace tessaly;

namespace {

// How the child ended: the exit status's low bits, and kToolkitStarted when the hook ran.
enum ChildOutcome { kWallpaperSet = 0, kPictureFailed = 1, kUnexpectedFailure = 2 };
constexpr int kToolkitStarted = 8;

std::vector<std::string> PictureFixtures() {
    const std::set<std::string> kinds{"bmp", "ico", "jpg", "jpeg", "wmf", "emf"};
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TESSALY_FIXTURES)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (entry.is_regular_file() && !extension.empty() && kinds.count(extension.substr(1)))
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Makes `picture` the wallpaper in a child process, with the bitmap written into `dataDir`;
// the child starts a GUI application only when the hook asks for it.
int MakeWallpaperInChild(const std::string& picture, const std::string& dataDir) {
    const pid_t child = fork();
    if (child == 0) {
        bool started = false;
        const auto startToolkit = [&started] {
            if (started)
                return;
            static int argc = 1;
            static char name[] = "picture-test";
            static char* argv[] = {name, nullptr};
            new QGuiApplication(argc, argv); // lives until the child ends
            started = true;
        };
        int outcome = kWallpaperSet;
        try {
            FakeDesktop desktop;
            desktop.systemDirectory = dataDir;
            MakeWallpaper(picture, Placement::Stretch, desktop, startToolkit);
        } catch (const EInvalidGraphic&) {
            outcome = kPictureFailed;
        } catch (const EFOpenError&) {
            outcome = kPictureFailed;
        } catch (const Exception&) {
            outcome = kPictureFailed; // "Stream read error" for a file cut short in its headers
        } catch (...) {
            outcome = kUnexpectedFailure;
        }
        _exit(outcome | (started ? kToolkitStarted : 0));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

// How many pixels of a 32-bit bitmap file (after its 54-byte header) differ from its last one,
// a corner that the text leaves in the background colour.
std::size_t PixelsUnlikeTheBackground(const std::string& bitmapFile) {
    const std::string bytes = ReadFileBytes(bitmapFile);
    if (bytes.size() < 58)
        return 0;
    const std::string background = bytes.substr(bytes.size() - 4);
    std::size_t unlike = 0;
    for (std::size_t at = 54; at + 4 <= bytes.size(); at += 4)
        unlike += bytes.compare(at, 4, background) != 0;
    return unlike;
}

} // namespace

TEST(PicturesWithoutToolkit, EveryFixtureEndsAsAWallpaperOrAPictureFailure) {
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const std::vector<std::string> fixtures = PictureFixtures();
    ASSERT_GT(fixtures.size(), 100u);
    for (const std::string& picture : fixtures) {
        const int status = MakeWallpaperInChild(picture, data.path().toStdString());
        ASSERT_TRUE(WIFEXITED(status)) << picture << " ended by signal " << WTERMSIG(status);
        EXPECT_NE(WEXITSTATUS(status) & ~kToolkitStarted, kUnexpectedFailure) << picture;
    }
}

// Metafiles without a window whose only drawing is text: their frame is the text's box, which
// only the fonts can measure while the picture loads.
TEST(PicturesWithoutToolkit, TextMeasuredWhileAMetafileLoadsStartsTheToolkit) {
    for (const char* name : {"text-textout.wmf", "text-textout-font.wmf", "text-exttextout.wmf",
                             "text-exttextout-font.wmf"}) {
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        const std::string picture = std::string(TESSALY_FIXTURES) + "/metafile/" + name;
        const int status = MakeWallpaperInChild(picture, data.path().toStdString());
        ASSERT_TRUE(WIFEXITED(status)) << name << " ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), kWallpaperSet | kToolkitStarted) << name;
        // Text left out would leave an empty frame, and the bitmap all background.
        EXPECT_GT(PixelsUnlikeTheBackground(data.filePath("ozri.bmp").toStdString()), 20u) << name;
    }
}
