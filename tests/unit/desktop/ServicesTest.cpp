/*
 * Runs the real desktop services against the machine: the program's data folder, the conversion of
 * screen depths, the performance counter and the local date. The folder tests steer
 * SystemDirectory through environment variables, which must be set before the call. Each declares
 * its temporary folder ahead of the ScopedEnv, so the variable is put back before the folder is
 * removed.
 */
#include "desktop/Desktop.h"
#include "desktop/ScreenInfo.h"
#include "errors/Exception.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessaly;

namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
public:
    // A null value unsets the variable, which differs from setting it to "". The old value is
    // copied because setenv may invalidate the pointer that getenv returned.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old, hadOld_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* name_;
    std::string old_;
    // Tells a variable that was unset from one that was empty, since old_ is empty in both cases.
    bool hadOld_ = false;
};

TEST(SystemDirectoryTest, IsTheProgramsFolderInTheDataHomeMadeWithItsParents) {
    QTemporaryDir root;
    // None of the three levels below the temporary folder exists yet, and their names hold blanks,
    // quotes and a letter outside ASCII.
    const std::string dataHome = root.path().toStdString() + "/a b/'quoted' \"data\"/ü";
    ScopedEnv env("XDG_DATA_HOME", dataHome.c_str());
    const std::string directory = NewSystemDesktop()->SystemDirectory();
    EXPECT_EQ(directory, dataHome + "/tessaly");
    EXPECT_TRUE(std::filesystem::is_directory(directory));
    EXPECT_EQ(NewSystemDesktop()->SystemDirectory(), directory); // an existing one is kept
}

TEST(SystemDirectoryTest, FallsBackToTheHomeWhenTheDataHomeIsUnsetEmptyOrRelative) {
    QTemporaryDir home;
    ScopedEnv homeEnv("HOME", home.path().toLocal8Bit().constData());
    const std::string expected = home.path().toStdString() + "/.local/share/tessaly";
    for (const char* dataHome : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        ScopedEnv env("XDG_DATA_HOME", dataHome);
        EXPECT_EQ(NewSystemDesktop()->SystemDirectory(), expected)
            << "XDG_DATA_HOME=" << (dataHome ? dataHome : "(unset)");
        // Removed so that the next round has to make the folder again instead of finding this
        // round's.
        std::filesystem::remove_all(home.path().toStdString() + "/.local");
    }
}

// The folder and the reason, never an empty name that would put the bitmap at the root.
TEST(SystemDirectoryTest, AFolderThatCannotBeMadeIsACreateError) {
    QTemporaryDir root;
    const std::string file = root.path().toStdString() + "/file";
    FILE* f = std::fopen(file.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    const std::string locked = root.path().toStdString() + "/locked";
    // Mode 0500 lets the owner list and enter the folder but not create anything in it.
    ASSERT_EQ(mkdir(locked.c_str(), 0500), 0);
    const std::string dangling = root.path().toStdString() + "/dangling";
    // The link's name is taken although its target does not exist, so no folder can be made there;
    // the reason expected is the same as for a plain file.
    ASSERT_EQ(symlink((root.path().toStdString() + "/nowhere").c_str(), dangling.c_str()), 0);
    struct Case {
        std::string dataHome;
        std::string reason;
        bool evenForRoot;
    };
    const Case cases[] = {
        {file, "Not a directory", true},            // a file where a folder should be
        {file + "/below", "Not a directory", true}, // a file on the way
        {dangling, "Not a directory", true},        // a link to nowhere
        {locked, "Permission denied", false},       // root writes anywhere
    };
    for (const Case& c : cases) {
        if (!c.evenForRoot && geteuid() == 0)
            continue;
        ScopedEnv env("XDG_DATA_HOME", c.dataHome.c_str());
        try {
            const std::string made = NewSystemDesktop()->SystemDirectory();
            ADD_FAILURE() << c.dataHome << " gave " << made;
        } catch (const EFCreateError& e) {
            // The message names the full folder that was wanted, even when a parent is what
            // failed: for "file/below" it ends in "file/below/tessaly".
            EXPECT_EQ(e.Message(),
                      "Cannot create file \"" + c.dataHome + "/tessaly\". " + c.reason);
        }
    }
}

// Depth counts the bits that carry colour, while a bitmap's pixels are padded to a storage size:
// 24 and 30 become 32, and 15 becomes 16.
TEST(ScreenDepthTest, MapsTheDepthToTheBitsOfACompatibleBitmap) {
    const struct {
        int depth, bits;
    } rows[] = {{32, 32}, {30, 32}, {24, 32}, {16, 16}, {15, 16}, {8, 8}, {4, 4}, {1, 1}};
    for (const auto& row : rows)
        EXPECT_EQ(BitsPerPixelOfDepth(row.depth), row.bits) << "depth " << row.depth;
}

TEST(ClockTest, PerformanceCounterCountsNanoseconds) {
    auto desktop = NewSystemDesktop();
    const std::uint32_t first = desktop->PerformanceCounter();
    struct timespec pause = {0, 2'000'000}; // 2 ms
    nanosleep(&pause, nullptr);
    // Unsigned subtraction stays right across one wrap: from 4294967000 to 1999704 it gives 296 +
    // 1999704 = 2000000. The counter wraps about every 4.29 seconds, so longer spans cannot be
    // measured this way.
    const std::uint32_t elapsed = desktop->PerformanceCounter() - first; // wraps like the counter
    EXPECT_GE(elapsed, 2'000'000u);
    EXPECT_LT(elapsed, 2'000'000'000u);
}

TEST(ClockTest, TodayIsTheLocalDate) {
    // The date is read on both sides of the call, so a midnight passing in between does not fail
    // the test.
    const QDate before = QDate::currentDate();
    const LocalDate today = NewSystemDesktop()->Today();
    const QDate after = QDate::currentDate();
    const QDate got(today.year, today.month, today.day);
    EXPECT_TRUE(got == before || got == after)
        << today.year << "-" << today.month << "-" << today.day;
}

} // namespace
