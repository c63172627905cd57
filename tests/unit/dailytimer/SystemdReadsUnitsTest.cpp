// The daily timer's units as systemd itself reads them, for programs and folders of awkward
// names. systemd-analyze verifies both units; it looks for the program that ExecStart= names,
// so a program is found only when its word was written right. The service manager in its test
// mode (systemd --test --user, which loads the units and prints what it read) gives back the
// service's WorkingDirectory=. Both are in Debian's systemd package; without it the tests skip.

#include "desktop/DailyTimer.h"
#include "tests/support/Files.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

using namespace tessaly;

namespace {

const char* const kManager = "/lib/systemd/systemd";

struct AwkwardCase {
    const char* name;
    std::string program; // below the test's folder
    std::string folder;
};

void PrintTo(const AwkwardCase& c, std::ostream* out) {
    *out << c.name;
}

const AwkwardCase kCases[] = {
    {"Plain", "bin/tessaly", "Pictures"},
    {"Spaces", "my programs/tessaly", "  My  Pictures"},
    {"Percent", "100% %n/tessaly", "100% %h done %%"},
    {"Dollar", "$HOME ${X}/tessaly", "$HOME ${X} $$"},
    {"Punctuation", "a;b#c=d [x]/tessaly", "it's \"quoted\" back\\slash\\n ;#= [x]"},
    {"NotUtf8Program", "\xff\xfe\xc3(/tessaly", "Pictures"},
    {"Cyrillic", "Программы/tessaly", "Фото/Обои"},
};

class SystemdReadsUnitsTest : public ::testing::TestWithParam<AwkwardCase> {
protected:
    void SetUp() override {
        root = std::filesystem::canonical(temporary.path().toStdString()).string();
        program = root + "/" + GetParam().program;
        folder = root + "/" + GetParam().folder;
        units = root + "/config/systemd/user";
        std::filesystem::create_directories(std::filesystem::path(program).parent_path());
        std::filesystem::copy_file("/bin/true", program);
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(units);
        std::filesystem::create_directories(root + "/runtime");
        const std::string service = DailyServiceText(program, folder);
        ASSERT_FALSE(service.empty());
        std::ofstream(units + "/tessaly.service", std::ios::binary) << service;
        std::ofstream(units + "/tessaly.timer", std::ios::binary) << DailyTimerText();
    }

    QProcessEnvironment Environment() const {
        QProcessEnvironment environment;
        environment.insert("PATH", "/usr/bin:/bin");
        environment.insert("HOME", QString::fromStdString(root));
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(root + "/config"));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(root + "/runtime"));
        return environment;
    }

    QTemporaryDir temporary;
    std::string root, program, folder, units;
};

TEST_P(SystemdReadsUnitsTest, SystemdAnalyzeFindsTheProgramAndNoFault) {
    if (QStandardPaths::findExecutable("systemd-analyze").isEmpty())
        GTEST_SKIP() << "systemd-analyze (Debian's systemd) is not installed";
    QProcess verify;
    verify.setProcessEnvironment(Environment());
    verify.setProcessChannelMode(QProcess::MergedChannels);
    verify.start("systemd-analyze",
                 {"--user", "verify", QString::fromStdString(units + "/tessaly.timer"),
                  QString::fromStdString(units + "/tessaly.service")});
    ASSERT_TRUE(verify.waitForFinished(30000)) << "systemd-analyze did not finish";
    const std::string said = verify.readAll().toStdString();
    EXPECT_EQ(verify.exitCode(), 0) << said << ReadFileBytes(units + "/tessaly.service");
    EXPECT_EQ(said, "") << ReadFileBytes(units + "/tessaly.service");
}

// The manager's test mode refuses to run as root: there it runs as nobody, who must be able to
// read the units and own the runtime folder.
TEST_P(SystemdReadsUnitsTest, TheServiceManagerReadsTheFolderBack) {
    if (!std::filesystem::exists(kManager))
        GTEST_SKIP() << kManager << " (Debian's systemd) is not installed";
    QStringList command{kManager, "--test", "--user", "--unit=tessaly.service",
                        "--log-target=null"};
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody || QStandardPaths::findExecutable("setpriv").isEmpty())
            GTEST_SKIP() << "as root, the test needs the user nobody and setpriv";
        std::filesystem::permissions(root, std::filesystem::perms::all &
                                               ~std::filesystem::perms::group_write &
                                               ~std::filesystem::perms::others_write);
        ASSERT_EQ(::chown((root + "/runtime").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
        command = QStringList{"setpriv", QStringLiteral("--reuid=%1").arg(nobody->pw_uid),
                              QStringLiteral("--regid=%1").arg(nobody->pw_gid), "--clear-groups"} +
                  command;
    }
    QProcess manager;
    manager.setProcessEnvironment(Environment());
    manager.setStandardErrorFile(QProcess::nullDevice());
    manager.start(command.takeFirst(), command);
    ASSERT_TRUE(manager.waitForFinished(30000)) << "the service manager did not finish";
    const std::string dump = manager.readAllStandardOutput().toStdString();
    ASSERT_EQ(manager.exitCode(), 0) << dump;
    const std::size_t unit = dump.find("-> Unit tessaly.service:");
    ASSERT_NE(unit, std::string::npos) << dump;
    const std::string key = "\tWorkingDirectory: ";
    const std::size_t at = dump.find(key, unit);
    ASSERT_NE(at, std::string::npos) << dump.substr(unit);
    const std::size_t begin = at + key.size();
    EXPECT_EQ(dump.substr(begin, dump.find('\n', begin) - begin), folder);
}

INSTANTIATE_TEST_SUITE_P(Paths, SystemdReadsUnitsTest, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
