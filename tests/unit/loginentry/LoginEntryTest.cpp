// The login entry: what it becomes for the stored options and the entry already there, and
// the file it lives in.

#include "desktop/LoginEntry.h"
#include "desktop/DesktopEntryText.h"
#include "tests/support/Files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace tessaly;

namespace {

const std::string kProgram = "/usr/bin/tessaly";
const std::string kFolder = "/home/user/Pictures";

std::string Ours(const std::string& program = kProgram, const std::string& folder = kFolder) {
    return LoginEntryText(program, folder);
}

// Our entry with one line replaced (or added at the end when `from` is empty).
std::string Edited(const std::string& from, const std::string& to) {
    std::string text = Ours();
    if (from.empty())
        return text + to;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

struct DecisionCase {
    const char* name;
    bool automaticChange;
    std::size_t listEntries;
    std::optional<std::string> current;
    LoginEntryDecision::Step step;
    std::string program = kProgram;
    std::string folder = kFolder;
};

void PrintTo(const DecisionCase& c, std::ostream* out) {
    *out << c.name;
}

class DecisionTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecisionTest, FollowsTheOptionsAndLeavesTheUsersEntryAlone) {
    const DecisionCase& c = GetParam();
    const LoginEntryDecision decision =
        DecideLoginEntry({c.automaticChange, c.listEntries, c.program, c.folder}, c.current);
    EXPECT_EQ(decision.step, c.step);
    if (c.step == LoginEntryDecision::Write) {
        EXPECT_EQ(decision.text, Ours(c.program, c.folder));
        const auto keys = DesktopEntryKeys(decision.text);
        EXPECT_EQ(ExecArguments(keys.at("Exec")), (std::vector<std::string>{c.program, "/s"}));
        EXPECT_EQ(UnescapeStringValue(keys.at("Path")), c.folder);
        EXPECT_EQ(keys.at("X-Tessaly-Managed"), "true");
    } else {
        EXPECT_EQ(decision.text, "");
    }
    EXPECT_EQ(decision.problem, "");
}

using D = LoginEntryDecision;
INSTANTIATE_TEST_SUITE_P(
    Cases, DecisionTest,
    ::testing::Values(
        DecisionCase{"OnWithAListWritesTheEntry", true, 3, std::nullopt, D::Write},
        DecisionCase{"OnWithAnEmptyListWritesNothing", true, 0, std::nullopt, D::Leave},
        DecisionCase{"OffWritesNothing", false, 3, std::nullopt, D::Leave},
        DecisionCase{"OffRemovesOurs", false, 3, Ours(), D::Remove},
        DecisionCase{"AnEmptyListRemovesOurs", true, 0, Ours(), D::Remove},
        DecisionCase{"OursAsItShouldBeIsNotRewritten", true, 1, Ours(), D::Leave},
        DecisionCase{"AnotherFolderIsFollowed", true, 1, Ours(kProgram, "/srv/old"), D::Write},
        DecisionCase{"AnInstallElsewhereIsFollowed", true, 1, Ours("/usr/local/bin/tessaly"),
                     D::Write},
        DecisionCase{"OursWithASpacedProgramIsFollowed", true, 1,
                     Ours("/opt/my apps/tessaly", "/x y"), D::Write},
        DecisionCase{"HiddenIsKeptWhenOn", true, 3, Edited("", "Hidden=true\n"), D::Leave},
        DecisionCase{"HiddenIsKeptWhenOff", false, 3, Edited("", "Hidden=true\n"), D::Leave},
        DecisionCase{"SwitchedOffInSessionSettingsIsKept", false, 3,
                     Edited("", "X-GNOME-Autostart-enabled=false\n"), D::Leave},
        DecisionCase{"HiddenFalseIsStillOurs", false, 3, Edited("", "Hidden=false\n"), D::Remove},
        DecisionCase{"AWrappedCommandIsKept", false, 3,
                     Edited("Exec=/usr/bin/tessaly /s", "Exec=nice /usr/bin/tessaly /s"), D::Leave},
        DecisionCase{"AnotherArgumentIsKept", true, 3,
                     Edited("Exec=/usr/bin/tessaly /s", "Exec=/usr/bin/tessaly /S"), D::Leave},
        DecisionCase{"AnotherProgramIsKept", false, 3,
                     Edited("Exec=/usr/bin/tessaly /s", "Exec=/usr/bin/wallpaper.sh /s"), D::Leave},
        DecisionCase{"AnUnclosedQuoteIsKept", false, 3,
                     Edited("Exec=/usr/bin/tessaly /s", "Exec=\"/usr/bin/tessaly /s"), D::Leave},
        DecisionCase{"WithoutOurKeyItIsTheUsers", false, 3, Edited("X-Tessaly-Managed=true\n", ""),
                     D::Leave},
        DecisionCase{"OurKeySetToFalseIsTheUsers", false, 3,
                     Edited("X-Tessaly-Managed=true\n", "X-Tessaly-Managed=false\n"), D::Leave},
        DecisionCase{"AHandWrittenEntryIsTheUsers", true, 3,
                     std::string("[Desktop Entry]\nType=Application\nName=Tessaly\n"
                                 "Exec=/usr/bin/tessaly /s\nPath=/home/user\n"),
                     D::Leave},
        DecisionCase{"OurKeyInAnotherGroupDoesNotCount", false, 3,
                     std::string("[Desktop Entry]\nExec=/usr/bin/tessaly /s\n"
                                 "[Desktop Action x]\nX-Tessaly-Managed=true\n"),
                     D::Leave}));

// A wanted entry that cannot be written is left as it is, and says why.
TEST(DecisionTest, PathsThatNoEntryCanHoldAreAProblem) {
    const struct {
        std::string program, folder;
    } cases[] = {{"", kFolder},
                 {"tessaly", kFolder},
                 {kProgram, "/home/user/\xff\xfe"},
                 {kProgram, std::string("/home/user/bell\a")},
                 {"/usr/bin/\x7f/tessaly", kFolder}};
    for (const auto& c : cases) {
        for (const std::optional<std::string>& current :
             {std::optional<std::string>(), std::optional<std::string>(Ours())}) {
            const LoginEntryDecision decision =
                DecideLoginEntry({true, 2, c.program, c.folder}, current);
            EXPECT_EQ(decision.step, LoginEntryDecision::Leave) << c.program << c.folder;
            EXPECT_NE(decision.problem, "") << c.program << c.folder;
        }
    }
}

// The entry as the file holds it: the folder with spaces, backslashes, a tab and a line end
// escaped, the program quoted.
TEST(LoginEntryTextTest, EscapesTheFolderAndQuotesTheProgram) {
    EXPECT_EQ(LoginEntryText("/opt/my apps/tessaly", " /home/a b\\c\nd\te"),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Tessaly\n"
              "Comment=Changes the desktop wallpaper at login\n"
              "Comment[ru]=Смена фона рабочего стола при входе в систему\n"
              "Exec=\"/opt/my\\sapps/tessaly\" /s\n"
              "Path=\\s/home/a\\sb\\\\c\\nd\\te\n"
              "Icon=tessaly\n"
              "Terminal=false\n"
              "NoDisplay=true\n"
              "X-Tessaly-Managed=true\n");
}

// The file: made with its folder, removed, a user's entry untouched, failures reported once.

class KeeperTest : public ::testing::Test {
protected:
    std::string Root() const { return root.path().toStdString(); }
    std::string Entry() const { return Root() + "/config/autostart/tessaly.desktop"; }

    QTemporaryDir root;
    std::ostringstream errors;
    LoginEntryKeeper keeper{errors};
};

TEST_F(KeeperTest, WritesTheEntryWithItsFolderAndRemovesItAgain) {
    const LoginEntryFacts on{true, 2, kProgram, "/home/user/My Pictures"};
    keeper.KeepInStep(Entry(), on);
    EXPECT_EQ(ReadFileBytes(Entry()), LoginEntryText(kProgram, "/home/user/My Pictures"));
    keeper.KeepInStep(Entry(), {true, 0, kProgram, "/home/user/My Pictures"});
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    keeper.KeepInStep(Entry(), {false, 2, kProgram, "/home/user/My Pictures"}); // nothing there
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    EXPECT_EQ(errors.str(), "");
}

TEST_F(KeeperTest, LeavesTheUsersEntryAsItIs) {
    const std::string mine = Edited("", "Hidden=true\n");
    std::filesystem::create_directories(Root() + "/config/autostart");
    std::ofstream(Entry(), std::ios::binary) << mine;
    keeper.KeepInStep(Entry(), {false, 2, kProgram, kFolder});
    keeper.KeepInStep(Entry(), {true, 2, kProgram, "/elsewhere"});
    EXPECT_EQ(ReadFileBytes(Entry()), mine);
    EXPECT_EQ(errors.str(), "");
}

// A file where the configuration folder should be: nothing can be written there, and the user
// hears of it once however often the settings are saved.
TEST_F(KeeperTest, AFolderThatCannotBeMadeIsReportedOnce) {
    std::ofstream(Root() + "/config") << "in the way";
    keeper.KeepInStep(Entry(), {true, 2, kProgram, kFolder});
    keeper.KeepInStep(Entry(), {true, 3, kProgram, kFolder});
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    const std::string report = errors.str();
    EXPECT_NE(report.find(Entry()), std::string::npos) << report;
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 1) << report;
    EXPECT_TRUE(report.starts_with("tessaly: ")) << report;
    EXPECT_TRUE(report.ends_with(" (the settings are saved; the wallpaper changes at login only "
                                 "with the entry in step)\n"))
        << report;
}

// An entry that cannot be read is left alone, and reported.
TEST_F(KeeperTest, AnUnreadableEntryIsLeftAndReported) {
    std::filesystem::create_directories(Entry()); // a folder where the file should be
    keeper.KeepInStep(Entry(), {false, 2, kProgram, kFolder});
    EXPECT_TRUE(std::filesystem::is_directory(Entry()));
    EXPECT_NE(errors.str().find(Entry()), std::string::npos) << errors.str();
}

// Where the entry lives, from the environment.
TEST(LoginEntryPathTest, FollowsTheConfigurationHome) {
    struct Env {
        const char* name;
        std::string old;
        bool had;
        explicit Env(const char* n) : name(n), had(std::getenv(n) != nullptr) {
            if (had)
                old = std::getenv(n);
        }
        ~Env() {
            if (had)
                setenv(name, old.c_str(), 1);
            else
                unsetenv(name);
        }
    } config("XDG_CONFIG_HOME"), home("HOME");
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/tmp/my config", 1);
    EXPECT_EQ(LoginEntryPath(), "/tmp/my config/autostart/tessaly.desktop");
    setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored, as the rules say
    EXPECT_EQ(LoginEntryPath(), "/home/someone/.config/autostart/tessaly.desktop");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(LoginEntryPath(), "/home/someone/.config/autostart/tessaly.desktop");
}

TEST(ThisProgramPathTest, IsTheRunningProgram) {
    const std::string path = ThisProgramPath();
    ASSERT_TRUE(path.starts_with('/')) << path;
    EXPECT_TRUE(std::filesystem::equivalent(path, "/proc/self/exe"));
}

} // namespace
