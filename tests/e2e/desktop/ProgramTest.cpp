#include "desktop/wallpaper/ProgramWallpaper.h"
#include "desktop/wallpaper/WallpaperBackend.h"
#include "tests/e2e/desktop/HeadlessSway.h"
#include "tests/e2e/desktop/ProcessTree.h"
#include "tests/e2e/desktop/WallpaperFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace tessaly;

// Arguments in the messages of failed expectations as text.
void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// The last one would run commands in a shell that was handed the path.
const std::vector<const char*> kFolders =
    WallpaperFolders("$(touch pwned) `id` $HOME ; rm -rf x, *");

// Sets environment variables for the life of the object and then puts them back.
class ScopedEnvironment {
public:
    ~ScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }
    // Sets `name` to `value`, or unsets it when `value` is null.
    void Set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// What every stand-in does first: record its name and arguments, and the signals it ignores.
constexpr char kRecording[] =
    "#!/bin/sh\n"
    "printf '%s\\0' \"$(basename \"$0\")\" \"$@\" >> \"$STANDIN_RECORD\"\n"
    "printf '\\n' >> \"$STANDIN_RECORD\"\n"
    "grep '^SigIgn:' /proc/$$/status >> \"$STANDIN_RECORD.signals\"\n";

// A socket bound at `path`, which nothing answers on; -1 when it cannot be made.
int BoundSocket(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return fd;
    ADD_FAILURE() << "cannot make a socket at " << path;
    if (fd >= 0)
        close(fd);
    return -1;
}

// A folder with stand-in programs that record their arguments, one run per line of
// NUL-separated arguments, and the signals they were started ignoring (the SigIgn line of
// /proc), and end with $STANDIN_STATUS. swaybg, started detached, ends at once like one that
// finds no compositor. The desktops are there for them to reach: a session bus address, a sway
// socket, a Wayland socket, and a runtime folder of their own.
class StandIns {
public:
    StandIns() {
        for (const char* name : {"pcmanfm-qt", "pcmanfm", "swaymsg", "swaybg"}) {
            const QString path = dir_.path() + "/" + name;
            QFile script(path);
            script.open(QIODevice::WriteOnly);
            script.write(kRecording);
            script.write("exit \"${STANDIN_STATUS:-0}\"\n");
            script.close();
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        environment_.Set("PATH", qPrintable(dir_.path() + ":" + qEnvironmentVariable("PATH")));
        environment_.Set("STANDIN_RECORD", qPrintable(Record()));
        environment_.Set("STANDIN_STATUS", nullptr);
        environment_.Set("DBUS_SESSION_BUS_ADDRESS",
                         qPrintable("unix:path=" + dir_.path() + "/no-such-bus"));
        const std::string sway = (dir_.path() + "/sway-ipc.sock").toStdString();
        swaySocket_ = BoundSocket(sway);
        environment_.Set("SWAYSOCK", sway.c_str());
        const std::string wayland = (dir_.path() + "/wayland-9").toStdString();
        waylandSocket_ = BoundSocket(wayland);
        environment_.Set("WAYLAND_DISPLAY", wayland.c_str());
        environment_.Set("XDG_RUNTIME_DIR", qPrintable(dir_.path()));
    }
    ~StandIns() {
        for (const int fd : {swaySocket_, waylandSocket_})
            if (fd >= 0)
                close(fd);
    }

    QString Record() const { return dir_.path() + "/record"; }
    QString Folder() const { return dir_.path(); }
    ScopedEnvironment& Environment() { return environment_; }
    // The recorded runs, each as program name and arguments.
    std::vector<QStringList> Runs() const {
        QFile file(Record());
        std::vector<QStringList> runs;
        if (!file.open(QIODevice::ReadOnly))
            return runs;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (line.isEmpty())
                continue;
            QStringList run;
            for (const QByteArray& argument : line.chopped(1).split('\0'))
                run << QString::fromUtf8(argument);
            runs.push_back(run);
        }
        return runs;
    }
    // The set of ignored signals of each run, as the kernel lists it (a hexadecimal mask).
    std::vector<std::uint64_t> IgnoredSignals() const {
        QFile file(Record() + ".signals");
        std::vector<std::uint64_t> masks;
        if (!file.open(QIODevice::ReadOnly))
            return masks;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("SigIgn:"))
                masks.push_back(line.mid(7).trimmed().toULongLong(nullptr, 16));
        return masks;
    }

private:
    QTemporaryDir dir_;
    ScopedEnvironment environment_;
    int swaySocket_ = -1, waylandSocket_ = -1;
};

class ProgramTest : public testing::TestWithParam<const char*> {
protected:
    std::string Path() const {
        return (QDir::tempPath() + "/" + GetParam() + "/ozri.bmp").toStdString();
    }
    StandIns standIns_;
};

TEST_P(ProgramTest, LxqtIsGivenAnotherNameFirstThenThePath) {
    ASSERT_TRUE(ProgramWallpaper::Lxqt()->Set(Path()));
    const QString path = QString::fromStdString(Path());
    QString other = path;
    other.replace("/ozri.bmp", "/./ozri.bmp");
    const std::vector<QStringList> expected = {
        {"pcmanfm-qt", "--set-wallpaper", other, "--wallpaper-mode=stretch"},
        {"pcmanfm-qt", "--set-wallpaper", path, "--wallpaper-mode=stretch"}};
    EXPECT_EQ(standIns_.Runs(), expected);
}

TEST_P(ProgramTest, LxdeIsGivenThePath) {
    ASSERT_TRUE(ProgramWallpaper::Lxde()->Set(Path()));
    const std::vector<QStringList> expected = {
        {"pcmanfm", "--set-wallpaper", QString::fromStdString(Path()), "--wallpaper-mode=stretch"}};
    EXPECT_EQ(standIns_.Runs(), expected);
}

TEST_P(ProgramTest, SwaymsgIsGivenOneWordForThePath) {
    ASSERT_TRUE(ProgramWallpaper::Sway()->Set(Path()));
    const std::vector<QStringList> expected = {
        {"swaymsg", "output", "*", "bg", ProgramWallpaper::SwayWord(Path()), "stretch"}};
    EXPECT_EQ(standIns_.Runs(), expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramTest, testing::ValuesIn(kFolders),
                         [](const testing::TestParamInfo<const char*>& row) {
                             return "path" + std::to_string(row.index);
                         });

TEST(ProgramRefusalTest, AFailingOrMissingProgramIsAFailure) {
    StandIns standIns;
    setenv("STANDIN_STATUS", "1", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ProgramWallpaper::Lxqt()->Set("/tmp/ozri.bmp"));
    EXPECT_EQ(standIns.Runs().size(), 1u); // stops at the first failing run
    EXPECT_FALSE(ProgramWallpaper::Lxde()->Set("/tmp/ozri.bmp"));
    ProgramWallpaper missing(
        "missing", "tessaly-no-such-program",
        [](const std::string& path) {
            return std::vector<QStringList>{{QString::fromStdString(path)}};
        },
        [] { return std::string(); });
    EXPECT_FALSE(missing.Set("/tmp/ozri.bmp"));
    EXPECT_FALSE(ProgramWallpaper::Sway()->Set("/tmp/new\nline.bmp"));
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("status 1"), std::string::npos) << messages;
    EXPECT_NE(messages.find("cannot be started"), std::string::npos) << messages;
    EXPECT_NE(messages.find("cannot take this path"), std::string::npos) << messages;
}

// The program ignores SIGXFSZ (a write past the file size limit then fails instead of killing
// it); the desktops' programs must not inherit that.
TEST(ProgramSignalsTest, TheProgramIsStartedWithSigxfszAtItsDefault) {
    StandIns standIns;
    const auto old = std::signal(SIGXFSZ, SIG_IGN);
    const bool set = ProgramWallpaper::Lxqt()->Set("/tmp/ozri.bmp") &&
                     ProgramWallpaper::Lxde()->Set("/tmp/ozri.bmp") &&
                     ProgramWallpaper::Sway()->Set("/tmp/ozri.bmp");
    // swaybg is started detached, not through the toolkit; the stand-in ends at once, refused.
    testing::internal::CaptureStderr();
    NewWallpaperBackend("wlroots")->Set("/tmp/ozri.bmp");
    testing::internal::GetCapturedStderr();
    std::signal(SIGXFSZ, old);
    ASSERT_TRUE(set);
    const std::vector<std::uint64_t> ignored = standIns.IgnoredSignals();
    ASSERT_EQ(ignored.size(), 5u); // two runs of pcmanfm-qt, one each of the others
    const std::uint64_t sigxfsz = std::uint64_t{1} << (SIGXFSZ - 1);
    for (const std::uint64_t mask : ignored)
        EXPECT_EQ(mask & sigxfsz, 0u) << std::hex << mask;
}

// Where the desktop cannot be reached the program is not started: pcmanfm-qt and pcmanfm
// without a known session bus (the D-Bus libraries would launch one that outlives the change),
// swaymsg without sway's socket, swaybg without a Wayland socket or a runtime folder for its pid
// file. The refusal is one line on standard error.
TEST(ProgramRefusalTest, AnUnreachableDesktopIsRefusedWithoutStartingItsProgram) {
    StandIns standIns;
    const QString file = standIns.Folder() + "/not-a-socket";
    QFile(file).open(QIODevice::WriteOnly);
    const struct {
        const char* backend;
        const char* variable;
        std::string value; // unset when empty
        const char* reason;
    } rows[] = {
        {"lxqt", "DBUS_SESSION_BUS_ADDRESS", "",
         "pcmanfm-qt uses the session bus, and no session bus"},
        {"lxde", "DBUS_SESSION_BUS_ADDRESS", "",
         "pcmanfm uses the session bus, and no session bus"},
        {"sway", "SWAYSOCK", "", "SWAYSOCK is not set"},
        {"sway", "SWAYSOCK", file.toStdString(), "SWAYSOCK names no socket"},
        {"wlroots", "WAYLAND_DISPLAY", "", "WAYLAND_DISPLAY is not set"},
        {"wlroots", "WAYLAND_DISPLAY", file.toStdString(), "WAYLAND_DISPLAY names no socket"},
        {"wlroots", "XDG_RUNTIME_DIR", "", "XDG_RUNTIME_DIR is not set"},
    };
    for (const auto& row : rows) {
        ScopedEnvironment environment;
        environment.Set("XDG_RUNTIME_DIR", qPrintable(standIns.Folder())); // no bus socket there
        environment.Set(row.variable, row.value.empty() ? nullptr : row.value.c_str());
        testing::internal::CaptureStderr();
        EXPECT_FALSE(NewWallpaperBackend(row.backend)->Set("/tmp/ozri.bmp")) << row.reason;
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find(row.reason), std::string::npos) << messages;
        EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 1) << messages;
    }
    EXPECT_TRUE(standIns.Runs().empty());
}

// The arguments of a swaybg with an image below this process, read from /proc: the one its
// own sway started, whatever other sways run on the machine.
QStringList SwaybgArguments() {
    for (const pid_t pid : DescendantsNamed(getpid(), "swaybg")) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        QStringList arguments;
        for (const QByteArray& argument : cmdline.readAll().split('\0'))
            arguments << QString::fromUtf8(argument);
        if (arguments.contains("-i"))
            return arguments;
    }
    return {};
}

TEST(RealSwayTest, TheBackgroundIsExactlyThePathWhateverItHolds) {
    HeadlessSway sway;
    if (sway.Socket().isEmpty())
        GTEST_SKIP() << sway.Problem();
    setenv("SWAYSOCK", qPrintable(sway.Socket()), 1);
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
    const QString canary = dir.path() + "/pwned";
    for (const char* name : kFolders) {
        const QString folder = dir.path() + "/" + name;
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                          QFile::ReadOther | QFile::ExeOther);
        const QString path = folder + "/ozri.bmp";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

        ASSERT_TRUE(ProgramWallpaper::Sway()->Set(path.toStdString())) << name;
        QStringList swaybg;
        for (int i = 0; i < 50; ++i) {
            swaybg = SwaybgArguments();
            const auto image = swaybg.indexOf("-i");
            if (image >= 0 && image + 1 < swaybg.size() && swaybg[image + 1] == path)
                break;
            QThread::msleep(100);
        }
        const auto image = swaybg.indexOf("-i");
        ASSERT_GE(image, 0) << "no swaybg with an image: " << swaybg.join(' ').toStdString();
        EXPECT_EQ(swaybg.value(image + 1), path);
        EXPECT_EQ(swaybg.value(swaybg.indexOf("-m") + 1), "stretch");
    }
    EXPECT_FALSE(QFile::exists(canary));
    EXPECT_FALSE(QFile::exists(QDir::currentPath() + "/pwned"));
}

} // namespace
