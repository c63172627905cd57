// The wlroots backend on a real headless sway with two outputs of other shapes than the bitmap,
// set by a program that ends right after, as the change at login does: swaybg shows the bitmap
// stretched on every output, runs on detached from that program, and is replaced at the next
// change; a process that has only the number an earlier swaybg had is never signalled. Hyprland
// without hyprpaper comes to the same swaybg.

#include "tests/e2e/desktop/ProcessTree.h"
#include "tests/e2e/desktop/TestBitmap.h"
#include "tests/support/HeadlessSway.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A test picture of 160x80: a band down the left a quarter of the width wide, a band along the
// top a quarter of the height high over the rest, and the rest. Stretched, the bands keep their
// share of each output; filled or fitted to an output of another shape, they do not.
struct Colours {
    QRgb left, top, rest;
};
const Colours kFirst{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
const Colours kSecond{qRgb(255, 255, 0), qRgb(255, 0, 255), qRgb(0, 255, 255)};

QImage Picture(const Colours& colours) {
    QImage image(160, 80, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, x < 40 ? colours.left : y < 20 ? colours.top : colours.rest);
    return image;
}

bool Near(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 &&
           std::abs(qBlue(a) - qBlue(b)) <= 8;
}

// Where `shot` differs from the picture stretched over all of it; empty when nowhere. The
// points keep off the bands' edges, which the scaling smooths.
std::string StretchMismatch(const QImage& shot, const Colours& colours) {
    if (shot.isNull())
        return "no picture of the output";
    const int w = shot.width(), h = shot.height();
    const struct {
        int x, y;
        QRgb colour;
    } points[] = {
        {4, 4, colours.left},
        {w / 4 - 12, h / 2, colours.left},
        {4, h - 5, colours.left},
        {w / 4 + 12, h / 2, colours.rest},
        {w - 5, h - 5, colours.rest},
        {w * 5 / 8, h / 4 + 12, colours.rest},
        {w * 5 / 8, h / 4 - 12, colours.top},
        {w - 5, 4, colours.top},
    };
    for (const auto& point : points)
        if (!Near(shot.pixel(point.x, point.y), point.colour)) {
            std::ostringstream out;
            out << "at (" << point.x << ", " << point.y << ") of " << w << "x" << h << ": "
                << std::hex << shot.pixel(point.x, point.y) << " instead of " << point.colour;
            return out.str();
        }
    return {};
}

// The arguments a process was started with, from /proc.
QStringList Arguments(pid_t pid) {
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    QStringList arguments;
    for (const QByteArray& argument : cmdline.readAll().split('\0'))
        arguments << QFile::decodeName(argument);
    arguments.removeLast(); // after the last NUL
    return arguments;
}

struct Status {
    char state;
    pid_t session;
};

// The state and session of a process, from /proc/PID/stat (after the name in parentheses:
// state, parent, process group, session).
std::optional<Status> StatusOf(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    std::istringstream rest(line.mid(line.lastIndexOf(')') + 1).toStdString());
    Status status{};
    long parent = 0, group = 0, session = 0;
    if (!(rest >> status.state >> parent >> group >> session))
        return std::nullopt;
    status.session = static_cast<pid_t>(session);
    return status;
}

// Collects a process adopted by the test once it has ended; false when it still runs after 5 s.
bool Collected(pid_t pid) {
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return true;
        QThread::msleep(100);
    }
    return false;
}

class SwaybgTest : public testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("swaybg").isEmpty())
            GTEST_SKIP() << "swaybg is not installed";
        if (!sway_.Running())
            GTEST_SKIP() << sway_.Problem();
        // Else the swaybg processes of the test would go to init, out of its reach.
        ASSERT_TRUE(swaybgs_.Active());
        WriteBitmap(kFirst);
    }

    QString Bitmap() const { return data_.path() + "/ozri.bmp"; }
    // Written beside it and renamed over it, as the program replaces it.
    void WriteBitmap(const Colours& colours) const {
        ASSERT_TRUE(WriteTestBitmap(Bitmap() + ".new", Picture(colours), 32));
        ASSERT_EQ(std::rename(qPrintable(Bitmap() + ".new"), qPrintable(Bitmap())), 0);
    }
    QString PidFilePath() const { return runtime_.path() + "/tessaly/swaybg.pid"; }
    pid_t RecordedPid() const {
        QFile file(PidFilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
    }
    void WritePidFile(const QByteArray& content) const {
        ASSERT_TRUE(QDir().mkpath(runtime_.path() + "/tessaly"));
        QFile file(PidFilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QProcessEnvironment Session() const {
        QProcessEnvironment env;
        env.insert("PATH", qEnvironmentVariable("PATH"));
        env.insert("WAYLAND_DISPLAY", sway_.WaylandSocket());
        env.insert("XDG_RUNTIME_DIR", runtime_.path());
        return env;
    }
    // Runs set_wallpaper to its end in the session; its status, its messages in `said_`.
    int SetWallpaper(const char* backend = "wlroots", QProcessEnvironment env = {}) {
        if (env.isEmpty())
            env = Session();
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(SET_WALLPAPER, {backend, Bitmap()});
        if (!program.waitForFinished(20000)) {
            program.kill();
            program.waitForFinished();
            return -1;
        }
        said_ = program.readAllStandardError().toStdString();
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }
    QImage Grab(const QString& output) const {
        QProcess grim;
        grim.setProcessEnvironment(Session());
        grim.start("grim", {"-o", output, "-t", "ppm", "-"});
        if (!grim.waitForFinished(10000))
            return {};
        return QImage::fromData(grim.readAllStandardOutput(), "PPM");
    }
    // Waits up to 5 s for both outputs to show the picture stretched; what differed last.
    std::string WaitForStretched(const Colours& colours) const {
        std::string mismatch;
        for (int i = 0; i < 50; ++i) {
            mismatch = StretchMismatch(Grab("HEADLESS-1"), colours);
            if (mismatch.empty())
                mismatch = StretchMismatch(Grab("HEADLESS-2"), colours);
            if (mismatch.empty())
                return {};
            QThread::msleep(100);
        }
        return mismatch;
    }

    // Made before the sway: the swaybg processes that set_wallpaper detaches stay below the
    // test, and those left when the sway has stopped are ended.
    OrphanAdopter swaybgs_{"swaybg"};
    HeadlessSway sway_{{"output HEADLESS-1 mode 640x480 position 0 0",
                        "output HEADLESS-2 mode 300x500 position 640 0"},
                       2};
    QTemporaryDir data_, runtime_;
    std::string said_;
};

TEST_F(SwaybgTest, ShowsTheBitmapStretchedDetachedAndIsReplacedAtTheNextChange) {
    ASSERT_EQ(SetWallpaper(), 0) << said_;
    const pid_t first = RecordedPid();
    ASSERT_GT(first, 0);
    const QStringList arguments = {"swaybg", "-o", "*", "-i", Bitmap(), "-m", "stretch"};
    EXPECT_EQ(Arguments(first), arguments);
    // It runs on after the program that started it, in a session of its own, without its
    // streams.
    const std::optional<Status> status = StatusOf(first);
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(status->state, 'Z');
    EXPECT_EQ(status->session, first);
    for (int fd = 0; fd < 3; ++fd)
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(first).arg(fd)),
                  "/dev/null")
            << fd;
    EXPECT_EQ(WaitForStretched(kFirst), "");

    WriteBitmap(kSecond);
    ASSERT_EQ(SetWallpaper(), 0) << said_;
    const pid_t second = RecordedPid();
    EXPECT_NE(second, first);
    EXPECT_EQ(Arguments(second), arguments);
    EXPECT_TRUE(Collected(first)) << "the first swaybg still runs";
    EXPECT_EQ(WaitForStretched(kSecond), "");
}

// A swaybg that ends at once (here: a Wayland socket that no compositor listens on) is a refused
// change, and the one before stays, shown and named by the pid file.
TEST_F(SwaybgTest, ASwaybgThatEndsAtOnceLeavesTheOneBefore) {
    ASSERT_EQ(SetWallpaper(), 0) << said_;
    const pid_t shown = RecordedPid();
    const QString dead = runtime_.path() + "/wayland-dead";
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    dead.toStdString().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    QProcessEnvironment env = Session();
    env.insert("WAYLAND_DISPLAY", dead);
    WriteBitmap(kSecond);
    EXPECT_EQ(SetWallpaper("wlroots", env), 1);
    close(socket);
    EXPECT_NE(said_.find("swaybg ended as soon as it started"), std::string::npos) << said_;
    EXPECT_EQ(std::count(said_.begin(), said_.end(), '\n'), 1) << said_;
    EXPECT_EQ(RecordedPid(), shown);
    EXPECT_EQ(WaitForStretched(kFirst), "");
}

// A Hyprland session whose hyprctl, a stand-in, runs `script` for every request.
QProcessEnvironment HyprlandSession(QProcessEnvironment env, const QTemporaryDir& bin,
                                    const QByteArray& script) {
    QFile hyprctl(bin.path() + "/hyprctl");
    hyprctl.open(QIODevice::WriteOnly);
    hyprctl.write("#!/bin/sh\n" + script);
    hyprctl.close();
    hyprctl.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    env.insert("PATH", bin.path() + ":" + env.value("PATH"));
    env.insert("HYPRLAND_INSTANCE_SIGNATURE", "0123abcd_1700000000_42");
    return env;
}

// Hyprland without hyprpaper: hyprctl cannot reach hyprpaper, and swaybg shows the bitmap
// instead; nothing handed to hyprpaper is left in the data folder. Once hyprpaper answers
// again, it shows the next bitmap and that swaybg, which would cover it, is stopped.
TEST_F(SwaybgTest, OnHyprlandSwaybgStandsInForHyprpaperUntilItRunsAgain) {
    QTemporaryDir bin;
    const QProcessEnvironment withoutHyprpaper = HyprlandSession(
        Session(), bin,
        "echo \"Couldn't connect to $XDG_RUNTIME_DIR/hypr/x/.hyprpaper.sock. (3)\"\nexit 1\n");
    ASSERT_EQ(SetWallpaper("hyprland", withoutHyprpaper), 0) << said_;
    const pid_t swaybg = RecordedPid();
    EXPECT_EQ(Arguments(swaybg),
              QStringList({"swaybg", "-o", "*", "-i", Bitmap(), "-m", "stretch"}));
    EXPECT_EQ(WaitForStretched(kFirst), "");
    EXPECT_EQ(QDir(data_.path()).entryList({"hyprpaper-*"}), QStringList());

    const QProcessEnvironment withHyprpaper = HyprlandSession(Session(), bin, "echo ok\n");
    ASSERT_EQ(SetWallpaper("hyprland", withHyprpaper), 0) << said_;
    EXPECT_EQ(QDir(data_.path()).entryList({"hyprpaper-*"}).size(), 1);
    EXPECT_TRUE(Collected(swaybg)) << "the swaybg still runs";
    EXPECT_FALSE(QFile::exists(PidFilePath()));
}

// The pid file names a process that is not the swaybg of an earlier change: each is left
// running, and the change is made all the same.
TEST_F(SwaybgTest, AProcessThatOnlyHasTheNumberIsNeverSignalled) {
    const QString other = data_.path() + "/other.bmp";
    ASSERT_TRUE(WriteTestBitmap(other, Picture(kSecond), 32));
    const passwd* nobody = getpwnam("nobody");
    const struct {
        const char* what;
        QString program; // none: the file holds `content`
        QStringList arguments;
        QByteArray content;
    } rows[] = {
        {"a sleep", "sleep", {"60"}, {}},
        // It waits on its input, with no child that would outlive it.
        {"a shell with the bitmap in its arguments", "sh", {"-c", "read line", "-i", Bitmap()}, {}},
        {"a swaybg of this user on another bitmap",
         "swaybg",
         {"-o", "*", "-i", other, "-m", "stretch"},
         {}},
        {"a swaybg of another user on this bitmap",
         geteuid() == 0 && nobody ? "setpriv" : "",
         {QStringLiteral("--reuid=%1").arg(nobody ? nobody->pw_uid : 0),
          QStringLiteral("--regid=%1").arg(nobody ? nobody->pw_gid : 0), "--clear-groups", "swaybg",
          "-o", "*", "-i", Bitmap(), "-m", "stretch"},
         {}},
        {"a number no process has", "", {}, "2147483647\n"},
        {"no number", "", {}, "swaybg\n"},
    };
    for (const auto& row : rows) {
        if (row.program.isEmpty() && row.content.isEmpty())
            continue; // another user only as root
        QProcess decoy;
        decoy.setProcessEnvironment(Session());
        if (!row.program.isEmpty()) {
            decoy.start(row.program, row.arguments);
            ASSERT_TRUE(decoy.waitForStarted()) << row.what;
            WritePidFile(QByteArray::number(decoy.processId()) + "\n");
        } else {
            WritePidFile(row.content);
        }
        ASSERT_EQ(SetWallpaper(), 0) << row.what << ": " << said_;
        const pid_t started = RecordedPid();
        EXPECT_GT(started, 0) << row.what;
        EXPECT_NE(started, decoy.processId()) << row.what;
        if (!row.program.isEmpty()) {
            EXPECT_FALSE(decoy.waitForFinished(300)) << row.what << " was signalled";
            decoy.kill();
            decoy.waitForFinished();
        }
        if (started > 0 && kill(started, SIGTERM) == 0) {
            EXPECT_TRUE(Collected(started)) << row.what;
        }
    }
}

} // namespace
