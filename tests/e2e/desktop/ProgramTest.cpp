#include "desktop/wallpaper/HyprpaperWallpaper.h"
#include "desktop/wallpaper/ProgramWallpaper.h"
#include "desktop/wallpaper/WallpaperBackend.h"
#include "tests/e2e/desktop/ProcessTree.h"
#include "tests/e2e/desktop/WallpaperFolders.h"
#include "tests/support/HeadlessSway.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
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

// hyprctl answers as hyprpaper does, "ok", except to the request $HYPRCTL_FAILS, where it
// answers $HYPRCTL_ANSWER and ends with $HYPRCTL_STATUS.
constexpr char kHyprctlAnswer[] = "if [ \"$2\" = \"${HYPRCTL_FAILS-}\" ]; then\n"
                                  "    echo \"$HYPRCTL_ANSWER\"\n"
                                  "    exit \"${HYPRCTL_STATUS:-0}\"\n"
                                  "fi\n"
                                  "echo ok\n";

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
// /proc), and end with $STANDIN_STATUS; hyprctl answers as above. swaybg, started detached,
// ends at once like one that finds no compositor. The desktops are there for them to reach: a
// session bus address, a sway socket, a Wayland socket, a Hyprland instance, and a runtime
// folder of their own.
class StandIns {
public:
    StandIns() {
        for (const char* name : {"pcmanfm-qt", "pcmanfm", "swaymsg", "hyprctl", "swaybg"}) {
            const QString path = dir_.path() + "/" + name;
            QFile script(path);
            script.open(QIODevice::WriteOnly);
            script.write(kRecording);
            if (QLatin1String(name) == "hyprctl")
                script.write(kHyprctlAnswer);
            script.write("exit \"${STANDIN_STATUS:-0}\"\n");
            script.close();
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        environment_.Set("PATH", qPrintable(dir_.path() + ":" + qEnvironmentVariable("PATH")));
        environment_.Set("STANDIN_RECORD", qPrintable(Record()));
        environment_.Set("STANDIN_STATUS", nullptr);
        environment_.Set("HYPRCTL_FAILS", nullptr);
        environment_.Set("DBUS_SESSION_BUS_ADDRESS",
                         qPrintable("unix:path=" + dir_.path() + "/no-such-bus"));
        const std::string sway = (dir_.path() + "/sway-ipc.sock").toStdString();
        swaySocket_ = BoundSocket(sway);
        environment_.Set("SWAYSOCK", sway.c_str());
        const std::string wayland = (dir_.path() + "/wayland-9").toStdString();
        waylandSocket_ = BoundSocket(wayland);
        environment_.Set("WAYLAND_DISPLAY", wayland.c_str());
        environment_.Set("XDG_RUNTIME_DIR", qPrintable(dir_.path()));
        environment_.Set("HYPRLAND_INSTANCE_SIGNATURE", "0123abcd_1700000000_42");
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

// The bitmaps in a folder of the test's own, each written and renamed over ozri.bmp as the
// program writes it.
class HyprpaperTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        folder_ = root_.path() + "/" + GetParam();
        ASSERT_TRUE(QDir().mkpath(folder_));
    }
    QString Bitmap() const { return folder_ + "/ozri.bmp"; }
    void WriteBitmap(const QByteArray& content) const {
        QFile file(Bitmap() + ".new");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        ASSERT_EQ(std::rename(qPrintable(file.fileName()), qPrintable(Bitmap())), 0);
    }
    // The files beside the bitmap named like those handed to hyprpaper, but the test's own.
    QStringList Handed() const {
        QStringList names = QDir(folder_).entryList({"hyprpaper-*.bmp"}, QDir::Files);
        names.removeOne(kMine);
        return names;
    }
    static constexpr const char* kMine = "hyprpaper-mine.bmp"; // not a name the program gives
    static QByteArray Content(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    StandIns standIns_;
    QTemporaryDir root_;
    QString folder_;
};

// ozri.bmp is replaced under the same name at every change, and hyprpaper keeps a picture by
// its path: each change hands it the bitmap under a new name, shows that on every monitor, and
// only then unloads and removes the one before.
TEST_P(HyprpaperTest, EachChangeIsLoadedUnderANewNameAndTheLastOneLetGo) {
    QFile mine(folder_ + "/" + kMine);
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    WriteBitmap("first picture");
    ASSERT_TRUE(NewWallpaperBackend("hyprland")->Set(Bitmap().toStdString()));
    ASSERT_EQ(Handed().size(), 1);
    const QString first = folder_ + "/" + Handed()[0];
    EXPECT_TRUE(HyprpaperWallpaper::IsHandedName(Handed()[0]));
    EXPECT_EQ(Content(first), "first picture");

    WriteBitmap("second picture");
    ASSERT_TRUE(NewWallpaperBackend("hyprland")->Set(Bitmap().toStdString()));
    ASSERT_EQ(Handed().size(), 1) << Handed().join(' ').toStdString();
    const QString second = folder_ + "/" + Handed()[0];
    EXPECT_NE(second, first);
    EXPECT_EQ(Content(second), "second picture");
    EXPECT_TRUE(mine.exists());
    const std::vector<QStringList> expected = {
        {"hyprctl", "hyprpaper", "preload", first},
        {"hyprctl", "hyprpaper", "wallpaper", "," + first},
        {"hyprctl", "hyprpaper", "preload", second},
        {"hyprctl", "hyprpaper", "wallpaper", "," + second},
        {"hyprctl", "hyprpaper", "unload", first},
    };
    EXPECT_EQ(standIns_.Runs(), expected);
}

// hyprpaper's requests put a comma between monitor and path and expand a leading "~"; a "%1"
// must not be taken for a placeholder on the way.
INSTANTIATE_TEST_SUITE_P(Paths, HyprpaperTest,
                         testing::ValuesIn(WallpaperFolders("~ ,DP-1, %1 %2 $HOME")),
                         [](const testing::TestParamInfo<const char*>& row) {
                             return "path" + std::to_string(row.index);
                         });

// Where hyprpaper does not answer "ok" (not running: hyprctl cannot connect, with or without
// a status; or a request refused), what it was given is let go and swaybg is started instead:
// the stand-in swaybg ends at once, which is refused, and the pid file is left as it was.
TEST(HyprpaperFallbackTest, WithoutHyprpaperTheBitmapGoesToSwaybg) {
    const struct {
        const char* fails;
        const char* answer;
        const char* status;
        int hyprctlRuns;
    } rows[] = {
        {"preload", "Couldn't connect to /run/user/0/hypr/0123abcd/.hyprpaper.sock. (3)", "1", 1},
        {"preload", "Couldn't connect to /run/user/0/hypr/0123abcd/.hyprpaper.sock. (3)", "0", 1},
        {"preload", "error: Unknown hyprpaper request", "0", 1},
        {"wallpaper", "wallpaper failed (not preloaded)", "0", 3},
    };
    for (const auto& row : rows) {
        StandIns standIns;
        standIns.Environment().Set("HYPRCTL_FAILS", row.fails);
        standIns.Environment().Set("HYPRCTL_ANSWER", row.answer);
        standIns.Environment().Set("HYPRCTL_STATUS", row.status);
        QDir().mkpath(standIns.Folder() + "/tessaly");
        QFile pidFile(standIns.Folder() + "/tessaly/swaybg.pid");
        ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly));
        pidFile.write("4194000\n");
        pidFile.close();
        const QString bitmap = standIns.Folder() + "/ozri.bmp";
        QFile(bitmap).open(QIODevice::WriteOnly);

        testing::internal::CaptureStderr();
        EXPECT_FALSE(NewWallpaperBackend("hyprland")->Set(bitmap.toStdString())) << row.answer;
        const std::string messages = testing::internal::GetCapturedStderr();
        EXPECT_NE(messages.find("swaybg ended as soon as it started"), std::string::npos)
            << messages;
        const std::vector<QStringList> runs = standIns.Runs();
        ASSERT_EQ(runs.size(), row.hyprctlRuns + 1u) << row.answer;
        const QString handed = runs[0].value(3);
        EXPECT_TRUE(HyprpaperWallpaper::IsHandedName(QFileInfo(handed).fileName()));
        if (row.hyprctlRuns == 3) {
            EXPECT_EQ(runs[2], QStringList({"hyprctl", "hyprpaper", "unload", handed}));
        }
        EXPECT_EQ(runs.back(), QStringList({"swaybg", "-o", "*", "-i", bitmap, "-m", "stretch"}));
        EXPECT_FALSE(QFile::exists(handed)) << row.answer;
        EXPECT_TRUE(pidFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(pidFile.readAll(), "4194000\n");
        pidFile.close();
    }
}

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
// file, hyprctl without a Hyprland instance. The refusal is one line on standard error.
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
        {"hyprland", "HYPRLAND_INSTANCE_SIGNATURE", "",
         "hyprctl reaches Hyprland through HYPRLAND_INSTANCE_SIGNATURE, and it is not set"},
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
    // Made before the sway, so that the swaybg processes it starts stay below the test, where
    // SwaybgArguments finds them, and end after the sway.
    OrphanAdopter swaybgs("swaybg");
    HeadlessSway sway({"output * bg #000000 solid_color"});
    if (!sway.Running())
        GTEST_SKIP() << sway.Problem();
    setenv("SWAYSOCK", qPrintable(sway.IpcSocket()), 1);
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
