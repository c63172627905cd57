// The background run as a start with /S goes through it: the on/off and day rules, the change
// loop, both outcomes and an unexpected failure, on a temporary working folder.

#include "MainF/MainForm.h"
#include "graphics/Picture.h"
#include "settings/IniFile.h"
#include "tests/support/FakeDesktop.h"
#include "tests/support/Files.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/WidgetTest.h"

#include <QFile>
#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace tessaly;

namespace {

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// A named pipe with a bound against a read that blocks on it: after a minute a writer comes and
// goes, which ends a blocked open or read, and the test fails.
class NamedPipe {
public:
    explicit NamedPipe(std::string path) : path_(std::move(path)) {
        created_ = ::mkfifo(path_.c_str(), 0600) == 0;
        guard_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (!done_.wait_for(lock, std::chrono::seconds(60), [this] { return finished_; })) {
                blocked_ = true;
                ::close(::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
            }
        });
    }
    ~NamedPipe() {
        {
            std::lock_guard lock(mutex_);
            finished_ = true;
        }
        done_.notify_one();
        guard_.join();
        EXPECT_FALSE(blocked_) << "reading " << path_ << " blocked";
    }
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    bool Created() const { return created_; }

private:
    std::string path_;
    bool created_ = false;
    std::mutex mutex_;
    std::condition_variable done_;
    bool finished_ = false;
    std::atomic<bool> blocked_ = false;
    std::thread guard_;
};

// Every file and folder below `folder`.
std::set<std::string> FilesBelow(const std::string& folder) {
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        files.insert(entry.path().string());
    return files;
}

// The desktop of the tests, with the program's real data folder.
class DesktopWithTheRealDataFolder : public FakeDesktop {
public:
    std::string SystemDirectory() override { return NewSystemDesktop()->SystemDirectory(); }
};

class BackgroundRun : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        desktop.systemDirectory = work / "data";
        std::filesystem::create_directory(desktop.systemDirectory);
        desktop.today = {15, 12, 2026};
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(QColor(10, 200, 30));
        ASSERT_TRUE(picture.save(QString::fromStdString(work / "green.bmp"), "BMP"));
        work.Write("notes.txt", "not a picture");
    }

    // Starts the program as a start with /S does, on `settings`.
    StartedProgram StartInBackground(const std::string& settings) {
        work.Write("ozri.ini", settings);
        return StartProgram("/S", desktop);
    }

    std::string Settings() const { return ReadFileBytes(work / "ozri.ini"); }
    std::string Read(const std::string& section, const std::string& key) const {
        return TIniFile(work / "ozri.ini").ReadString(section, key, "<none>");
    }

    TemporaryWorkDir work;
    FakeDesktop desktop;
};

TEST_F(BackgroundRun, RulesThatSayNoWriteNothingAndEndTheProgram) {
    const char* cases[] = {
        "[Load]\nStart=1\n",  "[Load]\nStart=-1\n",
        "[Load]\nStart=2\n",  "[RunTime]\nRun=1\n[Date Last Change]\n0=15.12.2026\n",
        "[RunTime]\nRun=2\n", "[RunTime]\nRun=-1\n",
    };
    for (const char* rules : cases) {
        const std::string settings =
            std::string(rules) + "[File Path]\n0=" + (work / "green.bmp") + "\n";
        const StartedProgram started = StartInBackground(settings);
        EXPECT_TRUE(started.start.done) << rules;
        EXPECT_EQ(started.window, nullptr) << rules;
        EXPECT_EQ(Settings(), settings) << rules;
        EXPECT_TRUE(desktop.wallpapers.empty()) << rules;
        EXPECT_TRUE(boxes.shown.empty()) << rules;
    }
}

TEST_F(BackgroundRun, AppliesThePictureAndStampsTheDate) {
    const char* cases[] = {
        "",                                                     // every start, no stamp
        "[RunTime]\nRun=0\n[Date Last Change]\n0=15.12.2026\n", // every start, stamped today
        "[RunTime]\nRun=1\n[Date Last Change]\n0=14.12.2026\n", // once a day, another day
        "[RunTime]\nRun=1\n",                                   // once a day, never stamped
    };
    for (const char* rules : cases) {
        desktop.wallpapers.clear();
        const StartedProgram started =
            StartInBackground(std::string(rules) + "[File Path]\n0=" + (work / "green.bmp") + "\n");
        EXPECT_TRUE(started.start.done) << rules;
        EXPECT_EQ(started.window, nullptr) << rules;
        EXPECT_EQ(Read("Date Last Change", "0"), "15.12.2026") << rules;
        EXPECT_EQ(Read("Last File Path", "0"), work / "green.bmp") << rules;
        const std::string bitmap = desktop.systemDirectory + "/ozri.bmp";
        EXPECT_EQ(desktop.wallpapers, std::vector<std::string>{bitmap}) << rules;
        EXPECT_EQ(std::filesystem::file_size(bitmap), 54u + 1024u * 768u * 4u);
        const QImage written(QString::fromStdString(bitmap));
        EXPECT_EQ(written.size(), QSize(1024, 768));
        EXPECT_EQ(written.pixelColor(1023, 767), QColor(10, 200, 30));
    }
}

TEST_F(BackgroundRun, SingleEntryThatIsTheLastUsedPathOnlyStampsTheDate) {
    const std::string path = work / "green.bmp";
    const StartedProgram started =
        StartInBackground("[File Path]\n0=" + path + "\n[Last File Path]\n0=" + path + "\n");
    EXPECT_TRUE(desktop.wallpapers.empty());
    EXPECT_EQ(Read("Date Last Change", "0"), "15.12.2026");
    EXPECT_TRUE(started.start.done);
    EXPECT_EQ(started.window, nullptr);
}

TEST_F(BackgroundRun, EmptyListTellsTheUserAndOpensTheWindow) {
    for (const char* language : {"0", "1"}) {
        boxes.shown.clear();
        const std::string settings = std::string("[system]\nLanguage=") + language + "\n";
        const StartedProgram started = StartInBackground(settings);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, MessageKind::Information);
        EXPECT_EQ(boxes.shown[0].text, *language == '1'
                                           ? "You must choose image files !!!"
                                           : "Для загрузки обоев следует выбрать фаилы !!!");
        EXPECT_FALSE(started.start.done);
        ASSERT_NE(started.window, nullptr);
        EXPECT_EQ(started.window->WindowState(), wsNormal);
        EXPECT_EQ(Settings(), settings);
    }
}

// A file that cannot be opened (missing, or a named pipe that could block the run) is named in
// a message; one that is no valid picture (an unknown kind, a file over the size limit) is
// dropped without a word.
TEST_F(BackgroundRun, UnusableEntriesAreDroppedThenTheWindowOpens) {
    const std::string missing = work / "gone.jpg";
    const std::string pipe = work / "pipe.bmp";
    const NamedPipe named(pipe);
    ASSERT_TRUE(named.Created());
    const std::string huge = work / "huge.bmp";
    work.Write("huge.bmp", "BM");
    ASSERT_EQ(::truncate(huge.c_str(), static_cast<off_t>(kMaxPictureFileSize + 1)), 0);

    StartInBackground("[Set of Change]\nChange=1\n[File Path]\n0=" + missing +
                      "\n1=" + (work / "notes.txt") + "\n2=" + pipe + "\n3=" + huge + "\n");
    // In sequence from the second entry: notes.txt, the pipe, huge.bmp, then the missing file.
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::Error);
    EXPECT_EQ(boxes.shown[0].text, "Файл " + pipe + " недоступен");
    EXPECT_EQ(boxes.shown[1].kind, MessageKind::Error);
    EXPECT_EQ(boxes.shown[1].text, "Файл " + missing + " недоступен");
    EXPECT_EQ(boxes.shown[2].kind, MessageKind::Information);
    std::vector<std::string> lines;
    TIniFile(work / "ozri.ini").ReadSectionValues("File Path", lines);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(Read("Date Last Change", "0"), "<none>");
    EXPECT_TRUE(desktop.wallpapers.empty());
}

TEST_F(BackgroundRun, AnUnexpectedFailureIsReportedAndLeavesTheWindowMinimized) {
    desktop.systemDirectory = work / "notes.txt"; // a file where the data folder should be
    const std::string settings = "[File Path]\n0=" + (work / "green.bmp") + "\n";
    const StartedProgram started = StartInBackground(settings);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, MessageKind::ErrorReport);
    EXPECT_EQ(boxes.shown[0].text.rfind(
                  "Cannot create file \"" + (work / "notes.txt") + "/ozri.bmp\". ", 0),
              0u)
        << boxes.shown[0].text;
    EXPECT_FALSE(started.start.done);
    ASSERT_NE(started.window, nullptr);
    EXPECT_EQ(started.window->WindowState(), wsMinimized);
    EXPECT_EQ(Settings(), settings);
    EXPECT_EQ(ScreenCursor(), crDefault);
}

// A data folder that cannot be made is reported with its path and the reason. Nothing is
// written anywhere, not even at the root, where an empty folder name would put the bitmap (root
// may write there), and the wallpaper is left as it was.
TEST_F(BackgroundRun, ADataFolderThatCannotBeMadeIsReportedAndNothingIsWritten) {
    const bool rootHadABitmap = std::filesystem::exists("/ozri.bmp");
    const ScopedEnv dataHome("XDG_DATA_HOME", work / "notes.txt"); // a file in the way
    DesktopWithTheRealDataFolder realFolder;
    FakeDesktop noFolder;
    noFolder.systemDirectory = "";
    struct Case {
        FakeDesktop* desktop;
        std::string report;
    };
    const Case cases[] = {
        {&realFolder,
         "Cannot create file \"" + (work / "notes.txt") + "/tessaly\". Not a directory."},
        {&noFolder, "Cannot create file \"ozri.bmp\". The data folder is not known."},
    };
    const std::string settings = "[File Path]\n0=" + (work / "green.bmp") + "\n";
    work.Write("ozri.ini", settings);
    const std::set<std::string> before = FilesBelow(work.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        boxes.shown.clear();
        const StartedProgram started = StartProgram("/S", *c.desktop);
        if (!rootHadABitmap && std::filesystem::exists("/ozri.bmp")) {
            std::filesystem::remove("/ozri.bmp"); // ours: it was not there before
            ADD_FAILURE() << "/ozri.bmp written";
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].kind, MessageKind::ErrorReport);
        EXPECT_EQ(boxes.shown[0].text, c.report);
        EXPECT_TRUE(c.desktop->wallpapers.empty());
        EXPECT_EQ(Settings(), settings);
        EXPECT_EQ(FilesBelow(work.Path()), before);
    }
}

} // namespace
