// A test process that dies without running its destructors (killed, aborted, or ended by Xlib
// when its X connection breaks) must not leave its Xvfb running: the next test would find the
// display taken, and the machine would fill with servers.

#include "tests/support/XvfbServer.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// True while `pid` runs (a process that has ended but is not yet collected counts as ended).
bool Runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Breaks this process's connection to the display under Xlib, whose default handler then
// ends the process with exit(1).
void BreakXConnection(const QString& display) {
    Display* connection = XOpenDisplay(display.toLocal8Bit().constData());
    if (connection) {
        close(ConnectionNumber(connection));
        XSync(connection, False);
    }
}

struct Death {
    const char* name;
    void (*die)(const QString& display);
    std::function<bool(int)> ended; // how the test process is seen to end
};

// Starts a server in a forked process that never destroys it, and has that process die; the
// server's process id and display, once the process has ended.
std::pair<pid_t, QString> ServerOfADeadProcess(const Death& death, int& status) {
    QTemporaryDir dir;
    const QString record = dir.path() + "/server";
    // A plain fork: the server then holds no pipe of the test's, so a server left running is
    // found below instead of stalling the test.
    const pid_t child = fork();
    if (child == 0) {
        auto* server = new XvfbServer(32, 32, 24);
        if (!server->Running())
            std::_Exit(3);
        QFile file(record);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray::number(server->ProcessId()) + " " + server->Display().toUtf8());
        file.close();
        death.die(server->Display());
        std::_Exit(4);
    }
    if (child < 0 || waitpid(child, &status, 0) != child)
        return {};
    QFile file(record);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> fields = file.readAll().split(' ');
    if (fields.size() != 2)
        return {};
    return {static_cast<pid_t>(fields[0].toLongLong()), QString::fromUtf8(fields[1])};
}

void PrintTo(const Death& death, std::ostream* out) {
    *out << death.name;
}

class ServersEndTest : public testing::TestWithParam<Death> {};

TEST_P(ServersEndTest, TheServerEndsWithTheTestProcess) {
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    int status = 0;
    const auto [pid, display] = ServerOfADeadProcess(GetParam(), status);
    ASSERT_GT(pid, 0) << "no server was started";
    EXPECT_TRUE(GetParam().ended(status)) << "status " << status;

    for (int i = 0; i < 100 && Runs(pid); ++i)
        QThread::msleep(50);
    const bool left = Runs(pid);
    if (left)
        kill(pid, SIGTERM); // not to leave it to the next test
    EXPECT_FALSE(left) << "Xvfb " << display.toStdString() << " outlived its test";
    // Ended by a signal it handles: it has removed its lock file.
    EXPECT_FALSE(QFile::exists("/tmp/.X" + display.mid(1) + "-lock"));
}

INSTANTIATE_TEST_SUITE_P(
    Deaths, ServersEndTest,
    testing::Values(
        Death{"Killed", [](const QString&) { raise(SIGKILL); }, testing::KilledBySignal(SIGKILL)},
        Death{"Aborted", [](const QString&) { std::abort(); }, testing::KilledBySignal(SIGABRT)},
        Death{"BrokenXConnection", BreakXConnection, testing::ExitedWithCode(1)}),
    [](const testing::TestParamInfo<Death>& row) { return std::string(row.param.name); });

} // namespace
