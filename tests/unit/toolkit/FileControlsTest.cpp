/*
 * Drives the file list, the folder list and the drive box against a real temporary folder tree,
 * and checks which mounted drive a path is given to. The controls work through the process's
 * current directory: setting a folder changes it, and several tests read it back or give a path
 * relative to it. A folder list linked to a file list passes its folder on, so a test sets one
 * control and looks at the other. The mount tests compare DriveOf with the mounts of the machine
 * they run on, so the paths they check depend on it.
 */
#include "toolkit/FileControls.h"
#include "desktop/Drives.h"
#include "errors/Exception.h"
#include "tests/support/WidgetTest.h"
#include "toolkit/Form.h"

#include <QTest>

#include <fstream>
#include <set>
#include <sstream>

using namespace tessaly;

namespace {

using Names = std::vector<std::string>;

class FileControlsTest : public WidgetTest {
protected:
    // The tests rely on this folder being the current directory at their start: the first one sets
    // no directory and still expects the list to show it.
    TemporaryWorkDir work;
};

TEST_F(FileControlsTest, FileListShowsMatchingVisibleFilesAlphabetically) {
    for (const char* name : {"b.JPG", "a.bmp", "c.wmf", "d.png", ".hidden.jpg", "Z.jpg", "e.jpeg",
                             "noext", "f.jpg.txt"})
        work.Write(name, "x");
    work.MakeFolder("folder.jpg");
    TFileListBox files;
    files.SetMask("*.jpg;*.bmp;*.wmf");
    // Z.jpg comes last although its capital has the lowest byte value here, and b.JPG fits *.jpg,
    // so letter case counts neither in the order nor in the mask. The hidden file and the folder
    // fit *.jpg too and are still left out.
    EXPECT_EQ(files.Items(), (Names{"a.bmp", "b.JPG", "c.wmf", "Z.jpg"}));
    EXPECT_EQ(files.Directory(), work.Path());
}

TEST_F(FileControlsTest, ListsAreReadWhenFirstNeededNotWhenSet) {
    work.MakeFolder("pictures");
    TFileListBox files;
    files.SetMask("*.jpg");
    files.SetDirectory(work / "pictures");
    EXPECT_EQ(std::filesystem::current_path(), work / "pictures");
    work.Write("pictures/late.jpg", "x"); // after the folder was set
    // The file did not exist when the setters ran, so it can appear only if the folder is read at
    // this call.
    EXPECT_EQ(files.Items(), (Names{"late.jpg"}));
}

TEST_F(FileControlsTest, FolderListShowsThePathDownAndTheSubfolders) {
    for (const char* name : {"top/mid/beta", "top/mid/Alpha", "top/mid/.hidden", "top/mid/gamma"})
        work.MakeFolder(name);
    work.Write("top/mid/file.jpg", "x");
    TDirectoryListBox folders;
    folders.SetDirectory(work / "top/mid");

    Names expected{"/"};
    std::string walked;
    // Every ancestor has a row of its own. For /t/w/top/mid the loop adds /t, /t/w, /t/w/top and
    // /t/w/top/mid; relative_path() drops the leading slash, which would otherwise come as a part
    // of its own and repeat the root.
    for (const auto& part : std::filesystem::path(work / "top/mid").relative_path()) {
        walked += "/" + part.native();
        expected.push_back(walked);
    }
    for (const char* child : {"Alpha", "beta", "gamma"})
        expected.push_back(work / "top/mid/" + child);
    EXPECT_EQ(folders.EntryPaths(), expected);
    // Three subfolders follow the open folder, so its row is size - 1 - 3, that is size - 4.
    EXPECT_EQ(folders.currentRow(), static_cast<int>(expected.size()) - 4);
}

TEST_F(FileControlsTest, SettingAFolderMovesTheLinkedControlsAndTheCurrentDirectory) {
    work.MakeFolder("a/b");
    TFileListBox files;
    TDriveComboBox drives;
    TDirectoryListBox folders;
    folders.SetFileList(&files);
    folders.SetDriveCombo(&drives);
    // The folder list and the drive box now point at each other; the count below shows that one
    // change of folder still fires OnChange once.
    drives.SetDirList(&folders);
    int changes = 0;
    folders.OnChange = [&](QObject*) { ++changes; };

    folders.SetDirectory("a/b"); // relative to the current directory
    EXPECT_EQ(folders.Directory(), work / "a/b");
    EXPECT_EQ(files.Directory(), work / "a/b");
    EXPECT_EQ(std::filesystem::current_path(), work / "a/b");
    EXPECT_EQ(changes, 1);

    folders.SetDirectory(work / "a/b/"); // the folder already shown
    // Neither a trailing slash on the same folder nor an empty path counts as a change, so the
    // counter stays at 1.
    folders.SetDirectory("");
    EXPECT_EQ(changes, 1);

    // A missing path and a plain file both raise EInOutError, and neither failure may move the
    // shown folder or the current directory.
    EXPECT_THROW(folders.SetDirectory(work / "missing"), EInOutError);
    work.Write("plain", "x");
    EXPECT_THROW(folders.SetDirectory(work / "plain"), EInOutError);
    EXPECT_EQ(folders.Directory(), work / "a/b");
    EXPECT_EQ(std::filesystem::current_path(), work / "a/b");
}

TEST_F(FileControlsTest, OpeningAnEntryByKeyOrDoubleClickEntersIt) {
    work.MakeFolder("sub");
    TForm form;
    auto* files = new TFileListBox(&form);
    auto* folders = new TDirectoryListBox(&form);
    folders->SetFileList(files);
    folders->SetBounds(0, 0, 200, 300);
    form.show();
    const Names entries = folders->EntryPaths();
    // The work folder holds nothing but "sub", so that entry is the last row.
    const int sub = static_cast<int>(entries.size()) - 1;
    ASSERT_EQ(entries.back(), work / "sub");

    folders->setCurrentRow(sub);
    folders->setFocus();
    QTest::keyClick(folders, Qt::Key_Return);
    EXPECT_EQ(folders->Directory(), work / "sub");
    EXPECT_EQ(files->Directory(), work / "sub");

    // The entry above "sub" is now the work folder itself.
    const int parent = static_cast<int>(folders->EntryPaths().size()) - 2;
    // visualItemRect gives viewport coordinates, and an item view takes its mouse events there, so
    // the double click below goes to the viewport and not to the list itself.
    const QPoint at = folders->visualItemRect(folders->item(parent)).center();
    QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(folders->Directory(), work.Path());
    EXPECT_EQ(std::filesystem::current_path(), work.Path());
}

TEST_F(FileControlsTest, DriveIsTheLongestMountRootHoldingThePath) {
    EXPECT_EQ(DriveOf("/"), "/");
    const std::string drive = DriveOf(work.Path());
    // With position 0, rfind looks at the start of the string only, so this asks whether the drive
    // is a prefix of the path.
    EXPECT_EQ(work.Path().rfind(drive, 0), 0u) << drive;
    EXPECT_EQ(DriveOf(work / "no/such/folder"), drive);
    const Names drives = MountedDrives();
    EXPECT_NE(std::find(drives.begin(), drives.end(), drive), drives.end());
    for (const std::string& root : drives) {
        // A root holds the path only where a whole folder name ends: /tmp holds /tmp/x but not
        // /tmpfiles. "/" is excepted because it ends in the separator itself.
        const bool holds =
            work.Path().rfind(root, 0) == 0 &&
            (root == "/" || work.Path().size() == root.size() || work.Path()[root.size()] == '/');
        if (holds) {
            EXPECT_LE(root.size(), drive.size()) << root;
        }
    }
}

// The mount points of this process, as /proc/self/mountinfo lists them (the fifth field).
std::set<std::string> MountPoints() {
    std::ifstream mountinfo("/proc/self/mountinfo");
    std::set<std::string> points;
    for (std::string line; std::getline(mountinfo, line);) {
        std::istringstream fields(line);
        std::string id, parent, device, root, point;
        // A line with fewer than five fields is skipped, and a point mounted over twice is kept
        // once.
        if (fields >> id >> parent >> device >> root >> point)
            points.insert(point);
    }
    return points;
}

// A path on a mount of its own below "/" has that mount as its drive: the longest mount root
// that holds it, down to the nested ones (/dev/shm inside /dev). Every Linux system mounts
// some of these.
TEST_F(FileControlsTest, APathOnAnotherMountHasThatMountAsItsDrive) {
    const std::set<std::string> points = MountPoints();
    int checked = 0;
    for (const char* root : {"/proc", "/sys", "/dev", "/dev/shm", "/dev/pts", "/sys/fs/cgroup",
                             "/run", "/run/user", "/tmp", "/boot", "/home"}) {
        std::error_code error;
        // A candidate that is a symbolic link is skipped, since its canonical path differs from
        // its name. The error_code overloads do not throw on a failed lookup; canonical() then
        // returns an empty path, which also skips the candidate.
        if (!points.count(root) || !std::filesystem::is_directory(root, error) ||
            std::filesystem::canonical(root, error) != root)
            continue;
        EXPECT_EQ(DriveOf(root), root);
        EXPECT_EQ(DriveOf(std::string(root) + "/tessaly-no-such/folder"), root);
        ++checked;
    }
    EXPECT_GT(checked, 0) << "no mount point below / found in /proc/self/mountinfo";
    EXPECT_EQ(DriveOf("/proc/self/fd"), "/proc");
}

} // namespace
