// The folder list remembers the folder it last showed on each drive, and a drive chosen again
// brings that folder back.

#include "tests/support/WidgetTest.h"
#include "toolkit/FileControls.h"

#include <filesystem>

using namespace tessaly;

namespace {

class DriveFoldersTest : public WidgetTest {
protected:
    TemporaryWorkDir work;
};

// Two drives of our own, "work/a" and "work/b": this machine may have no second mount.
TEST_F(DriveFoldersTest, ChoosingADriveAgainReturnsToItsLastFolder) {
    const std::string a = work / "a";
    const std::string b = work / "b";
    for (const char* folder : {"a/x/deep", "a/y", "b/z"})
        work.MakeFolder(folder);
    TDirectoryListBox folders;
    folders.SetDriveLookup([&](const std::string& path) {
        return path.rfind(b, 0) == 0 ? b : path.rfind(a, 0) == 0 ? a : std::string("/");
    });

    folders.SetDirectory(a + "/x/deep");
    folders.SetDrive(b);
    EXPECT_EQ(folders.Directory(), b) << "a drive not shown before opens at its root";
    folders.SetDirectory(b + "/z");
    folders.SetDrive(a);
    EXPECT_EQ(folders.Directory(), a + "/x/deep");
    folders.SetDrive(b);
    EXPECT_EQ(folders.Directory(), b + "/z");

    // A remembered folder that has gone: the drive's root.
    std::filesystem::remove_all(a + "/x");
    folders.SetDrive(a);
    EXPECT_EQ(folders.Directory(), a);
}

} // namespace
