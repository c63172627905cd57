// The start without any window, as a start with /S runs it before the toolkit: what it reads,
// what it shows through its hooks, and where it leaves the list and the window's state.

#include "app/Start.h"
#include "errors/Exception.h"
#include "settings/SettingsSchema.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessaly;

namespace {

class StartWithoutWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Only the path is set. A test that does not call WriteSettings has no file there, and
        // that makes its run a first start.
        settingsPath = SettingsPathIn(dir.path().toStdString());
    }

    void WriteSettings(const std::string& text) {
        std::ofstream(settingsPath, std::ios::binary) << text;
    }
    std::string Settings() const { return ReadFileBytes(settingsPath); }

    // Runs the start; every hook records what it is asked. Pictures named in `missing` cannot
    // be opened; `failure` is thrown by the first picture applied.
    StartOutcome Run(bool background) {
        ChangeHooks hooks;
        hooks.apply = [this](const std::string& path, Placement) {
            if (path.find("missing") != std::string::npos)
                throw EFOpenError(path, "No such file or directory");
            if (!failure.empty())
                throw std::runtime_error(failure);
            if (refuse)
                throw EWallpaperRefused(path);
            applied.push_back(path);
        };
        hooks.showError = [this](const std::string& text) { shown.push_back("error: " + text); };
        hooks.showInformation = [this](const std::string& text) {
            shown.push_back("information: " + text);
        };
        hooks.reportFailure = [this] {
            try {
                throw;
            } catch (const Exception& e) {
                shown.push_back("report: " + e.Message());
            } catch (...) {
                shown.push_back("report");
            }
        };
        hooks.clock = [this] { return desktop.PerformanceCounter(); };
        return RunStart(background, settingsPath, desktop, hooks);
    }

    QTemporaryDir dir;
    std::string settingsPath;
    FakeDesktop desktop;
    std::vector<std::string> applied;
    std::vector<std::string> shown;
    std::string failure;
    bool refuse = false; // the desktop refuses every wallpaper
};

TEST_F(StartWithoutWindow, TheFirstStartMakesTheSettingsFileAndOpensTheWindow) {
    // Even a background start opens the window when there is no settings file yet, as there is no
    // list to choose from.
    const StartOutcome outcome = Run(true);
    EXPECT_TRUE(outcome.settings.firstStart);
    EXPECT_FALSE(outcome.minimized);
    EXPECT_FALSE(outcome.done);
    // The stamp 00.00.0000 matches no real day, so the once-a-day rule does not hold back the
    // first change.
    EXPECT_EQ(Settings(), "[Date Last Change]\n0=00.00.0000\n");
    EXPECT_TRUE(applied.empty());
    EXPECT_TRUE(shown.empty());
}

TEST_F(StartWithoutWindow, AWindowStartReadsTheSettingsAndRunsNothing) {
    // The key x shows that entries of [File Path] are taken in file order whatever their keys are
    // called. Neither picture needs to exist, because a window start does not try to open them.
    WriteSettings("[system]\nLanguage=1\npath=/tmp\n[File Path]\n0=/a.bmp\nx=/b.bmp\n");
    const StartOutcome outcome = Run(false);
    EXPECT_FALSE(outcome.minimized);
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(outcome.settings.english);
    EXPECT_EQ(outcome.settings.folder, "/tmp");
    EXPECT_EQ(outcome.settings.list.Strings(), (std::vector<std::string>{"/a.bmp", "/b.bmp"}));
    EXPECT_TRUE(applied.empty());
}

TEST_F(StartWithoutWindow, ABackgroundRunDropsWhatCannotBeOpenedAndEndsTheProgram) {
    WriteSettings("[Set of Change]\nChange=1\n[File Path]\n0=/a.bmp\n1=/missing.bmp\n");
    const StartOutcome outcome = Run(true);
    EXPECT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.minimized);
    // The settings name no language here, and the message is the Russian one.
    EXPECT_EQ(shown, std::vector<std::string>{"error: Файл /missing.bmp недоступен"});
    EXPECT_EQ(applied, std::vector<std::string>{"/a.bmp"});
    // The dropped picture is gone from the list handed back, not just skipped for this run.
    EXPECT_EQ(outcome.settings.list.Strings(), std::vector<std::string>{"/a.bmp"});
}

TEST_F(StartWithoutWindow, AnEmptiedListIsToldInTheSettingsLanguageAndOpensTheWindow) {
    WriteSettings("[system]\nLanguage=1\n[File Path]\n0=/missing.bmp\n");
    const StartOutcome outcome = Run(true);
    EXPECT_FALSE(outcome.done);
    EXPECT_FALSE(outcome.minimized);
    EXPECT_TRUE(outcome.settings.list.Empty());
    // Language=1 changes the information text only; the message about the file is the same as in
    // the test above. The order matters too: the file is reported first, then the list that it
    // left empty.
    EXPECT_EQ(shown, (std::vector<std::string>{"error: Файл /missing.bmp недоступен",
                                               "information: You must choose image files !!!"}));
}

TEST_F(StartWithoutWindow, AFailureIsReportedAndLeavesTheWindowMinimizedWithTheRunsList) {
    WriteSettings("[Set of Change]\nChange=1\n[File Path]\n0=/a.bmp\n1=/missing.bmp\n");
    // Thrown as a std::runtime_error, which is not an Exception, so the report hook records
    // "report" without a message.
    failure = "the disk is on fire";
    const StartOutcome outcome = Run(true);
    EXPECT_FALSE(outcome.done);
    EXPECT_TRUE(outcome.minimized);
    EXPECT_EQ(shown, (std::vector<std::string>{"error: Файл /missing.bmp недоступен", "report"}));
    // Tells this failure from a settings file that could not be read, which also leaves `done`
    // false but opens the window with an empty list.
    EXPECT_TRUE(outcome.settingsReadable);
    EXPECT_EQ(outcome.settings.list.Strings(), std::vector<std::string>{"/a.bmp"});
}

// A desktop that refuses the wallpaper (no session bus at login, its program missing) has said
// why on stderr: the run ends as a failure without a box, and stamps neither the last path nor
// the date, so that a later start, "once a day" too, makes the change.
TEST_F(StartWithoutWindow, ARefusedWallpaperEndsTheRunAndStampsNothing) {
    // Run=1 with an old stamp lets the day rule pass, so the run gets as far as the desktop's
    // refusal. The file is compared whole afterwards, so any stamp or rewritten list would show.
    const std::string settings = "[Date Last Change]\n0=01.01.2000\n[RunTime]\nRun=1\n"
                                 "[Set of Change]\nChange=1\n[File Path]\n0=/a.bmp\n1=/b.bmp\n";
    WriteSettings(settings);
    refuse = true;
    const StartOutcome outcome = Run(true);
    EXPECT_TRUE(outcome.done);
    EXPECT_TRUE(outcome.refused);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Settings(), settings);
    // A refusal says nothing against the pictures, so both stay, unlike a picture that cannot be
    // opened.
    EXPECT_EQ(outcome.settings.list.Strings(), (std::vector<std::string>{"/a.bmp", "/b.bmp"}));
}

// A settings file that is there but cannot be read is reported once, with its reason, and
// the window opens as for an empty list; nothing is run, made or written.
struct UnreadableKind {
    const char* what;
    // Puts something unreadable at `path`, the settings path; `folder` is the temporary folder
    // around it.
    std::function<void(const std::string& folder, const std::string& path)> make;
    std::string reason; // "<folder>" stands for the working folder
};

const UnreadableKind kUnreadableKinds[] = {
    {"NoPermission",
     [](const std::string&, const std::string& path) {
         // The file lists a picture, so a start that did read it would not end with the empty list
         // that the test expects.
         std::ofstream(path) << "[File Path]\n0=/a.bmp\n";
         ::chmod(path.c_str(), 0200);
     },
     "Permission denied"},
    {"LinkToAFolder",
     [](const std::string& folder, const std::string& path) {
         // The link's target is relative and is therefore looked up from the link's own folder.
         std::filesystem::create_directory(folder + "/real");
         std::filesystem::create_symlink("real", path);
     },
     "Is a directory"},
    {"LinkToNothing",
     [](const std::string& folder, const std::string& path) {
         std::filesystem::create_directory(folder + "/real");
         // The folder real exists but the file in it does not. A start that wrote through the link
         // would create that file, which the check for an empty folder at the end of the test
         // would catch.
         std::filesystem::create_symlink("real/ozri.ini", path);
     },
     "A symbolic link to \"<folder>/real/ozri.ini\", which does not exist"},
    {"Device",
     [](const std::string&, const std::string& path) {
         // /dev/zero never ends, so the start has to notice the kind of file before it reads;
         // reading to the end would hang the test.
         std::filesystem::create_symlink("/dev/zero", path);
     },
     "Not a regular file but a device"},
};

void PrintTo(const UnreadableKind& kind, std::ostream* out) {
    *out << kind.what;
}

// StartWithoutWindow already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class UnreadableStart : public StartWithoutWindow,
                        public ::testing::WithParamInterface<UnreadableKind> {};

TEST_P(UnreadableStart, IsReportedOnceAndOpensTheWindowWithoutWriting) {
    const UnreadableKind& kind = GetParam();
    const std::string folder = dir.path().toStdString();
    kind.make(folder, settingsPath);
    // Root, for one, can read a file with mode 0200, and then there is no failure to report.
    if (::access(settingsPath.c_str(), R_OK) == 0 && kind.reason == "Permission denied")
        GTEST_SKIP() << "this user reads files without read permission (the settings tests "
                        "check this case as another user)";
    std::string reason = kind.reason;
    // 8 is the length of "<folder>". The real path is known only now, as each test gets its own
    // temporary folder.
    if (const std::size_t at = reason.find("<folder>"); at != std::string::npos)
        reason.replace(at, 8, folder);
    // A background start and a window start must behave alike here. `shown` is cleared between
    // them, so "once" means once for each start.
    for (const bool background : {true, false}) {
        shown.clear();
        const StartOutcome outcome = Run(background);
        EXPECT_FALSE(outcome.settingsReadable);
        EXPECT_FALSE(outcome.minimized);
        EXPECT_FALSE(outcome.done);
        EXPECT_TRUE(outcome.settings.list.Empty());
        EXPECT_EQ(shown, std::vector<std::string>{"report: Cannot read the settings file \"" +
                                                  settingsPath + "\". " + reason});
        EXPECT_TRUE(applied.empty());
    }
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        entries.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order.
    std::sort(entries.begin(), entries.end());
    // The two kinds that make a link into real leave that folder beside the settings path; the
    // other two leave the settings path alone. Any further name would be a file that the start had
    // written.
    EXPECT_EQ(entries, (kind.reason.find("does not exist") != std::string::npos ||
                                kind.reason == "Is a directory"
                            ? std::vector<std::string>{"ozri.ini", "real"}
                            : std::vector<std::string>{"ozri.ini"}));
    if (std::filesystem::is_directory(folder + "/real")) {
        EXPECT_TRUE(std::filesystem::is_empty(folder + "/real"));
    }
    ::chmod(settingsPath.c_str(), 0600);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableStart, ::testing::ValuesIn(kUnreadableKinds),
                         [](const auto& row) { return std::string(row.param.what); });

} // namespace
