// The daily timer: the units it writes, and the units on disk and the service manager's calls
// after the settings are saved, for the options and whatever was there before.

#include "desktop/DailyTimer.h"
#include "desktop/SystemdUnitText.h"
#include "tests/support/Files.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <unistd.h>

using namespace tessaly;

namespace {

const std::string kProgram = "/usr/bin/tessaly";
const std::string kFolder = "/home/user/Pictures";

TEST(DailyTimerTextTest, TheServiceRunsTheProgramInItsFolderAndTheTimerJustPastMidnight) {
    const std::string heading = "# Written by Tessaly, which keeps it in step with its options.\n"
                                "# Delete the X-Tessaly-Managed line to keep a unit of your own.\n";
    EXPECT_EQ(DailyServiceText(kProgram, kFolder), heading +
                                                       "[Unit]\n"
                                                       "Description=Tessaly: the wallpaper change "
                                                       "of the day\n"
                                                       "X-Tessaly-Managed=true\n"
                                                       "\n"
                                                       "[Service]\n"
                                                       "Type=oneshot\n"
                                                       "ExecStart=/usr/bin/tessaly /s\n"
                                                       "WorkingDirectory=/home/user/Pictures\n");
    EXPECT_EQ(DailyTimerText(), heading +
                                    "[Unit]\n"
                                    "Description=Tessaly: the wallpaper change of the day, just "
                                    "past midnight\n"
                                    "X-Tessaly-Managed=true\n"
                                    "\n"
                                    "[Timer]\n"
                                    "OnCalendar=*-*-* 00:00:05\n"
                                    "Persistent=true\n"
                                    "\n"
                                    "[Install]\n"
                                    "WantedBy=timers.target\n");
}

// How each path is written; tests/unit/dailytimer/SystemdReadsUnitsTest.cpp has systemd read
// them back.
TEST(UnitPathsTest, AreEscapedAsSystemdReadsThem) {
    const struct {
        std::string path, command, folder;
    } cases[] = {
        {"/usr/bin/tessaly", "/usr/bin/tessaly", "/usr/bin/tessaly"},
        {"/opt/my apps/tessaly", "\"/opt/my apps/tessaly\"", "/opt/my apps/tessaly"},
        {"/opt/100% %n/tessaly", "\"/opt/100%% %%n/tessaly\"", "/opt/100%% %%n/tessaly"},
        {"/opt/$HOME/tessaly", ":/opt/$HOME/tessaly", "/opt/$HOME/tessaly"},
        {"/opt/a;b#c/tessaly", "/opt/a;b#c/tessaly", "/opt/a;b#c/tessaly"},
        {"/opt/Программы/tessaly", "/opt/Программы/tessaly", "/opt/Программы/tessaly"},
        // Not UTF-8: the byte escaped in the command; no folder (the folder link stands in).
        {"/opt/\xff\xc3(/tessaly", "/opt/\\xff\\xc3(/tessaly", ""},
        {"/opt/\xed\xa0\x80/tessaly", "/opt/\\xed\\xa0\\x80/tessaly", ""}, // a surrogate
        // Systemd refuses these in a command's name; a folder takes them as they are.
        {"/opt/back\\slash", "", "/opt/back\\slash"},
        {"/opt/\"quoted\"", "", "/opt/\"quoted\""},
        {"/opt/it's", "", "/opt/it's"},
        // Nothing holds these.
        {"/opt/new\nline", "", ""},
        {"/opt/tab\there", "", ""},
        {"/opt/del\x7f", "", ""},
        {"relative/tessaly", "", ""},
        {"", "", ""},
        // The line's end would drop or join these; ".." is refused as not normalized.
        {"/opt/blank ", "\"/opt/blank \"", ""},
        {"/opt/up/..", "/opt/up/..", ""},
        {"/opt/../tessaly", "/opt/../tessaly", ""},
        {"/opt/..dots/tessaly", "/opt/..dots/tessaly", "/opt/..dots/tessaly"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnitCommandWord(c.path), c.command) << c.path;
        EXPECT_EQ(UnitPathValue(c.path), c.folder) << c.path;
    }
}

// A service that cannot be written leaves whatever is there, and says what cannot be named.
TEST(DailyTimerDecisionTest, PathsThatNoUnitCanHoldAreAProblem) {
    const struct {
        std::string program, folder, link, named;
    } cases[] = {
        {"", kFolder, "", "the program's own path is not known"},
        {"/opt/new\nline/tessaly", kFolder, "", "/opt/new\nline/tessaly"},
        {"/opt/it's/tessaly", kFolder, "", "/opt/it's/tessaly"},
        {kProgram, "/home/new\nline", "", "/home/new\nline"},
        {kProgram, "/home/\xff", "", "/home/\xff"},
        // A link that no unit can name either.
        {kProgram, "/home/\xff", "/data/new\nline/login-folder", "/data/new\nline/login-folder"},
    };
    const std::string oldService = DailyServiceText(kProgram, "/srv/old");
    for (const auto& c : cases) {
        for (const DailyTimerUnits& current :
             {DailyTimerUnits{}, DailyTimerUnits{oldService, DailyTimerText()}}) {
            const DailyTimerDecision decision =
                DecideDailyTimer({true, true, 2, c.program, c.folder, c.link}, current);
            EXPECT_EQ(decision.step, DailyTimerDecision::Leave) << c.program << c.folder;
            EXPECT_NE(decision.problem.find(c.named), std::string::npos) << decision.problem;
        }
    }
}

// A folder WorkingDirectory= cannot name is reached through the folder link.
TEST(DailyTimerDecisionTest, AFolderNoUnitCanNameGoesThroughTheLink) {
    const std::string link = "/home/user/.local/share/tessaly/login-folder";
    for (const std::string folder : {"/home/\xff\xfe", "/home/new\nline", "/home/blank "}) {
        const DailyTimerDecision decision =
            DecideDailyTimer({true, true, 2, kProgram, folder, link}, {});
        EXPECT_EQ(decision.step, DailyTimerDecision::Write);
        EXPECT_TRUE(decision.throughLink);
        EXPECT_EQ(decision.service, DailyServiceText(kProgram, link));
    }
    EXPECT_FALSE(DecideDailyTimer({true, true, 2, kProgram, kFolder, link}, {}).throughLink);
}

// Records each call and answers as told.
class RecordingManager : public UserServiceManager {
public:
    std::string Systemctl(const std::vector<std::string>& arguments) override {
        std::string call;
        for (const std::string& argument : arguments)
            call += (call.empty() ? "" : " ") + argument;
        calls.push_back(call);
        return call == failing ? "systemctl --user " + call + " failed: it would not" : "";
    }
    std::vector<std::string> calls;
    std::string failing; // the call that fails
};

// What a folder holds: each file's bytes, each link's target, "/" for each folder.
std::map<std::string, std::string> Contents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string name = it->path().lexically_relative(folder).string();
        if (it->is_symlink())
            contents[name] = "-> " + std::filesystem::read_symlink(it->path()).string();
        else if (it->is_directory())
            contents[name] = "/";
        else
            contents[name] = ReadFileBytes(it->path().string());
    }
    return contents;
}

class UnitFolder {
public:
    UnitFolder() : root_(temporary_.path().toStdString()) {}
    std::string Root() const { return root_; }
    std::string Path() const { return root_ + "/config/systemd/user"; }
    std::string SystemdFolder() const { return root_ + "/run/systemd/system"; }

    void Put(const std::string& name, const std::string& text) const {
        std::filesystem::create_directories(Path());
        std::ofstream(Path() + "/" + name, std::ios::binary) << text;
    }
    void Link(const std::string& name, const std::string& target) const {
        std::filesystem::create_directories(
            std::filesystem::path(Path() + "/" + name).parent_path());
        std::filesystem::create_symlink(target, Path() + "/" + name);
    }
    // Our units for a folder, enabled or not.
    void PutOurs(const std::string& folder, bool enabled) const {
        Put("tessaly.service", DailyServiceText(kProgram, folder));
        Put("tessaly.timer", DailyTimerText());
        if (enabled)
            Link("timers.target.wants/tessaly.timer", "../tessaly.timer");
    }
    // Everything below the test's folder, the units' folder and whatever links lead to.
    std::map<std::string, std::string> Contents() const { return ::Contents(root_); }

private:
    QTemporaryDir temporary_;
    std::string root_;
};

// What the folder should hold afterwards.
enum class After {
    Nothing,  // no unit and no link
    Enabled,  // our units for kFolder, and the link that enables the timer
    Disabled, // our units for kFolder, without the link
    AsBefore, // exactly what was there
};

struct InStepRow {
    const char* name;
    bool automaticChange;
    bool onceADay;
    std::size_t listEntries;
    std::function<void(const UnitFolder&)> before;
    After after;
    std::vector<std::string> calls;
    bool reported = false;
    bool systemd = true;
    std::string program = kProgram;
    std::string failing = {};
    bool permissionsBind = false; // the row needs a user whom file permissions bind
};

void PrintTo(const InStepRow& row, std::ostream* out) {
    *out << row.name;
}

class InStepTest : public ::testing::TestWithParam<InStepRow> {};

const auto kEmpty = [](const UnitFolder&) {};
const auto kOursEnabled = [](const UnitFolder& units) { units.PutOurs(kFolder, true); };
const std::vector<std::string> kStarted = {"daemon-reload", "start tessaly.timer"};
const std::vector<std::string> kStopped = {"stop tessaly.timer", "daemon-reload"};

// Each row saves twice: the second save finds the units in step and does nothing, and a failure
// is told once.
TEST_P(InStepTest, TheUnitsFollowTheOptionsAndTheUsersAreLeftAlone) {
    const InStepRow& row = GetParam();
    if (row.permissionsBind && ::geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    UnitFolder units;
    if (row.systemd)
        std::filesystem::create_directories(units.SystemdFolder());
    row.before(units);
    const auto before = units.Contents();
    std::ostringstream errors;
    RecordingManager manager;
    manager.failing = row.failing;
    DailyTimerKeeper keeper(errors, manager);
    const DailyTimerFacts facts{row.automaticChange, row.onceADay, row.listEntries, row.program,
                                kFolder};
    keeper.KeepInStep(units.Path(), units.SystemdFolder(), facts);
    keeper.KeepInStep(units.Path(), units.SystemdFolder(), facts);

    auto after = units.Contents();
    const std::string service = "config/systemd/user/tessaly.service";
    const std::string timer = "config/systemd/user/tessaly.timer";
    const std::string link = "config/systemd/user/timers.target.wants/tessaly.timer";
    switch (row.after) {
    case After::Nothing:
        EXPECT_FALSE(after.contains(service));
        EXPECT_FALSE(after.contains(timer));
        EXPECT_FALSE(after.contains(link));
        break;
    case After::Enabled:
    case After::Disabled:
        EXPECT_EQ(after[service], DailyServiceText(kProgram, kFolder));
        EXPECT_EQ(after[timer], DailyTimerText());
        if (row.after == After::Enabled)
            EXPECT_EQ(after[link], "-> ../tessaly.timer");
        else
            EXPECT_FALSE(after.contains(link));
        break;
    case After::AsBefore:
        EXPECT_EQ(after, before);
        break;
    }
    EXPECT_EQ(manager.calls, row.calls);
    // Counted by the report's end: a path in it may hold a line end.
    const std::string told = errors.str();
    std::size_t reports = 0;
    for (std::size_t at = told.find("(the settings are saved"); at != std::string::npos;
         at = told.find("(the settings are saved", at + 1))
        ++reports;
    EXPECT_EQ(reports, row.reported ? 1u : 0u) << told;
    EXPECT_EQ(told.starts_with("tessaly: "), row.reported) << told;
    EXPECT_EQ(told.ends_with(" (the settings are saved; the wallpaper changes once a day while you "
                             "stay logged in only with the daily timer in step)\n"),
              row.reported)
        << told;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, InStepTest,
    ::testing::Values(
        InStepRow{"OnceADayWritesEnablesAndStarts", true, true, 2, kEmpty, After::Enabled,
                  kStarted},
        InStepRow{"EveryStartWritesNothing", true, false, 2, kEmpty, After::Nothing, {}},
        InStepRow{"OffWritesNothing", false, true, 2, kEmpty, After::Nothing, {}},
        InStepRow{"AnEmptyListWritesNothing", true, true, 0, kEmpty, After::Nothing, {}},
        InStepRow{"OffRemovesOurs", false, true, 2, kOursEnabled, After::Nothing, kStopped},
        InStepRow{"EveryStartRemovesOurs", true, false, 2, kOursEnabled, After::Nothing, kStopped},
        InStepRow{"AnEmptyListRemovesOurs", true, true, 0, kOursEnabled, After::Nothing, kStopped},
        InStepRow{"ALeftoverServiceIsRemovedWithoutStoppingATimerThatIsNotThere",
                  false,
                  true,
                  2,
                  [](const UnitFolder& units) {
                      units.Put("tessaly.service", DailyServiceText(kProgram, kFolder));
                  },
                  After::Nothing,
                  {"daemon-reload"}},
        InStepRow{"OursInStepIsLeft", true, true, 2, kOursEnabled, After::AsBefore, {}},
        InStepRow{"AnotherFolderIsFollowedAndATimerTheUserDisabledStaysOff",
                  true,
                  true,
                  2,
                  [](const UnitFolder& units) { units.PutOurs("/srv/old", false); },
                  After::Disabled,
                  {"daemon-reload"}},
        InStepRow{"AMissingTimerIsWrittenBesideOurService", true, true, 2,
                  [](const UnitFolder& units) {
                      units.Put("tessaly.service", DailyServiceText(kProgram, kFolder));
                  },
                  After::Enabled, kStarted},
        InStepRow{"AServiceOfTheUsersKeepsTheTimerAway",
                  true,
                  true,
                  2,
                  [](const UnitFolder& units) {
                      units.Put("tessaly.service",
                                "[Unit]\nDescription=mine\n[Service]\nExecStart=/bin/true\n");
                  },
                  After::AsBefore,
                  {}},
        InStepRow{"ATimerTheUserMadeHisIsLeftWhenOff",
                  false,
                  true,
                  2,
                  [](const UnitFolder& units) {
                      units.PutOurs(kFolder, true);
                      std::string timer = DailyTimerText();
                      timer.replace(timer.find("=true"), 5, "=false");
                      units.Put("tessaly.timer", timer);
                  },
                  After::AsBefore,
                  {}},
        InStepRow{"OurKeyOutsideTheUnitSectionDoesNotCount",
                  false,
                  true,
                  2,
                  [](const UnitFolder& units) {
                      units.Put("tessaly.timer",
                                "[Timer]\nOnCalendar=daily\nX-Tessaly-Managed=true\n");
                  },
                  After::AsBefore,
                  {}},
        // Masked: a link to /dev/null, which an empty file of the test's own stands for, so
        // that a keeper that wrote through the link could do no harm.
        InStepRow{"AMaskedTimerIsLeft",
                  true,
                  true,
                  2,
                  [](const UnitFolder& units) {
                      std::ofstream(units.Root() + "/null");
                      units.Link("tessaly.timer", units.Root() + "/null");
                  },
                  After::AsBefore,
                  {}},
        InStepRow{"ATimerLinkedInFromElsewhereIsLeftWhenOff",
                  false,
                  true,
                  2,
                  [](const UnitFolder& units) {
                      units.PutOurs(kFolder, true);
                      const std::string elsewhere = units.Root() + "/elsewhere.timer";
                      std::ofstream(elsewhere, std::ios::binary) << DailyTimerText();
                      std::filesystem::remove(units.Path() + "/tessaly.timer");
                      units.Link("tessaly.timer", elsewhere);
                  },
                  After::AsBefore,
                  {}},
        InStepRow{"AReadOnlyFolderIsToldOnce",
                  true,
                  true,
                  2,
                  [](const UnitFolder& units) {
                      std::filesystem::create_directories(units.Path());
                      std::filesystem::permissions(units.Path(),
                                                   std::filesystem::perms::owner_read |
                                                       std::filesystem::perms::owner_exec);
                  },
                  After::Nothing,
                  {},
                  true,
                  true,
                  kProgram,
                  {},
                  true},
        // A file where the configuration's systemd folder should be: nothing can be read or
        // written there, root or not.
        InStepRow{"AFileInTheFoldersWayIsToldOnce",
                  true,
                  true,
                  2,
                  [](const UnitFolder& units) {
                      std::filesystem::create_directories(units.Root() + "/config");
                      std::ofstream(units.Root() + "/config/systemd") << "in the way";
                  },
                  After::Nothing,
                  {},
                  true},
        InStepRow{"WithoutSystemdNothingIsWritten",
                  true,
                  true,
                  2,
                  kEmpty,
                  After::Nothing,
                  {},
                  false,
                  false},
        InStepRow{"WithoutSystemdNothingIsRemoved",
                  false,
                  true,
                  2,
                  kOursEnabled,
                  After::AsBefore,
                  {},
                  false,
                  false},
        InStepRow{"AProgramSystemdCannotStartIsToldOnce",
                  true,
                  true,
                  2,
                  kEmpty,
                  After::Nothing,
                  {},
                  true,
                  true,
                  "/opt/new\nline/tessaly"},
        InStepRow{"AManagerThatFailsIsToldOnce", true, true, 2, kEmpty, After::Enabled, kStarted,
                  true, true, kProgram, "start tessaly.timer"}),
    [](const ::testing::TestParamInfo<InStepRow>& row) { return std::string(row.param.name); });

} // namespace
