// The change at login writes the settings file once: the entries it drops, the picture it
// records and the date go into one replacement of the file, whose bytes are those that writing
// them one by one gives (replayed here with TIniFile's own writes on a copy of the same file).
// Before a message box, what was gathered so far is written, so that the file waits as it did.

#include "change/BackgroundChange.h"
#include "errors/Exception.h"
#include "settings/IniFile.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

using namespace tessaly;

namespace {

// One write as the run made them one by one: a key set, or a list entry removed.
struct Write {
    const char* section; // nullptr: remove the list entry `value`
    const char* key;
    const char* value;
};

struct RunCase {
    const char* name;
    std::vector<std::string> list;
    std::vector<Write> writes; // what the run writes, in order
    bool fails;                // the run ends with a failure passed out
    int replacements;          // of the file: one, and one more before a box with writes before it
};

void PrintTo(const RunCase& c, std::ostream* out) {
    *out << c.name;
}

// Counts the replacements of one file in a folder (a new file renamed into its place).
class ReplacementCounter {
public:
    ReplacementCounter(const std::string& folder, std::string name)
        : fd_(inotify_init1(IN_NONBLOCK)), name_(std::move(name)) {
        inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
    }
    ~ReplacementCounter() { ::close(fd_); }
    int Count() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0 && name_ == event->name)
                    ++count_;
                at += sizeof(inotify_event) + event->len;
            }
        return count_;
    }

private:
    int fd_;
    std::string name_;
    int count_ = 0;
};

class SettingsWrittenOnce : public ::testing::TestWithParam<RunCase> {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    // Sequential order, automatic change on at every start, last picture A.
    std::string InitialText(const std::vector<std::string>& list) const {
        std::string text = "[Load]\r\nStart=0\r\n[Set of Change]\r\nChange=1\r\n[File Path]\r\n";
        for (std::size_t i = 0; i < list.size(); ++i)
            text += std::to_string(i) + "=" + list[i] + "\r\n";
        return text + "[Last File Path]\r\n0=A.bmp\r\n[Date Last Change]\r\n0=01.01.2000\r\n";
    }

    QTemporaryDir dir;
};

TEST_P(SettingsWrittenOnce, GivesTheBytesOfTheWritesOneByOne) {
    const RunCase& c = GetParam();
    const std::string settings = Path("ozri.ini");
    std::ofstream(settings, std::ios::binary) << InitialText(c.list);
    const std::string replayed = Path("replayed.ini");
    std::ofstream(replayed, std::ios::binary) << InitialText(c.list);

    ChangeHooks hooks;
    hooks.apply = [](const std::string& path, Placement) {
        if (path.starts_with("bad"))
            throw EInvalidGraphic("not a picture");
        if (path.starts_with("gone"))
            throw EFOpenError(path, "No such file or directory");
        if (path.starts_with("fails"))
            throw std::runtime_error("the desktop went away");
    };
    hooks.showError = [](const std::string&) {};
    hooks.showInformation = [](const std::string&) {};
    hooks.clock = [] { return 1u; };
    FakeDesktop desktop;
    WallpaperEntries entries(c.list);
    ReplacementCounter replacements(dir.path().toStdString(), "ozri.ini");
    BackgroundChange change(settings, entries, desktop, hooks);
    if (c.fails)
        EXPECT_THROW(change.Run("no pictures"), std::runtime_error);
    else
        EXPECT_NO_THROW(change.Run("no pictures"));

    TIniFile oneByOne(replayed);
    for (const Write& write : c.writes) {
        if (write.section == nullptr)
            oneByOne.DeleteListEntry(write.value);
        else
            oneByOne.WriteString(write.section, write.key, write.value);
    }
    EXPECT_EQ(ReadFileBytes(settings), ReadFileBytes(replayed));
    EXPECT_EQ(replacements.Count(), c.replacements) << "replacements of the file";
}

// The stamp the fake desktop's date gives.
constexpr const char* kToday = "09.03.2006";

INSTANTIATE_TEST_SUITE_P(
    Runs, SettingsWrittenOnce,
    ::testing::Values(RunCase{"OnePicture",
                              {"A.bmp", "B.bmp"},
                              {{"Last File Path", "0", "B.bmp"}, {"Date Last Change", "0", kToday}},
                              false,
                              1},
                      RunCase{"AnInvalidOneDroppedFirst",
                              {"A.bmp", "bad.bmp", "B.bmp"},
                              {{nullptr, nullptr, "bad.bmp"},
                               {"Last File Path", "0", "B.bmp"},
                               {"Date Last Change", "0", kToday}},
                              false,
                              1},
                      RunCase{"TwoDroppedThenOne",
                              {"A.bmp", "bad1.bmp", "gone.bmp", "B.bmp"},
                              {{nullptr, nullptr, "bad1.bmp"},
                               {nullptr, nullptr, "gone.bmp"},
                               {"Last File Path", "0", "B.bmp"},
                               {"Date Last Change", "0", kToday}},
                              false,
                              2}, // the first drop is written before the box that tells of gone.bmp
                      RunCase{"NoneLeft",
                              {"bad1.bmp", "bad2.bmp"},
                              {{nullptr, nullptr, "bad2.bmp"}, {nullptr, nullptr, "bad1.bmp"}},
                              false,
                              1},
                      RunCase{"AFailureKeepsWhatWasDropped",
                              {"A.bmp", "bad.bmp", "fails.bmp"},
                              {{nullptr, nullptr, "bad.bmp"}},
                              true,
                              1}),
    [](const ::testing::TestParamInfo<RunCase>& row) { return row.param.name; });

} // namespace
